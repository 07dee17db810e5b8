// The version file's reader, the version comparison and the installer's
// file name: pure functions over outside text.
#include <gtest/gtest.h>

#include "services/update_info.h"

namespace vx::app {
namespace {

TEST(CompararVersiones, AgainstTheCurrentVersion) {
    const struct {
        const char* published;
        int expected;
    } cases[] = {
        {"0.9.8", 0},     {"0.9.8.0", 0}, {"0.9.8-beta", 0},
        {"0.9.8.0.1", 0}, {"v1.0", -1},   {"0.9.7", -1},
        {"", -1},         {"0.9.8+1", 1}, {"0.9.8-1", 1},
        {"0.9.9", 1},     {"0.10.0", 1},  {"1.0", 1},
        {"00.09.008", 0}, {"0.9.9x", -1}, {"0.9.99999999999999999999999", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compararVersiones(QString::fromUtf8(c.published)), c.expected) << c.published;
    // The expected numbers above hold for this version only, so raising it means reworking that
    // table.
    EXPECT_EQ(QString::fromLatin1(kCurrentVersion), QStringLiteral("0.9.8"));
}

TEST(CompararVersiones, OnlyTheFirstFourPiecesCount) {
    EXPECT_EQ(compararVersiones(QStringLiteral("1.2.3.4.9"), QStringLiteral("1.2.3.4.1")), 0);
    // The fourth piece decides, 5 against 4, before the ignored fifth could.
    EXPECT_EQ(compararVersiones(QStringLiteral("1.2.3.5"), QStringLiteral("1.2.3.4.9")), 1);
    // Twenty nines and a one with twenty zeros both overflow 64 bits, yet still compare by value.
    EXPECT_EQ(
        compararVersiones(QStringLiteral("99999999999999999999"), QStringLiteral("100000000000000000000")),
        -1);
}

TEST(UpdateInfoParse, MembersAreTextsNullOrMissing) {
    const auto full = UpdateInfo::parse(QStringLiteral(
        R"({"version":"1.0.2","notas_es":"Mejoras","notas_en":"Improvements","setup":"https://h/s.exe",)"
        R"("portable":"https://h/p.zip","fecha":"2025-03-01","extra":[1]})"));
    ASSERT_TRUE(full);
    // The unknown member extra is ignored, even as a list.
    EXPECT_EQ(*full, (UpdateInfo{"1.0.2", "Mejoras", "Improvements", "https://h/s.exe", "2025-03-01"}));

    const auto sparse =
        UpdateInfo::parse(QStringLiteral(R"({"version":"2.0","notas_en":null,"portable":null})"));
    ASSERT_TRUE(sparse);
    // Null and missing members both end up as empty text.
    EXPECT_EQ(*sparse, (UpdateInfo{"2.0", "", "", "", ""}));

    // A member of the wrong type refuses the whole file, even portable, which the result does not
    // carry.
    const char* refused[] = {
        R"({"version":1.0})",
        R"({"version":"1.0","portable":3})",
        R"({"version":"1.0","fecha":true})",
        R"({"version":"1.0","setup":{"url":"x"}})",
        R"({"version":"1.0","notas_es":["a"]})",
        R"(["version","1.0"])",
        R"("1.0")",
        R"({"version":"1.0")",
        "",
        "<html>404</html>",
    };
    for (const char* text : refused)
        EXPECT_FALSE(UpdateInfo::parse(QString::fromUtf8(text))) << text;
}

TEST(InstallerFileName, OnlyAPlainVersionNamesTheFile) {
    // The longest version taken has 32 characters; one more, or any character outside the plain
    // form, gives the name without a version.
    const struct {
        const char* version;
        const char* name;
    } cases[] = {
        {"1.0.2", "Vermilux-Setup-1.0.2.exe"},
        {"1.0.2-beta.1", "Vermilux-Setup-1.0.2-beta.1.exe"},
        {"0.9.8+27", "Vermilux-Setup-0.9.8+27.exe"},
        {"1.0/../../x", "Vermilux-Setup.exe"},
        {"..\\..\\x", "Vermilux-Setup.exe"},
        {"1.0\n", "Vermilux-Setup.exe"},
        {"", "Vermilux-Setup.exe"},
        {"v1.0", "Vermilux-Setup.exe"},
        {"1.0 ", "Vermilux-Setup.exe"},
        {"1.2.3.4.5.6.7.8.9.10.11.12.13.14", "Vermilux-Setup-1.2.3.4.5.6.7.8.9.10.11.12.13.14.exe"},  // 32
        {"1.2.3.4.5.6.7.8.9.10.11.12.13.145", "Vermilux-Setup.exe"},                                  // 33
        {"١.٢", "Vermilux-Setup.exe"},  // digits, but not ASCII ones
    };
    for (const auto& c : cases)
        EXPECT_EQ(installerFileName(QString::fromUtf8(c.version)), QString::fromUtf8(c.name)) << c.version;
}

}  // namespace
}  // namespace vx::app
