// The mockups screen's state against the real core on a temporary database,
// with a host whose dialogs the tests answer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "state/mockups_view_state.h"
#include "support/await_open.h"
#include "support/test_support.h"
#include "ui/common/unsaved_guard.h"

namespace vx::app {
namespace {

using testing::realCorePath;

// Drives a MockupsViewState through its own calls and compares what it holds in memory with what
// the core has stored. The fixture opens project A with no design documents in it, then builds the
// state on top of the app; the scripted host returns preset answers and records each question, so
// a test sets an answer, makes a call and reads both sides. Creating a mockup stores revision 1,
// edits stay in memory and mark it dirty, and a save stores the next revision. A change of project
// or a request from another screen reaches the state through update().
class MockupsScriptedHost : public MockupsHost {
public:
    bool shown() const override { return isShown; }
    // Counts the question before answering, so that a test can also prove that none was asked.
    // With save, the answer is the callback's own result: a save that fails keeps the user where
    // they are.
    bool guardLeave(const std::function<bool()>& save) override {
        ++guards;
        switch (choice) {
        case UnsavedChoice::save:
            return save();
        case UnsavedChoice::discard:
            return true;
        case UnsavedChoice::cancel:
            return false;
        }
        // A value outside the three cases refuses to leave, which keeps the edits.
        return false;
    }
    bool confirmDelete(const QString& name) override {
        deleteAsked = name;
        return deleteAnswer;
    }
    // Keeps the options it was given, so that a test can count them, and returns the preset
    // answer; an unset one means that no design was chosen.
    std::optional<QString> chooseDesign(const QList<PromptProjectSummary>& options) override {
        offered = options;
        return designAnswer;
    }
    void showMessage(const QString& message) override { messages.append(message); }

    bool isShown = true;
    // With cancel as the default, a test that leaves a dirty mockup without setting a choice stays
    // on it.
    UnsavedChoice choice = UnsavedChoice::cancel;
    int guards = 0;
    bool deleteAnswer = true;
    QString deleteAsked;
    std::optional<QString> designAnswer;
    QList<PromptProjectSummary> offered;
    QStringList messages;
};

class MockupsStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(realCorePath());
        app = std::make_unique<AppState>(core.get(), nullptr, nullptr, nullptr);
        app->init(folder.filePath(QStringLiteral("vermilux.db")));
        ASSERT_FALSE(app->startupError());
        projectA = core->createProject(QStringLiteral("Tienda"), QString()).id;
        projectB = core->createProject(QStringLiteral("Agenda"), QString()).id;
        // The tests choose how many design documents the project has (opening
        // a project may create its first one).
        app->openProject(projectA);
        // The wait comes before the clean-up, so that a design created while the project opens is
        // already in the list to be deleted.
        vx::app::testing::awaitOpen(*app);
        for (const PromptProjectSummary& design : core->listPromptProjects(projectA))
            core->deletePromptProject(design.id);
        state = std::make_unique<MockupsViewState>(app.get(), &host);
        // The lambda reads now at each call, so a test moves the clock by changing the field and
        // the next node id follows it.
        state->setClock([this] { return now; });
        state->firstShow();
    }

    // Dereferences current() without a check, so a mockup has to be open when a test calls it.
    const VisualNode& root() { return state->current()->document.root; }
    void settle() { QCoreApplication::processEvents(); }

    // Members are destroyed in reverse order: the state goes before the host and the app it points
    // to, the app before the core, and the folder with the database last. Moving a declaration can
    // leave one of them with a dangling pointer.
    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<AppState> app;
    MockupsScriptedHost host;
    std::unique_ptr<MockupsViewState> state;
    QString projectA, projectB;
    qint64 now = 1700000000000000;
};

TEST_F(MockupsStateTest, BlankAndExampleScreens) {
    EXPECT_TRUE(state->mockups().isEmpty());
    EXPECT_FALSE(state->current());
    state->_create(false);
    ASSERT_TRUE(state->current());
    EXPECT_EQ(state->current()->document.name, QStringLiteral("New screen"));
    EXPECT_EQ(root().name, QStringLiteral("New screen"));
    // The root has a fixed id, unlike added nodes, whose ids come from the clock; it is also what
    // is selected after a screen is created.
    EXPECT_EQ(root().id, QStringLiteral("v-screen"));
    EXPECT_EQ(state->selectedId(), QStringLiteral("v-screen"));
    EXPECT_EQ(state->mockups().size(), 1);

    state->_seed();
    ASSERT_TRUE(state->current());
    const QString login = state->current()->id;

    EXPECT_EQ(state->current()->name, QStringLiteral("Inicio de sesión"));
    EXPECT_EQ(state->mockups().size(), 2);
    // Again: the existing example opens; no row is added, nothing is saved.
    state->_create(false);
    state->_seed();
    EXPECT_EQ(state->current()->id, login);
    EXPECT_EQ(state->current()->revision, 1);
    // Two blank screens and one example make three; a second example would make four.
    EXPECT_EQ(state->mockups().size(), 3);
    EXPECT_FALSE(state->dirty());
}

TEST_F(MockupsStateTest, AddingNodes) {
    state->_create(false);
    // A non-container selection adds to the root.
    state->_addNode(VisualKind::text, QStringLiteral("Text"));
    const QString text = *state->selectedId();
    // The id is "v-" followed by the clock's value. The clock stands still here, so the next node
    // collides with this id and needs a suffix.
    EXPECT_EQ(text, QStringLiteral("v-1700000000000000"));
    // The same microsecond again gets "-1".
    state->_addNode(VisualKind::card, QStringLiteral("Card"));
    const QString card = *state->selectedId();
    EXPECT_EQ(card, QStringLiteral("v-1700000000000000-1"));
    // The card is a sibling of the text, because the text was selected when the card was added and
    // cannot hold children.
    ASSERT_EQ(root().children.size(), 2u);
    EXPECT_EQ(root().children[1].layout.w, 280);
    EXPECT_EQ(root().children[1].layout.h, 180);
    EXPECT_EQ(root().children[1].style.radius, 12);
    EXPECT_TRUE(state->dirty());
    // With the card selected, new nodes go inside it, cascading.
    for (int i = 0; i < 9; ++i) {
        ++now;
        state->_addNode(VisualKind::table, QStringLiteral("Table"));
        // Adding a node selects it, so the card is selected again before the next table is added.
        state->_select(card);
    }
    const VisualNode& inside = root().children[1];
    ASSERT_EQ(inside.children.size(), 9u);
    EXPECT_EQ(inside.children[0].layout.x, 40);
    EXPECT_EQ(inside.children[1].layout.x, 64);
    // With six siblings before it, x starts again at 40, while y starts again only with the ninth
    // node.
    EXPECT_EQ(inside.children[6].layout.x, 40);  // the seventh
    EXPECT_EQ(inside.children[8].layout.y, 40);  // the ninth
    EXPECT_EQ(inside.children[0].layout.w, 520);
    EXPECT_EQ(inside.children[0].props["columns"].size(), 3u);
    EXPECT_EQ(inside.children[0].style.fill, QStringLiteral("#16181D"));
    // With the text node selected, the next goes to the root.
    state->_select(text);
    state->_addNode(VisualKind::button, QStringLiteral("Button"));
    // Text, card and button: the nine tables are children of the card and do not count here.
    EXPECT_EQ(root().children.size(), 3u);
    const VisualNode& button = root().children[2];
    ASSERT_TRUE(button.text);
    EXPECT_EQ(button.text->value, QStringLiteral("Button"));
    EXPECT_EQ(button.text->weight, 700);
    EXPECT_EQ(button.text->color, QStringLiteral("#06251F"));
}

TEST_F(MockupsStateTest, DeletingAndMovingNodes) {
    state->_create(false);
    state->_addNode(VisualKind::panel, QStringLiteral("Panel"));
    const QString panel = *state->selectedId();
    ++now;
    state->_addNode(VisualKind::text, QStringLiteral("Text"));
    const QString text = *state->selectedId();
    // The point is an offset, not a position. The text starts at (40, 40) as the first child of
    // the panel, so it ends at 45.5 and -20; a fraction and a negative result are both kept.
    state->moveNode(text, QPointF(5.5, -60));
    const VisualNode* moved = state->selected();
    EXPECT_DOUBLE_EQ(moved->layout.x, 45.5);
    EXPECT_DOUBLE_EQ(moved->layout.y, -20);
    // The root stays where it is and cannot be deleted.
    state->moveNode(QStringLiteral("v-screen"), QPointF(10, 10));
    EXPECT_EQ(root().layout.x, 0);
    state->_select(QStringLiteral("v-screen"));
    state->_deleteNode();
    // The panel is still there: the refused deletion of the root took no child with it.
    EXPECT_EQ(root().children.size(), 1u);
    state->_select(text);
    state->_deleteNode();
    // After a deletion the selection goes to the root, not to the panel that held the node.
    EXPECT_EQ(state->selectedId(), QStringLiteral("v-screen"));
    EXPECT_EQ(root().children[0].id, panel);
    EXPECT_TRUE(root().children[0].children.empty());
}

TEST_F(MockupsStateTest, SaveStoresARevision) {
    state->_create(false);
    state->_addNode(VisualKind::button, QStringLiteral("Button"));
    const QString button = *state->selectedId();
    ASSERT_TRUE(state->_save());
    EXPECT_FALSE(state->dirty());
    // Creating the screen stored revision 1, so the first save gives 2, and the core lists two
    // versions below.
    EXPECT_EQ(state->current()->revision, 2);
    EXPECT_EQ(host.messages.last(), QStringLiteral("Mockup saved (revision 2)"));
    EXPECT_EQ(state->selectedId(), button);  // the selection survives the save
    const Json versions =
        core->call(QStringLiteral("mockup.versions"), Json{{"mockup_id", toStdString(state->current()->id)}});
    ASSERT_TRUE(versions.is_array());
    ASSERT_EQ(versions.size(), 2u);
    bool manual = false;
    // Searches the whole dump of each version, so the check does not depend on which field holds
    // the note.
    for (const Json& version : versions)
        manual = manual || version.dump().find("Canvas: manual edit") != std::string::npos;
    EXPECT_TRUE(manual);
}

TEST_F(MockupsStateTest, TheGuardOnOpeningAnother) {
    state->_create(false);
    const QString first = state->current()->id;
    state->_seed();
    const QString login = state->current()->id;
    state->_addNode(VisualKind::text, QStringLiteral("Text"));

    host.choice = UnsavedChoice::cancel;
    // The example is dirty since the text was added, so opening another mockup asks first, and
    // cancel leaves both the mockup and its edits in place.
    state->_open(first);
    EXPECT_EQ(state->current()->id, login);
    EXPECT_TRUE(state->dirty());

    // A save that the core refuses keeps the mockup open, dirty, with the error.
    host.choice = UnsavedChoice::save;
    // The added text is still selected; the edit below has to reach the root, whose name is
    // changed together with the document's.
    state->_select(QStringLiteral("v-screen"));
    state->editSelected([](VisualNode& n, MockupDoc& d, bool) {
        n.name = QStringLiteral("   ");
        d.name = QStringLiteral("   ");
    });
    state->_open(first);
    EXPECT_EQ(state->current()->id, login);
    EXPECT_TRUE(state->dirty());
    ASSERT_EQ(state->errors().size(), 1);
    EXPECT_EQ(state->errors()[0].message,
              QStringLiteral(
                  "CoreException(invalid_argument): The mockup is not valid: El mockup necesita un nombre"));
    EXPECT_EQ(state->errors()[0].severity, QStringLiteral("error"));

    // Save stores the edits (revision + 1), then opens the other.
    state->editSelected([](VisualNode& n, MockupDoc& d, bool) {
        n.name = QStringLiteral("Acceso");
        d.name = QStringLiteral("Acceso");
    });
    state->_open(first);
    EXPECT_EQ(state->current()->id, first);
    // Revision 1 plus one successful save: the refused attempt before it stored nothing.
    EXPECT_EQ(core->getMockup(login).revision, 2);

    // Discard drops the edits: the store still has the old document.
    state->_addNode(VisualKind::text, QStringLiteral("Text"));
    host.choice = UnsavedChoice::discard;
    state->_open(login);
    EXPECT_EQ(state->current()->id, login);
    EXPECT_FALSE(state->dirty());
    // Reads the core rather than the state, which shows that the discarded text never reached the
    // store.
    EXPECT_TRUE(core->getMockup(first).document.root.children.empty());
    // The open one's row again: nothing happens, no question.
    const int asked = host.guards;
    state->_open(login);
    EXPECT_EQ(host.guards, asked);
}

TEST_F(MockupsStateTest, LinkingToADesign) {
    // Without a prompt project: the message, nothing linked.
    state->_create(false);
    state->_linkToScreen();
    EXPECT_EQ(host.messages.last(), QStringLiteral("Create the project design in Architecture first."));
    EXPECT_FALSE(state->current()->document.promptProjectId());
    // With exactly one, a new blank screen is linked at once and a first save links an unlinked one.
    const PromptProject one = core->createPromptProject(QStringLiteral("Diseño"), projectA);
    state->_create(false);
    EXPECT_EQ(state->current()->document.promptProjectId(), one.id);
    ASSERT_EQ(state->mockups().size(), 2);
    // The older screen is last in the list; it was created before any design existed and so has no
    // link yet.
    const QString unlinked = state->mockups().last().id;
    state->_open(unlinked);
    ASSERT_TRUE(state->current());
    state->_addNode(VisualKind::text, QStringLiteral("Text"));
    ASSERT_TRUE(state->_save());
    EXPECT_EQ(state->current()->document.promptProjectId(), one.id);
    // With two, a new screen stays unlinked until the user chooses.
    const PromptProject two = core->createPromptProject(QStringLiteral("Otro"), projectA);
    state->_create(false);
    EXPECT_FALSE(state->current()->document.promptProjectId());
    host.designAnswer = two.id;
    // With two designs the host is asked, and the chosen link is stored at once: the revision goes
    // from 1 to 2 and nothing is left dirty.
    state->_linkToScreen();
    EXPECT_EQ(host.offered.size(), 2);
    EXPECT_EQ(state->current()->document.promptProjectId(), two.id);
    EXPECT_FALSE(state->dirty());
    EXPECT_EQ(state->current()->revision, 2);
}

TEST_F(MockupsStateTest, DeletingMockups) {
    state->_create(false);
    const QString first = state->current()->id;
    state->_create(false);
    const QString second = state->current()->id;
    host.deleteAnswer = false;
    state->deleteMockup(first);
    // A declined question leaves both mockups in the list.
    EXPECT_EQ(state->mockups().size(), 2);
    host.deleteAnswer = true;
    state->deleteMockup(first);
    EXPECT_EQ(host.deleteAsked, QStringLiteral("New screen"));
    EXPECT_EQ(state->mockups().size(), 1);
    EXPECT_EQ(state->current()->id, second);  // another one stays open
    state->deleteMockup(second);
    EXPECT_FALSE(state->current());
    EXPECT_TRUE(state->mockups().isEmpty());
}

TEST_F(MockupsStateTest, UnsavedEditsOutliveAProjectSwitch) {
    state->_create(false);
    const QString mockup = state->current()->id;
    state->_addNode(VisualKind::text, QStringLiteral("Text"));
    app->openProject(projectB);
    vx::app::testing::awaitOpen(*app);
    // The checks follow update(), which brings the state in line with the project the app now has
    // open.
    state->update();
    EXPECT_FALSE(state->current());
    // Edits are kept under the id of their mockup, so they outlive the moment when no mockup is
    // open.
    EXPECT_EQ(state->unsaved().count(mockup), 1u);
    EXPECT_TRUE(state->hasUnsavedWork());
    app->openProject(projectA);
    vx::app::testing::awaitOpen(*app);
    state->update();
    ASSERT_TRUE(state->current());
    EXPECT_EQ(state->current()->id, mockup);
    EXPECT_TRUE(state->dirty());
    EXPECT_EQ(state->current()->document.root.children.size(), 1u);

    // At window close everything kept in memory is stored.
    app->openProject(projectB);
    vx::app::testing::awaitOpen(*app);
    state->update();
    // Project B is open here, so the save has to reach a mockup of a project that is not on
    // screen.
    ASSERT_TRUE(state->saveAll());
    EXPECT_TRUE(state->unsaved().empty());
    EXPECT_EQ(core->getMockup(mockup).revision, 2);
    EXPECT_EQ(core->getMockup(mockup).document.root.children.size(), 1u);
}

TEST_F(MockupsStateTest, ARequestFromAnotherScreen) {
    state->_create(false);
    const QString first = state->current()->id;
    state->_create(false);
    app->selectedMockupId = QStringLiteral("missing");
    app->setView(AppView::mockups);
    state->update();
    // Lets queued events run before the check, so that a request handled after update() returns
    // has had its turn.
    settle();
    EXPECT_EQ(app->selectedMockupId, QStringLiteral("missing"));  // stays pending
    app->selectedMockupId = first;
    state->update();
    settle();
    // A request that was served is cleared; the unknown id above was kept instead.
    EXPECT_FALSE(app->selectedMockupId);
    EXPECT_EQ(state->current()->id, first);
}

// Needs no fixture, because the functions under test are called without a state. The second
// argument of visualKindLabel selects the Spanish label.
TEST(MockupNodes, KindLabelsAndPieces) {
    EXPECT_EQ(visualKindLabel(VisualKind::formField, false), QStringLiteral("Form field"));
    EXPECT_EQ(visualKindLabel(VisualKind::inventorySlot, true), QStringLiteral("Casilla de inventario"));
    // The values fit x = 40 + (n % 6) * 24 and y = 40 + (n % 8) * 26: five siblings give 160 and
    // 170, six give 40 and 196, eight give 88 and 40. As the two wrap at different counts, the
    // same pair returns only after 24 siblings.
    struct Case {
        int siblings;
        double x, y;
    } cases[] = {{0, 40, 40}, {5, 160, 170}, {6, 40, 196}, {8, 88, 40}};
    for (const Case& c : cases)
        EXPECT_EQ(MockupsViewState::cascadePosition(c.siblings), QPointF(c.x, c.y)) << c.siblings;
    const VisualNode divider =
        MockupsViewState::newNode(VisualKind::divider, QStringLiteral("D"), QStringLiteral("v-1"), 0);
    EXPECT_EQ(divider.layout.w, 220);
    EXPECT_EQ(divider.layout.h, 2);
    EXPECT_EQ(divider.style.fill, QStringLiteral("#313641"));
    const VisualNode card =
        MockupsViewState::newNode(VisualKind::card, QStringLiteral("C"), QStringLiteral("v-1"), 0);
    // A card starts without props, unlike a table, which starts with three columns.
    EXPECT_TRUE(card.props.empty());
}

}  // namespace
}  // namespace vx::app
