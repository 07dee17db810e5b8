// A write of the window's connection made while an import holds the gate:
// the window stays live under a dialog that says why, and the write is made
// once the import is stored, as the app sets it up at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "core/import_gate.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "support/import_holder.h"
#include "support/test_support.h"
#include "ui/common/dialogs.h"

namespace vx::app {
namespace {

using testing::ImportHolder;
using testing::realCorePath;

QList<QDialog*> waitDialogs() {
    QList<QDialog*> shown;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->objectName() == QLatin1String("importWaitDialog") && dialog->isVisible())
            shown.append(dialog);
    }
    return shown;
}

class ImportWait : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(realCorePath());
        core->open(folder.filePath(QStringLiteral("vermilux.db")));
        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        window->show();
        core->setImportWait([this] { waitForImportStored(window.get()); });
    }
    void TearDown() override { AppLocalizations::setCurrent(QStringLiteral("en")); }

    QStringList projectNames() {
        QStringList names;
        for (const Project& project : core->listProjects())
            names.append(project.name);
        names.sort();
        return names;
    }

    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<QWidget> window;
};

TEST_F(ImportWait, AWriteIsHeldInViewUntilTheImportIsStored) {
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"en", "Waiting for the import to be stored…"},
        {"es", "Esperando a que se guarde la importación…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        AppLocalizations::setCurrent(QString::fromLatin1(c.language));
        const QString name = QStringLiteral("Tienda ") + QString::fromLatin1(c.language);
        ImportHolder holder;
        bool ran = false;
        QString shown;
        QStringList beforeStored;
        // Runs only if the window's thread is free while the write waits.
        QTimer::singleShot(0, [&] {
            ran = true;
            const QList<QDialog*> dialogs = waitDialogs();
            if (dialogs.size() == 1) {
                if (const auto* title = dialogs.first()->findChild<QLabel*>(QStringLiteral("dialogTitle")))
                    shown = title->text();
                // Escape does not drop the write behind it.
                dialogs.first()->reject();
            }
            beforeStored = projectNames();
            holder.letGo();
        });
        core->createProject(name, QString());
        EXPECT_TRUE(ran);
        EXPECT_EQ(shown.toStdString(), c.text);
        EXPECT_FALSE(beforeStored.contains(name));
        EXPECT_TRUE(projectNames().contains(name));
        EXPECT_TRUE(waitDialogs().isEmpty());
        EXPECT_FALSE(ImportGate::instance().held());
    }
}

// A second write made from the window's events while the first waits shows
// no second dialog; both are made once the import is stored.
TEST_F(ImportWait, AWriteMadeWhileOneWaitsWaitsWithIt) {
    ImportHolder holder;
    int dialogsSeen = -1;
    QStringList beforeStored;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            dialogsSeen = int(waitDialogs().size());
            beforeStored = projectNames();
            holder.letGo();
        });
        core->createProject(QStringLiteral("Dos"), QString());
    });
    core->createProject(QStringLiteral("Uno"), QString());
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_TRUE(beforeStored.isEmpty());
    EXPECT_EQ(projectNames(), (QStringList{QStringLiteral("Dos"), QStringLiteral("Uno")}));
    EXPECT_TRUE(waitDialogs().isEmpty());
    EXPECT_FALSE(ImportGate::instance().held());
}

// With the gate free the dialog never shows.
TEST_F(ImportWait, NoDialogWithTheGateFree) {
    bool seen = false;
    QTimer::singleShot(0, [&] { seen = !waitDialogs().isEmpty(); });
    core->createProject(QStringLiteral("Tienda"), QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen);
    EXPECT_EQ(projectNames(), QStringList{QStringLiteral("Tienda")});
}

}  // namespace
}  // namespace vx::app
