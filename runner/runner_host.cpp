/*
 * Answers the app's requests for a file, a folder or a link through Qt's dialogs and desktop
 * services. Each dialog blocks its caller until the user is done, and a cancelled one gives an
 * empty optional, not an empty path.
 */
#include "runner_host.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace vx::runner {
namespace {

// A group labelled Images with the extensions png and jpg becomes "Images (*.png *.jpg)";
// extensions are expected without their dot.
QString name_filter(const app::FileTypeGroup& group) {
    QStringList patterns;
    for (const QString& extension : group.extensions)
        patterns << QStringLiteral("*.") + extension;
    return group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

std::optional<QString> RunnerHost::saveFileLocation(QWidget* parent, const app::FileTypeGroup& group,
                                                    const QString& confirmText,
                                                    const QString& suggestedName) {
    // Built as an object because the static helpers take no text for the accept button.
    QFileDialog dialog(parent, QString(), QString(), name_filter(group));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::Accept, confirmText);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> RunnerHost::openFile(QWidget* parent, const QList<app::FileTypeGroup>& groups) {
    QStringList filters;
    for (const app::FileTypeGroup& group : groups)
        filters << name_filter(group);
    // Qt splits the filter string at double semicolons, giving one entry per group.
    const QString path =
        QFileDialog::getOpenFileName(parent, QString(), QString(), filters.join(QStringLiteral(";;")));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> RunnerHost::chooseFolder(QWidget* parent) {
    const QString path = QFileDialog::getExistingDirectory(parent);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

bool RunnerHost::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace vx::runner
