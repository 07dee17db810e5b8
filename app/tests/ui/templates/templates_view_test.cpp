// The code-pieces screen offscreen with small catalogues: the empty and the
// failed load in both languages, typing that keeps the cards and the field's
// focus, "Clear filters", the card's chips and the template dialog's copies.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/core_exception.h"
#include "l10n/app_localizations.h"
#include "support/qtest_registry.h"
#include "ui/shell/screen_factory.h"
#include "ui/templates/template_card.h"
#include "ui/templates/template_dialog.h"
#include "ui/templates/templates_view.h"

namespace vx::app {

namespace {

// The counts and texts expected below come from these three pieces. The first gives no kind, and
// its card then shows "snippet". Its three languages and three platforms are one more than a card
// has room for. "web" stands in two pieces, and the four distinct platforms plus the "All" entry
// make five items in the platform filter. Changing a piece here moves those numbers.
const char* kCatalog = R"([
  {"id": "pair", "title": "Login form", "languages": ["Go", "Rust", "Zig"],
   "platforms": ["web", "desktop", "mobile"], "database": "SQLite",
   "files": [{"path": "a.txt", "content": "A"}, {"path": "b.txt", "content": "B"}]},
  {"id": "queue", "title": "Worker queue", "kind": "scaffold", "category": "Backend", "platforms": ["backend"],
   "technologies": ["redis"], "gives": ["retries", "dead letters"], "usage": "Start one worker per queue.",
   "files": [{"path": "worker.go", "content": "package main\n\nfunc main() {}\n"}]},
  {"id": "ci", "title": "Pipeline", "kind": "config", "platforms": ["web"],
   "files": [{"path": "ci.yml", "content": "on: push"}]}
])";

// Keeps the order of the list, so a comparison with the result checks the order of the labels as
// well as their texts.
QStringList texts(const QList<QLabel*>& labels) {
    QStringList out;
    for (QLabel* label : labels)
        out.append(label->text());
    return out;
}

// The language is set before the event goes out, so a handler that reads its texts again finds the
// new ones. sendEvent delivers before it returns, which lets a test compare texts on the next
// line. It also leaves ownership with the caller, so the event can live on the stack.
void switchLanguage(QWidget* widget, const char* code) {
    AppLocalizations::setCurrent(QString::fromLatin1(code));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(widget, &change);
}

}  // namespace

// Each slot builds a real view over a loader of its own, waits until the load has ended and then
// drives the widgets with clicks and keys. Widgets are looked up by object name, so renaming one
// in the view breaks the lookup here. QtTest runs init() before each slot and cleanup() after it,
// and no view or language passes from one slot to the next.
class TemplatesViewTest : public QObject {
    Q_OBJECT

private:
    // Owns the whole widget tree, the view included.
    std::unique_ptr<QWidget> window_;
    // Borrowed from window_, which deletes it as its child. It is valid from show() until
    // cleanup().
    TemplatesView* view_ = nullptr;

    // Puts the view in a visible window and returns once the loader has either delivered or
    // failed, so the same helper serves good, empty and throwing loaders. It has to run before any
    // helper that reads view_.
    void show(TemplatesViewState::Loader loader) {
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 800);
        view_ = new TemplatesView(window_.get(), std::move(loader));
        // The window is given no layout here, so the view gets its size by hand.
        view_->resize(1200, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Keyboard focus belongs to the active window, and the hasFocus() checks depend on it.
        QApplication::setActiveWindow(window_.get());
        // The state can still be loading when the window appears. Reading cards or counts before
        // this point could catch a view that is not filled yet.
        QVERIFY(QTest::qWaitFor([&] { return !view_->state()->loading(); }));
    }
    void showCatalog() {
        show([] { return TemplateCatalog::parse(QString::fromUtf8(kCatalog)); });
    }
    // Matches both the object name and the type, at any depth below the view. It yields null when
    // either differs.
    template <typename T>
    T* find(const char* name) const {
        return view_->findChild<T*>(QString::fromLatin1(name));
    }
    QString count() const { return find<QLabel>("templatesCount")->text(); }
    // isVisibleTo() asks whether the button would show if the view does, so the answer does not
    // depend on the window itself being on screen.
    bool clearShown() const { return find<QPushButton>("templatesClearFilters")->isVisibleTo(view_); }
    // Filtering hides cards without dropping them from cards(), so the visible ones are picked out
    // here, in the order of the view.
    QList<TemplateCard*> shownCards() const {
        QList<TemplateCard*> out;
        for (TemplateCard* card : view_->cards())
            if (card->isVisibleTo(view_)) out.append(card);
        return out;
    }
    // Looks through every top-level window, since the message may sit in the dialog or in the
    // window behind it. Labels already hidden are passed over, and an empty string means that no
    // message is up.
    static QString snack() {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QLabel* label : top->findChildren<QLabel*>(QStringLiteral("snackBar")))
                if (!label->isHidden()) return label->text();
        return QString();
    }

private slots:
    void init() { AppLocalizations::setCurrent(QStringLiteral("en")); }
    // Also runs after a failed slot, so a test that stops while in Spanish does not leave that
    // language to the next one. Deleting the window takes the view with it, and the bare pointer
    // is cleared after that. A slot that never called show() has a null window_, which reset()
    // accepts.
    void cleanup() {
        window_.reset();
        view_ = nullptr;
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    // An empty catalogue is a successful load: the title, search field and filters are there, and
    // the "no match" text stands in for the cards.
    void emptyCatalogueInBothLanguages() {
        show([] { return TemplateCatalog{}; });
        QCOMPARE(find<QLabel>("templatesTitle")->text(), QStringLiteral("Code pieces"));
        QCOMPARE(count(), QStringLiteral("0 pieces"));
        QLabel* noMatch = find<QLabel>("templatesNoMatch");
        QVERIFY(noMatch->isVisibleTo(view_));
        QCOMPARE(noMatch->text(), QStringLiteral("No template matches the filter."));
        QCOMPARE(find<QLineEdit>("templatesSearch")->placeholderText(), QStringLiteral("Search templates…"));
        QCOMPARE(find<QLineEdit>("templatesSearch")->width(), 300);
        const char* filters[] = {"templatesPlatform", "templatesLanguage", "templatesDatabase"};
        const QStringList all = {QStringLiteral("Platform: All"), QStringLiteral("Language: All"),
                                 QStringLiteral("Database: All")};
        // With no pieces there are no values to offer, so each filter is left with its "All" entry
        // alone.
        for (int i = 0; i < 3; ++i) {
            QComboBox* filter = find<QComboBox>(filters[i]);
            QCOMPARE(filter->count(), 1);
            QCOMPARE(filter->itemText(0), all[i]);
        }
        QVERIFY(!clearShown());

        switchLanguage(view_, "es");
        QCOMPARE(find<QLabel>("templatesTitle")->text(), QStringLiteral("Piezas de código"));
        QCOMPARE(count(), QStringLiteral("0 piezas"));
        // The label was fetched before the switch, so this also shows that the view changes its
        // text in place and does not build a new label.
        QCOMPARE(noMatch->text(), QStringLiteral("Ninguna plantilla coincide con el filtro."));
        QCOMPARE(find<QComboBox>("templatesDatabase")->itemText(0), QStringLiteral("Base de datos: Todos"));
        QCOMPARE(find<QLineEdit>("templatesSearch")->placeholderText(), QStringLiteral("Buscar plantilla…"));
    }

    void failedLoadShowsOnlyItsText() {
        // The return type has to be written out. A lambda that only throws would be deduced as
        // void and would not fit a loader that returns a catalogue.
        show([]() -> TemplateCatalog { throw AppException(QStringLiteral("no se pudo leer el catálogo")); });
        QLabel* error = find<QLabel>("templatesError");
        QVERIFY(error->isVisibleTo(view_));
        QCOMPARE(error->text(), QStringLiteral("no se pudo leer el catálogo"));
        QVERIFY(!find<QWidget>("templatesContent")->isVisibleTo(view_));
    }

    void typingFiltersAtEachKeystroke() {
        showCatalog();
        // Kept to compare the pointers after typing. Equal lists mean that no card was rebuilt.
        const QList<TemplateCard*> cards = view_->cards();
        QCOMPARE(cards.size(), 3);
        QLineEdit* search = find<QLineEdit>("templatesSearch");
        QTest::mouseClick(search, Qt::LeftButton);
        QVERIFY(search->hasFocus());
        // "que" is a stop word, so the third letter lets every piece back in.
        const struct {
            const char* count;
            int shown;
            char key;
        } steps[] = {{"3 pieces", 3, 'q'},
                     {"1 pieces", 1, 'u'},
                     {"3 pieces", 3, 'e'},
                     {"1 pieces", 1, 'u'},
                     {"1 pieces", 1, 'e'}};
        for (const auto& step : steps) {
            QTest::keyClick(search, step.key);
            QCOMPARE(count(), QString::fromLatin1(step.count));
            QCOMPARE(shownCards().size(), step.shown);
            QVERIFY(search->hasFocus());
        }
        QCOMPARE(shownCards().first()->codeTemplate().id, QStringLiteral("queue"));
        QVERIFY(view_->cards() == cards);  // the same cards, only shown or hidden
        // Typed after "queue", so the query becomes "queuezzz" and matches nothing.
        QTest::keyClicks(search, QStringLiteral("zzz"));
        QVERIFY(find<QLabel>("templatesNoMatch")->isVisibleTo(view_));
        QCOMPARE(count(), QStringLiteral("0 pieces"));
    }

    // Goes through two rounds, one with the search text and one with a filter, because either
    // alone has to bring the button up and a single click has to undo it.
    void clearFiltersGoesAfterUse() {
        showCatalog();
        QLineEdit* search = find<QLineEdit>("templatesSearch");
        QPushButton* clear = find<QPushButton>("templatesClearFilters");
        QComboBox* platform = find<QComboBox>("templatesPlatform");
        QCOMPARE(platform->itemText(1), QStringLiteral("Platform: backend"));  // values sorted
        QCOMPARE(platform->count(), 5);
        QVERIFY(!clearShown());

        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClicks(search, QStringLiteral("worker"));
        QVERIFY(clearShown());
        QCOMPARE(clear->text(), QStringLiteral("Clear filters"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(!clearShown());
        QCOMPARE(search->text(), QString());  // the field is emptied with the query
        // The click went to the button, so the view has to hand the focus back for typing to go
        // on.
        QVERIFY(search->hasFocus());
        QCOMPARE(count(), QStringLiteral("3 pieces"));

        // Looked up by text because the values are sorted: backend, desktop, mobile, web. Index 0
        // is "All", and a missing text gives -1, so a real value is above zero.
        const int web = platform->findText(QStringLiteral("Platform: web"));
        QVERIFY(web > 0);
        platform->setCurrentIndex(web);
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit platform->activated(web);
        QVERIFY(clearShown());
        // The login form and the pipeline list "web"; the worker queue lists only "backend".
        QCOMPARE(count(), QStringLiteral("2 pieces"));
        // A filter in use carries this colour in its style sheet, and clearing takes it out again
        // below.
        QVERIFY(platform->styleSheet().contains(QStringLiteral("#2dd4bf")));
        switchLanguage(view_, "es");
        QCOMPARE(clear->text(), QStringLiteral("Quitar filtros"));
        // The choice outlives the language change: only the prefix is translated, while the value
        // and the filtering stay.
        QCOMPARE(platform->currentText(), QStringLiteral("Plataforma: web"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(!clearShown());
        QCOMPARE(platform->currentIndex(), 0);
        QVERIFY(!platform->styleSheet().contains(QStringLiteral("#2dd4bf")));
        QCOMPARE(count(), QStringLiteral("3 piezas"));
    }

    // The chips come in a fixed order: kind, languages, platforms, database. Languages and
    // platforms stop at two each, so "Zig" and "mobile" are left out. The queue has no languages
    // or database, and its category and "redis" get no chip on the card.
    void cardShowsTwoOfThreeLanguages() {
        showCatalog();
        TemplateCard* pair = view_->cards().first();
        QCOMPARE(texts(pair->findChildren<QLabel*>(QStringLiteral("templateChip"))),
                 QStringList({"snippet", "Go", "Rust", "web", "desktop", "SQLite"}));
        QCOMPARE(pair->findChild<QLabel*>(QStringLiteral("templateCardFooter"))->text(),
                 QStringLiteral("Files: 2 · 2 lines"));
        QVERIFY(!pair->findChild<QWidget*>(QStringLiteral("templateCardGives")));
        TemplateCard* queue = view_->cards()[1];
        QCOMPARE(texts(queue->findChildren<QLabel*>(QStringLiteral("templateChip"))),
                 QStringList({"scaffold", "backend"}));
        QVERIFY(queue->findChild<QWidget*>(QStringLiteral("templateCardGives")));
        switchLanguage(view_, "es");
        // The content ends in a newline that does not count as a fourth line: the package line,
        // the blank one and the function make three. The event was sent to the view alone, and the
        // card's footer follows it.
        QCOMPARE(queue->findChild<QLabel*>(QStringLiteral("templateCardFooter"))->text(),
                 QStringLiteral("Archivos: 1 · 3 líneas"));
    }

    // The first piece has no "gives" or usage, so the files are its only section. Unlike the card,
    // the dialog lists all three platforms, and it leaves the languages out of the tags.
    void dialogCopiesFiles() {
        showCatalog();
        TemplateDialog dialog(view_, view_->cards().first()->codeTemplate());
        dialog.present();
        auto* content = dialog.findChild<QScrollArea*>(QStringLiteral("templateDialogContent"));
        QCOMPARE(content->size(), QSize(760, 520));
        QCOMPARE(texts(dialog.findChildren<QLabel*>(QStringLiteral("templateSection"))),
                 QStringList({"FILES (2)"}));
        QCOMPARE(texts(dialog.findChildren<QLabel*>(QStringLiteral("templateFilePath"))),
                 QStringList({"a.txt", "b.txt"}));
        // The category goes first even when it is empty.
        QCOMPARE(texts(dialog.findChild<QWidget*>(QStringLiteral("templateTags"))
                           ->findChildren<QLabel*>(QStringLiteral("templateChip"))),
                 QStringList({"", "web", "desktop", "mobile", "SQLite"}));

        // Emptied first, so that text left from earlier cannot satisfy the comparison.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("templateCopyAll")), Qt::LeftButton);
        // Each file is written as a comment line with its path, then its content, then a blank
        // line, the last file included.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("// a.txt\nA\n\n// b.txt\nB\n\n"));
        QCOMPARE(snack(), QStringLiteral("Copied to clipboard"));
        const QList<QToolButton*> copies =
            dialog.findChildren<QToolButton*>(QStringLiteral("templateCopyFile"));
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies[1]->toolTip(), QStringLiteral("Copy file"));
        QTest::mouseClick(copies[1], Qt::LeftButton);
        // Copying one file gives its bare content, without the path line used by "copy all".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("B"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("templateDialogClose")),
                          Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    void dialogSectionsInSpanish() {
        showCatalog();
        // Set before the dialog is built, so it starts in Spanish without a LanguageChange event.
        // The worker queue has both "gives" and usage, which brings out all three sections in
        // their order.
        AppLocalizations::setCurrent(QStringLiteral("es"));
        TemplateDialog dialog(view_, view_->cards()[1]->codeTemplate());
        dialog.present();
        QCOMPARE(texts(dialog.findChildren<QLabel*>(QStringLiteral("templateSection"))),
                 QStringList({"QUÉ APORTA", "CÓMO USARLA", "ARCHIVOS (1)"}));
        QCOMPARE(texts(dialog.findChildren<QLabel*>(QStringLiteral("templateGivesItem"))),
                 QStringList({"retries", "dead letters"}));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("templateCopyAll"))->text(),
                 QStringLiteral("Copiar todo"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("templateDialogClose"))->text(),
                 QStringLiteral("Cerrar"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("templateCopyAll")), Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("Copiado al portapapeles"));
        dialog.reject();
    }

    void tappingACardOpensItsDialog() {
        showCatalog();
        QString title;
        // Queued before the click because the click opens a modal dialog and does not return until
        // it closes. The timer fires inside the dialog's own event loop, reads the title and
        // rejects it, which lets the click finish.
        QTimer::singleShot(0, view_, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Without a modal dialog the title stays empty, which the comparison at the end does
            // not accept.
            if (!dialog) return;
            title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text();
            dialog->reject();
        });
        QTest::mouseClick(view_->cards()[2], Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Pipeline"));
    }

    void shellShowsTheScreen() {
        QWidget parent;
        QWidget* screen = buildWorkspaceScreen(AppView::codePieces, nullptr, &parent);
        // The cast gives null for any other class, so this ties the code pieces entry of the shell
        // to this view.
        QVERIFY(qobject_cast<TemplatesView*>(screen));
    }
};

}  // namespace vx::app

// The class is declared in a source file, so the moc output has to be included below it; without
// that, what Q_OBJECT declares would have no definition.
VX_QTEST_MAIN(vx::app::TemplatesViewTest)
#include "templates_view_test.moc"
