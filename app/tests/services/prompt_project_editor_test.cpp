// The design document editor: ids, the changed flag, the section and diagram
// operations, requirement codes, the local ids of data-model fields and the
// three-way rebase.
#include <gtest/gtest.h>

#include <limits>

#include "common/core_exception.h"
#include "services/prompt_project_editor.h"

namespace vx::app {
namespace {

Json parseEditor(const char* text) {
    return Json::parse(text);
}

// Throws when the value is not a string, so a wrong kind fails the test instead of comparing as
// empty text.
QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// Gives the editors a clock that stands still unless a test moves it, which makes generated ids
// predictable. The clock is set on the class and not on one editor, so it is shared by every
// editor a test creates.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        PromptProjectEditor::setClock([this] { return now; });
    }
    // The clock's lambda holds this fixture's address, so it must be taken out before the fixture
    // is destroyed.
    void TearDown() override { PromptProjectEditor::setClock({}); }

    qint64 now = 1767225600000000;  // 2026-01-01 00:00:00 UTC in microseconds
};

// The first id is the ten time digits hefg8dts00 followed by the counter 0. One microsecond later
// the time ends in 01 and the counter is 1, which gives hefg8dts011. The counter belongs to the
// editor, so a second editor starts again at 0.
TEST_F(EditorTest, IdsAreTimeInBase36ThenTheCounter) {
    PromptProjectEditor editor;
    EXPECT_EQ(editor.newId("r"), "r-hefg8dts000");
    now += 1;
    EXPECT_EQ(editor.newId("r"), "r-hefg8dts011");
    // Taking an id alone does not mark the document as changed.
    EXPECT_FALSE(editor.changed());
    PromptProjectEditor other;
    EXPECT_EQ(other.newId("t"), "t-hefg8dts010");
}

// Each row applies one edit to a fresh editor and checks the flag, and where given the document.
// The flag does not simply mean that the content differs: creating an empty list leaves it off,
// while replacing the document, or passing a ready-made list to updateMap, turns it on even with
// equal content.
TEST_F(EditorTest, ChangedOnlyByARealChange) {
    struct Case {
        const char* name;
        const char* document;
        std::function<void(PromptProjectEditor&)> edit;
        bool changed;
        const char* after;  // the working document afterwards, or null
    };
    const Case cases[] = {
        {"same note text", R"({"notes":[{"id":"n1","text":"a"}]})",
         [](PromptProjectEditor& e) { e.updateMap("", "notes", "n1", "text", "a"); }, false, nullptr},
        {"new note text", R"({"notes":[{"id":"n1","text":"a"}]})",
         [](PromptProjectEditor& e) { e.updateMap("", "notes", "n1", "text", "b"); }, true,
         R"({"notes":[{"id":"n1","text":"b"}]})"},
        {"missing list made, no change", R"({})",
         [](PromptProjectEditor& e) { e.updateMap("", "mockups", "m1", "name", "x"); }, false,
         R"({"mockups":[]})"},
        {"a built list always counts", R"({"notes":[{"id":"n1","tags":["a"]}]})",
         [](PromptProjectEditor& e) { e.updateMap("", "notes", "n1", "tags", Json::array({"a"})); }, true,
         nullptr},
        {"integer equals real", R"({"notes":[{"id":"n1","created_at":3}]})",
         [](PromptProjectEditor& e) { e.updateMap("", "notes", "n1", "created_at", 3.0); }, false, nullptr},
        {"remove every match", R"({"notes":[{"id":"n1"},{"id":"n2"},{"id":"n1"}]})",
         [](PromptProjectEditor& e) { e.removeMap("", "notes", "n1"); }, true, R"({"notes":[{"id":"n2"}]})"},
        {"remove nothing", R"({"notes":[{"id":"n1"}]})",
         [](PromptProjectEditor& e) { e.removeMap("", "notes", "zz"); }, false, nullptr},
        {"strings trimmed, blanks dropped", R"({})",
         [](PromptProjectEditor& e) {
             // The blanks are trimmed first and empty entries then dropped, leaving Inter and
             // Mono. The missing section and its list are created on the way.
             e.setStrings("visual", "typography", {" Inter ", "", "Mono"});
         },
         true, R"({"visual":{"typography":["Inter","Mono"]}})"},
        {"same strings again", R"({"visual":{"typography":["Inter","Mono"]}})",
         [](PromptProjectEditor& e) {
             // The input is cleaned before it is compared, so this raw list equals the stored
             // Inter and Mono and nothing changes.
             e.setStrings("visual", "typography", {" Inter ", "", "Mono"});
         },
         false, nullptr},
        {"text section becomes a map", R"({"visual":"plain"})",
         [](PromptProjectEditor& e) { e.setString("visual", "style", "dark"); }, true,
         R"({"visual":{"style":"dark"}})"},
        {"doubled dots name the same section", R"({"a":{"b":{"k":"v"}}})",
         [](PromptProjectEditor& e) { e.setString(".a..b.", "k", "v"); }, false, nullptr},
        {"map list by element", R"({"tasks":[{"id":"t1","files":["a"]}]})",
         [](PromptProjectEditor& e) { e.setMapList("tasks", "t1", "files", {"a "}); }, false, nullptr},
        {"replace with equal content", R"({"name":"x"})",
         [](PromptProjectEditor& e) { e.replaceDocument(e.workingDocument()); }, true, R"({"name":"x"})"},
        {"palette outside the list", R"({"visual":{"palette":[{"name":"a"}]}})",
         [](PromptProjectEditor& e) {
             // The palette holds one colour, so 0 is its only index. Here 1, -1 and 3 all fall
             // outside and are ignored without an error.
             e.removePaletteColor(1);
             e.removePaletteColor(-1);
             e.updatePaletteColor(3, "name", "b");
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptProjectEditor editor(parseEditor(c.document));
        c.edit(editor);
        EXPECT_EQ(editor.changed(), c.changed);
        if (c.after) {
            EXPECT_EQ(editor.workingDocument(), parseEditor(c.after));
        }
    }
}

// Reading a missing section gives an empty list and does not create the section. The pointers from
// mapsAt lead into the working document, whereas a snapshot is a separate copy.
TEST_F(EditorTest, ReadersCreateNothingAndMapsAreLive) {
    PromptProjectEditor editor(parseEditor(R"({"requirements":[{"id":"r1","title":"a"}, 3]})"));
    EXPECT_TRUE(editor.mapsAt("data_model", "entities").isEmpty());
    EXPECT_FALSE(editor.workingDocument().contains("data_model"));
    const Json before = editor.snapshot();
    const QList<Json*> maps = editor.mapsAt("", "requirements");
    // The plain number 3 in the list is skipped, as only objects are returned.
    ASSERT_EQ(maps.size(), 1);
    (*maps[0])["title"] = "b";
    // A write through such a pointer goes past the editor, so the flag stays off although the next
    // snapshot shows the new title.
    EXPECT_FALSE(editor.changed());
    EXPECT_EQ(before["requirements"][0]["title"], "a");
    EXPECT_EQ(editor.snapshot()["requirements"][0]["title"], "b");
}

// A record that brings its own id keeps it, moved ahead of the other members. The counter still
// advances to 1, so a caller cannot take an unchanged counter as a sign that the id was supplied.
TEST_F(EditorTest, AddMapPutsTheIdFirst) {
    PromptProjectEditor editor;
    Json* record = editor.addMap("", "notes", Json{{"text", "x"}, {"id", "own"}}, "n");
    EXPECT_EQ(record->begin().key(), "id");
    EXPECT_EQ((*record)["id"], "own");
    EXPECT_EQ(editor.idCounter(), 1);
    EXPECT_TRUE(editor.changed());
}

// The next code is one above the highest number found, padded to at least three digits. Numbers
// under FR, NFR and RN count together: 2, 14 and 3 give FR-015. Codes in lower case, with trailing
// letters, without digits or not text are passed over, and so is a number too large for 64 bits.
TEST_F(EditorTest, NextRequirementCode) {
    struct Case {
        const char* codes;
        const char* next;
    };
    const Case cases[] = {
        {R"([])", "FR-001"},
        {R"(["FR-009", " FR-010 "])", "FR-011"},
        {R"(["FR-999"])", "FR-1000"},
        {R"(["FR-002", "NFR-014", "RN-003"])", "FR-015"},
        {R"(["fr-020", "FR-12a", "FR-", 7])", "FR-001"},
        {R"(["FR-99999999999999999999999"])", "FR-001"},
        // The largest 64-bit number has no successor: it is skipped.
        {R"(["FR-9223372036854775807", "FR-004"])", "FR-005"},
        {R"(["FR-9223372036854775806"])", "FR-9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        Json requirements = Json::array();
        for (const Json& code : parseEditor(c.codes))
            requirements.push_back(Json{{"id", "x"}, {"code", code}});
        PromptProjectEditor editor(Json{{"requirements", requirements}});
        EXPECT_EQ(editor.nextRequirementCode(), c.next);
    }
}

// Each new requirement sees the codes already in the document, so the second one follows the
// first.
TEST_F(EditorTest, NewRecordsHaveTheirDefaults) {
    PromptProjectEditor editor;
    EXPECT_EQ(text((*editor.addRequirement())["code"]), "FR-001");
    EXPECT_EQ(text((*editor.addRequirement())["code"]), "FR-002");
    // The two requirements took the counters 0 and 1, so the key field gets 2 and the entity 3.
    Json* entity = editor.addEntity();
    const Json& key = (*entity)["fields"][0];
    EXPECT_EQ(key["name"], "id");
    EXPECT_EQ(key["data_type"], "entero");
    EXPECT_EQ(key["key"], "primary");
    // The key field's id is taken first, so its counter is one less.
    EXPECT_TRUE(text(key["id"]).endsWith("2"));
    EXPECT_TRUE(text((*entity)["id"]).endsWith("3"));
    Json* process = editor.addProcess();
    EXPECT_EQ((*process)["pseudocode"], parseEditor(R"({"statements":[]})"));
    // addEntity created the data_model section and its entity list, since the editor started out
    // empty.
    EXPECT_EQ(editor.workingDocument()["data_model"]["entities"].size(), 1u);
}

TEST_F(EditorTest, DiagramOperations) {
    PromptProjectEditor editor(parseEditor(R"({"diagrams":[{"id":"g","nodes":[{"id":"a"},{"id":"b"}],
        "edges":[{"id":"e0","from":"b","to":"a"}]}]})"));
    // An edge from b to a already exists, but direction counts, so a to b is still a new edge.
    EXPECT_NE(editor.addDiagramEdge("g", "a", "b"), nullptr);
    const qint64 counter = editor.idCounter();
    // A repeated edge, an empty end, an edge from a node to itself and an unknown diagram all give
    // null. They are refused before an id is taken, which is why the counter must not move.
    EXPECT_EQ(editor.addDiagramEdge("g", "a", "b"), nullptr);
    EXPECT_EQ(editor.addDiagramEdge("g", "", "b"), nullptr);
    EXPECT_EQ(editor.addDiagramEdge("g", "a", "a"), nullptr);
    EXPECT_EQ(editor.addDiagramEdge("missing", "a", "b"), nullptr);
    EXPECT_EQ(editor.idCounter(), counter);

    // The node has no position yet. Moving it by zeros leaves it unchanged, and infinity and NaN
    // are refused, as JSON has no way to write them.
    PromptProjectEditor moved(parseEditor(R"({"diagrams":[{"id":"g","nodes":[{"id":"a"}]}]})"));
    moved.moveDiagramNode("g", "a", 0, 0);
    moved.moveDiagramNode("g", "a", std::numeric_limits<double>::infinity(), 1);
    moved.moveDiagramNode("g", "a", std::nan(""), 1);
    EXPECT_FALSE(moved.changed());
    moved.moveDiagramNode("g", "a", 10, 5);
    const Json& node = moved.workingDocument()["diagrams"][0]["nodes"][0];
    // The coordinates are stored as reals even when they are whole numbers such as 10.
    EXPECT_TRUE(node["x"].is_number_float());
    EXPECT_EQ(node["x"].get<double>(), 10.0);
    EXPECT_EQ(node["y"].get<double>(), 5.0);

    PromptProjectEditor removal(parseEditor(R"({"diagrams":[{"id":"g","nodes":[{"id":"a"},{"id":"b"}],
        "edges":[{"id":"e","from":"a","to":"b"}]}]})"));
    removal.removeDiagramNode("missing", "a");
    EXPECT_FALSE(removal.changed());
    // With a known diagram the flag turns on even though no node matches, unlike the unknown
    // diagram above.
    removal.removeDiagramNode("g", "zz");
    EXPECT_TRUE(removal.changed());
    // Removing a node also removes the edges that touch it, so the edge from a to b goes and only
    // node b is left.
    removal.removeDiagramNode("g", "a");
    EXPECT_EQ(removal.workingDocument()["diagrams"][0]["edges"].size(), 0u);
    EXPECT_EQ(removal.workingDocument()["diagrams"][0]["nodes"].size(), 1u);
}

// Asking for the program of a process that does not exist gives an empty one to work with, but
// adds no process. What is put into it is lost, and the next call gives an empty program again.
TEST_F(EditorTest, ProcessProgramOfAnUnknownProcessIsDetached) {
    PromptProjectEditor editor(parseEditor(R"({"processes":[]})"));
    Json program = editor.processProgram("p");
    program["statements"].push_back(1);
    EXPECT_EQ(editor.processProgram("p"), parseEditor(R"({"statements":[]})"));
    EXPECT_FALSE(editor.changed());
}

// Stored fields carry no id: the editor gives them local ones, which the
// snapshot leaves out, so field edits still find their field after a save.
TEST_F(EditorTest, StoredFieldsGetLocalIds) {
    const Json stored = parseEditor(R"({"data_model":{"entities":[{"id":"e1","name":"user","fields":[
        {"name":"id","key":"primary"},{"name":"email","key":"none"},{"name":"team","key":"none"}]}]}})");
    PromptProjectEditor editor(stored);
    // Handing out local ids while loading is not an edit, so a document that was only opened does
    // not look unsaved.
    EXPECT_FALSE(editor.changed());
    EXPECT_EQ(editor.snapshot(), stored);
    // This is a copy, so the ids read here stay at hand while the edits below change the document.
    const Json fields = editor.workingDocument()["data_model"]["entities"][0]["fields"];
    const QString email = text(fields[1]["id"]);
    EXPECT_TRUE(PromptProjectEditor::isLocalFieldId(fields[1]["id"]));
    EXPECT_NE(email, text(fields[2]["id"]));

    // Both edits and the later removal use the same local id, which has to survive the rename and
    // the snapshot in between.
    editor.updateField("e1", email, "name", "mail");
    editor.updateField("e1", email, "key", "foreign");
    const Json after = editor.snapshot()["data_model"]["entities"][0]["fields"];
    EXPECT_EQ(after[1], parseEditor(R"({"name":"mail","key":"foreign"})"));
    EXPECT_EQ(after[2], stored["data_model"]["entities"][0]["fields"][2]);
    editor.removeField("e1", email);
    EXPECT_EQ(editor.snapshot()["data_model"]["entities"][0]["fields"].size(), 2u);
    // With email gone, team moves from index 2 to index 1.
    EXPECT_EQ(editor.snapshot()["data_model"]["entities"][0]["fields"][1]["name"], "team");

    PromptProjectEditor replaced;
    replaced.replaceDocument(stored);
    EXPECT_TRUE(PromptProjectEditor::isLocalFieldId(
        replaced.workingDocument()["data_model"]["entities"][0]["fields"][0]["id"]));
    // Local ids do not draw on the counter that numbers new records.
    EXPECT_EQ(replaced.idCounter(), 0);
}

// Merges member by member against the common base: a member changed on one side takes that side's
// value, and one changed differently on both raises an error. With base name A and vision v, B
// here and w there give B and w.
TEST_F(EditorTest, Rebase) {
    struct Case {
        const char* name;
        const char* base;
        const char* mine;
        const char* theirs;
        const char* result;  // null: a conflict
        const char* conflict;
    };
    // Lists are compared whole, so changes to different parts of one list still conflict. A
    // deletion holds when the other side left the member alone, and conflicts when it was edited.
    // The order of members does not count as a change, and a null is a value, not a missing
    // member.
    const Case cases[] = {
        {"no local change takes theirs", R"({"a":1,"b":2})", R"({"b":2,"a":1})", R"({"a":1})", R"({"a":1})",
         ""},
        {"both sides merge", R"({"identity":{"name":"A","vision":"v"}})",
         R"({"identity":{"name":"B","vision":"v"}})", R"({"identity":{"name":"A","vision":"w"}})",
         R"({"identity":{"name":"B","vision":"w"}})", ""},
        {"same change kept", R"({"identity":{"name":"A"}})", R"({"identity":{"name":"C"}})",
         R"({"identity":{"name":"C"}})", R"({"identity":{"name":"C"}})", ""},
        {"different names conflict", R"({"identity":{"name":"A"}})", R"({"identity":{"name":"B"}})",
         R"({"identity":{"name":"C"}})", nullptr, "Concurrent edits: design.identity.name"},
        {"deleted here, unchanged there", R"({"notes":[1],"x":1})", R"({"x":2})",
         R"({"notes":[1],"x":1,"y":5})", R"({"x":2,"y":5})", ""},
        {"deleted there, added here", R"({"notes":[],"x":1})", R"({"notes":[1],"x":1})", R"({"x":1})",
         nullptr, "Concurrent edits: design.notes"},
        {"lists are not merged", R"({"requirements":[{"id":"a"}]})", R"({"requirements":[{"id":"a","t":1}]})",
         R"({"requirements":[{"id":"a"},{"id":"b"}]})", nullptr, "Concurrent edits: design.requirements"},
        {"null kept when both hold it", R"({"k":1,"z":0})", R"({"k":null,"z":1})", R"({"k":null,"z":0})",
         R"({"k":null,"z":1})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptProjectEditor editor(parseEditor(c.mine));
        const Json* document = &editor.workingDocument();
        if (c.result) {
            editor.rebaseDocument(parseEditor(c.base), parseEditor(c.theirs));
            EXPECT_TRUE(PromptProjectEditor::same(editor.snapshot(), parseEditor(c.result)));
            // The merge is done in place, so a reference to the working document held by a caller
            // stays valid.
            EXPECT_EQ(&editor.workingDocument(), document);
            EXPECT_FALSE(editor.changed());
        } else {
            try {
                editor.rebaseDocument(parseEditor(c.base), parseEditor(c.theirs));
                ADD_FAILURE() << "no conflict";
            } catch (const StateError& error) {
                EXPECT_EQ(error.message(), c.conflict);
            }
            // A conflict leaves the local document as it was, so no unsaved work is lost or half
            // merged.
            EXPECT_EQ(editor.workingDocument(), parseEditor(c.mine));
        }
    }
}

// Local field ids take no part in the comparison.
TEST_F(EditorTest, RebaseIgnoresLocalFieldIds) {
    const Json base =
        parseEditor(R"({"data_model":{"entities":[{"id":"e","fields":[{"name":"a"}]}]},"name":"x"})");
    PromptProjectEditor editor(base);
    editor.setString("", "name", "y");
    Json theirs = base;
    theirs["data_model"]["entities"][0]["fields"][0]["name"] = "b";
    // If those ids counted, the entity list would seem changed here as well as there, where the
    // field went from a to b, and the rebase would end in a conflict.
    editor.rebaseDocument(base, theirs);
    const Json result = editor.snapshot();
    EXPECT_EQ(result["name"], "y");
    EXPECT_EQ(result["data_model"]["entities"][0]["fields"][0], parseEditor(R"({"name":"b"})"));
    // The field taken over from theirs came without an id and is given a local one again, so it
    // can be edited after the rebase.
    EXPECT_TRUE(PromptProjectEditor::isLocalFieldId(
        editor.workingDocument()["data_model"]["entities"][0]["fields"][0]["id"]));
}

}  // namespace
}  // namespace vx::app
