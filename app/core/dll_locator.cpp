/*
 * Tries the possible paths of the core library in a fixed order and returns the first that is an
 * existing file. The no-argument form gathers its inputs from the process and passes them to the
 * other form, whose result depends on that struct and the disk alone. Nothing is loaded here: a
 * file that is no usable library is still returned and fails later, when it is loaded.
 */
#include "core/dll_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "common/core_exception.h"

namespace vx::app {

QString coreLibraryFileName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("vermilux_ffi.dll");
#else
    return QStringLiteral("libvermilux_ffi.so");
#endif
}

bool developmentFoldersSearched() {
#if defined(VX_CORE_DEV_FOLDERS)
    return true;
#else
    return false;
#endif
}

namespace {

// A folder of that name does not count; a symbolic link to a file does, since QFileInfo follows
// links.
bool isExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Relative to the executable's folder: a sibling build tree (build-debug/ next
// to build/), the source root, and a sub-folder of the build tree (build/tests/).
const QStringList& developmentLocations() {
    static const QStringList locations{
        QStringLiteral("../build"),
        QStringLiteral("build"),
        QStringLiteral(".."),
    };
    return locations;
}

}  // namespace

QString locateCoreLibrary(const CoreLibrarySearch& search) {
    const QString fileName = coreLibraryFileName();
    // A value that names no file is not an error: the search goes on to the executable's folder.
    if (search.environmentValue && isExistingFile(*search.environmentValue)) return *search.environmentValue;

    if (!search.executableDir.isEmpty()) {
        const QDir executableDir(search.executableDir);
        QString beside = executableDir.filePath(fileName);
        if (isExistingFile(beside)) return beside;

        if (search.developmentFolders) {
            for (const QString& location : developmentLocations()) {
                // From /src/build-debug, "../build" gives /src/build/libvermilux_ffi.so once
                // cleanPath has removed the "..".
                QString candidate =
                    QDir::cleanPath(executableDir.absoluteFilePath(location + QLatin1Char('/') + fileName));
                if (isExistingFile(candidate)) return candidate;
            }
        }
    }

    throw StateError(QStringLiteral("No se encontró ") + fileName +
                     QStringLiteral(". Compila el núcleo C++ (make run) o define VERMILUX_CORE_DLL."));
}

QString locateCoreLibrary() {
    CoreLibrarySearch search;
    if (qEnvironmentVariableIsSet("VERMILUX_CORE_DLL")) {
        search.environmentValue = qEnvironmentVariable("VERMILUX_CORE_DLL");
    }
    // Without an application object the folder stays empty, which leaves the environment value as
    // the one candidate.
    if (QCoreApplication::instance()) {
        const QFileInfo executable(QCoreApplication::applicationFilePath());
        search.executableDir = executable.canonicalPath();
    }
    search.developmentFolders = developmentFoldersSearched();
    return locateCoreLibrary(search);
}

}  // namespace vx::app
