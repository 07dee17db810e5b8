/*
 * Checks how text becomes a slug: letters are folded, runs of other characters turn into one dash,
 * outer dashes are trimmed, an empty result is replaced, and the length is cut last. The rules
 * differ by caller, so one table runs several `SlugRule` values through the same function.
 */
#include "common/slug.h"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

QString U(const char* text) {
    return QString::fromUtf8(text);
}

TEST(Slug, FoldsOverOneTable) {
    // Every letter of the table, its capital, and the Latin-1 letters it leaves
    // out (å æ ð ø and ÷), which count as separators.
    EXPECT_EQ(foldLatin(U("àáâãä ÈÉÊË ìíîï ÒÓÔÕÖ ùúûü ñÑ çÇ")), U("aaaaa eeee iiii ooooo uuuu nn cc"));
    EXPECT_EQ(foldLatin(U("åæðø÷ ß 😀")), U("åæðø÷ ß 😀"));
    EXPECT_EQ(slugOf(U("Ångström")), U("ngstrom"));
}

TEST(Slug, EachCallersRule) {
    const SlugRule file{.whenEmpty = U("sin-nombre"), .maxLength = 60};
    const SlugRule id{.fold = SlugFold::caseOnly};
    const SlugRule folder{.whenEmpty = U("proyecto")};
    // Without folding, capitals are separators too: in "Tienda Online" the T gives the leading
    // dash, and the space and O together give one, hence "-ienda-nline".
    const SlugRule asTyped{.fold = SlugFold::none, .trimDashes = false};
    struct Case {
        const SlugRule* rule;
        const char* text;
        const char* slug;
    } cases[] = {
        {&file, "Café:1", "cafe-1"},
        {&file, "..", "sin-nombre"},
        {&file, "", "sin-nombre"},
        {&id, "Café:1", "caf-1"},
        {&id, "03-blueprint/workflows.json", "03-blueprint-workflows-json"},
        {&id, "!!!", ""},
        {&folder, "  --Año 2026--  ", "ano-2026"},
        {&folder, "Café ∞ Straße", "cafe-stra-e"},
        {&folder, "", "proyecto"},
        {&asTyped, "Tienda Online", "-ienda-nline"},
        {&asTyped, "a  b__c", "a-b-c"},
        {&asTyped, "café", "caf-"},
        {&asTyped, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slugOf(U(c.text), *c.rule), U(c.slug)) << c.text;
}

TEST(Slug, TheCutComesLastAndMayEndInADash) {
    const SlugRule file{.whenEmpty = U("sin-nombre"), .maxLength = 60};
    // Slugged, this is 59 letters, a dash and "bc", 62 characters; the cut at 60 leaves the dash
    // last.
    const QString name = QString(59, QLatin1Char('a')) + U(" bc");
    EXPECT_EQ(slugOf(name, file), QString(59, QLatin1Char('a')) + U("-"));
    EXPECT_EQ(slugOf(QString(80, QLatin1Char('x')), file).size(), 60);
}

}  // namespace
}  // namespace vx::app
