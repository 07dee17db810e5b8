// The reading of the doctor's replies: pure, so the fuzz target links it alone.
#include <QRegularExpression>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "services/ai/ai_json_read.h"
#include "services/model_doctor.h"

namespace vx::app {
namespace {

// Counted in UTF-16 units, as QString sizes are; a cut reply is one longer because of the
// ellipsis.
constexpr qsizetype kRawLimit = 600;

}  // namespace

std::optional<Json> ModelDoctor::_tryDecode(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // parseJson bounds the nesting, so later copies and writes of the value
    // cannot run past the stack.
    std::optional<Json> value = parseJson(text.toUtf8());
    // Valid JSON that is a list or a bare value is refused too, so parse can go on to its next
    // attempt.
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

QString ModelDoctor::_stripFences(const QString& text) {
    QString rest = text.trimmed();
    if (!rest.startsWith(QLatin1String("```"))) return rest;
    static const QRegularExpression fence(QStringLiteral("^```[A-Za-z0-9_]*\\s*"));
    // Removes the opening fence, its language tag and the white space after it. The anchor limits
    // this to the start of the text, so fences further on survive.
    rest.remove(fence);
    if (rest.endsWith(QLatin1String("```"))) rest.chop(3);
    return rest.trimmed();
}

// Counts braces from the first "{" until they balance, ignoring those inside strings. For
// {"a":"}"} ok it returns {"a":"}"}, since the quoted brace doesn't lower the depth.
QString ModelDoctor::_firstJsonObject(const QString& text) {
    const qsizetype start = text.indexOf(QLatin1Char('{'));
    if (start < 0) return {};
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype at = start; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == QLatin1Char('\\')) {
                escaped = true;
            } else if (c == QLatin1Char('"')) {
                inString = false;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth == 0) return text.mid(start, at - start + 1);
        }
    }
    // The object was never closed, as in a reply cut short; _tryDecode reads the empty text as no
    // object.
    return {};
}

DoctorProposal ModelDoctor::parse(const QString& reply) {
    // The attempts go from strict to loose: the whole reply, then without its fence, then the
    // first balanced object amid prose. A later one runs only if the earlier ones found no object.
    std::optional<Json> map = _tryDecode(reply.trimmed());
    if (!map) map = _tryDecode(_stripFences(reply));
    if (!map) map = _tryDecode(_firstJsonObject(reply));

    DoctorProposal proposal;
    if (!map) {
        const QString trimmed = reply.trimmed();
        if (trimmed.isEmpty()) {
            proposal.rawReply = QStringLiteral("(respuesta vacía)");
        } else if (trimmed.size() > kRawLimit) {
            proposal.rawReply = trimmed.left(kRawLimit) + QStringLiteral("…");
        } else {
            proposal.rawReply = trimmed;
        }
        return proposal;
    }

    for (const Json* change : read::mapsOf(*map, "cambios"))
        proposal.changes.append(*change);
    for (const QString& question : read::lenientTextList(*map, "preguntas")) {
        // Dropping blank questions means asksQuestions is true only when there is something to
        // show.
        if (!question.trimmed().isEmpty()) proposal.questions.append(question);
    }
    // A missing or null explanation stays empty and the changes and questions still count.
    if (const auto explanation = map->find("explicacion"); explanation != map->end()) {
        if (explanation->is_string()) {
            proposal.explanation = QString::fromStdString(explanation->get<std::string>());
        } else if (!explanation->is_null()) {
            throw FormatError(
                QStringLiteral("La respuesta de la IA no es válida: \"explicacion\" debe ser un texto"));
        }
    }
    return proposal;
}

}  // namespace vx::app
