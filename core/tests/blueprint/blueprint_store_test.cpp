/*
 * Checks how blueprints are kept in the database: creating, loading, saving, listing and deleting
 * them, with the revisions and history entries that go along. Tests build a small document, store
 * it through the fixture, then compare the loaded records or the raw rows. A refused or failed
 * call must leave the rows as they were, which is checked by taking a text snapshot before and
 * after. Some tests change rows with plain SQL to reach states that the store calls would not
 * produce.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "domain/blueprint/blueprint_store.h"
#include "domain/project/project_store.h"
#include "domain/store/history.h"
#include "domain/store/storage.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

Node make_node(const std::string& id, NodeKind kind = NodeKind::Screen) {
    Node node;
    node.id = id;
    node.kind = kind;
    node.name = "Node " + id;
    node.position = {1.5, -2.0};
    return node;
}

// The label stays unset, which is stored as NULL and differs from an empty label.
Connection make_connection(const std::string& id, const std::string& source, const std::string& target) {
    Connection connection;
    connection.id = id;
    connection.source = source;
    connection.target = target;
    return connection;
}

// Three linked screens: no error, no warning.
Document linked_document() {
    // Ids are out of alphabetical order on purpose, for nodes and connections alike, so a load
    // that sorted by id instead of keeping the document order would be noticed.
    Document document;
    document.nodes = {make_node("b"), make_node("a"), make_node("c")};
    document.connections = {make_connection("c2", "a", "c"), make_connection("c1", "b", "a")};
    return document;
}

// Gives each test a project of its own to hold the blueprints, since create_blueprint refuses an
// unknown project.
class BlueprintStore : public test::StoreTest {
protected:
    void SetUp() override { project_ = create_project(db(), "Project", "", ""); }
    // Without arguments it stores the linked document. Passing std::nullopt creates a blueprint
    // without any document, which is not the same call as passing an empty one.
    Blueprint create(const std::optional<Document>& document = linked_document(),
                     const std::string& name = "Flow") {
        return create_blueprint(db(), project_.id, name, "about", document);
    }

    // Everything stored for a blueprint, for before/after comparisons.
    std::string snapshot(const std::string& id) {
        // One line per query. The values go through quote(), so NULL, an empty text and a number
        // stay distinct in the result. The last query counts the history of the whole database;
        // its condition on ?1 is there so that the id can be bound as in the other queries.
        std::string out;
        for (const char* sql :
             {"SELECT "
              "group_concat(quote(id)||quote(name)||quote(revision)||quote(metadata_json)||quote(updated_at),"
              "'|') FROM blueprints WHERE id=?1",
              "SELECT group_concat(quote(id)||quote(kind)||quote(name)||quote(spec_json)||quote(x),'|') "
              "FROM nodes WHERE blueprint_id=?1",
              "SELECT group_concat(quote(id)||quote(label),'|') FROM connections WHERE blueprint_id=?1",
              "SELECT group_concat(quote(revision)||quote(summary),'|') FROM blueprint_revisions WHERE "
              "blueprint_id=?1",
              "SELECT COUNT(1)||'' FROM change_history WHERE ?1 IS NOT NULL"}) {
            // group_concat over no rows is NULL, which would not read as text, so it becomes a
            // dash.
            out += db().query_row(
                sql, [](const Row& row) { return row.is_null(0) ? std::string("-") : row.text(0); }, id);
            out += "\n";
        }
        return out;
    }

    Project project_;
};

// Checks the kind and only the beginning of the message, so callers can leave out a tail that
// comes from the database. An exception other than CoreError is not caught here and fails the
// test.
void expect_error(const std::function<void()>& call, ErrorKind kind, const std::string& message_start) {
    try {
        call();
        // Reached when the call returns normally. ADD_FAILURE does not throw, so the test records
        // the failure and goes on.
        ADD_FAILURE() << "expected the error " << message_start;
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
        EXPECT_EQ(std::string(error.what()).substr(0, message_start.size()), message_start);
    }
}

TEST_F(BlueprintStore, GraphRowsLoadAsWritten) {
    Document document = linked_document();
    // Keys are given as b, a and stored as a, b; the count on properties_json further down depends
    // on the sorted text.
    document.nodes[0].properties = {{"b", 1}, {"a", {1, 2}}};
    document.nodes[1].parent_id = "b";
    document.connections[0].label = "";
    document.connections[0].description = "goes on";
    document.metadata = Value{{"zoom", 1.25}};
    const Blueprint created = create(document);

    const Blueprint loaded = load_blueprint(db(), created.id);
    // What create returns must equal what a load finds, so callers need not load again after
    // creating.
    EXPECT_EQ(loaded, created);
    ASSERT_EQ(loaded.nodes.size(), 3u);
    EXPECT_EQ(loaded.nodes[0].id, "b");
    EXPECT_EQ(loaded.nodes[1].id, "a");
    EXPECT_EQ(loaded.nodes[2].id, "c");
    EXPECT_EQ(loaded.connections[0].id, "c2");
    EXPECT_EQ(loaded.connections[0].label, std::optional<std::string>(""));
    EXPECT_FALSE(loaded.connections[1].label);
    // Exactly one of the two connections has a NULL label; the empty label of c2 was not turned
    // into NULL.
    EXPECT_EQ(count("SELECT COUNT(1) FROM connections WHERE label IS NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM nodes WHERE properties_json='{\"a\":[1,2],\"b\":1}'"), 1);

    // Values written by hand read back by the same rules.
    db().execute("UPDATE nodes SET x=40, parent_id='nobody' WHERE id='c'");
    // Neither 'nobody' nor 'ghost' is a node. Loading reports such references as they stand and
    // leaves judging them to the validation on save.
    db().execute("UPDATE connections SET target_id='ghost' WHERE id='c1'");
    const Blueprint edited = load_blueprint(db(), created.id);
    // Set as the integer 40 and read as a double.
    EXPECT_EQ(edited.nodes[2].position.x, 40.0);
    EXPECT_EQ(edited.nodes[2].parent_id, std::optional<std::string>("nobody"));
    EXPECT_EQ(edited.connections[1].target, "ghost");

    // Ids match exactly: a trailing space, a spelling of the name and an empty string each find
    // nothing.
    for (const std::string& id : std::vector<std::string>{created.id + " ", "FLOW", ""}) {
        expect_error([&] { load_blueprint(db(), id); }, ErrorKind::NotFound, "Blueprint not found");
    }
}

TEST_F(BlueprintStore, ReplacingTheGraphIsAllOrNothing) {
    const Blueprint created = create();
    const std::string before = snapshot(created.id);
    {
        // replace_blueprint_graph leaves the commit to its caller. This transaction goes out of
        // scope uncommitted, which rolls back whatever was done before the second x was refused.
        Transaction transaction(db());
        std::vector<Node> twins = {make_node("x"), make_node("x")};
        expect_error([&] { replace_blueprint_graph(db(), created.id, twins, {}); }, ErrorKind::StorageError,
                     "Storage error: ");
    }
    // The old nodes and connections are back, not just the new ones gone.
    EXPECT_EQ(snapshot(created.id), before);

    // Empty lists are a valid graph, and the commit is what makes the removal last.
    Transaction transaction(db());
    replace_blueprint_graph(db(), created.id, {}, {});
    transaction.commit();
    const Blueprint emptied = load_blueprint(db(), created.id);
    EXPECT_TRUE(emptied.nodes.empty());
    EXPECT_TRUE(emptied.connections.empty());
}

// A save leaves the graph rows, columns, storage classes and order, as a
// blueprint created with the saved document holds them, whichever rows it
// could keep from the stored graph.
TEST_F(BlueprintStore, SavedRowsAreTheRowsOfTheDocument) {
    // Each case starts from a fresh linked document, so the changes of one case do not leak into
    // the next.
    const auto edit = [](auto change) {
        Document document = linked_document();
        change(document);
        return document;
    };
    ComponentSpec spec;
    spec.content.objective = "Check the order";
    const struct {
        const char* name;
        Document document;
    } cases[] = {
        {"unchanged", linked_document()},
        {"one node moved", edit([](Document& d) { d.nodes[1].position.x = 7.25; })},
        {"columns of each kind changed", edit([&](Document& d) {
             // The nodes are in the order b, a, c and the connections in the order c2, c1. So b is
             // renamed, a gets b as its parent, c gets the spec, and c1 now runs from b to c.
             d.nodes[0].kind = NodeKind::Component;
             d.nodes[0].name = "Renamed";
             d.nodes[1].description = "now described";
             d.nodes[1].properties = {{"k", 2}};
             d.nodes[1].parent_id = "b";
             d.nodes[2].spec = spec;
             d.nodes[0].position.y = 0.0;
             d.connections[0].label = "";
             d.connections[1].description = "also";
             d.connections[1].kind = ConnectionKind::DataFlow;
             d.connections[1].target = "c";
         })},
        {"a middle node removed", edit([](Document& d) { d.nodes.erase(d.nodes.begin() + 1); })},
        {"a node inserted in the middle",
         edit([](Document& d) { d.nodes.insert(d.nodes.begin() + 1, make_node("x")); })},
        {"nodes reordered", edit([](Document& d) { std::swap(d.nodes[0], d.nodes[1]); })},
        {"a node and a connection appended", edit([](Document& d) {
             // The new connection refers to the new node, so both have to be inserted by the same
             // save.
             d.nodes.push_back(make_node("d"));
             d.connections.push_back(make_connection("c3", "c", "d"));
         })},
        {"the last rows dropped", edit([](Document& d) {
             // Drops node c and connection c1, while c2 still points at c.
             d.nodes.pop_back();
             d.connections.pop_back();
         })},
        {"emptied", Document{}},
    };
    // Orders by rowid, so two graphs with the same rows in another order differ. quote() shows the
    // storage class, for instance a real against an integer. The blueprint id is left out because
    // the two blueprints compared have different ones.
    const auto rows = [&](const std::string& id) {
        std::string out;
        for (const char* sql :
             {"SELECT group_concat(quote(id)||quote(kind)||quote(name)||quote(description)||"
              "quote(properties_json)||quote(x)||quote(y)||quote(parent_id)||quote(spec_json),'|') FROM "
              "(SELECT * FROM nodes WHERE blueprint_id=?1 ORDER BY rowid)",
              "SELECT group_concat(quote(id)||quote(source_id)||quote(target_id)||quote(kind)||quote(label)||"
              "quote(description),'|') FROM (SELECT * FROM connections WHERE blueprint_id=?1 ORDER BY "
              "rowid)"}) {
            out += db().query_row(
                sql, [](const Row& row) { return row.is_null(0) ? std::string("-") : row.text(0); }, id);
            out += "\n";
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with the stored linked document, so the save can find matching rows to keep.
        const Blueprint saved = create();
        // Saved with force because some cases leave dangling connections: removing node a cuts
        // both, as c2 starts there and c1 ends there.
        save_blueprint_revision(db(), saved.id, c.document, "", true);
        // Saved over no rows, every row is inserted.
        const Blueprint fresh = create(Document{});
        save_blueprint_revision(db(), fresh.id, c.document, "", true);
        EXPECT_EQ(rows(saved.id), rows(fresh.id));
        // The two row texts could agree and both be wrong, so the nodes are also compared with the
        // document itself.
        EXPECT_EQ(load_blueprint(db(), saved.id).nodes, c.document.nodes);
    }

    // A stored column of another storage class does not load, so the save
    // fails there as a load would, and a list that repeats a kept id fails;
    // both with nothing written.
    const Blueprint edited = create();
    // Changes the storage class of one name but not its bytes.
    db().execute("UPDATE nodes SET name=CAST(name AS BLOB) WHERE blueprint_id=?1 AND id='a'", edited.id);
    const std::string before = snapshot(edited.id);
    expect_error([&] { save_blueprint(db(), edited.id, linked_document(), ""); }, ErrorKind::StorageError,
                 "Storage error: Invalid column type Blob at index: 2, name: name");
    EXPECT_EQ(snapshot(edited.id), before);
    const Blueprint kept = create();
    const std::string kept_before = snapshot(kept.id);
    Document repeated = linked_document();
    // Node a now appears twice. With force the structural errors do not stop the save, so the
    // refusal comes from the tables.
    repeated.nodes.push_back(make_node("a"));
    expect_error([&] { save_blueprint_revision(db(), kept.id, repeated, "", true); }, ErrorKind::StorageError,
                 "Storage error: ");
    EXPECT_EQ(snapshot(kept.id), kept_before);
}

// A new blueprint starts at revision 1 with equal creation and update times, one stored version
// and one history entry, both for that revision.
TEST_F(BlueprintStore, CreateWritesOneRevisionAndOneEntry) {
    const Blueprint bare = create(std::nullopt, "  Spaced  ");
    // The name is stored with its spaces, although a name made of spaces alone is refused
    // elsewhere.
    EXPECT_EQ(bare.name, "  Spaced  ");
    EXPECT_EQ(bare.revision, 1);
    EXPECT_EQ(bare.schema_version, 1);
    EXPECT_EQ(bare.created_at, bare.updated_at);
    EXPECT_EQ(bare.metadata, Value::object());
    EXPECT_EQ(count("SELECT COUNT(1) FROM blueprints WHERE metadata_json='{}'"), 1);
    const auto versions = list_blueprint_versions(db(), bare.id);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0], (BlueprintVersion{1, bare.updated_at, "Blueprint created"}));
    const auto entries = list_history(db(), std::nullopt, bare.id, -1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, "blueprint.create");
    EXPECT_EQ(entries[0].revision, std::optional<std::int64_t>(1));
    EXPECT_EQ(entries[0].project_id, project_.id);

    // The document's own name does not name the blueprint.
    Document named = linked_document();
    named.name = "Other";
    EXPECT_EQ(create(named, "Kept").name, "Kept");
}

TEST_F(BlueprintStore, CreateChecksInOrderAndWritesNothingOnRefusal) {
    // Breaks the graph with one connection to a missing node. The same document goes into three
    // calls, each with fewer other faults than the one before, which shows the order of the
    // checks.
    Document dangling = linked_document();
    dangling.connections.push_back(make_connection("c9", "a", "ghost"));
    // Adds up blueprints and history entries, so a leftover row in either table changes the
    // number.
    const auto total = [&] {
        return count("SELECT (SELECT COUNT(1) FROM blueprints)+(SELECT COUNT(1) FROM change_history)");
    };
    const std::int64_t before = total();
    // The project, the name and the graph are all wrong, and the project is reported first.
    expect_error([&] { create_blueprint(db(), "nope", " ", "", dangling); }, ErrorKind::NotFound,
                 "Project not found");
    // With a valid project the name comes next. A space and a tab count as empty.
    expect_error([&] { create_blueprint(db(), project_.id, " \t", "", dangling); },
                 ErrorKind::InvalidArgument, "The Blueprint name cannot be empty");
    try {
        // Only the graph is wrong now. Caught by hand because the issues of the error are checked
        // too.
        create_blueprint(db(), project_.id, "Flow", "", dangling);
        ADD_FAILURE() << "a dangling connection was stored";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::ValidationFailed);
        ASSERT_EQ(error.issues().size(), 1u);
        EXPECT_EQ(error.issues()[0].code, "dangling_connection");
    }
    EXPECT_EQ(total(), before);
}

TEST_F(BlueprintStore, SaveMergesTheDocument) {
    Document document = linked_document();
    document.metadata = Value{{"k", "v"}};
    const Blueprint created = create(document);

    // A member that is not set keeps the stored value, but the node and connection lists always
    // replace the stored graph, so this save empties it.
    Document keep_name;  // no name, no description, no metadata, no graph
    const Blueprint emptied = save_blueprint(db(), created.id, keep_name, "");
    EXPECT_EQ(emptied.name, "Flow");
    EXPECT_EQ(emptied.description, "about");
    EXPECT_EQ(emptied.metadata, created.metadata);
    EXPECT_TRUE(emptied.nodes.empty());
    EXPECT_EQ(emptied.revision, 2);
    EXPECT_EQ(emptied.created_at, created.created_at);

    // Set but empty members do overwrite: the name becomes an empty text, which a save accepts and
    // a create does not, and the metadata becomes an empty object.
    Document renamed = linked_document();
    renamed.name = "";
    renamed.description = "";
    renamed.metadata = Value::object();
    const Blueprint third = save_blueprint(db(), created.id, renamed, "x");
    EXPECT_EQ(third.name, "");
    EXPECT_EQ(third.metadata, Value::object());
    EXPECT_EQ(load_blueprint(db(), created.id), third);

    const auto summaries = list_blueprint_versions(db(), created.id);
    ASSERT_EQ(summaries.size(), 3u);
    // The second save passed an empty summary, which is stored as "Saved".
    EXPECT_EQ(summaries[1].summary, "Saved");
    // History comes newest first, so a limit of 1 gives the last save.
    EXPECT_EQ(list_history(db(), std::nullopt, created.id, 1)[0].summary, "x");
    // Each revision keeps a full copy, so revision 1 still has the graph and name that later saves
    // replaced.
    EXPECT_EQ(load_blueprint_version(db(), created.id, 1), created);
    EXPECT_EQ(load_blueprint_version(db(), created.id, 3), third);
}

TEST_F(BlueprintStore, ForceStoresErrorsAndPlainSaveRefusesThem) {
    const Blueprint created = create();
    Document dangling = linked_document();
    dangling.connections.push_back(make_connection("c9", "a", "ghost"));

    const std::string before = snapshot(created.id);
    // A plain save refuses structural errors before anything is written, and the snapshot shows no
    // new revision or history entry.
    expect_error([&] { save_blueprint(db(), created.id, dangling, "s"); }, ErrorKind::ValidationFailed,
                 "The Blueprint failed structural validation");
    EXPECT_EQ(snapshot(created.id), before);

    // With force the document is stored as it is and the errors come back to the caller instead of
    // being thrown.
    const SavedRevision forced = save_blueprint_revision(db(), created.id, dangling, "applied", true);
    EXPECT_EQ(forced.blueprint.revision, 2);
    ASSERT_EQ(forced.errors.size(), 1u);
    EXPECT_EQ(forced.errors[0].connection_id, std::optional<std::string>("c9"));
    // The two linked connections and the dangling c9.
    EXPECT_EQ(load_blueprint(db(), created.id).connections.size(), 3u);

    // Warnings alone never stop a save.
    Document lonely;
    // A single node without connections has a warning but no error, so force is not needed.
    lonely.nodes = {make_node("alone")};
    const SavedRevision warned = save_blueprint_revision(db(), created.id, lonely, "", false);
    EXPECT_TRUE(warned.errors.empty());
    EXPECT_FALSE(warned.warnings.empty());
    // Create made revision 1 and the forced save 2. The refused save in between used up no number.
    EXPECT_EQ(warned.blueprint.revision, 3);
}

// A save is not told which revision its document was based on, so there is no conflict: the second
// save becomes revision 3 and its name replaces the first one.
TEST_F(BlueprintStore, SavesFromOneRevisionBothLand) {
    const Blueprint created = create();
    Document first = linked_document();
    first.name = "first";
    Document second = linked_document();
    second.name = "second";
    EXPECT_EQ(save_blueprint(db(), created.id, first, "").revision, 2);
    EXPECT_EQ(save_blueprint(db(), created.id, second, "").revision, 3);
    EXPECT_EQ(load_blueprint(db(), created.id).name, "second");
    EXPECT_EQ(count("SELECT MAX(revision) FROM blueprint_revisions"), 3);
}

// Without the history table, create, save and delete each fail when they write their entry, and
// their other writes have to be undone with it.
TEST_F(BlueprintStore, AFailedWriteLeavesNothingBehind) {
    const Blueprint created = create();
    const std::string before = snapshot(created.id);
    const std::int64_t blueprints = count("SELECT COUNT(1) FROM blueprints");
    db().exec_batch("DROP TABLE change_history;");

    Document changed = linked_document();
    changed.nodes.pop_back();
    // Removing node c would leave c2 dangling, so c2 goes too. The document stays valid, and the
    // save fails on the table and not on the validation.
    changed.connections.erase(changed.connections.begin());
    changed.name = "changed";
    expect_error([&] { save_blueprint(db(), created.id, changed, "s"); }, ErrorKind::StorageError,
                 "Storage error: ");
    expect_error([&] { create(); }, ErrorKind::StorageError, "Storage error: ");
    expect_error([&] { delete_blueprint(db(), created.id); }, ErrorKind::StorageError, "Storage error: ");

    // The snapshot reads this table, so it has to exist again before the comparison.
    db().exec_batch(
        "CREATE TABLE change_history (id INTEGER PRIMARY KEY AUTOINCREMENT, project_id TEXT NOT NULL, "
        "blueprint_id TEXT, revision INTEGER, action TEXT NOT NULL, summary TEXT NOT NULL DEFAULT '', "
        "created_at INTEGER NOT NULL);");
    // The history table was made anew, so only the blueprint's own rows compare.
    const auto rows_only = [](const std::string& text) {
        // Cuts off the last line, the history count. The text ends in a line break, so the search
        // starts one character before it: "r\n1\n" has size 4, the search from index 2 finds the
        // break at index 1, and "r" remains.
        return text.substr(0, text.rfind('\n', text.size() - 2));
    };
    EXPECT_EQ(rows_only(snapshot(created.id)), rows_only(before));
    // The failed create left no blueprint row either.
    EXPECT_EQ(count("SELECT COUNT(1) FROM blueprints"), blueprints);
}

TEST_F(BlueprintStore, DeleteCascadesAndKeepsTheHistory) {
    const Blueprint created = create();
    // This row and the proposal after it are put in by hand, so that the tables depending on the
    // blueprint have something to lose.
    db().execute(
        "INSERT INTO function_sets(id,blueprint_id,name,created_at,updated_at) VALUES('fs',?1,'s',0,0)",
        created.id);
    db().execute(
        "INSERT INTO "
        "functionset_proposals(id,functionset_id,blueprint_id,author,base_revision,changeset_json,"
        "status,created_at) VALUES('p','fs',?1,'me',1,'{}','pending',0)",
        created.id);
    // Adds a second revision and a second history entry before the delete.
    save_blueprint(db(), created.id, linked_document(), "");

    delete_blueprint(db(), created.id);
    // The database held this one blueprint, so counting whole tables is enough.
    for (const char* table : {"blueprints", "nodes", "connections", "blueprint_revisions", "function_sets",
                              "functionset_proposals"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(std::string("SELECT COUNT(1) FROM ") + table), 0);
    }
    const auto entries = list_history(db(), std::nullopt, created.id, -1);
    // One entry each for the create, the save and the delete. They outlive the blueprint they
    // refer to.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].action, "blueprint.delete");
    EXPECT_EQ(entries[0].summary, "Blueprint \"Flow\" deleted");
    // A delete makes no revision, so its entry has none.
    EXPECT_FALSE(entries[0].revision);
    expect_error([&] { delete_blueprint(db(), created.id); }, ErrorKind::NotFound, "Blueprint not found");
    expect_error([&] { save_blueprint(db(), created.id, Document{}, ""); }, ErrorKind::NotFound,
                 "Blueprint not found");
}

TEST_F(BlueprintStore, ListsAndVersions) {
    EXPECT_TRUE(list_project_blueprints(db(), project_.id).empty());
    // An unknown project gives an empty list and no error, unlike an unknown blueprint in
    // list_blueprint_versions below.
    EXPECT_TRUE(list_project_blueprints(db(), "nobody").empty());
    const Blueprint first = create(linked_document(), "First");
    const Blueprint second = create(linked_document(), "Second");
    // Moves both blueprints into the past, so the next save is later than either even if all the
    // calls fall within one clock tick. Without this the order below could be a tie.
    db().execute("UPDATE blueprints SET updated_at=updated_at-100");
    save_blueprint(db(), first.id, linked_document(), "");
    const auto summaries = list_project_blueprints(db(), project_.id);
    ASSERT_EQ(summaries.size(), 2u);
    // The most recently updated blueprint comes first, although it was created first.
    EXPECT_EQ(summaries[0].id, first.id);
    EXPECT_EQ(summaries[0].revision, 2);
    EXPECT_EQ(summaries[1].id, second.id);
    EXPECT_EQ(blueprint_summary_to_value(summaries[1]).size(), 8u);

    // First has been saved once, so its revisions end at 2.
    expect_error([&] { load_blueprint_version(db(), first.id, 3); }, ErrorKind::NotFound,
                 "Revision not found");
    // An unknown blueprint is reported here as a missing revision, not as a missing blueprint.
    expect_error([&] { load_blueprint_version(db(), "nobody", 1); }, ErrorKind::NotFound,
                 "Revision not found");
    expect_error([&] { list_blueprint_versions(db(), "nobody"); }, ErrorKind::NotFound,
                 "Blueprint not found");

    // A damaged current row stops the list but not the stored copies.
    db().execute("UPDATE nodes SET kind='Screen' WHERE blueprint_id=?1", first.id);
    // Kind names are matched with their case, so 'Screen' is not a kind. Listing the versions
    // fails on it, which shows that the call reads the current graph as well.
    expect_error([&] { list_blueprint_versions(db(), first.id); }, ErrorKind::Internal,
                 "invalid kind in DB: ");
    // The stored copy does not depend on the nodes table, so the damage there does not reach it.
    EXPECT_EQ(load_blueprint_version(db(), first.id, 1), first);

    // Stored copies are read strictly.
    db().execute(
        "UPDATE blueprint_revisions SET document_json='{\"id\":\"x\",\"name\":\"a\",\"name\":\"b\","
        "\"schema_version\":1,\"revision\":1,\"created_at\":0,\"updated_at\":0}' WHERE blueprint_id=?1",
        second.id);
    // The copy names the same member twice, and neither value is picked.
    expect_error([&] { load_blueprint_version(db(), second.id, 1); }, ErrorKind::SerializationError,
                 "Serialization error: duplicate field `name`");
    db().execute(
        "UPDATE blueprint_revisions SET document_json='{\"id\":\"x\",\"name\":\"a\",\"schema_version\":1,"
        "\"revision\":1,\"created_at\":0,\"updated_at\":0} []' WHERE blueprint_id=?1",
        second.id);
    // The object itself is complete, but the text goes on with a second value after it.
    expect_error([&] { load_blueprint_version(db(), second.id, 1); }, ErrorKind::SerializationError,
                 "Serialization error: trailing characters");
}

}  // namespace
}  // namespace vx
