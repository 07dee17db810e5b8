// The get reply written straight from the stored columns against the reply of
// the blueprint read the full way, byte for byte, for the texts the core
// writes, odd but readable texts, and damaged rows (errors included).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/blueprint/blueprint_store.h"
#include "domain/blueprint/stored_reply.h"
#include "domain/project/project_store.h"
#include "domain/store/storage.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

// A spec with every member set: escapes, control characters, non-ASCII text,
// nulls and strings in the optional members, a program and a proposal.
ComponentSpec full_spec() {
    ComponentSpec spec;
    SpecContent& content = spec.content;
    content.objective = "Quote \" backslash \\ tab\t nl\n bell\x07 del\x7f é 漢 😀 /";
    content.inputs = {{"order", "Order", "the \"order\""}, {"note", std::nullopt, ""}};
    content.outputs = {{"ok", "bool", "\x01\x1f"}};
    content.variables = {{"total", "number", "0"}, {"seen", std::nullopt, std::nullopt}};
    content.business_rules = {"one", "", "tw\\o"};
    content.acceptance_criteria = {"Rejects an empty order"};
    content.implementation_instructions = "\r\b\f";
    content.mini_prompt = "mini";
    content.pseudocode.statements.push_back(Statement(Devolver{std::string("total")}));
    content.pseudocode.statements.push_back(Statement(Llamar{"Pay", {"total", "note"}, std::nullopt}));
    spec.status = SpecStatus::Validated;
    SpecProposal proposal;
    proposal.author = "ai";
    proposal.rationale = "shorter";
    proposal.content = content;
    proposal.content.inputs.clear();
    proposal.content.pseudocode = {};
    proposal.created_at = -1234567890123;
    spec.proposal = proposal;
    return spec;
}

class StoredReply : public test::StoreTest {
protected:
    void SetUp() override {
        const Project project = create_project(db(), "Project", "", "");
        Document document;
        for (const char* id : {"a", "b"}) {
            Node node;
            node.id = id;
            node.kind = NodeKind::Decision;
            node.name = std::string("Node \"") + id;
            node.position = {1.5, -2.0};
            node.properties = {{"weight", 3}, {"tags", {"x", 0.1}}};
            node.spec = full_spec();
            document.nodes.push_back(node);
        }
        document.nodes[1].parent_id = "a";
        document.nodes[1].spec.reset();
        Connection connection;
        connection.id = "c";
        connection.source = "a";
        connection.target = "b";
        connection.label = "Yes";
        document.connections = {connection};
        document.metadata = Value{{"zoom", 1.25}, {"grid", true}};
        id_ = create_blueprint(db(), project.id, "Flow", "about\n", document).id;
    }

    // Reply text, or the error's kind and text.
    template <class Write>
    std::string answer(Write write) {
        try {
            std::string out;
            write(out);
            return out;
        } catch (const CoreError& error) {
            return "error " + std::to_string(static_cast<int>(error.kind())) + ": " + error.text();
        }
    }
    std::string full_reply() {
        return answer([&](std::string& out) { write_blueprint_value(out, load_blueprint(db(), id_)); });
    }
    std::string direct_reply() {
        return answer([&](std::string& out) { write_stored_blueprint_reply(db(), id_, out); });
    }
    // Runs `damage` and compares, then puts the rows back for the next case.
    template <class Damage>
    std::string compare_after(Damage damage, bool must_fail) {
        db().exec_batch("SAVEPOINT damaged");
        damage();
        std::string full = full_reply();
        if (must_fail) {
            EXPECT_EQ(full.rfind("error", 0), 0u) << full;
        }
        EXPECT_EQ(direct_reply(), full);
        db().exec_batch("ROLLBACK TO damaged; RELEASE damaged");
        return full;
    }

    std::string id_;
};

TEST_F(StoredReply, AnswersAsTheFullReadingForWhatTheCoreStores) {
    const std::string full = full_reply();
    ASSERT_EQ(full.rfind("error", 0), std::string::npos) << full;
    EXPECT_EQ(direct_reply(), full);

    // The columns as the core wrote them take the direct way.
    const auto texts = db().query_all(
        "SELECT properties_json,spec_json FROM nodes WHERE blueprint_id=?1 ORDER BY rowid",
        [](const Row& row) {
            return std::pair{row.text(0), row.optional_text(1)};
        },
        id_);
    ASSERT_EQ(texts.size(), 2u);
    std::string out;
    EXPECT_TRUE(write_object_column_reply(texts[0].first, out));
    ASSERT_TRUE(texts[0].second);
    EXPECT_TRUE(write_spec_column_reply(*texts[0].second, out));
}

// One stored text put in place of a column of the first node (or of the
// blueprint's metadata), then both readings compared.
struct StoredCase {
    const char* name;
    const char* sql;  // ?1 the text, ?2 the blueprint id
    std::string text;
};

constexpr const char* spec_sql = "UPDATE nodes SET spec_json=?1 WHERE blueprint_id=?2 AND id='a'";
constexpr const char* properties_sql = "UPDATE nodes SET properties_json=?1 WHERE blueprint_id=?2 AND id='a'";
constexpr const char* metadata_sql = "UPDATE blueprints SET metadata_json=?1 WHERE id=?2";

std::vector<StoredCase> stored_cases() {
    const std::string spec = write_component_spec(full_spec());
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = spec;
        const std::size_t at = text.find(from);
        if (at == std::string::npos) throw std::logic_error("no " + from);
        text.replace(at, from.size(), to);
        return text;
    };
    return {
        // Readable texts in other forms than the writer's.
        {"blanks around", spec_sql, " \n" + spec + "\t"},
        {"blank inside", spec_sql, replaced("\"status\":", "\"status\" : ")},
        {"members reordered", spec_sql, replaced("{\"objective\":", "{\"mini_prompt\":\"m\",\"objective\":")},
        {"unknown member", spec_sql, replaced("{\"objective\":", "{\"extra\":[1,{}],\"objective\":")},
        {"members missing", spec_sql, "{\"status\":\"draft\"}"},
        {"empty spec", spec_sql, "{}"},
        {"slash escaped", spec_sql, replaced("\"mini\"", "\"m\\/ini\"")},
        {"unicode escaped", spec_sql, replaced("\"mini\"", "\"\\u00e9\\u0041\\ud83d\\ude00\"")},
        {"upper-case hex", spec_sql, replaced("\\u0007", "\\u001F")},
        {"control escaped as \\u", spec_sql, replaced("\\n", "\\u000a")},
        {"program as a list", spec_sql, replaced("{\"statements\":[]}", "[[]]")},
        {"created_at negative zero", spec_sql, replaced("-1234567890123", "-0")},
        {"created_at huge", spec_sql, replaced("-1234567890123", "-9223372036854775808")},
        {"created_at real", spec_sql, replaced("-1234567890123", "1.0")},
        {"no proposal", spec_sql, spec.substr(0, spec.find(",\"proposal\":")) + ",\"proposal\":null}"},
        // Texts the spec reader refuses.
        {"truncated", spec_sql, spec.substr(0, spec.size() / 2)},
        {"trailing text", spec_sql, spec + "x"},
        {"status twice", spec_sql, replaced("\"status\":", "\"status\":\"draft\",\"status\":")},
        {"objective twice", spec_sql, replaced("{\"objective\":", "{\"objective\":\"x\",\"objective\":")},
        {"unknown status", spec_sql, replaced("\"validated\"", "\"done\"")},
        {"objective a number", spec_sql, replaced("{\"objective\":\"", "{\"objective\":5,\"x\":\"")},
        {"port without name", spec_sql, replaced("{\"name\":\"order\",", "{")},
        {"bad escape", spec_sql, replaced("\"mini\"", "\"\\x\"")},
        {"lone surrogate", spec_sql, replaced("\"mini\"", "\"\\udc00\"")},
        {"raw control character", spec_sql, replaced("\"mini\"", "\"a\tb\"")},
        {"unknown statement", spec_sql, replaced("\"op\":\"devolver\"", "\"op\":\"saltar\"")},
        {"not an object", spec_sql, "[]"},
        {"null spec", spec_sql, "null"},
        {"empty text", spec_sql, ""},
        // Free objects.
        {"object sorted", properties_sql, "{\"a\":[1,-2,0,1.5,-0.0,1e+16,1e-07,true,false,null],\"b\":{}}"},
        {"object unsorted", properties_sql, "{\"b\":1,\"a\":2}"},
        {"object key twice", properties_sql, "{\"a\":1,\"a\":2}"},
        {"object escaped key", properties_sql, "{\"\\u0061\":1,\"b\\n\":2}"},
        {"object non-ASCII keys", properties_sql, "{\"z\":1,\"é\":2}"},
        {"object other numbers", properties_sql,
         "{\"a\":1.50,\"b\":1E5,\"c\":-0,\"d\":123456789012345678901}"},
        {"object integer forms", properties_sql, "{\"a\":18446744073709551615,\"b\":-9223372036854775808}"},
        {"object deep", properties_sql, std::string(100, '[') + std::string(100, ']')},
        {"object too deep", properties_sql, "{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}"},
        {"object with blanks", properties_sql, "{ \"a\" : 1 }"},
        {"object not an object", properties_sql, "[1]"},
        {"object bad number", properties_sql, "{\"a\":01}"},
        {"object number out of range", properties_sql, "{\"a\":1e400}"},
        {"metadata sorted", metadata_sql, "{\"grid\":false,\"zoom\":0.5}"},
        {"metadata broken", metadata_sql, "{\"zoom\":}"},
    };
}

// A program read the direct way meets the nesting limit where the full
// reading does, in the spec and in its proposal (whose unknown members the
// full reading passes over without spending the budget).
TEST_F(StoredReply, MeetsTheNestingLimitAsTheFullReading) {
    const std::string spec = write_component_spec(full_spec());
    for (const std::string& program :
         {std::string("{\"statements\":[{\"op\":\"devolver\""), std::string("{\"statements\":[]}")}) {
        for (std::size_t depth = 118; depth <= 130; ++depth) {
            SCOPED_TRACE(program + " at " + std::to_string(depth));
            std::string text = spec;
            const std::size_t at = text.find(program);
            ASSERT_NE(at, std::string::npos);
            text.insert(at + 1, "\"x\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
            const std::string full = compare_after([&] { db().execute(spec_sql, text, id_); },
                                                   depth == 130 && at == spec.find("{\"statements\":[{"));
            if (depth == 118) {
                EXPECT_NE(full.rfind("error", 0), 0u) << full;
            }
        }
    }
}

TEST_F(StoredReply, AnswersAsTheFullReadingForEveryStoredText) {
    for (const StoredCase& c : stored_cases()) {
        SCOPED_TRACE(c.name);
        compare_after([&] { db().execute(c.sql, c.text, id_); }, false);
    }
}

// Rows of the wrong type or kinds the core does not know: the same error, and
// a type error in a later row wins over a bad text in an earlier one.
TEST_F(StoredReply, FailsAsTheFullReadingForDamagedRows) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"spec a number", "UPDATE nodes SET spec_json=5 WHERE blueprint_id=?1 AND id='b'"},
        {"properties a blob", "UPDATE nodes SET properties_json=x'7b7d' WHERE blueprint_id=?1 AND id='a'"},
        {"x a text", "UPDATE nodes SET x='left' WHERE blueprint_id=?1 AND id='b'"},
        {"unknown kind", "UPDATE nodes SET kind='Screen' WHERE blueprint_id=?1 AND id='b'"},
        {"bad text then bad type",
         "UPDATE nodes SET spec_json=CASE id WHEN 'a' THEN '{' ELSE x'00' END WHERE blueprint_id=?1"},
        {"unknown connection kind", "UPDATE connections SET kind='loop' WHERE blueprint_id=?1"},
        {"label a blob", "UPDATE connections SET label=x'41' WHERE blueprint_id=?1"},
        {"metadata a number", "UPDATE blueprints SET metadata_json=1 WHERE id=?1"},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        const char* sql = damage;
        compare_after([&] { db().execute(sql, id_); }, true);
    }
    EXPECT_EQ(answer([&](std::string& out) { write_stored_blueprint_reply(db(), "missing", out); }),
              answer([&](std::string& out) { write_blueprint_value(out, load_blueprint(db(), "missing")); }));
}

// A save's reply written from the texts its rows were given against the reply
// of the saved blueprint written from its records, byte for byte, for graphs
// whose texts, numbers and optional members take every branch of the row
// writers.
struct SavedCase {
    const char* name;
    Document (*make)(const Blueprint& stored);
};

Document stored_graph(const Blueprint& stored) {
    Document document;
    document.nodes = stored.nodes;
    document.connections = stored.connections;
    document.metadata = stored.metadata;
    return document;
}

Document odd_texts(const Blueprint& stored) {
    Document document = stored_graph(stored);
    Node& node = document.nodes[0];
    node.name = "tab\t nl\n bell\x07 quote\" é 漢 😀";
    node.description = "\x01\x1f\\";
    node.position = {-0.0, 1e16};
    node.properties = Value{{"a", {1, -2, 0, 1.5, -0.0, 1e16, 1e-7, true, false, nullptr}},
                            {"é", {{"z\n", "\x01"}}},
                            {"", Value::object()}};
    document.nodes[1].position = {1e-7, 123.456};
    document.connections[0].label.reset();
    document.connections[0].kind = ConnectionKind::DataFlow;
    document.connections[0].description = "\"both\"\n";
    document.metadata = Value{{"nested", {{"deep", {{"list", Value::array()}}}}}, {"zoom", 0.1}};
    return document;
}

Document empty_graph(const Blueprint&) {
    Document document;
    document.metadata = Value::object();
    return document;
}

TEST_F(StoredReply, SaveAnswersAsItsRecords) {
    const Blueprint stored = load_blueprint(db(), id_);
    for (const SavedCase& c : {SavedCase{"stored graph", stored_graph}, SavedCase{"odd texts", odd_texts},
                               SavedCase{"empty graph", empty_graph}}) {
        SCOPED_TRACE(c.name);
        const SavedRevision saved = save_blueprint_revision(db(), id_, c.make(stored), "Saved", false);
        EXPECT_EQ(answer([&](std::string& out) { write_saved_blueprint_reply(out, saved); }),
                  answer([&](std::string& out) { write_blueprint_value(out, saved.blueprint); }));
    }
}

// Under a reply cap the save's reply stops where the record writer stops, with
// the same size: a reply near the cap takes the record writer.
TEST_F(StoredReply, SaveStopsAtTheCapAsItsRecords) {
    const SavedRevision saved =
        save_blueprint_revision(db(), id_, odd_texts(load_blueprint(db(), id_)), "Saved", false);
    const auto capped = [&](std::size_t limit, auto write) {
        std::string out = "{\"data\":";
        const json::OutputCap cap(out, limit);
        try {
            write(out);
            return out;
        } catch (const json::OutputTooLarge& stopped) {
            return "stopped at " + std::to_string(stopped.at_least());
        }
    };
    std::string full;
    write_blueprint_value(full, saved.blueprint);
    for (std::size_t limit = 8; limit < 8 * full.size(); limit += 37) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(capped(limit, [&](std::string& out) { write_saved_blueprint_reply(out, saved); }),
                  capped(limit, [&](std::string& out) { write_blueprint_value(out, saved.blueprint); }));
    }
}

}  // namespace
}  // namespace vx
