// Finding the core library file.
#pragma once

#include <QString>
#include <optional>

namespace vx::app {

// "libvermilux_ffi.so" on Linux, "vermilux_ffi.dll" on Windows.
QString coreLibraryFileName();

// What the search looks at; the no-argument form fills it from the process.
struct CoreLibrarySearch {
    std::optional<QString> environmentValue;  // VERMILUX_CORE_DLL, when set
    QString executableDir;                    // resolved folder of the running executable
    bool developmentFolders = false;          // debug builds only
};

// Debug builds also look in the development build folders.
bool developmentFoldersSearched();

// The first candidate that exists: the file named by VERMILUX_CORE_DLL (as
// given), the file beside the executable, then (debug builds) the development
// build folders, which are resolved against the executable's folder and never
// against the current folder, so a stray library there is never picked up.
// Raises StateError when none exists.
QString locateCoreLibrary(const CoreLibrarySearch& search);
QString locateCoreLibrary();

}  // namespace vx::app
