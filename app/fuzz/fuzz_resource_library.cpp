// libFuzzer target over the graphic resource library's reader and the text
// filter and licence rule that run over what it kept.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "services/resource_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vx::app::ResourceLibrary library;
    try {
        library = vx::app::ResourceLibrary::parse(bytes);
    } catch (const std::exception&) {
        return 0;
    }
    for (const vx::app::GraphicResource& r : library.recursos) {
        r.libreSinAtribucion();
        if (library.find(r.id) == nullptr) std::abort();
    }
    if (library.filtradas(QString()).size() != library.recursos.size()) std::abort();
    // Every resource holds its own name, so a query of a whole name keeps it.
    for (const vx::app::GraphicResource& r : library.recursos) {
        if (r.nombre.trimmed().isEmpty()) continue;
        bool kept = false;
        for (const vx::app::GraphicResource& k : library.filtradas(r.nombre))
            kept = kept || k.id == r.id;
        if (!kept) std::abort();
    }
    library.filtradas(QString::fromUtf8(bytes.left(200)));
    return 0;
}
