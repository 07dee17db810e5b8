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

#include "common/core_exception.h"
#include "l10n/localized_text.h"

namespace vx::app {

// A plan.md in the chosen folder that is a folder, a pipe or a device: it is
// neither read nor replaced. The message is in the language in force; the
// text holds both.
class PlanNotRegularError : public AppException {
public:
    explicit PlanNotRegularError(const LocalizedText& text);
    const LocalizedText& text() const { return text_; }

private:
    LocalizedText text_;
};

class PlanFile {
public:
    // The largest old plan.md kept in memory for the undo; a larger one, or
    // one that cannot be read, is not read but moved aside.
    static constexpr qint64 kMaxUndoBytes = 4LL * 1024 * 1024;
    // The names tried beside plan.md for an old file moved aside.
    static constexpr int kAsideNames = 100;

    // One write and what it replaced, enough to undo it.
    struct Write {
        QString path;
        bool existed = false;
        bool wasLink = false;
        QString linkTarget;
        QByteArray oldBytes;
        // Where the old file was moved aside (plan.md.bak, else plan.md.bak-2
        // and on), or empty when its bytes are kept.
        QString asidePath;
        QStringList madeFolders;  // outermost first
    };
    // Asked before a plan.md this writer did not write (or a link of that
    // name) is replaced; receives the path in native separators.
    using ConfirmReplace = std::function<bool(const QString& path)>;

    // Writes `text` as plan.md in `folder`, creating the folders on the way;
    // none when the replacement was declined. PlanNotRegularError when
    // plan.md is not a regular file or a link, at once; other throws when the
    // folder is not absolute or the file cannot be written, and then what
    // stood there is back.
    std::optional<Write> write(const QString& folder, const QString& text, const ConfirmReplace& confirm);
    // Puts back what stood at the path (file, link or nothing) and removes
    // the folders the write made, when they are empty.
    void undo(const Write& write);

private:
    // What a write put at a path, to know the file again without keeping it.
    struct Written {
        qint64 size = 0;
        QByteArray hash;
    };
    struct OldFile {
        bool kept = false;  // its bytes are in the write
        bool ours = false;  // it is what this writer wrote there last
    };
    // Reads the old regular file at the write's path into it when it fits
    // kMaxUndoBytes.
    OldFile keepOld(Write& write) const;

    QHash<QString, Written> written_;
};

}  // namespace vx::app
