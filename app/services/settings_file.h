// The settings file shared by several owners, each with its own top-level
// key. Every owner reads it with readSettings and changes its keys with
// writeSettingsMembers, so the rules for the file live in one place.
#pragma once

#include <QString>

#include "common/wire_enum.h"  // Json

namespace vx::app {

struct SettingsRead {
    enum class Status {
        ok,          // `object` holds the file's object
        missing,     // no file
        unreadable,  // the file exists but cannot be read
        invalid,     // not JSON
        notObject,   // JSON, but not an object
    };
    Status status = Status::missing;
    Json object = Json::object();

    bool ok() const { return status == Status::ok; }
    // The member `key` when the file is an object holding it; else null.
    const Json* member(const char* key) const;
};

SettingsRead readSettings(const QString& path);

// What a write does with a file whose text is not JSON.
enum class UnparsableSettings {
    keep,                  // abandon the write
    replaceKeepingBackup,  // copy its bytes to "<file>.bak" first, then replace it
};

// Read-modify-write: sets every member of `members` (an object) in the file's
// object, keeping the place of keys already present and appending new ones;
// other keys stay as they are. A file holding JSON that is not an object is
// replaced; an unreadable file, an invalid one (unless `unparsable` says to
// replace it and its backup was written), or a failed write abandons the
// write and leaves the file untouched. Missing folders are created private to
// the user. The file is replaced atomically. Returns true when written.
bool writeSettingsMembers(const QString& path, const Json& members,
                          UnparsableSettings unparsable = UnparsableSettings::keep);

}  // namespace vx::app
