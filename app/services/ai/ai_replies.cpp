#include "services/ai/ai_replies.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <iterator>

#include "services/ai/ai_json_read.h"

namespace vx::app {
namespace {

qint64 count(const Json* usage, const char* key) {
    return readInteger(jsonAt(*usage, {key})).value_or(0);
}

// An error body can be megabytes of the provider's text: the message keeps
// this many characters of it.
constexpr qsizetype kDetailCharacters = 300;

// The first `characters` code points of `text` and "…", cut where a reader
// sees a character end: never inside a surrogate pair, nor before a mark
// that combines with the last character kept.
QString shortened(const QString& text, qsizetype characters) {
    qsizetype end = 0;
    for (qsizetype n = 0; n < characters && end < text.size(); ++n) {
        const bool pair =
            text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    if (end >= text.size()) return text;
    // A few code units past the cut are context enough to place it.
    const QString around = text.left(end + 32);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, around);
    graphemes.setPosition(end);
    if (!graphemes.isAtBoundary()) {
        // One cluster longer than the whole allowance is cut by code point.
        const qsizetype previous = graphemes.toPreviousBoundary();
        if (previous > 0) end = previous;
    }
    return text.left(end) + QChar(0x2026);
}

constexpr Text kInvalidKey{"Invalid API key (401)", "Clave de API no válida (401)"};
constexpr Text kNoCredit{"No credit available (402)", "No hay crédito disponible (402)"};
constexpr Text kAccessDenied{"Access denied (403)", "Acceso denegado (403)"};
constexpr Text kNotFound{"Model or endpoint not found (404)", "No se encontró el modelo o el endpoint (404)"};
constexpr Text kRateLimit{"Rate limit reached (429)", "Se alcanzó el límite de solicitudes (429)"};
constexpr Text kResponded{"The provider responded %1", "El proveedor respondió %1"};

// Shorter echoes of the key say too little to hide, and would hide common
// words.
constexpr qsizetype kKeyRun = 8;

int hexDigit(QChar ch) {
    if (ch >= u'0' && ch <= u'9') return ch.unicode() - u'0';
    if (ch >= u'a' && ch <= u'f') return ch.unicode() - u'a' + 10;
    if (ch >= u'A' && ch <= u'F') return ch.unicode() - u'A' + 10;
    return -1;
}

// A text as it is compared with the key, as a reader sees it: each character
// in its compatibility form (NFKC: full-width and other look-alike forms read
// as the plain ones) and folded to one letter case, each "%XY" of an ASCII
// character read as that character, its letters and digits alone (what shows
// nothing, and spaces, punctuation, symbols and marks, only separate them);
// and where in the text the character each of them comes from starts.
struct KeyForm {
    QString folded;
    QList<qsizetype> begins;

    explicit KeyForm(const QString& text) {
        folded.reserve(text.size());
        begins.reserve(text.size());
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype units = length(text, at);
            if (units == 3) {
                add(char32_t(hexDigit(text.at(at + 1)) * 16 + hexDigit(text.at(at + 2))), at);
            } else if (text.at(at).unicode() < 0x80) {
                add(text.at(at).unicode(), at);  // already in its compatibility form
            } else {
                const QString compatible = text.mid(at, units).normalized(QString::NormalizationForm_KC);
                for (const char32_t ch : compatible.toUcs4())
                    add(ch, at);
            }
            at += units;
        }
    }

    // How many code units of the text the character at `at` takes: 3 for an
    // escape of an ASCII character, 2 for a surrogate pair, else 1.
    static qsizetype length(const QString& text, qsizetype at) {
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            return 2;
        if (text.at(at) != u'%' || at + 2 >= text.size()) return 1;
        const int high = hexDigit(text.at(at + 1));
        return high >= 0 && high < 8 && hexDigit(text.at(at + 2)) >= 0 ? 3 : 1;
    }

private:
    void add(char32_t ch, qsizetype at) {
        if (!(QChar::isLetter(ch) || QChar::isDigit(ch)) || isDefaultIgnorable(ch)) return;
        const char32_t lower = QChar::toCaseFolded(ch);
        // One start for each code unit the character takes.
        const QString units = QString::fromUcs4(&lower, 1);
        folded += units;
        for (qsizetype unit = 0; unit < units.size(); ++unit)
            begins.append(at);
    }
};

}  // namespace

std::optional<QString> openAiReplyText(const Json& reply) {
    const Json* choices = jsonAt(reply, {"choices"});
    if (!choices || !choices->is_array() || choices->empty()) return std::nullopt;
    return readText(jsonAt(choices->front(), {"message", "content"}));
}

std::optional<QString> anthropicReplyText(const Json& reply) {
    const Json* content = jsonAt(reply, {"content"});
    if (!content || !content->is_array()) return std::nullopt;
    QStringList parts;
    for (const Json& block : *content) {
        if (readText(jsonAt(block, {"type"})) != QLatin1String("text")) continue;
        if (auto text = readText(jsonAt(block, {"text"}))) parts.append(*text);
    }
    QString joined = parts.join(QLatin1Char('\n'));
    if (joined.isEmpty()) return std::nullopt;
    return joined;
}

std::optional<AiUsage> parseOpenAiUsage(const Json& reply) {
    const Json* usage = jsonAt(reply, {"usage"});
    if (!usage || !usage->is_object()) return std::nullopt;
    AiUsage result;
    result.prompt = count(usage, "prompt_tokens");
    result.completion = count(usage, "completion_tokens");
    result.total = readInteger(jsonAt(*usage, {"total_tokens"}))
                       .value_or(saturatingAdd(result.prompt, result.completion));
    result.cached = readInteger(jsonAt(*usage, {"prompt_tokens_details", "cached_tokens"})).value_or(0);
    result.reasoning =
        readInteger(jsonAt(*usage, {"completion_tokens_details", "reasoning_tokens"})).value_or(0);
    if (result.prompt == 0 && result.completion == 0) return std::nullopt;
    return result;
}

std::optional<AiUsage> parseAnthropicUsage(const Json& reply) {
    const Json* usage = jsonAt(reply, {"usage"});
    if (!usage || !usage->is_object()) return std::nullopt;
    const qint64 read = count(usage, "cache_read_input_tokens");
    AiUsage result;
    result.prompt = saturatingAdd(saturatingAdd(count(usage, "input_tokens"), read),
                                  count(usage, "cache_creation_input_tokens"));
    result.completion = count(usage, "output_tokens");
    result.cached = read;
    result.total = saturatingAdd(result.prompt, result.completion);
    if (result.prompt == 0 && result.completion == 0) return std::nullopt;
    return result;
}

QString errorDetail(const Json& reply) {
    if (auto message = readText(jsonAt(reply, {"error", "message"}))) return QStringLiteral(": ") + *message;
    if (auto message = readText(jsonAt(reply, {"message"})); message && !message->isEmpty())
        return QStringLiteral(": ") + *message;
    return {};
}

QString errorDetail(const QByteArray& body) {
    const std::optional<Json> reply = parseJson(body);
    return reply ? errorDetail(*reply) : QString();
}

QString shownErrorDetail(const Json& reply, const QString& secret) {
    // The key is hidden before the cut, so that no part of it is left at the
    // cut; only as much of the provider's words is searched as can be shown
    // when copies of the key shrink to "•••".
    const QString detail = errorDetail(reply);
    if (detail.isEmpty()) return {};
    qsizetype searched = kDetailCharacters * 16;
    const bool more = detail.size() - 2 > searched;
    if (more && detail.at(1 + searched).isHighSurrogate()) --searched;
    const QString words = redactSecret(detail.mid(2, searched), secret);
    QString kept = shortened(words, kDetailCharacters);
    if (more && kept.size() == words.size()) kept += QChar(0x2026);
    return QStringLiteral(": ") + kept;
}

LocalizedText statusMessage(int status, const QByteArray& body, const QString& secret) {
    const std::optional<Json> reply = parseJson(body);
    const LocalizedText detail = LocalizedText::same(reply ? shownErrorDetail(*reply, secret) : QString());
    switch (status) {
    case 401:
        return LocalizedText::followedBy(kInvalidKey, detail);
    case 402:
        return LocalizedText::followedBy(kNoCredit, detail);
    case 403:
        return LocalizedText::followedBy(kAccessDenied, detail);
    case 404:
        return LocalizedText::followedBy(kNotFound, detail);
    case 429:
        return LocalizedText::followedBy(kRateLimit, detail);
    default:
        return LocalizedText::followedBy(LocalizedText::filled(kResponded, status), detail);
    }
}

bool isDefaultIgnorable(char32_t ch) {
    // Unicode's Default_Ignorable_Code_Point, reserved code points included.
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range kIgnorable[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    if (ch < kIgnorable[0].first) return false;
    const auto* after =
        std::upper_bound(std::begin(kIgnorable), std::end(kIgnorable), ch,
                         [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(kIgnorable) && ch <= (after - 1)->last;
}

bool showsNothing(const QString& text) {
    for (const char32_t ch : QStringView(text).toUcs4())
        if (!QChar::isSpace(ch) && !isDefaultIgnorable(ch)) return false;
    return true;
}

QString redactSecret(const QString& text, const QString& secret) {
    const QString key = KeyForm(secret).folded;
    // Too short to tell its copies from common words: hidden only as it is.
    if (key.size() < kKeyRun)
        return secret.isEmpty() ? text : QString(text).replace(secret, QStringLiteral("•••"));
    // Every run of kKeyRun of the key's characters, by where it starts in the key.
    QHash<QStringView, QList<qsizetype>> pieces;
    for (qsizetype at = 0; at + kKeyRun <= key.size(); ++at)
        pieces[QStringView(key).mid(at, kKeyRun)].append(at);

    const KeyForm form(text);
    const QString& folded = form.folded;
    // The stretches of the text's characters that copy part of the key;
    // overlapping copies are one.
    QList<std::pair<qsizetype, qsizetype>> hidden;
    for (qsizetype at = 0; at + kKeyRun <= folded.size(); ++at) {
        const auto found = pieces.constFind(QStringView(folded).mid(at, kKeyRun));
        if (found == pieces.constEnd()) continue;
        qsizetype longest = kKeyRun;
        for (const qsizetype from : *found) {
            // The copy that began one character earlier at one place earlier
            // in the key was already followed to its end.
            if (at > 0 && from > 0 && folded.at(at - 1) == key.at(from - 1)) continue;
            qsizetype length = kKeyRun;
            while (at + length < folded.size() && from + length < key.size() &&
                   folded.at(at + length) == key.at(from + length))
                ++length;
            longest = std::max(longest, length);
        }
        if (!hidden.isEmpty() && at < hidden.last().second) {
            hidden.last().second = std::max(hidden.last().second, at + longest);
        } else {
            hidden.append({at, at + longest});
        }
    }
    if (hidden.isEmpty()) return text;
    QString shown;
    shown.reserve(text.size());
    qsizetype copied = 0;
    for (const auto& [first, last] : hidden) {
        shown += QStringView(text).mid(copied, form.begins.at(first) - copied);
        shown += QStringLiteral("•••");
        const qsizetype end = form.begins.at(last - 1);
        copied = end + KeyForm::length(text, end);
    }
    shown += QStringView(text).mid(copied);
    return shown;
}

}  // namespace vx::app
