// The catalogue readers, apart from the sync so that the fuzzer links them alone.
#include <algorithm>
#include <stdexcept>

#include "services/template_library.h"
#include "services/vpp_package/formats.h"

namespace vx::app {

QString remoteEntryLabel(const Json& entry) {
    const auto it = entry.find("id");
    if (it == entry.end() || it->is_null()) return QStringLiteral("(sin id)");
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QList<Json> TemplateLibrary::catalogElements(const QByteArray& utf8, qsizetype limit) {
    // The reader refuses nesting past its limit, so a hostile depth never
    // reaches the copies and dumps that would recurse through it.
    const Json root = vpp::parseJson(utf8.toStdString());
    const Json* list = &root;
    if (root.is_object()) {
        const auto it = root.find("plantillas");
        if (it == root.end() || it->is_null()) return {};
        list = &*it;
    } else if (!root.is_array()) {
        throw std::runtime_error("el catálogo no es una lista ni un objeto");
    }
    if (!list->is_array()) throw std::runtime_error("\"plantillas\" no es una lista");
    const qsizetype count = limit < 0 ? qsizetype(list->size()) : std::min(limit, qsizetype(list->size()));
    QList<Json> elements;
    elements.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        elements.append((*list)[std::size_t(i)]);
    return elements;
}

QList<ProjectTemplate> TemplateLibrary::readCatalog(const QByteArray& utf8) {
    QList<ProjectTemplate> out;
    for (const Json& element : catalogElements(utf8)) {
        if (!element.is_object()) continue;
        try {
            out.append(ProjectTemplate::fromJson(element));
        } catch (const std::exception&) {
            // An entry the reader cannot take is left out of the catalogue.
        }
    }
    return out;
}

}  // namespace vx::app
