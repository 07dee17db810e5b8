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
    // The body is read the same way for every status: once is enough; the
    // generic wording is reached with no body to read.
    (void)statusMessage(401, bytes);
    (void)statusMessage(500, QByteArray());
    const QString text = QString::fromUtf8(bytes);
    // The provider's words searched for near-copies of a key, and a key of
    // the provider's making searched for in them (with an escape, a
    // zero-width space and a full-width letter to fold).
    (void)redactSecret(text, QStringLiteral("sk-4fT9qZ2mX7vB1nL8wR3cY6hJ0dK5a"));
    (void)redactSecret(QStringLiteral("key sk-4fT9\u200BqZ2m%58 7v\uFF22 1n+\uFE0F=\u3164|~^<$\u2212"), text);
    (void)showsNothing(text);
    (void)dashScopeModelsUrl(text);
    try {
        const DoctorProposal proposal = ModelDoctor::parse(text);
        for (const Json& change : proposal.changes)
            (void)change.dump();
    } catch (const FormatError&) {
    }
    if (const std::optional<Json> answer = readFunctionSetAnswer(text, text)) (void)answer->dump();

    try {
        const Json object = PlanningAssistant::_object(text, QStringLiteral("en"));
        const Json empty = Json::object();
        auto it = object.find("questions");
        if (it != object.end()) (void)PlanningAssistant::_questions(&*it, empty, QStringLiteral("es"));
    } catch (const PlanningException&) {
    }

    // A refusal is an AppException.
    const auto guarded = [](auto&& parse) {
        try {
            parse();
        } catch (const AppException&) {
        }
    };
    // Each reader below first takes the reply's object (past a code fence,
    // from its first brace to its last) the way its family's own look does,
    // and refuses the reply when that finds none. The look runs once on the
    // text; when it finds nothing, the readers get an empty text, which takes
    // each of them down the same refusal without another reading that can
    // only fail as the first did.
    const QString none;
    const QString& proposal = PromptProjectAssistant::parseProposal(text) ? text : none;
    (void)PromptProjectAssistant::isAcceptableReview(proposal);
    (void)PromptProjectAssistant::parseReview(proposal);
    guarded([&] { (void)WizardGuidance::parse(proposal); });
    guarded([&] { (void)wizardReadImprovement(proposal); });

    bool found = false;
    guarded([&] { found = RoomEngine::_jsonObject(text).is_object(); });
    const QString& room = found ? text : none;
    static const RoomCatalogue catalogue{
        {QStringLiteral("s1"), {QStringLiteral("S"), QStringLiteral("X"), QString()}}};
    guarded([&] { (void)RoomEngine::parseBlueprint(room).document.dump(); });
    guarded([&] { (void)RoomEngine::parseAnalysis(room, catalogue); });
    guarded([&] { (void)RoomEngine::parseMockup(room).document.dump(); });
    guarded([&] { (void)RoomEngine::parseReview(room); });
    guarded([&] { (void)RoomEngine::parseIntentImprovement(room); });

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
