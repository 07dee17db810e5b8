/*
 * Sets the folder's own mode first and then that of its regular files, all from one open
 * descriptor; failures go unreported, and on Windows nothing runs.
 */
#include "services/private_folder.h"

#include <QFile>
#include <QtGlobal>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vx::app {

void makeFolderPrivate(const QString& folder) {
#ifndef Q_OS_WIN
    const QByteArray path = QFile::encodeName(folder);
    // Every member is changed through the open folder, so a folder renamed
    // meanwhile cannot redirect a change.
    const int dir = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fchmod(dir, S_IRWXU);
    // closedir also closes the descriptor that fdopendir took over. Listing through a duplicate
    // keeps dir open for the fstatat and fchmodat calls and leaves it to be closed on its own.
    const int listed = ::dup(dir);
    DIR* members = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!members) {
        if (listed >= 0) ::close(listed);
        ::close(dir);
        return;
    }
    while (const dirent* entry = ::readdir(members)) {
        struct stat info {};
        if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if ((info.st_mode & 07777) != (S_IRUSR | S_IWUSR))
            ::fchmodat(dir, entry->d_name, S_IRUSR | S_IWUSR, 0);
    }
    ::closedir(members);
    ::close(dir);
#else
    Q_UNUSED(folder);
#endif
}

}  // namespace vx::app
