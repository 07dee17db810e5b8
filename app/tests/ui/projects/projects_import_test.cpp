// The projects list's package import against the real core on a temporary
// database: a package with two mockups comes in and opens, a refused one says
// why, a second press while one import runs does nothing, and the package is
// read and written off the UI thread, which stays live (edits made meanwhile
// are asked about before the new project opens) and may close the screen
// meanwhile.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/mockup.h"
#include "services/vpp_package/project_io.h"
#include "services/vpp_package/vpp.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/await_open.h"
#include "support/fake_host.h"
#include "support/qtest_registry.h"
#include "support/vpp_schemas.h"
#include "ui/common/unsaved_guard.h"
#include "ui/projects/projects_view.h"

using namespace vx::app;

namespace {

// Offers one chosen file and counts how often it was asked.
class ChoosingHost : public testing::FakeHost {
public:
    std::optional<QString> openFile(QWidget*, const QList<FileTypeGroup>& groups) override {
        ++asked;
        extensions = groups.value(0).extensions;
        return chosen;
    }
    std::optional<QString> chosen;
    int asked = 0;
    QStringList extensions;
};

// Holds an import once its project is made, on a worker only: on the UI
// thread holding would hang the test instead of failing it.
struct HeldImport {
    QSemaphore release;
    std::atomic<bool> reached{false};
    std::atomic<bool> onUiThread{false};
};
HeldImport* held = nullptr;

void holdOnceCreated(const char* step) {
    if (!held || std::strcmp(step, "created") != 0) return;
    held->onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    held->reached = true;
    if (!held->onUiThread) held->release.acquire();
}

QString snackText(QWidget* anchor) {
    for (QLabel* label : anchor->window()->findChildren<QLabel*>(QStringLiteral("snackBar"))) {
        if (!label->isHidden()) return label->text();
    }
    return {};
}

}  // namespace

class ProjectsImportTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setUnsavedChoiceProvider({});
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        state_->refreshProjects();
        setHost(&host_);
        view_ = std::make_unique<ProjectsView>(state_.get());
        view_->setAssetLoader(testing::shippedSchemas());
        view_->resize(1000, 700);
        view_->show();
    }

    void cleanup() {
        // A failed check must not leave a worker held.
        VppProjectIo::setStepHook(nullptr);
        if (hold_) hold_->release.release(2);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        held = nullptr;
        hold_.reset();
        view_.reset();
        setHost(nullptr);
        state_.reset();
        core_->close();
        core_.reset();
        folder_.reset();
    }

    void importsAndOpensTheProject() {
        host_.chosen = writePackage(QStringLiteral("tienda.vpp"), true);
        auto* button = view_->findChild<QPushButton*>(QStringLiteral("projectsImport"));
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // A second press while the first import runs does nothing.
        QVERIFY(view_->importing());
        QVERIFY(!button->isEnabled());
        view_->_importVpp();
        QCOMPARE(host_.asked, 1);
        QTRY_VERIFY(!view_->importing());
        QCOMPARE(host_.extensions, (QStringList{QStringLiteral("vpp"), QStringLiteral("zip")}));
        QCOMPARE(snackText(view_.get()),
                 QStringLiteral("Project imported: 2 mockups recreated with their relations"));
        QVERIFY(state_->project().has_value());
        QCOMPARE(state_->project()->name, QStringLiteral("Tienda"));
        QCOMPARE(core_->listMockups(state_->project()->id).size(), 2);
        QVERIFY(button->isEnabled());
    }

    void aRefusedPackageSaysWhy() {
        host_.chosen = writePackage(QStringLiteral("sin-proyecto.zip"), false);
        view_->_importVpp();
        QTRY_VERIFY(!view_->importing());
        QCOMPARE(snackText(view_.get()),
                 QStringLiteral(
                     "Package not imported: project.missing — El paquete no incluye vermilux/project.json: "
                     "es inspeccionable pero no importable como proyecto"));
        QVERIFY(state_->projects().isEmpty());

        AppLocalizations::setCurrent(QStringLiteral("es"));
        QFile broken(folder_->filePath(QStringLiteral("roto.vpp")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no es un zip");
        broken.close();
        host_.chosen = broken.fileName();
        view_->_importVpp();
        QTRY_VERIFY(!view_->importing());
        QVERIFY(snackText(view_.get())
                    .startsWith(QStringLiteral("El paquete no se importó: zip.unreadable — ZIP ilegible: ")));

        // Cancelling the dialog starts nothing.
        host_.chosen.reset();
        view_->_importVpp();
        QVERIFY(!view_->importing());
    }

    void theWindowStaysLiveWhileThePackageIsRead() {
        auto gate = std::make_shared<testing::SchemaGate>();
        view_->setAssetLoader(testing::gatedSchemas(gate));
        host_.chosen = writePackage(QStringLiteral("tienda.vpp"), true);
        view_->_importVpp();
        QTRY_VERIFY(gate->reached);
        // The check is held mid-read, and yet events are handled.
        bool fired = false;
        QTimer::singleShot(0, this, [&fired] { fired = true; });
        QTRY_VERIFY(fired);
        QVERIFY(view_->importing());
        QVERIFY(!gate->onUiThread);
        // Another project opened and edited meanwhile: its edits are asked
        // about before the imported project would replace it, and kept.
        const QString other = core_->createProject(QStringLiteral("Otro"), QString()).id;
        core_->createBlueprint(other, QStringLiteral("Main"));
        state_->refreshProjects();
        state_->openProject(other);
        vx::app::testing::awaitOpen(*state_);
        QVERIFY(state_->editor() != nullptr);
        state_->editor()->dirty = true;
        int asked = 0;
        setUnsavedChoiceProvider([&asked] {
            ++asked;
            return UnsavedChoice::cancel;
        });
        gate->open.release();
        QTRY_VERIFY(!view_->importing());
        QCOMPARE(asked, 1);
        QCOMPARE(snackText(view_.get()),
                 QStringLiteral("Project imported: 2 mockups recreated with their relations"));
        QCOMPARE(state_->project()->id, other);
        QVERIFY(state_->editor()->dirty);
        const QList<Project> projects = core_->listProjects();
        const auto tienda = std::find_if(projects.begin(), projects.end(),
                                         [](const Project& p) { return p.name == QLatin1String("Tienda"); });
        QVERIFY(tienda != projects.end());
        QCOMPARE(core_->listMockups(tienda->id).size(), 2);
    }

    void theWindowStaysLiveWhileThePackageIsWritten() {
        startHeldImport();
        HeldImport& hold = *hold_;
        QTRY_VERIFY(hold.reached);
        QVERIFY(!hold.onUiThread);
        // Held between two writes, and yet events are handled and the
        // window's own core answers.
        bool fired = false;
        QTimer::singleShot(0, this, [&fired] { fired = true; });
        QTRY_VERIFY(fired);
        QVERIFY(view_->importing());
        QCOMPARE(core_->listProjects().size(), 1);
        hold.release.release();
        QTRY_VERIFY(!view_->importing());
        QCOMPARE(snackText(view_.get()),
                 QStringLiteral("Project imported: 2 mockups recreated with their relations"));
        QCOMPARE(core_->listMockups(state_->project()->id).size(), 2);
    }

    void aScreenClosedWhileThePackageIsWrittenStillListsTheProject() {
        startHeldImport();
        QTRY_VERIFY(hold_->reached);
        view_.reset();
        hold_->release.release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QTRY_COMPARE(state_->projects().size(), 1);
        QCOMPARE(state_->projects().first().name, QStringLiteral("Tienda"));
        QCOMPARE(core_->listMockups(state_->projects().first().id).size(), 2);
    }

    void closingTheScreenDuringTheReadIsSafe() {
        auto gate = std::make_shared<testing::SchemaGate>();
        view_->setAssetLoader(testing::gatedSchemas(gate));
        host_.chosen = writePackage(QStringLiteral("tienda.vpp"), true);
        view_->_importVpp();
        QTRY_VERIFY(gate->reached);
        view_.reset();
        gate->open.release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QTest::qWait(50);
        // The read ended with nobody to hand it to: nothing was written.
        QVERIFY(core_->listProjects().isEmpty());
    }

private:
    // Imports a package whose import holds once its project is made.
    void startHeldImport() {
        hold_ = std::make_unique<HeldImport>();
        held = hold_.get();
        VppProjectIo::setStepHook(holdOnceCreated);
        host_.chosen = writePackage(QStringLiteral("tienda.vpp"), true);
        view_->_importVpp();
    }

    QString writePackage(const QString& name, bool withProject) {
        QFile source(QStringLiteral(VX_APP_FIXTURES_DIR "/vpp_clean_design.json"));
        if (!source.open(QIODevice::ReadOnly)) return {};
        const Json design = Json::parse(source.readAll().toStdString());
        Json documents = Json::object();
        for (const char* id : {"m-1", "m-2"})
            documents[id] = {{"document", MockupDoc(QString::fromLatin1(id)).toJson()},
                             {"resolved", Json::object()}};
        VppBuildOptions options;
        options.includeProjectDocument = withProject;
        options.mockupDocuments = documents;
        const VppBuild build = Vpp::build(design, QStringLiteral("tienda"), QStringLiteral("Tienda"),
                                          QStringLiteral("web-app"), options);
        QString path = folder_->filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return {};
        out.write(Vpp::exportZip(build.files));
        return path;
    }

    ChoosingHost host_;
    std::unique_ptr<HeldImport> hold_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<ProjectsView> view_;
};

VX_QTEST_MAIN(ProjectsImportTest)
#include "projects_import_test.moc"
