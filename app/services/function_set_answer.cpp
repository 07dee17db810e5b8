#include "services/function_set_answer.h"

#include "common/json_reader.h"
#include "services/ai/ai_json_read.h"

namespace vx::app {

std::optional<Json> readFunctionSetAnswer(const QString& pasted, const QString& instructionField) {
    // The same bounded reading as the AI replies: no value deeper than the
    // limit reaches the recursive copies and writers.
    const std::optional<Json> decoded = parseJson(pasted.trimmed().toUtf8());
    if (!decoded || !decoded->is_object()) return std::nullopt;
    const Json& answer = *decoded;

    // A member of another kind refuses the answer rather than send it half read.
    const std::optional<QString> instruction = read::emptyOrText(answer, "instruction");
    const std::optional<QString> author = read::emptyOrText(answer, "author");
    const std::optional<QString> rationale = read::emptyOrText(answer, "rationale");
    if (!instruction || !author || !rationale) return std::nullopt;

    Json changeset;
    if (const auto nested = answer.find("changeset"); nested != answer.end() && nested->is_object()) {
        changeset = *nested;
    } else if (const auto changes = answer.find("changes"); changes != answer.end() && changes->is_array()) {
        changeset = Json{{"rationale", rationale->toStdString()}, {"changes", *changes}};
    } else {
        return std::nullopt;
    }

    QString chosen = instruction->trimmed();
    if (chosen.isEmpty()) chosen = instructionField.trimmed();
    return Json{{"instruction", chosen.toStdString()},
                {"author", author->toStdString()},
                {"rationale", rationale->toStdString()},
                {"changeset", std::move(changeset)}};
}

}  // namespace vx::app
