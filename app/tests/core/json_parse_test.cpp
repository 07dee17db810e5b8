// The linear reader against the library's own parse: same value, same member
// order, same rule for repeated keys, same errors.
#include <gtest/gtest.h>

#include <string>

#include "common/json_parse.h"

namespace vx::app {
namespace {

// An object of `count` members "k0".."k{count-1}", then `k{repeat}` again.
std::string wideObject(int count, int repeat) {
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The repeated member holds a text where the first one held a number, so the result shows
    // which of the two was kept. Pass a repeat below count, or the key is not repeated at all.
    text += "\"k" + std::to_string(repeat) + "\":\"last\"}";
    return text;
}

TEST(ParseOrderedJson, GivesWhatTheLibraryGives) {
    const std::string cases[] = {
        "null",
        "  true ",
        "-0",
        "18446744073709551615",
        "-9223372036854775808",
        "1.5e300",
        R"("a\u00e9\ud83d\ude00")",
        "[]",
        "{}",
        R"({"b":1,"a":2,"c":{"z":[1,{"y":null}],"x":{}}})",
        R"({"a":1,"b":2,"a":3})",
        R"({"a":{"x":1},"a":[2]})",
        R"([{"k":1,"k":{"k":2,"k":3}},[[]],"s"])",
        wideObject(15, 3),
        wideObject(16, 0),
        wideObject(40, 39),
        wideObject(1000, 517),
        "[" + wideObject(100, 50) + "," + wideObject(20, 19) + "]",
    };
    for (const std::string& text : cases) {
        const Json expected = Json::parse(text);
        const Json actual = parseOrderedJson(text);
        EXPECT_EQ(actual, expected) << text.substr(0, 80);
        // The text shows what equality can miss: 1 and 1.0 compare equal as values but are written
        // differently.
        EXPECT_EQ(actual.dump(), expected.dump()) << text.substr(0, 80);
    }
}

TEST(ParseOrderedJson, RefusesWhatTheLibraryRefuses) {
    const char* const cases[] = {
        "", "{", "[1,]", R"({"a":1,})", R"({"a" 1})", "1 2", "nul", "\"\\x\"", "\"\xff\"", "/* c */ 1", "01",
    };
    for (const char* text : cases) {
        std::string expected;
        try {
            const Json value = Json::parse(text);
            ADD_FAILURE() << "the library accepted: " << text << " as " << value.dump();
        } catch (const Json::parse_error& error) {
            // The library's message includes the position, so equal messages also mean that both
            // stopped at the same place.
            expected = error.what();
        }
        try {
            const Json value = parseOrderedJson(text);
            ADD_FAILURE() << "accepted: " << text << " as " << value.dump();
        } catch (const Json::parse_error& error) {
            EXPECT_EQ(error.what(), expected) << text;
        }
        // With false as second argument a syntax error gives a discarded value instead of an
        // exception.
        EXPECT_TRUE(parseOrderedJson(text, false).is_discarded()) << text;
    }
}

TEST(ParseOrderedJson, LimitsNestingWhenAsked) {
    // Three arrays inside each other, "[[[]]]": a limit of 3 lets them through and a limit of 2
    // does not.
    const std::string deep = std::string(3, '[') + std::string(3, ']');
    EXPECT_EQ(parseOrderedJson(deep, true, 3), Json::parse(deep));
    EXPECT_THROW(parseOrderedJson(deep, true, 2), JsonNestingError);
    // Too much nesting throws even when syntax errors are told not to.
    EXPECT_THROW(parseOrderedJson(R"({"a":{"b":{}}})", false, 2), JsonNestingError);
    const std::string veryDeep = std::string(100000, '[') + std::string(100000, ']');
    // Without a limit 100000 levels are read; the outermost array holds one element, the next
    // array.
    EXPECT_EQ(parseOrderedJson(veryDeep).size(), 1u);
}

}  // namespace
}  // namespace vx::app
