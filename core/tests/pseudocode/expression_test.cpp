// The expression language: grammar, evaluation, built-ins and every message.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "domain/pseudocode/expression.h"

namespace vx {
namespace {

// What one expression gives: a value (its kind and display text) or a message.
struct Outcome {
    // When set, text holds the error message and kind means nothing.
    bool failed = false;
    SimValue::Kind kind = SimValue::Kind::Null;
    std::string text;
};

Outcome num(const std::string& text) {
    return {false, SimValue::Kind::Number, text};
}
Outcome boolean(bool value) {
    return {false, SimValue::Kind::Bool, value ? "verdadero" : "falso"};
}
Outcome txt(const std::string& text) {
    return {false, SimValue::Kind::Text, text};
}
// The text matches what value_to_text shows for a null, so an expected null compares like any
// other value.
Outcome null() {
    return {false, SimValue::Kind::Null, "vacío"};
}
Outcome fails(const std::string& message) {
    return {true, SimValue::Kind::Null, message};
}

class ExpressionTest : public ::testing::Test {
protected:
    // The names are chosen for the lookup rules: both exists as a variable and as a data store, to
    // show that the variable wins, while nothing is defined but null, to compare with names that
    // are not defined at all.
    ExpressionTest() {
        variables["zero"] = SimValue::number(0);
        variables["y"] = SimValue::number(2);
        variables["nothing"] = SimValue();
        variables["empty_text"] = SimValue::text("");
        variables["empty_list"] = SimValue::list({});
        variables["text_list"] = SimValue::list({SimValue::text("a")});
        variables["numbers"] = SimValue::list({SimValue::number(1), SimValue::number(2.5)});
        variables["both"] = SimValue::text("variable");
        variables["row"] = SimValue::object({{"a", SimValue::number(1)}});
        data["both"] = SimValue::list({SimValue::number(1)});
        data["clientes"] = SimValue::list({SimValue::number(1), SimValue::number(2), SimValue::number(3)});
    }

    Outcome run(const std::string& text) const {
        try {
            // Parsing and evaluation share one try block, so a case cannot tell which of the two
            // raised its message. Variables are read at the time of the call, which lets a test
            // add its own before running.
            SimValue value = evaluate_expression(parse_expression(text), variables, data);
            return {false, value.kind(), value_to_text(value)};
        } catch (const ExpressionError& error) {
            return fails(error.what());
        }
    }

    Variables variables;
    DataStores data;
};

struct Case {
    const char* text;
    Outcome expected;
};

// Comparisons do not chain, so a < b < c stops at the second sign and reports the rest. The word y
// is told apart by position: in y > 1 y y < 3 the first and third are the variable, 2, and the
// middle one is the conjunction. The word no binds tighter than =, so no zero = 1 compares
// verdadero with 1 and is false. A word that starts with a digit but is no number, such as 2x, is
// an unknown name and gives null; 1e-3 is therefore the name 1e minus 3.
TEST_F(ExpressionTest, GrammarValuesAndMessages) {
    // Values of different kinds are neither equal nor ordered, except that null equals empty text
    // and empty lists. Any non-empty text is true, even '0', and so is NaN. The logical operators
    // skip a right side they do not need, which hides the division by zero, and give a boolean
    // rather than an operand. Arguments are evaluated before the function name is looked up, so
    // FOO(1 / 0) reports the division and not the unknown function.
    const Case cases[] = {
        // Missing operands and malformed text.
        {"", fails("expresión vacía")},
        {"   ", fails("expresión vacía")},
        {"1 +", fails("expresión vacía")},
        {"()", fails("expresión vacía")},
        {"f(,)", fails("expresión vacía")},
        {"!x", fails("expresión vacía")},
        {"* 2", fails("expresión vacía")},
        {"no = 1", fails("expresión vacía")},
        {"not", fails("expresión vacía")},
        {"(1 + 2", fails("falta cerrar paréntesis")},
        {"'abc", fails("cadena sin cerrar")},
        {"len(x", fails("en la llamada a «len» falta ) o ,")},
        {"LEN(x 1)", fails("en la llamada a «LEN» falta ) o ,")},
        {"a < b < c", fails("expresión mal formada cerca de «< c»")},
        {"cliente.nombre", fails("expresión mal formada cerca de «.nombre»")},
        {"5.", fails("expresión mal formada cerca de «.»")},
        {"3(4)", fails("expresión mal formada cerca de «(4)»")},
        {"true(1)", fails("expresión mal formada cerca de «(1)»")},
        // Precedence and arithmetic.
        {"2 + 3 * 4", num("14")},
        {"(2 + 3) * 4", num("20")},
        {"10 - 2 - 3", num("5")},
        {"2 * -3", num("-6")},
        {"--3", num("3")},
        {"10 / 4", num("2.5")},
        {"7 % -3", num("1")},
        {"-7 % 3", num("-1")},
        {".5", num("0.5")},
        {"1e3", num("1000")},
        {"1.5e1", num("15")},
        {"1e400", num("inf")},
        {"1 / 0", fails("división por cero")},
        {"1 % -0", fails("módulo por cero")},
        {"1 / nan", num("NaN")},
        // Words that are variables, literals or numbers.
        {"1_000", null()},
        {"0x10", null()},
        {"1.2.3", null()},
        {"2x", null()},
        {"1e-3", fails("no se puede aplicar - a vacío y 3")},
        {"inf", num("inf")},
        {"Infinity", num("inf")},
        {"NaN", num("NaN")},
        {"VERDADERO", boolean(true)},
        {"Falso", boolean(false)},
        {"NULL", null()},
        {"Vacío", null()},
        {"nulo", null()},
        {"sí", null()},
        {"cierto", null()},
        {"both", txt("variable")},
        {"len(clientes)", num("3")},
        {"y > 1 y y < 3", boolean(true)},
        {"'it''s'", fails("expresión mal formada cerca de «'s'»")},
        {"\"dice 'hola'\"", txt("dice 'hola'")},
        // Loose equality and ordering.
        {"unset = vacio", boolean(true)},
        {"nothing = vacio", boolean(true)},
        {"empty_text = vacio", boolean(true)},
        {"empty_list = vacio", boolean(true)},
        {"zero = vacio", boolean(false)},
        {"falso = vacio", boolean(false)},
        {"'10' > 9", boolean(false)},
        {"'b' > 'a'", boolean(true)},
        {"'B' < 'a'", boolean(true)},
        {"'z' < 'á'", boolean(true)},
        {"'ab' < 'abc'", boolean(true)},
        {"nan = nan", boolean(false)},
        {"nan != nan", boolean(true)},
        {"nan < 1", boolean(false)},
        {"0 = falso", boolean(false)},
        {"1 = '1'", boolean(false)},
        {"1 == 1", boolean(true)},
        {"1 <> 1", boolean(false)},
        {"'a' != 'A'", boolean(true)},
        {"numbers = numbers", boolean(true)},
        // Text operations and type errors.
        {"'a' + 'b'", txt("ab")},
        {"'a' + 1", fails("no se puede aplicar + a a y 1")},
        {"'a' * 2", fails("no se puede aplicar * a a y 2")},
        {"-'a'", fails("no se puede negar a")},
        {"-vacio", fails("no se puede negar vacío")},
        // Logic and truth.
        {"falso y (1 / 0)", boolean(false)},
        {"verdadero o (1 / 0)", boolean(true)},
        {"1 y 2", boolean(true)},
        {"0 o ''", boolean(false)},
        {"no 0", boolean(true)},
        {"no ''", boolean(true)},
        {"not vacio", boolean(true)},
        {"no '0'", boolean(false)},
        {"no nan", boolean(false)},
        {"no empty_list", boolean(true)},
        {"no row", boolean(false)},
        {"no zero = 1", boolean(false)},
        {"NOT falso AND verdadero OR falso", boolean(true)},
        // Built-ins.
        {"len('año')", num("3")},
        {"len(vacio)", num("0")},
        {"len(row)", num("1")},
        {"len(5)", fails("len() no aplica a este valor")},
        {"len(verdadero)", fails("len() no aplica a este valor")},
        {"len()", fails("len() no aplica a este valor")},
        {"sum(empty_list)", num("0")},
        {"sum(numbers)", num("3.5")},
        {"sum(text_list)", fails("sum() encontró a que no es número")},
        {"sum(5)", fails("sum() espera una lista")},
        {"sum()", fails("sum() espera una lista")},
        {"contains('Hola Mundo', 'MUNDO')", boolean(true)},
        {"contains('ÁRBOL', 'árbol')", boolean(true)},
        {"contains('abc', '')", boolean(true)},
        {"contains('abc', 1)", boolean(false)},
        {"contains(5, 5)", boolean(false)},
        {"contains(numbers, 2.5)", boolean(true)},
        {"contains(clientes, '1')", boolean(false)},
        {"CONTAINS(text_list, 'a',)", boolean(true)},
        {"contains('a')", fails("contains() recibe 2 argumentos")},
        {"foo(1)", fails("función desconocida «foo» (VBC-PS 1 solo tiene contains, len, sum)")},
        {"FOO(1 / 0)", fails("división por cero")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Outcome got = run(c.text);
        EXPECT_EQ(got.failed, c.expected.failed);
        EXPECT_EQ(got.text, c.expected.text);
        // The text alone cannot tell the boolean verdadero from the same word as text, so the kind
        // is compared too, but only for values: in a failure it is just a filler.
        if (!c.expected.failed) {
            EXPECT_EQ(got.kind, c.expected.kind);
        }
    }
}

// Parser and evaluator must answer deep input with a message instead of exhausting the call stack,
// whatever construct makes it deep.
TEST_F(ExpressionTest, NestingIsBoundedWithAMessage) {
    const std::string too_deep = "expresión demasiado anidada (más de 200 niveles)";
    auto nested = [](std::size_t levels) {
        return std::string(levels, '(') + "1" + std::string(levels, ')');
    };
    // The limit is inclusive: 200 levels pass and 201 do not.
    EXPECT_EQ(run(nested(200)).text, "1");
    EXPECT_EQ(run(nested(201)).text, too_deep);
    EXPECT_EQ(run(nested(100000)).text, too_deep);
    // Signs nest like parentheses although nothing has to be closed.
    EXPECT_EQ(run(std::string(100000, '-') + "1").text, too_deep);
    EXPECT_EQ(run("no " + std::string(300, '-') + "1").text, too_deep);

    // A long chain builds a deep tree as well.
    std::string chain = "1";
    // Addition groups to the left, so each further term puts the tree one level deeper: 199
    // additions over the first 1 make 200 levels, the last depth allowed, and the sum is 200.
    for (int i = 0; i < 199; ++i)
        chain += " + 1";
    EXPECT_EQ(run(chain).text, "200");
    std::string longer = chain;
    // Here the parser could go on in a loop without deep recursion, so the depth of the tree has
    // to be counted as well.
    for (int i = 0; i < 100000; ++i)
        longer += " + 1";
    EXPECT_EQ(run(longer).text, too_deep);
}

TEST_F(ExpressionTest, NumbersOutOfRange) {
    // A one with 400 zeros lies above the largest double, about 1.8e308, and becomes infinity
    // instead of an error.
    EXPECT_EQ(run("1" + std::string(400, '0')).text, "inf");
    // This is 1e-401, below the smallest positive double, so it rounds to zero.
    EXPECT_EQ(run("0." + std::string(400, '0') + "1").text, "0");
}

TEST_F(ExpressionTest, ConcatenationStopsAtTheTextBound) {
    // Half the bound is 524288 bytes, so two halves land exactly on 1048576.
    variables["half"] = SimValue::text(std::string(max_text_bytes / 2, 'a'));
    // Reaching the bound is allowed. The letters are ASCII, so the character count from len equals
    // the byte count.
    EXPECT_EQ(run("len(half + half)").text, std::to_string(max_text_bytes));
    // One byte more is refused, and the message names the bound.
    EXPECT_EQ(run("half + half + 'b'").text, "texto demasiado largo: el resultado pasaría de 1048576 bytes");
}

TEST_F(ExpressionTest, MessagesCutLargeValues) {
    variables["big"] = SimValue::text(std::string(100000, 'x'));
    Outcome got = run("big * 2");
    ASSERT_TRUE(got.failed);
    // The operand has 100000 bytes; the message must show only a piece of it, so that an error
    // stays small however large the value is.
    EXPECT_LT(got.text.size(), 1200u);
    EXPECT_TRUE(got.text.starts_with("no se puede aplicar * a xxx"));
}

// Null equals empty text, an empty list and an empty object only when compared directly. Zero and
// false are not empty in this sense.
TEST(SimValueTest, EqualityIsLooseOnlyAtTheTop) {
    SimValue null;
    SimValue empty_text = SimValue::text("");
    SimValue empty_list = SimValue::list({});
    SimValue empty_object = SimValue::object({});
    EXPECT_TRUE(values_equal(null, empty_text));
    EXPECT_TRUE(values_equal(empty_list, null));
    EXPECT_TRUE(values_equal(empty_object, null));
    EXPECT_FALSE(values_equal(null, SimValue::number(0)));
    EXPECT_FALSE(values_equal(null, SimValue::boolean(false)));
    // Inside a list the same pair, null and empty text, is different.
    EXPECT_FALSE(values_equal(SimValue::list({null}), SimValue::list({empty_text})));
    EXPECT_TRUE(values_equal(SimValue::number(0), SimValue::number(-0.0)));
    // Pairs are compared in their stored order, so the same members in another order are not
    // equal, even though value_to_text would show both alike.
    EXPECT_FALSE(values_equal(SimValue::object({{"a", SimValue::number(1)}, {"b", SimValue::number(2)}}),
                              SimValue::object({{"b", SimValue::number(2)}, {"a", SimValue::number(1)}})));
}

TEST(SimValueTest, DisplayText) {
    // Numbers show the fewest digits that read back as the same double, without an exponent: 0.1 +
    // 0.2 needs seventeen, 0.1 just one. Negative zero loses its sign. 9223372036854775808 is 2 to
    // the 63rd, one more than a signed 64-bit integer holds, so whole numbers cannot simply be
    // converted to one for display. Object members are shown sorted by key, and texts inside lists
    // without quotes.
    const std::pair<SimValue, std::string> cases[] = {
        {SimValue::number(3.0), "3"},
        {SimValue::number(-2.5), "-2.5"},
        {SimValue::number(0.1), "0.1"},
        {SimValue::number(0.1 + 0.2), "0.30000000000000004"},
        {SimValue::number(1e-7), "0.0000001"},
        {SimValue::number(-0.0), "0"},
        // Integral values beyond the 64-bit range keep their digits.
        {SimValue::number(1e20), "100000000000000000000"},
        {SimValue::number(-1e20), "-100000000000000000000"},
        {SimValue::number(9223372036854775808.0), "9223372036854775808"},
        {SimValue::number(std::numeric_limits<double>::infinity()), "inf"},
        {SimValue::number(-std::numeric_limits<double>::infinity()), "-inf"},
        {SimValue::number(std::nan("")), "NaN"},
        {SimValue::boolean(true), "verdadero"},
        {SimValue(), "vacío"},
        {SimValue::list({SimValue::number(1), SimValue::text("a"), SimValue()}), "[1, a, vacío]"},
        {SimValue::list({}), "[]"},
        {value_from_json(json::Value::parse(R"({"b": 1, "a": true})")), "{a: verdadero, b: 1}"},
        {SimValue::object({{"b", SimValue::number(1)}, {"a", SimValue::number(2)}, {"ab", SimValue()}}),
         "{a: 2, ab: vacío, b: 1}"},
        {SimValue::object({}), "{}"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(value_to_text(value), text);
}

TEST(SimValueTest, BoundedDisplayStopsEarly) {
    // Shown in full, each item takes eight bytes with its separator, about 800000 in total.
    SimValue::List items(100000, SimValue::text("abcdef"));
    std::string shown = value_to_text(SimValue::list(std::move(items)), 50);
    // The limit applies to the content; the ellipsis, three bytes in UTF-8, comes on top.
    EXPECT_LE(shown.size(), 50u + std::string("…").size());
    EXPECT_TRUE(shown.ends_with("…"));
    // A cut never splits a character.
    EXPECT_EQ(cut_text("aaaañ", 5), "aaaa…");
}

TEST(SimValueTest, JsonConversions) {
    SimValue value = value_from_json(json::Value::parse(R"({"z": 1, "a": [2, "t", null, false], "m": 1.5})"));
    ASSERT_EQ(value.kind(), SimValue::Kind::Object);
    // The text has z first; the conversion from JSON sorts the members by key.
    EXPECT_EQ(value.as_object().front().first, "a");
    json::Value back = value_to_json(value);
    // Every number is held as a double, so a whole number does not come back as an integer.
    EXPECT_TRUE(back["z"].is_number_float());
    EXPECT_EQ(back, json::Value::parse(R"({"a": [2.0, "t", null, false], "m": 1.5, "z": 1.0})"));
    // JSON can express neither NaN nor infinity, so both turn into null.
    EXPECT_TRUE(value_to_json(SimValue::number(std::nan(""))).is_null());
    EXPECT_TRUE(value_to_json(SimValue::number(INFINITY)).is_null());
    // A later pair replaces an earlier one with the same key.
    SimValue twice = SimValue::object({{"k", SimValue::number(1)}, {"k", SimValue::number(2)}});
    EXPECT_EQ(value_to_json(twice), json::Value::parse(R"({"k": 2.0})"));
}

TEST(SimValueTest, MeasuresFollowSharedContents) {
    SimValue store = SimValue::list({SimValue::text("ab")});
    // The copy shares its contents with store until one of them changes; push_back must separate
    // them first.
    SimValue alias = store;
    store.push_back(SimValue::list({SimValue::text("cde")}));
    EXPECT_EQ(alias.as_list().size(), 1u);  // the shared copy is untouched
    // Counts through all levels: the text ab, the inner list and the text cde inside it.
    EXPECT_EQ(store.element_count(), 3u);
    // Two bytes of ab plus three of cde.
    EXPECT_EQ(store.text_bytes(), 5u);
    // Only the lists add depth, one for the outer and one for the inner; texts add none.
    EXPECT_EQ(store.nesting(), 2u);
    // The ñ takes two bytes but counts as one character.
    EXPECT_EQ(SimValue::text("año").text_chars(), 3u);
}

}  // namespace
}  // namespace vx
