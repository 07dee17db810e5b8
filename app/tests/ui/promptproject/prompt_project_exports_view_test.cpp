// The design-document screen's package exports as a user reaches them: the
// header menu's "Export .vpp package (VPP 1.1)" and the build inspector's
// "Export task .vpp", in English and Spanish, against the real core with the
// save dialog answered by the test's host.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/vpp_package/vpp.h"
#include "services/vpp_package/vpp_fixture.h"
#include "state/app_state.h"
#include "support/demo_editor.h"
#include "support/fake_host.h"
#include "support/qtest_registry.h"
#include "support/stored_design.h"
#include "ui/common/unsaved_guard.h"
#include "ui/promptproject/module_page.h"
#include "ui/promptproject/prompt_project_view.h"

using namespace vx::app;
namespace exportsFixture = vx::app::testing;

namespace {

// Takes the place of the save dialog: an export gets the location the test set beforehand, and
// what the screen asked for stays readable here afterwards. A second call overwrites the records,
// so they tell of the latest export.
class SavingHost : public exportsFixture::FakeHost {
public:
    std::optional<QString> saveFileLocation(QWidget*, const FileTypeGroup& group, const QString& confirm,
                                            const QString& suggested) override {
        label = group.label;
        confirmText = confirm;
        suggestedName = suggested;
        return location;
    }
    std::optional<QString> location;
    QString label;
    QString confirmText;
    QString suggestedName;
};

// Searches from the anchor's window, not the anchor itself, so the bar is found wherever in the
// window it hangs. Gives an empty string when no bar is up, which fails the callers' comparisons.
QString snackText(QWidget* anchor) {
    for (QLabel* label : anchor->window()->findChildren<QLabel*>(QStringLiteral("snackBar")))
        if (!label->isHidden()) return label->text();
    return {};
}

// Reads the package back from disk and validates it. An unreadable file and an invalid package
// both give -1, so a caller's "> 0" checks that the file was written, is valid and is not empty,
// all at once.
qsizetype filesIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const VppPackage files = Vpp::readZip(file.readAll());
    return Vpp::validate(files, exportsFixture::shippedSchemas()).ok() ? files.size() : -1;
}

}  // namespace

class PromptProjectExportsViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { core_ = VermiluxCore::load(); }

    void init() {
        setHost(&host_);
        QVERIFY2(demo_.start(core_.get(), false), qPrintable(demo_.failure));
        // The name stored here is where the expected file names come from: "Tienda" must turn into
        // tienda.vpp for the package and tienda-t-2.vpp for its task.
        exportsFixture::storeCleanDesign(*core_, demo_.state->project()->id, QStringLiteral("Tienda"));
        out_ = std::make_unique<QTemporaryDir>();
        host_.location = out_->filePath(QStringLiteral("salida.vpp"));
    }

    void cleanup() {
        // The view was built on a raw pointer to the demo's state, so it goes before the demo
        // stops. The language is put back here and not in the test, because cleanup runs after a
        // failed check too.
        view_.reset();
        demo_.stop();
        setHost(nullptr);
        setUnsavedChoiceProvider({});
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    // The package notice stops after the file count, as it is matched as a prefix; with 7 files
    // the English row expects "VPP package exported: 7 files, " first. The task notice is compared
    // whole, its %2 being the path.
    void bothExports_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("packageNotice");
        QTest::addColumn<QString>("taskButton");
        QTest::addColumn<QString>("taskNotice");
        QTest::newRow("en") << "en"
                            << "Export .vpp package (VPP 1.1)"
                            << "Export"
                            << "VPP package exported: %1 files, "
                            << "Export task .vpp"
                            << "Task package exported: %1 files · %2";
        QTest::newRow("es") << "es"
                            << "Exportar paquete .vpp (VPP 1.1)"
                            << "Exportar"
                            << "Paquete VPP exportado: %1 archivos, "
                            << "Exportar .vpp de la tarea"
                            << "Paquete de la tarea exportado: %1 archivos · %2";
    }

    void bothExports() {
        QFETCH(QString, language);
        QFETCH(QString, entry);
        QFETCH(QString, confirm);
        QFETCH(QString, packageNotice);
        QFETCH(QString, taskButton);
        QFETCH(QString, taskNotice);
        // Set before the view exists, so that its texts are made in this language from the start.
        AppLocalizations::setCurrent(language);
        view_ = std::make_unique<PromptProjectView>(demo_.state.get());
        view_->state().setAssetLoader(exportsFixture::shippedSchemas());
        view_->resize(1440, 900);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
        const QString path = *host_.location;

        auto* options = view_->findChild<QToolButton*>(QStringLiteral("architecture-actions"));
        QVERIFY(options && options->menu());
        // The entry is looked up by its visible text, so a missing translation shows up as a null
        // action.
        QAction* exportVpp = nullptr;
        for (QAction* action : options->menu()->actions())
            if (action->text() == entry) exportVpp = action;
        QVERIFY(exportVpp);
        QVERIFY(exportVpp->isEnabled());
        exportVpp->trigger();
        QVERIFY2(!view_->state().errorText(),
                 qPrintable(view_->state().errorText().value_or(LocalizedText()).en));
        QCOMPARE(host_.label, QStringLiteral("Vermilux Project Package"));
        QCOMPARE(host_.confirmText, confirm);
        QCOMPARE(host_.suggestedName, QStringLiteral("tienda.vpp"));
        // The count comes from the file on disk, and the notice must state that same number.
        const qsizetype packageFiles = filesIn(path);
        QVERIFY(packageFiles > 0);
        QVERIFY2(snackText(view_.get()).startsWith(packageNotice.arg(packageFiles)) &&
                     snackText(view_.get()).endsWith(QStringLiteral(" · ") + path),
                 qPrintable(snackText(view_.get())));
        // Both exports write to the same path. Without this removal the package would still be
        // there, and the task's file check could pass on it.
        QFile::remove(path);

        view_->state()._selectModule(QStringLiteral("build"));
        QApplication::processEvents();
        QWidget* row = view_->modulePage()->findChild<QWidget*>(QStringLiteral("build-task-t-2"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QApplication::processEvents();
        auto* button = view_->modulePage()->findChild<QPushButton*>(QStringLiteral("build-task-export"));
        QVERIFY(button);
        QCOMPARE(button->text(), taskButton);
        QVERIFY(button->isEnabled());
        button->click();
        QApplication::processEvents();
        QCOMPARE(host_.suggestedName, QStringLiteral("tienda-t-2.vpp"));
        const qsizetype taskFiles = filesIn(path);
        QVERIFY(taskFiles > 0);
        QCOMPARE(snackText(view_.get()), taskNotice.arg(taskFiles).arg(path));
        // Looked up again instead of reusing the old pointer, so that the check holds for the
        // button on the page as it is after the export.
        button = view_->modulePage()->findChild<QPushButton*>(QStringLiteral("build-task-export"));
        QVERIFY(button && button->isEnabled());
        QVERIFY(!view_->modulePage()->findChild<QLabel*>(QStringLiteral("build-error")));
    }

private:
    SavingHost host_;
    std::unique_ptr<VermiluxCore> core_;
    exportsFixture::DemoEditor demo_;
    std::unique_ptr<QTemporaryDir> out_;
    std::unique_ptr<PromptProjectView> view_;
};

VX_QTEST_MAIN(PromptProjectExportsViewTest)
#include "prompt_project_exports_view_test.moc"
