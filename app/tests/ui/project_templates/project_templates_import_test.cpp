// The project-templates screen's import against the real core and the
// shipped catalogues: the file is read and checked off the UI thread, which
// stays live with the import button busy, and a screen closed meanwhile is
// never called back.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "support/fake_host.h"
#include "support/https_fake.h"
#include "support/qtest_registry.h"
#include "support/template_catalogues.h"
#include "ui/project_templates/project_templates_view.h"

using namespace vx::app;

namespace {

class ChoosingHost : public vx::app::testing::FakeHost {
public:
    std::optional<QString> openFile(QWidget*, const QList<FileTypeGroup>&) override {
        ++asked;
        return chosen;
    }
    std::optional<QString> chosen;
    int asked = 0;
};

QString snackText(QWidget* anchor) {
    for (QLabel* label : anchor->window()->findChildren<QLabel*>(QStringLiteral("snackBar"))) {
        if (!label->isHidden()) return label->text();
    }
    return {};
}

// Holds the package check at its first schema until the test opens it.
struct SchemaGate {
    QSemaphore open;
    std::atomic<bool> reached{false};
    std::atomic<bool> onUiThread{false};
};

VppAssetLoader gatedSchemas(const std::shared_ptr<SchemaGate>& gate) {
    QThread* ui = QThread::currentThread();
    return [gate, ui, schemas = vx::app::testing::shippedSchemas()](const QString& path) {
        gate->reached = true;
        if (QThread::currentThread() == ui) gate->onUiThread = true;
        // Bounded, so that a check held on the UI thread fails the test
        // instead of hanging it.
        if (gate->open.tryAcquire(1, 3000)) gate->open.release();
        return schemas(path);
    };
}

}  // namespace

class ProjectTemplatesImportTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        folder_ = std::make_unique<QTemporaryDir>();
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        host_.chosen = writeTemplate();
        host_.asked = 0;
        setHost(&host_);
        fake_ = std::make_unique<vx::app::testing::HttpsFake>();
        fake_->route("/datos/project_templates.json", {404});
        catalogues_.emplace(fake_->base());
        gate_ = std::make_shared<SchemaGate>();
        TemplateLibrarySources sources = vx::app::testing::shippedTemplateSources();
        sources.schemas = gatedSchemas(gate_);
        view_ = std::make_unique<ProjectTemplatesView>(state_.get(), nullptr, sources);
        view_->resize(1400, 900);
        view_->show();
        QTRY_VERIFY_WITH_TIMEOUT(view_->state()->library() != nullptr, 15'000);
    }
    void cleanup() {
        if (gate_) gate_->open.release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
        view_.reset();
        setHost(nullptr);
        catalogues_.reset();
        state_.reset();
        core_->close();
        core_.reset();
        fake_.reset();
        folder_.reset();
    }

    void theWindowStaysLiveWhileThePackageIsRead() {
        auto* import = view_->findChild<QPushButton*>(QStringLiteral("templates-import"));
        const qint64 idleIcon = import->icon().cacheKey();
        QTest::mouseClick(import, Qt::LeftButton);
        QTRY_VERIFY(gate_->reached);
        // The check is held mid-read, and yet events are handled.
        bool fired = false;
        QTimer::singleShot(0, this, [&fired] { fired = true; });
        QTRY_VERIFY(fired);
        QVERIFY(!gate_->onUiThread);
        QVERIFY(view_->state()->importing());
        // The button is disabled and its icon is a turning progress mark.
        QVERIFY(!import->isEnabled());
        const qint64 busyIcon = import->icon().cacheKey();
        QVERIFY(busyIcon != idleIcon);
        QTRY_VERIFY(import->icon().cacheKey() != busyIcon);
        // No second import starts meanwhile: not even the file is asked for.
        QMetaObject::invokeMethod(import, &QPushButton::click);
        QCOMPARE(host_.asked, 1);
        gate_->open.release();
        QTRY_COMPARE(
            snackText(view_.get()),
            QStringLiteral("Template \"My clinic\" loaded and validated; it stays in your local catalog."));
        QVERIFY(!view_->state()->importing());
        QVERIFY(import->isEnabled());
        QVERIFY(view_->state()->library()->isLocal(QStringLiteral("gestion-clinica")));
    }

    void closingTheScreenDuringTheReadIsSafe() {
        QTest::mouseClick(view_->findChild<QPushButton*>(QStringLiteral("templates-import")), Qt::LeftButton);
        QTRY_VERIFY(gate_->reached);
        // The screen and its state (and library) go while the worker reads.
        view_.reset();
        gate_->open.release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000));
        // The read ended with nobody to hand it to; a queued call back would
        // run here and meet freed memory.
        QTest::qWait(50);
    }

private:
    // A template file of the older form: the shipped clinic, renamed.
    QString writeTemplate() {
        QFile shipped(vx::app::testing::shippedAsset(QStringLiteral("project_templates/catalog.json")));
        if (!shipped.open(QIODevice::ReadOnly)) return {};
        Json entry = Json::parse(shipped.readAll().toStdString())["plantillas"][1];
        entry["name_en"] = "My clinic";
        QFile file(folder_->filePath(QStringLiteral("mine.json")));
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(QByteArray::fromStdString(entry.dump()));
        return file.fileName();
    }

    ChoosingHost host_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<vx::app::testing::HttpsFake> fake_;
    std::optional<vx::app::testing::ShippedTemplateCatalogues> catalogues_;
    std::shared_ptr<SchemaGate> gate_;
    std::unique_ptr<ProjectTemplatesView> view_;
};

VX_QTEST_MAIN(ProjectTemplatesImportTest)
#include "project_templates_import_test.moc"
