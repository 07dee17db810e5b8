// libFuzzer target over the reader of AI screen specs and everything that
// consumes a spec: whatever the reply, the reader either gives a spec or
// raises TypeError, and every pattern composes it and repairs the result.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "common/core_exception.h"
#include "services/mockup_composer.h"
#include "services/mockup_repair.h"
#include "services/mockup_spec.h"

using namespace vx::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MockupSpec spec;
    try {
        spec = parseMockupSpec(reply);
    } catch (const TypeError&) {
        return 0;
    }
    // The empty spec composes the built-in screens, which the tests cover.
    if (spec.title.isEmpty() && spec.sections.isEmpty()) return 0;
    static const MockupTokens tokens = MockupTokens::fromPalette(
        QStringLiteral("0F172A"), QStringLiteral("2DD4BF"), QStringLiteral("F5B84C"));
    for (const char* pattern :
         {"dashboard", "login", "listado", "formulario", "detalle", "tienda", "feed", "wizard"}) {
        ComposeInput input;
        input.name = spec.title;
        input.pattern = QString::fromLatin1(pattern);
        input.tokens = tokens;
        if (!spec.sections.isEmpty()) input.entities = spec.sections.front().items;
        input.spec = spec;
        MockupDoc doc = MockupComposer(input, tokens).compose();
        (void)clampMockupTree(doc.root);
    }
    return 0;
}
