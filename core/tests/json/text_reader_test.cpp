// The text reader: scanner messages with their positions, number
// classification, the nesting budget and the blanks rule.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "json/json.h"

namespace vx::json {
namespace {

// Drives parse_text over small literal inputs and compares either the Value it returns or the
// exact message it throws. Refusals go through parse_error, which turns the caught DecodeError
// into its text, or into "no error" when the input was accepted, and passes on any options such as
// the refusal of repeated keys. Accepted inputs are compared with Value::parse, with plain C++
// values, or bit by bit with std::from_chars. Each test builds its own inputs, so none depends on
// another.
std::string parse_error(const std::string& text, ParseOptions options = {}) {
    try {
        parse_text(text, options);
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "no error";
}

// The inputs become std::string from a plain pointer, so a case cannot hold a zero byte: the text
// would end there.
struct TextErrorCase {
    const char* text;
    const char* message;
};

TEST(JsonText, ScannerMessagesAndPositions) {
    const TextErrorCase cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"abc", "expected value at line 1 column 1"},
        {"1 x", "trailing characters at line 1 column 3"},
        {"{} {}", "trailing characters at line 1 column 4"},
        // numbers
        {"01", "invalid number at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-a", "invalid number at line 1 column 2"},
        {"1ex", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e400", "number out of range at line 1 column 5"},
        {"[-1.5e999]", "number out of range at line 1 column 9"},
        // strings
        {R"("\q")", "invalid escape at line 1 column 3"},
        {R"("\u12g4")", "invalid escape at line 1 column 7"},
        {R"("\u12")", "EOF while parsing a string at line 1 column 6"},
        {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
        {R"("\uD800x")", "unexpected end of hex escape at line 1 column 8"},
        {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
        {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
        {R"("\uD800)", "EOF while parsing a string at line 1 column 7"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"ab", "EOF while parsing a string at line 1 column 3"},
        {"\"a\\", "EOF while parsing a string at line 1 column 3"},
        // literals
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"trux", "expected ident at line 1 column 4"},
        {"fals", "EOF while parsing a value at line 1 column 4"},
        {"folse", "expected ident at line 1 column 2"},
        // arrays
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        // objects
        {"{1:2}", "key must be a string at line 1 column 2"},
        {R"({"a" 1})", "expected `:` at line 1 column 6"},
        {R"({"a")", "EOF while parsing an object at line 1 column 4"},
        {R"({"a":1 2})", "expected `,` or `}` at line 1 column 8"},
        {R"({"a":1,})", "trailing comma at line 1 column 8"},
        {R"({"a":1,2})", "key must be a string at line 1 column 8"},
        {R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
        {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
        {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
        // lines: the column counts the bytes of the line before the position
        {"[1,\n2,\n x]", "expected value at line 3 column 2"},
        {"[1,\n]", "trailing comma at line 2 column 1"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"[\r\n\t1\n", "EOF while parsing a list at line 3 column 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_error(c.text), c.message) << "input: " << c.text;
}

TEST(JsonText, BlanksAreSpaceTabLfCrOnly) {
    EXPECT_EQ(parse_text(" \t\r\n[ 1 ,\t2 ]\r\n "), Value::parse("[1,2]"));
    // Form feed and vertical tab count as blanks for std::isspace, so a reader built on it would
    // accept these two texts.
    EXPECT_EQ(parse_error("\f1"), "expected value at line 1 column 1");
    EXPECT_EQ(parse_error("1\v"), "trailing characters at line 1 column 2");
}

// The type follows from the spelling and the range: non-negative integers are unsigned up to
// 2^64-1, negative ones signed down to -2^63, and integers beyond either end become reals. A point
// or an exponent makes a real even when the value is whole, as in `1e2`.
TEST(JsonText, NumberClassification) {
    struct Case {
        const char* text;
        Value::value_t type;
    };
    // `-0` is a real because no integer can keep its sign. `1e-400` is too small for a double and
    // reads as zero, whereas `1e400` is an error.
    const Case cases[] = {
        {"0", Value::value_t::number_unsigned},
        {"-0", Value::value_t::number_float},
        {"18446744073709551615", Value::value_t::number_unsigned},
        {"18446744073709551616", Value::value_t::number_float},
        {"-9223372036854775808", Value::value_t::number_integer},
        {"-9223372036854775809", Value::value_t::number_float},
        {"-1", Value::value_t::number_integer},
        {"1.0", Value::value_t::number_float},
        {"1e2", Value::value_t::number_float},
        {"1e-400", Value::value_t::number_float},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_text(c.text).type(), c.type) << c.text;

    EXPECT_EQ(parse_text("18446744073709551615").get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ(parse_text("-9223372036854775808").get<std::int64_t>(), INT64_MIN);
    EXPECT_EQ(parse_text("18446744073709551616").get<double>(), 18446744073709551616.0);
    // The value lies one below -2^63, and the nearest double is -2^63 itself.
    EXPECT_EQ(parse_text("-9223372036854775809").get<double>(), -9223372036854775808.0);
    double negative_zero = parse_text("-0").get<double>();
    EXPECT_EQ(negative_zero, 0.0);
    // Since -0.0 == 0.0 holds, the comparison above cannot see the sign; signbit can.
    EXPECT_TRUE(std::signbit(negative_zero));
    double underflow = parse_text("-1e-400").get<double>();
    EXPECT_EQ(underflow, 0.0);
    EXPECT_TRUE(std::signbit(underflow));
    // Correctly rounded, including long inputs and the smallest subnormal.
    EXPECT_EQ(parse_text("0.1").get<double>(), 0.1);
    // This lies just below the smallest normal double, where rounding is easily off by one unit.
    EXPECT_EQ(parse_text("2.2250738585072011e-308").get<double>(), 2.2250738585072011e-308);
    EXPECT_EQ(parse_text("5e-324").get<double>(), 5e-324);
    // Thirty digits do not fit in 64 bits, so the digits cannot simply be gathered in one integer.
    EXPECT_EQ(parse_text("123456789012345678901234567890e-10").get<double>(),
              12345678901234567890.1234567890);
    // The exponent is larger than a 32-bit integer holds, but zero digits stay zero, so it is not
    // out of range.
    EXPECT_EQ(parse_text("0e999999999999").get<double>(), 0.0);
}

// Short decimals take an exact shortcut; on both sides of its limits (2^53
// in the digits, 10^22 in the scale) a real reads bit for bit as the general
// conversion reads it.
TEST(JsonText, RealsReadAsTheGeneralConversion) {
    // The digits count without their point: 2^53 is 9007199254740992, so 900719925474099.3 has
    // digits one past it although its value is far smaller. `1e22` and `1e23` stand on either side
    // of the scale limit, and `123.456e3` ends at scale zero because point and exponent cancel.
    std::vector<std::string> texts = {"20.5",
                                      "-20.5",
                                      "0.1",
                                      "0.3",
                                      "-0.0",
                                      "0.000",
                                      "1e22",
                                      "1e23",
                                      "1.5e-22",
                                      "1e-23",
                                      "123.456e3",
                                      "1E+2",
                                      "-4.35",
                                      "9007199254740992.5",
                                      "9007199254740993.0",
                                      "900719925474099.3",
                                      "0.9007199254740993",
                                      "4503599627370497.5",
                                      "1234567890123456789.0",
                                      "3.14159265358979323846",
                                      "0.00000000000000000000001",
                                      "7e-22",
                                      "7.0e22",
                                      "2.5E-3"};
    // Every step of a hundredth up to a hundred, and the same scaled by powers
    // of ten around the shortcut's scale.
    for (int hundredths = 0; hundredths <= 10000; ++hundredths)
        texts.push_back(std::to_string(hundredths / 100) + "." +
                        std::to_string(100 + hundredths % 100).substr(1));
    // Nine decimals lower the scale by nine: at -13 the text is 8123456789 over 10^22, and at -14
    // it is one power past that.
    for (int scale = -25; scale <= 25; ++scale)
        texts.push_back("8.123456789e" + std::to_string(scale));
    // Added texts have to suit std::from_chars as well, which accepts neither a leading plus nor
    // leading blanks.
    for (const std::string& text : texts) {
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const double read = parse_text(text).get<double>();
        // Comparing the bits also tells -0.0 from 0.0, which == would not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

TEST(JsonText, StringsDecode) {
    EXPECT_EQ(parse_text(R"("a\"\\\/\b\f\n\r\t")").get<std::string>(), "a\"\\/\b\f\n\r\t");
    // Hex digits may be in either case, and the results are UTF-8: two bytes for the first
    // character, three for the second.
    EXPECT_EQ(parse_text(R"("\u00f1\u20AC")").get<std::string>(), "\xC3\xB1\xE2\x82\xAC");
    // The two escapes join into one character: 0x10000 + (0x3D << 10) + 0x200 is 0x1F600, four
    // bytes in UTF-8.
    EXPECT_EQ(parse_text(R"("\ud83d\ude00")").get<std::string>(), "\xF0\x9F\x98\x80");
    // Bytes from 0x20 up pass through unescaped, 0x7F included; the control character error is for
    // those below.
    EXPECT_EQ(parse_text("\"\xC3\xB1\x7F\"").get<std::string>(), "\xC3\xB1\x7F");
}

TEST(JsonText, RepeatedKeys) {
    EXPECT_EQ(parse_text(R"({"a":1,"b":2,"a":3})"), Value::parse(R"({"a":3,"b":2})"));
    // The flag is set by position, so it relies on being the first member of ParseOptions.
    ParseOptions deny{true};
    EXPECT_EQ(parse_error(R"({"a":1,"a" :2})", deny), "duplicate field `a` at line 1 column 11");
    // Keys are remembered per object: the `a` inside `b` does not count against the second
    // element, whose own repeat ends at column 25.
    EXPECT_EQ(parse_error(R"([{"b":{"a":1}},{"a":1,"a":2}])", deny),
              "duplicate field `a` at line 1 column 25");
    // The same key at two depths is no repeat, even when one object encloses the other.
    EXPECT_EQ(parse_text(R"({"a":{"a":1}})", deny), Value::parse(R"({"a":{"a":1}})"));
}

// A later object under a repeated key replaces the earlier value whole, the
// members of an earlier object included.
TEST(JsonText, RepeatedKeyObjectsReplaceTheEarlierValue) {
    // The first case would keep x if the second object were read into the value already standing
    // under the key. The others do the same for an empty object, a nested one, and a change
    // between array and object.
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {R"({"a":{"x":1,"y":2},"a":{"y":3}})", R"({"a":{"y":3}})"},
        {R"({"a":{"x":1},"a":{}})", R"({"a":{}})"},
        {R"({"a":{"x":{"z":1}},"a":{"x":{}}})", R"({"a":{"x":{}}})"},
        {R"({"a":[1,2],"a":{"y":3}})", R"({"a":{"y":3}})"},
        {R"({"a":{"x":1},"a":[{"y":2}]})", R"({"a":[{"y":2}]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_text(c.text), Value::parse(c.value)) << c.text;
}

TEST(JsonText, NestingBudget) {
    auto nested = [](int levels, char open, char close) {
        std::string text(static_cast<std::size_t>(levels), open);
        text.append(static_cast<std::size_t>(levels), close);
        return text;
    };
    EXPECT_NO_THROW(parse_text(nested(127, '[', ']')));
    EXPECT_EQ(parse_error(nested(128, '[', ']')), "recursion limit exceeded at line 1 column 128");

    // Objects spend the same budget as arrays. Each opening is 5 bytes, so 127 of them fill 635,
    // and the bracket that goes one level too deep stands at column 636.
    std::string objects;
    for (int i = 0; i < 127; ++i)
        objects += R"({"a":)";
    std::string deep = objects + "1" + std::string(127, '}');
    EXPECT_NO_THROW(parse_text(deep));
    deep = objects + "[]" + std::string(127, '}');
    EXPECT_EQ(parse_error(deep), "recursion limit exceeded at line 1 column 636");
    // The budget is given back when a bracket closes.
    std::string wide;
    // Within the outer bracket each array reaches level 101. If levels were not given back, the
    // second array would already pass the limit of 127.
    for (int i = 0; i < 300; ++i)
        wide += nested(100, '[', ']') + ",";
    wide = "[" + wide + "1]";
    EXPECT_NO_THROW(parse_text(wide));
}

}  // namespace
}  // namespace vx::json
