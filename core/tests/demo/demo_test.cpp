// The demo project: its built-in content, the rows a first seeding writes, and
// the later calls that only make sure of the function set.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/blueprint/blueprint_store.h"
#include "domain/demo/demo.h"
#include "domain/demo/demo_ops.h"
#include "domain/functionset/functionset.h"
#include "domain/functionset/functionset_store.h"
#include "domain/project/project_store.h"
#include "domain/store/storage.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

using json::Value;

// Returns a reference into the given blueprint, so that blueprint must outlive the result. An
// unknown id throws, which fails the test with the id in the message.
const Node& find(const Blueprint& blueprint, const std::string& id) {
    for (const Node& node : blueprint.nodes) {
        if (node.id == id) return node;
    }
    throw std::runtime_error("no node " + id);
}

// Checks the built-in content without a database. The counts 13 and 15 come back in the seeding
// tests below, so adding a node or connection to the demo means changing them in several places.
TEST(DemoContent, IsAConsistentGraph) {
    const DemoContent demo = build_demo_blueprint();
    const Blueprint& blueprint = demo.blueprint;
    EXPECT_EQ(blueprint.nodes.size(), 13u);
    EXPECT_EQ(blueprint.connections.size(), 15u);
    EXPECT_EQ(demo.project.created_at, blueprint.created_at);
    EXPECT_EQ(blueprint.created_at, blueprint.updated_at);
    EXPECT_TRUE(validate_blueprint(blueprint.nodes, blueprint.connections).errors.empty());

    std::set<std::string> ids;
    for (const Node& node : blueprint.nodes) {
        // insert reports false in second when the id is already there, which is how a duplicate
        // shows.
        EXPECT_TRUE(ids.insert(node.id).second) << node.id;
        // A node has a spec exactly when it has a parent. The loop further down adds that n-auth
        // is the one parent in use.
        EXPECT_EQ(node.spec.has_value(), node.parent_id.has_value()) << node.id;
    }
    std::set<std::string> connection_ids;
    for (const Connection& connection : blueprint.connections) {
        EXPECT_TRUE(connection_ids.insert(connection.id).second);
        // Each count is 0 or 1, so a sum of 2 means that both ends exist.
        EXPECT_EQ(ids.count(connection.source) + ids.count(connection.target), 2u) << connection.id;
    }
    for (const Node& node : blueprint.nodes) {
        if (node.parent_id) {
            EXPECT_EQ(*node.parent_id, "n-auth");
        }
    }

    // The reference points into the demo's blueprint, which lives to the end of the test. A call
    // statement names its target by node name and not by id, so renaming n-create-session without
    // changing the pseudocode breaks this link.
    const auto& call =
        find(blueprint, "n-decision").spec->content.pseudocode.statements.at(0).as<Si>()->then_body;
    EXPECT_EQ(call.at(0).as<Llamar>()->process, find(blueprint, "n-create-session").name);
    // Labels are gathered in connection order, so the Sí branch has to be listed before No. A flow
    // connection leaving n-decision must carry a label, since it is dereferenced unchecked.
    std::vector<std::string> branches;
    for (const Connection& connection : blueprint.connections) {
        if (connection.source == "n-decision" && connection.kind == ConnectionKind::Flow)
            branches.push_back(*connection.label);
    }
    EXPECT_EQ(branches, (std::vector<std::string>{"Sí", "No"}));

    // The spec writer has a member order of its own, with objective first, and is not sorted like
    // the node and connection texts below. Unset values such as source, data_type and proposal are
    // written as null, not omitted.
    EXPECT_EQ(
        write_component_spec(*find(blueprint, "n-validate").spec),
        R"({"objective":"Comprobar que los campos tienen formato válido.","pseudocode":{"statements":[)"
        R"({"op":"recibir","variable":"usuario","source":null},{"op":"recibir","variable":"contraseña",)"
        R"("source":null},{"op":"si","condition":"usuario vacío O contraseña vacío","then_body":[)"
        R"({"op":"generar_error","message":"Campos vacíos","code":"VAL_001"}],"else_body":[{"op":"devolver",)"
        R"("value":"verdadero"}]}]},"inputs":[{"name":"usuario","data_type":null,"description":""},)"
        R"({"name":"contraseña","data_type":null,"description":""}],"outputs":[{"name":"valido",)"
        R"("data_type":null,"description":""}],"variables":[],"business_rules":[],"constraints":[],)"
        R"("acceptance_criteria":["Campos vacíos generan error VAL_001","Datos válidos devuelven verdadero"],)"
        R"("implementation_instructions":"","mini_prompt":"Valida formato (no vacíos, longitud mínima). No )"
        R"(consultes la base de datos en este paso.","status":"accepted","proposal":null})");
    // Positions are written as floating-point numbers, 1040.0 and not 1040, while the integer
    // property 60 keeps its form.
    EXPECT_EQ(
        json::write_compact_sorted(node_to_value(find(blueprint, "n-session"))),
        R"({"description":"Sesión activa tras una autenticación correcta.","id":"n-session","kind":"data",)"
        R"("name":"Sesión de usuario","parent_id":null,"position":{"x":1040.0,"y":60.0},)"
        R"("properties":{"duracion_minutos":60,"transporte":"cookie segura"},"spec":null})");
    // Picks the connection by index, so inserting one before it in the demo shifts this check to
    // another connection.
    EXPECT_EQ(json::write_compact_sorted(connection_to_value(blueprint.connections.at(8))),
              R"({"description":"","id":"k-validate-query","kind":"flow","label":null,"source":"n-validate",)"
              R"("target":"n-query"})");
}

// Gives the seeding tests three views of the database: row counts, the history as text, and a
// fingerprint for proving that a call wrote nothing.
class DemoSeedStore : public test::StoreTest {
protected:
    // A table name cannot be a bound parameter in SQL, so it is joined into the text; callers here
    // pass literals.
    std::int64_t count(const std::string& table) {
        return db().query_row("SELECT COUNT(1) FROM " + table, [](const Row& row) { return row.int64(0); });
    }
    // In SQL, joining text with NULL gives NULL, so coalesce turns a missing revision into '-'
    // before the parts are joined.
    std::vector<std::string> history() {
        return db().query_all(
            "SELECT action||'|'||coalesce(revision,'-')||'|'||summary FROM change_history ORDER BY id",
            [](const Row& row) { return row.text(0); });
    }
    // Every row of every table the seed writes.
    std::string everything() {
        // total_changes() counts the rows this connection has inserted, updated or deleted since
        // it opened. It therefore catches an update that leaves the row ids below unchanged, even
        // one that writes the same values again.
        std::string out = "changes " +
                          std::to_string(db().query_row("SELECT total_changes()",
                                                        [](const Row& row) { return row.int64(0); })) +
                          "\n";
        for (const char* table : {"projects", "blueprints", "nodes", "connections", "blueprint_revisions",
                                  "function_sets", "change_history"}) {
            out += table;
            out +=
                db().query_row(std::string("SELECT group_concat(quote(t.rowid)) FROM ") + table + " t",
                               [](const Row& row) { return row.is_null(0) ? std::string() : row.text(0); });
            // The newline closes the table's entry. An empty table contributes just its name,
            // because group_concat over no rows is NULL and is mapped to an empty string above.
            out += "\n";
        }
        return out;
    }
};

// Follows one seeding from the reply through row counts, revision and history to the reloaded
// blueprint, so a difference between the answer and the stored rows shows up.
TEST_F(DemoSeedStore, AFirstSeedingWritesTheWholeDemo) {
    const Value reply = op_demo_seed(db(), Value::object());
    EXPECT_EQ(reply["seeded"], true);
    EXPECT_EQ(reply["project"]["id"], kDemoProjectId);
    EXPECT_EQ(reply["project"]["name"], "Sistema de autenticación");
    EXPECT_EQ(reply["project"]["path"], "");
    EXPECT_EQ(reply["project"]["created_at"], reply["project"]["updated_at"]);
    EXPECT_EQ(reply["blueprint"]["id"], kDemoBlueprintId);
    EXPECT_EQ(reply["blueprint"]["project_id"], kDemoProjectId);
    EXPECT_EQ(reply["blueprint"]["schema_version"], 1);
    EXPECT_EQ(reply["blueprint"]["revision"], 1);
    EXPECT_EQ(reply["blueprint"]["created_at"], reply["project"]["created_at"]);
    // Compares the exact key list, which also proves that the reply's blueprint carries no nodes
    // or connections.
    std::vector<std::string> keys;
    for (const auto& [key, value] : reply["blueprint"].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"created_at", "description", "id", "name", "project_id",
                                              "revision", "schema_version", "updated_at"}));

    EXPECT_EQ(count("projects"), 1);
    EXPECT_EQ(count("blueprints"), 1);
    EXPECT_EQ(count("nodes"), 13);
    EXPECT_EQ(count("connections"), 15);
    EXPECT_EQ(count("blueprint_revisions"), 1);
    EXPECT_EQ(count("function_sets"), 1);
    EXPECT_EQ(db().query_row("SELECT revision||'|'||summary FROM blueprint_revisions",
                             [](const Row& row) { return row.text(0); }),
              "1|Demo project");
    // The project entry has no revision and shows '-', while the other two carry the blueprint's
    // revision 1. The order is that of writing.
    EXPECT_EQ(history(), (std::vector<std::string>{
                             "project.create|-|Project \"Sistema de autenticación\" created",
                             "blueprint.create|1|Demo project",
                             "functionset.create|1|Function set \"Inicio de sesión\" created (demo)"}));

    const FunctionSet set = load_function_set(db(), std::string(kDemoFunctionSetId));
    EXPECT_EQ(set.blueprint_id, kDemoBlueprintId);
    EXPECT_EQ(set.name, "Inicio de sesión");
    EXPECT_EQ(set.description, "Pantalla de login, validación de credenciales y creación de sesión.");
    // Reads the raw column, so both the compact JSON form and the order of the eight ids are
    // fixed.
    EXPECT_EQ(
        db().query_row("SELECT node_ids_json FROM function_sets", [](const Row& row) { return row.text(0); }),
        R"(["n-login","n-auth","n-input","n-validate","n-query","n-check","n-decision","n-create-session"])");

    // The stored demo is the built one, member for member.
    Blueprint built = build_demo_blueprint().blueprint;
    const Blueprint stored = load_blueprint(db(), std::string(kDemoBlueprintId));
    // The content is built a second time here and may carry a later clock time, so the stored
    // times are copied over before comparing.
    built.created_at = stored.created_at;
    built.updated_at = stored.updated_at;
    EXPECT_EQ(stored, built);
    EXPECT_EQ(json::write_compact_sorted(blueprint_to_value(stored)),
              json::write_compact_sorted(blueprint_to_value(built)));
    // The snapshot kept for revision 1 must equal the live blueprint, times included.
    EXPECT_EQ(load_blueprint_version(db(), std::string(kDemoBlueprintId), 1), stored);
}

// Removes one piece after another from a single database. The steps build on each other and cannot
// be reordered.
TEST_F(DemoSeedStore, LaterCallsWriteNothingAndAnswerWhatIsStored) {
    const Value first = op_demo_seed(db(), Value::object());
    // Taken after the first seeding, so an equal value later means that the second call changed no
    // row.
    const std::string before = everything();
    const Value second = op_demo_seed(db(), Value::object());
    EXPECT_EQ(second["seeded"], false);
    EXPECT_EQ(second["project"], first["project"]);
    EXPECT_EQ(second["blueprint"], first["blueprint"]);
    EXPECT_EQ(everything(), before);

    update_project(db(), std::string(kDemoProjectId), "Renamed", std::nullopt, std::nullopt);
    // The answer comes from the stored project, so a rename survives and is not reset to the
    // built-in name.
    EXPECT_EQ(seed_demo(db()).project.name, "Renamed");

    // With the project still there, a missing function set is put back and gets a history entry,
    // yet seeded stays false: the flag speaks of the whole demo, not of the set.
    delete_function_set(db(), std::string(kDemoFunctionSetId));
    const DemoSeed again = seed_demo(db());
    EXPECT_FALSE(again.seeded);
    EXPECT_EQ(load_function_set(db(), std::string(kDemoFunctionSetId)).node_ids.size(), 8u);
    EXPECT_EQ(history().back(), "functionset.create|1|Function set \"Inicio de sesión\" created (demo)");

    // A project left without a blueprint is refused with an internal error and is not filled
    // again.
    delete_blueprint(db(), std::string(kDemoBlueprintId));
    try {
        seed_demo(db());
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Internal);
        EXPECT_EQ(error.text(), "Demo without a Blueprint");
    }

    // Once the project is gone the full seeding runs again. The node count is 13 and not 26, so
    // nothing of the earlier demo is left over.
    delete_project(db(), std::string(kDemoProjectId));
    EXPECT_TRUE(seed_demo(db()).seeded);
    EXPECT_EQ(count("nodes"), 13);
}

// The trigger makes the history insert for the function set fail. The set must then be absent,
// while the 13 nodes remain because project and blueprint were committed before it.
TEST_F(DemoSeedStore, TheDemoSetAndItsEntryStandOrFallTogether) {
    db().exec_batch(
        "CREATE TRIGGER refuse AFTER INSERT ON change_history WHEN NEW.action='functionset.create' "
        "BEGIN SELECT RAISE(ABORT,'refused'); END;");
    try {
        seed_demo(db());
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::StorageError);
    }
    EXPECT_EQ(count("function_sets"), 0);
    EXPECT_EQ(count("nodes"), 13);

    db().exec_batch("DROP TRIGGER refuse");
    // The next call finds the project and adds the missing set alone, so an interrupted seeding
    // completes itself.
    const DemoSeed seed = seed_demo(db());
    EXPECT_FALSE(seed.seeded);
    EXPECT_EQ(count("function_sets"), 1);
}

TEST_F(DemoSeedStore, AMissingSetOverABlueprintWithoutItsNodesIsRefused) {
    seed_demo(db());
    delete_function_set(db(), std::string(kDemoFunctionSetId));
    // Makes the demo blueprint the older of the two, so the one created next is the project's most
    // recently updated. The seeding then looks for the demo's nodes there and stops at n-login,
    // the first id of the set.
    db().execute("UPDATE blueprints SET updated_at=0 WHERE id=?1", kDemoBlueprintId);
    Document other;
    const Blueprint newer = create_blueprint(db(), std::string(kDemoProjectId), "Other", "", other);
    (void)newer;
    try {
        seed_demo(db());
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::NotFound);
        EXPECT_EQ(error.text(), "Node not found: n-login");
    }
    // The refusal must not leave a set that points at nodes its blueprint does not have.
    EXPECT_EQ(count("function_sets"), 0);
}

}  // namespace
}  // namespace vx
