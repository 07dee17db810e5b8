// Reading component specs (content members at the spec's own level beside
// status and proposal), their content, ports and variables, from request values
// and stored text; and the spec's stored text.
#include <gtest/gtest.h>

#include "domain/blueprint/spec.h"
#include "fixtures/record_cases.h"

namespace vx {
namespace {

using testing::expect_cases;
using testing::From;

// Outcomes list only the members that differ from an empty draft spec.
TEST(ComponentSpecRecord, Cases) {
    // Serves two rows below: the object form, which leaves out the rationale and gives only an
    // objective, and the positional form ["ai","",["b"],-5]. Both must produce this same text. The
    // omission rule for outcomes stops at the spec's own members, so a proposal that is present
    // appears whole, empty lists and strings included, with its keys sorted.
    const std::string proposal_of_b =
        R"({"proposal":{"author":"ai","content":{"acceptance_criteria":[],"business_rules":[],"constraints":[],)"
        R"("implementation_instructions":"","inputs":[],"mini_prompt":"","objective":"b","outputs":[],)"
        R"("pseudocode":{"statements":[]},"variables":[]},"created_at":-5,"rationale":""}})";
    // Each row pairs an input with either the differing members or the exact error text; errors
    // from text also carry a position. A short positional proposal reports the index of the first
    // absent member that has no default: ["ai"] and ["ai","why"] both say length 2, because the
    // rationale at index 1 may be missing but the content at index 2 may not. In the last two rows
    // the object, the list and the port already use three nesting levels, so 124 brackets reach
    // 127 and pass, while the 125th is level 128 and fails at column 27 + 125 = 152.
    expect_cases<ComponentSpec>(
        {
            {From::Value, "{}", "{}"},
            {From::Text, "{}", "{}"},
            {From::Value, R"({"status":"Draft"})",
             "unknown variant `Draft`, expected one of `draft`, `accepted`, `validated`"},
            {From::Value, R"({"status":{"accepted":null}})", R"({"status":"accepted"})"},
            {From::Text, R"({"status":{"accepted":null}})", R"({"status":"accepted"})"},
            {From::Value, R"({"status":{"accepted":null,"draft":null}})",
             "invalid value: map, expected map with a single key"},
            {From::Value, R"({"status":{}})", "invalid value: map, expected map with a single key"},
            {From::Value, R"({"status":null})", "invalid type: null, expected string or map"},
            {From::Text, R"({"status":{"accepted":null,"draft":null}})",
             "expected value at line 1 column 26"},
            {From::Text, R"({"status":{}})", "expected value at line 1 column 12"},
            {From::Text, R"({"status":null})", "expected value at line 1 column 11"},
            {From::Value, R"({"proposal":null})", "{}"},
            {From::Value, R"({"proposal":{"author":"ai","content":{"objective":"b"},"created_at":-5}})",
             proposal_of_b},
            {From::Text, R"({"proposal":["ai","",["b"],-5]})", proposal_of_b},
            {From::Value, R"({"proposal":{"content":{},"created_at":1}})", "missing field `author`"},
            {From::Value, R"({"proposal":{"author":"ai","content":{},"created_at":1.5}})",
             "invalid type: floating point `1.5`, expected i64"},
            {From::Value, R"({"proposal":{"author":"ai","content":null,"created_at":1}})",
             "invalid type: null, expected struct SpecContent"},
            {From::Value, R"({"proposal":["ai","why"]})",
             "invalid length 2, expected struct SpecProposal with 4 elements"},
            {From::Value, R"({"proposal":["ai"]})",
             "invalid length 2, expected struct SpecProposal with 4 elements"},
            {From::Value, R"({"proposal":["ai","",{},1,2]})",
             "invalid length 5, expected fewer elements in array"},
            {From::Value, R"({"proposal":"x"})", R"(invalid type: string "x", expected struct SpecProposal)"},
            // Members outside both records are dropped; "content" never becomes the content.
            {From::Value, R"({"notes":[1,{}],"content":{"objective":"x"},"objective":"o"})",
             R"({"objective":"o"})"},
            {From::Text, R"({"status":"draft","status":"accepted"})",
             "duplicate field `status` at line 1 column 26"},
            {From::Text, R"({"proposal":null,"proposal":null})",
             "duplicate field `proposal` at line 1 column 27"},
            // Content members are judged after the object, so the position is past it.
            {From::Text, R"({"objective":"a","status":"draft","objective":"b"})",
             "duplicate field `objective` at line 1 column 50"},
            {From::Text, "null", "invalid type: null, expected struct ComponentSpec at line 1 column 4"},
            {From::Value, "[]", "invalid type: sequence, expected struct ComponentSpec"},
            {From::Text, "[]", "invalid type: sequence, expected struct ComponentSpec at line 1 column 0"},
            // The spec's own pseudocode is read from set-aside members.
            {From::Value, R"({"pseudocode":[[],1]})", "invalid length 2, expected 1 element in sequence"},
            {From::Value, R"({"pseudocode":5})", "invalid type: integer `5`, expected struct Program"},
            {From::Value, R"({"pseudocode":{"statements":[{"op":"definir","variable":"n","value":5}]}})",
             "invalid type: integer `5`, expected a string"},
            {From::Value, R"({"inputs":[["a","t","d","x"]]})",
             "invalid length 4, expected 3 elements in sequence"},
            {From::Value,
             R"({"proposal":{"author":"a","content":{"inputs":[["a","t","d","x"]]},"created_at":1}})",
             "invalid length 4, expected fewer elements in array"},
            {From::Text,
             R"({"proposal":{"author":"a","content":{"inputs":[["a","t","d","x"]]},"created_at":1}})",
             "trailing characters at line 1 column 61"},
            // Status is judged as it is met, the content only after the object.
            {From::Value, R"({"objective":5,"status":"bogus"})",
             "unknown variant `bogus`, expected one of `draft`, `accepted`, `validated`"},
            {From::Text, R"({"objective":5,"status":"bogus"})",
             "unknown variant `bogus`, expected one of `draft`, `accepted`, `validated` at line 1 column 31"},
            {From::Text, R"({"inputs":[{"name":5}],"proposal":{"author":1}})",
             "invalid type: integer `1`, expected a string at line 1 column 45"},
            // A member no record knows is parsed in full where the content is
            // concerned (nesting limit, escapes), and only scanned in the proposal.
            {From::Text, R"({"inputs":[{"name":"a","x":"\udc00"}]})",
             "lone leading surrogate in hex escape at line 1 column 34"},
            {From::Text, R"({"proposal":{"author":"a","created_at":1,"content":{},"x":"\udc00"}})",
             R"({"proposal":{"author":"a","content":{"acceptance_criteria":[],"business_rules":[],)"
             R"("constraints":[],"implementation_instructions":"","inputs":[],"mini_prompt":"",)"
             R"("objective":"","outputs":[],"pseudocode":{"statements":[]},"variables":[]},"created_at":1,)"
             R"("rationale":""}})"},
            {From::Text,
             R"({"inputs":[{"name":"a","x":)" + std::string(124, '[') + std::string(124, ']') + "}]}",
             R"({"inputs":[{"data_type":null,"description":"","name":"a"}]})"},
            {From::Text,
             R"({"inputs":[{"name":"a","x":)" + std::string(125, '[') + std::string(125, ']') + "}]}",
             "recursion limit exceeded at line 1 column 152"},
        },
        true);
}

// Here a content is read by itself, not spread among a spec's members, so a fault is reported
// where it is met. In the text row that repeats the objective, column 28 is the end of the second
// key, whereas the spec case above reports its repeated objective at column 50, the closing brace.
// The same repetition in a request value is no error: the later "b" stands.
TEST(SpecContentRecord, Cases) {
    // Every content member has a default, so {} and [] both give an empty content, and a
    // positional list may stop early, as the one holding just an objective does. It may not run
    // over: ten members exist, so eleven entries are refused even when the last is null. Absent
    // and null differ, since a null objective is an error. Names match exactly, which is why
    // "Objective" and "mini-prompt" are dropped as unknown. In the positional program
    // [[{"op":"finalizar"}]] the outer list is the record and the inner one its statements.
    // Repeated and empty business rules are kept as given.
    expect_cases<SpecContent>(
        {
            {From::Value, "{}", "{}"},
            {From::Value, "[]", "{}"},
            {From::Value, R"(["only objective"])", R"({"objective":"only objective"})"},
            {From::Value, R"(["",{},[],[],[],[],[],[],"","",null])",
             "invalid length 11, expected fewer elements in array"},
            {From::Value, "null", "invalid type: null, expected struct SpecContent"},
            {From::Value, R"({"objective":null})", "invalid type: null, expected a string"},
            {From::Value, R"({"objective":3})", "invalid type: integer `3`, expected a string"},
            {From::Value, R"({"constraints":"one"})", R"(invalid type: string "one", expected a sequence)"},
            {From::Value, R"({"constraints":["a",1]})", "invalid type: integer `1`, expected a string"},
            {From::Value, R"({"Objective":"x","mini-prompt":"y","other":{"deep":[null]}})", "{}"},
            {From::Text, R"({"objective":"a","objective":"b"})",
             "duplicate field `objective` at line 1 column 28"},
            {From::Value, R"({"objective":"a","objective":"b"})", R"({"objective":"b"})"},
            // Value members are met in key order, text members in written order.
            {From::Value, R"({"objective":2,"acceptance_criteria":1})",
             "invalid type: integer `1`, expected a sequence"},
            {From::Text, R"({"objective":2,"acceptance_criteria":1})",
             "invalid type: integer `2`, expected a string at line 1 column 14"},
            {From::Value, R"({"pseudocode":[[{"op":"finalizar"}]],"business_rules":["r","r",""]})",
             R"({"business_rules":["r","r",""],"pseudocode":{"statements":[{"op":"finalizar"}]}})"},
            {From::Value, R"({"pseudocode":[[],1]})", "invalid length 2, expected fewer elements in array"},
            {From::Value, R"({"pseudocode":null})", "invalid type: null, expected struct Program"},
        },
        true);
}

// Only the name is required in a port or a variable. A missing or null data type becomes null and
// a missing description becomes "", but a null description is refused because that member is a
// plain string. An initial value is text or null, so the number 0 fails while "0" is kept. In
// positional form the order is name, data type, then description or initial value; thus ["n"] is a
// complete variable, whereas [] fails at length 0 for want of a name. One bad entry fails the
// whole list, as the 5 between two good ports shows.
TEST(PortAndVariableRecords, Cases) {
    // Read through a content so that the list rules are those of their member.
    expect_cases<SpecContent>(
        {
            {From::Value, R"({"inputs":[{"name":"a"}]})",
             R"({"inputs":[{"data_type":null,"description":"","name":"a"}]})"},
            {From::Value, R"({"inputs":[{"name":"a","data_type":null,"unit":"kg"}]})",
             R"({"inputs":[{"data_type":null,"description":"","name":"a"}]})"},
            {From::Value, R"({"inputs":[{"name":"a","description":null}]})",
             "invalid type: null, expected a string"},
            {From::Value, R"({"outputs":[{"data_type":"int"}]})", "missing field `name`"},
            {From::Text, R"({"outputs":[{"name":"a","name":"b"}]})",
             "duplicate field `name` at line 1 column 30"},
            {From::Value, R"({"outputs":[["a","int","d"]]})",
             R"({"outputs":[{"data_type":"int","description":"d","name":"a"}]})"},
            {From::Value, R"({"outputs":[[]]})",
             "invalid length 0, expected struct DataPort with 3 elements"},
            {From::Value, R"({"outputs":[["a","int","d","x"]]})",
             "invalid length 4, expected fewer elements in array"},
            {From::Value, R"({"inputs":null})", "invalid type: null, expected a sequence"},
            {From::Value, R"({"inputs":[{"name":"a"},5,{"name":"c"}]})",
             "invalid type: integer `5`, expected struct DataPort"},
            {From::Value, R"({"variables":[{"name":"n","initial_value":0}]})",
             "invalid type: integer `0`, expected a string"},
            {From::Value, R"({"variables":[{"name":"n","initial_value":"0"}]})",
             R"({"variables":[{"data_type":null,"initial_value":"0","name":"n"}]})"},
            {From::Value, R"({"variables":[[]]})",
             "invalid length 0, expected struct VariableDecl with 3 elements"},
            {From::Value, R"({"variables":[["n"]]})",
             R"({"variables":[{"data_type":null,"initial_value":null,"name":"n"}]})"},
        },
        true);
}

// Pins the stored text byte for byte, so reordering, renaming or adding a member breaks it. The
// content's members are written directly in the spec's object, with status and proposal after
// them, and an absent proposal is written as null instead of being left out. Inside the proposal
// the content keeps an object of its own.
TEST(ComponentSpecText, WritesEveryMemberInDeclarationOrder) {
    EXPECT_EQ(
        write_component_spec(ComponentSpec{}),
        R"({"objective":"","pseudocode":{"statements":[]},"inputs":[],"outputs":[],"variables":[],)"
        R"("business_rules":[],"constraints":[],"acceptance_criteria":[],"implementation_instructions":"",)"
        R"("mini_prompt":"","status":"draft","proposal":null})");

    // The port lacks a data type and the variable lacks an initial value, so each record shows one
    // optional member as null while its other members hold given values.
    ComponentSpec spec;
    // Quotes and the newline must come out escaped, while the non-ASCII letter stays as it is.
    spec.content.objective = "Sum \"ñ\"\n";
    spec.content.inputs = {DataPort{"a", std::nullopt, ""}};
    spec.content.variables = {VariableDecl{"n", "int", std::nullopt}};
    spec.content.pseudocode.statements = {Devolver{"n"}};
    spec.status = SpecStatus::Validated;
    // The initialisers follow declaration order, author, rationale, content, created_at, which is
    // also the order in the written text. The time is signed, so -7 must survive.
    spec.proposal = SpecProposal{"ai", "r", SpecContent{}, -7};
    const std::string text = write_component_spec(spec);
    EXPECT_EQ(
        text,
        R"({"objective":"Sum \"ñ\"\n","pseudocode":{"statements":[{"op":"devolver","value":"n"}]},)"
        R"("inputs":[{"name":"a","data_type":null,"description":""}],"outputs":[],)"
        R"("variables":[{"name":"n","data_type":"int","initial_value":null}],"business_rules":[],)"
        R"("constraints":[],"acceptance_criteria":[],"implementation_instructions":"","mini_prompt":"",)"
        R"("status":"validated","proposal":{"author":"ai","rationale":"r","content":{"objective":"",)"
        R"("pseudocode":{"statements":[]},"inputs":[],"outputs":[],"variables":[],"business_rules":[],)"
        R"("constraints":[],"acceptance_criteria":[],"implementation_instructions":"","mini_prompt":""},)"
        R"("created_at":-7}})");
    // Reading the text back must give an equal spec, so no member is lost between writer and
    // reader. Blanks before and after the object are accepted.
    EXPECT_EQ(read_component_spec_column(" " + text + "\n"), spec);
    try {
        // The first object is complete, so a second one after it must be refused, not ignored.
        read_component_spec_column(text + "{}");
        // Reached only if the read did not throw; without it, a reader that accepted the extra
        // text would pass unnoticed.
        ADD_FAILURE();
    } catch (const json::DecodeError& error) {
        // The message is compared without a position, unlike the text cases above, whose expected
        // errors include line and column.
        EXPECT_EQ(error.message(), "trailing characters");
    }
}

// A null value here means that there is no spec, although the record reader above refuses null as
// a ComponentSpec.
TEST(ComponentSpecValue, NullIsNoSpecAndTheWritersAgree) {
    EXPECT_EQ(read_component_spec_value(json::Value(nullptr)), std::nullopt);
    json::Value node = json::Value::object();
    // Adds a "spec" member to an object the caller supplies, and sets it to null when there is no
    // spec, so the key is present either way.
    component_spec_to_value(node, std::nullopt);
    EXPECT_EQ(json::write_compact_sorted(node), R"({"spec":null})");
    EXPECT_EQ(json::write_compact_sorted(spec_status_to_value(SpecStatus::Accepted)), R"("accepted")");
    EXPECT_EQ(spec_proposal_to_value(std::nullopt), json::Value(nullptr));
    // The list writer likewise fills in a member of an existing object, which therefore has to be
    // created first.
    json::Value object = json::Value::object();
    variables_to_value(object, {VariableDecl{"v", std::nullopt, "1"}});
    EXPECT_EQ(json::write_compact_sorted(object),
              R"({"variables":[{"data_type":null,"initial_value":"1","name":"v"}]})");
    // The value form also writes all ten empty members, but sorted by key: the objective comes
    // seventh here and first in the stored text. Neither status nor proposal appears, as they
    // belong to the spec and not to its content.
    EXPECT_EQ(
        json::write_compact_sorted(spec_content_to_value(SpecContent{})),
        R"({"acceptance_criteria":[],"business_rules":[],"constraints":[],"implementation_instructions":"",)"
        R"("inputs":[],"mini_prompt":"","objective":"","outputs":[],"pseudocode":{"statements":[]},)"
        R"("variables":[]})");
}

}  // namespace
}  // namespace vx
