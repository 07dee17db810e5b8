#include "state/plan_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <utility>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#else
#include <windows.h>

#include <string>
#endif

#include "platform/posix_descriptor.h"

namespace vx::app {

namespace {

constexpr Text kPlanNotRegular{
    "the plan.md found in the chosen folder is not a regular file but a folder, a pipe or a device, so it is "
    "neither read nor replaced: %1",
    "el plan.md que hay en la carpeta elegida no es un archivo normal sino una carpeta, una tubería o un "
    "dispositivo, y no se lee ni se reemplaza: %1"};
constexpr Text kInvalidFolder{"invalid project folder: %1", "carpeta de proyecto no válida: %1"};
constexpr Text kFolderNotMade{"could not create the folder: %1", "no se pudo crear la carpeta: %1"};
constexpr Text kNoAsideName{"no free name to move the earlier plan.md aside: %1",
                            "no hay nombre libre para apartar el plan.md anterior: %1"};
constexpr Text kNotMovedAside{"could not move the earlier plan.md aside: %1",
                              "no se pudo apartar el plan.md anterior: %1"};
constexpr Text kPlanNotWritten{"could not write plan.md: %1", "no se pudo escribir plan.md: %1"};
constexpr Text kPlanLeft{"plan.md changed after it was written, so it was left as it is: %1",
                         "plan.md cambió después de escribirse y se dejó como está: %1"};
constexpr Text kAsideLeft{". The plan.md that was there before stays at %1.",
                          ". El plan.md que había antes sigue en %1."};

const QString kPlanName = QStringLiteral("plan.md");

QString asideName(int n) {
    return kPlanName + (n == 1 ? QStringLiteral(".bak") : QStringLiteral(".bak-%1").arg(n));
}

// The temporary a write renames to plan.md: ".plan.md.", twelve lower-case
// hexadecimal digits, ".tmp".
QString newTemporaryName() {
    return QLatin1Char('.') + kPlanName + QLatin1Char('.') +
           QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
}

bool isLeftoverName(const QString& name) {
    const QString head = QLatin1Char('.') + kPlanName + QLatin1Char('.');
    const QString tail = QStringLiteral(".tmp");
    if (name.size() != head.size() + 12 + tail.size() || !name.startsWith(head) || !name.endsWith(tail))
        return false;
    const QStringView digits = QStringView(name).mid(head.size(), 12);
    return std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// What stands at a name in the folder, the name itself looked at.
struct Standing {
    enum class Kind { none, link, regular, other };
    Kind kind = Kind::none;
    qint64 size = 0;
};

enum class Moved { yes, nameTaken, failed };

#ifndef Q_OS_WIN

QString reasonOf(int error) {
    return systemErrorText(error);
}

PlanFile::Identity identityOf(const struct stat& status) {
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// What the path names itself, a link not followed.
std::optional<PlanFile::Identity> identityAt(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
    return identityOf(status);
}

#else

std::optional<PlanFile::Identity> identityAt(const QString& path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    return PlanFile::Identity{};
}

#endif

}  // namespace

#ifndef Q_OS_WIN

// The plan's folder, opened once and kept by the write for its undo: every
// name in it is reached from the open folder and never through a link, so a
// name swapped for a link meanwhile, or the folder itself, cannot lead a
// write, a move or the undo out of it.
class PlanFile::Folder {
public:
    explicit Folder(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

    bool valid() const { return fd_.valid(); }

    // What stands at `name` now, a link itself rather than what it leads to.
    std::optional<Identity> identify(const QString& name) const {
        struct stat status {};
        if (::fstatat(fd_.get(), QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return identityOf(status);
    }

    Standing look(const QString& name) const {
        struct stat status {};
        if (::fstatat(fd_.get(), QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return {};
        if (S_ISLNK(status.st_mode)) return {Standing::Kind::link};
        if (S_ISREG(status.st_mode)) return {Standing::Kind::regular, qint64(status.st_size)};
        return {Standing::Kind::other};
    }

    // Whether the regular file at `name` holds exactly `bytes`, and is the
    // file `identity` names when given; read only as far as they go.
    bool holds(const QString& name, const QByteArray& bytes, const Identity* identity = nullptr) const {
        // A pipe swapped in meanwhile must not block the open.
        Descriptor file(::openat(fd_.get(), QFile::encodeName(name).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat status {};
        if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            qint64(status.st_size) != bytes.size() || (identity && identityOf(status) != *identity))
            return false;
        constexpr qsizetype kChunk = 1 << 20;
        QByteArray chunk(kChunk, Qt::Uninitialized);
        qsizetype at = 0;
        while (true) {
            const ssize_t n = ::read(file.get(), chunk.data(), std::size_t(kChunk));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return at == bytes.size();
            if (at + n > bytes.size() ||
                std::memcmp(chunk.constData(), bytes.constData() + at, std::size_t(n)) != 0)
                return false;
            at += n;
        }
    }

    // Renames `from` to `to` only while `to` names nothing.
    Moved moveNoReplace(const QString& from, const QString& to, QString& reason) const {
        const QByteArray source = QFile::encodeName(from);
        const QByteArray target = QFile::encodeName(to);
        int result =
            ::renameat2(fd_.get(), source.constData(), fd_.get(), target.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: a new link never replaces a name either.
            result = ::linkat(fd_.get(), source.constData(), fd_.get(), target.constData(), 0);
            if (result == 0 && ::unlinkat(fd_.get(), source.constData(), 0) != 0) {
                const int error = errno;
                ::unlinkat(fd_.get(), target.constData(), 0);
                errno = error;
                result = -1;
            }
        }
        if (result == 0) return Moved::yes;
        if (errno == EEXIST) return Moved::nameTaken;
        reason = reasonOf(errno);
        return Moved::failed;
    }

    // Renames `from` over whatever `to` names, a link included, never
    // following it.
    bool moveOver(const QString& from, const QString& to) const {
        return ::renameat(fd_.get(), QFile::encodeName(from).constData(), fd_.get(),
                          QFile::encodeName(to).constData()) == 0;
    }

    // Removes the file or link at `name`; a folder stays.
    void remove(const QString& name) const { ::unlinkat(fd_.get(), QFile::encodeName(name).constData(), 0); }

    // Writes `bytes` to a new temporary beside `name`, calls `written`, then
    // renames it to `name`: over what stands there when `over`, else only
    // while the name is free. A regular file replaced keeps its permissions.
    // The reason of a failure, with the temporary gone; else the file made
    // in `made`.
    std::optional<QString> put(const QString& name, const QByteArray& bytes, bool over,
                               const std::function<void()>& written, Identity& made) const {
        const QString temporary = newTemporaryName();
        const QByteArray temporaryName = QFile::encodeName(temporary);
        Descriptor file(::openat(fd_.get(), temporaryName.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
        if (!file.valid()) return reasonOf(errno);
        const auto dropTemporary = [&] {
            file = Descriptor();
            ::unlinkat(fd_.get(), temporaryName.constData(), 0);
        };
        const auto discard = [&](int error) {
            dropTemporary();
            return reasonOf(error);
        };
        struct stat existing {};
        if (over &&
            ::fstatat(fd_.get(), QFile::encodeName(name).constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(existing.st_mode) && ::fchmod(file.get(), existing.st_mode & 07777) != 0)
            return discard(errno);
        struct stat status {};
        if (!writeEvery(file.get(), bytes) || ::fsync(file.get()) != 0 || ::fstat(file.get(), &status) != 0)
            return discard(errno);
        if (::close(file.release()) != 0) return discard(errno);
        made = identityOf(status);
        if (written) written();
        if (over) {
            if (!moveOver(temporary, name)) return discard(errno);
        } else {
            QString reason;
            switch (moveNoReplace(temporary, name, reason)) {
            case Moved::yes:
                break;
            case Moved::nameTaken:
                return discard(EEXIST);
            case Moved::failed:
                dropTemporary();
                return reason;
            }
        }
        // The new name itself outlives a crash.
        ::fsync(fd_.get());
        return std::nullopt;
    }

    // The temporaries of writes that died before their rename; only regular
    // files of exactly that name, nothing else in the folder.
    void removeLeftovers() const {
        Descriptor listing(::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!listing.valid()) return;
        DIR* entries = ::fdopendir(listing.get());
        if (!entries) return;
        listing.release();
        QStringList leftovers;
        while (const dirent* entry = ::readdir(entries)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (isLeftoverName(name) && look(name).kind == Standing::Kind::regular) leftovers << name;
        }
        ::closedir(entries);
        for (const QString& name : leftovers)
            remove(name);
    }

private:
    Descriptor fd_;
};

#else

// Windows: the folder by its path, so a link swapped in during the write is
// not guarded against there (that takes a walk by handles), and a file is
// known again by its bytes alone.
class PlanFile::Folder {
public:
    explicit Folder(const QString& path) : path_(path) {}

    bool valid() const { return QFileInfo(path_).isDir(); }

    std::optional<Identity> identify(const QString& name) const { return identityAt(at(name)); }

    Standing look(const QString& name) const {
        const QFileInfo info(at(name));
        if (info.isSymLink() || info.isJunction()) return {Standing::Kind::link};
        if (!info.exists()) return {};
        if (info.isFile()) return {Standing::Kind::regular, info.size()};
        return {Standing::Kind::other};
    }

    bool holds(const QString& name, const QByteArray& bytes, const Identity* = nullptr) const {
        QFile file(at(name));
        if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() != bytes.size())
            return false;
        return file.read(bytes.size() + 1) == bytes;
    }

    Moved moveNoReplace(const QString& from, const QString& to, QString& reason) const {
        if (::MoveFileExW(native(from).c_str(), native(to).c_str(), 0)) return Moved::yes;
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Moved::nameTaken;
        reason = qt_error_string(int(error));
        return Moved::failed;
    }

    bool moveOver(const QString& from, const QString& to) const {
        return ::MoveFileExW(native(from).c_str(), native(to).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }

    void remove(const QString& name) const { QFile::remove(at(name)); }

    std::optional<QString> put(const QString& name, const QByteArray& bytes, bool over,
                               const std::function<void()>& written, Identity& made) const {
        made = Identity{};
        const QString temporary = newTemporaryName();
        QFile file(at(temporary));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.errorString();
        const auto discard = [&](const QString& reason) {
            file.close();
            QFile::remove(at(temporary));
            return reason;
        };
        if (file.write(bytes) != bytes.size() || !file.flush()) return discard(file.errorString());
        file.close();
        if (written) written();
        if (over) {
            if (!moveOver(temporary, name)) return discard(qt_error_string(int(::GetLastError())));
            return std::nullopt;
        }
        QString reason;
        switch (moveNoReplace(temporary, name, reason)) {
        case Moved::yes:
            return std::nullopt;
        case Moved::nameTaken:
            return discard(qt_error_string(int(ERROR_FILE_EXISTS)));
        case Moved::failed:
            break;
        }
        return discard(reason);
    }

    void removeLeftovers() const {
        const QFileInfoList entries = QDir(path_).entryInfoList({QStringLiteral(".plan.md.*.tmp")},
                                                                QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries)
            if (isLeftoverName(entry.fileName()) && !entry.isSymLink()) QFile::remove(entry.filePath());
    }

private:
    QString at(const QString& name) const { return path_ + QLatin1Char('/') + name; }
    std::wstring native(const QString& name) const {
        return QDir::toNativeSeparators(at(name)).toStdWString();
    }

    QString path_;
};

#endif

namespace {

using PlanFolder = PlanFile::Folder;

// Moves the old plan.md to the first free name from plan.md.bak-`first` on;
// the name it now has.
QString moveAside(const PlanFolder& folder, int first, const QString& path) {
    QString reason;
    for (int n = first; n <= PlanFile::kAsideNames; ++n) {
        switch (folder.moveNoReplace(kPlanName, asideName(n), reason)) {
        case Moved::yes:
            return asideName(n);
        case Moved::nameTaken:
            continue;
        case Moved::failed:
            throw PlanFileError(LocalizedText::filled(kNotMovedAside, reason));
        }
    }
    throw PlanFileError(LocalizedText::filled(kNoAsideName, QDir::toNativeSeparators(path)));
}

// The first name plan.md.bak, plan.md.bak-2, … that names nothing; 0 when
// all are taken.
int firstFreeAside(const PlanFolder& folder) {
    for (int n = 1; n <= PlanFile::kAsideNames; ++n)
        if (folder.look(asideName(n)).kind == Standing::Kind::none) return n;
    return 0;
}

// Each only when empty, and only while its path still leads to the folder
// made: not to one a link swapped in on the way now leads to.
void removeMadeFolders(const QStringList& made, const QList<PlanFile::Identity>& ids) {
    for (qsizetype i = made.size() - 1; i >= 0; --i) {
        if (i < ids.size() && identityAt(made[i]) != ids[i]) continue;
        QDir().rmdir(made[i]);
    }
}

}  // namespace

PlanFileError::PlanFileError(const LocalizedText& text)
    : AppException(text.in(AppLocalizations::of())), text_(text) {}

std::optional<PlanFile::Write> PlanFile::write(const QString& folder, const QString& text,
                                               const ConfirmReplace& confirm) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        throw PlanFileError(LocalizedText::filled(kInvalidFolder, folder));
    const QString root = QDir::cleanPath(folder);
    Write write;
    write.path = QDir::cleanPath(root + QLatin1Char('/') + kPlanName);
    const QByteArray bytes = text.toUtf8();

    auto open = std::make_shared<const PlanFolder>(root);
    const Standing old = open->valid() ? open->look(kPlanName) : Standing{};
    if (old.kind == Standing::Kind::other)
        throw PlanNotRegularError(
            LocalizedText::filled(kPlanNotRegular, QDir::toNativeSeparators(write.path)));
    const auto mine = written_.constFind(write.path);
    if (old.kind == Standing::Kind::regular && mine != written_.constEnd() && old.size == mine->size() &&
        open->holds(kPlanName, *mine))
        write.ownBefore = *mine;
    // Anything else at the name is moved aside, and a free name for it is
    // known before the user is asked.
    int aside = 0;
    if (old.kind != Standing::Kind::none && !write.ownBefore) {
        aside = firstFreeAside(*open);
        if (aside == 0)
            throw PlanFileError(LocalizedText::filled(kNoAsideName, QDir::toNativeSeparators(write.path)));
        if (!confirm || !confirm(QDir::toNativeSeparators(write.path))) return std::nullopt;
    }
    step("checked");

    if (!open->valid()) {
        // The folders this save creates, so a failed finish can take them away again.
        for (QString dir = root; !QFileInfo::exists(dir);) {
            write.madeFolders.prepend(dir);
            const QString up = QFileInfo(dir).absolutePath();
            if (up == dir) break;
            dir = up;
        }
        if (QDir().mkpath(root)) open = std::make_shared<const PlanFolder>(root);
        if (!open->valid()) {
            removeMadeFolders(write.madeFolders, {});
            throw PlanFileError(LocalizedText::filled(kFolderNotMade, QDir::toNativeSeparators(root)));
        }
        for (const QString& made : write.madeFolders)
            write.madeFolderIds << identityAt(made).value_or(Identity{});
    }
    const PlanFolder& dir = *open;
    dir.removeLeftovers();
    if (aside != 0) {
        const QString asideName = moveAside(dir, aside, write.path);
        write.asidePath = root + QLatin1Char('/') + asideName;
        write.aside = dir.identify(asideName).value_or(Identity{});
        step("aside");
    }
    // Only our own plan is replaced; any other name that appeared meanwhile stays.
    if (const std::optional<QString> failure = dir.put(
            kPlanName, bytes, write.ownBefore.has_value(), [this] { step("written"); }, write.written)) {
        if (!write.asidePath.isEmpty()) {
            QString reason;
            dir.moveNoReplace(QFileInfo(write.asidePath).fileName(), kPlanName, reason);
        }
        removeMadeFolders(write.madeFolders, write.madeFolderIds);
        throw PlanFileError(LocalizedText::filled(kPlanNotWritten, *failure));
    }
    step("replaced");
    written_.insert(write.path, bytes);
    write.bytes = bytes;
    write.folder = std::move(open);
    return write;
}

std::optional<LocalizedText> PlanFile::undo(const Write& write) {
    const PlanFolder* dir = write.folder.get();
    if (!dir || !dir->valid()) return std::nullopt;
    if (!dir->holds(kPlanName, write.bytes, &write.written)) {
        // Someone else's now: it stays, and what was moved aside with it.
        written_.remove(write.path);
        LocalizedText left = LocalizedText::filled(kPlanLeft, QDir::toNativeSeparators(write.path));
        if (!write.asidePath.isEmpty())
            left = LocalizedText::followedBy(
                left, LocalizedText::filled(kAsideLeft, QDir::toNativeSeparators(write.asidePath)));
        return left;
    }
    const QString asideName = QFileInfo(write.asidePath).fileName();
    if (!write.asidePath.isEmpty() && dir->identify(asideName) == write.aside) {
        // In one step over the new file, so a failure leaves that one rather than none.
        if (dir->moveOver(asideName, kPlanName)) written_.remove(write.path);
    } else if (write.ownBefore) {
        Identity put;
        if (!dir->put(kPlanName, *write.ownBefore, true, {}, put))
            written_.insert(write.path, *write.ownBefore);
    } else {
        // Nothing stood there, or what was moved aside has gone from its
        // name since: only the plan written goes.
        dir->remove(kPlanName);
        written_.remove(write.path);
    }
    removeMadeFolders(write.madeFolders, write.madeFolderIds);
    return std::nullopt;
}

}  // namespace vx::app
