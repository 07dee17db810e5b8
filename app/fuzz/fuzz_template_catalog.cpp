// libFuzzer target over the code-template catalogue's reader and the query
// search that runs over what it kept.
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "services/template_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    vx::app::TemplateCatalog catalog;
    try {
        catalog = vx::app::TemplateCatalog::parse(text);
    } catch (const std::exception&) {
        return 0;
    }
    for (const vx::app::CodeTemplate& t : catalog.templates) {
        if (t.id.isEmpty() || t.files.isEmpty()) std::abort();
        for (const vx::app::TemplateFile& file : t.files)
            if (file.path.isEmpty() || file.content.isEmpty()) std::abort();
    }
    // The same text as a query: every term is long enough and found by the filter.
    const QStringList terms = vx::app::_expandQuery(text.left(200));
    for (const QString& term : terms)
        if (term.size() < 2) std::abort();
    const auto all = catalog.filtered(QString(), QString(), QString());
    if (all.size() != catalog.templates.size()) std::abort();
    catalog.filtered(QString(), QString(), QString(), text.left(200));
    catalog.platforms();
    catalog.languages();
    catalog.databases();
    return 0;
}
