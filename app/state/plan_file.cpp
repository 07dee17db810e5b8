#include "state/plan_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#else
#include <windows.h>
#endif

#include "services/project_files.h"
#include "services/saved_file.h"

namespace vx::app {

namespace {

constexpr Text kPlanNotRegular{
    "the plan.md found in the chosen folder is not a regular file but a folder, a pipe or a device, so it is "
    "neither read nor replaced: %1",
    "el plan.md que hay en la carpeta elegida no es un archivo normal sino una carpeta, una tubería o un "
    "dispositivo, y no se lee ni se reemplaza: %1"};

QByteArray hashOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

enum class Moved { yes, nameTaken, failed };

// Renames `from` to `to` only while `to` names nothing, so a move never
// replaces a file; the reason of a failure goes to `reason`.
Moved renameNoReplace(const QString& from, const QString& to, QString& reason) {
#ifndef Q_OS_WIN
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int result = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a new link never replaces a name either.
        result = ::link(source.constData(), target.constData());
        if (result == 0 && ::unlink(source.constData()) != 0) {
            const int error = errno;
            ::unlink(target.constData());
            errno = error;
            result = -1;
        }
    }
    if (result == 0) return Moved::yes;
    if (errno == EEXIST) return Moved::nameTaken;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return Moved::failed;
#else
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing name.
    if (::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()), 0))
        return Moved::yes;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Moved::nameTaken;
    reason = qt_error_string(int(error));
    return Moved::failed;
#endif
}

// Moves the file at `path` to the first free name of plan.md.bak,
// plan.md.bak-2, … beside it; the name it now has.
QString moveAside(const QString& path) {
    QString reason;
    for (int n = 1; n <= PlanFile::kAsideNames; ++n) {
        QString aside = path + (n == 1 ? QStringLiteral(".bak") : QStringLiteral(".bak-%1").arg(n));
        switch (renameNoReplace(path, aside, reason)) {
        case Moved::yes:
            return aside;
        case Moved::nameTaken:
            continue;
        case Moved::failed:
            throw StateError(QStringLiteral("no se pudo apartar el plan.md anterior: ") + reason);
        }
    }
    throw StateError(QStringLiteral("no hay nombre libre para apartar el plan.md anterior: ") +
                     QDir::toNativeSeparators(path));
}

// What stood at the write's path before it, now that nothing stands there;
// an old file that cannot go back stays where it was moved aside.
void putBack(const PlanFile::Write& write) {
    if (write.wasLink) {
        QFile::link(write.linkTarget, write.path);
    } else if (!write.asidePath.isEmpty()) {
        QString reason;
        renameNoReplace(write.asidePath, write.path, reason);
    }
    for (auto it = write.madeFolders.crbegin(); it != write.madeFolders.crend(); ++it)
        QDir().rmdir(*it);  // only when empty
}

}  // namespace

PlanNotRegularError::PlanNotRegularError(const LocalizedText& text)
    : AppException(text.in(AppLocalizations::of())), text_(text) {}

PlanFile::OldFile PlanFile::keepOld(Write& write) const {
    QFile old;
    try {
        // A pipe would block the read for ever and a device read without end.
        openRegular(old, write.path);
    } catch (const NotRegularFileError&) {
        throw PlanNotRegularError(
            LocalizedText::filled(kPlanNotRegular, QDir::toNativeSeparators(write.path)));
    } catch (const AppException&) {
        // Unreadable: it is moved aside rather than kept.
        return {};
    }
    const auto mine = written_.constFind(write.path);
    const bool sameSize = mine != written_.constEnd() && old.size() == mine->size;
    if (old.size() <= kMaxUndoBytes) {
        // Never more than the bound, should the file grow meanwhile.
        QByteArray bytes = old.read(kMaxUndoBytes + 1);
        if (old.error() != QFileDevice::NoError || bytes.size() > kMaxUndoBytes) return {};
        write.oldBytes = std::move(bytes);
        return {.kept = true, .ours = sameSize && hashOf(write.oldBytes) == mine->hash};
    }
    // Read only when it has the size this writer wrote there, so never more
    // than that, and never whole in memory.
    if (!sameSize) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return {.kept = false, .ours = hash.addData(&old) && hash.result() == mine->hash};
}

std::optional<PlanFile::Write> PlanFile::write(const QString& folder, const QString& text,
                                               const ConfirmReplace& confirm) {
    const ProjectFiles files(folder);
    const QString target = QStringLiteral("plan.md");
    // A relative or empty folder: the folder access refuses it before anything is looked at.
    if (!QDir::isAbsolutePath(folder)) files.escribir(target, QString());
    const QString path = QDir::cleanPath(files.join(target));
    const QFileInfo info(path);
    Write write;
    write.path = path;
    write.wasLink = info.isSymLink();
    write.existed = write.wasLink || info.exists();
    OldFile old;
    if (write.wasLink) {
        write.linkTarget = info.symLinkTarget();
    } else if (write.existed) {
        old = keepOld(write);
    }
    if (write.existed && !old.ours && (!confirm || !confirm(QDir::toNativeSeparators(path))))
        return std::nullopt;
    // The folders this save creates, so a failed finish can take them away again.
    for (QString dir = QFileInfo(path).absolutePath(); !QFileInfo::exists(dir);) {
        write.madeFolders.prepend(dir);
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir) break;
        dir = up;
    }
    // A link named plan.md is replaced by the file, never followed.
    if (write.wasLink && !QFile::remove(path))
        throw StateError(QStringLiteral("no se pudo reemplazar el enlace: ") + path);
    // An old file whose bytes are not kept goes beside the new one.
    if (write.existed && !write.wasLink && !old.kept) write.asidePath = moveAside(path);
    const QByteArray bytes = text.toUtf8();
    try {
        files.escribir(target, text);
    } catch (...) {
        putBack(write);
        throw;
    }
    written_.insert(path, Written{bytes.size(), hashOf(bytes)});
    return write;
}

void PlanFile::undo(const Write& write) {
    written_.remove(write.path);
    if (write.existed && !write.wasLink && write.asidePath.isEmpty()) {
        // Over the new file in one step, so a failure leaves that one rather than none.
        replaceFileWith(write.path, write.oldBytes);
        return;
    }
    QFile::remove(write.path);
    putBack(write);
}

}  // namespace vx::app
