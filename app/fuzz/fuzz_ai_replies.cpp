// libFuzzer target over every reader of provider replies (the engineering
// room's parsers, the assistants' readers of reply texts, the model doctor's
// replies and the pasted function-set answers too) and of the stored AI
// settings and ledger: whatever the bytes, no reader may crash, overflow or
// loop.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "common/core_exception.h"
#include "services/ai/ai_json_read.h"
#include "services/ai/ai_models.h"
#include "services/ai/ai_replies.h"
#include "services/ai/ai_settings.h"
#include "services/ai/ai_usage_ledger.h"
#include "services/function_set_answer.h"
#include "services/model_doctor.h"
#include "services/planning_assistant.h"
#include "services/prompt_project_assistant.h"
#include "services/room_engine.h"
#include "services/wizard_draft.h"
#include "state/wizard_parts.h"

using namespace vx::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const int status : {401, 500})
        (void)statusMessage(status, bytes);
    (void)dashScopeModelsUrl(QString::fromUtf8(bytes));
    const QString text = QString::fromUtf8(bytes);
    try {
        const DoctorProposal proposal = ModelDoctor::parse(text);
        for (const Json& change : proposal.changes)
            (void)change.dump();
    } catch (const FormatError&) {
    }
    if (const std::optional<Json> answer = readFunctionSetAnswer(text, text)) (void)answer->dump();

    (void)PromptProjectAssistant::parseProposal(text);
    (void)PromptProjectAssistant::isAcceptableReview(text);
    (void)PromptProjectAssistant::parseReview(text);
    try {
        const Json object = PlanningAssistant::_object(text, QStringLiteral("en"));
        const Json empty = Json::object();
        auto it = object.find("questions");
        if (it != object.end()) (void)PlanningAssistant::_questions(&*it, empty, QStringLiteral("es"));
    } catch (const PlanningException&) {
    }

    // The room's parsers read the reply text itself; a refusal is an AppException.
    const RoomCatalogue catalogue{
        {QStringLiteral("s1"), {QStringLiteral("S"), QStringLiteral("X"), QString()}}};
    const auto guarded = [](auto&& parse) {
        try {
            parse();
        } catch (const AppException&) {
        }
    };
    guarded([&] { (void)RoomEngine::parseBlueprint(text).document.dump(); });
    guarded([&] { (void)RoomEngine::parseAnalysis(text, catalogue); });
    guarded([&] { (void)RoomEngine::parseMockup(text).document.dump(); });
    guarded([&] { (void)RoomEngine::parseReview(text); });
    guarded([&] { (void)RoomEngine::parseIntentImprovement(text); });
    guarded([&] { (void)WizardGuidance::parse(text); });
    guarded([&] { (void)wizardReadImprovement(text); });

    const std::optional<Json> parsed = parseJson(bytes);
    if (!parsed) return 0;
    const Json& reply = *parsed;
    (void)wizardBoundedContext(reply, 128);
    (void)openAiReplyText(reply);
    (void)anthropicReplyText(reply);
    (void)parseOpenAiUsage(reply);
    (void)parseAnthropicUsage(reply);
    (void)parseOpenAiModels(reply);
    (void)parseDashScopeModels(reply);
    (void)errorDetail(reply);
    if (reply.is_object()) {
        AiUsageLedger ledger;
        ledger.loadFrom(reply);
        (void)ledger.toJson().dump();
        AiSettings settings;
        AiKeyReference key;
        try {
            settings.loadFrom(reply, key);
        } catch (const TypeError&) {
        }
        (void)settings.toJson(key).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return 0;
}
