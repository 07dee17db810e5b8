/*
 * Turns the JSON text of a resource catalogue into a list of GraphicResource records, then
 * searches that list by text or by id. Parsing checks the root object first and then builds the
 * records in catalogue order. A wrongly typed field raises std::runtime_error, so one bad record
 * fails the whole parse and no partial library is returned. The searches only read the parsed
 * list.
 */
#include "services/resource_library.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/json_reader.h"
#include "services/vpp_package/formats.h"

namespace vx::app {

namespace {

// Folds whatever read::isMissing reports into a null pointer, so the optional readers need a
// single test before they check the type.
const Json* present(const Json& object, std::string_view key) {
    const Json* value = read::find(object, key);
    return read::isMissing(value) ? nullptr : value;
}

QString requiredText(const Json& object, std::string_view key) {
    const Json* value = read::find(object, key);
    // Only absence or a wrong type is refused; an empty string passes as a value.
    if (!value || !value->is_string())
        throw std::runtime_error("recurso sin texto en `" + std::string(key) + "`");
    return toQString(value->get_ref<const std::string&>());
}

QString optionalText(const Json& object, std::string_view key, const QString& fallback = QString()) {
    const Json* value = present(object, key);
    if (!value) return fallback;
    if (!value->is_string()) throw std::runtime_error("`" + std::string(key) + "` no es un texto");
    return toQString(value->get_ref<const std::string&>());
}

// A list of texts; other elements are dropped.
QStringList optionalTexts(const Json& object, std::string_view key) {
    QStringList out;
    const Json* value = present(object, key);
    if (!value) return out;
    if (!value->is_array()) throw std::runtime_error("`" + std::string(key) + "` no es una lista");
    for (const Json& item : *value)
        if (item.is_string()) out.append(toQString(item.get_ref<const std::string&>()));
    return out;
}

}  // namespace

GraphicResource GraphicResource::fromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("un recurso no es un objeto");
    GraphicResource r;
    r.id = requiredText(json, "id");
    r.nombre = requiredText(json, "nombre");
    r.url = requiredText(json, "url");
    r.categorias = optionalTexts(json, "categorias");
    // The member's own initial value serves as the fallback, so a record without a licence keeps
    // that default.
    r.licencia = optionalText(json, "licencia", r.licencia);
    r.resumen = optionalText(json, "resumen");
    r.idealPara = optionalText(json, "ideal_para");
    r.aviso = optionalText(json, "aviso");
    return r;
}

bool GraphicResource::libreSinAtribucion() const {
    static const QStringList free{QStringLiteral("CC0"), QStringLiteral("MIT"), QStringLiteral("ISC"),
                                  QStringLiteral("SIL OFL"), QStringLiteral("OFL")};
    // The match is exact and case-sensitive: "MIT" counts, "mit" does not.
    return free.contains(licencia);
}

ResourceLibrary ResourceLibrary::parse(const QByteArray& text) {
    const Json root = vpp::parseJson(text.toStdString());
    if (!root.is_object()) throw std::runtime_error("el catálogo de recursos no es un objeto");
    if (const Json* version = present(root, "version"); version && !version->is_number())
        throw std::runtime_error("`version` no es un número");
    // The results of these two calls are dropped; they run only so that a wrongly typed field
    // throws.
    optionalText(root, "actualizado");
    optionalTexts(root, "categorias");
    ResourceLibrary library;
    const Json* list = present(root, "recursos");
    // A catalogue without the list is valid and gives an empty library.
    if (!list) return library;
    if (!list->is_array()) throw std::runtime_error("`recursos` no es una lista");
    for (const Json& item : *list)
        library.recursos.append(GraphicResource::fromJson(item));
    return library;
}

QList<GraphicResource> ResourceLibrary::filtradas(const QString& query) const {
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty()) return recursos;
    QList<GraphicResource> out;
    for (const GraphicResource& r : recursos) {
        // The query is matched as one phrase against the joined fields, so it can span two of
        // them: name "Open" with summary "Icons" is found by "open icons".
        const QString text =
            QStringList{r.nombre, r.resumen, r.idealPara, r.categorias.join(QLatin1Char(' '))}.join(
                QLatin1Char(' '));
        if (text.toLower().contains(wanted)) out.append(r);
    }
    return out;
}

// The pointer leads into recursos, so it must not outlive the library or a change to that list.
// With duplicate ids the first record wins.
const GraphicResource* ResourceLibrary::find(const QString& id) const {
    for (const GraphicResource& r : recursos)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace vx::app
