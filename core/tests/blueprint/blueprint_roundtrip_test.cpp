// Round trips of a blueprint that holds every node kind, every connection kind,
// an empty and an absent label, and a spec whose program uses all thirteen
// statement kinds: value -> reader and stored text -> reader -> writer are the
// identity. Also the reply forms of blueprints and validation reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "domain/blueprint/blueprint.h"

namespace vx {
namespace {

// Recibir, Definir, Llamar, Devolver and GenerarError appear twice, once with their optional
// members and once without, so both a string and an absent value pass through the reader and
// writer. Nesting goes from Proceso through Si and ParaCada to Llamar. The error message holds
// quotes and a line break to exercise escaping.
Program every_statement() {
    return Program{{
        Proceso{"main",
                {"a", "b"},
                {
                    Recibir{"pedido", "pedidos"},
                    Definir{"total", "número", "0"},
                    Asignar{"total", "total + a"},
                    Consultar{"clientes", "id = a", "cliente"},
                    Guardar{"pedidos", std::nullopt},
                    Si{"total > 10",
                       {ParaCada{"linea", "pedido.lineas", {Llamar{"Tax service", {"linea", ""}, "iva"}}}},
                       {Mientras{"total < 0", {GenerarError{"negativo \"x\"\n", "E1"}}}}},
                    Devolver{"total"},
                    Finalizar{},
                }},
        Recibir{"x", std::nullopt},
        Definir{"y", std::nullopt, std::nullopt},
        Llamar{"main", {}, std::nullopt},
        Devolver{std::nullopt},
        GenerarError{"", std::nullopt},
    }};
}

// The position of a kind in this list is also its node index and the number in its id. Later lines
// rely on that: n6 is the Process that gets the full spec, n8 the Decision that the labelled
// connections leave from. Inserting a kind in the middle would shift them.
Blueprint fixture_blueprint() {
    const NodeKind kinds[] = {NodeKind::Application, NodeKind::System,    NodeKind::Subsystem,
                              NodeKind::Module,      NodeKind::Component, NodeKind::Screen,
                              NodeKind::Process,     NodeKind::Operation, NodeKind::Decision,
                              NodeKind::Input,       NodeKind::Output,    NodeKind::Data};
    Blueprint b;
    b.id = "bp-1";
    b.project_id = "pr-1";
    b.name = "Pedidos";
    b.description = "Tienda en línea";
    b.schema_version = 1;
    b.revision = 7;
    b.created_at = 1700000000000;
    // Negative on purpose, since the time members are signed.
    b.updated_at = -1;
    // Keys are out of order at both levels, so text written with sorted keys differs visibly from
    // this input.
    b.metadata = json::Value::parse(R"({"z":[1,2.5,{"b":null,"a":true}],"brief":{"goal":"vender"}})");
    int i = 0;
    for (NodeKind kind : kinds) {
        Node n;
        n.id = "n" + std::to_string(i);
        n.kind = kind;
        n.name = "Node " + std::to_string(i);
        // Gives n2 the position (240, -1). For n0 the second product is -0.0, which compares equal
        // to 0.0 as a double, so a lost sign could show only in the text.
        n.position = Position{120.0 * i, -0.5 * i};
        if (i > 0) n.parent_id = "n0";
        b.nodes.push_back(std::move(n));
        ++i;
    }
    b.nodes[1].description = "línea\tuno";
    b.nodes[1].properties = json::Value::parse(R"({"color":"#fff","size":{"w":3,"h":1e-7}})");
    // An empty parent id is not the same as none: n0 has no parent, n2 has the empty string and
    // the other nodes have n0. A reader that merged the first two would break the equality.
    b.nodes[2].parent_id = "";
    ComponentSpec spec;
    spec.content.objective = "Calcular el total";
    spec.content.pseudocode = every_statement();
    // The second port has no type and an empty description, the first has both.
    spec.content.inputs = {DataPort{"pedido", "Pedido", "el pedido"}, DataPort{"x", std::nullopt, ""}};
    spec.content.outputs = {DataPort{"total", "número", ""}};
    spec.content.variables = {VariableDecl{"total", "número", "0"},
                              VariableDecl{"tmp", std::nullopt, std::nullopt}};
    spec.content.business_rules = {"IVA incluido", ""};
    spec.content.constraints = {"< 100 ms"};
    spec.content.acceptance_criteria = {"total >= 0"};
    spec.content.implementation_instructions = "Usar decimales";
    spec.content.mini_prompt = "Suma las líneas";
    spec.status = SpecStatus::Accepted;
    // The proposal takes a copy of the content as it stands here, so the content must be complete
    // before this line.
    spec.proposal = SpecProposal{"assistant", "más claro", spec.content, 1700000000123};
    // Changes the copy alone. With two different programs, a reader or writer that mixed up the
    // accepted and the proposed content would be caught.
    spec.proposal->content.pseudocode = Program{{Finalizar{}}};
    b.nodes[6].spec = spec;
    // A present spec with default members, to be told apart from the nodes that have no spec.
    b.nodes[8].spec = ComponentSpec{};

    auto link = [](std::string id, std::string source, std::string target, ConnectionKind kind,
                   std::optional<std::string> label, std::string description) {
        return Connection{std::move(id), std::move(source), std::move(target),
                          kind,          std::move(label),  std::move(description)};
    };
    b.connections = {
        link("c1", "n8", "n9", ConnectionKind::Flow, "Sí", ""),
        link("c2", "n8", "n10", ConnectionKind::Flow, "", "rama vacía"),
        link("c3", "n6", "n11", ConnectionKind::DataFlow, std::nullopt, ""),
        link("c4", "n3", "n4", ConnectionKind::Dependency, std::nullopt, "usa"),
    };
    return b;
}

TEST(BlueprintRoundTrip, ValueWriterThenReaderIsTheIdentity) {
    const Blueprint original = fixture_blueprint();
    const json::Value value = blueprint_to_value(original);
    // The comparison is with the original records, so a member dropped by both the writer and the
    // reader still shows as a difference.
    EXPECT_EQ(read_blueprint_value(value), original);
    // Through the reply text too, as the app sends a blueprint back.
    EXPECT_EQ(read_blueprint_value(json::parse_text(json::write_compact_sorted(value))), original);
}

TEST(BlueprintRoundTrip, StoredTextReaderThenWriterIsTheIdentity) {
    const Blueprint original = fixture_blueprint();
    const std::string text = write_blueprint_document(original);
    const Blueprint read = read_blueprint_snapshot(text);
    EXPECT_EQ(read, original);
    // Equal records do not prove equal text, because key order and number spelling are lost on
    // reading. Writing again and comparing the bytes covers those.
    EXPECT_EQ(write_blueprint_document(read), text);
    // Free objects are written with sorted keys inside the declaration-order text.
    EXPECT_TRUE(
        text.ends_with(R"(,"metadata":{"brief":{"goal":"vender"},"z":[1,2.5,{"a":true,"b":null}]}})"));
}

// The value also holds members such as id, revision and times. The document reader has to accept
// them while it takes the name, the graph and the metadata.
TEST(BlueprintRoundTrip, DocumentReadsTheGraphOfABlueprintValue) {
    const Blueprint original = fixture_blueprint();
    const Document document = read_blueprint_document_value(blueprint_to_value(original));
    EXPECT_EQ(document.name, original.name);
    EXPECT_EQ(document.nodes, original.nodes);
    EXPECT_EQ(document.connections, original.connections);
    EXPECT_EQ(document.metadata, original.metadata);
}

// The reply text is written straight from the records; it must be the text of
// the reply value, byte for byte, whatever the members hold.
TEST(BlueprintReplyText, IsTheSortedTextOfTheValue) {
    Blueprint every_form = fixture_blueprint();
    // Quotes, a backslash, control bytes and longer UTF-8 sequences, where two separate string
    // writers could easily differ.
    every_form.name = "Ñandú \"q\" \\ \x01\x1f\x7f \xE2\x80\xA8 \xF0\x9D\x84\x9E";
    // The numbers sit at the edges of the number forms: u is the largest unsigned 64-bit integer,
    // beyond the signed range, i is the lowest signed one, and the doubles range from very small
    // to very large. The keys mix case, non-ASCII letters and the empty key to test the sort.
    every_form.metadata = json::parse_text(
        R"({"u":18446744073709551615,"i":-9223372036854775808,"z":-0.0,"big":1e16,"small":1e-7,)"
        R"("tiny":0.00001,"whole":60.0,"huge":1e300,"n":-12,"zero":0,"list":[1,-2,3.25,null,true,false,"s"],)"
        R"("keys":{"b":{"a":[]},"A":{},"\u00e9":1,"a":2,"\u00ff":3,"~":4,"":5}})");
    // JSON has no form for infinity or NaN, so the point is that both writers treat them alike.
    // NaN is unequal to itself, so this blueprint can be compared as text but not as records.
    every_form.nodes[2].position = Position{std::numeric_limits<double>::infinity(), -0.0};
    every_form.nodes[3].position = Position{std::numeric_limits<double>::quiet_NaN(), 1e-300};
    every_form.nodes[4].properties = every_form.metadata;
    // Copies the full spec first and strips the proposal from the copy afterwards, so n5 covers a
    // spec without a proposal while n6 keeps its own.
    every_form.nodes[5].spec = every_form.nodes[6].spec;
    every_form.nodes[5].spec->proposal.reset();
    every_form.nodes[5].spec->status = SpecStatus::Validated;
    every_form.created_at = std::numeric_limits<std::int64_t>::min();

    for (const Blueprint& blueprint : {Blueprint{}, fixture_blueprint(), every_form}) {
        // The writer appends, so text already in the buffer must survive in front of the reply.
        std::string text = "prefix";
        write_blueprint_reply(text, blueprint);
        EXPECT_EQ(text, "prefix" + json::write_compact_sorted(blueprint_to_value(blueprint)));
    }
}

// A save writes each spec once and puts the same text in the snapshot.
TEST(BlueprintRoundTrip, SnapshotWithWrittenSpecsIsTheSnapshot) {
    const Blueprint original = fixture_blueprint();
    const SpecTexts specs = write_node_spec_texts(original.nodes);
    // The texts run parallel to the nodes, one entry per node. The size is asserted because the
    // next lines index into the list.
    ASSERT_EQ(specs.size(), original.nodes.size());
    // A node without a spec has an empty entry, not a text.
    EXPECT_FALSE(specs[0].has_value());
    EXPECT_EQ(specs[6], write_component_spec(*original.nodes[6].spec));
    EXPECT_EQ(write_blueprint_document(original, specs), write_blueprint_document(original));
    EXPECT_EQ(write_blueprint_document(Blueprint{}, {}), write_blueprint_document(Blueprint{}));
}

// Fixes the exact text of both forms. Stored text keeps its members in declaration order and sorts
// only the free objects, while the reply form has sorted keys throughout.
TEST(NodeForms, StoredTextAndReplyOfASmallNode) {
    Node node;
    node.id = "n";
    node.kind = NodeKind::Process;
    node.name = "N";
    // Coordinates are written as doubles, so 120 comes out as 120.0.
    node.position = Position{120, 20.5};
    node.properties = json::Value::parse(R"({"b":1,"a":2})");
    Blueprint b;
    b.id = "b";
    b.nodes = {node};
    // The connection joins n to itself; writing does not judge the graph.
    b.connections = {Connection{"c", "n", "n", ConnectionKind::DataFlow, "", ""}};
    EXPECT_EQ(
        write_blueprint_document(b),
        R"({"id":"b","project_id":"","name":"","description":"","schema_version":1,"revision":1,)"
        R"("created_at":0,"updated_at":0,"nodes":[{"id":"n","kind":"process","name":"N","description":"",)"
        R"("properties":{"a":2,"b":1},"position":{"x":120.0,"y":20.5},"parent_id":null,"spec":null}],)"
        R"("connections":[{"id":"c","source":"n","target":"n","kind":"data_flow","label":"",)"
        R"("description":""}],"metadata":{}})");
    EXPECT_EQ(
        json::write_compact_sorted(blueprint_to_value(Blueprint{})),
        R"({"connections":[],"created_at":0,"description":"","id":"","metadata":{},"name":"","nodes":[],)"
        R"("project_id":"","revision":1,"schema_version":1,"updated_at":0})");
    json::Value object = json::Value::object();
    // Adds a position member to the object it is given instead of returning a value.
    position_to_value(object, Position{-3, 0});
    EXPECT_EQ(json::write_compact_sorted(object), R"({"position":{"x":-3.0,"y":0.0}})");
}

// An issue names a node, a connection or neither, and the id that is not set is written as null
// instead of being left out. The two counts match the list lengths, here 1 and 2.
TEST(ValidationReportForms, EveryIdIsWrittenAndListsKeepTheirOrder) {
    ValidationReport report;
    report.errors.push_back(blueprint_error_issue("empty_node_name", "The node has no name"));
    report.errors.back().node_id = "n1";
    report.warnings.push_back(blueprint_warning_issue("duplicate_connection", "same"));
    report.warnings.back().connection_id = "c1";
    report.warnings.push_back(blueprint_warning_issue("plain", "no ids"));
    EXPECT_EQ(
        json::write_compact_sorted(validation_report_to_value(report)),
        R"({"error_count":1,"errors":[{"code":"empty_node_name","connection_id":null,"message":"The node has no name",)"
        R"("node_id":"n1","severity":"error"}],"warning_count":2,"warnings":[{"code":"duplicate_connection",)"
        R"("connection_id":"c1","message":"same","node_id":null,"severity":"warning"},{"code":"plain",)"
        R"("connection_id":null,"message":"no ids","node_id":null,"severity":"warning"}]})");
    // With no issues the members are all still there, as zeros and empty lists.
    EXPECT_EQ(json::write_compact_sorted(validation_report_to_value({})),
              R"({"error_count":0,"errors":[],"warning_count":0,"warnings":[]})");
}

}  // namespace
}  // namespace vx
