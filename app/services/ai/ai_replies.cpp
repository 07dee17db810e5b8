#include "services/ai/ai_replies.h"

#include <QStringList>
#include <QTextBoundaryFinder>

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

QString redactSecret(QString text, const QString& secret) {
    if (secret.isEmpty()) return text;
    return text.replace(secret, QStringLiteral("•••"));
}

}  // namespace vx::app
