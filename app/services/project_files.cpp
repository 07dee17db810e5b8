#include "services/project_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "common/core_exception.h"
#include "platform/posix_descriptor.h"
#include "services/saved_file.h"

namespace vx::app {
namespace fs = std::filesystem;

namespace {

// Build output, tool caches and version control: never part of the tree.
const QStringList kSkippedFolders{
    QStringLiteral(".git"),    QStringLiteral("node_modules"), QStringLiteral(".venv"),
    QStringLiteral("venv"),    QStringLiteral("__pycache__"),  QStringLiteral(".dart_tool"),
    QStringLiteral("build"),   QStringLiteral(".idea"),        QStringLiteral(".vscode"),
    QStringLiteral("target"),  QStringLiteral("obj"),          QStringLiteral("bin"),
    QStringLiteral(".gradle"),
};

bool skippedFolder(const QString& name) {
    return kSkippedFolders.contains(name) || name.startsWith(QLatin1String(".dart_tool"));
}

fs::path toPath(const QString& path) {
    return fs::path(path.toStdU32String());
}

QString fromPath(const fs::path& path) {
    return QString::fromStdU32String(path.generic_u32string());
}

[[noreturn]] void failFileSystem(const QString& what, const std::error_code& error) {
    throw AppException(what + QStringLiteral(": ") + QString::fromLocal8Bit(error.message().c_str()));
}

struct Walk {
    QList<FileEntry>& entries;

    void folder(const fs::path& dir, const QString& prefix) {
        if (entries.size() >= ProjectFiles::kMaxEntries) return;
        std::error_code error;
        fs::directory_iterator it(dir, error);
        if (error) failFileSystem(fromPath(dir), error);
        struct Member {
            fs::path path;
            QString sortKey;
        };
        std::vector<Member> members;
        for (const fs::directory_entry& entry : it) {
            members.push_back({entry.path(), fromPath(entry.path()).toLower()});
        }
        std::sort(members.begin(), members.end(),
                  [](const Member& a, const Member& b) { return a.sortKey < b.sortKey; });
        for (const Member& member : members) {
            if (entries.size() >= ProjectFiles::kMaxEntries) return;
            const QString name = fromPath(member.path.filename());
            const QString relative = prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
            // Links are never followed, so the walk cannot leave the root.
            const fs::file_status status = fs::symlink_status(member.path, error);
            if (error) failFileSystem(fromPath(member.path), error);
            if (fs::is_directory(status)) {
                if (skippedFolder(name)) continue;
                entries.append({relative, true, 0});
                folder(member.path, relative);
            } else if (fs::is_regular_file(status)) {
                const auto size = fs::file_size(member.path, error);
                if (error) failFileSystem(fromPath(member.path), error);
                entries.append({relative, false, qint64(size)});
            }
        }
    }
};

}  // namespace

bool ProjectFiles::rootUsable() const {
    return !root_.isEmpty() && QDir::isAbsolutePath(root_);
}

void ProjectFiles::requireRoot() const {
    if (!rootUsable()) throw StateError(QStringLiteral("carpeta de proyecto no válida: ") + root_);
}

void ProjectFiles::requireInside(const QString& relative) const {
    requireRoot();
    if (!dentroDe(relative)) throw StateError(QStringLiteral("ruta fuera del proyecto: ") + relative);
}

QString ProjectFiles::join(const QString& relative) const {
    QString part = relative;
    part.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qsizetype start = 0;
    while (start < part.size() && part.at(start) == QLatin1Char('/'))
        ++start;
    return root_ + QLatin1Char('/') + part.mid(start);
}

QString ProjectFiles::_norm(const QString& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(toPath(path), error);
    if (error) resolved = toPath(path).lexically_normal();
    QString text = fromPath(resolved);
    // "a/b/" and "a/b" name the same folder.
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString ProjectFiles::_rootNorm() const {
    return _norm(root_);
}

bool ProjectFiles::dentroDe(const QString& relative) const {
    if (relative.isEmpty() || !rootUsable()) return false;
    const QString joined = _norm(join(relative));
    const QString root = _rootNorm();
    if (joined == root) return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return joined.startsWith(prefix);
}

bool ProjectFiles::existe(const QString& relative) const {
    if (!dentroDe(relative)) return false;
    const QFileInfo info(join(relative));
    return info.exists() && info.isFile();
}

QString ProjectFiles::leer(const QString& relative) const {
    requireInside(relative);
    const QString path = join(relative);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) throw StateError(QStringLiteral("no existe: ") + relative);
    if (info.size() > kMaxReadBytes)
        throw StateError(QStringLiteral("archivo demasiado grande (más de 64 MiB): ") + relative);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("no se pudo leer %1: %2").arg(relative, file.errorString()));
    const QByteArray bytes = file.read(kMaxReadBytes + 1);
    if (bytes.size() > kMaxReadBytes)
        throw StateError(QStringLiteral("archivo demasiado grande (más de 64 MiB): ") + relative);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw StateError(QStringLiteral("no es texto UTF-8 válido: ") + relative);
    return text;
}

#ifndef Q_OS_WIN
namespace {

bool isLinkIn(int folder, const QByteArray& name) {
    struct stat status {};
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

void ProjectFiles::writeBelowRoot(const QString& relative, const QByteArray& bytes) const {
    const QString path = join(relative);
    const QString folderPath = QFileInfo(path).absolutePath();
    const auto throughLink = [&] {
        return StateError(QStringLiteral("la ruta pasa por un enlace: ") + relative);
    };
    const auto noFolder = [&] {
        return StateError(QStringLiteral("no se pudo crear la carpeta: ") + folderPath);
    };
    const auto notWritten = [&](int error) {
        return StateError(QStringLiteral("no se pudo escribir %1: %2").arg(relative, systemErrorText(error)));
    };
    // Every folder below the root is opened from the one above it and never
    // through a link, so whatever replaces a name in the path meanwhile, the
    // file is made in a folder that lies inside the root.
    const auto openRoot = [&] {
        return Descriptor(::open(QFile::encodeName(root_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    };
    std::vector<Descriptor> folders;
    folders.push_back(openRoot());
    // The chosen folder itself is the user's, made when it is missing.
    if (!folders.back().valid() && errno == ENOENT && QDir().mkpath(root_)) folders.back() = openRoot();
    if (!folders.back().valid()) throw noFolder();
    QStringList segments = path.mid(root_.size() + 1).split(QLatin1Char('/'));
    const QByteArray name = QFile::encodeName(segments.takeLast());
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".")) continue;
        if (segment == QLatin1String("..")) {
            // Back to a folder already held: never above the root.
            if (folders.size() == 1) throw StateError(QStringLiteral("ruta fuera del proyecto: ") + relative);
            folders.pop_back();
            continue;
        }
        const QByteArray part = QFile::encodeName(segment);
        const int parent = folders.back().get();
        if (::mkdirat(parent, part.constData(), 0777) != 0 && errno != EEXIST) throw noFolder();
        Descriptor next(::openat(parent, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            if (isLinkIn(parent, part)) throw throughLink();
            throw noFolder();
        }
        folders.push_back(std::move(next));
    }
    const int folder = folders.back().get();
    if (name.isEmpty() || name == "." || name == "..") throw notWritten(EISDIR);
    // A link in the last place is refused as one further up is; one put
    // there after this look is replaced by the rename, never followed.
    struct stat existing {};
    const bool exists = ::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(existing.st_mode)) throw throughLink();

    const QByteArray temporary =
        "." + name + "." + QUuid::createUuid().toString(QUuid::Id128).left(12).toLatin1() + ".tmp";
    Descriptor file(::openat(folder, temporary.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.valid()) throw notWritten(errno);
    const auto discard = [&](int error) {
        file = Descriptor();
        ::unlinkat(folder, temporary.constData(), 0);
        return notWritten(error);
    };
    // A replaced file keeps its permissions.
    if (exists && S_ISREG(existing.st_mode) && ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        throw discard(errno);
    if (!writeEvery(file.get(), bytes) || ::fsync(file.get()) != 0) throw discard(errno);
    if (::close(file.release()) != 0) throw discard(errno);
    if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0) throw discard(errno);
    // The new name itself outlives a crash.
    ::fsync(folder);
}
#else
// Windows: the path is checked for links before writing and then written by
// name, so a link swapped in during the write is not guarded against (that
// takes a walk by handles, as the descriptors above do).
void ProjectFiles::refuseLinks(const QString& relative) const {
    // Resolving the path reads a link to a missing target as a missing name,
    // and the write would then follow it; so every component below the root,
    // the last one included, is looked at itself.
    QString path = root_;
    for (const QString& segment : join(relative).mid(root_.size() + 1).split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + segment;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(toPath(path), error);
        if (status.type() == fs::file_type::not_found) return;
        if (error) failFileSystem(path, error);
        if (fs::is_symlink(status))
            throw StateError(QStringLiteral("la ruta pasa por un enlace: ") + relative);
    }
}

void ProjectFiles::writeBelowRoot(const QString& relative, const QByteArray& bytes) const {
    // Before the folders are made, so that none is made through a link.
    refuseLinks(relative);
    const QString path = join(relative);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) throw StateError(QStringLiteral("no se pudo crear la carpeta: ") + folder);
    // The folders now exist: check again that no link among them leads out.
    if (!dentroDe(relative)) throw StateError(QStringLiteral("ruta fuera del proyecto: ") + relative);
    refuseLinks(relative);
    if (const std::optional<QString> failure = replaceFileWith(path, bytes))
        throw StateError(QStringLiteral("no se pudo escribir %1: %2").arg(relative, *failure));
}
#endif

void ProjectFiles::escribir(const QString& relative, const QString& text) const {
    requireInside(relative);
    writeBelowRoot(relative, text.toUtf8());
}

QList<FileEntry> ProjectFiles::arbol() const {
    requireRoot();
    QList<FileEntry> entries;
    std::error_code error;
    const fs::path root = toPath(root_);
    if (!fs::is_directory(root, error)) return entries;
    Walk{entries}.folder(root, QString());
    return entries;
}

}  // namespace vx::app
