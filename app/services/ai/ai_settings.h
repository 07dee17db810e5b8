// The user's AI settings: provider, key, model, base URL and thinking depth,
// and their stored form under "ai" in the settings file. The key itself
// lives in the credential store; the stored form names its entry.
#pragma once

#include <QString>
#include <optional>

#include "common/wire_enum.h"
#include "services/ai/ai_provider.h"

namespace vx::app {

enum class ReasoningLevel { off, low, medium, high, max };

template <>
struct WireEnumTraits<ReasoningLevel> {
    static constexpr const char* typeName = "ReasoningLevel";
    static constexpr std::array<WireEntry<ReasoningLevel>, 5> entries{{
        {ReasoningLevel::off, "off", "off"},
        {ReasoningLevel::low, "low", "low"},
        {ReasoningLevel::medium, "medium", "medium"},
        {ReasoningLevel::high, "high", "high"},
        {ReasoningLevel::max, "max", "max"},
    }};
    // A text that names no level means the default.
    static ReasoningLevel unknown(const QString&) { return ReasoningLevel::max; }
};

// Where the key of the settings is kept, as read from and written to the
// stored form.
struct AiKeyReference {
    // The credential-store entry; empty when no key is stored.
    QString entry;
    // A key found in clear in an older file; kept in the file only until the
    // credential store has taken it.
    std::optional<QString> clearKey;
};

struct AiSettings {
    QString providerId;
    QString apiKey;
    QString model;
    QString baseUrl;
    ReasoningLevel reasoning = ReasoningLevel::max;

    // The row of the provider id; null when it names none.
    const AiProvider* provider() const { return providerById(providerId); }
    bool isConfigured() const;

    // Fills the record and `key` from the "ai" object, member by member; a
    // member of the wrong type ends the reading with TypeError, and what was
    // read before it stays. A clear key found in the object also becomes the
    // apiKey.
    void loadFrom(const Json& object, AiKeyReference& key);
    // The "ai" object, members in their stored order.
    Json toJson(const AiKeyReference& key) const;
};

}  // namespace vx::app
