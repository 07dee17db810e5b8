#include "services/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "common/json_parse.h"
#include "services/saved_file.h"

namespace vx::app {
namespace {

// Reads the whole file; false when it cannot be opened or read.
bool readWhole(const QString& path, QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Creates `folder` and its missing parents, each readable by the user alone:
// the folder holds the database and the settings.
bool makePrivateFolders(const QString& folder) {
    QStringList missing;
    QString current = QDir::cleanPath(folder);
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current) break;
        current = parent;
    }
    if (missing.isEmpty() && !QFileInfo(current).isDir()) return false;
    const QDir dir;
    for (const QString& path : missing) {
        if (!dir.mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo(path).isDir())
            return false;
    }
    return true;
}

// Replaces the file at `path` with `bytes` atomically, readable by the user
// alone from the start: it may hold an API key.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    return !replaceFileWith(path, bytes, FileAccess::ownerOnly).has_value();
}

}  // namespace

const Json* SettingsRead::member(const char* key) const {
    if (!ok()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

SettingsRead readSettings(const QString& path) {
    SettingsRead result;
    if (!QFileInfo::exists(path)) return result;
    QByteArray text;
    if (!readWhole(path, text)) {
        result.status = SettingsRead::Status::unreadable;
        return result;
    }
    Json parsed = parseOrderedJson(std::string_view(text.constData(), std::size_t(text.size())), false);
    if (parsed.is_discarded()) {
        result.status = SettingsRead::Status::invalid;
    } else if (!parsed.is_object()) {
        result.status = SettingsRead::Status::notObject;
    } else {
        result.status = SettingsRead::Status::ok;
        result.object = std::move(parsed);
    }
    return result;
}

bool writeSettingsMembers(const QString& path, const Json& members, UnparsableSettings unparsable) {
    try {
        Json root = Json::object();
        if (QFileInfo::exists(path)) {
            QByteArray text;
            if (!readWhole(path, text)) return false;
            Json parsed =
                parseOrderedJson(std::string_view(text.constData(), std::size_t(text.size())), false);
            if (parsed.is_discarded()) {
                // Never overwrite a file we cannot understand without keeping
                // its bytes: it may hold other owners' work.
                if (unparsable == UnparsableSettings::keep) return false;
                if (!writeWhole(path + QStringLiteral(".bak"), text)) return false;
            } else if (parsed.is_object()) {
                root = std::move(parsed);
            }
        }
        for (const auto& [key, value] : members.items())
            root[key] = value;

        if (!makePrivateFolders(QFileInfo(path).absolutePath())) return false;
        // Compact, UTF-8 as is; only quote, backslash and control characters escaped.
        const std::string text = root.dump();
        return writeWhole(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    } catch (const std::exception&) {
        // Text that cannot be encoded, or no memory: the file keeps what it had.
        return false;
    }
}

}  // namespace vx::app
