// Long lists on the design-document screen: a module page builds the record
// rows near the viewport and the others as they scroll in. What must hold
// whatever is built: following a finding into a row far down builds, opens,
// scrolls to and focuses its field; scrolling builds what comes into view
// without moving the page's length; an edit survives scrolling away and back.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/prompt_project_editor.h"
#include "state/app_state.h"
#include "support/demo_editor.h"
#include "support/prompt_project_screen.h"
#include "support/qtest_registry.h"
#include "ui/promptproject/form_controls.h"
#include "ui/promptproject/lazy_rows.h"
#include "ui/promptproject/module_page.h"
#include "ui/promptproject/prompt_project_view.h"
#include "ui/promptproject/record_card.h"

using namespace vx::app;
using namespace vx::app::pp;

namespace {

// The last record of each list carries the fault that a finding points to, so these counts also
// make the ids of the far rows: r-120, p-30 and, for the second node of the last diagram, n-8-2.
constexpr int kRequirements = 120;
constexpr int kProcesses = 30;
constexpr int kDiagrams = 8;

// Every requirement has its acceptance criteria but the last; every process
// has a program but the last, short and long ones in turn, so that the
// pseudocode blocks differ in height.
Json longDocument(VermiluxCore& core) {
    Json requirements = Json::array();
    for (int i = 1; i <= kRequirements; ++i) {
        // The code is padded to three digits: 7 gets two zeros and becomes FR-007, 42 becomes
        // FR-042 and 120 gets none. The min keeps the unsigned subtraction from wrapping round if
        // the count ever grows past 999.
        const std::string n = std::to_string(i);
        requirements.push_back(
            {{"id", "r-" + n},
             {"code", "FR-" + std::string(3 - std::min<size_t>(3, n.size()), '0') + n},
             {"kind", "functional"},
             {"title", "Requerimiento " + n},
             {"statement", "El sistema registra la operación " + n + "."},
             {"priority", "must"},
             {"status", "approved"},
             {"acceptance", i == kRequirements ? Json::array() : Json::array({"Se guarda"})},
             {"links", Json::array()}});
    }
    // Builds a program of `saves` + 2 lines, so 0 gives two lines and 10 gives twelve. Text the
    // parser does not accept turns into an empty program instead of stopping the test.
    auto program = [&core](int saves) {
        QString text = QStringLiteral("RECIBIR solicitud DESDE usuario\n");
        for (int i = 0; i < saves; ++i)
            text += QStringLiteral("GUARDAR solicitud EN ordenes\n");
        const Json parsed = core.parsePseudocode(text + QStringLiteral("DEVOLVER solicitud"));
        return parsed.value("ok", false) ? parsed["program"] : Json{{"statements", Json::array()}};
    };
    const Json shortProgram = program(0);
    const Json longProgram = program(10);
    Json processes = Json::array();
    for (int i = 1; i <= kProcesses; ++i) {
        const std::string n = std::to_string(i);
        // The test for the last process comes before the one for odd and even: p-1 is short, p-2
        // long, and p-30, which would be long by its number, stays empty.
        processes.push_back({{"id", "p-" + n},
                             {"name", "Proceso " + n},
                             {"summary", ""},
                             {"trigger", ""},
                             {"inputs", Json::array()},
                             {"outputs", Json::array()},
                             {"pseudocode", i == kProcesses ? Json{{"statements", Json::array()}}
                                            : i % 2         ? shortProgram
                                                            : longProgram},
                             {"errors", Json::array({"Total vacío"})},
                             {"rules", Json::array()},
                             {"links", Json::array()}});
    }
    // Diagrams of two nodes; the last node of the last cites a requirement
    // that does not exist.
    Json diagrams = Json::array();
    for (int i = 1; i <= kDiagrams; ++i) {
        const std::string n = std::to_string(i);
        Json nodes = Json::array();
        for (int k = 1; k <= 2; ++k) {
            // True for n-8-2 alone. The requirement codes end at FR-120, so FR-999 matches none of
            // them.
            const bool broken = i == kDiagrams && k == 2;
            nodes.push_back({{"id", "n-" + n + "-" + std::to_string(k)},
                             {"label", "Nodo " + std::to_string(k)},
                             {"shape", "rounded"},
                             {"group", "principal"},
                             {"x", 0},
                             {"y", 0},
                             {"w", 0},
                             {"h", 0},
                             {"fill", ""},
                             {"links", broken ? Json::array({"requirement:FR-999"}) : Json::array()}});
        }
        diagrams.push_back({{"id", "g-" + n},
                            {"kind", "architecture"},
                            {"title", "Diagrama " + n},
                            {"description", ""},
                            {"layout", "layered"},
                            {"nodes", nodes},
                            {"edges", Json::array()}});
    }
    return Json{{"identity", {{"name", "Tienda"}}},
                {"requirements", requirements},
                {"processes", processes},
                {"diagrams", diagrams}};
}

// A widget counts as inside itself, and null is inside nothing. The latter lets a caller pass the
// focus widget while nothing has the focus yet, and simply try again.
bool isInside(const QWidget* widget, const QWidget* root) {
    for (; widget; widget = widget->parentWidget())
        if (widget == root) return true;
    return false;
}

// A partial overlap is enough. The area's viewport must be an ancestor of the widget, as mapTo
// requires. Whether the widget is hidden plays no part, so a caller that cares must ask
// separately.
bool inViewport(const QWidget* widget, const QScrollArea* area) {
    const QRect place(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return place.intersects(area->viewport()->rect());
}

}  // namespace

// The tests share one core but start the demo and show the screen anew. They select a module, let
// events run so that the page builds, and then move the page's scroll bar. A built row is
// recognised by finding its widget by object name; the page's lazyRows() tells how many rows still
// wait.
class PromptProjectLongListsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyTheRowsNearTheViewportAreBuilt();
    void scrollingBuildsWhatComesIntoViewAndKeepsTheLength();
    void followingAFindingIntoAFarRowFocusesItsField_data();
    void followingAFindingIntoAFarRowFocusesItsField();
    void anEditSurvivesScrollingAwayAndBack();
    void scrollingUpKeepsWhatIsShownInPlace();

private:
    PromptProjectViewState& state() const { return view_->state(); }
    QScrollBar* bar() const { return view_->pageArea()->verticalScrollBar(); }
    RecordCard* card(const QString& id) const;
    // Scrolls to that value and lets the page build and lay out.
    void scrollTo(int value);

    std::unique_ptr<VermiluxCore> core_;
    testing::DemoEditor demo_;
    QString promptProjectId_;
    std::unique_ptr<PromptProjectView> view_;
};

void PromptProjectLongListsTest::initTestCase() {
    core_ = VermiluxCore::load();
    AppLocalizations::setCurrent(QStringLiteral("en"));
}

void PromptProjectLongListsTest::init() {
    QVERIFY2(demo_.start(core_.get(), false), qPrintable(demo_.failure));
    // promptProjectId_ is filled by this call, and card() needs it to put the object names
    // together.
    view_ = testing::showPromptProject(*core_, demo_, longDocument(*core_), promptProjectId_);
    QVERIFY(view_);
    QCOMPARE(state().promptProjectId(), promptProjectId_);
}

void PromptProjectLongListsTest::cleanup() {
    view_.reset();
    demo_.stop();
}

// Null means that there is no page or that the row has not been built. The tests rely on the
// second meaning to show that a far row still waits, so a change to the object names of the cards
// would make those checks pass for the wrong reason.
RecordCard* PromptProjectLongListsTest::card(const QString& id) const {
    if (!view_->modulePage()) return nullptr;
    return view_->modulePage()->findChild<RecordCard*>(QStringLiteral("architecture-record-") +
                                                       promptProjectId_ + QLatin1Char('-') + id);
}

// The bar clamps the value to its range. Rows that build may change that range, so callers read
// the bar again for the next step instead of keeping an earlier maximum or position.
void PromptProjectLongListsTest::scrollTo(int value) {
    bar()->setValue(value);
    // Built rows are laid out, then the rows that came into view build.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void PromptProjectLongListsTest::onlyTheRowsNearTheViewportAreBuilt() {
    state()._selectModule(QStringLiteral("requirements"));
    QApplication::processEvents();
    QVERIFY(card(QStringLiteral("r-1")));
    QVERIFY(!card(QStringLiteral("r-%1").arg(kRequirements)));
    // More than 60 of the 120 rows must still wait. The absence of the last card alone would also
    // hold if the page had built nearly the whole list.
    QVERIFY(view_->modulePage()->lazyRows()->pendingCount() > kRequirements / 2);
    // Every card in the viewport is there.
    int shown = 0;
    for (RecordCard* built : view_->modulePage()->findChildren<RecordCard*>()) {
        if (inViewport(built, view_->pageArea())) ++shown;
    }
    QVERIFY(shown >= 10);

    state()._selectModule(QStringLiteral("processes"));
    QApplication::processEvents();
    // Pseudocode blocks follow the same rule as cards: the first process has its block at once,
    // the last has none yet.
    QVERIFY(view_->modulePage()->findChild<PseudoEditor*>(QStringLiteral("pseudo-p-1")));
    QVERIFY(!view_->modulePage()->findChild<PseudoEditor*>(QStringLiteral("pseudo-p-%1").arg(kProcesses)));
}

void PromptProjectLongListsTest::scrollingBuildsWhatComesIntoViewAndKeepsTheLength() {
    state()._selectModule(QStringLiteral("requirements"));
    QApplication::processEvents();
    // Read while most rows still wait. It is compared again once none is pending, when no spacer
    // is left to hide a difference in height.
    const int length = bar()->maximum();
    QVERIFY(length > 0);
    // Down the page a viewport at a time: each step shows built cards, not
    // the blank of rows waiting to be built.
    for (int value = 0; value < bar()->maximum(); value += bar()->pageStep()) {
        scrollTo(value);
        int shown = 0;
        for (RecordCard* built : view_->modulePage()->findChildren<RecordCard*>()) {
            // findChildren also returns cards that were built on earlier steps and have since
            // scrolled out, so the viewport check is what ties the count to this position.
            if (built->isVisible() && inViewport(built, view_->pageArea())) ++shown;
        }
        QVERIFY2(shown >= 8, qPrintable(QStringLiteral("%1 cards at %2").arg(shown).arg(value)));
    }
    // The loop stops short of the end: with a maximum of 1000 and a page step of 300 it visits 0,
    // 300, 600 and 900. This call reaches the last row.
    scrollTo(bar()->maximum());
    RecordCard* last = card(QStringLiteral("r-%1").arg(kRequirements));
    QVERIFY(last);
    QVERIFY(inViewport(last, view_->pageArea()));
    QVERIFY(!last->expanded());
    // A closed row waits in the height a built closed row takes.
    QCOMPARE(bar()->maximum(), length);
    QCOMPARE(view_->modulePage()->lazyRows()->pendingCount(), 0);

    // The processes' pseudocode blocks build with their rows, showing the
    // stored program.
    state()._selectModule(QStringLiteral("processes"));
    QApplication::processEvents();
    scrollTo(bar()->maximum());
    // The block looked for is p-29, not the last one, whose program is empty. 29 is odd, so it
    // holds the short program, which begins with RECIBIR.
    auto* block =
        view_->modulePage()->findChild<PseudoEditor*>(QStringLiteral("pseudo-p-%1").arg(kProcesses - 1));
    QVERIFY(block);
    QVERIFY(block->input()->toPlainText().contains(QStringLiteral("RECIBIR")));
}

void PromptProjectLongListsTest::followingAFindingIntoAFarRowFocusesItsField_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("record");

    // The record column is filled for the requirement alone, whose card must open before its field
    // can show. The other two rows leave it empty, and the test then skips the card and goes
    // straight to the anchor.
    QTest::newRow("requirement acceptance")
        << "requirement.acceptance.missing" << QStringLiteral("r-%1").arg(kRequirements)
        << QStringLiteral("requirement-r-%1-acceptance").arg(kRequirements)
        << QStringLiteral("r-%1").arg(kRequirements);
    QTest::newRow("process pseudocode")
        << "process.pseudocode.empty" << QStringLiteral("p-%1").arg(kProcesses)
        << QStringLiteral("pseudo-p-%1").arg(kProcesses) << QString();
    QTest::newRow("diagram node links") << "link.broken" << QStringLiteral("n-%1-2").arg(kDiagrams)
                                        << QStringLiteral("node-links-n-%1-2").arg(kDiagrams) << QString();
}

void PromptProjectLongListsTest::followingAFindingIntoAFarRowFocusesItsField() {
    QFETCH(QString, code);
    QFETCH(QString, target);
    QFETCH(QString, anchor);
    QFETCH(QString, record);

    // Code and target must both match, so that the finding followed is the one on the far row and
    // not a similar one elsewhere in the document.
    std::optional<Finding> finding;
    for (const Finding& f : state().report().findings) {
        if (f.code == code && f.target == target) finding = f;
    }
    QVERIFY2(finding, qPrintable(code));
    // The follow goes on after this call returns, which is why the checks below retry. They go in
    // the order of the steps: the card opens, the anchor exists, the focus lands inside it. The
    // outline and the position are checked once, after the focus has arrived.
    state()._followFinding(*finding);
    QVERIFY(view_->modulePage());
    if (!record.isEmpty()) {
        RecordCard* far = card(record);
        QVERIFY(far);
        QTRY_VERIFY(far->expanded());
    }
    AnchorFrame* place = nullptr;
    QTRY_VERIFY((place = view_->modulePage()->anchors().find(anchor)) != nullptr);
    QTRY_VERIFY(isInside(QApplication::focusWidget(), place));
    QVERIFY(place->outlined());
    QVERIFY(bar()->value() > 0);
    QVERIFY(inViewport(place, view_->pageArea()));
}

void PromptProjectLongListsTest::anEditSurvivesScrollingAwayAndBack() {
    state()._selectModule(QStringLiteral("requirements"));
    QApplication::processEvents();
    RecordCard* first = card(QStringLiteral("r-1"));
    QVERIFY(first);
    first->toggle();
    QVERIFY(first->expanded());
    EditText* title = nullptr;
    for (EditText* piece : first->findChildren<EditText*>()) {
        // The label is the translated caption, so this match depends on the English set in
        // initTestCase.
        if (piece->label() == QLatin1String("Title")) title = piece;
    }
    QVERIFY(title);
    auto* input = qobject_cast<QLineEdit*>(title->input());
    QVERIFY(input);
    input->selectAll();
    QTest::keyClicks(input, QStringLiteral("Alta de clientes"));

    scrollTo(bar()->maximum());
    QVERIFY(card(QStringLiteral("r-%1").arg(kRequirements)));
    scrollTo(0);
    // The same card and field, still open, still showing the edit.
    QCOMPARE(card(QStringLiteral("r-1")), first);
    // `first` and `input` were taken before scrolling. They may be read here because the
    // comparison above has just shown that the card is the same object; a row built anew would
    // leave both dangling.
    QVERIFY(first->expanded());
    QCOMPARE(input->text(), QStringLiteral("Alta de clientes"));
    // The edit is in the working document without a save, so it does not live in the widget alone.
    QCOMPARE(QString::fromStdString(
                 state().editor()->workingDocument()["requirements"][0]["title"].get<std::string>()),
             QStringLiteral("Alta de clientes"));
    QVERIFY(state()._dirty());
}

void PromptProjectLongListsTest::scrollingUpKeepsWhatIsShownInPlace() {
    state()._selectModule(QStringLiteral("processes"));
    QApplication::processEvents();
    scrollTo(bar()->maximum());
    // The topmost block shown; the rows above it wait, taller than their spacers.
    PseudoEditor* shownBlock = nullptr;
    int shownAt = 0;
    for (PseudoEditor* block : view_->modulePage()->findChildren<PseudoEditor*>()) {
        const int y = block->mapTo(view_->pageArea()->viewport(), QPoint(0, 0)).y();
        // Blocks whose top edge is above the viewport are passed over, and the smallest y among
        // the rest wins. Its position can then be followed downwards as the page scrolls up.
        if (y >= 0 && inViewport(block, view_->pageArea()) && (!shownBlock || y < shownAt)) {
            shownBlock = block;
            shownAt = y;
        }
    }
    QVERIFY(shownBlock);
    const int pending = view_->modulePage()->lazyRows()->pendingCount();
    for (int step = 0; step < 4; ++step) {
        // Going up by 150 must move the block down by 150, whatever is built above it: from y = 40
        // it goes to 190, 340, 490 and 640. The bar's value is read afresh on each step, since
        // rows that build taller than their spacers shift it.
        scrollTo(bar()->value() - 150);
        shownAt += 150;
        // Once the block has left the viewport at the bottom there is no place on screen left to
        // hold.
        if (shownAt >= view_->pageArea()->viewport()->height()) break;
        QCOMPARE(shownBlock->mapTo(view_->pageArea()->viewport(), QPoint(0, 0)).y(), shownAt);
    }
    // Shows that rows were built during the scroll. Had none been, the positions above would have
    // matched without testing anything.
    QVERIFY(view_->modulePage()->lazyRows()->pendingCount() < pending);
}

VX_QTEST_MAIN(PromptProjectLongListsTest)
#include "prompt_project_long_lists_test.moc"
