// The environments screen offscreen: the built-in catalogues with their
// detection while the catalogue server stalls, the cards' buttons, installs
// with a fake winget and a fake pkexec on PATH (back, success with its
// re-check, failure, cancel), the served entries past the most, links, and
// the connections segment with its editor and tests.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "l10n/app_localizations.h"
#include "platform/package_manager.h"
#include "platform/path_examples.h"
#include "services/child_run.h"
#include "services/environment_store.h"
#include "services/remote_hosts.h"
#include "services/secret_store_memory.h"
#include "services/toolchains.h"
#include "state/app_state.h"
#include "state/toolchains_view_state.h"
#include "support/fake_host.h"
#include "support/fake_programs.h"
#include "support/https_fake.h"
#include "support/qtest_registry.h"
#include "ui/settings/connections_tab.h"
#include "ui/settings/install_dialogs.h"
#include "ui/settings/toolchain_cards.h"
#include "ui/settings/toolchains_view.h"

namespace vx::app {

using testing::FakeHost;
using testing::FakePrograms;
using testing::HttpsFake;

namespace {

// Builds a real ToolchainsView over a fresh AppState for a test, drives it by clicks and
// keystrokes on widgets found by object name, and checks labels, view state, the stored
// connections, the opened links and the arguments the fake programs were given. init() first sets
// the process-wide pieces the view reads: server address, catalogue files, time limits, secret
// store, host, package manager and language. open() then makes the view, which starts loading at
// once, so a test that needs other routes, sources or programs changes them before that call.
// cleanup() destroys the widgets first and the pieces they lean on afterwards. Results that arrive
// later are awaited by polling for up to kWait milliseconds; a wait ends as soon as its condition
// holds.
constexpr int kWait = 20'000;

// Detected with a version; undetected with a package id; undetected with
// downloads only; detected though it has a package id.
constexpr char kBuiltIn[] =
    "["
    "{\"id\": \"tool\", \"nombre\": \"Tool\", \"para\": \"p\", \"detectar\": [\"tool\"]},"
    "{\"id\": \"gone\", \"nombre\": \"Gone\", \"para\": \"p\", \"detectar\": [\"gone\"],"
    " \"winget\": \"Git.Git\", \"apt\": [\"gone-pkg\"], \"descargas\": ["
    "  {\"etiqueta\": \"site\", \"url\": \"https://example.org/get\"},"
    "  {\"etiqueta\": \"local\", \"url\": \"file:///bin/sh\"}]},"
    "{\"id\": \"manual\", \"nombre\": \"Manual\", \"para\": \"p\", \"nota\": \"By hand.\","
    " \"descargas\": [{\"etiqueta\": \"Docs & downloads\", \"url\": \"https://example.org\"}]},"
    "{\"id\": \"here\", \"nombre\": \"Here\", \"para\": \"p\", \"detectar\": [\"here\"],"
    " \"winget\": \"Here.Here\"}"
    "]";
// The second entry has no "tipo". The MCP segment must still give it a badge, "Comunidad", beside
// the "Oficial" of the first.
constexpr char kMcp[] =
    "[{\"id\": \"a\", \"nombre\": \"A\", \"para\": \"p\", \"url\": \"https://a.example\","
    "  \"tipo\": \"oficial\"},"
    " {\"id\": \"b\", \"nombre\": \"B\", \"para\": \"p\", \"url\": \"https://b.example\"}]";

}  // namespace

// One object serves the whole run, while init() and cleanup() surround each test and each data
// row. The members behind unique_ptr are therefore rebuilt every time, but folder_ and host_ carry
// over: files written by one test are still there for the next, and the list of opened links keeps
// growing.
class ToolchainsViewTest : public QObject {
    Q_OBJECT

private:
    // settings.json lives here across tests. A test that saves connections and is followed by
    // others has to remove them again, as connectionsAddTestAndRemove does; the database test,
    // which leaves one saved, is declared last and so runs last.
    QTemporaryDir folder_;
    std::unique_ptr<FakePrograms> fakes_;
    std::unique_ptr<HttpsFake> fake_;
    std::unique_ptr<EnvironmentStore> store_;
    std::unique_ptr<AppState> app_;
    std::unique_ptr<QWidget> window_;
    // Records the links handed to the URL opener. Just the first test compares the full list; a
    // test added before it that opens a link would upset that comparison.
    FakeHost host_;
    // Borrowed: the installed secret store owns the object. The pointer is good from init() until
    // cleanup() installs another store.
    MemorySecretStore* secrets_ = nullptr;
    // Owned by window_ as its Qt parent, so it dangles once window_ is reset and is set anew by
    // open().
    ToolchainsView* view_ = nullptr;

    // Opening with WriteOnly truncates, so a second call with the same name replaces the file. The
    // text is flushed when the local QFile closes on return, before the caller can use the path.
    QString write(const QString& name, const QByteArray& text) {
        QFile file(folder_.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    }
    // Searches the whole tree under window_, hidden widgets included, and yields null if the name
    // is absent or belongs to a widget of another class. Use shown() where visibility matters.
    template <class T = QWidget>
    T* find(const QString& name) const {
        return window_->findChild<T*>(name);
    }
    // Results follow the order of the widget tree. Tests that index them, such as the MCP badges,
    // count on the widgets standing in catalogue order.
    template <class T = QWidget>
    QList<T*> all(const QString& name) const {
        return window_->findChildren<T*>(name);
    }
    // Cards share one object name and differ by their "toolchainId" property. Look a card up again
    // after a reload or a check instead of keeping the pointer, since the list may have been
    // rebuilt.
    QWidget* card(const QString& id) const {
        for (QWidget* candidate : all(QStringLiteral("toolchainCard")))
            if (candidate->property("toolchainId").toString() == id) return candidate;
        return nullptr;
    }
    QString cardText(const QString& id, const QString& part) const {
        QWidget* c = card(id);
        auto* label = c ? c->findChild<QLabel*>(part) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Asks whether the widget would show if the window did, so a hidden parent between the two
    // counts as hidden. An absent widget is also "not shown": a negated check passes for both, and
    // find() has to be used where the difference matters.
    bool shown(const QString& name) const {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(window_.get());
    }
    // The dialog on top with this name, once it is open.
    template <class T = QDialog>
    T* dialog(const QString& name) const {
        T* found = nullptr;
        // Dialogs are looked for among the children of window_, and closed ones that still await
        // deletion are skipped by the visibility test. The loop has no early exit, so with several
        // open the last in child order wins. After kWait without one the result is null.
        const bool open = QTest::qWaitFor(
            [&] {
                for (T* d : window_->findChildren<T*>(name))
                    if (d->isVisible()) found = d;
                return found != nullptr;
            },
            kWait);
        return open ? found : nullptr;
    }
    // Qt sends LanguageChange by itself when a translator is installed or removed; the texts here
    // come from AppLocalizations, so the event is delivered by hand. sendEvent runs the handlers
    // before it returns, which is why most checks can follow directly. Called before open(), it
    // just sets the language the view is built in.
    void language(const char* code) {
        AppLocalizations::setCurrent(QString::fromLatin1(code));
        for (QWidget* widget : QApplication::allWidgets()) {
            QEvent change(QEvent::LanguageChange);
            QApplication::sendEvent(widget, &change);
        }
    }
    void open() {
        // The window has no layout, so the view is sized by hand to the window's 1100 by 800;
        // clicks need widgets with real geometry.
        view_ = new ToolchainsView(app_.get(), window_.get());
        view_->resize(1100, 800);
        window_->show();
    }
    // Returns at once if nothing is loading. It is a valid wait after a click because loading()
    // turns true during the click itself, not on a later turn of the event loop. With the stalled
    // routes of init() it lasts until the response limit has run out.
    bool settled() const {
        return QTest::qWaitFor([&] { return !view_->state()->loading(); }, kWait);
    }

private slots:
    void init() {
        QVERIFY(folder_.isValid());
        fakes_ = std::make_unique<FakePrograms>();
        // Two lines of output, of which the card shows the first: "Detected · 1.2". The
        // backslashes are doubled so that the shell's printf, not the C++ compiler, turns them
        // into line ends.
        fakes_->add("tool", "printf '1.2\\nfoo\\n'");
        // Found on PATH but failing, which must count as not detected: being present is not
        // enough.
        fakes_->add("gone", "exit 1");
        // Succeeds without printing, so its status is a bare "Detected" with no version after it.
        fakes_->add("here", "exit 0");
        fake_ = std::make_unique<HttpsFake>();
        // An empty error means the fake server is up. Checked here, a server that failed to start
        // shows as such and not as odd catalogue results later.
        QCOMPARE(fake_->error(), QString());
        // The server never answers within the limit: the built-in copies stay.
        fake_->route("/datos/entornos.json", {200, {}, {}, true, {}, -1, true});
        fake_->route("/datos/mcp.json", {200, {}, {}, true, {}, -1, true});
        RemoteHosts hosts;
        hosts.catalogueServer = fake_->base();
        setRemoteHosts(hosts);
        CatalogueSources sources;
        sources.toolchainAsset = write(QStringLiteral("toolchains.json"), kBuiltIn);
        sources.mcpAsset = write(QStringLiteral("mcp.json"), kMcp);
        // Long enough for the built-in detection to be seen while the served stage is still
        // pending, short enough that each settled() on a stalled route costs well under a second
        // or two.
        sources.responseMillis = 700;
        sources.bodyMillis = 700;
        setCatalogueSources(sources);
        ChildLimits limits;
        limits.detectMillis = 2000;
        limits.exeTestMillis = 2000;
        // Kept shortest because the database test probes a port that accepts the connection and
        // then says nothing.
        limits.dbTestMillis = 500;
        setChildLimits(limits);
        auto secrets = std::make_unique<MemorySecretStore>();
        // Taken before the move, after which the unique_ptr is empty.
        secrets_ = secrets.get();
        installSecretStore(std::move(secrets));
        setHost(&host_);
        AppLocalizations::setCurrent(QStringLiteral("en"));
        // Fixed to winget whatever system the tests run on, so its texts and command line are
        // checked everywhere. The APT tests replace it before they call open().
        setPackageManager(&wingetPackageManager());
        store_ = EnvironmentStore::load(folder_.filePath(QStringLiteral("settings.json")));
        // The store is the one service supplied; the other arguments stay null, so a test here can
        // reach just those parts of the application that do without them.
        app_ = std::make_unique<AppState>(nullptr, nullptr, store_.get(), nullptr);
        window_ = std::make_unique<QWidget>();
        window_->resize(1100, 800);
    }
    // Runs after a failed test too. The order matters: the view holds app_, and app_ holds the raw
    // pointer to store_, so they go from the outside in. The process-wide settings are reset after
    // that, when no widget is left to use them.
    void cleanup() {
        window_.reset();
        app_.reset();
        store_.reset();
        setHost(nullptr);
        // A fresh memory store takes the place of the test's own, so stored passwords do not carry
        // over. secrets_ points to a destroyed object from here until the next init().
        installSecretStore(std::make_unique<MemorySecretStore>());
        setChildLimits({});
        setCatalogueSources({});
        setRemoteHosts({});
        fake_.reset();
        fakes_.reset();
        setPackageManager(nullptr);
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    // Loading has two stages: the built-in list appears and is detected at once, then the server's
    // copy is awaited. With the server stalled, the test can look at the screen between the two
    // and again after the wait is given up.
    void builtInListWithDetectionWhileTheServerStalls() {
        open();
        QVERIFY(shown(QStringLiteral("toolchainsBusy")));
        QVERIFY(!shown(QStringLiteral("toolchainsCheck")));
        QVERIFY(
            QTest::qWaitFor([&] { return cardText("tool", "toolchainStatus") == "Detected · 1.2"; }, kWait));
        // The first detection is in; the served stage still holds the spinner.
        QVERIFY(view_->state()->loading());
        QVERIFY(shown(QStringLiteral("toolchainsBusy")));
        QCOMPARE(find<QLabel>(QStringLiteral("toolchainsChecking"))->text(),
                 QStringLiteral("Comprobando herramientas en este equipo…"));
        QVERIFY(settled());
        QVERIFY(!shown(QStringLiteral("toolchainsBusy")));
        // Here the label must be gone from the tree, a stronger demand than the hidden spinner on
        // the line before.
        QVERIFY(!find(QStringLiteral("toolchainsChecking")));
        QCOMPARE(find<QPushButton>(QStringLiteral("toolchainsCheck"))->text(), QStringLiteral("Check again"));
        QCOMPARE(find<QLabel>(QStringLiteral("toolchainsTitle"))->text(),
                 QStringLiteral("Environments & tools"));
        // On a button "&" marks a shortcut; doubled, it shows as itself.
        QCOMPARE(find<QPushButton>(QStringLiteral("toolchainsSegment0"))->text(),
                 QStringLiteral("Environments && tools"));

        // What one card must show. autoPrepare tells whether the install button exists at all, not
        // whether it is enabled.
        struct Row {
            const char* id;
            const char* status;
            bool autoPrepare;
            int downloads;
        };
        // An install is offered when the entry is both undetected and has a package id: "gone"
        // meets both, "manual" has no id, and "here" has one but is already detected. "gone" has 2
        // download buttons because its file link gets one as well, although clicking it opens
        // nothing. "manual" names no program to detect and so reads "Not detected".
        const Row rows[] = {{"tool", "Detected · 1.2", false, 0},
                            {"gone", "Not detected", true, 2},
                            {"manual", "Not detected", false, 1},
                            {"here", "Detected", false, 0}};
        for (const Row& row : rows) {
            QWidget* c = card(QString::fromLatin1(row.id));
            // The row's id is the failure message, since the line number alone would not tell
            // which entry failed.
            QVERIFY2(c, row.id);
            QCOMPARE(cardText(row.id, "toolchainStatus"), QString::fromUtf8(row.status));
            QCOMPARE(c->findChild<QPushButton*>(QStringLiteral("toolchainAutoPrepare")) != nullptr,
                     row.autoPrepare);
            QCOMPARE(c->findChildren<QPushButton*>(QStringLiteral("toolchainDownload")).size(),
                     row.downloads);
        }
        QCOMPARE(cardText("manual", "toolchainNote"), QStringLiteral("By hand."));
        // A served label keeps its "&" (doubled, a button shows it as itself).
        QCOMPARE(card("manual")->findChild<QPushButton*>(QStringLiteral("toolchainDownload"))->text(),
                 QStringLiteral("Docs && downloads"));

        // Only web links reach the URL opener.
        const QList<QPushButton*> links =
            card("gone")->findChildren<QPushButton*>(QStringLiteral("toolchainDownload"));
        for (QPushButton* link : links)
            QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(host_.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/get"))}));

        // No reload happens here, so the existing cards have to translate themselves in place. The
        // version is data and stays as it was.
        language("es");
        QCOMPARE(cardText("tool", "toolchainStatus"), QStringLiteral("Detectado · 1.2"));
        QCOMPARE(cardText("gone", "toolchainStatus"), QStringLiteral("No detectado"));
        QCOMPARE(card("gone")->findChild<QPushButton*>(QStringLiteral("toolchainAutoPrepare"))->text(),
                 QStringLiteral("Auto-preparar"));
        QCOMPARE(find<QPushButton>(QStringLiteral("toolchainsSegment1"))->text(),
                 QStringLiteral("Integraciones MCP"));
        QCOMPARE(find<QPushButton>(QStringLiteral("toolchainsCheck"))->text(),
                 QStringLiteral("Revisar de nuevo"));

        // Check again shows the built-in list again, re-detected, spinner on.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("toolchainsCheck")), Qt::LeftButton);
        // Checked straight after the click, without a wait: loading starts synchronously, and the
        // card on the next line shows that the list does not go blank meanwhile.
        QVERIFY(view_->state()->loading());
        QVERIFY(card("tool"));
        QVERIFY(settled());

        // The MCP segment: badges by kind, the link opens.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("toolchainsSegment1")), Qt::LeftButton);
        const QList<QLabel*> badges = all<QLabel>(QStringLiteral("mcpBadge"));
        QCOMPARE(badges.size(), 2);
        QCOMPARE(badges[0]->text(), QStringLiteral("Oficial"));
        QCOMPARE(badges[1]->text(), QStringLiteral("Comunidad"));
        QTest::mouseClick(all<QPushButton>(QStringLiteral("mcpOpen"))[1], Qt::LeftButton);
        // last() is used because the list already holds the link opened from the "gone" card.
        QCOMPARE(host_.opened.last(), QUrl(QStringLiteral("https://b.example")));
    }

    // Both sources have to fail for the error to show: the file is absent and the server answers
    // 404. With one of them working there would be a list to display. The 404 also ends the wait
    // at once, where the stalled route would use up its limit.
    void brokenAssetShowsItsErrorWithCheckAgain() {
        // Starts from the values init() set, so the MCP file and the short limits stay in force
        // and just one path changes. The copy is kept for the repair further down.
        CatalogueSources sources = catalogueSources();
        sources.toolchainAsset = folder_.filePath(QStringLiteral("absent.json"));
        setCatalogueSources(sources);
        fake_->route("/datos/entornos.json", {404});
        open();
        QVERIFY(settled());
        QVERIFY(shown(QStringLiteral("toolchainsError")));
        QVERIFY(
            find<QLabel>(QStringLiteral("toolchainsError"))->text().contains(QStringLiteral("absent.json")));
        QVERIFY(shown(QStringLiteral("toolchainsErrorCheck")));

        // Mended: the next run shows the list.
        sources.toolchainAsset = write(QStringLiteral("toolchains.json"), kBuiltIn);
        setCatalogueSources(sources);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("toolchainsErrorCheck")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return card("tool") != nullptr; }, kWait));
        QVERIFY(!shown(QStringLiteral("toolchainsError")));
    }

    // Both rows print the same bytes and differ in exit code and closing message. The output mixes
    // a CRLF ending, an empty line, surrounding spaces and a last line with no line end; the
    // dialog must reduce it to "a", "b", "c".
    void installThroughWinget_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("success") << QByteArray("printf 'a\\r\\nb\\n\\n  c  '; exit 0") << 0
                                 << QStringLiteral("Install finished. Re-detecting…");
        QTest::newRow("failure")
            << QByteArray("printf 'a\\r\\nb\\n\\n  c  '; exit 1") << 1
            << QStringLiteral("winget exited with code 1. You can install manually from the official link.");
    }
    // Goes through the confirmation twice, first backing out and then accepting, so that "winget
    // has not run" is checked before the one real run.
    void installThroughWinget() {
        QFETCH(QByteArray, script);
        QFETCH(int, code);
        QFETCH(QString, outcome);
        fakes_->add("winget", script);
        open();
        QVERIFY(settled());
        // Finds the button anew on each call and returns the open confirmation, or null if none
        // appeared.
        auto prepare = [&] {
            QTest::mouseClick(card("gone")->findChild<QPushButton*>(QStringLiteral("toolchainAutoPrepare")),
                              Qt::LeftButton);
            return dialog(QStringLiteral("installConfirm"));
        };
        QDialog* confirm = prepare();
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Install Gone with winget"));
        QCOMPARE(
            confirm->findChild<QLabel*>(QStringLiteral("installCommand"))->text(),
            QStringLiteral(
                "winget install -e --id Git.Git --accept-source-agreements --accept-package-agreements"));
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("installBack")), Qt::LeftButton);
        // Proving that nothing was started needs some time for it to have started, so the event
        // loop runs briefly before the check.
        QTest::qWait(50);
        QVERIFY(!fakes_->ran(QStringLiteral("winget")));

        confirm = prepare();
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("installGo")), Qt::LeftButton);
        auto* progress = dialog<InstallProgressDialog>(QStringLiteral("installProgress"));
        QVERIFY(progress);
        QCOMPARE(progress->findChild<QScrollArea*>(QStringLiteral("installOutput"))->size(), QSize(520, 260));
        // exitCode() stays empty while the program runs; a value means that it has ended or could
        // not be started.
        QVERIFY(QTest::qWaitFor([&] { return progress->exitCode().has_value(); }, kWait));
        QCOMPARE(*progress->exitCode(), code);
        QCOMPARE(progress->lines(), QStringList({"a", "b", "c"}));
        // The recorded arguments exclude the program's own name. They must match the command shown
        // in the confirmation, so the user approves exactly what is run.
        QCOMPARE(fakes_->arguments(QStringLiteral("winget")),
                 QStringList({"install", "-e", "--id", "Git.Git", "--accept-source-agreements",
                              "--accept-package-agreements"}));
        QCOMPARE(progress->findChild<QLabel*>(QStringLiteral("installOutcome"))->text(), outcome);
        QVERIFY(!progress->findChild<QWidget*>(QStringLiteral("installBar"))->isVisibleTo(progress));
        auto* close = progress->findChild<QPushButton*>(QStringLiteral("installClose"));
        QVERIFY(close->isEnabled());
        // Success re-detects at once; a failure leaves the screen as it was.
        QCOMPARE(view_->state()->loading(), code == 0);
        QTest::mouseClick(close, Qt::LeftButton);
        // After a success this waits for the new detection, so the test does not end in the middle
        // of a load; after a failure nothing is loading and it returns at once.
        QVERIFY(settled());
    }

    void dismissedWhileRunningNeverRechecks() {
        // The second of sleep leaves room to dismiss the dialog while the program is still
        // running. The exit code is 0 on purpose: a success is the case that would otherwise start
        // a new check.
        fakes_->add("winget", "sleep 1; echo late; exit 0");
        open();
        QVERIFY(settled());
        // Calls the install step directly with entry 1 of kBuiltIn, "gone". The call returns while
        // the confirmation is still open, which is why the dialog can be fetched on the next line.
        view_->_autopreparar(view_->state()->toolchains()->entries[1]);
        QDialog* confirm = dialog(QStringLiteral("installConfirm"));
        QVERIFY(confirm);
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("installGo")), Qt::LeftButton);
        // A QPointer turns null when its object is destroyed, so the wait below can watch for the
        // deletion without touching freed memory.
        QPointer<InstallProgressDialog> progress =
            dialog<InstallProgressDialog>(QStringLiteral("installProgress"));
        QVERIFY(progress);
        // Close stays disabled while the program runs; reject() is the other way out and has to
        // work even then.
        QVERIFY(!progress->findChild<QPushButton*>(QStringLiteral("installClose"))->isEnabled());
        // Attached once the first load is over, so anything it counts comes from the install.
        QSignalSpy changes(view_->state(), &ToolchainsViewState::changed);
        progress->reject();  // what a click beside the card does
        QVERIFY(QTest::qWaitFor([&] { return progress.isNull(); }, kWait));
        // winget runs to its end; its success re-checks nothing once the dialog is gone.
        QVERIFY(QTest::qWaitFor([&] { return fakes_->ran(QStringLiteral("winget")); }, kWait));
        // Outlasts the one-second sleep, so the program's end falls inside the period in which
        // changes are counted.
        QTest::qWait(1500);
        QCOMPARE(changes.count(), 0);
    }

    // With no winget to start, the dialog must still reach an end: exit code -1, one explanatory
    // line in place of output, and no new detection. The local bare goes out of scope before
    // cleanup() drops fakes_, so the two are released in reverse order of creation.
    void installWithoutWingetReportsIt() {
        FakePrograms bare(false);  // nothing but the system folders on PATH
        open();
        QVERIFY(settled());
        view_->_autopreparar(view_->state()->toolchains()->entries[1]);
        QDialog* confirm = dialog(QStringLiteral("installConfirm"));
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("installGo")), Qt::LeftButton);
        auto* progress = dialog<InstallProgressDialog>(QStringLiteral("installProgress"));
        QVERIFY(QTest::qWaitFor([&] { return progress->exitCode().has_value(); }, kWait));
        QCOMPARE(*progress->exitCode(), -1);
        QCOMPARE(progress->lines(), QStringList({"winget is not available on this system."}));
        QVERIFY(!view_->state()->loading());
    }

    // 126 and 127 are the codes pkexec itself returns when the dialog is dismissed or
    // authorisation is not given. The code is kept as text because it is spliced into the fake's
    // shell script; toInt() turns it back for the comparison.
    void installThroughApt_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("installed") << QByteArray("0") << QByteArray("en")
                                   << QStringLiteral("Install Gone with APT")
                                   << QStringLiteral("Install finished. Re-detecting…");
        QTest::newRow("password dismissed")
            << QByteArray("126") << QByteArray("en") << QStringLiteral("Install Gone with APT")
            << QStringLiteral("APT exited with code 126. You can install manually from the official link.");
        QTest::newRow("not authorised, in Spanish")
            << QByteArray("127") << QByteArray("es") << QStringLiteral("Instalar Gone con APT")
            << QStringLiteral("APT terminó con código 127. Puede instalar a mano desde el enlace oficial.");
    }
    // The fake pkexec prints one line and exits with the row's code. With 0 its test "[ 0 = 0 ]"
    // holds and it overwrites the "gone" program with one that prints 3.0; with 126 the test fails
    // and "gone" goes on failing. Overwriting an existing file keeps its permissions, so the
    // program stays executable.
    void installThroughApt() {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, language);
        QFETCH(QString, title);
        QFETCH(QString, outcome);
        setPackageManager(&aptPackageManager());
        // A successful install makes the tool detectable.
        fakes_->add("pkexec", "echo 'Setting up gone-pkg'; if [ " + code +
                                  " = 0 ]; then printf '#!/bin/sh\\necho 3.0\\n' > '" +
                                  fakes_->filePath(QStringLiteral("gone")).toLocal8Bit() + "'; fi; exit " +
                                  code);
        // It has to exist but is not run: the fake pkexec records its arguments and does not start
        // the command they name.
        fakes_->add("apt-get", "exit 0");
        // The fetched variable hides the method of the same name, hence "this->". Set before
        // open(), so the view is built in the row's language.
        this->language(language.constData());
        open();
        QVERIFY(settled());
        QTest::mouseClick(card("gone")->findChild<QPushButton*>(QStringLiteral("toolchainAutoPrepare")),
                          Qt::LeftButton);
        QDialog* confirm = dialog(QStringLiteral("installConfirm"));
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), title);
        // "--" ends the options, so what follows can be read just as a package name.
        const QString command =
            QStringLiteral("pkexec apt-get install -y --no-install-recommends -- gone-pkg");
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("installCommand"))->text(), command);
        const QString password = language == "es"
                                     ? QStringLiteral("El sistema pedirá la contraseña del administrador")
                                     : QStringLiteral("The system will ask for the administrator's password");
        // The sentence may stand inside a longer text, and the test does not depend on which label
        // carries it, so the labels are searched for a part match.
        bool told = false;
        for (QLabel* label : confirm->findChildren<QLabel*>())
            told = told || label->text().contains(password);
        QVERIFY(told);
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("installGo")), Qt::LeftButton);
        auto* progress = dialog<InstallProgressDialog>(QStringLiteral("installProgress"));
        QVERIFY(progress);
        QVERIFY(QTest::qWaitFor([&] { return progress->exitCode().has_value(); }, kWait));
        QCOMPARE(*progress->exitCode(), code.toInt());
        QCOMPARE(progress->lines(), QStringList{"Setting up gone-pkg"});
        // Splitting at spaces works because no argument contains one. mid(1) removes "pkexec"
        // itself, which the record leaves out.
        QCOMPARE(fakes_->arguments(QStringLiteral("pkexec")), command.split(QLatin1Char(' ')).mid(1));
        QCOMPARE(progress->findChild<QLabel*>(QStringLiteral("installOutcome"))->text(), outcome);
        QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("installClose")), Qt::LeftButton);
        QVERIFY(settled());
        // Installed, the row is detected again and offers no install; else
        // its install and its links stay.
        QCOMPARE(cardText(QStringLiteral("gone"), QStringLiteral("toolchainStatus"))
                     .endsWith(QStringLiteral(" · 3.0")),
                 code == "0");
        QCOMPARE(card("gone")->findChild<QPushButton*>(QStringLiteral("toolchainAutoPrepare")) != nullptr,
                 code != "0");
        // Holds for the successful row too: detection takes away the install button but leaves
        // both download links.
        QCOMPARE(card("gone")->findChildren<QPushButton*>(QStringLiteral("toolchainDownload")).size(), 2);
    }

    // A missing APT must not strand the user: the install is still offered, says why it could not
    // run, and the manual links stay on the card.
    void withoutAptTheLinksRemain() {
        setPackageManager(&aptPackageManager());
        // Without this, a machine that has APT could find its own pkexec and apt-get through the
        // inherited PATH.
        qputenv("PATH", fakes_->path().toLocal8Bit());  // no pkexec, no apt-get
        open();
        QVERIFY(settled());
        // Only the entry that names Debian packages offers the install.
        QVERIFY(card("gone")->findChild<QPushButton*>(QStringLiteral("toolchainAutoPrepare")));
        QVERIFY(!card("manual")->findChild<QPushButton*>(QStringLiteral("toolchainAutoPrepare")));
        view_->_autopreparar(view_->state()->toolchains()->entries[1]);
        QDialog* confirm = dialog(QStringLiteral("installConfirm"));
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("installGo")), Qt::LeftButton);
        auto* progress = dialog<InstallProgressDialog>(QStringLiteral("installProgress"));
        QVERIFY(QTest::qWaitFor([&] { return progress->exitCode().has_value(); }, kWait));
        // The same -1 as for an absent winget: the command was never started, so there is no exit
        // code of its own.
        QCOMPARE(*progress->exitCode(), -1);
        QCOMPARE(progress->lines(), QStringList({"APT is not available on this system."}));
        QCOMPARE(card("gone")->findChildren<QPushButton*>(QStringLiteral("toolchainDownload")).size(), 2);
    }

    // Serves 503 entries against a limit of 500, so 3 are left over and must be reported, not
    // dropped in silence.
    void servedEntriesPastTheMostAreCounted() {
        QByteArray served = "[";
        // The comma goes before each entry but the first, which keeps the array valid JSON. The
        // ids s0 to s502 are distinct, so no entry can be lost as a duplicate.
        for (int i = 0; i < 503; ++i)
            served += (i ? "," : "") + QByteArray("{\"id\":\"s") + QByteArray::number(i) +
                      "\",\"nombre\":\"S\",\"para\":\"p\",\"detectar\":[\"tool\"]}";
        fake_->route("/datos/entornos.json", {200, served + "]"});
        // Answers at once so that the other catalogue does not hold up the load.
        fake_->route("/datos/mcp.json", {404});
        open();
        QVERIFY(settled());
        // Exactly 500, not 504: the served list replaces the four built-in entries and is not
        // added to them.
        QCOMPARE(all(QStringLiteral("toolchainCard")).size(), 500);
        QCOMPARE(
            find<QLabel>(QStringLiteral("toolchainsSkipped"))->text(),
            QStringLiteral("The served catalogue has 3 entries more than the 500 that are read; they are "
                           "not shown."));
        // The count has to survive the change of language, as nothing is loaded again.
        language("es");
        QTRY_COMPARE(find<QLabel>(QStringLiteral("toolchainsSkipped"))->text(),
                     QStringLiteral(
                         "El catálogo servido tiene 3 entradas más de las 500 que se leen; no se muestran."));
    }

    // For a server the secret field takes the path of a key file, so its hint follows the system
    // the program was built for.
    void serverEditorHintsThisSystemsKeyPath() {
        open();
        // Segment 2 holds the connections, counted from 0 after the tools and the MCP list.
        view_->state()->setSegment(2);
        view_->connectionsTab()->_addConnection();
        QDialog* chooser = dialog(QStringLiteral("connectionKind"));
        QVERIFY(chooser);
        QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("connectionKind-vps")),
                          Qt::LeftButton);
        QDialog* editor = dialog(QStringLiteral("connectionEditor"));
        QVERIFY(editor);
#ifdef Q_OS_WIN
        const QString key = QStringLiteral("C:\\Users\\you\\.ssh\\id_ed25519");
#else
        const QString key = QStringLiteral("~/.ssh/id_ed25519");
#endif
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("connectionSecret"))->placeholderText(), key);
        editor->reject();
    }

    // Follows one executable connection through its life: a refused save, a save, a passing test,
    // a failing test and removal. The steps build on each other, and the final removal leaves the
    // settings file without connections for the next test.
    void connectionsAddTestAndRemove() {
        open();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("toolchainsSegment2")), Qt::LeftButton);
        QVERIFY(shown(QStringLiteral("connectionsEmpty")));
        QCOMPARE(
            find<QLabel>(QStringLiteral("connectionsEmpty"))->text(),
            QStringLiteral("No connections yet. Add Godot/Cocos, your local MariaDB or your VPS: generators "
                           "and deployment will use them."));

        // An executable that passes, then fails.
        const QString exe = fakes_->add("engine", "echo 'engine 4.3'; exit 0");
        QTest::mouseClick(find<QPushButton>(QStringLiteral("connectionsAdd")), Qt::LeftButton);
        QDialog* chooser = dialog(QStringLiteral("connectionKind"));
        QVERIFY(chooser);
        QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("connectionKind-exe")),
                          Qt::LeftButton);
        QDialog* editor = dialog(QStringLiteral("connectionEditor"));
        QVERIFY(editor);
        QCOMPARE(editor->findChild<QWidget*>(QStringLiteral("dialogCard"))->width(), 380);
#ifdef Q_OS_WIN
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("connectionExe"))->placeholderText(),
                 QStringLiteral("C:\\Godot\\Godot_v4.3-stable_win64.exe"));
#else
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("connectionExe"))->placeholderText(),
                 QStringLiteral("/usr/bin/godot"));
#endif
        // The editor keeps one set of fields for the kinds and hides those that do not apply, so
        // the field exists here and has to be checked for visibility.
        QVERIFY(!editor->findChild<QLineEdit*>(QStringLiteral("connectionHost"))->isVisibleTo(editor));
        // A name of three spaces counts as empty: Save must leave the editor open and the store
        // untouched.
        QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("connectionName")),
                         QStringLiteral("   "));
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("connectionSave")), Qt::LeftButton);
        QTest::qWait(30);
        QVERIFY(editor->isVisible());
        QVERIFY(store_->connections().isEmpty());
        // Typed after the three spaces already there, so the field holds "   Engine " and the
        // saved name must be trimmed at both ends to "Engine".
        QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("connectionName")),
                         QStringLiteral("Engine "));
        QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("connectionExe")), exe);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("connectionSave")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return store_->connections().size() == 1; }, kWait));
        const EnvironmentConnection saved = store_->connections()[0];
        QCOMPARE(saved.nombre, QStringLiteral("Engine"));
        // The host was hidden and never typed, yet its default is saved along with the rest.
        QCOMPARE(saved.host, QStringLiteral("127.0.0.1"));
        QVERIFY(saved.id.startsWith(QStringLiteral("env-")));
        QCOMPARE(find<QLabel>(QStringLiteral("connectionTarget"))->text(), exe);
        QCOMPARE(find<QLabel>(QStringLiteral("connectionStatus"))->text(), QStringLiteral("Unverified"));

        QCOMPARE(find<QToolButton>(QStringLiteral("connectionTest"))->toolTip(),
                 QStringLiteral("Test connection"));
        // Waits for the time stamp to change, not for a label, because the stamp moves with every
        // finished test even if the verdict is the same. Two runs within one second would give
        // equal stamps and the wait would time out.
        auto test = [&] {
            auto* button = find<QToolButton>(QStringLiteral("connectionTest"));
            const QString before = store_->connections()[0].ultimaPrueba;
            QTest::mouseClick(button, Qt::LeftButton);
            return QTest::qWaitFor([&] { return store_->connections()[0].ultimaPrueba != before; }, kWait);
        };
        QVERIFY(test());
        QCOMPARE(find<QLabel>(QStringLiteral("connectionStatus"))->text(), QStringLiteral("Verified"));
        QCOMPARE(find<ClampedText>(QStringLiteral("connectionNote"))->text(), QStringLiteral("engine 4.3"));
        // Replaces the program at the path already saved, so the same connection now fails without
        // being edited.
        fakes_->add("engine", "exit 2");
        QTest::qWait(1100);  // the stamp has whole seconds
        QVERIFY(test());
        QCOMPARE(find<QLabel>(QStringLiteral("connectionStatus"))->text(), QStringLiteral("Unverified"));
        // The note shows the exit code and reads in Spanish although the language is English here,
        // unlike the translated status beside it.
        QCOMPARE(find<ClampedText>(QStringLiteral("connectionNote"))->text(), QStringLiteral("salida 2"));

        language("es");
        QCOMPARE(find<QLabel>(QStringLiteral("connectionStatus"))->text(), QStringLiteral("Sin verificar"));
        QCOMPARE(find<QToolButton>(QStringLiteral("connectionRemove"))->toolTip(), QStringLiteral("Quitar"));
        QTest::mouseClick(find<QToolButton>(QStringLiteral("connectionRemove")), Qt::LeftButton);
        // Removal needs no wait: the store is empty as soon as the click returns.
        QVERIFY(store_->connections().isEmpty());
        QCOMPARE(find<QLabel>(QStringLiteral("connectionsEmpty"))->text(),
                 QStringLiteral("Sin conexiones todavía. Añada Godot/Cocos, su MariaDB local o su VPS: los "
                                "generadores y el despliegue las usarán."));
    }

    // The password belongs in the secret store and the settings file gets a reference to it. The
    // first pass has the store refuse, the second lets it accept, and the last part probes the
    // saved connection.
    void databaseEditorKeepsThePasswordOutOfTheFile() {
        open();
        view_->state()->setSegment(2);
        // Opens a new editor on each call, so the second attempt starts from blank fields and not
        // from what was typed before the refusal.
        auto openEditor = [&] {
            view_->connectionsTab()->_addConnection();
            QDialog* chooser = dialog(QStringLiteral("connectionKind"));
            QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("connectionKind-db")),
                              Qt::LeftButton);
            return dialog(QStringLiteral("connectionEditor"));
        };
        // The port "22a" is deliberately not a number. It must not block the save; the connection
        // is stored with port 0.
        auto fill = [&](QDialog* editor, const QString& password) {
            QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("connectionName")),
                             QStringLiteral("Shop"));
            QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("connectionPort")),
                             QStringLiteral("22a"));
            QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("connectionDatabase")),
                             QStringLiteral("shop"));
            QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("connectionSecret")), password);
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("connectionSave")),
                              Qt::LeftButton);
        };

        // A refused password keeps the editor open and saves nothing.
        secrets_->setRefusing(true);
        // A QPointer because the variable outlives the first editor and is later given the second.
        QPointer<QDialog> editor = openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("connectionHost"))->text(),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("connectionPort"))->placeholderText(),
                 QStringLiteral("3306"));
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("connectionSecret"))->echoMode(),
                 QLineEdit::Password);
        fill(editor, QStringLiteral("hunter2"));
        auto* refusal = editor->findChild<QLabel*>(QStringLiteral("connectionError"));
        QVERIFY(QTest::qWaitFor([&] { return refusal->isVisibleTo(editor); }, kWait));
        QCOMPARE(refusal->text(),
                 QStringLiteral("The password could not be stored in the credential store."));
        QVERIFY(editor->isVisible());
        // A refusal must not leave a connection behind whose reference leads to no password.
        QVERIFY(store_->connections().isEmpty());
        editor->reject();

        secrets_->setRefusing(false);
        editor = openEditor();
        QVERIFY(editor);
        fill(editor, QStringLiteral("hunter2"));
        QVERIFY(QTest::qWaitFor([&] { return store_->connections().size() == 1; }, kWait));
        const EnvironmentConnection saved = store_->connections()[0];
        QCOMPARE(saved.puerto, 0);
        // What is saved is a reference derived from the connection's id; the password sits in the
        // secret store under the entry name derived from the same id.
        QCOMPARE(saved.secreto, secretReferenceOf(saved.id));
        QCOMPARE(secrets_->entries().value(secretEntryOf(saved.id)), QStringLiteral("hunter2"));
        // Reads the file back from disk and searches its raw bytes, so the password would be found
        // under whatever key it had been written.
        QFile file(store_->settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("hunter2"));
        // No user was typed, so nothing stands before "@"; port 0 is shown as a dash, and the
        // database name follows the slash.
        QCOMPARE(find<QLabel>(QStringLiteral("connectionTarget"))->text(),
                 QStringLiteral("@127.0.0.1:—/shop"));

        // A database test against a silent loopback port: "puerto abierto".
        QTcpServer server;
        // Listening without a port number lets the system choose a free one, so the test cannot
        // clash with a database running on the machine. The system completes the connection
        // although the test never accepts it or writes to it.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // A copy with the same id, so upsert() changes the saved connection instead of adding
        // another and index 0 still refers to it.
        EnvironmentConnection probed = saved;
        probed.puerto = server.serverPort();
        store_->upsert(probed);
        QTest::mouseClick(find<QToolButton>(QStringLiteral("connectionTest")), Qt::LeftButton);
        // An open port is enough to count as verified; no database has to answer behind it.
        QVERIFY(QTest::qWaitFor([&] { return store_->connections()[0].verificado; }, kWait));
        QCOMPARE(find<ClampedText>(QStringLiteral("connectionNote"))->text(),
                 QStringLiteral("puerto abierto"));
    }
};

}  // namespace vx::app

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc file has to be
// included below it for its slots to be known to Qt Test.
VX_QTEST_MAIN(vx::app::ToolchainsViewTest)
#include "toolchains_view_test.moc"
