// The toolchain and agent-tool-server catalogues: what the generators need
// installed, with a command that tells whether it is there, and the MCP
// servers an agent can use. Served by the catalogue server, with built-in
// copies among the assets as the fallback.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "common/wire_enum.h"  // Json
#include "l10n/localized_text.h"
#include "platform/package_manager.h"

class QNetworkAccessManager;
class QProcess;

namespace vx::app {

struct ToolchainDownload {
    QString etiqueta;
    QString url;

    static ToolchainDownload fromJson(const Json& json);  // throws std::runtime_error
};

struct Toolchain {
    QString id;
    QString nombre;
    QString para;
    std::optional<QStringList> detectar;
    QList<ToolchainDownload> descargas;
    QString nota;
    std::optional<QString> winget;
    std::optional<QStringList> apt;  // Debian's package names
    // Not read from the document: the outcome of detection.
    bool detectado = false;
    std::optional<QString> versionDetectada;

    static Toolchain fromJson(const Json& json);  // throws std::runtime_error
};

struct McpEntry {
    QString id;
    QString nombre;
    QString para;
    QString url;
    QString tipo = QStringLiteral("comunidad");

    bool oficial() const { return tipo == QStringLiteral("oficial"); }
    static McpEntry fromJson(const Json& json);  // throws std::runtime_error
};

// Where the files are and how long a load may wait; tests point them
// elsewhere.
struct CatalogueSources {
    QString toolchainAsset;  // empty: "assets/toolchains/catalog.json" beside the app
    QString mcpAsset;        // empty: "assets/mcp/catalog.json" beside the app
    int responseMillis = 6'000;
    int bodyMillis = 6'000;
};
const CatalogueSources& catalogueSources();
// Setting the sources forgets the catalogues kept so far.
void setCatalogueSources(const CatalogueSources& sources);
// Drops the catalogues kept for the process (the next load reads again).
void forgetCatalogues();

// The systems whose detection commands differ.
enum class DetectionSystem { windows, other };
// The system the app runs on.
DetectionSystem runningDetectionSystem();
// What a catalogue's detection command runs on `system`, tried in order until
// one exits with 0, all within the one detection limit. Windows installs
// Python with the py launcher and python, never python3: "python3 …" runs
// there as "py -3 …", then "python …". Every other command runs as it stands.
QList<QStringList> detectionCommands(const QStringList& command, DetectionSystem system);

class ToolchainCatalog;
class McpCatalog;
template <class Catalog>
struct CatalogLoad {
    std::optional<Catalog> catalog;
    QString error;  // when the built-in asset itself failed
};

class ToolchainCatalog {
public:
    QList<Toolchain> entries;
    bool served = false;  // read from the catalogue server
    int skipped = 0;      // served entries past the most that are read
    // The built-in catalogue's detection commands: a served entry runs its
    // command only when it is one of these.
    QList<QStringList> builtInCommands;
    // And its package names: a served name reaches the installer only when
    // the built-in catalogue names it too.
    QStringList builtInWingetIds;
    QStringList builtInAptPackages;

    // Throws std::runtime_error on any fault of the document. Past
    // `maxEntries` entries the rest are not read, only counted in `skipped`.
    static ToolchainCatalog parse(const QByteArray& text, qsizetype maxEntries = -1);
    // The built-in asset; throws when it cannot be read or parsed.
    static ToolchainCatalog builtIn();
    // From the catalogue server when it answers with a good list, else the
    // built-in asset. `done` runs later on the event loop, not once
    // `context` is gone.
    static void load(QNetworkAccessManager* network, QObject* context,
                     std::function<void(CatalogLoad<ToolchainCatalog>)> done);

    // Runs each distinct detection command once, at most four at a time,
    // in the form `system` has for it, and gives its result to every entry
    // naming it; `done` gets the catalogue with the results once all have
    // ended. Never fails.
    void detectAll(QObject* context, std::function<void(ToolchainCatalog)> done,
                   DetectionSystem system = runningDetectionSystem()) const;

    // Whether this entry's command may run here: the catalogue's own
    // command, whatever form the system runs it in.
    bool mayDetect(const Toolchain& toolchain) const;
};

class McpCatalog {
public:
    QList<McpEntry> entries;
    bool served = false;

    static McpCatalog parse(const QByteArray& text);
    static McpCatalog builtIn();
    static void load(QNetworkAccessManager* network, QObject* context,
                     std::function<void(CatalogLoad<McpCatalog>)> done);
};

// Applies one detection run's outcome to the entry: exit 0 marks it
// detected with the first line of its output as the version.
void applyDetection(Toolchain& toolchain, int exitCode, const QString& out, const QString& err);

// The most entries read from a served toolchain catalogue.
inline constexpr qsizetype kMaxServedToolchains = 500;

// Whether a winget id may reach the install command.
bool isInstallableId(const QString& id);
// The packages the manager would install for the entry: none when the entry
// names none for it or any name is refused.
std::optional<QStringList> installPackages(const Toolchain& toolchain, const PackageManager& manager);
// Whether the card offers the install: not detected, with packages the
// manager accepts that, for a served catalogue, the built-in one names too.
bool mayAutoPrepare(const ToolchainCatalog& catalog, const Toolchain& toolchain,
                    const PackageManager& manager);
bool mayAutoPrepare(const ToolchainCatalog& catalog, const Toolchain& toolchain);

// Whether a served link may be opened (http and https only).
bool isOpenableLink(const QString& url);

// Runs the system's package manager for one toolchain. Long-lived (it owns
// the running installs), so that closing a dialog never stops one.
class ToolchainInstaller : public QObject {
    Q_OBJECT
public:
    explicit ToolchainInstaller(QObject* parent = nullptr);
    ~ToolchainInstaller() override;

    // The command of the package manager in force, as shown and as run.
    static QString comando(const Toolchain& toolchain);
    static QStringList arguments(const Toolchain& toolchain);

    // Starts the command; each non-blank output line reaches `line` and the exit
    // code reaches `done` (-1 with the error's text when it could not run),
    // both only while `context` lives.
    void instalar(const Toolchain& toolchain, QObject* context,
                  const std::function<void(const QString&)>& line,
                  const std::function<void(int exitCode, const LocalizedText& error)>& done);

    // The process-wide installer.
    static ToolchainInstaller& shared();
};

// Splits one piece of output at its line breaks into its non-blank lines,
// trimmed.
QStringList outputLines(const QString& piece);

}  // namespace vx::app
