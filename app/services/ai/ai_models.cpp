/*
 * Turns two shapes of model list into sorted AiModelInfo rows, and derives the address of
 * DashScope's list from a base URL. Each parser finds its array, drops entries without a usable id
 * and repeated ids, and fills the rows through the lenient JSON readers, so a malformed reply
 * gives fewer rows or an empty list. The OpenAI-style list is filtered by words in the id,
 * DashScope's by the response modalities an entry states. Only DashScope rows carry a description,
 * context window and prices.
 */
#include "services/ai/ai_models.h"

#include <QSet>
#include <algorithm>

#include "services/ai/ai_json_read.h"
#include "services/remote_hosts.h"

namespace vx::app {
namespace {

// A non-empty text member, else none.
std::optional<QString> nonEmptyText(const Json& object, const char* key) {
    auto text = readText(jsonAt(object, {key}));
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

// The order does not depend on the user's language, and capitals come before small letters: "Qwen"
// sorts ahead of "gpt".
void sortById(QList<AiModelInfo>& models) {
    // QString compares UTF-16 code units.
    std::stable_sort(models.begin(), models.end(),
                     [](const AiModelInfo& a, const AiModelInfo& b) { return a.id < b.id; });
}

// The first price entry of `type` whose price reads as a number.
std::optional<double> tierPrice(const Json& tier, const char* type) {
    const Json* entries = jsonAt(tier, {"prices"});
    if (!entries || !entries->is_array()) return std::nullopt;
    for (const Json& entry : *entries) {
        // An entry without a text `type` reads as an empty optional, which equals no string, so it
        // is passed over.
        if (readText(jsonAt(entry, {"type"})) != QLatin1String(type)) continue;
        if (auto price = readNumber(jsonAt(entry, {"price"}))) return price;
    }
    return std::nullopt;
}

// The first tier that gives either price gives both.
void dashScopePrices(const Json& model, AiModelInfo& info) {
    const Json* tiers = jsonAt(model, {"prices"});
    if (!tiers || !tiers->is_array()) return;
    for (const Json& tier : *tiers) {
        if (!tier.is_object()) continue;
        const auto input = tierPrice(tier, "input_token");
        const auto output = tierPrice(tier, "output_token");
        // Prices are not combined across tiers. If the first tier has only an input price of 0.4
        // and the second has both, input is 0.4 and output stays absent.
        if (input || output) {
            info.inputPrice = input;
            info.outputPrice = output;
            return;
        }
    }
}

// False when the model lists its response modalities and text is not one.
bool answersInText(const Json& model) {
    const Json* modalities = jsonAt(model, {"inference_metadata", "response_modality"});
    // A missing or empty list says nothing about the answers, so the model is kept.
    if (!modalities || !modalities->is_array() || modalities->empty()) return true;
    return std::any_of(modalities->begin(), modalities->end(), [](const Json& modality) {
        return readText(&modality).value_or(QString()).toLower() == QLatin1String("text");
    });
}

}  // namespace

// The words match anywhere in the lower-cased id, so "text-embedding-3-small" is dropped by
// "embedding". A short word added here also drops each id that merely contains those letters.
bool isChatModel(const QString& id) {
    static const char* const kSkipped[] = {"embedding",  "embed-", "whisper", "tts",    "asr",
                                           "audio",      "image",  "video",   "dall-e", "sora",
                                           "moderation", "rerank", "realtime"};
    const QString lower = id.toLower();
    return std::none_of(std::begin(kSkipped), std::end(kSkipped),
                        [&](const char* text) { return lower.contains(QLatin1String(text)); });
}

QList<AiModelInfo> parseOpenAiModels(const Json& reply) {
    QList<AiModelInfo> models;
    const Json* data = jsonAt(reply, {"data"});
    if (!data || !data->is_array()) return models;
    QSet<QString> seen;
    for (const Json& entry : *data) {
        if (!entry.is_object()) continue;
        // A missing, non-text or blank id becomes empty and is dropped below. Trimming comes
        // before the duplicate test, so " a" and "a" count as one id.
        const QString id = readText(jsonAt(entry, {"id"})).value_or(QString()).trimmed();
        if (id.isEmpty() || seen.contains(id) || !isChatModel(id)) continue;
        seen.insert(id);
        AiModelInfo info;
        info.id = id;
        // An empty `display_name` falls through to `name`, and an empty `name` to the id, so the
        // name is never empty.
        info.name = nonEmptyText(entry, "display_name").value_or(nonEmptyText(entry, "name").value_or(id));
        models.append(std::move(info));
    }
    sortById(models);
    return models;
}

QList<AiModelInfo> parseDashScopeModels(const Json& reply) {
    QList<AiModelInfo> models;
    const Json* list = jsonAt(reply, {"output", "models"});
    if (!list || !list->is_array()) return models;
    QSet<QString> seen;
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        const QString id = readText(jsonAt(entry, {"model"})).value_or(QString()).trimmed();
        if (id.isEmpty() || seen.contains(id)) continue;
        // The id is recorded before the modalities are tested: once the first entry of an id is
        // rejected, later entries with that id are skipped too.
        seen.insert(id);
        if (!answersInText(entry)) continue;
        AiModelInfo info;
        info.id = id;
        info.name = nonEmptyText(entry, "name").value_or(id);
        info.description = readText(jsonAt(entry, {"description"})).value_or(QString());
        // A window sent as text, such as "131072", is read as well; when none can be read the
        // field stays absent rather than 0.
        info.contextWindow = readInteger(jsonAt(entry, {"model_info", "context_window"}));
        dashScopePrices(entry, info);
        models.append(std::move(info));
    }
    sortById(models);
    return models;
}

QString dashScopeModelsUrl(const QString& baseUrl) {
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QLatin1String models("/api/v1/models");
    // A blank base URL, or one made of slashes alone, is empty by now and gets the built-in
    // address.
    if (base.isEmpty()) return remoteHosts().dashScopeModelsUrl;
    // Already the list's address; going on would append the path a second time.
    if (base.endsWith(models)) return base;
    if (base.endsWith(QLatin1String("/api/v1"))) return base + QLatin1String("/models");
    for (const QLatin1String marker :
         {QLatin1String("/compatible-mode/v1"), QLatin1String("/apps/anthropic")}) {
        // The cut is at the marker wherever it stands, so what follows it goes too:
        // host/apps/anthropic/v1 becomes host/api/v1/models.
        const qsizetype at = base.indexOf(marker);
        if (at >= 0) return base.left(at) + models;
    }
    return base + models;
}

}  // namespace vx::app
