#include "services/project_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/core_exception.h"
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

void ProjectFiles::escribir(const QString& relative, const QString& text) const {
    requireInside(relative);
    // Before the folders are made, so that none is made through a link.
    refuseLinks(relative);
    const QString path = join(relative);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) throw StateError(QStringLiteral("no se pudo crear la carpeta: ") + folder);
    // The folders now exist: check again that no link among them leads out.
    if (!dentroDe(relative)) throw StateError(QStringLiteral("ruta fuera del proyecto: ") + relative);
    refuseLinks(relative);
    if (const std::optional<QString> failure = replaceFileWith(path, text.toUtf8()))
        throw StateError(QStringLiteral("no se pudo escribir %1: %2").arg(relative, *failure));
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
