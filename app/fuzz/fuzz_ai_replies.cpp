// libFuzzer target over every reader of provider replies and of the stored
// AI settings and ledger: whatever the bytes, no reader may crash, overflow
// or loop.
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

using namespace vx::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const int status : {401, 500})
        (void)statusMessage(status, bytes);
    (void)dashScopeModelsUrl(QString::fromUtf8(bytes));

    const std::optional<Json> parsed = parseJson(bytes);
    if (!parsed) return 0;
    const Json& reply = *parsed;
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
