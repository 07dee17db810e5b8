// libFuzzer target over the re-imported plan file and what the design
// document editor does with any document it takes: local field ids, the
// snapshot, the three-way rebase and the readable diff.
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/core_exception.h"
#include "services/ai/ai_json_read.h"
#include "services/planning_diff.h"
#include "services/prompt_project_editor.h"

using namespace vx::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.isValidUtf8()) return 0;
    Json document;
    try {
        document = parseJsonText(bytes.toByteArray());
    } catch (const FormatError&) {
        return 0;
    }
    if (!document.is_object()) return 0;
    PromptProjectEditor editor(document);
    const Json snapshot = editor.snapshot();
    if (!diffPromptProjects(snapshot, snapshot, QStringLiteral("es")).isEmpty()) std::abort();
    // No change on either side: the merge gives the newer document back.
    PromptProjectEditor unchanged(snapshot);
    unchanged.rebaseDocument(snapshot, document);
    if (!PromptProjectEditor::same(unchanged.snapshot(), PromptProjectEditor(document).snapshot()))
        std::abort();
    // A local edit merged with itself as the newer side holds.
    editor.setString(QStringLiteral("identity"), QStringLiteral("name"), QStringLiteral("x"));
    try {
        editor.rebaseDocument(snapshot, snapshot);
    } catch (const StateError&) {
        std::abort();
    }
    diffPromptProjects(snapshot, editor.snapshot(), QStringLiteral("en"));
    return 0;
}
