/*
 * Reads the AI settings from their JSON object, writes them back and tells whether they suffice
 * for a call. The key travels apart from the other members: loadFrom splits it between apiKey and
 * the AiKeyReference, and toJson writes only what the reference holds, never apiKey itself.
 */
#include "services/ai/ai_settings.h"

#include "common/core_exception.h"

namespace vx::app {
namespace {

// A text member unchanged; missing or null gives the empty text.
QString textMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return {};
    if (!found->is_string())
        throw TypeError(QStringLiteral("ai.%1 is not a text").arg(QString::fromLatin1(key)));
    return QString::fromStdString(found->get_ref<const std::string&>());
}

}  // namespace

// An unknown provider id fails first; only the "custom" row also needs a base URL of the user's
// own.
bool AiSettings::isConfigured() const {
    const AiProvider* row = provider();
    if (!row) return false;
    if (apiKey.trimmed().isEmpty() || model.trimmed().isEmpty()) return false;
    return row->id != QLatin1String("custom") || !baseUrl.trimmed().isEmpty();
}

void AiSettings::loadFrom(const Json& object, AiKeyReference& key) {
    providerId = textMember(object, "provider");
    // Without this member both apiKey and clearKey keep their earlier values; a null member
    // empties apiKey.
    if (object.contains("api_key")) {
        key.clearKey = textMember(object, "api_key");
        apiKey = *key.clearKey;
        // An empty clear key is nothing to move.
        if (key.clearKey->isEmpty()) key.clearKey.reset();
    }
    key.entry = textMember(object, "api_key_ref");
    model = textMember(object, "model");
    baseUrl = textMember(object, "base_url");
    // A "reasoning" text wins over the boolean "thinking". A value of another type is passed over
    // here, where textMember would throw.
    if (const auto found = object.find("reasoning"); found != object.end() && found->is_string()) {
        reasoning = fromWire<ReasoningLevel>(QString::fromStdString(found->get_ref<const std::string&>()));
    } else if (const auto thinking = object.find("thinking");
               thinking != object.end() && thinking->is_boolean()) {
        // The form of older files.
        reasoning = thinking->get<bool>() ? ReasoningLevel::max : ReasoningLevel::off;
    } else {
        reasoning = ReasoningLevel::max;
    }
}

Json AiSettings::toJson(const AiKeyReference& key) const {
    Json object = Json::object();
    object["provider"] = providerId.toStdString();
    object["api_key_ref"] = key.entry.toStdString();
    if (key.clearKey) object["api_key"] = key.clearKey->toStdString();
    object["model"] = model.toStdString();
    object["base_url"] = baseUrl.toStdString();
    object["reasoning"] = wireValue(reasoning).toStdString();
    return object;
}

}  // namespace vx::app
