// The project-templates screen and the template wizard page, used as a user
// would against the real core, the shipped catalogues and a loopback
// catalogue server: the gallery, the type chips, an import that marks its
// card local, the sync button while it syncs, a failed load, and a template
// taken through the wizard.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <optional>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "support/fake_host.h"
#include "support/qtest_registry.h"
#include "support/template_catalogues.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/project_templates/project_templates_view.h"
#include "ui/project_templates/template_wizard.h"
#include "ui/shell/vermilux_app.h"

using namespace vx::app;

namespace {

// Drives the gallery and its wizard page through real clicks and keys, then reads the outcome from
// widgets found by object name, from the view's state and from the core. Before each test the
// fixture is started, this host takes the place of the file picker, and a fresh copy of the
// shipped sources is kept. A test may alter those sources, but only before the view is built from
// them. Where a widget's look matters, it is rendered to an image and its pixels are compared.
// Afterwards the view goes first, then the host, then the fixture.
class ViewChoosingHost : public vx::app::testing::FakeHost {
public:
    // Answers at once with the preset choice and keeps the offered file groups, so a test can
    // check what the picker would have listed.
    std::optional<QString> openFile(QWidget*, const QList<FileTypeGroup>& offered) override {
        groups = offered;
        return chosen;
    }
    std::optional<QString> chosen;
    QList<FileTypeGroup> groups;
};

// Searches from the top-level window, since the bar need not be a child of the anchor. Hidden bars
// are skipped, and with none showing the result is a null string, which lets a polling comparison
// keep waiting.
QString viewSnackText(QWidget* anchor) {
    for (QLabel* label : anchor->window()->findChildren<QLabel*>(QStringLiteral("snackBar"))) {
        if (!label->isHidden()) return label->text();
    }
    return {};
}

// Where a check box or radio button draws its mark.
QRect markRect(QAbstractButton* button) {
    // The style works out the mark's place from the button's own size and state, so the rectangle
    // is in the button's coordinates.
    QStyleOptionButton option;
    option.initFrom(button);
    const bool round = qobject_cast<QRadioButton*>(button) != nullptr;
    return button->style()->subElementRect(
        round ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
}

// The pixels of a check box's or radio button's mark, drawn over `background`.
QList<QColor> markPixels(QAbstractButton* button, const QColor& background) {
    const QRect mark = markRect(button);
    // The image has the button's size, so the mark's coordinates index it directly.
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(background);
    // The flags leave out DrawWindowBackground, so the button does not fill its own background
    // first and the given colour stays behind the mark.
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QList<QColor> pixels;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive bounds.
    for (int y = mark.top(); y <= mark.bottom(); ++y) {
        for (int x = mark.left(); x <= mark.right(); ++x)
            pixels << image.pixelColor(x, y);
    }
    return pixels;
}

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white; alpha is ignored. For example (10, 20, 30) and (40, 20, 20) are 30 + 0 + 10 = 40 apart.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How far the mark's most distinct pixel stands from the background.
int markContrast(QAbstractButton* button, const QColor& background) {
    // Stays 0 when nothing is drawn over the background, so an invisible mark fails a minimum
    // contrast.
    int most = 0;
    for (const QColor& pixel : markPixels(button, background))
        most = std::max(most, distance(pixel, background));
    return most;
}

// Takes a near match, since smoothed edges blend colours: channels off by 10, 10 and 9 give 29 and
// count, while 10 in each gives 30 and does not.
bool markHas(QAbstractButton* button, const QColor& colour) {
    const QList<QColor> pixels = markPixels(button, vx::app::theme::kBackground);
    return std::any_of(pixels.cbegin(), pixels.cend(),
                       [&](const QColor& p) { return distance(p, colour) < 30; });
}

// Notes that a paint event has reached the watched widget. Returning false passes the event on, so
// the widget still paints itself.
struct PaintSeen : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace

class ProjectTemplatesViewTest : public QObject, private vx::app::testing::TemplateScreenFixture {
    Q_OBJECT
private slots:
    // The app's own style and dark palette, against which the marks must show.
    void initTestCase() { buildVermiluxTheme(*qApp); }
    // Runs before each test. The fixture comes first because it provides the folder, core and
    // state used below, and HOME is pointed into that folder before the core is asked to seed its
    // skills.
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setUnsavedChoiceProvider({});
        startTemplateScreen();
        qputenv("HOME", folder_->filePath(QStringLiteral("home")).toLocal8Bit());
        qunsetenv("USERPROFILE");
        core_->skillSeed();
        state_->refreshProjects();
        setHost(&host_);
        // Taken afresh each time, because tests change the asset file or the time limit in their
        // copy.
        sources_ = vx::app::testing::shippedTemplateSources();
    }
    // The view holds a raw pointer to the state, so it must be gone before the fixture stops.
    void cleanup() {
        view_.reset();
        setHost(nullptr);
        stopTemplateScreen();
    }

    void showsTheGalleryAndFiltersByType() {
        open();
        auto* status = view_->findChild<QLabel*>(QStringLiteral("templates-sync-status"));
        QVERIFY(status->text().startsWith(QStringLiteral("Portal synced: ")));
        QVERIFY(status->text().endsWith(QStringLiteral(" portal template(s) · 0")));
        // Polled, since the cards may appear after the library has loaded. The order is the one on
        // screen, not that of the widget tree.
        QTRY_COMPARE(visibleCards(), (QStringList{"tienda-online", "gestion-clinica", "juego-plataformas"}));
        auto* card = view_->findChild<QWidget*>(QStringLiteral("template-card-tienda-online"));
        QVERIFY(card->width() <= 400);
        // The height follows from the width and is cut to a whole number: a card 400 wide is 400 /
        // 1.05 = 380.95, so 380 high.
        QCOMPARE(card->height(), int(card->width() / 1.05));
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("template-includes"))->text(),
                 QStringLiteral("What it includes"));
        QTest::mouseClick(chip("templates-type-juego 2d"), Qt::LeftButton);
        // Cards that the filter hides may still exist as widgets; visibleCards() leaves them out.
        QTRY_COMPARE(visibleCards(), QStringList{"juego-plataformas"});
        QTest::mouseClick(chip("templates-type-all"), Qt::LeftButton);
        QTRY_COMPARE(visibleCards().size(), 3);
    }

    void anImportMarksItsCardLocal() {
        open();
        QFile file(folder_->filePath(QStringLiteral("mine.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QFile shipped(sources_.assetFile);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        Json entry = Json::parse(shipped.readAll().toStdString())["plantillas"][1];
        // Only the English name changes. The entry keeps the id of the shipped clinic, so the
        // import lands on that card and adds no fourth one.
        entry["name_en"] = "My clinic";
        file.write(QByteArray::fromStdString(entry.dump()));
        // Closing flushes the buffered bytes, so the import reads the whole file.
        file.close();
        host_.chosen = file.fileName();
        QTest::mouseClick(view_->findChild<QPushButton*>(QStringLiteral("templates-import")), Qt::LeftButton);
        // Compared without waiting: the host is asked for a file within the click itself, and only
        // the reading comes later.
        QCOMPARE(host_.groups.size(), 2);
        QCOMPARE(host_.groups[0].label, QStringLiteral("VPP"));
        QCOMPARE(host_.groups[0].extensions, (QStringList{"vpp", "zip"}));
        QCOMPARE(host_.groups[1].extensions, QStringList{"json"});
        QTRY_COMPARE(
            viewSnackText(view_.get()),
            QStringLiteral("Template \"My clinic\" loaded and validated; it stays in your local catalog."));
        QTRY_VERIFY(cardHasLocal("gestion-clinica"));
        QVERIFY(!cardHasLocal("tienda-online"));
        // value(1) gives an empty string when there are fewer than two cards, where indexing would
        // be out of range. The imported card keeps its second place.
        QTRY_COMPARE(visibleCards().value(1), QStringLiteral("gestion-clinica"));
    }

    // While a sync waits on the portal its button is disabled and shows the
    // import button's turning progress mark in place of the sync icon.
    void theSyncButtonTurnsWhileSyncing() {
        // Has to be set before open(), which hands the sources to the view. It is far shorter than
        // the 15 seconds allowed below for the sync to end.
        sources_.limitMillis = 1500;
        open();
        auto* sync = view_->findChild<QPushButton*>(QStringLiteral("templates-sync"));
        // The idle icon is kept as pixels, because an icon built again with the same drawing can
        // have another cache key.
        const QImage idle = sync->icon().pixmap(18).toImage();
        fake_->route("/datos/project_templates.json", {200, {}, {}, true, {}, -1, true});
        QTest::mouseClick(sync, Qt::LeftButton);
        QVERIFY(view_->state()->syncing());
        QVERIFY(!sync->isEnabled());
        QCOMPARE(sync->text(), QStringLiteral("Syncing with the portal…"));
        QVERIFY(sync->icon().pixmap(18).toImage() != idle);
        // Here the cache key is enough: a new key means the button was given another icon, so the
        // mark is turning.
        const qint64 turning = sync->icon().cacheKey();
        QTRY_VERIFY(sync->icon().cacheKey() != turning);
        QTRY_VERIFY_WITH_TIMEOUT(!view_->state()->syncing(), 15'000);
        QVERIFY(sync->isEnabled());
        QCOMPARE(sync->text(), QStringLiteral("Sync"));
        QCOMPARE(sync->icon().pixmap(18).toImage(), idle);
    }

    void aFailedLoadShowsWhy() {
        sources_.assetFile = folder_->filePath(QStringLiteral("missing.json"));
        // open() is not used, since it waits for a library and this load ends in an error instead.
        view_ = std::make_unique<ProjectTemplatesView>(state_.get(), nullptr, sources_);
        view_->show();
        QTRY_VERIFY_WITH_TIMEOUT(view_->state()->loadError().has_value(), 15'000);
        auto* text = view_->findChild<QLabel*>(QStringLiteral("templates-load-error"));
        QTRY_VERIFY(text->isVisible());
        QCOMPARE(text->text(), *view_->state()->loadError());
        // An empty gallery has a message of its own, and a failed load must not be passed off as a
        // filter without matches.
        QVERIFY(text->text() != QStringLiteral("No template matches the filter."));
    }

    void aTemplateGoesThroughTheWizard() {
        open();
        QTest::mouseClick(view_->findChild<QPushButton*>(QStringLiteral("template-use-juego-plataformas")),
                          Qt::LeftButton);
        auto* page = view_->findChild<TemplateWizard*>(QStringLiteral("template-wizard"));
        QVERIFY(page);
        QTRY_VERIFY(page->state()->stage() == TemplateWizardState::Stage::questions);
        // The project exists before the first question is answered, already with its two mockups.
        QCOMPARE(core_->listMockups(*page->state()->projectId()).size(), 2);
        // A blank name stops at the first question.
        auto* name = page->findChild<QLineEdit*>(QStringLiteral("template-wizard-name"));
        QVERIFY(name->isVisible());
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("template-wizard-next")),
                          Qt::LeftButton);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("template-wizard-message"))->text(),
                 QStringLiteral("Write a name for the project."));
        // Typed into the same field, which works only because the blank name kept the wizard on
        // this question.
        QTest::keyClicks(name, QStringLiteral("Saltos"));
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("template-wizard-next")),
                          Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QRadioButton*>(QStringLiteral("template-option-alcance-mas")));
        // Every option shows its mark on the dark page, the chosen one in the accent.
        for (QRadioButton* option : page->findChildren<QRadioButton*>()) {
            QVERIFY2(markContrast(option, vx::app::theme::kBackground) >= 120,
                     qPrintable(option->objectName()));
        }
        for (QRadioButton* option : page->findChildren<QRadioButton*>())
            QCOMPARE(markHas(option, vx::app::theme::kAccent), option->isChecked());
        QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("template-option-alcance-mas")),
                          Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("template-wizard-next")),
                          Qt::LeftButton);
        QTRY_VERIFY(page->state()->stage() == TemplateWizardState::Stage::review);
        QPushButton* save = nullptr;
        // The button is looked up again on each try, so the test does not hold on to one from
        // before the page changed.
        QTRY_VERIFY((save = page->findChild<QPushButton*>(QStringLiteral("template-wizard-save"))) !=
                    nullptr);
        // Saving stays off until the approval box is ticked.
        QVERIFY(!save->isEnabled());
        auto* approve = page->findChild<QCheckBox*>(QStringLiteral("template-wizard-approve"));
        QVERIFY(markContrast(approve, vx::app::theme::kBackground) >= 120);
        // Clicks the middle of the mark itself, as the box may be wider than what it draws.
        QTest::mouseClick(approve, Qt::LeftButton, {}, markRect(approve).center());
        QTRY_VERIFY((save = page->findChild<QPushButton*>(QStringLiteral("template-wizard-save"))) &&
                    save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(state_->project().has_value());
        QCOMPARE(state_->project()->name, QStringLiteral("Saltos"));
        QCOMPARE(viewSnackText(view_.get()),
                 QStringLiteral("Project \"Saltos\" created from template and opened in Architecture."));
    }

    // A card's summary lays out no more of a text than its three lines can
    // show: characters without width let any length fit a line, so what
    // follows them shows only where the label was given it.
    void aLongSummaryShowsOnlyItsStart() {
        // The control case: with short texts a different ending must give a different picture, or
        // the equality below would prove nothing.
        QVERIFY(summaryShown(QStringLiteral("Short start TAIL")) !=
                summaryShown(QStringLiteral("Short start OTHER")));
        const QString start = QStringLiteral("Short start ") + QString(200'000, QChar(0x200B));
        const QImage tail = summaryShown(start + QStringLiteral(" TAIL"));
        // Two failed grabs would both be null images and compare equal, so a real picture is
        // required first.
        QVERIFY(!tail.isNull());
        QCOMPARE(tail, summaryShown(start + QStringLiteral(" OTHER")));
    }

    void eachAdoptionStartsWithItsCreatingStageOnScreen() {
        // The core answers on this thread and blocks it: an adoption that began
        // before its "creating" stage was painted would never show that stage.
        open();
        // The core goes away once the project is made: the blueprint fails.
        bool closeOnce = true;
        // Closes the core at the first state change only. The flag is cleared before the call, so
        // a change announced during close() cannot close it a second time.
        const auto closing = connect(state_.get(), &AppState::changed, this, [&] {
            if (!closeOnce) return;
            closeOnce = false;
            core_->close();
        });
        QTest::mouseClick(view_->findChild<QPushButton*>(QStringLiteral("template-use-juego-plataformas")),
                          Qt::LeftButton);
        auto* page = view_->findChild<TemplateWizard*>(QStringLiteral("template-wizard"));
        QVERIFY(page);
        // Called straight after the click, before events are handled again, so that the watch is
        // in place before the stage is painted.
        QVERIFY(creatingPaintedFirst(page));
        QTRY_VERIFY(page->state()->stage() == TemplateWizardState::Stage::error);
        disconnect(closing);
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("template-wizard-error"))
                    ->text()
                    .startsWith(QStringLiteral("Could not create the base project: ")));
        // Opens the fixture's database again so that the retry can succeed.
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("template-wizard-retry")),
                          Qt::LeftButton);
        QVERIFY(creatingPaintedFirst(page));
        QTRY_VERIFY(page->state()->stage() == TemplateWizardState::Stage::questions);
        // The failed attempt and the retry leave one project between them, not two.
        QCOMPARE(core_->listProjects().size(), 1);
    }

private:
    // The summary of the first shipped template's card, given `summary`.
    QImage summaryShown(const QString& summary) {
        QFile shipped(vx::app::testing::shippedTemplateSources().assetFile);
        if (!shipped.open(QIODevice::ReadOnly)) return {};
        Json catalogue = Json::parse(shipped.readAll().toStdString());
        catalogue["plantillas"][0]["summary_en"] = summary.toStdString();
        // The counter gives each call its own file, catalog-1.json, then catalog-2.json, so no
        // catalogue is rewritten under a view that has read it.
        QFile file(folder_->filePath(QStringLiteral("catalog-%1.json").arg(++catalogues_)));
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(QByteArray::fromStdString(catalogue.dump()));
        file.close();
        sources_.assetFile = file.fileName();
        view_ = std::make_unique<ProjectTemplatesView>(state_.get(), nullptr, sources_);
        view_->resize(1400, 900);
        view_->show();
        QLabel* label = nullptr;
        // qWaitFor is used because the QTRY macros return without a value, which a function
        // returning an image cannot do. The label is found anew on each poll, and a timeout gives
        // a null image.
        const bool found = QTest::qWaitFor(
            [&] {
                auto* card = view_->findChild<QWidget*>(QStringLiteral("template-card-tienda-online"));
                label = card ? card->findChild<QLabel*>(QStringLiteral("template-summary")) : nullptr;
                return label != nullptr;
            },
            15'000);
        // Lets pending layout and paint events run before the label is grabbed.
        QCoreApplication::processEvents();
        return found ? label->grab().toImage() : QImage();
    }
    // Whether the page's "creating" stage is shown and painted before the
    // adoption that follows it starts (its first change).
    bool creatingPaintedFirst(TemplateWizard* page) {
        // A QPointer, as the label may be deleted when the page moves on to its next stage.
        QPointer<QLabel> creating = page->findChild<QLabel*>(QStringLiteral("template-wizard-creating"));
        if (!creating ||
            creating->text() != QStringLiteral("Creating the base project with its preassignments…"))
            return false;
        PaintSeen seen;
        creating->installEventFilter(&seen);
        // Empty until the first change, then fixed: it records whether the label had been painted
        // at that moment, and later changes leave it alone.
        std::optional<bool> paintedAtStart;
        const auto started = connect(page->state(), &TemplateWizardState::changed, this, [&] {
            if (!paintedAtStart) paintedAtStart = seen.painted;
        });
        const bool began = QTest::qWaitFor([&] { return paintedAtStart.has_value(); }, 5000);
        disconnect(started);
        if (creating) creating->removeEventFilter(&seen);
        // Checking that a change came at all also guards the optional, which is empty after a
        // timeout.
        return began && *paintedAtStart;
    }
    // Builds the view from the sources as they are now and returns once the library is loaded; the
    // cards may still be on their way.
    void open() {
        view_ = std::make_unique<ProjectTemplatesView>(state_.get(), nullptr, sources_);
        view_->resize(1400, 900);
        view_->show();
        QTRY_VERIFY_WITH_TIMEOUT(view_->state()->library() != nullptr, 15'000);
    }
    QPushButton* chip(const char* name) { return view_->findChild<QPushButton*>(QString::fromUtf8(name)); }
    // Lists the ids of the cards not hidden, in reading order. Positions are mapped to the view,
    // so cards with different parents can be compared.
    QStringList visibleCards() {
        QList<std::pair<QPoint, QString>> cards;
        for (QWidget* w : view_->findChildren<QWidget*>()) {
            // The prefix "template-card-" is 14 characters long, so mid(14) leaves the bare id,
            // such as "tienda-online".
            if (w->objectName().startsWith(QStringLiteral("template-card-")) && !w->isHidden())
                cards.append({w->mapTo(view_.get(), QPoint()), w->objectName().mid(14)});
        }
        // Sorts by row first and then from left to right; cards count as one row only when their
        // tops are equal.
        std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) {
            return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
        QStringList ids;
        for (const auto& card : cards)
            ids << card.second;
        return ids;
    }
    bool cardHasLocal(const QString& id) {
        // More than one widget may carry the card's name, so all are looked at and a hidden one
        // does not count.
        for (QWidget* w : view_->findChildren<QWidget*>(QStringLiteral("template-card-") + id)) {
            if (!w->isHidden() && w->findChild<QLabel*>(QStringLiteral("template-local"))) return true;
        }
        return false;
    }

    ViewChoosingHost host_;
    std::unique_ptr<ProjectTemplatesView> view_;
    TemplateLibrarySources sources_;
    int catalogues_ = 0;
};

VX_QTEST_MAIN(ProjectTemplatesViewTest)
#include "project_templates_view_test.moc"
