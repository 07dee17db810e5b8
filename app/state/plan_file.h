// plan.md in the new project's folder: written by the wizard's save and its
// finish, and taken back with everything it replaced when the finish fails
// later on. A plan.md this writer did not write is never overwritten: it is
// moved aside first, so it outlives a crash at any moment of the write.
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
        QStringList madeFolders;  // outermost first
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
    // Puts back what stood at the path (a file, a link or nothing), never
    // through a link put there meanwhile, and removes the folders the write
    // made, when they are empty.
    void undo(const Write& write);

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
