#include "services/function_set_answer.h"

#include "services/ai/ai_json_read.h"

namespace vx::app {
namespace {

// The member as text: the empty text when absent or null, none when of
// another kind (such an answer is refused rather than sent half read).
std::optional<QString> optionalText(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return QString();
    if (!found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

std::optional<Json> readFunctionSetAnswer(const QString& pasted, const QString& instructionField) {
    // The same bounded reading as the AI replies: no value deeper than the
    // limit reaches the recursive copies and writers.
    const std::optional<Json> decoded = parseJson(pasted.trimmed().toUtf8());
    if (!decoded || !decoded->is_object()) return std::nullopt;
    const Json& answer = *decoded;

    const std::optional<QString> instruction = optionalText(answer, "instruction");
    const std::optional<QString> author = optionalText(answer, "author");
    const std::optional<QString> rationale = optionalText(answer, "rationale");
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
