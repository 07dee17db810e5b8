// The inspector in the editor screen against the real core: the demo project
// in a temporary database, edited through the panel's own fields.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <memory>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/await_open.h"
#include "support/demo_editor.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_view.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/node_inspector.h"
#include "ui/editor/inspector/pseudocode_panel.h"
#include "ui/editor/inspector/spec_tab.h"

using namespace vx::app;
using vx::app::testing::part;
using vx::app::testing::shown;

namespace {

// Collects the texts in list order, so a whole column of labels can be compared with one expected
// list and a failure prints both.
QStringList labelTexts(const QList<QLabel*>& labels) {
    QStringList texts;
    for (QLabel* label : labels)
        texts.append(label->text());
    return texts;
}

// Types the text, a Return for each line break.
void typeText(QWidget* widget, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClicks(widget, lines[i]);
    }
}

// Words with no line break: the pages are cut at white space. With
// `pairAtCut`, the first page's end has no white space near it and a
// surrogate pair stands across the place a plain cut would fall.
QString longWords(qsizetype size, bool pairAtCut = false) {
    const QString words = QStringLiteral("The order lines are checked before payment. ");
    QString text;
    while (text.size() < size)
        text += words;
    text.truncate(size);
    if (pairAtCut) {
        // Overwrites one page size of characters, from half a page before the cut to half a page
        // after it, with the letter x. With a page of 2,000 this covers 1,000 to 2,999, so a
        // search for white space near 2,000 finds none.
        text.replace(kTextPageSize - kTextPageSize / 2, kTextPageSize,
                     QString(kTextPageSize, QLatin1Char('x')));
        // The high half is the last unit a plain cut would put on the first page and the low half
        // the first unit of the second, so a cut at exactly kTextPageSize would split one
        // character into two invalid halves.
        text[kTextPageSize - 1] = QChar(0xD83D);  // U+1F600 across the cut
        text[kTextPageSize] = QChar(0xDE00);
    }
    return text;
}

// A statement of the given kind with its other fields left at their defaults; callers fill in just
// those that their test reads.
Statement op(StatementOp kind) {
    Statement s;
    s.op = kind;
    return s;
}

}  // namespace

// Drives the inspector through real widgets and then reads the result back from the controller's
// blueprint. The usual path is to put data in place through the controller, select a node or
// connection so that the panel refreshes, type or click in a field found by object name, and
// compare both the stored value and what the field still shows. The core is loaded once for the
// whole run, while the demo editor is started and stopped around each test, so edits in one test
// are not there in the next.
class InspectorTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: initTestCase once before the tests, init and cleanup
    // around each of them. If a check in init fails, the test it was called for is not run.
    void initTestCase();
    void init();
    void cleanup();

    void typingIsNeverReset();
    void theTabStaysForAnotherNode();
    void propertiesStoreTypedValues();
    void dependenciesListBothEndsAndCalls();
    void blueprintInspectorShowsValidation();
    void connectionLabelClearsToNone();
    void specFieldsAttachAndConvert();
    void approvingAsksAboutUnsavedEditsFirst();
    void refusedApprovalShowsInTheStatusBar();
    void blocksAddExpandAndSummarise();
    void removingAStatementResetsTheLaterTiles();
    void aLongReferenceShowsOnlyItsStart();
    void aLongTextIsEditedByPage();
    void everyLongTextFieldKeepsTheWholeText();
    void everyLongLineFieldKeepsTheWholeText();
    void aLongListKeepsItsItemsWhereverItIsEdited();
    void aLongProgramShowsItsFirstLines();
    void keysQueuedBeforeAReplacementReachNoField();

private:
    EditorController* editor() const { return state_->editor(); }
    QWidget* inspector() const { return part<QWidget>(view_, "inspector"); }
    NodeInspector* nodeInspector() const { return part<NodeInspector>(view_, "nodeInspector"); }
    // The tab bar belongs to the node inspector, so the tests use this for a selected node; the
    // index is one of the NodeInspector tab constants.
    void showTab(int tab) { nodeInspector()->tabs()->setCurrentIndex(tab); }
    // Appends a statement through the list's own menu.
    void addStatement(QWidget* blockEditor, StatementOp kind);
    // Looks the node up anew on each call, so a check after an edit reads the controller's present
    // state. The id has to exist in the open blueprint, because the result is dereferenced without
    // a test.
    const BlueprintNode& node(const char* id) const {
        return *editor()->blueprint.nodeById(QString::fromLatin1(id));
    }

    // Declared before `demo_`, which is started with a pointer to it. Members are destroyed in
    // reverse order, so the core outlives the editor that uses it.
    std::unique_ptr<VermiluxCore> core_;
    vx::app::testing::DemoEditor demo_;
    // Both pointers are borrowed from `demo_` and are set again by each init(), so they are valid
    // only between a start and the matching stop.
    AppState* state_ = nullptr;
    EditorView* view_ = nullptr;
};

void InspectorTest::initTestCase() {
    core_ = VermiluxCore::load();
}

void InspectorTest::init() {
    QVERIFY2(demo_.start(core_.get()), qPrintable(demo_.failure));
    state_ = demo_.state.get();
    view_ = demo_.view.get();
}

void InspectorTest::cleanup() {
    demo_.stop();
}

// Works on the menu of one list: the caller chooses the nesting level by the block editor it
// passes in. A failed check here returns from this helper and marks the test as failed, but the
// calling test goes on with its next line.
void InspectorTest::addStatement(QWidget* blockEditor, StatementOp kind) {
    // Block editors nest inside each other's tiles. Searching direct children only finds this
    // list's own button and not one that belongs to a THEN or ELSE list further down.
    auto* add = blockEditor->findChild<QPushButton*>(QStringLiteral("addInstructionButton"),
                                                     Qt::FindDirectChildrenOnly);
    QVERIFY(add);
    auto* menu = add->findChild<QMenu*>(QStringLiteral("instructionMenu"));
    QVERIFY(menu);
    // Qt sends this signal when a menu is about to pop up. The menu is never opened here, so the
    // signal is sent by hand before its actions are read, and whatever the panel does in response
    // is done by then.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        // Each entry carries its statement kind as an integer in its data, so the choice does not
        // depend on the entry's text or the current language.
        if (action->data().toInt() == int(kind)) {
            action->trigger();
            return;
        }
    }
    QFAIL("no menu entry for the kind");
}

// Each keystroke changes the blueprint, and the blueprint's change refreshes the panel. If that
// refresh wrote the text back into the field being typed in, the caret would jump and later
// letters would land in the wrong place, which is what the caret checks catch.
void InspectorTest::typingIsNeverReset() {
    editor()->selectNode(QStringLiteral("n-check"));
    showTab(NodeInspector::identity);
    auto* name = part<QLineEdit>(inspector(), "nodeNameField");
    QCOMPARE(name->text(), QStringLiteral("Comprobar credenciales"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("abc"));
    QCOMPARE(node("n-check").name, QStringLiteral("abc"));
    QCOMPARE(name->text(), QStringLiteral("abc"));
    // The selection was replaced by three letters, so the caret has to stand after the third one.
    QCOMPARE(name->cursorPosition(), 3);
    QVERIFY(editor()->dirty);

    // The description keeps its lines and caret while each keystroke refreshes.
    auto* description = part<QPlainTextEdit>(inspector(), "nodeDescriptionField");
    description->moveCursor(QTextCursor::End);
    typeText(description, QStringLiteral("\nmore"));
    QVERIFY(node("n-check").description.endsWith(QStringLiteral("\nmore")));
    // A text cursor counts a line break as one position, as the stored string does with its '\n',
    // so the caret at the end equals the size of the stored description.
    QCOMPARE(description->textCursor().position(), int(node("n-check").description.size()));

    // Clearing the name stores an empty name.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(node("n-check").name, QString());

    // A change from elsewhere reaches an idle field.
    editor()->renameNode(QStringLiteral("n-check"), QStringLiteral("From the canvas"));
    QCOMPARE(name->text(), QStringLiteral("From the canvas"));
}

// The `objective` pointer is taken once and read again after another node is selected, so the test
// also holds the panel to reusing its fields and refilling them instead of building new ones for
// each node.
void InspectorTest::theTabStaysForAnotherNode() {
    editor()->selectNode(QStringLiteral("n-check"));
    showTab(NodeInspector::specification);
    auto* objective = part<QPlainTextEdit>(inspector(), "objectiveField");
    QCOMPARE(objective->toPlainText(), node("n-check").spec->content.objective);
    editor()->selectNode(QStringLiteral("n-query"));
    QCOMPARE(nodeInspector()->tabs()->currentIndex(), int(NodeInspector::specification));
    QCOMPARE(objective->toPlainText(), node("n-query").spec->content.objective);
    // Guards the check above: if both nodes had the same objective, a field still showing the
    // former node would pass unnoticed.
    QVERIFY(objective->toPlainText() != node("n-check").spec->content.objective);
    const QList<QLineEdit*> ports =
        shown<QLineEdit>(part<QWidget>(inspector(), "inputsEditor"), "rowFirstField");
    // Comparing the row count as well as the first name catches rows left over from the node that
    // was shown before.
    QCOMPARE(ports.size(), node("n-query").spec->content.inputs.size());
    QCOMPARE(ports.first()->text(), node("n-query").spec->content.inputs.first().name);
    // Through the blueprint inspector and back, the tab is still the same.
    editor()->clearSelection();
    editor()->selectNode(QStringLiteral("n-check"));
    QCOMPARE(nodeInspector()->tabs()->currentIndex(), int(NodeInspector::specification));
}

// A property's text is read as JSON where it can be, so " 42 " is stored as the number 42 and "{}"
// as an empty object. The field keeps what was typed, and a value set from elsewhere is shown in
// its JSON form.
void InspectorTest::propertiesStoreTypedValues() {
    editor()->selectNode(QStringLiteral("n-check"));
    showTab(NodeInspector::identity);
    auto* value = shown<QLineEdit>(part<QWidget>(inspector(), "propertiesEditor"), "propertyValue").first();
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral(" 42 "));
    QCOMPARE(node("n-check").properties.at("algoritmo"), Json(42));
    // The typed spaces stay in the field.
    QCOMPARE(value->text(), QStringLiteral(" 42 "));

    // The new-property dialog: blank keys do nothing, a key is trimmed and
    // an existing key replaced.
    auto* add = part<QPushButton>(inspector(), "addPropertyButton");
    // Has to be called before the click that opens the dialog. The dialog is modal, so click()
    // does not return until it closes; the zero timer set here fires inside the dialog's own event
    // loop and fills it in. The two pointers are captured as they are, which works because the
    // callers pass string literals.
    auto answer = [](const char* key, const char* text) {
        QTimer::singleShot(0, qApp, [key, text] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("promptPairFirst"))->setText(QString::fromUtf8(key));
            dialog->findChild<QLineEdit*>(QStringLiteral("promptPairSecond"))
                ->setText(QString::fromUtf8(text));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("promptPairCreate")),
                              Qt::LeftButton);
        });
    };
    answer("   ", "1");
    add->click();
    // The key of three spaces is empty once trimmed, so nothing is added and the node keeps its
    // single property.
    QCOMPARE(node("n-check").properties.size(), std::size_t(1));
    answer(" algoritmo ", "{}");
    add->click();
    // " algoritmo " is trimmed to the key that already exists, so its number 42 gives way to the
    // object; no second row appears, and the same field shows "{}".
    QCOMPARE(node("n-check").properties.at("algoritmo"), Json::object());
    QCOMPARE(value->text(), QStringLiteral("{}"));
    answer("lista", "[1, 2]");
    add->click();
    const QList<QLineEdit*> values =
        shown<QLineEdit>(part<QWidget>(inspector(), "propertiesEditor"), "propertyValue");
    QCOMPARE(values.size(), 2);
    // "[1, 2]" was parsed and written out again, so the blank after the comma is gone. "lista"
    // comes after "algoritmo" both alphabetically and by time of adding, so the last row is the
    // new one under either order.
    QCOMPARE(values.last()->text(), QStringLiteral("[1,2]"));

    // Removing the first row leaves the second key's value in its place.
    QTest::mouseClick(
        shown<QToolButton>(part<QWidget>(inspector(), "propertiesEditor"), "removePropertyButton").first(),
        Qt::LeftButton);
    QVERIFY(!node("n-check").properties.contains("algoritmo"));
    // The rows are fetched again, since the lists taken earlier describe the panel as it was
    // before the removal.
    QCOMPARE(
        shown<QLineEdit>(part<QWidget>(inspector(), "propertiesEditor"), "propertyValue").first()->text(),
        QStringLiteral("[1,2]"));
}

// Builds the odd cases by hand: a node connected to itself, a connection whose target does not
// exist, and calls nested in both branches of a condition, one of them made twice.
void InspectorTest::dependenciesListBothEndsAndCalls() {
    // Added straight to the blueprint's list and not through an editing method of the controller;
    // the selection further down makes the panel read them.
    editor()->blueprint.connections.append(
        BlueprintConnection(QStringLiteral("c-self"), QStringLiteral("n-check"), QStringLiteral("n-check"),
                            ConnectionKind::dependency));
    editor()->blueprint.connections.append(
        BlueprintConnection(QStringLiteral("c-ghost"), QStringLiteral("n-check"), QStringLiteral("n-gone"),
                            ConnectionKind::flow));
    ComponentSpec spec = *node("n-check").spec;
    Statement branch = op(StatementOp::si);
    Statement thenCall = op(StatementOp::llamar);
    thenCall.process = QStringLiteral("auditar");
    Statement elseCall = op(StatementOp::llamar);
    elseCall.process = QStringLiteral("bloquear");
    branch.thenBody.push_back(thenCall);
    branch.elseBody.push_back(elseCall);
    Statement twice = op(StatementOp::llamar);
    twice.process = QStringLiteral("registrar");
    // The first and last statements are the same call and the branch between them holds one call
    // on each side. The expected lines are therefore registrar, auditar, bloquear, registrar:
    // program order, THEN before ELSE, with the repeated call kept.
    spec.content.pseudocode.statements = {twice, branch, twice};
    editor()->updateSpec(QStringLiteral("n-check"), spec);
    editor()->selectNode(QStringLiteral("n-check"));
    showTab(NodeInspector::dependencies);

    QWidget* tab = part<QWidget>(inspector(), "dependenciesTab");
    // The self connection counts at both ends. The node depends on the decision, itself and
    // n-gone, which makes 3, and is used by n-query and itself, which makes 2.
    QCOMPARE(part<QLabel>(tab, "dependsOnTitle")->text(), QStringLiteral("DEPENDS ON (3)"));
    QCOMPARE(part<QLabel>(tab, "usedByTitle")->text(), QStringLiteral("USED BY (2)"));
    QStringList names;
    for (ElidedLabel* name : shown<ElidedLabel>(tab, "dependencyName"))
        names.append(name->text());
    // Targets first (the decision, itself, a missing node by id), then sources.
    QCOMPARE(names, (QStringList{"¿Credenciales correctas?", "Comprobar credenciales", "n-gone",
                                 "Consultar usuario", "Comprobar credenciales"}));
    QCOMPARE(labelTexts(shown<QLabel>(tab, "callLine")),
             (QStringList{"CALL registrar", "CALL auditar", "CALL bloquear", "CALL registrar"}));

    // A tile goes to its node; the missing one changes nothing.
    QList<QFrame*> tiles = shown<QFrame>(tab, "dependencyTile");
    // Tiles follow the order of the names above, so index 2 is the missing node and index 3 is the
    // first source, n-query. Clicking the missing one must leave the selection where it was.
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    QCOMPARE(*editor()->selectedNodeId, QStringLiteral("n-check"));
    QTest::mouseClick(tiles[3], Qt::LeftButton);
    QCOMPARE(*editor()->selectedNodeId, QStringLiteral("n-query"));

    // No language event is sent here; selecting the node again refreshes the tab, which then takes
    // its texts from the Spanish set.
    AppLocalizations::setCurrent(QStringLiteral("es"));
    editor()->selectNode(QStringLiteral("n-check"));
    QCOMPARE(part<QLabel>(tab, "dependsOnTitle")->text(), QStringLiteral("DEPENDE DE (3)"));
    QCOMPARE(labelTexts(shown<QLabel>(tab, "callLine")).first(), QStringLiteral("LLAMAR registrar"));
}

void InspectorTest::blueprintInspectorShowsValidation() {
    // The report is changed directly on the controller, so the clearSelection() call that follows
    // serves to refresh the page. The same pair of steps is used again below with a filled report.
    editor()->report.reset();
    editor()->clearSelection();
    QWidget* page = part<QWidget>(inspector(), "blueprintInspector");
    QVERIFY(page->isVisible());
    QCOMPARE(part<QLabel>(page, "notValidatedLabel")->text(), QStringLiteral("Not validated."));
    // isVisibleTo(page) asks whether the button would be visible if the page were, so the answer
    // reflects the button's own state and not that of the windows around it.
    QVERIFY(!part<QPushButton>(page, "inspectorResolveButton")->isVisibleTo(page));

    ValidationReport report;
    ValidationIssue warning;
    warning.severity = IssueSeverity::warning;
    warning.message = QStringLiteral("w");
    // Two warnings and no error: this separates the two counters and their colours, and shows that
    // warnings alone are enough to bring up the resolve button.
    report.warnings = {warning, warning};
    editor()->report = report;
    editor()->clearSelection();
    QCOMPARE(part<QLabel>(page, "errorsValue")->text(), QStringLiteral("0"));
    QVERIFY(part<QLabel>(page, "errorsValue")->styleSheet().contains(QStringLiteral("#4ade80")));
    QCOMPARE(part<QLabel>(page, "warningsValue")->text(), QStringLiteral("2"));
    QVERIFY(part<QLabel>(page, "warningsValue")->styleSheet().contains(QStringLiteral("#f5b84c")));
    QVERIFY(part<QPushButton>(page, "inspectorResolveButton")->isVisibleTo(page));
    QCOMPARE(part<QLabel>(page, "summaryValue3")->text(),
             QStringLiteral("v") + QString::number(editor()->blueprint.schemaVersion));

    // The name field edits the blueprint.
    auto* name = part<QLineEdit>(page, "blueprintNameField");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Login"));
    QCOMPARE(editor()->blueprint.name, QStringLiteral("Login"));
    QCOMPARE(name->cursorPosition(), 5);
}

// Follows one demo connection through its page: an emptied label, a changed kind and finally its
// deletion.
void InspectorTest::connectionLabelClearsToNone() {
    editor()->selectConnection(QStringLiteral("c-open-login"));
    QWidget* page = part<QWidget>(inspector(), "connectionInspector");
    QVERIFY(page->isVisible());
    QCOMPARE(part<ElidedLabel>(page, "connectionEnds")->text(),
             QStringLiteral("Usuario abre la aplicación  →  Pantalla de login"));
    auto* label = part<QLineEdit>(page, "connectionLabelField");
    QCOMPARE(label->text(), QStringLiteral("abre"));
    label->selectAll();
    QTest::keyClick(label, Qt::Key_Backspace);
    // An emptied label is stored as no label at all, unlike a node's name, which is kept as an
    // empty string.
    QVERIFY(!editor()->blueprint.connectionById(QStringLiteral("c-open-login"))->label.has_value());
    auto* kind = part<QComboBox>(page, "connectionKindField");
    QCOMPARE(kind->itemText(1), QStringLiteral("Data flow"));
    // A combo box emits activated only for a choice made by the user, and setting the index from
    // code does not, so the signal is sent by hand. Item 2 has to stand for the dependency kind.
    emit kind->activated(2);
    QVERIFY(editor()->blueprint.connectionById(QStringLiteral("c-open-login"))->kind ==
            ConnectionKind::dependency);
    QTest::mouseClick(part<QToolButton>(page, "deleteConnectionButton"), Qt::LeftButton);
    QVERIFY(!editor()->blueprint.connectionById(QStringLiteral("c-open-login")));
    // With the selected connection gone, nothing is selected and the panel falls back to the
    // blueprint's own page.
    QVERIFY(part<QWidget>(inspector(), "blueprintInspector")->isVisible());
}

// Starts from a node without a spec and checks how the text of each kind of field is turned into
// stored values: lines into a list, an emptied type into an absent one, and rows into ports.
void InspectorTest::specFieldsAttachAndConvert() {
    // n-open has no spec: the working spec is attached by the first change.
    QVERIFY(!node("n-open").spec);
    editor()->selectNode(QStringLiteral("n-open"));
    showTab(NodeInspector::specification);
    QWidget* tab = part<QWidget>(inspector(), "specTab");
    QCOMPARE(part<QLabel>(tab, "specStatusChip")->text(), QStringLiteral("Draft"));
    auto* create = part<QPushButton>(tab, "createSpecButton");
    // The tab already shows a draft to type into while the node still has none, and the create
    // button stays until a spec is attached. One typed letter is enough to attach it, after which
    // the button is hidden.
    QVERIFY(create->isVisibleTo(tab));
    QTest::keyClicks(part<QPlainTextEdit>(tab, "objectiveField"), QStringLiteral("x"));
    QVERIFY(node("n-open").spec);
    QCOMPARE(node("n-open").spec->content.objective, QStringLiteral("x"));
    QVERIFY(editor()->dirty);
    QVERIFY(!create->isVisibleTo(tab));

    auto* rules = part<QPlainTextEdit>(tab, "businessRulesField");
    typeText(rules, QStringLiteral("  uno  \n\n   \ndos"));
    // Four lines are typed, two of them blank. The stored list trims each line and drops the blank
    // ones, leaving "uno" and "dos", while the field keeps the text as typed so that spaces and
    // new lines can still be entered.
    QCOMPARE(node("n-open").spec->content.businessRules, (QStringList{"uno", "dos"}));
    QCOMPARE(rules->toPlainText(), QStringLiteral("  uno  \n\n   \ndos"));

    // Ports: a cleared type is absent, a cleared name empty.
    QTest::mouseClick(
        part<QWidget>(tab, "inputsEditor")->findChild<QPushButton*>(QStringLiteral("addRowButton")),
        Qt::LeftButton);
    QCOMPARE(node("n-open").spec->content.inputs.size(), 1);
    QLineEdit* type = shown<QLineEdit>(part<QWidget>(tab, "inputsEditor"), "rowSecondField").first();
    QLineEdit* name = shown<QLineEdit>(part<QWidget>(tab, "inputsEditor"), "rowFirstField").first();
    QTest::keyClicks(type, QStringLiteral("texto"));
    QTest::keyClicks(name, QStringLiteral("n"));
    QCOMPARE(node("n-open").spec->content.inputs.first().dataType,
             std::optional<QString>(QStringLiteral("texto")));
    type->selectAll();
    QTest::keyClick(type, Qt::Key_Backspace);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    // An emptied type becomes absent and not an empty string, while the emptied name of the same
    // port stays an empty string.
    QCOMPARE(node("n-open").spec->content.inputs.first().dataType, std::nullopt);
    QCOMPARE(node("n-open").spec->content.inputs.first().name, QString());
    // The absent type is written as an explicit null: the key is present in the JSON, as at()
    // would throw for a missing one.
    QVERIFY(node("n-open").spec->toJson().at("inputs").at(0).at("data_type").is_null());

    // Removing the first of three ports: the rows show the former second and third.
    for (const char* portName : {"a", "b", "c"}) {
        // Each round copies the stored spec, adds one port and hands the copy back, so the list
        // grows through a, then a and b, then all three.
        ComponentSpec spec = *node("n-open").spec;
        spec.content.outputs.append(DataPort{QString::fromLatin1(portName), std::nullopt, QString()});
        editor()->updateSpec(QStringLiteral("n-open"), spec);
    }
    QWidget* outputs = part<QWidget>(tab, "outputsEditor");
    QTest::mouseClick(shown<QToolButton>(outputs, "removeRowButton").first(), Qt::LeftButton);
    QStringList rows;
    for (QLineEdit* field : shown<QLineEdit>(outputs, "rowFirstField"))
        rows.append(field->text());
    QCOMPARE(rows, (QStringList{"b", "c"}));
}

// Approval goes to the core, which knows only what has been saved, so unsaved edits have to be
// settled first. The test tries both answers: cancel changes nothing, and discard drops the edits
// and lets the approval through.
void InspectorTest::approvingAsksAboutUnsavedEditsFirst() {
    const QString blueprintId = editor()->blueprint.id;
    // The proposal is made behind the editor's back, directly in the core. The open editor does
    // not see it until the blueprint is opened again, and awaitOpen has to follow because opening
    // is not finished when openBlueprint returns.
    core_->call(
        QStringLiteral("component.propose"),
        {{"blueprint_id", blueprintId.toStdString()},
         {"node_id", "n-check"},
         {"proposal", {{"author", "agente"}, {"rationale", "Más claro"}, {"content", {{"objective", ""}}}}}});
    state_->openBlueprint(blueprintId);
    vx::app::testing::awaitOpen(*state_);
    editor()->selectNode(QStringLiteral("n-check"));
    QWidget* banner = part<QWidget>(inspector(), "proposalBanner");
    QVERIFY2(node("n-check").spec->proposal, node("n-check").spec->toJson().dump().c_str());
    QVERIFY(banner->isVisible());
    QCOMPARE(part<QLabel>(banner, "proposalAuthor")->text(), QStringLiteral("Proposal by agente"));
    // The proposed objective is an empty string, which the banner shows as a dash.
    QCOMPARE(part<QLabel>(banner, "proposalObjective")->text(), QStringLiteral("Proposed objective: —"));

    // Any unsaved edit would do; this one is on another node, so the last checks can tell a
    // discarded edit from an approved proposal.
    editor()->renameNode(QStringLiteral("n-open"), QStringLiteral("Unsaved"));
    int asked = 0;
    UnsavedChoice choice = UnsavedChoice::cancel;
    // Answers in place of the question to the user. Both variables are captured by reference, so
    // the test can count the questions and change the answer between two clicks.
    setUnsavedChoiceProvider([&] {
        ++asked;
        return choice;
    });
    QTest::mouseClick(part<QPushButton>(banner, "approveProposalButton"), Qt::LeftButton);
    // Cancelled: the question was asked once, the edit is still unsaved and the proposal still
    // waits.
    QCOMPARE(asked, 1);
    QVERIFY(editor()->dirty);
    QVERIFY(node("n-check").spec->proposal);

    choice = UnsavedChoice::discard;
    QTest::mouseClick(part<QPushButton>(banner, "approveProposalButton"), Qt::LeftButton);
    QCOMPARE(asked, 2);
    // Discarded: the rename is gone, the proposal has been used up and its empty objective is now
    // the spec's own, with the status accepted.
    QVERIFY(!editor()->dirty);
    QVERIFY(!node("n-check").spec->proposal);
    QVERIFY(node("n-check").spec->status == SpecStatus::accepted);
    QCOMPARE(node("n-check").spec->content.objective, QString());
    QCOMPARE(node("n-open").name, QStringLiteral("Usuario abre la aplicación"));
    QVERIFY(!banner->isVisible());
    // The fields show the stored spec.
    showTab(NodeInspector::specification);
    QCOMPARE(part<QPlainTextEdit>(inspector(), "objectiveField")->toPlainText(), QString());
}

void InspectorTest::refusedApprovalShowsInTheStatusBar() {
    // A proposal the core no longer has: the banner stays and the message shows.
    ComponentSpec spec = *node("n-check").spec;
    // Put only into the editor's copy of the spec. It is not saved, so the core has no such
    // proposal and answers the click below with an error.
    spec.proposal = SpecProposal{QStringLiteral("agente"), QString(), SpecContent(), 0};
    editor()->updateSpec(QStringLiteral("n-check"), spec);
    // The update above marked the blueprint as changed. Clearing the flag lets the click go
    // straight to the core without first asking about unsaved edits.
    editor()->dirty = false;
    editor()->selectNode(QStringLiteral("n-check"));
    QWidget* banner = part<QWidget>(inspector(), "proposalBanner");
    QTest::mouseClick(part<QPushButton>(banner, "rejectProposalButton"), Qt::LeftButton);
    QVERIFY(editor()->actionError.has_value());
    QVERIFY(banner->isVisible());
    // Searched for in the whole view and not in the inspector, because the message appears in the
    // status bar.
    auto* statusError = part<ElidedLabel>(view_, "saveErrorLabel");
    QVERIFY(statusError->isVisible());
    QCOMPARE(statusError->text(), *editor()->actionError);
}

// Adds statements at two levels and checks each tile's key, whether it starts open, its summary
// and its fields. A key reads as depth, place in its list and kind: the first statement in the
// outer list is stmt-0-0-si, the one inside its THEN list stmt-1-0-consultar, and the second outer
// one stmt-0-1-proceso.
void InspectorTest::blocksAddExpandAndSummarise() {
    editor()->selectNode(QStringLiteral("n-open"));
    showTab(NodeInspector::pseudocode);
    auto* panel = part<PseudocodePanel>(inspector(), "pseudocodePanel");
    QCOMPARE(panel->shownText(), QStringLiteral("— no pseudocode —"));
    QWidget* root = part<QWidget>(panel, "blockEditor0");

    addStatement(root, StatementOp::si);
    QVERIFY(node("n-open").spec);
    QList<StatementTile*> tiles = shown<StatementTile>(panel, "statementTile");
    QCOMPARE(tiles.size(), 1);
    QCOMPARE(tiles[0]->key(), QStringLiteral("stmt-0-0-si"));
    // A condition starts closed and is opened by a click on its header; the query added further
    // down starts open.
    QVERIFY(!tiles[0]->expanded());
    QCOMPARE(part<ElidedLabel>(tiles[0], "statementSummary")->text(), QString());
    QTest::mouseClick(part<QWidget>(tiles[0], "statementHeader"), Qt::LeftButton);
    QVERIFY(tiles[0]->expanded());
    QCOMPARE(labelTexts(shown<QLabel>(tiles[0], "nestedListLabel")), (QStringList{"THEN", "ELSE"}));
    // One button for the THEN list and one for the ELSE list.
    QCOMPARE(shown<QPushButton>(tiles[0], "addInstructionButton").size(), 2);

    // A statement added through the THEN list's own button lands there.
    addStatement(part<QWidget>(tiles[0], "blockEditor1"), StatementOp::consultar);
    // Refers into the stored spec and is read only on the next line, before a further edit can
    // change the statement lists.
    const Statement& added = node("n-open").spec->content.pseudocode.statements[0].thenBody.at(0);
    QVERIFY(added.op == StatementOp::consultar);
    StatementTile* query = shown<StatementTile>(tiles[0], "statementTile").first();
    QCOMPARE(query->key(), QStringLiteral("stmt-1-0-consultar"));
    QVERIFY(query->expanded());
    const QList<QLineEdit*> fields = shown<QLineEdit>(query, "statementField");
    QCOMPARE(fields[0]->placeholderText(), QStringLiteral("Target / store"));
    QTest::keyClicks(fields[0], QStringLiteral("clientes"));
    QTest::keyClicks(fields[1], QStringLiteral("activo"));
    // The summary puts the second field first: "activo" is the condition typed second and
    // "clientes" the store typed first.
    QCOMPARE(part<ElidedLabel>(query, "statementSummary")->text(), QStringLiteral("activo by clientes"));
    QVERIFY(panel->shownText().contains(QStringLiteral("clientes")));

    addStatement(root, StatementOp::proceso);
    // The condition and its nested query come before the new statement, so the last tile is the
    // one just added.
    StatementTile* process = shown<StatementTile>(root, "statementTile").last();
    QCOMPARE(process->key(), QStringLiteral("stmt-0-1-proceso"));
    QTest::mouseClick(part<QWidget>(process, "statementHeader"), Qt::LeftButton);
    QTest::keyClicks(shown<QLineEdit>(process, "statementField")[1], QStringLiteral("a, b ,"));
    // "a, b ," is split at the commas, trimmed, and its empty last part dropped. The field still
    // shows the trailing comma; otherwise a further parameter could not be typed after it.
    QCOMPARE(node("n-open").spec->content.pseudocode.statements[1].params, (QStringList{"a", "b"}));
    QCOMPARE(shown<QLineEdit>(process, "statementField")[1]->text(), QStringLiteral("a, b ,"));

    AppLocalizations::setCurrent(QStringLiteral("es"));
    // Selects the node that is already selected, which is enough to refresh the summaries in the
    // new language.
    editor()->selectNode(QStringLiteral("n-open"));
    QCOMPARE(part<ElidedLabel>(query, "statementSummary")->text(), QStringLiteral("activo por clientes"));
}

void InspectorTest::removingAStatementResetsTheLaterTiles() {
    ComponentSpec spec;
    for (const char* name : {"x", "y", "z"}) {
        Statement receive = op(StatementOp::recibir);
        receive.variable = QString::fromLatin1(name);
        spec.content.pseudocode.statements.push_back(receive);
    }
    editor()->updateSpec(QStringLiteral("n-open"), spec);
    editor()->selectNode(QStringLiteral("n-open"));
    showTab(NodeInspector::pseudocode);
    auto* panel = part<PseudocodePanel>(inspector(), "pseudocodePanel");
    QCOMPARE(panel->shownText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
    QList<StatementTile*> tiles = shown<StatementTile>(panel, "statementTile");
    QCOMPARE(tiles.size(), 3);
    // Closes the middle tile before the first is removed. If tiles kept their state by position,
    // the closed state would pass from y to z, which moves up into the second place.
    tiles[1]->setExpanded(false);
    QTest::mouseClick(part<QToolButton>(tiles[0], "removeInstructionButton"), Qt::LeftButton);

    QCOMPARE(node("n-open").spec->content.pseudocode.statements.size(), std::size_t(2));
    QCOMPARE(panel->shownText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    // The leading blank matches the variable where it stands as a word of its own, so an x inside
    // some other word of the program would not fail the check.
    QVERIFY(!panel->shownText().contains(QStringLiteral(" x")));
    tiles = shown<StatementTile>(panel, "statementTile");
    QCOMPARE(tiles.size(), 2);
    QStringList summaries;
    for (StatementTile* tile : tiles) {
        // Each starts afresh: a simple statement shows its fields.
        QVERIFY(tile->expanded());
        summaries.append(part<ElidedLabel>(tile, "statementSummary")->text());
        QCOMPARE(shown<QLineEdit>(tile, "statementField").first()->text(), summaries.last());
    }
    QCOMPARE(summaries, (QStringList{"y", "z"}));
}

// The reference design's line lays out no more of a mockup's title than its
// two lines can show: characters without width let any length fit a line, so
// what follows them shows only where the label was given it.
void InspectorTest::aLongReferenceShowsOnlyItsStart() {
    const QString id = QStringLiteral("n-check");
    // The reference line needs both the screen kind and a mockup id; the title is then varied by
    // the helper below.
    editor()->setNodeKind(id, NodeKind::screen);
    editor()->setNodeProperty(id, QStringLiteral("mockup_id"), Json("m-1"));
    editor()->selectNode(id);
    showTab(NodeInspector::identity);
    auto* reference = part<QLabel>(inspector(), "referenceDesignText");
    QVERIFY(reference->isVisible());
    const auto painted = [&](const QString& title) {
        editor()->setNodeProperty(id, QStringLiteral("mockup_title"), Json(title.toStdString()));
        return reference->grab().toImage();
    };
    // A control for the comparison after it: with short titles a different ending does change the
    // picture, so equal pictures later mean that the ending was not given to the label.
    QVERIFY(painted(QStringLiteral("Short start TAIL")) != painted(QStringLiteral("Short start OTHER")));
    // 200,000 zero-width spaces take no room on the line, so a label given the whole title would
    // still paint the ending. Equal pictures therefore show that the title was cut before it
    // reached the label.
    const QString start = QStringLiteral("Short start ") + QString(200'000, QChar(0x200B));
    QCOMPARE(painted(start + QStringLiteral(" TAIL")), painted(start + QStringLiteral(" OTHER")));
}

// A text past the bound shows a page with its range; edits on any page reach
// the controller as the whole text, kept exactly through a save.
void InspectorTest::aLongTextIsEditedByPage() {
    // The checks below compare English range texts, so the language is set here and not left to
    // what ran before.
    AppLocalizations::setCurrent(QStringLiteral("en"));
    const QString id = QStringLiteral("n-check");
    const QString original = longWords(3 * kTextPageSize + kPagedTextBound, true);
    editor()->setNodeDescription(id, original);
    editor()->selectNode(id);
    showTab(NodeInspector::identity);
    auto* field = part<TextArea>(inspector(), "nodeDescriptionField");
    QVERIFY(field->paged());
    QVERIFY(part<QWidget>(field, "textPageBar")->isVisible());
    // The cut moves back before the pair, which stays whole.
    QCOMPARE(field->pageLength(), kTextPageSize - 1);
    QCOMPARE(field->toPlainText(), original.first(kTextPageSize - 1));
    // The pair is one character.
    const QString total = QStringLiteral("%1").arg(original.size() - 1);
    QCOMPARE(field->rangeText(),
             QStringLiteral("Characters 1–1,999 of ") + total.first(2) + QLatin1Char(',') + total.sliced(2));

    // The middle page: a word typed in it lands at its place in the whole text.
    field->showNextPage();
    const qsizetype middle = field->pageStart();
    QCOMPARE(middle, kTextPageSize - 1);
    QVERIFY(field->toPlainText().startsWith(QString(QChar(0xD83D)) + QChar(0xDE00)));
    field->moveCursor(QTextCursor::Start);
    // One press of the right arrow passes the whole pair, which is two units long, so the typed
    // word belongs at the page's start plus 2 in the full text.
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClicks(field, QStringLiteral("[mid]"));
    QString expected = original;
    expected.insert(middle + 2, QStringLiteral("[mid]"));
    QCOMPARE(node("n-check").description, expected);
    QVERIFY(editor()->dirty);

    // The end page, and back: the edits stay where they were made.
    while (field->pageStart() + field->pageLength() < field->text().size())
        field->showNextPage();
    QVERIFY(!part<QToolButton>(field, "nextTextPage")->isEnabled());
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral("[end]"));
    QTest::keyClick(field, Qt::Key_Backspace);
    // Five characters were typed and the last one deleted, so "[end" is what remains.
    expected += QStringLiteral("[end");
    QCOMPARE(node("n-check").description, expected);
    while (field->pageStart() > 0)
        field->showPreviousPage();
    QVERIFY(!part<QToolButton>(field, "previousTextPage")->isEnabled());
    // Both edits lie after the first page, so its cut is still in the same place as at the start.
    QCOMPARE(field->toPlainText(), expected.first(kTextPageSize - 1));
    QCOMPARE(field->text(), expected);

    // The range in Spanish.
    AppLocalizations::setCurrent(QStringLiteral("es"));
    // Changing the language does not by itself tell the widget; this event makes the field renew
    // its texts. Spanish writes the same 1,999 with a point.
    QApplication::sendEvent(field, new QEvent(QEvent::LanguageChange));
    QVERIFY(field->rangeText().startsWith(QStringLiteral("Caracteres 1–1.999 de ")));
    QCOMPARE(part<QToolButton>(field, "nextTextPage")->toolTip(), QStringLiteral("Parte siguiente"));
    AppLocalizations::setCurrent(QStringLiteral("en"));

    editor()->save();
    // Read back from the core and not from the editor, so the comparison covers what was really
    // stored, the pair included.
    const Blueprint stored = core_->getBlueprint(editor()->blueprint.id);
    QCOMPARE(stored.nodeById(id)->description, expected);

    // A short text is edited whole, as before, with no page line.
    editor()->setNodeDescription(id, QStringLiteral("short"));
    QVERIFY(!field->paged());
    QVERIFY(!part<QWidget>(field, "textPageBar")->isVisible());
    QCOMPARE(field->toPlainText(), QStringLiteral("short"));
}

// Each field that shows a user's long text pages it and hands on the whole
// text with the edit in place.
void InspectorTest::everyLongTextFieldKeepsTheWholeText() {
    const QString longText = longWords(kPagedTextBound + 2 * kTextPageSize);
    // `place` puts the long text into the blueprint and brings up the page that shows the field;
    // `stored` reads the value from the controller at the moment it is called, so it can be used
    // before and after the edit.
    struct Case {
        const char* field;
        std::function<void()> place;
        std::function<QString()> stored;
    };
    const QString id = QStringLiteral("n-check");
    auto spec = [this]() -> const SpecContent& { return node("n-check").spec->content; };
    // Changes a copy of the node's content and hands it back through the controller, then selects
    // the node and opens the specification tab so that the field is on screen.
    auto setSpec = [this, id](const std::function<void(SpecContent&)>& change) {
        ComponentSpec s = *node("n-check").spec;
        change(s.content);
        editor()->updateSpec(id, s);
        editor()->selectNode(id);
        showTab(NodeInspector::specification);
    };
    const QString firstConnection = editor()->blueprint.connections.first().id;
    const Case cases[] = {
        {"blueprintDescriptionField",
         [&] {
             editor()->editBlueprint(std::nullopt, longText);
             editor()->clearSelection();
         },
         [&] { return editor()->blueprint.description; }},
        {"connectionDescriptionField",
         [&] {
             editor()->setConnectionDescription(firstConnection, longText);
             editor()->selectConnection(firstConnection);
         },
         [&] { return editor()->blueprint.connectionById(firstConnection)->description; }},
        {"objectiveField", [&] { setSpec([&](SpecContent& c) { c.objective = longText; }); },
         [&] { return spec().objective; }},
        {"instructionsField",
         [&] { setSpec([&](SpecContent& c) { c.implementationInstructions = longText; }); },
         [&] { return spec().implementationInstructions; }},
        {"miniPromptField", [&] { setSpec([&](SpecContent& c) { c.miniPrompt = longText; }); },
         [&] { return spec().miniPrompt; }},
        {"businessRulesField",
         [&] { setSpec([&](SpecContent& c) { c.businessRules = longText.split(QLatin1Char('.')); }); },
         [&] { return spec().businessRules.join(QLatin1Char('\n')); }},
    };
    for (const Case& c : cases) {
        c.place();
        auto* field = part<TextArea>(inspector(), c.field);
        QVERIFY2(field->paged(), c.field);
        // Taken from the controller and not from `longText`, because the business rules were split
        // at the full stops and come back joined by line breaks.
        const QString before = c.stored();
        field->showNextPage();
        const qsizetype at = field->pageStart();
        field->moveCursor(QTextCursor::Start);
        QTest::keyClicks(field, QStringLiteral("typed"));
        QString expected = before;
        expected.insert(at, QStringLiteral("typed"));
        QCOMPARE(field->text(), expected);
        // Rules are parsed again after the edit, which trims each one. They are compared with the
        // expected text read as lines, since the raw text still holds the blanks left by the
        // split.
        if (QByteArray(c.field) == "businessRulesField") {
            QCOMPARE(spec().businessRules, _lines(expected));
        } else {
            QCOMPARE(c.stored(), expected);
        }
        // The refresh that the edit caused left the page and caret alone.
        QCOMPARE(field->pageStart(), at);
        // The five letters went in at the page's start, so the page begins where it did and the
        // caret stands at 5.
        QCOMPARE(field->textCursor().position(), 5);
    }
}

// The one-line fields page a long text too: the arrows in the field move
// between pages and say the range, and an edit keeps the rest of the text.
void InspectorTest::everyLongLineFieldKeepsTheWholeText() {
    AppLocalizations::setCurrent(QStringLiteral("en"));
    const QString text = longWords(kPagedTextBound + 2 * kTextPageSize);
    const QString id = QStringLiteral("n-check");
    const QString firstConnection = editor()->blueprint.connections.first().id;
    struct Case {
        const char* field;
        std::function<void()> place;
        std::function<QString()> stored;
    };
    // The stored value is read differently for two of these: an absent label counts as empty, and
    // a property's text is taken out of its JSON string.
    const Case cases[] = {
        {"nodeNameField",
         [&] {
             editor()->renameNode(id, text);
             editor()->selectNode(id);
             showTab(NodeInspector::identity);
         },
         [&] { return node("n-check").name; }},
        {"blueprintNameField",
         [&] {
             editor()->editBlueprint(text, std::nullopt);
             editor()->clearSelection();
         },
         [&] { return editor()->blueprint.name; }},
        {"connectionLabelField",
         [&] {
             editor()->setConnectionLabel(firstConnection, text);
             editor()->selectConnection(firstConnection);
         },
         [&] { return editor()->blueprint.connectionById(firstConnection)->label.value_or(QString()); }},
        {"propertyValue",
         [&] {
             editor()->setNodeProperty(id, QStringLiteral("algoritmo"), Json(toStdString(text)));
             editor()->selectNode(id);
             showTab(NodeInspector::identity);
         },
         [&] { return toQString(node("n-check").properties.at("algoritmo").get<std::string>()); }},
    };
    for (const Case& c : cases) {
        c.place();
        // Several property rows can share one object name, so the first match is used for every
        // case.
        auto* field = shown<LineField>(inspector(), c.field).first();
        QVERIFY2(field->pager().paged(), c.field);
        // Here text() is just the page in view and wholeText() the full value, whereas for the
        // multi-line field text() is the full value and toPlainText() the page.
        QVERIFY(field->text().size() <= kTextPageSize);
        auto* next = field->findChild<QAction*>(QStringLiteral("nextTextPage"));
        QVERIFY(next && next->isVisible());
        QVERIFY(next->toolTip().startsWith(QStringLiteral("Next part\nCharacters 1–")));
        next->trigger();
        const qsizetype at = field->pager().start();
        QVERIFY(at > 0);
        QCOMPARE(field->text(), text.sliced(at, field->pager().length()));
        field->setCursorPosition(0);
        QTest::keyClicks(field, QStringLiteral("typed"));
        QString expected = text;
        expected.insert(at, QStringLiteral("typed"));
        QCOMPARE(c.stored(), expected);
        QCOMPARE(field->wholeText(), expected);
        QCOMPARE(field->pager().start(), at);
        QCOMPARE(field->cursorPosition(), 5);
    }
    // Past a one-line field's own limit of 32,767 characters nothing is cut.
    const QString longest = longWords(40'000);
    editor()->renameNode(id, longest);
    editor()->selectNode(id);
    auto* name = part<LineField>(inspector(), "nodeNameField");
    name->setCursorPosition(0);
    QTest::keyClicks(name, QStringLiteral("A"));
    QCOMPARE(node("n-check").name, QStringLiteral("A") + longest);
    // The header shows, and its tip holds, only the name's start.
    auto* header = part<ElidedLabel>(inspector(), "nodeHeaderName");
    // At most the bound plus one character, which leaves room for the mark that shows the name was
    // cut.
    QVERIFY(header->text().size() <= kPagedTextBound + 1);
    QVERIFY(header->text().startsWith(QStringLiteral("AThe order")));
    QCOMPARE(header->toolTip(), header->text());

    AppLocalizations::setCurrent(QStringLiteral("es"));
    auto* field = shown<LineField>(inspector(), "propertyValue").first();
    QApplication::sendEvent(field, new QEvent(QEvent::LanguageChange));
    QVERIFY(field->findChild<QAction*>(QStringLiteral("previousTextPage"))
                ->toolTip()
                .startsWith(QStringLiteral("Parte anterior\nCaracteres ")));
    AppLocalizations::setCurrent(QStringLiteral("en"));
}

// A long list field read a page at a time gives the items the whole text
// reads as, also where an edit joins the page's last line to the next page.
void InspectorTest::aLongListKeepsItsItemsWhereverItIsEdited() {
    QStringList rules;
    // Adds rules until their joined text is more than a page past the bound, which guarantees that
    // the field is paged and has a further page to move to.
    for (int i = 0; rules.join(QLatin1Char('\n')).size() <= kPagedTextBound + kTextPageSize; ++i)
        rules.append(QStringLiteral("Rule %1 holds for every order line").arg(i));
    ComponentSpec spec = *node("n-check").spec;
    spec.content.businessRules = rules;
    editor()->updateSpec(QStringLiteral("n-check"), spec);
    editor()->selectNode(QStringLiteral("n-check"));
    showTab(NodeInspector::specification);
    auto* field = part<TextArea>(inspector(), "businessRulesField");
    QVERIFY(field->paged());
    field->showNextPage();
    // Inside a line, then the page's last line break taken away.
    field->moveCursor(QTextCursor::Start);
    QTest::keyClicks(field, QStringLiteral("New "));
    QCOMPARE(node("n-check").spec->content.businessRules, _lines(field->text()));
    field->moveCursor(QTextCursor::End);
    // The page ends with a line break, so this joins its last rule to the first rule of the next
    // page. Parsing only the page in view would miss the join.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(node("n-check").spec->content.businessRules, _lines(field->text()));
    // Exactly one rule fewer: this shows that the deleted character was a line break, since losing
    // a letter would leave the count as it was. The "New " typed before changed a rule but added
    // none.
    QCOMPARE(node("n-check").spec->content.businessRules.size(), rules.size() - 1);
}

// The rendered program of a long statement shows its start; the panel keeps
// the whole text.
void InspectorTest::aLongProgramShowsItsFirstLines() {
    ComponentSpec spec;
    for (int i = 0; i < 4; ++i) {
        Statement set = op(StatementOp::asignar);
        set.variable = QStringLiteral("total");
        // Four expressions of half the bound each come to twice the bound, and the rest of each
        // statement takes the program past it.
        set.expression = longWords(kPagedTextBound / 2);
        spec.content.pseudocode.statements.push_back(set);
    }
    editor()->updateSpec(QStringLiteral("n-open"), spec);
    editor()->selectNode(QStringLiteral("n-open"));
    showTab(NodeInspector::pseudocode);
    auto* panel = part<PseudocodePanel>(inspector(), "pseudocodePanel");
    QVERIFY(panel->shownText().size() > 2 * kPagedTextBound);
    const QString label = part<QLabel>(panel, "renderedPseudocode")->text();
    QVERIFY(label.size() <= kPagedTextBound + 1);
    QVERIFY(label.endsWith(QStringLiteral("…")));
    // Without the closing ellipsis, the label has to be an exact start of the full program.
    QVERIFY(panel->shownText().startsWith(label.chopped(1)));
}

// Keys the window had not yet handed out when the blueprint was replaced
// were typed for the old one: they reach no field of the new one.
void InspectorTest::keysQueuedBeforeAReplacementReachNoField() {
    // Both ways of putting another blueprint into the open editor are run through the same steps.
    const std::function<void(Blueprint)> replacements[] = {
        [this](Blueprint b) { editor()->openImported(std::move(b), std::nullopt); },
        [this](Blueprint b) { editor()->replaceDocument(std::move(b)); },
    };
    for (const auto& replace : replacements) {
        editor()->clearSelection();
        editor()->dirty = false;
        auto* name = part<QLineEdit>(inspector(), "blueprintNameField");
        view_->window()->activateWindow();
        name->setFocus();
        // A key sent to the window goes to the widget with the focus, so the window has to be
        // active and the name field focused; otherwise the key would reach nothing and the test
        // would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(view_->window()));
        QVERIFY(name->hasFocus());
        Blueprint next = editor()->blueprint;
        next.name = QStringLiteral("Imported");
        // Queued on the window, as the platform queues keys while the window is busy.
        QWindow* window = view_->window()->windowHandle();
        QCoreApplication::postEvent(
            window, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        QCoreApplication::postEvent(
            window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        // The order matters: the key is already waiting when the blueprint is replaced and is
        // handled only by processEvents() below. Were it let through, the name would gain an x and
        // the new blueprint would count as changed.
        replace(std::move(next));
        QCoreApplication::processEvents();
        QCOMPARE(editor()->blueprint.name, QStringLiteral("Imported"));
        QVERIFY(!editor()->dirty);
        QCOMPARE(name->text(), QStringLiteral("Imported"));
    }
}

VX_QTEST_MAIN(InspectorTest)
#include "inspector_test.moc"
