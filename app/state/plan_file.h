// plan.md in the new project's folder: written by the wizard's save and its
// finish, and taken back with everything it replaced when the finish fails
// later on.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vx::app {

class PlanFile {
public:
    // One write and what it replaced, enough to undo it.
    struct Write {
        QString path;
        bool existed = false;
        bool wasLink = false;
        QString linkTarget;
        QByteArray oldBytes;
        QStringList madeFolders;  // outermost first
    };
    // Asked before a plan.md this writer did not write (or a link of that
    // name) is replaced; receives the path in native separators.
    using ConfirmReplace = std::function<bool(const QString& path)>;

    // Writes `text` as plan.md in `folder`, creating the folders on the way;
    // none when the replacement was declined. Throws when the folder is not
    // absolute or the file cannot be written.
    std::optional<Write> write(const QString& folder, const QString& text, const ConfirmReplace& confirm);
    // Puts back what stood at the path (file, link or nothing) and removes
    // the folders the write made, when they are empty.
    void undo(const Write& write);

private:
    // The plan.md files written here, with the bytes written.
    QHash<QString, QByteArray> written_;
};

}  // namespace vx::app
