// The graphic resource library: outside sources of graphics, sounds and fonts
// with the licence each may be used under. Served by the catalogue server as
// /datos/recursos.json, with a copy among the assets when it cannot be had.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/wire_enum.h"

class QObject;

namespace vx::app {

struct GraphicResource {
    QString id;  // also the key it is recorded under in a blueprint
    QString nombre;
    QString url;
    QStringList categorias;
    QString licencia = QStringLiteral("por-item");  // "por-item": each item carries its own
    QString resumen;
    QString idealPara;
    QString aviso;  // shown only when not empty

    // Throws std::runtime_error when a required text is missing or a key
    // holds a value of another type.
    static GraphicResource fromJson(const Json& json);
    // Exactly one of the licences that ask for no attribution, as written.
    bool libreSinAtribucion() const;
};

class ResourceLibrary;

struct ResourceLoad {
    std::shared_ptr<const ResourceLibrary> library;  // none when even the asset copy failed
    QString error;
};

class ResourceLibrary {
public:
    QList<GraphicResource> recursos;  // in document order

    // Reads a catalogue document; throws std::runtime_error when it is not
    // JSON, not an object or breaks a rule of the format.
    static ResourceLibrary parse(const QByteArray& text);
    // The resources whose joined texts hold the whole trimmed query; all for
    // an empty one.
    QList<GraphicResource> filtradas(const QString& query) const;
    const GraphicResource* find(const QString& id) const;

    // The shared library, from the catalogue server when it serves a valid
    // one, else from the asset copy; the first one loaded stays for the
    // process. `done` runs later on the event loop, never once `context` is
    // gone.
    static void load(QObject* context, std::function<void(ResourceLoad)> done);
    // The shared library when one was loaded, else none.
    static std::shared_ptr<const ResourceLibrary> shared();
};

// Where the library is read from and how long a load may wait; tests point
// them elsewhere.
struct ResourceLibrarySources {
    QString asset;  // empty: "assets/resources/catalog.json" beside the app
    int connectMillis = 6'000;
    int responseMillis = 6'000;
    int bodyMillis = 6'000;
};
const ResourceLibrarySources& resourceLibrarySources();
// Also forgets the shared library, so that the next load fetches again.
void setResourceLibrarySources(const ResourceLibrarySources& sources);

}  // namespace vx::app
