// The composer's colours from a palette: the mode threshold, the mixing and
// the text on the accent.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "services/mockup_tokens.h"

namespace vx::app {
namespace {

TEST(MockupTokens, WorkedPalettes) {
    const struct {
        const char *background, *accent, *third;
        double luminance;
        bool dark;
        // The dark rows agree with mixes of 6, 11 and 18 % towards white: red 0F becomes 15 + 240
        // · 0.06 = 29.4, so 1D. In the light row surface moves towards white, while surfaceAlt and
        // border move towards black.
        const char *surface, *surfaceAlt, *border, *onAccent;
        double accentLuminance;
    } cases[] = {
        {"0F172A", "2DD4BF", "F5B84C", 0.0889, true, "#1D2537", "#293141", "#3A4150", "#06251F", 0.6862},
        {"FAFAF7", "1E293B", "0E7D78", 0.9795, false, "#FDFDFC", "#EEEEEB", "#D2D2CF", "#F8FAFC", 0.1567},
        {"16181D", "E6E8EC", "2DD4BF", 0.0939, true, "#24262B", "#303136", "#404246", "#06251F", 0.9093},
    };
    for (const auto& c : cases) {
        const QString bg = QString::fromLatin1(c.background);
        const MockupTokens t =
            MockupTokens::fromPalette(bg, QString::fromLatin1(c.accent), QString::fromLatin1(c.third));
        // The table holds four decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR(MockupTokens::luminance(bg), c.luminance, 5e-5) << c.background;
        EXPECT_NEAR(MockupTokens::luminance(QString::fromLatin1(c.accent)), c.accentLuminance, 5e-5)
            << c.accent;
        EXPECT_EQ(t.background, QStringLiteral("#") + bg);
        EXPECT_EQ(t.surface, QString::fromLatin1(c.surface)) << c.background;
        EXPECT_EQ(t.surfaceAlt, QString::fromLatin1(c.surfaceAlt)) << c.background;
        EXPECT_EQ(t.border, QString::fromLatin1(c.border)) << c.background;
        EXPECT_EQ(t.text, c.dark ? QStringLiteral("#E6E8EC") : QStringLiteral("#1E293B"));
        EXPECT_EQ(t.muted, c.dark ? QStringLiteral("#9AA3AF") : QStringLiteral("#64748B"));
        EXPECT_EQ(t.accent, QStringLiteral("#") + QString::fromLatin1(c.accent));
        // Text on the accent follows the accent's own luminance, not the mode: 1E293B at 0.1567
        // gets light text in a light palette.
        EXPECT_EQ(t.onAccent, QString::fromLatin1(c.onAccent)) << c.accent;
        EXPECT_EQ(t.highlight, QStringLiteral("#") + QString::fromLatin1(c.third));
    }
}

TEST(MockupTokens, ThresholdsBelongToTheLightSide) {
    // 198D77 sums to exactly 0.45 and 3D9C29 to exactly 0.5; the others are
    // the closest colours below.
    EXPECT_EQ(MockupTokens::luminance(QStringLiteral("198D77")), 0.45);
    // Compared exactly, because a value one bit lower would land on the other side of the
    // threshold.
    EXPECT_EQ(MockupTokens::luminance(QStringLiteral("3D9C29")), 0.5);
    const QString accent = QStringLiteral("2DD4BF");
    const QString third = QStringLiteral("F5B84C");
    // With the weights that fit the first test, 198D77 and 089746 both come to 114.75 / 255 by
    // hand, so they part only in the last bits of the double. Reordering the sum in luminance
    // could move such a colour across.
    EXPECT_EQ(MockupTokens::fromPalette(QStringLiteral("198D77"), accent, third).text,
              QStringLiteral("#1E293B"));
    EXPECT_EQ(MockupTokens::fromPalette(QStringLiteral("089746"), accent, third).text,
              QStringLiteral("#E6E8EC"));
    const QString bg = QStringLiteral("0F172A");
    EXPECT_EQ(MockupTokens::fromPalette(bg, QStringLiteral("3D9C29"), third).onAccent,
              QStringLiteral("#06251F"));
    EXPECT_EQ(MockupTokens::fromPalette(bg, QStringLiteral("0DA371"), third).onAccent,
              QStringLiteral("#F8FAFC"));
}

TEST(MockupTokens, InputCaseKeptMixesUpperCase) {
    const MockupTokens t = MockupTokens::fromPalette(QStringLiteral("0f172a"), QStringLiteral("2dd4bf"),
                                                     QStringLiteral("f5b84c"));
    EXPECT_EQ(t.background, QStringLiteral("#0f172a"));
    EXPECT_EQ(t.accent, QStringLiteral("#2dd4bf"));
    EXPECT_EQ(t.highlight, QStringLiteral("#f5b84c"));
    // A mix is written anew from the channel values, so its case does not depend on the input's.
    EXPECT_EQ(t.surface, QStringLiteral("#1D2537"));
}

TEST(MockupTokens, MixEndsAndRounding) {
    EXPECT_EQ(MockupTokens::_mix(QStringLiteral("#0f172a"), QStringLiteral("FFFFFF"), 0),
              QStringLiteral("#0F172A"));
    EXPECT_EQ(MockupTokens::_mix(QStringLiteral("0F172A"), QStringLiteral("#ffffff"), 1),
              QStringLiteral("#FFFFFF"));
    // 0 + 255 · 0.5 = 127.5 rounds away from zero.
    EXPECT_EQ(MockupTokens::_mix(QStringLiteral("000000"), QStringLiteral("FFFFFF"), 0.5),
              QStringLiteral("#808080"));
    // Ratios outside 0 … 1 are held to the channel range.
    EXPECT_EQ(MockupTokens::_mix(QStringLiteral("101010"), QStringLiteral("F0F0F0"), 2),
              QStringLiteral("#FFFFFF"));
    // 16 + 224 · -1 = -208 is held to 0, just as 16 + 224 · 2 = 464 is held to 255 above.
    EXPECT_EQ(MockupTokens::_mix(QStringLiteral("101010"), QStringLiteral("F0F0F0"), -1),
              QStringLiteral("#000000"));
}

TEST(MockupTokens, MalformedColours) {
    // Wrong length reads as black: a dark set with light text on the accent.
    EXPECT_EQ(MockupTokens::luminance(QStringLiteral("FFF")), 0);
    // Both leading # signs go before the length is judged, which leaves six digits of white.
    EXPECT_EQ(MockupTokens::luminance(QStringLiteral("##FFFFFF")), 1);
    EXPECT_EQ(MockupTokens::_channel(QStringLiteral("0A1b2C"), 2), 0x1B);
    EXPECT_THROW(MockupTokens::luminance(QStringLiteral("GGGGGG")), FormatError);
    EXPECT_THROW(MockupTokens::_channel(QStringLiteral("0A1"), 2), FormatError);
    // A number parser that accepts a sign would read +f as 15; both characters have to be hex
    // digits.
    EXPECT_THROW(MockupTokens::_channel(QStringLiteral("+f0000"), 0), FormatError);
    // Unlike luminance, _mix does not take a wrong length for black: five digits leave one for
    // blue, and that throws.
    EXPECT_THROW(MockupTokens::_mix(QStringLiteral("12345"), QStringLiteral("FFFFFF"), 0.5), FormatError);
    EXPECT_THROW(MockupTokens::fromPalette(QStringLiteral("0F172A"), QStringLiteral("zzzzzz"),
                                           QStringLiteral("F5B84C")),
                 FormatError);
}

}  // namespace
}  // namespace vx::app
