// The studio offscreen against the real core after skill.seed: the clear
// button, typing and submitting, the dialog of further options, the
// "+N more" chip, the Resources count, the cards' actions and dialogs and the
// sizes of the wide and the narrow layout, in both languages.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/skill_discovery_read.h"
#include "state/app_state.h"
#include "support/await_open.h"
#include "support/fake_host.h"
#include "support/qtest_registry.h"
#include "support/test_support.h"
#include "ui/common/style.h"
#include "ui/common/theme.h"
#include "ui/skills/skill_labels.h"
#include "ui/studio/studio_expert_card.h"
#include "ui/studio/studio_mockup_card.h"
#include "ui/studio/studio_piece_card.h"
#include "ui/studio/studio_piece_dialog.h"
#include "ui/studio/studio_skill_row.h"
#include "ui/studio/studio_view.h"
#include "ui/studio/studio_widgets.h"
#include "ui/wizard/new_project_wizard.h"

namespace vx::app {

namespace {

// Drives the studio screen as a user would, with key presses and clicks, and reads back the texts,
// sizes and hidden states of widgets found by object name. Most tests call open(), which joins a
// real core on a fresh database to a small fixed catalogue and three fixed resources, then waits
// until the view has loaded both. Dialogs are handled by a one-shot driver that must be set before
// the click that opens them. The last tests need no core and check single widgets, label pictures
// and the hash that picks colours.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// "t-missing" and "m-missing" name entries that do not exist in the catalogue, so the expert
// dialog has to show unresolved ids next to real ones. "games" leaves out every list but its
// facets, which covers absent fields.
constexpr char kExperts[] = R"([
  {"id": "shop", "name": "Tiendas", "tagline": "Tienda en línea", "starter_intent": "Una tienda con carrito",
   "templates": ["t-1", "t-missing"], "mockups": ["m-1", "m-missing"], "skills": ["tdd"],
   "starter_questions": ["¿Pagos?"],
   "facets": {"languages": ["Dart"], "platforms": ["Móvil"], "project_types": ["Comercio"]}},
  {"id": "games", "name": "Juegos", "tagline": "Plataformas 2D",
   "facets": {"languages": ["GDScript"], "project_types": ["Videojuegos"]}}
])";
// The domains are in lower case while the experts' project types are capitalised: choosing
// "Videojuegos" must still find "m-2". That entry also has an empty doc and no outline.
constexpr char kMockups[] = R"([
  {"id": "m-1", "title": "Catálogo", "description": "Lista de productos", "domain": "comercio", "platform": "móvil",
   "outline": ["list"], "doc": {"root": {"id": "r", "kind": "screen", "name": "R", "layout": {"w": 390, "h": 844}}}},
  {"id": "m-2", "title": "Partida", "domain": "videojuegos", "platform": "desktop", "doc": {}}
])";

// Each piece has one file of two lines, which is what the card's "1 · 2L" counts.
CodeTemplate piece(const char* id, const char* title, const char* category) {
    CodeTemplate t;
    t.id = U(id);
    t.title = U(title);
    t.category = U(category);
    t.files = {TemplateFile{U("a.txt"), U("A\nB")}};
    return t;
}

// Parses afresh on each call. The experts can be swapped by the caller, while the mockups and the
// two pieces stay the same, so the counts the tests expect hold for the default experts.
std::shared_ptr<const StudioData> catalogue(const QByteArray& experts = kExperts) {
    return std::make_shared<const StudioData>(StudioData::parse(
        experts, kMockups, {piece("t-1", "Carrito", "comercio"), piece("t-2", "Jugador", "videojuegos")}));
}

// Calls `done` before returning, so nothing here touches the network and the count of 3 is fixed.
// Each id is the name in lower case, and the link ends in it.
void serveResources(QObject*, const std::function<void(ResourceLoad)>& done) {
    auto library = std::make_shared<ResourceLibrary>();
    for (const char* name : {"Iconos", "Sonidos", "Texturas"}) {
        GraphicResource r;
        r.id = U(name).toLower();
        r.nombre = U(name);
        r.url = U("https://example.org/") + r.id;
        library->recursos.append(r);
    }
    done({library, {}});
}

}  // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it; the
// functions under plain `private` are helpers and are not run. One object serves all the tests, so
// whatever a test leaves in the fields must be undone in cleanup().
class StudioViewTest : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests and removed with the object, so each open() needs a file name of its
    // own.
    QTemporaryDir folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> app_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child: it dangles once window_ is reset, until the next open().
    StudioView* view_ = nullptr;

    // Builds the chain core, app state, window, view, each of which uses the one before. It
    // assigns core_ first, so a test that opens twice must call cleanup() in between, or the old
    // core would go while the old app state and view still point to it.
    void open(bool seed = true, const std::shared_ptr<const StudioData>& data = catalogue()) {
        core_ = VermiluxCore::loadFrom(testing::realCorePath());
        app_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        // The time in the name gives each open() an empty database, also for the second one within
        // a test.
        app_->init(folder_.filePath(QStringLiteral("studio-%1.db").arg(QDateTime::currentMSecsSinceEpoch())));
        QVERIFY(!app_->startupError());
        // Seeded before the view exists, because the view reloads its skills only on a submit.
        if (seed) core_->skillSeed();
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 860);
        // The catalogue is captured by value, so the shared data lives as long as the loader does.
        StudioViewState::Loaders loaders{[data] { return data; }, serveResources};
        view_ = new StudioView(app_.get(), window_.get(), loaders);
        view_->resize(1200, 860);
        window_->show();
        // The catalogue and the resources are separate loads, so the wait asks for both.
        QVERIFY(
            QTest::qWaitFor([&] { return view_->state()->ready() && view_->state()->resources(); }, 10'000));
        QApplication::processEvents();
    }
    // Searches all levels below the window and returns null when nothing has the name, so tests
    // also use it to check that a widget is absent. With several of the same name it gives just
    // one of them.
    template <class T = QPushButton>
    T* find(const QString& name) const {
        return window_->findChild<T*>(name);
    }
    QLineEdit* search() const { return find<QLineEdit>(QStringLiteral("studioSearch")); }
    QString tab(int i) const { return find(QStringLiteral("studioTab%1").arg(i))->text(); }
    // Asks isHidden() and not isVisible(): a card on a tab that is not in front is not visible,
    // yet it still counts here unless the filter has hidden it.
    int shown(const QList<QWidget*>& widgets) const {
        int count = 0;
        for (const QWidget* w : widgets)
            count += w->isHidden() ? 0 : 1;
        return count;
    }
    int shownCards(int tab) const { return shown(view_->grid(tab)->cards()); }
    // Looks through all the widgets of the application, so the wizard is found whatever its parent
    // is.
    NewProjectWizard* wizard() const {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* page = qobject_cast<NewProjectWizard*>(w)) return page;
        return nullptr;
    }
    // Deletes at once and not through deleteLater(), so wizard() is null right after and a
    // following wait can only find a new one.
    void closeWizard() {
        if (NewProjectWizard* page = wizard()) delete page;
    }
    // Runs `drive` on the next studio dialog once it shows.
    void onDialog(const std::function<void(QDialog*)>& drive) {
        // `drive` is copied into the closure because the reference ends with this call. The
        // callers' own lambdas capture locals by reference, so the dialog has to open and be
        // driven before the test returns.
        studioDialogDriverForTests = [drive](QDialog* dialog) {
            // Resetting the driver destroys this closure: work on a copy.
            const std::function<void(QDialog*)> run = drive;
            // Cleared before the steps run, so they apply to one dialog only and not to another
            // one opened from inside them.
            studioDialogDriverForTests = nullptr;
            run(dialog);
        };
    }

private slots:
    // The expected texts are in English, so the language is set before each test and not left to
    // the system's.
    void init() {
        QVERIFY(folder_.isValid());
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }
    // Takes things down in the reverse order of use: the wizard and the window before the app
    // state they work with, and that before the core it points to. Resetting an empty pointer does
    // nothing, so tests may call this themselves and tests without a core need no special case.
    void cleanup() {
        studioDialogDriverForTests = nullptr;
        closeWizard();
        window_.reset();
        app_.reset();
        core_.reset();
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void clearFiltersOnlyForARealSelection() {
        open();
        QPushButton* clear = find(QStringLiteral("studioClearFilters"));
        QVERIFY(clear->isHidden());
        // A lone space leaves text in the field but is no selection.
        QTest::keyClicks(search(), U(" "));
        QVERIFY(clear->isHidden());
        // Typed after the space, so the field now holds " tienda".
        QTest::keyClicks(search(), U("tienda"));
        QVERIFY(!clear->isHidden());
        QCOMPARE(clear->text(), U("Clear filters"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(search()->text(), QString());
        QVERIFY(clear->isHidden());
        // A chip in the bar counts as a selection too.
        QPushButton* chip = find(QStringLiteral("studioFacetChip"));
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(chip->isChecked());
        QVERIFY(!clear->isHidden());
        QTest::mouseClick(clear, Qt::LeftButton);
        // The pointer was taken before the clicks, so clearing has to uncheck this chip in place
        // and not build a new row.
        QVERIFY(!chip->isChecked());
    }

    void typingFiltersAllButTheSkills() {
        open();
        // Kept as text and compared later, because the number of seeded skills is not fixed here.
        const QString skills = tab(1);
        QCOMPARE(tab(0), U("Experts · 2"));
        QCOMPARE(tab(4), U("Resources · 3"));
        search()->setFocus();
        QTest::keyClicks(search(), U("tienda"));
        QVERIFY(search()->hasFocus());
        // "tienda" occurs in the name and the tagline of "shop" and nowhere in "games", the pieces
        // or the mockups.
        QCOMPARE(tab(0), U("Experts · 1"));
        QCOMPARE(shownCards(0), 1);
        QCOMPARE(tab(1), skills);  // skills follow only a submit
        QCOMPARE(tab(2), U("Pieces · 0"));
        QCOMPARE(tab(3), U("Mockups · 0"));
        QCOMPARE(find<QLabel>(QStringLiteral("studioEmpty2"))->text(), U("No template matches the filter."));
        search()->setText(U("sonidos"));
        QTest::mouseClick(find(QStringLiteral("studioTab4")), Qt::LeftButton);
        QCOMPARE(shown(view_->resourceRows()), 1);
        // Goes in at the end, which makes "sonidosx" and matches none of the three resources.
        QTest::keyClicks(search(), U("x"));  // filters on the tab as the user types
        QCOMPARE(shown(view_->resourceRows()), 0);
        QCOMPARE(tab(4), U("Resources · 3"));  // the count stays the total
        QCOMPARE(find<QLabel>(QStringLiteral("studioNote"))->text().left(20), U("Curated graphics lib"));
        QTest::keyClick(search(), Qt::Key_Return);
        // The submit reloads the skills with "sonidosx", so the label's count has to change.
        QVERIFY(tab(1) != skills);
    }

    void furtherOptionsFilterWithoutReloadingSkills() {
        open();
        QWidget* typesRow = find<QWidget>(QStringLiteral("studioFacetRow1"));
        QPushButton* more = nullptr;
        // Keeps the last match, or null if the row has no such chip, which the next check catches.
        for (QPushButton* b : typesRow->findChildren<QPushButton*>(QStringLiteral("studioFacetMore")))
            more = b;
        QVERIFY(more);
        QVERIFY(more->text().startsWith(U("+")));
        QVERIFY(more->text().endsWith(U(" more")));
        const QString skills = tab(1);
        QSize size;
        QString title;
        onDialog([&](QDialog* dialog) {
            size = dialog->findChild<QFrame*>(QStringLiteral("dialogCard"))->size();
            title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text();
            // Chips are told apart by their "value" property, which does not depend on the text
            // shown.
            for (QPushButton* chip : dialog->findChildren<QPushButton*>(QStringLiteral("studioFacetChip")))
                if (chip->property("value").toString() == U("Videojuegos"))
                    QTest::mouseClick(chip, Qt::LeftButton);
            // The screen follows at once, under the dialog.
            QCOMPARE(tab(0), U("Experts · 1"));
            // Rejecting does not undo the choice: the tab counts checked after the click still
            // show it.
            dialog->reject();
        });
        QTest::mouseClick(more, Qt::LeftButton);
        // `title` and `size` are filled in by the driver, so the dialog must have been driven by
        // the time the click returns.
        QCOMPARE(title, U("Project type"));
        QCOMPARE(size.width(), 520);
        QCOMPARE(tab(2), U("Pieces · 1"));
        QCOMPARE(tab(3), U("Mockups · 1"));
        QCOMPARE(tab(1), skills);
        QTest::keyClick(search(), Qt::Key_Return);
        QVERIFY(tab(1) != skills);
    }

    void moreChipFromTheThirteenthOption() {
        const auto experts = [](int languages) {
            QStringList list;
            // Two digits with a leading zero, "lang00" to "lang12", keep each option distinct and
            // of equal length.
            for (int i = 0; i < languages; ++i)
                list.append(QStringLiteral("\"lang%1\"").arg(i, 2, 10, QLatin1Char('0')));
            return QStringLiteral(R"([{"id": "e", "facets": {"languages": [%1]}}])")
                .arg(list.join(','))
                .toUtf8();
        };
        // Opened without the seed, so the options counted here come from this catalogue alone.
        // Twelve is the last number that fits without a "more" chip; the thirteenth option gives
        // "+1 more".
        open(false, catalogue(experts(12)));
        QWidget* row = find<QWidget>(QStringLiteral("studioFacetRow0"));
        QVERIFY(row);
        QCOMPARE(row->findChildren<QPushButton*>(QStringLiteral("studioFacetChip")).size(), 12);
        QVERIFY(!row->findChild<QPushButton*>(QStringLiteral("studioFacetMore")));
        QVERIFY(!find<QWidget>(QStringLiteral("studioFacetRow2")));  // no platforms: no row
        // Run by hand so that the first view, app state and core go in the right order before
        // open() replaces them.
        cleanup();

        open(false, catalogue(experts(13)));
        row = find<QWidget>(QStringLiteral("studioFacetRow0"));
        QCOMPARE(row->findChild<QPushButton*>(QStringLiteral("studioFacetMore"))->text(), U("+1 more"));
        AppLocalizations::setCurrent(QStringLiteral("es"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() returns only after the view has handled the change. The row is then looked
        // up again, as the old pointer may belong to a row that was rebuilt.
        QApplication::sendEvent(view_, &change);
        row = find<QWidget>(QStringLiteral("studioFacetRow0"));
        QCOMPARE(row->findChild<QPushButton*>(QStringLiteral("studioFacetMore"))->text(), U("+1 más"));
        QCOMPARE(tab(0), U("Expertos · 1"));
        QCOMPARE(find<QLabel>(QStringLiteral("studioNote"))->text().left(30),
                 U("Perfiles con stack, skills, pi"));
    }

    void expertCardAndDialog() {
        open();
        // The cast holds because tab 0 is filled with expert cards; the first one is "shop", as in
        // the JSON.
        auto* card = static_cast<StudioExpertCard*>(view_->grid(0)->cards()[0]);
        QCOMPARE(card->height(), 224);
        QVERIFY(card->width() <= 360);
        // The card counts the ids listed, whether they resolve or not: "t-missing" and "m-missing"
        // are included in the two twos.
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("studioExpertCounts"))->text(),
                 U("1 skills · 2 pieces · 2 mockups"));
        QStringList pieces;
        QStringList mockups;
        QSize size;
        onDialog([&](QDialog* dialog) {
            size = dialog->findChild<QFrame*>(QStringLiteral("dialogCard"))->size();
            for (QLabel* chip :
                 dialog->findChild<QWidget*>(QStringLiteral("studioExpertPieces"))->findChildren<QLabel*>())
                pieces.append(chip->text());
            for (QLabel* chip :
                 dialog->findChild<QWidget*>(QStringLiteral("studioExpertMockups"))->findChildren<QLabel*>())
                mockups.append(chip->text());
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("studioExpertDialogCreate")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("studioExpertProfile")),
                          Qt::LeftButton);
        QCOMPARE(size, QSize(640, 440));
        // A known piece is shown by its id and an unknown one with a dash in front, while a known
        // mockup is shown by its title and an unknown one by its bare id.
        QCOMPARE(pieces, (QStringList{U("t-1"), U("— t-missing")}));
        QCOMPARE(mockups, (QStringList{U("Catálogo"), U("m-missing")}));
        QVERIFY(QTest::qWaitFor([&] { return wizard() != nullptr; }, 5000));
        // This is the expert's starter_intent, carried from the dialog into the wizard's field.
        QCOMPARE(wizard()->state()->_intentCtrl.text(), U("Una tienda con carrito"));
        // Without this the next wait would be met at once by the wizard already open.
        closeWizard();

        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("studioExpertCreate")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return wizard() != nullptr; }, 5000));
        QCOMPARE(wizard()->state()->expert->id, U("shop"));
    }

    void skillRowsAndDialog() {
        open();
        // A discovered skill is available, not installed.
        const SkillSource source = core_->createSkillSource(U("Repo"), U("https://github.com/o/r"));
        // The content's heading differs from the name on purpose of the check below: the row is
        // looked for under "a", the name given to the item.
        core_->skillDiscover(source.id, {discovery::discoveryItem({U("o"), U("r")}, {U("a"), U("a"), U("a")},
                                                                  U("# zeta-discovered"), QString())});
        search()->setText(U("a"));
        // Setting the text alone does not reload the skills; only the submit brings in the one
        // just discovered.
        QTest::keyClick(search(), Qt::Key_Return);
        bool found = false;
        for (QWidget* w : view_->skillRows()) {
            auto* row = static_cast<StudioSkillRow*>(w);
            const QString chip = row->findChild<QLabel*>(QStringLiteral("studioSkillStatus"))->text();
            // Every row shows the status the core holds.
            QCOMPARE(chip, skillStatusLabel(AppLocalizations::of(), row->skill().status));
            if (row->skill().name == U("a")) {
                QCOMPARE(chip, U("Available"));
                found = true;
            }
        }
        // Guards the loop above, which would check nothing if the list were empty.
        QVERIFY(found);

        QTest::mouseClick(find(QStringLiteral("studioTab1")), Qt::LeftButton);
        auto* row = static_cast<StudioSkillRow*>(view_->skillRows()[0]);
        QSize size;
        onDialog([&](QDialog* dialog) {
            size = dialog->findChild<QFrame*>(QStringLiteral("dialogCard"))->size();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("studioSkillStart")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(size, QSize(620, 420));
        QVERIFY(QTest::qWaitFor([&] { return wizard() != nullptr; }, 5000));
        // The wizard starts from "name: description" of the row clicked.
        QCOMPARE(wizard()->state()->preIntent, row->skill().name + U(": ") + row->skill().description);
        QCOMPARE(wizard()->state()->preSkillName, row->skill().name);
    }

    void layoutSizes() {
        open();
        QCOMPARE(search()->width(), 300);
        QVERIFY(!find<QWidget>(QStringLiteral("studioSubtitle"))->isHidden());
        QCOMPARE(find(QStringLiteral("studioTemplates"))->text(), U("Templates"));
        QTest::mouseClick(find(QStringLiteral("studioTab2")), Qt::LeftButton);
        // Lets the newly shown page be laid out before the card sizes are read.
        QApplication::processEvents();
        for (QWidget* card : view_->grid(2)->cards()) {
            QCOMPARE(card->height(), 168);
            QVERIFY(card->width() <= 340);
        }
        // The window has no layout, so the view does not follow its size and both are resized.
        view_->resize(900, 860);
        window_->resize(900, 860);
        QApplication::processEvents();
        QVERIFY(!view_->wide());
        QCOMPARE(search()->width(), 200);
        QVERIFY(find<QWidget>(QStringLiteral("studioSubtitle"))->isHidden());
        // The narrow layout keeps the button but drops its text.
        QCOMPARE(find(QStringLiteral("studioTemplates"))->text(), QString());
        for (QWidget* card : view_->grid(2)->cards())
            QVERIFY(card->width() <= 280);
        QTest::mouseClick(find(QStringLiteral("studioTab3")), Qt::LeftButton);
        QApplication::processEvents();
        for (QWidget* card : view_->grid(3)->cards()) {
            QCOMPARE(card->height(), 236);
            QVERIFY(card->width() <= 300);
        }
        const QList<QWidget*> cards = view_->grid(3)->cards();
        // The gap can only be measured between neighbours, so it is checked when the first two
        // cards share a row.
        if (cards.size() > 1 && cards[0]->y() == cards[1]->y())
            QCOMPARE(cards[1]->x() - cards[0]->x() - cards[0]->width(), 14);
        QTest::mouseClick(find(QStringLiteral("studioTemplates")), Qt::LeftButton);
        QVERIFY(app_->view() == AppView::templates);
    }

    void pieceDialogAndResourceLinks() {
        open();
        QTest::mouseClick(find(QStringLiteral("studioTab2")), Qt::LeftButton);
        QApplication::processEvents();
        auto* card = static_cast<StudioPieceCard*>(view_->grid(2)->cards()[0]);
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("studioPieceSize"))->text(), U("1 · 2L"));
        QSize size;
        bool selectable = false;
        onDialog([&](QDialog* dialog) {
            size = dialog->findChild<QFrame*>(QStringLiteral("dialogCard"))->size();
            auto* code = dialog->findChild<QLabel*>(QStringLiteral("studioPieceCode"));
            // The label is tested for null first, so a missing one gives false and not a crash.
            // The text must be the whole file, and the mouse must be able to select it.
            selectable = code && code->text() == U("A\nB") &&
                         (code->textInteractionFlags() & Qt::TextSelectableByMouse);
            dialog->reject();
        });
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(size, QSize(720, 480));
        QVERIFY(selectable);

        testing::FakeHost host;
        setHost(&host);
        QTest::mouseClick(find(QStringLiteral("studioTab4")), Qt::LeftButton);
        QApplication::processEvents();
        // value() gives null for an empty list, where an index would be out of range.
        QWidget* row = view_->resourceRows().value(0);
        QVERIFY(row);
        QTest::mouseClick(row->findChild<QPushButton*>(QStringLiteral("studioResourceOpen")), Qt::LeftButton);
        // The host is a local, so the global pointer is cleared before the comparison, which
        // returns from the test if it fails.
        setHost(nullptr);
        QCOMPARE(host.opened, QList<QUrl>{QUrl(U("https://example.org/iconos"))});
        // No blueprint is open in the editor of a project without one.
        const Project empty = core_->createProject(U("Vacío"), QString());
        app_->openProject(empty.id);
        // Opening a project finishes later, and the button's answer depends on the project being
        // open.
        vx::app::testing::awaitOpen(*app_);
        QTest::mouseClick(row->findChild<QPushButton*>(QStringLiteral("studioResourceUse")), Qt::LeftButton);
        QString snack;
        // Hidden snack bars may still be among the window's children, so only one that is not
        // hidden counts.
        for (QLabel* label : window_->findChildren<QLabel*>(QStringLiteral("snackBar")))
            if (!label->isHidden()) snack = label->text();
        QCOMPARE(snack, U("Open a project first: the license is recorded in its blueprint."));
    }

    // A file's long line folds inside its box: the page stays as wide as
    // the dialog, so no text of it is cut at the right edge.
    void pieceDialogFoldsLongLines() {
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 860);
        window_->show();
        CodeTemplate piece;
        piece.id = U("largo");
        piece.title = U("Largo");
        piece.description = U("Una pieza con una línea muy larga.");
        // 17 characters repeated 30 times make one line of 510, far more than the dialog can show
        // unfolded.
        piece.files = {TemplateFile{U("a.ts"), U("const valor = 1; ").repeated(30)}};
        // Built directly on a bare window. Being a local, the dialog is destroyed before cleanup()
        // deletes its parent.
        StudioPieceDialog dialog(window_.get(), piece);
        dialog.show();
        QApplication::processEvents();
        auto* scroll = dialog.findChild<QScrollArea*>(U("studioDialogScroll"));
        QVERIFY(scroll && scroll->widget());
        QVERIFY2(
            scroll->widget()->width() <= scroll->viewport()->width(),
            qPrintable(
                QStringLiteral("%1 > %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
    }

    void hashColours() {
        QCOMPARE(hashColourIndex(U("Rust")), hashColourIndex(U("Rust")));
        // FNV-1a of "a" is 0xE40C292C.
        QCOMPARE(hashColourIndex(U("a")), int(0xE40C292Cu % 8u));
        // An empty text leaves FNV-1a at its start value, 2166136261, whose remainder by 8 is 5.
        QCOMPARE(hashColourIndex(QString()), int(2166136261u % 8u));
        QCOMPARE(StudioSkillRow::publisherOf(U("https://github.com/anthropics/skills · borrador")),
                 U("Anthropic"));
        // A handle in brackets wins over the name before it and loses its @, while brackets
        // without an @ give an empty publisher.
        QCOMPARE(StudioSkillRow::publisherOf(U("Ada Quintero (@adaquintero)")), U("adaquintero"));
        QCOMPARE(StudioSkillRow::publisherOf(U("Lumenworks (official)")), QString());
    }

    // A card in a grid paints its labels from kept pictures: it must look as
    // the same card painted anew, before and after a label's text changes.
    void cardsInAGridLookAsPaintedAnew() {
        const std::shared_ptr<const StudioData> data = catalogue();
        struct Case {
            const char* name;
            std::function<QWidget*()> make;
            int height;
        };
        const Case cases[] = {
            {"expert", [&] { return new StudioExpertCard(data->experts[0], nullptr); },
             StudioExpertCard::kHeight},
            {"mockup", [&] { return new StudioMockupCard(data->mockups[0], nullptr); },
             StudioMockupCard::kHeight},
            {"piece", [&] { return new StudioPieceCard(data->templates[0]); }, StudioPieceCard::kHeight},
        };
        // A top-level card grabs without alpha, one in a grid with it.
        const auto look = [](QWidget* card) {
            // Both pictures are brought to one format, since images of different formats do not
            // compare equal.
            return card->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        for (const Case& c : cases) {
            // The width and height match those given to the plain card below, so the two can be
            // compared pixel by pixel.
            StudioGrid grid(360, c.height);
            QWidget* cached = c.make();
            grid.addCard(cached);
            grid.resize(360, c.height);
            grid.reflow();
            grid.show();
            // This card has no parent to delete it, unlike the one handed to the grid.
            std::unique_ptr<QWidget> plain(c.make());
            plain->resize(360, c.height);
            plain->show();
            QCoreApplication::processEvents();
            QCOMPARE(cached->size(), plain->size());
            for (int round = 0; round < 2; ++round) {  // drawn anew, then from the pictures
                QVERIFY2(look(cached) == look(plain.get()), c.name);
                // A label is pictured only once its own paint is over.
                QCoreApplication::processEvents();
            }
            const QList<QLabel*> labels = cached->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
            // At least one label must have its picture in the cache. Without this check the
            // comparison above would also pass if every label were simply painted anew each time.
            QVERIFY2(std::any_of(labels.begin(), labels.end(),
                                 [](const QLabel* label) {
                                     QPixmap picture;
                                     return QPixmapCache::find(StudioLabelPaintCache::pictureKey(label),
                                                               &picture);
                                 }),
                     c.name);
            // Both cards come from the same maker, so the last label is the same one in each.
            for (QWidget* card : {cached, plain.get()})
                card->findChildren<QLabel*>().constLast()->setText(U("otro texto"));
            QCoreApplication::processEvents();  // the cards' layouts settle
            // A picture kept under a key that ignored the text would still show the old words
            // here.
            QVERIFY2(look(cached) == look(plain.get()), c.name);
        }
    }

    // The avatar drawn once into a picture looks as the text label it stands for.
    void emojiLabelLooksAsItsText() {
        for (const char* text : {"🧭", "🧩", "A"}) {
            QWidget frame;
            frame.setStyleSheet(QStringLiteral("background: #202020;"));
            QLabel* asText = styledLabel(U(text), 28, theme::kText);
            asText->setParent(&frame);
            asText->setFixedSize(40, 40);
            asText->setAlignment(Qt::AlignCenter);
            QLabel* drawn = studioEmojiLabel(U(text), 28, QSize(40, 40));
            drawn->setParent(&frame);
            // The two labels sit side by side, at x = 0 to 39 and 50 to 89, with a strip of bare
            // background between them.
            drawn->move(50, 0);
            frame.resize(90, 40);
            const QImage image = frame.grab().toImage();
            int worst = 0;
            int inked = 0;  // pixels off the background: something was drawn at all
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const QColor a = image.pixelColor(x, y);
                    const QColor b = image.pixelColor(x + 50, y);
                    // Keeps the largest difference found in any colour channel between a pixel and
                    // its twin 50 to the right. Up to 8 of 255 is accepted, as the two are painted
                    // by different routes.
                    worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                      std::abs(a.blue() - b.blue())});
                    // (45, 20) lies in the strip between the labels, so it gives the background as
                    // it was really painted.
                    if (b != image.pixelColor(45, 20)) ++inked;
                }
            QVERIFY2(worst <= 8, text);
            // Two blank labels would match perfectly, so some pixels must differ from the
            // background.
            QVERIFY2(inked > 20, text);
        }
    }
};

}  // namespace vx::app

// The class is declared in a .cpp file, so its moc output has to be included here, after the full
// definition it refers to.
VX_QTEST_MAIN(vx::app::StudioViewTest)
#include "studio_view_test.moc"
