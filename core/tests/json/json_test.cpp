// The written forms: numbers, strings, the compact sorted and pretty writers,
// and the found-value descriptions of messages.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "json/json.h"

namespace vx::json {
namespace {

// write_real writes into a string it is given; this wrapper hands it an empty one so that a case
// can compare the result alone.
std::string written(double value) {
    std::string out;
    write_real(out, value);
    return out;
}

// The written form and the described form part only where a large number needs an exponent: 1e+16
// in the file, 1e16 in a message. Small ones agree, as in 1e-6.
TEST(JsonWrite, RealForms) {
    struct Case {
        double value;
        const char* written;
        const char* described;
    };
    // Whole numbers keep ".0" so that they read back as floating point, and negative zero keeps
    // its sign. The cases sit on both sides of each switch to exponents: 9.999999999999998e15 is
    // still written out and 1e16 is not; 0.00001 is still written out and 0.000001 is not.
    const Case cases[] = {
        {40.0, "40.0", "40.0"},
        {0.0, "0.0", "0.0"},
        {-0.0, "-0.0", "-0.0"},
        {12.5, "12.5", "12.5"},
        {0.1, "0.1", "0.1"},
        {-2.5, "-2.5", "-2.5"},
        {1.0, "1.0", "1.0"},
        {-7.0, "-7.0", "-7.0"},
        {999999999999999.0, "999999999999999.0", "999999999999999.0"},
        {1e15, "1000000000000000.0", "1000000000000000.0"},
        {9.999999999999998e15, "9999999999999998.0", "9999999999999998.0"},
        {1e16, "1e+16", "1e16"},
        {1.5e16, "1.5e+16", "1.5e16"},
        {18446744073709551616.0, "1.8446744073709552e+19", "1.8446744073709552e19"},
        {1e300, "1e+300", "1e300"},
        {0.00001, "0.00001", "0.00001"},
        {0.001234, "0.001234", "0.001234"},
        {0.000001, "1e-6", "1e-6"},
        {2.5e-7, "2.5e-7", "2.5e-7"},
        {5e-324, "5e-324", "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(c.value), c.written);
        EXPECT_EQ(describe_real(c.value), c.described);
    }
    // JSON has no word for infinity or NaN, so both are written as null.
    EXPECT_EQ(written(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(written(std::numeric_limits<double>::quiet_NaN()), "null");
}

TEST(JsonWrite, PlainDecimals) {
    // This form has no exponent at any size and no ".0": 1e21 becomes a one with 21 zeros.
    // Non-finite values get words here and not null.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {40.0, "40"},
        {-12.5, "-12.5"},
        {0.1, "0.1"},
        {1e-7, "0.0000001"},
        {1e16, "10000000000000000"},
        {1e21, "1000000000000000000000"},
        {123.456, "123.456"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(plain_decimal(value), text) << text;
}

TEST(JsonWrite, StringEscapes) {
    std::string out;
    write_string(out, "\t\n\"\\\x01/\xC3\xB1\x7F\b\f\r\x1b");
    EXPECT_EQ(out, R"("\t\n\"\\\u0001/)"
                   "\xC3\xB1\x7F"
                   R"(\b\f\r\u001b")");
    out.clear();
    // The length is given because a string built from the literal alone would end at the zero
    // byte.
    write_string(out, std::string("a\0b", 3));
    EXPECT_EQ(out, R"("a\u0000b")");
}

// Long texts are scanned by words: a byte to escape is found wherever it falls
// in or across a word, and bytes from 0x20 up (UTF-8 included) pass.
TEST(JsonWrite, StringEscapesAtEveryPlaceOfALongText) {
    const struct {
        char byte;
        const char* escaped;
    } cases[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\x1f', "\\u001f"}, {'\0', "\\u0000"}, {'\n', "\\n"}};
    // Holds UTF-8 sequences of two and three bytes and 0x7F among plain ASCII, so bytes that must
    // pass stand next to the one to escape.
    const std::string filler = "abc\xC3\xB1 \x7F\xE2\x82\xAC~!#$%&'()*+,-./0123";
    for (const auto& c : cases) {
        for (std::size_t at = 0; at < filler.size(); ++at) {
            std::string text = filler;
            // Overwriting one byte can cut a sequence in half: at position 3 it removes the 0xC3
            // and leaves a lone 0xB1. The writer still passes the rest through unchanged, but such
            // a text is no valid UTF-8 and is left out of the reading back below.
            text[at] = c.byte;
            std::string out;
            write_string(out, text);
            EXPECT_EQ(out, "\"" + filler.substr(0, at) + c.escaped + filler.substr(at + 1) + "\"")
                << int(c.byte) << " at " << at;
            // The reader finds the same place and gives the text back.
            if (valid_utf8_length(text) == text.size()) {
                EXPECT_EQ(parse_text(out), Value(text)) << int(c.byte) << " at " << at;
            }
        }
    }
    std::string out;
    // Without a byte to escape, the text comes out whole between its quotes.
    write_string(out, filler);
    EXPECT_EQ(out, "\"" + filler + "\"");
}

// Long texts are checked by blocks of ASCII: an ill-formed byte is found at
// its place wherever it falls in or across a block, and well-formed sequences
// there pass.
TEST(Utf8, FindsTheFirstIllFormedByteAtEveryPlaceOfALongText) {
    const std::string ascii(80, 'a');
    // Three kinds of error: a byte that UTF-8 never uses, a lead byte followed by an ASCII letter,
    // and a surrogate encoded in three bytes.
    for (const std::string& bad : {std::string("\xFF"), std::string("\xC3"), std::string("\xED\xA0\x80")}) {
        for (std::size_t at = 0; at < ascii.size(); ++at) {
            const std::string text = ascii.substr(0, at) + bad + ascii.substr(at);
            // The result is where the bad sequence starts and not the byte at which it breaks, so
            // a lone 0xC3 at 10 gives 10 and not 11.
            EXPECT_EQ(valid_utf8_length(text), at) << "at " << at;
            // The good pair is inserted at the same places, so a two-byte sequence lying across a
            // block edge must not be taken for an error.
            const std::string good = ascii.substr(0, at) + "\xC3\xB1" + ascii.substr(at);
            EXPECT_EQ(valid_utf8_length(good), good.size()) << "at " << at;
        }
    }
}

TEST(JsonWrite, CompactSorted) {
    Value v = Value::object();
    v["ok"] = true;
    // Keys sort by byte value, so "B" comes before "a". The whole double 1.0 stays apart from the
    // integer 1.
    v["data"] = {{"b", Value::array({1, -2, 1.0, nullptr, "x"})}, {"a", Value::object()}, {"B", 1e16}};
    v["data"]["z"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(write_compact_sorted(v),
              R"({"data":{"B":1e+16,"a":{},"b":[1,-2,1.0,null,"x"],"z":null},"ok":true})");
    // The ends of the 64-bit ranges are written digit for digit; going through a double would
    // round the unsigned one.
    EXPECT_EQ(write_compact_sorted(Value(std::uint64_t{18446744073709551615ull})), "18446744073709551615");
    EXPECT_EQ(write_compact_sorted(Value(std::int64_t{INT64_MIN})), "-9223372036854775808");
}

TEST(JsonWrite, Pretty) {
    // The input has its keys out of order, to show that the indented form sorts at every depth
    // too. Empty arrays and objects stay on one line, and no newline follows the last brace.
    Value v = parse_text(R"({"b":[],"a":{"x":[1,{"y":"z"}],"e":{}},"c":null})");
    std::string out;
    write_pretty_value(out, v);
    EXPECT_EQ(out,
              "{\n"
              "  \"a\": {\n"
              "    \"e\": {},\n"
              "    \"x\": [\n"
              "      1,\n"
              "      {\n"
              "        \"y\": \"z\"\n"
              "      }\n"
              "    ]\n"
              "  },\n"
              "  \"b\": [],\n"
              "  \"c\": null\n"
              "}");
}

TEST(JsonWrite, FoundDescriptions) {
    struct Case {
        Value value;
        const char* found;
    };
    const Case cases[] = {
        {Value(nullptr), "null"},
        {Value(true), "boolean `true`"},
        {Value(false), "boolean `false`"},
        {parse_text("5"), "integer `5`"},
        {parse_text("-5"), "integer `-5`"},
        {parse_text("1e3"), "floating point `1000.0`"},
        {parse_text("-0"), "floating point `-0.0`"},
        {parse_text("1e16"), "floating point `1e16`"},
        {Value("5"), "string \"5\""},
        {Value("a\"b\\c\nd\re\tf\x1bg\x7f\xC2\x85h\xC3\xB1"),
         "string \"a\\\"b\\\\c\\nd\\re\\tf\\u{1b}g\\u{7f}\\u{85}h\xC3\xB1\""},
        {Value(std::string("\0", 1)), "string \"\\u{0}\""},
        {Value::array(), "sequence"},
        {Value::object(), "map"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe_found(c.value), c.found);
}

TEST(JsonWrite, RoundTrips) {
    // Picks values that a careless writer would change: the 64-bit limits, the smallest and
    // largest doubles, and 0.30000000000000004, which fewer digits would turn into 0.3.
    const char* texts[] = {
        R"({"a":[1,-1,0.5,1e+300,-0.0,18446744073709551615,-9223372036854775808],"b":"\u0001\"\\/\u00f1"})",
        R"([[],{},[[{"k":null}]],true,false,""])",
        "[0.1,0.2,0.30000000000000004,1e-7,123456.789,5e-324,1.7976931348623157e308]",
    };
    for (const char* text : texts) {
        Value v = parse_text(text);
        // Values are compared and not texts, because the writers are free to change key order,
        // spacing and the spelling of escapes.
        EXPECT_EQ(parse_text(write_compact_sorted(v)), v) << text;
        std::string pretty;
        write_pretty_value(pretty, v);
        EXPECT_EQ(parse_text(pretty), v) << text;
        // Written twice, the text is stable.
        EXPECT_EQ(write_compact_sorted(parse_text(write_compact_sorted(v))), write_compact_sorted(v));
    }
}

}  // namespace
}  // namespace vx::json
