// The pieces of the assistant's apply that the replies show only in part: the
// change excerpt and the requirement codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "domain/promptproject/promptproject_assist.h"
#include "domain/promptproject/promptproject_merge.h"

namespace vx {
namespace {

// The limit counts characters, not bytes, and applies after trimming: ninety characters between
// two spaces come back whole. A longer text keeps its first 89 characters and gets an ellipsis,
// ninety in all. The accented text has 91 characters in 95 bytes and ends as 88 x, ñ and the
// ellipsis.
TEST(ChangeExcerpt, TrimsAndCutsAtNinetyCharacters) {
    const std::string ninety(90, 'a');
    const std::string accented = std::string(88, 'x') + "ñé€";  // 91 characters, more bytes
    const struct {
        std::string text;
        std::string excerpt;
    } cases[] = {
        {"", ""},
        {" \u00a0\u2003 ", ""},
        {"\u3000hola\n", "hola"},
        {ninety, ninety},
        {" " + ninety + " ", ninety},
        {ninety + "b", std::string(89, 'a') + "…"},
        {std::string(200, 'z'), std::string(89, 'z') + "…"},
        {accented, std::string(88, 'x') + "ñ…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(change_excerpt(c.text), c.excerpt) << c.text;
}

TEST(RequirementCodes, CountedNumbers) {
    // A code counts when it is the prefix, a hyphen and one whole number that fits 64 bits, with
    // at most one sign. So FR--5 leaves -5 after the first hyphen, while FR-4-1, FR-++5 and a
    // number one past INT64_MAX give nullopt. Neither a change of case nor a leading space is
    // forgiven.
    const struct {
        const char* code;
        const char* prefix;
        std::optional<std::int64_t> number;
    } cases[] = {
        {"FR-001", "FR", 1},
        {"FR-1000", "FR", 1000},
        {"FR-+12", "FR", 12},
        {"FR--5", "FR", -5},
        {"FR-0", "FR", 0},
        {"FR-9223372036854775807", "FR", INT64_MAX},
        {"FR-9223372036854775808", "FR", std::nullopt},
        {"FR--9223372036854775808", "FR", INT64_MIN},
        {"FR-010a", "FR", std::nullopt},
        {"FR-4-1", "FR", std::nullopt},
        {"FR- 5", "FR", std::nullopt},
        {"FR-", "FR", std::nullopt},
        {"FR-+", "FR", std::nullopt},
        {"FR-+-5", "FR", std::nullopt},
        {"FR-++5", "FR", std::nullopt},
        {"fr-020", "FR", std::nullopt},
        {"RN-002", "FR", std::nullopt},
        {"FR", "FR", std::nullopt},
        {" FR-3", "FR", std::nullopt},
        {"PERM-7", "PERM", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(counted_code_number(c.code, c.prefix), c.number) << c.code;
}

TEST(RequirementCodes, NextCode) {
    // The next number is one above the largest counted one and at least 1, padded to three digits:
    // FR-007 leads to FR-008 with FR-010a skipped, FR-999 to FR-1000, and FR--5 to FR-001 because
    // negative numbers do not pull the start below 1.
    const struct {
        const char* codes;
        const char* prefix;
        const char* next;
    } cases[] = {
        {"[]", "FR", "FR-001"},
        {R"(["FR-001","FR-007","FR-010a","fr-020","RN-002","FR-4-1"])", "FR", "FR-008"},
        {R"(["FR-999"])", "FR", "FR-1000"},
        {R"(["FR-+12"])", "FR", "FR-013"},
        {R"(["FR--5"])", "FR", "FR-001"},
        {R"(["FR-0"])", "FR", "FR-001"},
        {R"(["HU-006"])", "HU", "HU-007"},
        // The largest number is passed over: it has no successor.
        {R"(["FR-9223372036854775807"])", "FR", "FR-001"},
        {R"(["FR-9223372036854775807","FR-9223372036854775806"])", "FR", "FR-9223372036854775807"},
    };
    for (const auto& c : cases) {
        // The codes are JSON text, wrapped here one by one into records as the requirements list
        // holds them.
        json::Value requirements = json::Value::array();
        for (const auto& code : json::Value::parse(c.codes))
            requirements.push_back({{"code", code}});
        // Records that are not objects or carry no text code count for nothing.
        requirements.push_back(5);
        requirements.push_back({{"code", 12}});
        EXPECT_EQ(next_requirement_code(requirements, c.prefix), c.next) << c.codes;
    }
}

TEST(RequirementCodes, PrefixByKind) {
    // The kind is matched exactly; a changed capital, a leading space or an unlisted word falls
    // back to FR.
    const struct {
        const char* kind;
        const char* prefix;
    } cases[] = {
        {"functional", "FR"},
        {"non_functional", "RNF"},
        {"business_rule", "RN"},
        {"user_story", "HU"},
        {"use_case", "CU"},
        {"validation", "VAL"},
        {"exception", "EX"},
        {"permission", "PERM"},
        {"Functional", "FR"},
        {" use_case", "FR"},
        {"", "FR"},
        {"flow", "FR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(requirement_code_prefix(c.kind), c.prefix) << c.kind;
}

}  // namespace
}  // namespace vx
