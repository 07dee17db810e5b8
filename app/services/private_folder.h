// The app's data folder holds the database, its journal files and the
// settings, which may keep an API key in clear while the credential store is
// out of reach. A folder made by an older version or by hand may be open to
// other users, so it is closed again at every start.
#pragma once

#include <QString>

namespace vx::app {

// Makes `folder` 0700 and every regular file directly in it 0600; links and
// other entries are left alone. Does nothing when the folder is missing, and
// nothing on Windows, whose folders under the profile are private already.
// Best effort: what cannot be changed stays as it was.
void makeFolderPrivate(const QString& folder);

}  // namespace vx::app
