#include "common/json_blank_squeeze.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/json_parse.h"

namespace vx::app {
namespace {

std::string squeezed(std::string_view text) {
    std::string out;
    JsonBlankSqueeze().feed(text, out);
    return out;
}

// The text squeezed in two pieces cut at `cut`, and byte by byte.
std::string squeezedCut(std::string_view text, std::size_t cut) {
    std::string out;
    JsonBlankSqueeze squeeze;
    squeeze.feed(text.substr(0, cut), out);
    squeeze.feed(text.substr(cut), out);
    return out;
}

std::string squeezedByBytes(std::string_view text) {
    std::string out;
    JsonBlankSqueeze squeeze;
    for (const char byte : text)
        squeeze.put(byte, out);
    return out;
}

// What is left is what the text holds: the blanks between values go, those
// in strings stay, and one stays where its going would join two words or
// bring a byte-order mark to the front. Each text reads as its squeezed form
// does, in whatever pieces it comes.
TEST(JsonBlankSqueeze, KeepsWhatTheTextHolds) {
    const struct {
        const char* name;
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"indented", "{\n  \"a\": [\n    1,\n    2\n  ],\r\n\t\"b\" : {}\n}\n", R"({"a":[1,2],"b":{}})"},
        {"blanks in strings", R"({"a b": " x\ty "})", R"({"a b":" x\ty "})"},
        {"an escaped quote", R"(["a\" ]" , 1])", R"(["a\" ]",1])"},
        {"an escaped backslash", R"(["a\\" , 1])", R"(["a\\",1])"},
        {"two numbers", "[1 2]", "[1 2]"},
        {"two literals", "[true\n\t false]", "[true false]"},
        {"a number and a sign", "[1 -2]", "[1 -2]"},
        {"an exponent cut", "[1e \n5]", "[1e 5]"},
        {"a word after a string", "[\"a\" true]", "[\"a\"true]"},
        {"blanks before a mark", "  \xEF\xBB\xBF{}", " \xEF\xBB\xBF{}"},
        {"a mark first", "\xEF\xBB\xBF {} ", "\xEF\xBB\xBF{}"},
        {"only blanks", " \n\t\r ", ""},
        {"bytes that are no JSON", "{\x01 \x7f }", "{\x01\x7f}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(squeezed(c.text), c.expected);
        EXPECT_EQ(squeezedByBytes(c.text), c.expected);
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            EXPECT_EQ(squeezedCut(c.text, cut), c.expected) << "cut at " << cut;
        }
        std::string wholeError;
        std::string squeezedError;
        const Json whole = parseOrderedJson(c.text, false, 0, &wholeError);
        const Json back = parseOrderedJson(c.expected, false, 0, &squeezedError);
        EXPECT_EQ(whole.is_discarded(), back.is_discarded()) << wholeError << " / " << squeezedError;
        if (!whole.is_discarded()) {
            EXPECT_EQ(whole, back);
        }
    }
}

// An error in the squeezed text is placed at its byte in the whole text, by
// line and column as the JSON library counts them, also at the end of the
// text; the pieces the text comes in do not matter.
TEST(JsonBlankSqueeze, PlacesAnErrorInTheWholeText) {
    const struct {
        const char* name;
        std::string_view text;
        const char* place;
    } cases[] = {
        // (The library itself, having looked past the number at the line
        // end, would say column 0.)
        {"a missing colon", "{\n  \"a\": 1,\n  \"b\" 2\n}\n", "line 3, column 7"},
        {"a bad literal", "[\n  1,\n\n   x\n]", "line 4, column 4"},
        {"an end too soon", "{\n  \"a\": 1,\n", "line 3, column 1"},
        {"a line end in a string", "[\"a\nb\"]", "line 2, column 0"},
        {"on the first line", "{\"a\": [1, 2,, 3]}", "line 1, column 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = squeezed(c.text);
        try {
            const Json back = Json::parse(text);
            ADD_FAILURE() << back.dump();
        } catch (const Json::parse_error& error) {
            SqueezedPlace whole(error.byte);
            whole.feed(c.text);
            EXPECT_EQ(whole.text().toStdString(), c.place);
            SqueezedPlace bytes(error.byte);
            for (const char byte : c.text)
                if (!bytes.feed(std::string_view(&byte, 1))) break;
            EXPECT_EQ(bytes.text().toStdString(), c.place);
        }
    }
}

}  // namespace
}  // namespace vx::app
