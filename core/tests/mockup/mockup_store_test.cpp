// The mockup store on a fresh database: rows and versions, names, lists,
// refusals that store nothing, unreadable rows, the login sample and the
// document upgrade.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "domain/mockup/mockup_seed.h"
#include "domain/mockup/mockup_store.h"
#include "domain/project/project_store.h"
#include "domain/promptproject/promptproject_mockup_refs.h"
#include "domain/promptproject/promptproject_store.h"
#include "json/json.h"
#include "mockup/mockup_builders.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

// Runs the call and requires a CoreError with this kind and exactly this text. Exceptions of other
// types are not caught and fail the test by leaving it.
void expect_error(const std::function<void()>& call, ErrorKind kind, const std::string& message) {
    try {
        call();
        // Reached when the call returns normally. ADD_FAILURE does not end the test, so the checks
        // after a missing refusal still run and show what was stored.
        ADD_FAILURE() << "expected the error " << message;
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
        EXPECT_EQ(error.text(), message);
    }
}

// The smallest document that the tests here can store: a named root with a box of 960 by 600, the
// size of the default viewport. The root id is the same "s" on each call, which matters when one
// document's root is put inside another.
MockupDoc doc_named(std::optional<std::string> name, std::string root_name = "Pantalla") {
    MockupDoc doc;
    doc.name = std::move(name);
    doc.root.id = "s";
    doc.root.name = std::move(root_name);
    doc.root.layout = test::box(0, 0, 960, 600);
    return doc;
}

// Adds short helpers to the shared store fixture. The two counters cover the whole table, so a
// test that expects zero rows also notices one written under a wrong project or id.
class MockupStore : public test::StoreTest {
protected:
    // Inserts a new project on each call. Two calls in one test give two separate projects,
    // although both are named "P".
    std::string project() { return create_project(db(), "P", "", "").id; }
    std::int64_t mockups() { return count("SELECT COUNT(*) FROM mockups"); }
    std::int64_t versions() { return count("SELECT COUNT(*) FROM mockup_versions"); }
    // Returns the first column of the row that the query yields. Queries without a WHERE rely on
    // the table holding a single row at that point.
    std::string text_of(const std::string& sql) {
        return db().query_row(sql, [](const Row& row) { return row.text(0); });
    }
};

// Follows one mockup through a create and two saves, then checks the row, the list of versions and
// the documents kept for them.
TEST_F(MockupStore, CreateAndSavesKeepEveryRevision) {
    const std::string project_id = project();
    const Mockup created = create_mockup(db(), project_id, "bp-1", doc_named("Login"));
    EXPECT_EQ(created.project_id, project_id);
    EXPECT_EQ(created.blueprint_id, "bp-1");
    EXPECT_EQ(created.name, "Login");
    EXPECT_EQ(created.revision, 1);
    EXPECT_EQ(created.schema_version, 2);
    EXPECT_EQ(created.status, MockupStatus::Draft);
    EXPECT_EQ(created.created_at, created.updated_at);
    EXPECT_FALSE(created.approved_revision || created.screen_node_id);

    MockupDoc changed = doc_named("Login 2");
    // The screen link is part of the document, and the record returned by a save must show it as
    // well.
    changed.screen_node_id = "node-7";
    const Mockup second = save_mockup(db(), created.id, changed, "first edit");
    // The same document again, with an empty summary. It still makes revision 3, since a save is
    // not skipped for lack of changes.
    const Mockup third = save_mockup(db(), created.id, changed, "");
    EXPECT_EQ(second.revision, 2);
    EXPECT_EQ(third.revision, 3);
    // Saving moved the status from Draft to Modified. The creation time and the blueprint, which
    // the document does not carry, stay as they were.
    EXPECT_EQ(third.status, MockupStatus::Modified);
    EXPECT_EQ(third.screen_node_id, "node-7");
    EXPECT_EQ(third.name, "Login 2");
    EXPECT_EQ(third.created_at, created.created_at);
    EXPECT_EQ(third.blueprint_id, "bp-1");

    // Versions are listed from the newest to the oldest. The times come from the clock, so they
    // are taken from the returned records: a version's time equals the updated_at of the save that
    // made it. The first version gets the summary "Created" from the store.
    EXPECT_EQ(json::write_compact_sorted(mockup_versions_to_value(list_mockup_versions(db(), created.id))),
              R"([{"created_at":)" + std::to_string(third.updated_at) + R"(,"revision":3,"summary":""},)" +
                  R"({"created_at":)" + std::to_string(second.updated_at) +
                  R"(,"revision":2,"summary":"first edit"},)" + R"({"created_at":)" +
                  std::to_string(created.created_at) + R"(,"revision":1,"summary":"Created"}])");
    // Each version keeps its own document.
    EXPECT_EQ(text_of("SELECT document_json FROM mockup_versions WHERE revision=1"),
              mockup_doc_to_json(doc_named("Login")));
    // The mockups row holds the latest document, while revision 1 above still has the text it was
    // created with.
    EXPECT_EQ(text_of("SELECT document_json FROM mockups"), mockup_doc_to_json(changed));
}

// Covers how the row's name is chosen, then compares the two ways of writing a mockup as a reply.
TEST_F(MockupStore, StoredNameAndReply) {
    // An absent, empty or blank name falls back to the root's name, "Pantalla". A name with other
    // characters is stored untouched, including the spaces around it.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "Pantalla"},
        {"   ", "Pantalla"},
        {"", "Pantalla"},
        {"  Con espacios ", "  Con espacios "}};
    for (const auto& [name, stored] : cases) {
        // An empty project id is accepted and means no project, unlike an unknown id, which is
        // refused.
        const Mockup mockup = create_mockup(db(), "", "", doc_named(name));
        EXPECT_EQ(mockup.name, stored);
        // The document keeps its own name; the reply carries the row's.
        EXPECT_EQ(
            mockup_doc_from_json(text_of("SELECT document_json FROM mockups WHERE id='" + mockup.id + "'"))
                .name,
            name);
    }
    const Mockup mockup = create_mockup(db(), "", "", doc_named("N"));
    std::string reply;
    write_mockup_reply(reply, mockup);
    // The direct writer has to give the same bytes as building the value and writing it with
    // sorted keys. A field added to one of them must be added to the other.
    EXPECT_EQ(reply, json::write_compact_sorted(mockup_record_to_value(mockup)));
    const json::Value value = json::parse_text(reply);
    EXPECT_TRUE(value["approved_revision"].is_null());
    EXPECT_EQ(value["status"], "draft");
    EXPECT_TRUE(value["screen_node_id"].is_null());
    // Fixes the number of members in the reply, so a field that is added or lost is noticed here.
    EXPECT_EQ(value.size(), 14u);
    // In the reply the keys are sorted, so "children" opens the root. The stored text keeps the
    // record's own order and opens it with "id".
    EXPECT_TRUE(reply.find(R"("root":{"children":[],)") != std::string::npos);
    EXPECT_TRUE(text_of("SELECT document_json FROM mockups WHERE id='" + mockup.id + "'")
                    .find(R"("root":{"id":"s",)") != std::string::npos);
}

// Each refused call must leave both tables as they were. The counts are taken after the whole
// series, so one row left behind by one of the calls is enough to fail.
TEST_F(MockupStore, RefusalsStoreNothing) {
    expect_error([&] { create_mockup(db(), "no-such", "", doc_named("A")); }, ErrorKind::NotFound,
                 "Project not found");
    // The root's name is a single space. A blank name counts as missing.
    expect_error([&] { create_mockup(db(), "", "", doc_named("A", " ")); }, ErrorKind::InvalidArgument,
                 "The mockup is not valid: El mockup necesita un nombre");
    // The viewport and the kind of the root are both changed, and the refusal carries one message,
    // the one about the viewport.
    MockupDoc two_errors = doc_named("A");
    two_errors.viewport.width = 0;
    two_errors.root.kind = VisualKind::Card;
    expect_error([&] { create_mockup(db(), "", "", two_errors); }, ErrorKind::InvalidArgument,
                 "The mockup is not valid: El viewport debe tener ancho y alto positivos");
    // A link that is present must be a string with something in it. Null is refused like the
    // number 5 and is not taken as "no link"; a document without a link leaves the property out.
    for (const char* link : {R"("")", R"("  ")", "5", "null"}) {
        MockupDoc linked = doc_named("A");
        linked.root.props["prompt_project_id"] = json::parse_text(link);
        // The link function is passed as the last argument and runs as part of the create. Its
        // exception refuses the create as a whole, which the zero counts below confirm.
        expect_error([&] { create_mockup(db(), "", "", linked, link_mockup_to_prompt_project); },
                     ErrorKind::InvalidArgument, "prompt_project_id must be a non-empty string");
    }
    EXPECT_EQ(mockups(), 0);
    EXPECT_EQ(versions(), 0);

    // Only warnings never refuse.
    MockupDoc warned = doc_named("A");
    // A colour that is not in the expected form yields a warning, and the create that follows
    // succeeds.
    warned.root.style.fill = "red";
    const Mockup stored = create_mockup(db(), "", "", warned);
    MockupDoc invalid = warned;
    // Both roots come from doc_named and have the id "s", so the tree now holds that id twice.
    invalid.root.children.push_back(doc_named("B").root);
    expect_error([&] { save_mockup(db(), stored.id, invalid, "x"); }, ErrorKind::InvalidArgument,
                 "The mockup is not valid: Id de componente duplicado: s");
    // The document is acceptable here, so the refusal comes from the unknown id alone.
    expect_error([&] { save_mockup(db(), "missing", warned, "x"); }, ErrorKind::NotFound,
                 "Mockup not found: missing");
    expect_error([&] { get_mockup(db(), "missing"); }, ErrorKind::NotFound, "Mockup not found: missing");
    expect_error([&] { delete_mockup(db(), "missing"); }, ErrorKind::NotFound, "Mockup not found: missing");
    // After the refused save the mockup is still at revision 1, and its creation is the one
    // version on record.
    EXPECT_EQ(get_mockup(db(), stored.id).revision, 1);
    EXPECT_EQ(versions(), 1);
}

// Covers the filter by project, the order, the shape of a summary, the reading of status words and
// the cap on the list.
TEST_F(MockupStore, ListsAndStatuses) {
    const std::string a = project();
    const std::string b = project();
    const Mockup first = create_mockup(db(), a, "", doc_named("1"));
    create_mockup(db(), b, "", doc_named("2"));
    // Both mockups may have been created within the same clock tick. Moving the first 100 ahead
    // makes the order certain and puts the older one on top, which shows that the list sorts by
    // the last update.
    db().execute("UPDATE mockups SET updated_at=updated_at+100 WHERE id=?1", first.id);
    // An empty project id selects mockups of all projects. An unknown id gives an empty list and
    // no error.
    const auto all = list_mockups(db(), "");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, first.id);
    ASSERT_EQ(list_mockups(db(), b).size(), 1u);
    EXPECT_EQ(list_mockups(db(), b)[0].name, "2");
    EXPECT_TRUE(list_mockups(db(), "nobody").empty());
    // A summary leaves out the document. The record in first was read before the UPDATE, hence the
    // 100 added to its time.
    EXPECT_EQ(json::write_compact_sorted(list_mockup_summaries_to_json({all[0]})),
              R"([{"blueprint_id":"","id":")" + first.id + R"(","name":"1","project_id":")" + a +
                  R"(","revision":1,"screen_node_id":null,"status":"draft","updated_at":)" +
                  std::to_string(first.updated_at + 100) + "}]");

    // Status words are matched with their case, and a word that is not known reads as Draft. So
    // "approved" gives Approved, while "Approved" and "whatever" give Draft.
    const std::pair<const char*, MockupStatus> statuses[] = {
        {"approved", MockupStatus::Approved}, {"superseded", MockupStatus::Superseded},
        {"Approved", MockupStatus::Draft},    {"whatever", MockupStatus::Draft},
        {"modified", MockupStatus::Modified}, {"proposed", MockupStatus::Proposed},
        {"rejected", MockupStatus::Rejected}};
    for (const auto& [word, status] : statuses) {
        // Written with plain SQL, because the point is how a word already in the table is read.
        // The single read and the list must agree on it.
        db().execute("UPDATE mockups SET status=?1 WHERE id=?2", word, first.id);
        EXPECT_EQ(get_mockup(db(), first.id).status, status) << word;
        EXPECT_EQ(list_mockups(db(), a)[0].status, status) << word;
    }

    // One transaction around the inserts spares a commit per row.
    db().execute("BEGIN");
    for (int i = 0; i < 205; ++i) {
        // The document '{}' has no root and could not be read as a mockup. The list must still
        // work, so it may not depend on reading the documents.
        db().execute(
            "INSERT INTO mockups(id,name,document_json,created_at,updated_at) VALUES(?1,'n','{}',0,?2)",
            "bulk-" + std::to_string(i), i);
    }
    db().execute("COMMIT");
    // With the two mockups from above the table has 207 rows, and the list stops at 200.
    EXPECT_EQ(list_mockups(db(), "").size(), 200u);
    EXPECT_TRUE(list_mockup_versions(db(), "never").empty());
}

// A row whose document cannot be read must not become stuck: saving a new document over it and
// deleting it both have to work without reading the old text.
TEST_F(MockupStore, AnUnreadableRowCanBeDeletedOrSavedOver) {
    const Mockup broken = create_mockup(db(), "", "", doc_named("A"));
    const Mockup other = create_mockup(db(), "", "", doc_named("B"));
    // The text breaks off after its eighth character, which is where the error below says the
    // value is missing.
    db().execute("UPDATE mockups SET document_json='{\"root\":' WHERE id IN (?1,?2)", broken.id, other.id);
    expect_error([&] { get_mockup(db(), broken.id); }, ErrorKind::InvalidArgument,
                 "corrupt mockup document: EOF while parsing a value at line 1 column 8");

    // The revision goes on from the row's own number, 1, to 2. The repair is an ordinary save and
    // does not restart the history.
    const Mockup repaired = save_mockup(db(), broken.id, doc_named("A2"), "repair");
    EXPECT_EQ(repaired.revision, 2);
    EXPECT_EQ(get_mockup(db(), broken.id).name, "A2");

    delete_mockup(db(), other.id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM mockups WHERE id='" + other.id + "'"), 0);
    // The versions go together with their mockup, so no history is left under an id that no longer
    // exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM mockup_versions WHERE mockup_id='" + other.id + "'"), 0);
    EXPECT_TRUE(list_mockup_versions(db(), other.id).empty());
    EXPECT_EQ(mockups(), 1);
}

// Seeding looks for a mockup with the sample's name in the same project and returns it if there is
// one. The created flag tells the caller which of the two happened.
TEST_F(MockupStore, LoginSample) {
    const std::string project_id = project();
    const SeededMockup first = seed_login_mockup(db(), project_id);
    EXPECT_TRUE(first.created);
    const SeededMockup again = seed_login_mockup(db(), project_id);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.mockup.id, first.mockup.id);
    EXPECT_EQ(mockups(), 1);

    const Mockup& m = first.mockup;
    EXPECT_EQ(m.name, "Inicio de sesión");
    EXPECT_EQ(m.revision, 1);
    EXPECT_FALSE(m.screen_node_id);
    EXPECT_EQ(m.tokens, MockupThemeTokens{});
    EXPECT_EQ(m.viewport, (MockupViewport{960, 600}));
    EXPECT_EQ(m.root.id, "v-screen");
    EXPECT_EQ(m.root.style.fill, "#16181D");
    // The next line indexes the list, so a wrong number of children has to stop the test here.
    ASSERT_EQ(m.root.children.size(), 1u);
    const VisualNode& panel = m.root.children[0];
    // The panel is centred in the 960 by 600 viewport: (960 - 360) / 2 = 300 and (600 - 408) / 2 =
    // 96.
    EXPECT_EQ(panel.layout, test::box(300, 96, 360, 408));
    EXPECT_EQ(panel.style, (MockupStyle{"#1E2128", "#313641", 1, 16, 1}));
    // Joins the ids into one string, so a single comparison covers which children exist and their
    // order. Each id is followed by a space, including the last.
    std::string ids;
    for (const VisualNode& child : panel.children) {
        ids += child.id + " ";
        EXPECT_TRUE(child.children.empty() && child.props.empty() && !child.functional && child.visible);
        EXPECT_EQ(child.detail, VisualDetail::Precise);
    }
    // The indices used below depend on this order: 0 is the title, 3 the email input, 6 the button
    // and 7 the link.
    EXPECT_EQ(ids,
              "v-title v-subtitle v-label-email v-input-email v-label-pass v-input-pass v-button v-link ");
    EXPECT_EQ(*panel.children[0].text, test::text_record("Bienvenido a Vermilux", 22, 700, "#E6E8EC"));
    EXPECT_FALSE(panel.children[3].text);
    EXPECT_EQ(panel.children[3].style, (MockupStyle{"#16181D", "#3D434F", 1, 8, 1}));
    // The button has no border colour. That is an absent value, not an empty string.
    EXPECT_EQ(panel.children[6].style, (MockupStyle{"#2DD4BF", std::nullopt, 0, 8, 1}));
    EXPECT_EQ(*panel.children[7].text, test::text_record("¿Olvidaste tu contraseña?", 11.5, 500, "#3E7CA6"));
    EXPECT_EQ(panel.children[7].layout, test::box(32, 342, 296, 20));

    // Without a project, and after a rename, a new sample is made; of two
    // with the name, the oldest is returned.
    const SeededMockup loose = seed_login_mockup(db(), "");
    EXPECT_TRUE(loose.created);
    EXPECT_EQ(loose.mockup.project_id, "");
    EXPECT_EQ(seed_login_mockup(db(), "").mockup.id, loose.mockup.id);
    // Saving another document changes the row's name, so the lookup no longer finds this mockup
    // and the next call makes a new one.
    save_mockup(db(), first.mockup.id, doc_named("Otro"), "");
    const SeededMockup renewed = seed_login_mockup(db(), project_id);
    EXPECT_TRUE(renewed.created);
    // Gives the first mockup its sample name back, so the project now has two that match.
    save_mockup(db(), first.mockup.id, login_mockup_document(), "");
    // Sets the first mockup's creation time to 0, so it is the oldest even if both were made in
    // the same clock tick.
    db().execute("UPDATE mockups SET created_at=0 WHERE id=?1", first.mockup.id);
    EXPECT_EQ(seed_login_mockup(db(), project_id).mockup.id, first.mockup.id);

    expect_error([&] { seed_login_mockup(db(), "nope"); }, ErrorKind::NotFound, "Project not found");
}

// Takes rows of schema version 1 to version 2. Of the layout modes, the root's is reset to
// Absolute and the child's is kept.
TEST_F(MockupStore, DocumentUpgrade) {
    MockupDoc old = doc_named("Old");
    old.root.layout.mode = LayoutMode::Row;
    VisualNode child = doc_named("", "C").root;
    // The child is borrowed from another document's root and would otherwise share the id "s" with
    // its parent.
    child.id = "c";
    child.layout.mode = LayoutMode::Grid;
    old.root.children.push_back(child);
    // Kept as text because it is stored twice, in the row and in its version, and compared again
    // after the upgrade.
    const std::string old_text = mockup_doc_to_json(old);
    // Three rows with different fates: 'old' is readable and at version 1, 'bad' is at version 1
    // but its root is a number, and 'new' has the same unreadable document but is already at
    // version 2.
    db().execute(
        "INSERT INTO mockups(id,name,schema_version,revision,status,document_json,created_at,updated_at) "
        "VALUES('old','Old',1,4,'approved',?1,10,20),('bad','Bad',1,1,'draft','{\"root\":5}',10,20),"
        "('new','New',2,1,'draft','{\"root\":5}',10,20)",
        old_text);
    db().execute(
        "INSERT INTO mockup_versions(id,mockup_id,revision,document_json,created_at) "
        "VALUES('v','old',4,?1,10)",
        old_text);

    // The result counts the rows that were upgraded. The unreadable one is passed over without an
    // exception and does not keep the others from being done.
    EXPECT_EQ(migrate_mockup_documents(db()), 1);
    const Mockup upgraded = get_mockup(db(), "old");
    EXPECT_EQ(upgraded.schema_version, 2);
    EXPECT_EQ(upgraded.root.layout.mode, LayoutMode::Absolute);
    EXPECT_EQ(upgraded.root.children[0].layout.mode, LayoutMode::Grid);
    // The upgrade is not an edit: revision, update time and status stay as they were inserted.
    EXPECT_EQ(upgraded.revision, 4);
    EXPECT_EQ(upgraded.updated_at, 20);
    EXPECT_EQ(upgraded.status, MockupStatus::Approved);
    // The history is left alone, so the version still has the text from before the upgrade.
    EXPECT_EQ(text_of("SELECT document_json FROM mockup_versions WHERE id='v'"), old_text);
    // The unreadable row keeps its old schema version and its text, byte for byte.
    EXPECT_EQ(count("SELECT schema_version FROM mockups WHERE id='bad'"), 1);
    EXPECT_EQ(text_of("SELECT document_json FROM mockups WHERE id='bad'"), "{\"root\":5}");
    // Nothing left to do the second time; the unreadable row is tried again.
    EXPECT_EQ(migrate_mockup_documents(db()), 0);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A mockup whose root names a prompt project keeps that project's reference
// list in step: added on create, renamed on save, unchanged saves write nothing.
TEST_F(MockupStore, PromptProjectLinkFollowsTheDocument) {
    // The link function runs with each create and save below. The revision of the prompt project
    // is what shows whether it wrote something.
    const std::string project_id = project();
    const PromptProject linked_to = create_prompt_project(db(), project_id, "Diseño", std::nullopt);
    // Builds a document that names the prompt project in its root's properties. The root is called
    // "Inicio", and that name becomes the screen of the reference.
    auto linked = [&](const std::string& name) {
        MockupDoc doc = doc_named(name, "Inicio");
        doc.root.props["prompt_project_id"] = linked_to.id;
        return doc;
    };
    // The fixture's count helper serves here to read a single number from a query, not to count
    // rows.
    auto revision = [&] {
        return count("SELECT revision FROM prompt_projects WHERE id='" + linked_to.id + "'");
    };

    const Mockup created =
        create_mockup(db(), project_id, "", linked("Login"), link_mockup_to_prompt_project);
    EXPECT_EQ(load_prompt_project(db(), linked_to.id).mockups,
              (std::vector<MockupRef>{{created.id, "Login", "Inicio", ""}}));
    // Creating the prompt project made revision 1, and adding the reference saved it again as
    // revision 2.
    EXPECT_EQ(revision(), 2);

    // Screen and notes written in the prompt project stay; only the name follows.
    PromptProject edited = load_prompt_project(db(), linked_to.id);
    // Differs from the root's name on purpose. If a later save took the screen from the document
    // again, "Inicio" would come back.
    edited.mockups[0].screen = "Portada";
    edited.mockups[0].notes = "n";
    save_prompt_project(db(), linked_to.id, edited, "edit");
    save_mockup(db(), created.id, linked("Login"), "same name", link_mockup_to_prompt_project);
    // The edit above made revision 3. Saving the mockup under the same name adds none, so the
    // prompt project's history does not grow with each save of the mockup.
    EXPECT_EQ(revision(), 3);
    save_mockup(db(), created.id, linked("Acceso"), "renamed", link_mockup_to_prompt_project);
    EXPECT_EQ(load_prompt_project(db(), linked_to.id).mockups,
              (std::vector<MockupRef>{{created.id, "Acceso", "Portada", "n"}}));
    // The rename wrote the reference list once more, and that version carries the summary given by
    // the link function.
    EXPECT_EQ(revision(), 4);
    EXPECT_EQ(text_of("SELECT summary FROM prompt_project_versions WHERE prompt_project_id='" + linked_to.id +
                      "' ORDER BY revision DESC LIMIT 1"),
              "Mockup reference");
}

TEST_F(MockupStore, PromptProjectLinkRefusalsStoreNothing) {
    const std::string project_id = project();
    // This prompt project lives in a second project, "Q", so linking it from a mockup of the first
    // one crosses projects.
    const PromptProject other =
        create_prompt_project(db(), create_project(db(), "Q", "", "").id, "Q", std::nullopt);
    MockupDoc doc = doc_named("A");
    doc.root.props["prompt_project_id"] = other.id;
    expect_error([&] { create_mockup(db(), project_id, "", doc, link_mockup_to_prompt_project); },
                 ErrorKind::InvalidArgument, "Mockup and PromptProject must belong to the same project");
    // The same document now names a prompt project that does not exist. The kind becomes NotFound,
    // where the mismatch above was an invalid argument.
    doc.root.props["prompt_project_id"] = "ghost";
    expect_error([&] { create_mockup(db(), project_id, "", doc, link_mockup_to_prompt_project); },
                 ErrorKind::NotFound, "PromptProject no encontrado: ghost");
    EXPECT_EQ(mockups(), 0);
    EXPECT_EQ(versions(), 0);

    // A refused save leaves the stored mockup at its revision.
    const Mockup stored = create_mockup(db(), project_id, "", doc_named("A"));
    doc.root.props["prompt_project_id"] = other.id;
    expect_error([&] { save_mockup(db(), stored.id, doc, "x", link_mockup_to_prompt_project); },
                 ErrorKind::InvalidArgument, "Mockup and PromptProject must belong to the same project");
    EXPECT_EQ(get_mockup(db(), stored.id).revision, 1);
    // Neither side changed: the mockup is still at revision 1, and so is the prompt project it
    // tried to name.
    EXPECT_EQ(load_prompt_project(db(), other.id).revision, 1);
}

}  // namespace
}  // namespace vx
