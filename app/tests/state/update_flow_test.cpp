// "Update now" from download to exit, with the system's trust check and
// launcher replaced: the started file is the verified one, nothing
// unverified is started, and failures leave no file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "platform/installer.h"
#include "platform/system_installer.h"
#include "services/update_service.h"
#include "state/update_flow.h"
#include "support/https_fake.h"
#include "support/private_temp.h"

namespace vx::app {
namespace {

using testing::HttpsFake;

// Takes UpdateFlow through download, verification, launch and exit, with a local HTTPS server and
// recording fakes in place of the platform parts. The flow downloads into a private temporary
// folder, hands the path to the verifier, and passes the VerifiedInstaller it gets back to the
// launcher. The fakes note what they were given, so the tests can compare the two steps. A run
// ends in one of two ways: the exit callback receives a code, or the flow holds an error.
constexpr int kWait = 20000;

// Stands for a file that passed verification; the launcher takes this type and not a bare path.
class FakeInstaller : public VerifiedInstaller {
public:
    explicit FakeInstaller(QString path) : path_(std::move(path)) {}
    QString path() const override { return path_; }

private:
    QString path_;
};

class FakeVerifier : public InstallerVerifier {
public:
    Verification verify(const QString& path) override {
        checked.append(path);
        // A refusal returns no installer, only the text to show, so the flow has nothing it could
        // hand to the launcher.
        if (!passes) return {nullptr, LocalizedText{"bad signature", "firma mala"}};
        auto installer = std::make_unique<FakeInstaller>(path);
        // Keeps a plain pointer before ownership moves to the caller. It serves only to compare
        // addresses, because the object lives as long as the flow holds it.
        issued = installer.get();
        return {std::move(installer), {}};
    }
    bool passes = true;
    QStringList checked;
    const VerifiedInstaller* issued = nullptr;
};

class FakeLauncher : public InstallerLauncher {
public:
    std::optional<LocalizedText> start(const VerifiedInstaller& installer,
                                       const QStringList& arguments) override {
        started = &installer;
        startedPath = installer.path();
        // Recorded during the call, since the flow may delete the file afterwards.
        startedExisted = QFile::exists(installer.path());
        this->arguments = arguments;
        // An empty failure means the program started; a text means it did not.
        return failure;
    }
    const VerifiedInstaller* started = nullptr;
    QString startedPath;
    bool startedExisted = false;
    QStringList arguments;
    std::optional<LocalizedText> failure;
};

class UpdateFlow_ : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fake.error(), QString());
        ASSERT_TRUE(temp.isValid());
        fake.route("/setup.exe", {200, QByteArray(20000, 'x')});
        // The setters take raw pointers to members of this fixture, so TearDown has to clear them
        // before those members are destroyed.
        setInstallerVerifier(&verifier);
        setInstallerLauncher(&launcher);
        // Replaces the real exit, which would end the test program, and keeps the code for run()
        // to wait on.
        setAppExit([this](int code) { exitCode = code; });
    }
    void TearDown() override {
        setInstallerVerifier(nullptr);
        setInstallerLauncher(nullptr);
        setAppExit({});
    }

    // The version given here ends up in the name of the downloaded file: "1.0.2" gives a name
    // ending in "-1.0.2.exe".
    UpdateInfo info(const QString& setupPath = QStringLiteral("/setup.exe")) const {
        return {QStringLiteral("1.0.2"), {}, {}, fake.base() + setupPath, {}};
    }
    // Runs "Update now" until it exits the app or shows an error.
    void run(UpdateFlow& flow) {
        flow.actualizar();
        EXPECT_TRUE(flow.busy());
        // Either outcome ends the wait. When a flow is run a second time, actualizar must have
        // dropped the old error, or this would return at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return exitCode || flow.error(); }, kWait));
    }
    QStringList leftInTemp() const { return temp.left(); }

    HttpsFake fake;
    testing::PrivateTemp temp;
    FakeVerifier verifier;
    FakeLauncher launcher;
    std::optional<int> exitCode;
};

TEST_F(UpdateFlow_, TheVerifiedFileIsStartedAndTheAppEnds) {
    UpdateFlow flow(info());
    QList<double> progress;
    // progress() is empty outside a download, so only real values are collected; they must begin
    // at 0.0 and finish at 1.0.
    QObject::connect(&flow, &UpdateFlow::changed, [&] {
        if (flow.progress()) progress.append(*flow.progress());
    });
    run(flow);
    ASSERT_EQ(verifier.checked.size(), 1);
    EXPECT_TRUE(verifier.checked[0].endsWith(QStringLiteral("/Vermilux-Setup-1.0.2.exe")));
    // Compares addresses: the launcher must get the very object the verifier issued, not another
    // one made from the same path.
    EXPECT_EQ(launcher.started, verifier.issued);
    EXPECT_EQ(launcher.startedPath, verifier.checked[0]);
    EXPECT_TRUE(launcher.startedExisted);
    EXPECT_EQ(launcher.arguments, QStringList({"/SILENT", "/RESTARTAPPLICATIONS"}));
    EXPECT_EQ(exitCode, 0);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.first(), 0.0);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(UpdateFlow_, NothingUnverifiedIsStarted) {
    struct Case {
        const char* name;
        bool verifies;
        std::optional<LocalizedText> launchFailure;
        QString en;
    };
    const Case cases[] = {
        {"refused signature", false, std::nullopt, "bad signature"},
        {"start fails", true, LocalizedText{"could not start", "no arrancó"}, "could not start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        verifier.passes = c.verifies;
        launcher.failure = c.launchFailure;
        // The launcher is shared by both rows, so the pointer is cleared to keep one row's start
        // from counting in the next.
        launcher.started = nullptr;
        UpdateFlow flow(info());
        run(flow);
        ASSERT_TRUE(flow.error());
        EXPECT_EQ(flow.error()->en, c.en);
        EXPECT_FALSE(flow.busy());
        // In the second row the launcher is called and reports a failure, so started is set there
        // although the app does not exit.
        EXPECT_EQ(launcher.started != nullptr, c.verifies);
        EXPECT_FALSE(exitCode);
        EXPECT_EQ(leftInTemp(), QStringList());
    }
}

TEST_F(UpdateFlow_, OnLinuxTheSystemLayerCannotVerify) {
    // A null verifier brings back the system's own, which on Linux refuses every file.
    setInstallerVerifier(nullptr);
    UpdateFlow flow(info());
    run(flow);
    ASSERT_TRUE(flow.error());
    EXPECT_EQ(flow.error()->en,
              QStringLiteral("This update can't be verified on this system. Use the download page."));
    EXPECT_EQ(flow.error()->es,
              QStringLiteral(
                  "Esta actualización no se puede verificar en este sistema. Use la página de descarga."));
    EXPECT_EQ(launcher.started, nullptr);
    EXPECT_FALSE(exitCode);
    EXPECT_EQ(leftInTemp(), QStringList());
    // The system's launcher refuses as well: nothing reaches it verified here.
    FakeInstaller anything(QStringLiteral("/bin/true"));
    // The returned optional holds the refusal, so true here means nothing was started.
    EXPECT_TRUE(systemInstallerLauncher().start(anything, {}));
}

TEST_F(UpdateFlow_, AFailedDownloadCanBeTriedAgain) {
    UpdateFlow flow(info(QStringLiteral("/missing.exe")));
    run(flow);
    ASSERT_TRUE(flow.error());
    EXPECT_EQ(flow.error()->en, QStringLiteral("El servidor respondió 404"));
    EXPECT_TRUE(verifier.checked.isEmpty());
    // The route is added to the running server and the same flow object is used again, which shows
    // that a failure leaves it ready for another try.
    fake.route("/missing.exe", {200, "MZ"});
    run(flow);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(UpdateFlow_, ClosingDuringTheDownloadStartsNothing) {
    fake.route("/setup.exe", {200, QByteArray(3000, 'x'), {}, true, {}, 1000});
    auto flow = std::make_unique<UpdateFlow>(info());
    flow->actualizar();
    // Waits for both a file on disk and a request at the server, so the flow is destroyed in the
    // middle of the transfer and not before it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !leftInTemp().isEmpty() && !fake.requests().isEmpty(); }, kWait));
    flow.reset();
    // Gives late network events time to arrive; none of them may reach the verifier or leave a
    // file behind.
    QTest::qWait(100);
    EXPECT_TRUE(verifier.checked.isEmpty());
    EXPECT_EQ(launcher.started, nullptr);
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(UpdateFlow_, TheDownloadPageMustBeHttps) {
    UpdateFlow secure(info());
    EXPECT_EQ(secure.downloadPage(), QUrl(fake.base() + QStringLiteral("/setup.exe")));
    EXPECT_FALSE(secure.error());
    UpdateFlow plain(UpdateInfo{"1.0.2", {}, {}, "http://example.invalid/s.exe", {}});
    // For a plain http address the call returns nothing and also sets the error, which is why the
    // error is checked only after it.
    EXPECT_FALSE(plain.downloadPage());
    ASSERT_TRUE(plain.error());
    EXPECT_EQ(plain.error()->en, QStringLiteral("The download address is not secure (https)"));
    EXPECT_EQ(plain.error()->es, QStringLiteral("La dirección de descarga no es segura (https)"));
}

}  // namespace
}  // namespace vx::app
