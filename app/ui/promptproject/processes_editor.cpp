// The processes editor: a card per process and, under it, its pseudocode
// block, whose typed text stays pending until it is applied.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/prompt_project_editor.h"
#include "state/prompt_project_view_state.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/module_editors.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

constexpr Text kAddProcess{"Add process", "Añadir proceso"};
constexpr Text kNoProcesses{"No processes yet. The agent implements the pseudocode.",
                            "Sin procesos. El pseudocódigo es lo que el agente implementa."};
constexpr Text kProcessesEditorName{"Name", "Nombre"};
constexpr Text kSummary{"Summary", "Resumen"};
constexpr Text kTrigger{"Trigger", "Disparador"};
constexpr Text kErrors{"Expected errors", "Errores previstos"};
constexpr Text kLinks{"Traceability (requirement:FR-001, entity:clientes)",
                      "Trazabilidad (requirement:FR-001, entity:clientes)"};

// The message left by a failed apply for this process, looked up by its id; nullopt when the map
// holds no entry for it.
std::optional<QString> errorOf(const PromptProjectViewState& state, const QString& id) {
    auto it = state.pseudocodeErrors().find(id);
    if (it == state.pseudocodeErrors().end()) return std::nullopt;
    return it.value();
}

// The block's text without pending text is the rendered program; it is
// rendered again only when the stored program changed.
struct RenderedProgram {
    // The program as dumped JSON text, kept only to be compared with the next dump, so a sync with
    // no change costs one dump and one string comparison.
    std::string program;
    std::optional<PseudocodeBlock> block;
};

// Builds the card first and the pseudocode block below it. The callbacks hold the list name and
// the id and look the record up on each call, so no pointer into the document outlives an edit.
// They hold the context by reference, so it must live as long as the row.
void processRow(EditorContext& c, QVBoxLayout* layout, const QString& list, const QString& id, bool single) {
    c.card(
        layout, id, [&c, list, id] { return textOf(c.record(list, id), "name"); }, single,
        [&c, list, id](QVBoxLayout* inner) {
            const std::pair<const char*, Text> texts[] = {
                {"name", kProcessesEditorName}, {"summary", kSummary}, {"trigger", kTrigger}};
            for (const auto& [key, text] : texts)
                c.recordText(inner, list, id, tx(text), key);
            const std::pair<const char*, Text> lists[] = {{"errors", kErrors}, {"links", kLinks}};
            for (const auto& [key, text] : lists) {
                const QString k = QString::fromLatin1(key);
                c.list(
                    inner, tx(text), [&c, list, id, k] { return c.editor().mapStrings(list, id, k); },
                    [list, id, k](PromptProjectEditor& e, const QStringList& v) {
                        // The whole list is written back under its key, not the one entry that was
                        // changed.
                        e.setMapList(list, id, k, v);
                    });
                c.anchorLast(inner, QStringLiteral("process-") + id + QLatin1Char('-') + k);
            }
        },
        [&c, id] { c.state()._removeProcess(id); });

    PromptProjectViewState* state = &c.state();
    auto rendered = std::make_shared<RenderedProgram>();
    // The text the block should show now. The cache sits behind a shared pointer because this
    // closure is copied into the sync callback below, and both copies must see the same last
    // rendering.
    auto shown = [state, id, rendered]() -> PseudocodeBlock {
        auto pending = state->pendingPseudocode().find(id);
        // Typed text that is not applied yet wins over the stored program, so a sync cannot
        // overwrite what the user is writing.
        if (pending != state->pendingPseudocode().end()) return PseudocodeBlock{pending.value(), true, {}};
        const std::string program = state->editor()->processProgram(id).dump();
        if (!rendered->block || program != rendered->program) {
            rendered->program = program;
            rendered->block = state->_pseudocodeBlock(id);
        }
        return *rendered->block;
    };
    // The compile message of an apply, else why the stored program cannot be shown.
    auto error = [state, id](const PseudocodeBlock& block) {
        // An apply error comes first: with both present, the user reads about the text just
        // submitted and not about the older render failure.
        std::optional<QString> message = errorOf(*state, id);
        return message ? message : block.renderFailure;
    };
    const PseudocodeBlock first = shown();
    auto* block = new PseudoEditor(
        first.text, [state, id](const QString& text) { state->_setPendingPseudocode(id, text); },
        [state, id](const QString& text) { state->_applyPseudocode(id, text); }, error(first));
    block->setObjectName(QStringLiteral("pseudo-") + id);
    layout->addWidget(c.anchor(QStringLiteral("pseudo-") + id, block));
    // The callback can still be registered after the row's widgets are deleted, so it holds the
    // block weakly and does nothing once it is gone.
    QPointer<PseudoEditor> guard(block);
    c.onSync([guard, shown, error] {
        if (!guard) return;
        // Computed once per sync, so the text and the error passed on belong to the same block.
        const PseudocodeBlock now = shown();
        guard->sync(now.text, error(now));
    });
    layout->addSpacing(10);
}

}  // namespace

// Lays out the add button, a muted line when the list is empty, and one row per process in
// document order.
void processesEditor(EditorContext& c, QVBoxLayout* layout) {
    const QString list = QStringLiteral("processes");
    QPushButton* add = button(tx(kAddProcess), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-process"));
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addProcess(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    const QList<const Json*> records = c.records(list);
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoProcesses)));
    // True for exactly one process. It is worked out here once and handed to the card and to the
    // choice of whether the row starts open.
    const bool single = records.size() == 1;
    for (const Json* record : records) {
        // Only the id is taken from the record; the row builder captures that copy, so it may run
        // later without touching this pointer.
        const QString id = textOf(record, "id");
        // The card and its pseudocode block are one row: the block's program
        // is rendered only when the row is built.
        c.row(layout, id, c.opensAtFirst(id, single),
              [&c, list, id, single](QVBoxLayout* row) { processRow(c, row, list, id, single); });
    }
}

}  // namespace vx::app::pp
