// plan.md in the new project's folder: written by the wizard's save and its
// finish, and taken back with everything it replaced when the finish fails
// later on. A plan.md this writer did not write is never overwritten: it is
// moved aside first, so it outlives a crash at any moment of the write; nor
// is it removed by the undo, which takes back only the file it wrote.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "common/core_exception.h"
#include "l10n/localized_text.h"

namespace vx::app {

// A plan.md that could not be written; the message is in the language in
// force when thrown, the text holds both.
class PlanFileError : public AppException {
public:
    explicit PlanFileError(const LocalizedText& text);
    const LocalizedText& text() const { return text_; }

private:
    LocalizedText text_;
};

// A plan.md in the chosen folder that is a folder, a pipe or a device: it is
// neither read nor replaced.
class PlanNotRegularError : public PlanFileError {
public:
    using PlanFileError::PlanFileError;
};

class PlanFile {
public:
    // The names tried beside plan.md for an old file moved aside.
    static constexpr int kAsideNames = 100;

    // The plan's folder as opened for a write.
    class Folder;
    // A file as the file system knows it, whatever name it has now (all
    // zero where the system gives no such number).
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // One write and what it replaced, enough to undo it.
    struct Write {
        QString path;
        // Where the plan.md this writer did not write (a file or a link) was
        // moved: plan.md.bak, else plan.md.bak-2 and on; empty when none was
        // there.
        QString asidePath;
        // The plan this writer wrote there before, replaced in place: its
        // bytes, for the undo.
        std::optional<QByteArray> ownBefore;
        QStringList madeFolders;        // outermost first
        QList<Identity> madeFolderIds;  // of madeFolders, as made

        // The folder kept open from the write: the undo reaches the files
        // there, not whatever its path leads to by then.
        std::shared_ptr<const Folder> folder;
        // The plan written and the file it is, known again by the undo.
        QByteArray bytes;
        Identity written;
        Identity aside;  // the entry moved to asidePath
    };
    // Asked before a plan.md this writer did not write (or a link of that
    // name) is moved aside; receives the path in native separators.
    using ConfirmReplace = std::function<bool(const QString& path)>;

    // Writes `text` as plan.md in `folder`, creating the folders on the way;
    // none when the replacement was declined. PlanNotRegularError when
    // plan.md is not a regular file or a link, and PlanFileError when no
    // name is free to move the old one aside, both before asking; other
    // PlanFileErrors when the folder is not absolute or the file cannot be
    // written, and then what stood there is back. Leftover temporaries of an
    // earlier write that died are removed.
    std::optional<Write> write(const QString& folder, const QString& text, const ConfirmReplace& confirm);
    // Puts back what stood at the path (a file, a link or nothing), in the
    // folder the write opened, and removes the folders the write made, when
    // they are empty and still the ones made. Only the plan it wrote is
    // removed or replaced: when plan.md is no longer that file with those
    // bytes (another program wrote it, or put a link there), it stays as it
    // is, and so does what was moved aside; the text then says so, in both
    // languages.
    std::optional<LocalizedText> undo(const Write& write);

    // Test seam: called at each step after which a crash leaves something
    // else on disk ("checked", "aside", "written", "replaced").
    std::function<void(const char* step)> stepHook;

private:
    void step(const char* name) const {
        if (stepHook) stepHook(name);
    }

    // What this writer last wrote at each path, to know the file again and
    // to put it back when a later write over it is undone.
    QHash<QString, QByteArray> written_;
};

}  // namespace vx::app
