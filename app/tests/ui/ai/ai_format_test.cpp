// How the AI screens write numbers, and the picker's filter and subtitles.
#include <gtest/gtest.h>

#include <limits>

#include "l10n/app_localizations.h"
#include "ui/ai/ai_format.h"
#include "ui/ai/ai_model_picker.h"

namespace vx::app {
namespace {

// Feeds fixed values to the number formatters, the picker's filter and its subtitle builder, and
// compares whole strings, so a changed separator, digit or space fails. The first test covers the
// numbers alone. The second uses one list of three models for filter and subtitles, where the same
// short forms turn up inside longer text.
TEST(AiFormat, Numbers) {
    // The lowest qint64 has no positive counterpart, so grouping that first flips the sign would
    // overflow on it.
    const std::pair<qint64, const char*> tokens[] = {
        {0, "0"},          {999, "999"},
        {1000, "1,000"},   {1234567, "1,234,567"},
        {-1234, "-1,234"}, {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : tokens)
        EXPECT_EQ(formatTokens(value), QString::fromUtf8(text));

    // The unit is chosen before rounding: 999999 is below a million, so it is divided by 1000 and
    // rounds up to 1000k, not 1.0M.
    const std::pair<qint64, const char*> compact[] = {
        {999, "999"}, {1000, "1k"}, {131072, "131k"}, {999999, "1000k"}, {1048576, "1.0M"}, {2000000, "2.0M"},
    };
    for (const auto& [value, text] : compact)
        EXPECT_EQ(compactNumber(value), QString::fromUtf8(text));

    // Zero and negative costs both read as a dash, not as an amount.
    EXPECT_EQ(formatCost(0), QStringLiteral("—"));
    EXPECT_EQ(formatCost(-1), QStringLiteral("—"));
    EXPECT_EQ(formatCost(0.00042), QStringLiteral("$0.0004"));
    EXPECT_EQ(formatCost(4.28), QStringLiteral("$4.2800"));
    // A fraction gets two decimals and a whole price none. There is no currency sign here; the
    // subtitle has it.
    EXPECT_EQ(formatPrice(0.4), QStringLiteral("0.40"));
    EXPECT_EQ(formatPrice(2), QStringLiteral("2"));
}

TEST(AiModelPicker, FilterAndSubtitle) {
    // One model with every field, one with a zero context and only one of its two prices, one with
    // no numbers.
    QList<AiModelInfo> models{
        {QStringLiteral("qwen-plus"), QStringLiteral("Qwen Plus"), QStringLiteral("Balanced"), 131072, 0.4,
         1.2},
        {QStringLiteral("qwen-max"), QStringLiteral("Qwen Max"), QString(), 0, 2.0, std::nullopt},
        {QStringLiteral("deepseek-chat"), QStringLiteral("DeepSeek"), QStringLiteral("Chat model"),
         std::nullopt, std::nullopt, std::nullopt},
    };
    // Comparing ids in sequence also checks that filtering keeps the list's order.
    const auto ids = [](const QList<AiModelInfo>& list) {
        QStringList result;
        for (const AiModelInfo& model : list)
            result << model.id;
        return result;
    };
    // A query of spaces counts as no filter.
    EXPECT_EQ(ids(filterModels(models, QStringLiteral("  "))).size(), 3);
    EXPECT_EQ(ids(filterModels(models, QStringLiteral(" QWEN "))), (QStringList{"qwen-plus", "qwen-max"}));
    EXPECT_EQ(ids(filterModels(models, QStringLiteral("max"))), (QStringList{"qwen-max"}));
    // This word is only in the first model's description, so the filter must look there too.
    EXPECT_EQ(ids(filterModels(models, QStringLiteral("balanced"))), (QStringList{"qwen-plus"}));
    EXPECT_EQ(ids(filterModels(models, QStringLiteral("seek"))), (QStringList{"deepseek-chat"}));
    EXPECT_TRUE(filterModels(models, QStringLiteral("nothing")).isEmpty());

    const AppLocalizationsEn en;
    const AppLocalizationsEs es;
    EXPECT_EQ(modelSubtitle(models[0], en),
              QStringLiteral("131k context · $0.40 / $1.20 in / out per 1M · Balanced"));
    EXPECT_EQ(modelSubtitle(models[0], es),
              QStringLiteral("131k contexto · $0.40 / $1.20 entrada / salida por 1M · Balanced"));
    // A zero context and a lone price are both left out, and no separator is left behind.
    EXPECT_EQ(modelSubtitle(models[1], en), QString());
    EXPECT_EQ(modelSubtitle(models[2], en), QStringLiteral("Chat model"));
}

}  // namespace
}  // namespace vx::app
