// The skills screen offscreen against the real core and a loopback HTTPS
// server for GitHub and the catalogue server: the header's catalogue load in
// both languages, a source check that succeeds and one that meets the rate
// limit, the index choice, the cards and the detail dialog's status button
// and review.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>
#include <functional>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/remote_hosts.h"
#include "services/skill_discovery_read.h"
#include "state/app_state.h"
#include "support/https_fake.h"
#include "support/qtest_registry.h"
#include "support/test_support.h"
#include "ui/common/theme.h"
#include "ui/skills/catalog_tab.h"
#include "ui/skills/skill_card_list.h"
#include "ui/skills/skill_detail_dialog.h"
#include "ui/skills/skill_labels.h"
#include "ui/skills/skill_widgets.h"
#include "ui/skills/skills_view.h"

namespace vx::app {

using testing::HttpsFake;

// The fixture is a loopback server, a real core, the app state and a window holding the view.
// init() builds it before a test and cleanup() takes it down after. Tests click real buttons and
// then read the result from the snack bar, the view's state or the core. Dialogs are answered
// through the global hook skillDialogDriverForTests, which must be set before the action that
// opens the dialog.
class SkillsViewTest : public QObject {
    Q_OBJECT

private:
    // QTest runs all the tests on one object, so this folder is shared between them and is removed
    // only with that object.
    QTemporaryDir folder_;
    // The owners are declared in order of dependence. Members are destroyed in reverse, so even
    // without cleanup() the window goes first, then the app state, the core and the server.
    std::unique_ptr<HttpsFake> fake_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> app_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its Qt parent, so it is never deleted here. It is valid only between
    // init() and cleanup().
    SkillsView* view_ = nullptr;

    // Returns the text of the last snack bar label in the window that is not hidden, or an empty
    // string when there is none. Hidden labels are passed over so that a dismissed message is not
    // taken for the current one.
    QString snack() const {
        QString text;
        for (QLabel* label : window_->findChildren<QLabel*>(QStringLiteral("snackBar")))
            if (!label->isHidden()) text = label->text();
        return text;
    }
    // Runs the event loop until the message starts with the prefix, for at most 60 seconds, and
    // returns false on timeout. Callers wait on a short prefix and then compare the full text, so
    // a wrong ending shows up as a readable difference instead of a timeout.
    bool waitSnack(const QString& prefix) {
        return QTest::qWaitFor([&] { return snack().startsWith(prefix); }, 60000);
    }
    QPushButton* button(const QString& name) const { return window_->findChild<QPushButton*>(name); }
    // The tab buttons are named by position: showTab(1) clicks "skillsTab1".
    void showTab(int index) {
        QTest::mouseClick(button(QStringLiteral("skillsTab%1").arg(index)), Qt::LeftButton);
    }
    // Lists two SKILL.md files in the repository o/r and serves the text of both. The API host and
    // the raw file host share one server here, so only the path tells their requests apart.
    void serveRepository() {
        fake_->route("/repos/o/r/git/trees/HEAD?recursive=1",
                     {200,
                      "{\"truncated\": false, \"tree\": [{\"path\": \"skills/a/SKILL.md\"}, {\"path\": "
                      "\"skills/b/SKILL.md\"}]}"});
        fake_->route("/o/r/HEAD/skills/a/SKILL.md", {200, "---\nname: alpha\n---\n# A"});
        fake_->route("/o/r/HEAD/skills/b/SKILL.md", {200, "---\nname: beta\n---\n# B"});
    }

private slots:
    // Order matters: the server must be up before its base address can go into the hosts, and the
    // hosts must be set before the app state and the view exist.
    void init() {
        QVERIFY(folder_.isValid());
        fake_ = std::make_unique<HttpsFake>();
        QCOMPARE(fake_->error(), QString());
        RemoteHosts hosts;
        hosts.githubApi = fake_->base();
        hosts.githubRaw = fake_->base();
        hosts.catalogueServer = fake_->base();
        setRemoteHosts(hosts);
        // The tests compare literal texts, so the language is pinned instead of taken from the
        // machine.
        AppLocalizations::setCurrent(QStringLiteral("en"));
        core_ = VermiluxCore::loadFrom(testing::realCorePath());
        app_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        // The time in the name gives a test a database file of its own inside the shared folder.
        // Counts such as "86 new" hold only on an empty database.
        app_->init(folder_.filePath(QStringLiteral("skills-%1.db").arg(QDateTime::currentMSecsSinceEpoch())));
        QVERIFY(!app_->startupError());
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 860);
        view_ = new SkillsView(app_.get(), window_.get());
        // The window has no layout, so the view gets the window's size by hand.
        view_->resize(1200, 860);
        window_->show();
    }
    // Takes things down in reverse order of use: the window with its view, the app state they
    // read, the core behind it, and the server last.
    void cleanup() {
        // The driver is a lambda that captures locals of the finished test by reference, so it
        // must not outlive that test.
        skillDialogDriverForTests = nullptr;
        window_.reset();
        app_.reset();
        core_.reset();
        fake_.reset();
        // Hosts and language are global to the process. Resetting them keeps the closed server's
        // address, or the Spanish set by one test, from reaching the next.
        setRemoteHosts({});
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void seedsTheCatalogueInBothLanguages() {
        QVERIFY(window_->findChild<QWidget*>(QStringLiteral("skillsEmpty")));
        QPushButton* seed = button(QStringLiteral("skillsSeed"));
        QCOMPARE(seed->text(), QStringLiteral("Load initial catalog"));
        QTest::mouseClick(seed, Qt::LeftButton);
        // The message is read with no wait in between, so the load must be complete when the click
        // returns.
        QCOMPARE(snack(), QStringLiteral("Catalog loaded: 86 new, 0 already present"));
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("skillsCount"))->text(),
                 QStringLiteral("86 skills"));
        auto* catalog = static_cast<CatalogTab*>(view_->tab(0));
        QCOMPARE(catalog->cards()->model()->rowCount(), 86);
        // Loading again must add nothing: the same 86 entries are now counted as already present.
        QTest::mouseClick(seed, Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("Catalog loaded: 0 new, 86 already present"));

        AppLocalizations::setCurrent(QStringLiteral("es"));
        // The event is sent straight to the view, and sendEvent() returns only after it is
        // handled, so the new texts can be checked at once.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(view_, &change);
        QCOMPARE(seed->text(), QStringLiteral("Cargar catálogo inicial"));
        QCOMPARE(button(QStringLiteral("skillsTab0"))->text(), QStringLiteral("Catálogo"));
        QTest::mouseClick(seed, Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("Catálogo cargado: 0 nuevas, 86 ya presentes"));

        // The search narrows the cards at each keystroke and survives a tab switch.
        QTest::keyClicks(catalog->search(), QStringLiteral("zzzq"));
        QCOMPARE(catalog->cards()->model()->rowCount(), 0);
        showTab(4);
        showTab(0);
        QCOMPARE(catalog->search()->text(), QStringLiteral("zzzq"));
    }

    // Checks one source twice, first against a good listing and then against a 403, and follows
    // the message, the disabled button and the source's chip.
    void checksSources() {
        serveRepository();
        // The source is created in the core directly, which the view's state does not take up by
        // itself here, hence the _reload() below once the tab is shown.
        core_->createSkillSource(QStringLiteral("Repo"), QStringLiteral("https://github.com/o/r"));
        showTab(1);
        view_->state()->_reload();
        auto* check = window_->findChild<QToolButton*>(QStringLiteral("skillSourceCheck"));
        QVERIFY(check);
        QCOMPARE(check->toolTip(), QStringLiteral("Check source"));
        QTest::mouseClick(check, Qt::LeftButton);
        // The check is still running at this point, because the event loop has not turned since
        // the click. This must stay ahead of waitSnack(), which lets the check finish and the
        // button come back.
        QVERIFY(!button(QStringLiteral("skillsSeed"))->isEnabled());
        QVERIFY(waitSnack(QStringLiteral("Discovery: ")));
        // The two SKILL.md files from serveRepository() are both examined, and both are new to the
        // empty database.
        QCOMPARE(snack(), QStringLiteral("Discovery: 2 new, 0 updated, 0 retired, 2 examined"));
        QVERIFY(button(QStringLiteral("skillsSeed"))->isEnabled());

        // The same path now answers 403, so the second check fails at the listing, before any
        // skill file matters.
        fake_->route("/repos/o/r/git/trees/HEAD?recursive=1", {403, "{}"});
        // Looked up again because the row may have been rebuilt after the first check, which would
        // leave the old pointer dangling.
        check = window_->findChild<QToolButton*>(QStringLiteral("skillSourceCheck"));
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(waitSnack(QStringLiteral("Could not check")));
        QCOMPARE(
            snack(),
            QStringLiteral("Could not check the source: GitHub rate limit reached. Try again in a while."));
        // The message may appear before the state is idle again, so the chips are read only once
        // the work is over.
        QVERIFY(QTest::qWaitFor([&] { return !view_->state()->busy(); }));
        bool unavailable = false;
        for (QLabel* chip : window_->findChildren<QLabel*>(QStringLiteral("skillChip")))
            unavailable = unavailable || chip->text() == QStringLiteral("Unavailable");
        QVERIFY(unavailable);
    }

    // Registers sources from the server's index. Of its three entries, "Known again" differs from
    // the source already stored only in letter case and a final slash, so it must not be offered.
    void importsFromTheIndex() {
        core_->createSkillSource(QStringLiteral("Known"), QStringLiteral("https://github.com/o/r"));
        fake_->route("/datos/market.json",
                     {200,
                      "{\"fuentes\": [ {\"nombre\": \"Known again\", \"url\": \"https://github.com/O/R/\"}, "
                      "{\"nombre\": \"One\", \"url\": \"https://github.com/a/one\", \"licencia\": \"MIT\"}, "
                      "{\"nombre\": \"Two\", \"url\": \"https://github.com/b/two\"}]}"});
        showTab(1);
        view_->state()->_reload();
        QStringList labels;
        int rows = 0;
        // Plays the user in the index dialog. It stores what it sees in locals, and the checks run
        // after the dialog is done, outside the callback.
        skillDialogDriverForTests = [&](QDialog* dialog) {
            const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>(QStringLiteral("skillIndexRow"));
            rows = int(boxes.size());
            auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("skillIndexRegister"));
            labels.append(accept->text());
            // Unticking one row after the other takes the button's count from 2 to 1 to 0, and at
            // 0 the button must also be disabled.
            boxes[0]->setChecked(false);
            labels.append(accept->text());
            boxes[1]->setChecked(false);
            labels.append(accept->text() + (accept->isEnabled() ? "" : " (disabled)"));
            boxes[0]->setChecked(true);
            boxes[1]->setChecked(true);
            QTest::mouseClick(accept, Qt::LeftButton);
        };
        QTest::mouseClick(button(QStringLiteral("skillsImport")), Qt::LeftButton);
        // The index is fetched over the network, so the result is awaited: the source stored at
        // the start plus the two registered ones makes 3.
        QVERIFY(QTest::qWaitFor([&] { return view_->state()->sources().size() == 3; }, 30000));
        QCOMPARE(rows, 2);
        QCOMPARE(labels,
                 QStringList({"Register 2 sources", "Register 1 source", "Register 0 sources (disabled)"}));
        // Ticked again, the first row comes last.
        QCOMPARE(view_->state()->sources()[1].url, QStringLiteral("https://github.com/a/one"));
        QCOMPARE(view_->state()->sources()[2].url, QStringLiteral("https://github.com/b/two"));
    }

    void theDetailDialog() {
        QTest::mouseClick(button(QStringLiteral("skillsSeed")), Qt::LeftButton);
        auto* catalog = static_cast<CatalogTab*>(view_->tab(0));
        // A copy taken before the dialog opens, so its id can still be used after the list is
        // reloaded.
        const SkillSummary first = catalog->cards()->cards()->skillAt(0);
        QStringList seen;
        int step = 0;
        // One driver serves both dialogs. Clicking "skillReview" in the detail dialog opens the
        // review dialog, which calls this driver again from within that click. The inner call
        // saves and returns early, and the outer call then goes on with the detail dialog.
        skillDialogDriverForTests = [&](QDialog* dialog) {
            if (dialog->objectName() == QLatin1String("skillReviewDialog")) {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skillReviewSave")),
                                  Qt::LeftButton);
                return;
            }
            auto* status = dialog->findChild<QPushButton*>(QStringLiteral("skillStatusButton"));
            seen.append(status->text());
            auto* box = dialog->findChild<QWidget*>(QStringLiteral("dialogCard"));
            seen.append(QString::number(box->width()));
            ++step;
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skillReview")), Qt::LeftButton);
            // The button is looked up afresh, since saving the review may have rebuilt the
            // dialog's content.
            seen.append(dialog->findChild<QPushButton*>(QStringLiteral("skillStatusButton"))->text());
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skillClose")), Qt::LeftButton);
        };
        // The cards are items of a list view, not widgets, so the click goes to the viewport at
        // the centre of the first item's rectangle.
        const QRect firstCard = catalog->cards()->visualRect(catalog->cards()->model()->index(0, 0));
        QTest::mouseClick(catalog->cards()->viewport(), Qt::LeftButton, {}, firstCard.center());
        QVERIFY(QTest::qWaitFor([&] { return step == 1; }));
        // Three entries mean one pass through the detail dialog: status text, width, then status
        // text after the review. The review dialog adds none.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[1], QStringLiteral("668"));
        QCOMPARE(core_->getSkill(first.id).summary.validation, QStringLiteral("validated"));
        // Reloaded after the dialog closed: the card shows the review.
        QCOMPARE(catalog->cards()->cards()->skillAt(0).validation, QStringLiteral("validated"));
    }

    // The status button: the filled "Install" while there is content to
    // install, otherwise the outlined "Select" or "Mark as available".
    void theStatusButtonKinds() {
        core_->skillSeed();
        // A discovered skill without a licence keeps no text of its own.
        const SkillSource repo =
            core_->createSkillSource(QStringLiteral("r"), QStringLiteral("https://github.com/o/r"));
        core_->skillDiscover(repo.id, {discovery::discoveryItem(
                                          {QStringLiteral("o"), QStringLiteral("r")},
                                          {QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("b")},
                                          QStringLiteral("# b"), QString())});
        QString withContent;
        QString withoutContent;
        // Keeps the first skill found of each kind. Missing content and empty content both count
        // as having none.
        for (const SkillSummary& skill : core_->listSkills()) {
            const std::optional<QString> content = core_->getSkill(skill.id).content;
            QString& slot = content && !content->isEmpty() ? withContent : withoutContent;
            if (slot.isEmpty()) slot = skill.id;
        }
        QVERIFY(!withContent.isEmpty());
        QVERIFY(!withoutContent.isEmpty());
        // The first two fields set up the case and the last two are what the button must show. The
        // status alone does not decide: "selected" gives "Install" with content but "Mark as
        // available" without it.
        struct Case {
            bool content;
            const char* status;
            const char* text;
            const char* role;
        };
        const Case cases[] = {
            {false, "available", "Select", "outlined"},
            {false, "removed", "Select", "outlined"},
            {false, "selected", "Mark as available", "outlined"},
            {false, "in_use", "Mark as available", "outlined"},
            {true, "selected", "Install", "filled"},
            {true, "installed", "Mark as available", "outlined"},
        };
        for (const Case& c : cases) {
            const QString id = c.content ? withContent : withoutContent;
            // The cases share two skills, so the status is written anew for each case and nothing
            // depends on what the previous one left.
            core_->setSkillStatus(id, QString::fromLatin1(c.status));
            QString text;
            QString role;
            // open() returns only after the dialog is closed, so the driver must click
            // "skillClose" or the test would hang. That is also why text and role can be compared
            // right after the call.
            skillDialogDriverForTests = [&](QDialog* dialog) {
                auto* status = dialog->findChild<QPushButton*>(QStringLiteral("skillStatusButton"));
                text = status->text();
                role = status->property("buttonRole").toString();
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("skillClose")),
                                  Qt::LeftButton);
            };
            SkillDetailDialog::open(window_.get(), core_.get(), id);
            QCOMPARE(text, QString::fromLatin1(c.text));
            QCOMPARE(role, QString::fromLatin1(c.role));
        }
    }

    // The content as a read-only document: one block per line, markup shown
    // as typed, bullets as list items, the box no higher than 280.
    void theContentView() {
        // Seven lines give blocks 0 to 6. The heading and bullet marks disappear, as does the
        // empty "[ ]", which turns into a checkbox marker. "[x]" stays as plain text, and so do
        // the emphasis, the tag and the link.
        SkillContentView view(QStringLiteral(
            "# Title\n## Steps\n- [ ] check *this*\n- [x] y\n- <b>dot</b>\n\nplain [link](u)"));
        view.resize(560, 400);
        QVERIFY(view.isReadOnly());
        QCOMPARE(view.toPlainText(),
                 QStringLiteral("Title\nSteps\ncheck *this*\n[x] y\n<b>dot</b>\n\nplain [link](u)"));
        struct Case {
            int block;
            bool listed;
            QTextBlockFormat::MarkerType marker;
            bool bold;
            QColor colour;
        };
        using Marker = QTextBlockFormat::MarkerType;
        // Block 5 is left out because it is the empty line: it has no fragment to read a character
        // format from.
        const Case cases[] = {
            {0, false, Marker::NoMarker, true, theme::kText},
            {1, false, Marker::NoMarker, true, theme::kAccent},
            {2, true, Marker::Unchecked, false, theme::kSecondaryText},
            {3, true, Marker::NoMarker, false, theme::kSecondaryText},
            {4, true, Marker::NoMarker, false, theme::kSecondaryText},
            {6, false, Marker::NoMarker, false, theme::kSecondaryText},
        };
        for (const Case& c : cases) {
            const QTextBlock block = view.document()->findBlockByNumber(c.block);
            QCOMPARE(block.textList() != nullptr, c.listed);
            QCOMPARE(block.blockFormat().marker(), c.marker);
            const QTextCharFormat chars = block.begin().fragment().charFormat();
            QCOMPARE(chars.font().bold(), c.bold);
            QCOMPARE(chars.foreground().color(), c.colour);
        }
        // The resize asked for a height of 400, but seven short lines need less than the limit, so
        // the height follows the content.
        QVERIFY(view.height() < 280);

        // With 200 lines the content is far higher than the limit, and neither it nor the resize
        // to 400 may push the box past 280.
        SkillContentView tall(QStringLiteral("line\n").repeated(200));
        tall.resize(560, 400);
        QCOMPARE(tall.height(), 280);
    }

    // Cards are kept as pictures: each field a card shows must give a new one.
    void cardPicturesFollowTheSkill() {
        SkillCardList list(QStringLiteral("cards"));
        list.resize(600, 130);
        SkillSummary skill;
        skill.id = QStringLiteral("s1");
        skill.name = QStringLiteral("skill-one");
        skill.description = QStringLiteral("Writes the build.");
        // The same list is reused and the skill keeps the id "s1", so a stored picture that was
        // looked up by id alone would come back unchanged and fail the comparisons below.
        const auto picture = [&list](const SkillSummary& shown) {
            list.setSkills({shown});
            return list.grab().toImage();
        };
        const QImage first = picture(skill);
        struct Case {
            const char* field;
            std::function<void(SkillSummary&)> change;
        };
        const Case cases[] = {
            {"name", [](SkillSummary& s) { s.name = QStringLiteral("skill-two"); }},
            {"version", [](SkillSummary& s) { s.version = QStringLiteral("1.2"); }},
            {"status", [](SkillSummary& s) { s.status = QStringLiteral("installed"); }},
            {"validation", [](SkillSummary& s) { s.validation = QStringLiteral("validated"); }},
            {"description", [](SkillSummary& s) { s.description = QStringLiteral("Checks the build."); }},
            {"specialty", [](SkillSummary& s) { s.specialty = QStringLiteral("testing"); }},
            {"licence", [](SkillSummary& s) { s.licenseCode = QStringLiteral("permissive"); }},
        };
        for (const Case& c : cases) {
            // Starts from the base skill each time, so a difference in the picture can come only
            // from the one field named in the case.
            SkillSummary changed = skill;
            c.change(changed);
            QVERIFY2(picture(changed) != first, c.field);
        }
        // Going back to the base skill must give the identical picture, which shows that the
        // differences above do not come from unsteady drawing.
        QCOMPARE(picture(skill), first);

        // An empty version still shows its "v", where a version would begin.
        const QFont small = uiFont(11);
        // Where the version starts: a left inset of 18, the width of the name in bold 14, then a
        // gap of 10. These numbers and fonts must match those the card is drawn with.
        const int x = 18 + QFontMetrics(uiFont(14, QFont::Bold)).horizontalAdvance(skill.name) + 10;
        // One pixel narrower than the "v", to keep the "1" that follows it in "v1.2" out of the
        // compared area.
        const QRect mark(x, 14, QFontMetrics(small).horizontalAdvance(QStringLiteral("v")) - 1, 22);
        SkillSummary versioned = skill;
        versioned.version = QStringLiteral("1.2");
        QCOMPARE(first.copy(mark), picture(versioned).copy(mark));
    }

    void labelTables() {
        // Both tables are fetched side by side, so the current language set by init() plays no
        // part in these checks.
        const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
        const AppLocalizations& es = lookupAppLocalizations(QStringLiteral("es"));
        QCOMPARE(skillLicenseLabel(en, QStringLiteral("unknown")), QStringLiteral("Unknown license"));
        // An empty code gets the same label as "unknown", so a skill with no licence recorded
        // still shows a text.
        QCOMPARE(skillLicenseLabel(es, QStringLiteral("")), QStringLiteral("Licencia desconocida"));
        QCOMPARE(skillLicenseColor(QString()), QColor(0x6B, 0x72, 0x80));
        QCOMPARE(skillLicenseColor(QStringLiteral("notice_required")), QColor(0x2D, 0xD4, 0xBF));
        QCOMPARE(skillStatusLabel(en, QStringLiteral("removed")), QStringLiteral("Removed"));
        // The same status reads differently in the two places: "Removed" from the first function,
        // but "Available" in the detail, where theStatusButtonKinds() expects a removed skill to
        // offer "Select".
        QCOMPARE(skillDetailStatusLabel(en, QStringLiteral("removed")), QStringLiteral("Available"));
        QCOMPARE(skillStatusColor(QStringLiteral("in_use")), QColor(0x60, 0xA5, 0xFA));
        // An unrecognised validation value falls back to the "not reviewed" label, whereas an
        // unrecognised activity kind, below, is returned as it stands.
        QCOMPARE(skillValidationLabel(es, QStringLiteral("x")), QStringLiteral("Sin revisar"));
        QCOMPARE(skillValidationColor(QStringLiteral("rejected")), QColor(0xEF, 0x53, 0x50));
        QCOMPARE(skillActivityLabel(en, QStringLiteral("executed")), QStringLiteral("Used"));
        QCOMPARE(skillActivityLabel(es, QStringLiteral("odd_kind")), QStringLiteral("odd_kind"));
        // Zero stands for no date and gives a dash. One millisecond is already a real date, and
        // its expected text is built in local time so that the check holds in any time zone.
        QCOMPARE(skillDate(0), QStringLiteral("—"));
        QCOMPARE(skillDate(1),
                 QDateTime::fromMSecsSinceEpoch(1).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
};

}  // namespace vx::app

VX_QTEST_MAIN(vx::app::SkillsViewTest)
#include "skills_view_test.moc"
