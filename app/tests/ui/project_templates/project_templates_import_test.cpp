// The project-templates screen's import against the real core and the
// shipped catalogues: the file is read and checked off the UI thread, which
// stays live with the import button busy, and a screen closed meanwhile is
// never called back.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <optional>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "support/fake_host.h"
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

}  // namespace

class ProjectTemplatesImportTest : public QObject, private vx::app::testing::TemplateScreenFixture {
    Q_OBJECT
private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        startTemplateScreen();
        host_.chosen = writeTemplate();
        host_.asked = 0;
        setHost(&host_);
        gate_ = std::make_shared<vx::app::testing::SchemaGate>();
        TemplateLibrarySources sources = vx::app::testing::shippedTemplateSources();
        sources.schemas = vx::app::testing::gatedSchemas(gate_);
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
        stopTemplateScreen();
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
    std::shared_ptr<vx::app::testing::SchemaGate> gate_;
    std::unique_ptr<ProjectTemplatesView> view_;
};

VX_QTEST_MAIN(ProjectTemplatesImportTest)
#include "project_templates_import_test.moc"
