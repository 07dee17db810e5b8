#include "services/ai/ai_replies.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <algorithm>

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

// Shorter echoes of the key say too little to hide (and would hide common
// words); a key shorter than this is hidden whole.
constexpr qsizetype kKeyRun = 8;

// One character of a text as it is compared with the key: folded to one
// letter case, "%41" read as "a", and where it stands in the text.
struct KeyUnit {
    QChar folded;
    qsizetype begin;
    qsizetype end;
};

int hexDigit(QChar ch) {
    if (ch >= u'0' && ch <= u'9') return ch.unicode() - u'0';
    if (ch >= u'a' && ch <= u'f') return ch.unicode() - u'a' + 10;
    if (ch >= u'A' && ch <= u'F') return ch.unicode() - u'A' + 10;
    return -1;
}

// The text's characters without the spaces between them, each "%XY" of an
// ASCII character read as that character.
QList<KeyUnit> keyUnits(const QString& text) {
    QList<KeyUnit> units;
    units.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        QChar ch = text.at(at);
        qsizetype next = at + 1;
        if (ch == u'%' && at + 2 < text.size()) {
            const int high = hexDigit(text.at(at + 1));
            const int low = hexDigit(text.at(at + 2));
            if (high >= 0 && high < 8 && low >= 0) {
                ch = QChar(char16_t(high * 16 + low));
                next = at + 3;
            }
        }
        if (!ch.isSpace()) units.append({ch.toCaseFolded(), at, next});
        at = next;
    }
    return units;
}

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

QString statusMessage(int status, const QByteArray& body, const QString& secret) {
    // The key is hidden before the cut, so that no part of it is left at the cut.
    QString detail = redactSecret(errorDetail(body), secret);
    if (!detail.isEmpty()) detail = QStringLiteral(": ") + shortened(detail.mid(2), kDetailCharacters);
    switch (status) {
    case 401:
        return QStringLiteral("Invalid API key (401)") + detail;
    case 402:
        return QStringLiteral("No credit available (402)") + detail;
    case 403:
        return QStringLiteral("Access denied (403)") + detail;
    case 404:
        return QStringLiteral("Model or endpoint not found (404)") + detail;
    case 429:
        return QStringLiteral("Rate limit reached (429)") + detail;
    default:
        return QStringLiteral("The provider responded %1").arg(status) + detail;
    }
}

QString redactSecret(const QString& text, const QString& secret) {
    QString key;
    for (const KeyUnit& unit : keyUnits(secret))
        key += unit.folded;
    if (key.isEmpty()) return text;
    // Any run of the key's characters as long as kKeyRun, by where it starts in the key.
    const qsizetype run = std::min(kKeyRun, key.size());
    QHash<QStringView, QList<qsizetype>> pieces;
    for (qsizetype at = 0; at + run <= key.size(); ++at)
        pieces[QStringView(key).mid(at, run)].append(at);

    const QList<KeyUnit> units = keyUnits(text);
    QString folded;
    folded.reserve(units.size());
    for (const KeyUnit& unit : units)
        folded += unit.folded;
    // The stretches of units that copy part of the key; overlapping copies are one.
    QList<std::pair<qsizetype, qsizetype>> hidden;
    for (qsizetype at = 0; at + run <= folded.size(); ++at) {
        const auto found = pieces.constFind(QStringView(folded).mid(at, run));
        if (found == pieces.constEnd()) continue;
        qsizetype longest = run;
        for (const qsizetype from : *found) {
            qsizetype length = run;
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
        shown += QStringView(text).mid(copied, units.at(first).begin - copied);
        shown += QStringLiteral("•••");
        copied = units.at(last - 1).end;
    }
    shown += QStringView(text).mid(copied);
    return shown;
}

}  // namespace vx::app
