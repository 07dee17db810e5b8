// Files the user asked to write (exports, packages): written whole through a
// temporary file renamed over the target, so a failure leaves neither a
// partial file nor a changed one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

#include "common/core_exception.h"

namespace vx::app {

// Who may read a file written by replaceFileWith.
enum class FileAccess {
    usual,      // a new file as the user's umask has it; a replaced one keeps its mode
    ownerOnly,  // 0600 from its creation on: the app's own files in its data folder
};

// Nothing when the file at `path` now holds exactly `bytes`; otherwise the
// failure's reason, and the file is as it was.
std::optional<QString> replaceFileWith(const QString& path, const QByteArray& bytes,
                                       FileAccess access = FileAccess::usual);

// The largest file an import reads: a package inflates to at most 64 MiB,
// and its central directory comes on top.
constexpr qint64 kMaxImportFileBytes = 96LL * 1024 * 1024;

// A chosen path that names a folder, a pipe or a device, not a file to read.
class NotRegularFileError : public AppException {
public:
    using AppException::AppException;
};

// A chosen file larger than its reader takes, refused before it is read.
class FileTooLargeError : public AppException {
public:
    using AppException::AppException;
};

// What the user chose to read, named in the refusals (their texts keep this
// order).
enum class ChosenFile { package, blueprint, projectTemplate };

// Opens `file` at `path` for reading; NotRegularFileError, in the language in
// force and naming what was to be chosen, when it is not a regular file
// (refused before anything is read), and AppException with the reason when it
// cannot be opened.
void openRegular(QFile& file, const QString& path, ChosenFile chosen = ChosenFile::package);

// The whole file at `path`; AppException with the reason when it cannot be
// opened or read, when it is not a regular file (a folder, a pipe or a
// device: refused at once, in the language in force), and FileTooLargeError,
// judged by its size before it is read, when it is larger than `maxBytes`
// (for a package or a template, as a package the check cannot read; for a
// blueprint file, in the language in force).
QByteArray readWholeFile(const QString& path, ChosenFile chosen = ChosenFile::package,
                         qint64 maxBytes = kMaxImportFileBytes);

// `name` with path separators, the characters file systems reserve
// (`:*?"<>|`) and control characters replaced by "_", so it stays one file
// name in the folder the user picks.
QString safeFileName(const QString& name);

}  // namespace vx::app
