#include "state/plan_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/core_exception.h"
#include "services/project_files.h"

namespace vx::app {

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
    if (write.wasLink) {
        write.linkTarget = info.symLinkTarget();
    } else if (write.existed) {
        QFile old(path);
        if (old.open(QIODevice::ReadOnly)) write.oldBytes = old.readAll();
    }
    if (write.existed) {
        const auto mine = written_.constFind(path);
        const bool ours = !write.wasLink && mine != written_.constEnd() && *mine == write.oldBytes;
        if (!ours && (!confirm || !confirm(QDir::toNativeSeparators(path)))) return std::nullopt;
    }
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
    files.escribir(target, text);
    written_.insert(path, text.toUtf8());
    return write;
}

void PlanFile::undo(const Write& write) {
    QFile::remove(write.path);
    written_.remove(write.path);
    if (write.wasLink) {
        QFile::link(write.linkTarget, write.path);
    } else if (write.existed) {
        QFile old(write.path);
        if (old.open(QIODevice::WriteOnly)) old.write(write.oldBytes);
    }
    for (auto it = write.madeFolders.crbegin(); it != write.madeFolders.crend(); ++it)
        QDir().rmdir(*it);  // only when empty
}

}  // namespace vx::app
