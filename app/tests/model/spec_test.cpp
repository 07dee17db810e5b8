// Component specs, proposals, programs and statements: what is read and what
// is written back.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "model/blueprint.h"
#include "model/spec.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

Json parseSpec(const char* text) {
    return Json::parse(text);
}

TEST(SpecModel, EmptySpecWritesEveryKey) {
    const ComponentSpec spec = ComponentSpec::fromJson(Json::object());
    EXPECT_EQ(spec.status, SpecStatus::draft);
    EXPECT_FALSE(spec.proposal.has_value());
    // Compared as text, so the order of the keys is checked along with the values. Empty lists are
    // written as [] and the absent proposal as null; neither key is left out.
    EXPECT_EQ(
        spec.toJson().dump(),
        R"({"objective":"","pseudocode":{"statements":[]},"inputs":[],"outputs":[],"variables":[],)"
        R"("business_rules":[],"constraints":[],"acceptance_criteria":[],"implementation_instructions":"",)"
        R"("mini_prompt":"","status":"draft","proposal":null})");
}

TEST(SpecModel, ReadsContentStatusAndProposal) {
    const Blueprint b = Blueprint::fromJson(testing::fixture("blueprint.json"));
    // Nodes are picked by position, so the order in the fixture matters: node 1 needs a spec,
    // because the optional is dereferenced here, and node 2 must hold null for the check further
    // down.
    const ComponentSpec& spec = *b.nodes[1].spec;
    EXPECT_EQ(spec.status, SpecStatus::accepted);
    ASSERT_EQ(spec.content.inputs.size(), 1);
    EXPECT_EQ(spec.content.inputs[0].toJson().dump(),
              R"({"name":"pedido","data_type":"Pedido","description":""})");
    ASSERT_TRUE(spec.proposal.has_value());
    EXPECT_EQ(spec.proposal->content.objective, QStringLiteral("Cobrar mejor"));
    // A proposal without a time is written with 0.
    EXPECT_EQ(spec.proposal->toJson()["created_at"], 0);
    EXPECT_EQ(b.nodes[2].spec, std::nullopt);  // "spec": null

    // Null and an unknown word both fall back to draft. A status that is not text at all is
    // refused instead, as the {"status":1} case in the next test shows.
    const struct {
        const char* spec;
        SpecStatus status;
    } statuses[] = {{R"({"status":"validated"})", SpecStatus::validated},
                    {R"({"status":null})", SpecStatus::draft},
                    {R"({"status":"approved"})", SpecStatus::draft}};
    for (const auto& c : statuses)
        EXPECT_EQ(ComponentSpec::fromJson(parseSpec(c.spec)).status, c.status) << c.spec;
    // The unknown word is not kept for writing: a spec read with "approved" is written back as
    // "draft".
    EXPECT_EQ(ComponentSpec::fromJson(parseSpec(R"({"status":"approved"})")).toJson()["status"], "draft");
    EXPECT_EQ(ComponentSpec::fromJson(parseSpec(R"({"pseudocode":{}})")).content.pseudocode.statements.size(),
              0u);
    // The members missing from a variable are written as null, unlike the text fields of an empty
    // spec, which are written as "".
    EXPECT_EQ(VariableDecl::fromJson(parseSpec(R"({"name":"n"})")).toJson().dump(),
              R"({"name":"n","data_type":null,"initial_value":null})");
}

TEST(SpecModel, WrongTypesFailTheWholeSpec) {
    // One bad value at any of these depths fails the entire read, so no half-filled spec comes
    // back. The last two cases reach into a statement's params and into the condition of a si
    // nested in another si. Two others fail for a missing member, such as the input without a
    // name.
    for (const char* spec :
         {R"({"objective":3})", R"({"inputs":{}})", R"({"inputs":[{"data_type":"x"}]})",
          R"({"business_rules":[1]})", R"({"pseudocode":[]})", R"({"proposal":"x"})",
          R"({"proposal":{"content":{}}})", R"({"status":1})",
          R"({"pseudocode":{"statements":[{"op":"proceso","params":["a",1]}]}})",
          R"({"pseudocode":{"statements":[{"op":"si","then_body":[{"op":"si","condition":2}]}]}})"}) {
        EXPECT_THROW(ComponentSpec::fromJson(parseSpec(spec)), TypeError) << spec;
    }
    try {
        // An unknown op is a FormatError and not a TypeError, since the value is text but names no
        // statement. The match is case-sensitive: "proceso" reads in the test below.
        Statement::fromJson(parseSpec(R"({"op":"Proceso"})"));
        // Reached when nothing is thrown. An exception of another type passes the catch below and
        // also fails the test.
        FAIL() << "accepted";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Instrucción desconocida: Proceso"));
    }
}

TEST(StatementModel, WritesOnlyTheMembersOfItsKind) {
    // Each pair is a statement and the exact text it becomes after being read and written. The
    // inputs are sparse so that the defaults show: "" for plain text, null for members such as
    // source, data_type and into, and [] for lists. Nested bodies follow the same rule: the
    // devolver inside para_cada gains "value":null. Stray members, such as the name given to
    // finalizar, are gone from the output.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"op":"proceso","variable":"stray"})", R"({"op":"proceso","name":"","params":[],"body":[]})"},
        {R"({"op":"recibir"})", R"({"op":"recibir","variable":"","source":null})"},
        {R"({"op":"definir","variable":"x","value":"1"})",
         R"({"op":"definir","variable":"x","data_type":null,"value":"1"})"},
        {R"({"op":"asignar"})", R"({"op":"asignar","variable":"","expression":""})"},
        {R"({"op":"consultar","into":"r"})", R"({"op":"consultar","target":"","query":"","into":"r"})"},
        {R"({"op":"guardar"})", R"({"op":"guardar","target":"","value":null})"},
        {R"({"op":"si","condition":"a","then_body":[{"op":"finalizar"}]})",
         R"({"op":"si","condition":"a","then_body":[{"op":"finalizar"}],"else_body":[]})"},
        {R"({"op":"para_cada","body":[{"op":"devolver"}]})",
         R"({"op":"para_cada","variable":"","collection":"","body":[{"op":"devolver","value":null}]})"},
        {R"({"op":"mientras"})", R"({"op":"mientras","condition":"","body":[]})"},
        {R"({"op":"llamar","args":["a"]})", R"({"op":"llamar","process":"","args":["a"],"into":null})"},
        {R"({"op":"generar_error","code":"E1"})", R"({"op":"generar_error","message":"","code":"E1"})"},
        {R"({"op":"finalizar","name":"x","body":[]})", R"({"op":"finalizar"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const Statement s = Statement::fromJson(parseSpec(c.in));
        EXPECT_EQ(s.toJson().dump(), c.out);
    }
    // What a kind does not write is still kept in memory.
    const Statement proceso = Statement::fromJson(parseSpec(R"({"op":"proceso","variable":"stray"})"));
    // The reader fills the field whatever the op is; leaving it out is the work of toJson.
    EXPECT_EQ(proceso.variable, QStringLiteral("stray"));
    EXPECT_EQ(Statement::fromJson(parseSpec(R"({"op":"para_cada"})")).op, StatementOp::paraCada);
    // toString gives the enumerator's qualified name, not the word used in JSON, which is
    // generar_error. It cannot stand in for toJson when writing a statement.
    EXPECT_EQ(toString(StatementOp::generarError), QStringLiteral("StatementOp.generarError"));
}

}  // namespace
}  // namespace vx::app
