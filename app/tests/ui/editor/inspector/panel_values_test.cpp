// The readings behind the editor's panels: typed property and input values,
// list fields, statement fields and summaries, the calls and inputs found in
// a program.
#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "model/spec.h"
#include "ui/editor/console/simulation_console.h"
#include "ui/editor/inspector/dependencies_tab.h"
#include "ui/editor/inspector/pseudocode_panel.h"
#include "ui/editor/inspector/spec_tab.h"
#include "ui/editor/inspector/typed_values.h"

namespace vx::app {
namespace {

// Json values compare by content, so the spacing inside the literal has no effect on a test.
Json parsed(const char* text) {
    return Json::parse(text);
}

// Sets only the kind. The other fields keep their defaults, so a test fills in just what its
// reading depends on.
Statement statement(StatementOp op) {
    Statement s;
    s.op = op;
    return s;
}

Statement call(const char* process) {
    Statement s = statement(StatementOp::llamar);
    s.process = QString::fromUtf8(process);
    return s;
}

Statement receive(const char* variable) {
    Statement s = statement(StatementOp::recibir);
    s.variable = QString::fromUtf8(variable);
    return s;
}

// Numbers, booleans and JSON documents are recognised with the blanks around them ignored, and
// whatever fails to read stays text exactly as typed: " 42 " gives 42, but " hello " keeps both
// spaces. A text of blanks alone becomes the empty text. "True", "NaN", "0x" and "1e400", which is
// beyond a double's range, are texts too.
TEST(PropertyValues, TypedTextsBecomeJson) {
    struct Case {
        const char* typed;
        Json expected;
    } cases[] = {
        {" 42 ", Json(42)},
        {"-7", Json(-7)},
        {"+3", Json(3)},
        {"0x10", Json(16)},
        {"2.5", Json(2.5)},
        {"1e3", Json(1000.0)},
        {"18446744073709551615", Json(18446744073709551615ULL)},
        {"true", Json(true)},
        {" false ", Json(false)},
        {"True", Json("True")},
        {" hello ", Json(" hello ")},
        {"[1,2", Json("[1,2")},
        {" [1, 2] ", parsed("[1,2]")},
        {"{}", Json::object()},
        {"{\"a\": [true]}", parsed("{\"a\":[true]}")},
        {"NaN", Json("NaN")},
        {"Infinity", Json("Infinity")},
        {"1e400", Json("1e400")},
        {"0x", Json("0x")},
        {"   ", Json("")},
        {"", Json("")},
    };
    // The typed text is added to the failure message, since the loop gives the rows no other name.
    for (const Case& c : cases)
        EXPECT_EQ(_parseProp(QString::fromUtf8(c.typed)), c.expected) << c.typed;
    // An integer stays an integer.
    EXPECT_TRUE(_parseProp(QStringLiteral("42")).is_number_integer());
    // JSON numbers compare by value across integer and float, so 42 equals 42.0 in the table
    // above. The stored kind therefore needs its own check.
    EXPECT_TRUE(_parseProp(QStringLiteral("42.0")).is_number_float());
}

TEST(PropertyValues, FieldsShowCompactJsonForAllButTexts) {
    // Null shows as an empty field, and an empty field reads back as the empty text, so null
    // doesn't survive the round trip checked below.
    EXPECT_EQ(_propToString(Json()), QString());
    // Texts are shown bare, with no JSON quotes and with their outer spaces kept.
    EXPECT_EQ(_propToString(Json(" as typed ")), QStringLiteral(" as typed "));
    EXPECT_EQ(_propToString(parsed("{\"a\": [1, 2], \"b\": {}}")), QStringLiteral("{\"a\":[1,2],\"b\":{}}"));
    EXPECT_EQ(_propToString(Json(42)), QStringLiteral("42"));
    EXPECT_EQ(_propToString(Json(true)), QStringLiteral("true"));
    // What a field shows reads back as the same value.
    for (const char* text : {"[1,2]", "{\"k\":\"v\"}", "16", "false"}) {
        // The comparison is between values, not texts. No string is in the list because it is
        // shown bare: the text 42 would come back as a number.
        const Json value = _parseProp(QString::fromUtf8(text));
        EXPECT_EQ(_parseProp(_propToString(value)), value) << text;
    }
}

// Differs from the property reading in two ways: the Spanish words verdadero and falso are
// booleans as well, and a plain text loses its outer blanks, so " hola " gives "hola" where a
// property would keep the spaces.
TEST(ScenarioInputs, TypedTextsBecomeJson) {
    struct Case {
        const char* typed;
        Json expected;
    } cases[] = {
        {"verdadero", Json(true)},
        {"true", Json(true)},
        {"falso", Json(false)},
        {" false ", Json(false)},
        {"3", Json(3)},
        {"0x10", Json(16)},
        {"[1,2]", parsed("[1,2]")},
        {"{\"a\":1}", parsed("{\"a\":1}")},
        {" hola ", Json("hola")},
        {"[1,2", Json("[1,2")},
        {"", Json("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_parseInputValue(QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

TEST(ListFields, LinesAndCommasDropBlankPieces) {
    // The split gives "  one  ", "", "   ", "two" and "". Trimming empties three of the five, and
    // those are dropped.
    EXPECT_EQ(_lines(QStringLiteral("  one  \n\n   \ntwo\n")), (QStringList{"one", "two"}));
    EXPECT_EQ(_lines(QString()), QStringList());
    Statement process = statement(StatementOp::proceso);
    // The trailing comma leaves an empty third piece, which is dropped. The field then shows the
    // list joined again with ", ", so what the user sees is tidied, not the raw typing.
    setField(process, StatementField::params, QStringLiteral("a, b ,"));
    EXPECT_EQ(process.params, (QStringList{"a", "b"}));
    EXPECT_EQ(fieldText(process, StatementField::params), QStringLiteral("a, b"));
    // Text fields store exactly what was typed, the empty text included.
    Statement assign = statement(StatementOp::asignar);
    setField(assign, StatementField::expression, QString());
    // An assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(assign.expression.has_value());
    // A null QString equals an empty one, so only the has_value() check above separates a field
    // set to nothing from one never set.
    EXPECT_EQ(*assign.expression, QString());
}

TEST(StatementSummaries, FollowTheKindInBothLanguages) {
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations& es = lookupAppLocalizations(QStringLiteral("es"));
    Statement query = statement(StatementOp::consultar);
    query.target = QStringLiteral("clientes");
    query.query = QStringLiteral("activo");
    EXPECT_EQ(statementSummary(en, query), QStringLiteral("activo by clientes"));
    EXPECT_EQ(statementSummary(es, query), QStringLiteral("activo por clientes"));
    Statement each = statement(StatementOp::paraCada);
    each.variable = QStringLiteral("x");
    each.collection = QStringLiteral("lista");
    EXPECT_EQ(statementSummary(en, each), QStringLiteral("lista in x"));
    EXPECT_EQ(statementSummary(es, each), QStringLiteral("lista en x"));
    Statement assign = statement(StatementOp::asignar);
    assign.variable = QStringLiteral("total");
    // With no expression set the summary still ends in "= " and its space.
    EXPECT_EQ(statementSummary(en, assign), QStringLiteral("total = "));
    EXPECT_EQ(statementSummary(en, statement(StatementOp::si)), QString());
    // List equality includes order, so this fixes the sequence of the fields as well as their
    // choice.
    EXPECT_EQ(
        fieldsOf(StatementOp::definir),
        (QList<StatementField>{StatementField::variable, StatementField::dataType, StatementField::value}));
    EXPECT_TRUE(fieldsOf(StatementOp::finalizar).isEmpty());
}

// Both walks go depth first in program order, with the then branch before the else branch. Calls
// keep their repeats, while input variables are listed at their first appearance only.
TEST(ProgramWalks, CallsThenBranchFirstAndInputsOnce) {
    Statement branch = statement(StatementOp::si);
    branch.thenBody.push_back(call("then"));
    branch.elseBody.push_back(call("else"));
    Statement loop = statement(StatementOp::mientras);
    loop.body.push_back(call("loop"));
    Statement nameless = statement(StatementOp::llamar);
    // The vector takes copies, so the bodies of branch and loop must be filled before this line.
    const std::vector<Statement> program{call("x"), branch, loop, call("x"), nameless};
    // The second "x" stays, and the call with no process still adds an entry, the empty text.
    EXPECT_EQ(_collectCalls(program), (QStringList{"x", "then", "else", "loop", "x", ""}));

    Statement inputs = statement(StatementOp::si);
    inputs.thenBody.push_back(receive("a"));
    inputs.elseBody.push_back(receive("a"));
    inputs.elseBody.push_back(receive("b"));
    // z comes first, then a from the then branch. The a of the else branch is already listed, so
    // only b follows.
    EXPECT_EQ(_inputVars({receive("z"), inputs}), (QStringList{"z", "a", "b"}));
}

}  // namespace
}  // namespace vx::app
