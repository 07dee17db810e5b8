// The app's own version and the published one read from the catalogue
// server's version file. Pure parsing and comparison, no network.
#pragma once

#include <QString>
#include <optional>

namespace vx::app {

// The version this build is; every text that shows it uses this.
inline constexpr char kCurrentVersion[] = "0.9.8";

struct UpdateInfo {
    QString version;
    QString notasEs;
    QString notasEn;
    QString setup;
    QString fecha;

    // The version file's text: a JSON object whose "version", "notas_es",
    // "notas_en", "setup", "fecha" and "portable" are each a text, null or
    // missing ("portable" is then dropped). Anything else gives none.
    static std::optional<UpdateInfo> parse(const QString& text);

    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

// -1, 0 or 1: `published` against `current`, piece by piece after splitting
// both at ".", "+" and "-"; a piece that is not a whole number counts as 0,
// only the first four pieces count.
int compararVersiones(const QString& published,
                      const QString& current = QString::fromLatin1(kCurrentVersion));

// "Vermilux-Setup-<version>.exe" when the version is a plain version text of
// at most 32 characters, else "Vermilux-Setup.exe": a published version
// never chooses where the file goes.
QString installerFileName(const QString& version);

}  // namespace vx::app
