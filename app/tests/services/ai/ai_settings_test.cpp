// The provider table, the rule for a usable connection and the stored form
// of the settings.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "services/ai/ai_settings.h"

namespace vx::app {
namespace {

// The table's ids are compared as an ordered list, so adding, removing or moving a provider has to
// be matched here.
TEST(AiProviders, TableAndLookup) {
    QStringList ids;
    for (const AiProvider& provider : aiProviders())
        ids << provider.id;
    EXPECT_EQ(ids,
              (QStringList{"openai", "anthropic", "deepseek", "qwen", "qwen-plan", "openrouter", "custom"}));
    EXPECT_EQ(providerById(QStringLiteral("qwen-plan"))->defaultModel, QStringLiteral("qwen3.7-plus"));
    EXPECT_EQ(providerById(QStringLiteral("qwen"))->apiKind, QStringLiteral("dashscope"));
    EXPECT_EQ(providerById(QStringLiteral("custom"))->displayName, QStringLiteral("Otro compatible OpenAI"));
    // The custom provider has no address of its own; the user must give one, which the next test
    // relies on.
    EXPECT_TRUE(providerById(QStringLiteral("custom"))->defaultBaseUrl().isEmpty());
    for (const AiProvider& provider : aiProviders()) {
        // Skipped because its default address is empty and could not start with a scheme.
        if (provider.id == QLatin1String("custom")) continue;
        EXPECT_TRUE(provider.defaultBaseUrl().startsWith(QLatin1String("https://")))
            << provider.id.toStdString();
    }
    // Ids are matched exactly, with their case. An unknown or empty id gives a null pointer, so
    // callers must check before they use the result.
    EXPECT_EQ(providerById(QStringLiteral("OpenAI")), nullptr);
    EXPECT_EQ(providerById(QString()), nullptr);
}

// A connection is usable when the provider is in the table, the key and the model are not blank,
// and there is an address, either the user's or the provider's default.
TEST(AiSettings, IsConfigured) {
    struct Case {
        const char* provider;
        const char* key;
        const char* model;
        const char* baseUrl;
        bool configured;
    };
    // The first two rows differ only in the provider: openai falls back on its default address and
    // custom has none. "OpenAI" fails because the lookup minds the case, and an empty provider
    // fails even with an address given.
    const Case cases[] = {
        {"openai", "k", "m", "", true},
        {"custom", "k", "m", "", false},
        {"custom", "k", "m", " https://h ", true},
        {"openai", "   ", "m", "", false},
        {"openai", "k", "  ", "", false},
        {"OpenAI", "k", "m", "", false},
        {"", "k", "m", "https://h", false},
    };
    for (const Case& c : cases) {
        // Fresh settings for each row, so no value carries over from the one before.
        AiSettings settings;
        settings.providerId = QString::fromUtf8(c.provider);
        settings.apiKey = QString::fromUtf8(c.key);
        settings.model = QString::fromUtf8(c.model);
        settings.baseUrl = QString::fromUtf8(c.baseUrl);
        EXPECT_EQ(settings.isConfigured(), c.configured)
            << c.provider << " '" << c.key << "' '" << c.model << "'";
    }
}

TEST(AiSettings, ReadingTheStoredForm) {
    // Members in the order a row reads.
    struct Case {  // NOLINT(clang-analyzer-optin.performance.Padding)
        const char* object;
        ReasoningLevel level;
        const char* model;
        bool fails;
    };
    // "reasoning" decides when it is a string; otherwise the older "thinking" flag does, where
    // false means off and true means max. So a "reasoning" of 3 is passed over without an error,
    // unlike a "base_url" of 7. With neither member the level is max. A null model reads as
    // absent, and the spaces in " m " are kept, since trimming is not part of reading.
    const Case cases[] = {
        {R"({})", ReasoningLevel::max, "", false},
        {R"({"reasoning":"MAX"})", ReasoningLevel::max, "", false},
        {R"({"reasoning":"off"})", ReasoningLevel::off, "", false},
        {R"({"thinking":false})", ReasoningLevel::off, "", false},
        {R"({"thinking":true})", ReasoningLevel::max, "", false},
        {R"({"reasoning":3,"thinking":false})", ReasoningLevel::off, "", false},
        {R"({"reasoning":"medium","thinking":false})", ReasoningLevel::medium, "", false},
        {R"({"model":null})", ReasoningLevel::max, "", false},
        {R"({"model":" m "})", ReasoningLevel::max, " m ", false},
        // A member of the wrong type stops the reading; what came before stays.
        {R"({"model":"m","base_url":7,"reasoning":"low"})", ReasoningLevel::max, "m", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        AiSettings settings;
        AiKeyReference key;
        bool failed = false;
        // The checks after this block also run when the read has thrown, so they see the
        // half-filled settings: in the last row the model is set, and "low" was never reached.
        try {
            settings.loadFrom(Json::parse(c.object), key);
        } catch (const TypeError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(settings.reasoning, c.level);
        EXPECT_EQ(settings.model, QString::fromUtf8(c.model));
    }
}

TEST(AiSettings, StoredFormRoundTripsWithoutTheKey) {
    AiSettings settings;
    settings.providerId = QStringLiteral("custom");
    settings.apiKey = QStringLiteral("secret");
    settings.model = QStringLiteral("m");
    settings.baseUrl = QStringLiteral("https://h/v1");
    settings.reasoning = ReasoningLevel::high;
    // The reference names the entry that holds the key and carries no clear key, so the "secret"
    // set above must not turn up in the text.
    const Json stored = settings.toJson({QStringLiteral("ai/api_key"), std::nullopt});
    // Comparing the text pins the order of the members as well as their names.
    EXPECT_EQ(
        stored.dump(),
        R"({"provider":"custom","api_key_ref":"ai/api_key","model":"m","base_url":"https://h/v1","reasoning":"high"})");

    AiSettings read;
    AiKeyReference key;
    read.loadFrom(stored, key);
    EXPECT_EQ(read.providerId, settings.providerId);
    EXPECT_EQ(read.model, settings.model);
    EXPECT_EQ(read.baseUrl, settings.baseUrl);
    EXPECT_EQ(read.reasoning, settings.reasoning);
    // Reading restores only where the key is kept; the key itself has to be fetched separately
    // through that entry.
    EXPECT_TRUE(read.apiKey.isEmpty());
    EXPECT_EQ(key.entry, QStringLiteral("ai/api_key"));
    EXPECT_FALSE(key.clearKey);

    // A clear key of an older file is read and named for the move.
    AiSettings old;
    AiKeyReference oldKey;
    old.loadFrom(Json::parse(R"({"provider":"openai","api_key":"sk-1"})"), oldKey);
    // The clear key lands in both places: in the settings, ready for use, and in the reference,
    // which marks it as still to be moved.
    EXPECT_EQ(old.apiKey, QStringLiteral("sk-1"));
    EXPECT_EQ(oldKey.clearKey, QStringLiteral("sk-1"));
    // As long as the reference carries a clear key it is written back, so saving before the move
    // does not lose it. Members that the old file lacked appear with their defaults.
    EXPECT_EQ(
        old.toJson(oldKey).dump(),
        R"({"provider":"openai","api_key_ref":"","api_key":"sk-1","model":"","base_url":"","reasoning":"max"})");
}

}  // namespace
}  // namespace vx::app
