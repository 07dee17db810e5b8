// The simulation console in the editor screen against the real core's
// simulator: scenario inputs as typed, the stores field, replays of a step
// and a run that reaches the step limit.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/demo_editor.h"
#include "support/qtest_registry.h"
#include "ui/common/widgets.h"
#include "ui/editor/console/simulation_console.h"
#include "ui/editor/console/trace_model.h"
#include "ui/editor/editor_view.h"

using namespace vx::app;
using vx::app::testing::part;
using vx::app::testing::shown;

namespace {

// Sets only the operation and, when given, the variable. Without a second argument the variable
// stays absent rather than becoming an empty string. Callers fill in the condition, expression and
// nested bodies themselves.
Statement statement(StatementOp op, std::optional<QString> variable = {}) {
    Statement s;
    s.op = op;
    s.variable = std::move(variable);
    return s;
}

}  // namespace

// Each test builds a small program from statements, puts it in a node through runOn(), presses Run
// with real mouse events, then reads both the widgets and the console's own result. Qt Test finds
// the tests through the private slots, so a new test must be declared there to run.
class SimulationConsoleTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: initTestCase() once before the first test, init() and
    // cleanup() around each test. All tests therefore share one core, while the demo editor is
    // started anew for each.
    void initTestCase();
    void init();
    void cleanup();

    void showsTheBarWithoutPseudocode();
    void sendsInputsAsTyped();
    void refusesBadStoresBeforeTheCore();
    void replaysAStepThenRunsAgain();
    void aReplayShowsTheVariablesAfterItsStep();
    void anEndlessLoopStopsAtTheLimit();
    void manyUnvisitedEntriesShowTheirStart();

private:
    // Reads state_, so it works only once init() has succeeded.
    EditorController* editor() const { return state_->editor(); }
    SimulationConsole* console() const { return part<SimulationConsole>(view_, "simulationConsole"); }
    // Gives n-open this program, selects it and opens the console.
    void runOn(std::vector<Statement> statements);
    // Gives the variables at the end of the last full run. It dereferences lastResult(), so check
    // that a run gave a result before calling it. A replayed step does not change what it returns.
    Json variables() const { return console()->lastResult()->at("variables"); }

    // Declared before demo_, which is started with a raw pointer to it. Members are destroyed in
    // reverse order, so the core outlives the demo editor.
    std::unique_ptr<VermiluxCore> core_;
    vx::app::testing::DemoEditor demo_;
    // This pointer and view_ are borrowed from demo_, which owns both objects. Each init() sets
    // them again, so a test must not keep them for the next one.
    AppState* state_ = nullptr;
    EditorView* view_ = nullptr;
};

void SimulationConsoleTest::initTestCase() {
    core_ = VermiluxCore::load();
}

void SimulationConsoleTest::init() {
    // On failure the macro returns at once, leaving the two pointers below unset. Qt Test then
    // skips the test function, so no test body runs with them.
    QVERIFY2(demo_.start(core_.get()), qPrintable(demo_.failure));
    state_ = demo_.state.get();
    view_ = demo_.view.get();
}

void SimulationConsoleTest::cleanup() {
    demo_.stop();
}

// Replaces the whole spec of n-open with a default one that holds just these statements, then
// selects the node. It does not start the run; tests press Run themselves, often after filling in
// fields.
void SimulationConsoleTest::runOn(std::vector<Statement> statements) {
    ComponentSpec spec;
    spec.content.pseudocode.statements = std::move(statements);
    editor()->updateSpec(QStringLiteral("n-open"), spec);
    editor()->selectNode(QStringLiteral("n-open"));
    // The button toggles the console, so a click while it is open would close it. The check lets a
    // test call runOn() more than once.
    if (!editor()->consoleOpen) QTest::mouseClick(part<QToolButton>(view_, "consoleButton"), Qt::LeftButton);
}

void SimulationConsoleTest::showsTheBarWithoutPseudocode() {
    QTest::mouseClick(part<QToolButton>(view_, "consoleButton"), Qt::LeftButton);
    QVERIFY(editor()->consoleOpen);
    QVERIFY(console()->isVisible());
    // The console is a low bar of 120 while no pseudocode is selected, and grows to 240 once
    // n-check is selected below.
    QCOMPARE(console()->height(), 120);
    QVERIFY(part<QLabel>(console(), "consoleEmptyText")
                ->text()
                .startsWith(QStringLiteral("Select a node with pseudocode")));
    editor()->selectNode(QStringLiteral("n-check"));
    QCOMPARE(console()->height(), 240);
    QCOMPARE(part<QLabel>(console(), "scenarioInputsTitle")->text(), QStringLiteral("SCENARIO INPUTS"));
    QCOMPARE(part<QLabel>(console(), "notRunText")->isVisibleTo(console()), true);
    // Closing drops the state.
    QTest::mouseClick(part<QToolButton>(view_, "consoleButton"), Qt::LeftButton);
    QVERIFY(!part<QWidget>(view_, "consoleArea")->isVisible());
}

void SimulationConsoleTest::sendsInputsAsTyped() {
    std::vector<Statement> program;
    for (const char* name : {"a", "b", "c", "d"})
        program.push_back(statement(StatementOp::recibir, QString::fromLatin1(name)));
    // A second RECIBIR of a, in an else-list, adds no field.
    Statement branch = statement(StatementOp::si);
    // The condition holds, so the run never enters the else-list. The field count below thus
    // depends on the program's text, not on the path taken: five RECIBIR statements, four distinct
    // names, four fields.
    branch.condition = QStringLiteral("verdadero");
    branch.elseBody.push_back(statement(StatementOp::recibir, QStringLiteral("a")));
    program.push_back(branch);
    runOn(program);
    QList<QLineEdit*> fields;
    // findChildren() also returns hidden fields, so only those visible within the console are
    // kept.
    for (QLineEdit* field : console()->findChildren<QLineEdit*>(QStringLiteral("inputField")))
        if (field->isVisibleTo(console())) fields.append(field);
    QCOMPARE(fields.size(), 4);
    const char* typed[] = {"verdadero", "3", "[1,2]", "hola"};
    for (int i = 0; i < 4; ++i)
        QTest::keyClicks(fields[i], QString::fromLatin1(typed[i]));
    QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
    QVERIFY(console()->lastResult());
    // Input that reads as a value arrives typed: verdadero as true, 3 as a number, [1,2] as a
    // list. Plain text such as hola arrives as a string.
    QCOMPARE(variables().at("a"), Json(true));
    QCOMPARE(variables().at("b"), Json(3));
    QCOMPARE(variables().at("c"), Json::parse("[1,2]"));
    QCOMPARE(variables().at("d"), Json("hola"));
    QVERIFY2(part<QLabel>(console(), "runStatus")->text().startsWith(QStringLiteral("✓ · ")),
             qPrintable(part<QLabel>(console(), "runErrors")->text()));
    QVERIFY(!part<QWidget>(console(), "runReturned")->isVisibleTo(console()));
    QCOMPARE(part<QLabel>(console(), "variablesTitle")->text(), QStringLiteral("VARIABLES AT THE END"));
    QVERIFY(part<QPlainTextEdit>(console(), "variablesText")
                ->toPlainText()
                .contains(QStringLiteral("\n  \"d\": \"hola\"")));
}

void SimulationConsoleTest::refusesBadStoresBeforeTheCore() {
    runOn({statement(StatementOp::definir, QStringLiteral("x"))});
    auto* stores = part<QPlainTextEdit>(console(), "storesField");
    QCOMPARE(stores->toPlainText(), QStringLiteral("{}"));
    // The closing brace is left out, so the text does not parse.
    stores->setPlainText(QStringLiteral("{\"clientes\": [1]"));
    QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
    QVERIFY(console()->errorText());
    QVERIFY(console()->errorText()->startsWith(QStringLiteral("JSON de almacenes inválido: ")));
    // No result exists, which shows that the bad text stopped the run before it gave one.
    QVERIFY(!console()->lastResult());
    QVERIFY(part<QLabel>(console(), "runErrors")
                ->text()
                .startsWith(QStringLiteral("JSON de almacenes inválido: ")));
    // A list, or nothing at all, runs with empty data.
    for (const char* text : {"[1, 2]", ""}) {
        stores->setPlainText(QString::fromLatin1(text));
        QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
        // The error of the earlier refused run must be gone as well.
        QVERIFY(!console()->errorText());
        QVERIFY(console()->lastResult());
    }
}

void SimulationConsoleTest::replaysAStepThenRunsAgain() {
    std::vector<Statement> program;
    for (int i = 0; i < 5; ++i) {
        Statement set = statement(StatementOp::asignar, QStringLiteral("n"));
        // The steps set n to 0, 1, 2, 3 and 4, so n is 2 after step 3 and 4 at the end. The two
        // states must differ for the replay check below to mean anything.
        set.expression = QString::number(i);
        program.push_back(set);
    }
    runOn(program);
    QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
    const Json atEnd = variables();
    auto* trace = part<QListView>(console(), "traceList");
    QCOMPARE(trace->model()->rowCount(), 5);
    QCOMPARE(part<QLabel>(console(), "runStatus")->text(), QStringLiteral("✓ · 5 steps"));
    const QRect row3 = trace->visualRect(trace->model()->index(2, 0));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(trace->viewport(), Qt::LeftButton, {}, row3.center());
    // Steps count from 1 and model rows from 0: row index 2 is step 3.
    QCOMPARE(console()->focusStep(), std::optional<qint64>(3));
    QCOMPARE(part<QLabel>(console(), "variablesTitle")->text(), QStringLiteral("VARIABLES AT STEP 3"));
    QVERIFY(trace->model()->index(2, 0).data(TraceModel::focusedRole).toBool());
    // The replay stops at step 3, yet the trace still lists all five steps.
    QCOMPARE(trace->model()->rowCount(), 5);
    // The variables of the run cut at step 3, not those at the end.
    const QString atStep = part<QPlainTextEdit>(console(), "variablesText")->toPlainText();
    QVERIFY(atStep.contains(QStringLiteral("\"n\"")));
    QVERIFY(atStep != QString::fromStdString(atEnd.dump(2)));
    // The replay changes the shown text only; the stored result of the full run stays.
    QCOMPARE(variables(), atEnd);
    QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
    QCOMPARE(console()->focusStep(), std::nullopt);
    QCOMPARE(part<QLabel>(console(), "variablesTitle")->text(), QStringLiteral("VARIABLES AT THE END"));

    AppLocalizations::setCurrent(QStringLiteral("es"));
    runOn({statement(StatementOp::finalizar)});
    QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
    // Checks the singular form along with the language, since this program takes a single step.
    QCOMPARE(part<QLabel>(console(), "runStatus")->text(), QStringLiteral("✓ · 1 paso"));
}

void SimulationConsoleTest::aReplayShowsTheVariablesAfterItsStep() {
    Statement start = statement(StatementOp::asignar, QStringLiteral("i"));
    start.expression = QStringLiteral("0");
    Statement loop = statement(StatementOp::mientras);
    loop.condition = QStringLiteral("i < 3");
    Statement next = statement(StatementOp::asignar, QStringLiteral("i"));
    next.expression = QStringLiteral("i + 1");
    loop.body.push_back(next);
    Statement after = statement(StatementOp::asignar, QStringLiteral("fin"));
    after.expression = QStringLiteral("i");
    runOn({start, loop, after});
    QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
    auto* trace = part<QListView>(console(), "traceList");
    // The six rows are i = 0, the loop's condition, i = 1, i = 2, i = 3 and fin = 3. The loop adds
    // one row on entry, and its later condition checks add none.
    QCOMPARE(trace->model()->rowCount(), 6);
    // Row by row, as the trace's own detail says each step left them.
    const struct {
        // Counted from 1, like the step number; the model index is one less.
        int row;
        const char* detail;
        const char* variables;
    } cases[] = {
        {1, "i = 0", R"({"i": 0.0})"},
        {2, "i < 3", R"({"i": 0.0})"},
        {3, "i = 1", R"({"i": 1.0})"},
        {5, "i = 3", R"({"i": 3.0})"},
        {6, "fin = 3", R"({"fin": 3.0, "i": 3.0})"},
    };
    for (const auto& c : cases) {
        const QModelIndex index = trace->model()->index(c.row - 1, 0);
        QCOMPARE(index.data(TraceModel::detailRole).toString(), QString::fromUtf8(c.detail));
        QTest::mouseClick(trace->viewport(), Qt::LeftButton, {}, trace->visualRect(index).center());
        QCOMPARE(console()->focusStep(), std::optional<qint64>(c.row));
        const QString shown = part<QPlainTextEdit>(console(), "variablesText")->toPlainText();
        // Both sides are parsed, so indentation and line breaks in the shown text do not matter.
        QCOMPARE(Json::parse(shown.toStdString()), Json::parse(c.variables));
    }
}

// The condition never turns false, so only the step limit can end this run.
void SimulationConsoleTest::anEndlessLoopStopsAtTheLimit() {
    Statement loop = statement(StatementOp::mientras);
    loop.condition = QStringLiteral("verdadero");
    Statement set = statement(StatementOp::asignar, QStringLiteral("x"));
    set.expression = QStringLiteral("1");
    loop.body.push_back(set);
    runOn({loop});
    QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
    QVERIFY(part<QLabel>(console(), "runStatus")->text().startsWith(QStringLiteral("✗ · ")));
    // The label holds one error per line, and the limit error is expected last.
    const QStringList errors = part<QLabel>(console(), "runErrors")->text().split(QLatin1Char('\n'));
    QVERIFY(errors.last().startsWith(QStringLiteral("✗ ")));
    QVERIFY(errors.last().endsWith(QStringLiteral(" (E_LIMIT)")));
}

// The unvisited entries' two lines are given only the part of the list they
// can show, and show what the whole list would.
void SimulationConsoleTest::manyUnvisitedEntriesShowTheirStart() {
    // The program ends at its first statement, so the 3000 that follow are never reached and each
    // becomes an unvisited root.
    std::vector<Statement> program{statement(StatementOp::finalizar)};
    for (int i = 0; i < 3000; ++i)
        program.push_back(statement(StatementOp::definir, QStringLiteral("x")));
    runOn(program);
    QTest::mouseClick(part<QPushButton>(console(), "runButton"), Qt::LeftButton);
    QVERIFY(console()->lastResult());
    QStringList entries;
    for (const Json& entry : console()->lastResult()->at("coverage").at("unvisited_roots"))
        entries.append(QLatin1Char('#') + QString::fromStdString(entry.get<std::string>()));
    QCOMPARE(entries.size(), 3000);
    const QString whole = entries.join(QLatin1Char(' '));
    auto* label = part<QLabel>(console(), "unvisitedEntries");
    QVERIFY(label->isVisible());
    const QString shown = label->text();
    QVERIFY(shown.size() < whole.size() / 4);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    // Without its final ellipsis, the shown text must be an exact start of the full list.
    QVERIFY(whole.startsWith(shown.chopped(1)));
    // The picture is taken before the label gets the full list. Equal pictures prove that the cut
    // cannot be seen. This comes last because setText() overwrites what the console put there.
    const QImage image = label->grab().toImage();
    label->setText(whole);
    QCOMPARE(label->grab().toImage(), image);
}

VX_QTEST_MAIN(SimulationConsoleTest)
#include "simulation_console_test.moc"
