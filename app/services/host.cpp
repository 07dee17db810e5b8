/*
 * Keeps the host the process talks to, with a fallback built on Qt's own dialogs. host() returns
 * what setHost last stored, or the fallback while that pointer is null, so a reference taken
 * earlier does not follow a later setHost. A dialog closed without a choice comes back as nullopt,
 * not as an empty path.
 */
#include "services/host.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace vx::app {
namespace {

QString filterOf(const FileTypeGroup& group) {
    QStringList patterns;
    for (const QString& extension : group.extensions)
        patterns << QStringLiteral("*.") + extension;
    return group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The host of a process without a runner (tests, tools): Qt's own dialogs.
class BuiltInHost : public Host {
public:
    Messenger& messenger() override { return messenger_; }
    std::optional<QString> saveFileLocation(QWidget* parent, const FileTypeGroup& group,
                                            const QString& confirmText,
                                            const QString& suggestedName) override {
        QFileDialog dialog(parent, QString(), suggestedName, filterOf(group));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setLabelText(QFileDialog::Accept, confirmText);
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().first();
    }
    std::optional<QString> openFile(QWidget* parent, const QList<FileTypeGroup>& groups) override {
        QStringList filters;
        for (const FileTypeGroup& group : groups)
            filters << filterOf(group);
        // Qt splits the filter string at ";;", so the groups appear in the list's order.
        const QString path =
            QFileDialog::getOpenFileName(parent, QString(), QString(), filters.join(QStringLiteral(";;")));
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    std::optional<QString> chooseFolder(QWidget* parent) override {
        const QString path = QFileDialog::getExistingDirectory(parent);
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

private:
    LocalMessenger messenger_;
};

// Not owned: an installed host must outlive its use here, until another or null replaces it.
Host* installed = nullptr;

}  // namespace

Host& host() {
    // Lives until the process exits, so handlers set on its messenger survive a switch to another
    // host and back.
    static BuiltInHost builtIn;
    return installed ? *installed : builtIn;
}

void setHost(Host* host) {
    installed = host;
}

}  // namespace vx::app
