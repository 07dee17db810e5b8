// The notes (decisions and risks), agent-instructions and deliverables editors.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/prompt_project_editor.h"
#include "state/prompt_project_view_state.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/module_editors.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

constexpr Text kAddNote{"Add note", "Añadir nota"};
constexpr Text kNoNotes{"No open decisions or risks.", "Sin decisiones abiertas ni riesgos."};
constexpr Text kType{"Type", "Tipo"};
constexpr Text kNoteText{"Text", "Texto"};
constexpr Text kStatus{"Status", "Estado"};
constexpr Text kResolution{"Resolution", "Resolución"};

constexpr Text kAutonomy{"Autonomy", "Autonomía"};
constexpr Text kReadOrder{"Reading order", "Orden de lectura"};
constexpr Text kWorkflow{"Workflow", "Flujo de trabajo"};
constexpr Text kForbidden{"Forbidden", "Prohibido"};
constexpr Text kVerification{"Required verification", "Verificación obligatoria"};
constexpr Text kNotes{"Notes", "Notas"};

constexpr Text kAddDeliverable{"Add deliverable", "Añadir entregable"};
constexpr Text kNoDeliverables{"No deliverables defined.", "Sin entregables definidos."};
constexpr Text kNotesEditorsTitle{"Title", "Título"};
constexpr Text kFormat{"Format", "Formato"};
constexpr Text kContents{"Contents", "Contenidos"};

// These are the values stored in the document, not labels. The fallbacks used by the readers in
// notesEditor(), "question" and "open", are taken from these lists, so that a note without the
// field still matches a chip.
const QStringList kNoteKinds{"decision", "question", "risk", "task"};
const QStringList kNoteStatuses{"open", "resolved"};
// The chosen value is written unchanged into the "autonomy" field of the instructions section.
const QStringList kAutonomies{"guided", "autonomous_with_approval", "autonomous"};

// Makes the function that stores one field of one record. It holds copies of the list name, id and
// key, because it runs long after this call has returned, and it names the record by its id, so it
// keeps no pointer into the document. The value is stored as a JSON string in UTF-8.
EditorContext::Write mapWrite(const QString& list, const QString& id, const char* key) {
    const QString k = QString::fromLatin1(key);
    return [list, id, k](PromptProjectEditor& e, const QString& v) {
        e.updateMap(QString(), list, id, k, Json(v.toStdString()));
    };
}

}  // namespace

// Builds the add button and one card per note. Readers and writers look the note up again by list
// and id each time they run, so they see the current document and not the one the page was built
// from. They hold the context by reference, which must outlive them.
void notesEditor(EditorContext& c, QVBoxLayout* layout) {
    const QString list = QStringLiteral("notes");
    QPushButton* add = button(tx(kAddNote), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-note"));
    // The button is also the connection's context object, so the connection ends with it. The
    // change goes through c.edit(), like the removal below.
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addNote(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    // These pointers are read only while the page is built. Closures that run later get the id
    // instead.
    const QList<const Json*> records = c.records(list);
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoNotes)));
    for (const Json* record : records) {
        const QString id = textOf(record, "id");
        // The card's title is the note's text, or its kind while the text is absent or null: a
        // note with kind "risk" and a null text is titled "risk". It is a function so that the
        // title can follow later edits.
        auto title = [&c, list, id] {
            const Json* note = c.record(list, id);
            if (note && note->contains("text") && !(*note)["text"].is_null()) return textOf(note, "text");
            return textOf(note, "kind");
        };
        // The fields are made by a function handed to the card and not made here, so that function
        // captures the list and id by value and not the loop's record.
        c.card(
            layout, id, title, records.size() == 1,
            [&c, list, id](QVBoxLayout* inner) {
                // A note without a kind is shown as "question". The fallback belongs to the reader
                // only and is not written to the document.
                c.chips(
                    inner, tx(kType),
                    [&c, list, id] { return textOf(c.record(list, id), "kind", QStringLiteral("question")); },
                    kNoteKinds, mapWrite(list, id, "kind"));
                c.text(
                    inner, tx(kNoteText), [&c, list, id] { return textOf(c.record(list, id), "text"); },
                    mapWrite(list, id, "text"), 2);
                c.chips(
                    inner, tx(kStatus),
                    [&c, list, id] { return textOf(c.record(list, id), "status", QStringLiteral("open")); },
                    kNoteStatuses, mapWrite(list, id, "status"));
                // Shown only while resolved; the status is part of the page's shape.
                if (textOf(c.record(list, id), "status", QStringLiteral("open")) ==
                    QLatin1String("resolved")) {
                    // The test above uses the same fallback as the status chips, so a note without
                    // a status counts as open and gets no resolution field.
                    c.text(
                        inner, tx(kResolution),
                        [&c, list, id] { return textOf(c.record(list, id), "resolution"); },
                        mapWrite(list, id, "resolution"));
                }
            },
            [&c, list, id] { c.edit([&](PromptProjectEditor& e) { e.removeMap(QString(), list, id); }); });
    }
}

// Edits one section of the document and not a list of records, so fields are addressed by section
// and key, and there are no cards, ids or removals.
void instructionsEditor(EditorContext& c, QVBoxLayout* layout) {
    const QString section = QStringLiteral("instructions");
    c.chips(
        layout, tx(kAutonomy), [&c] { return textOf(c.at(QStringLiteral("instructions")), "autonomy"); },
        kAutonomies,
        [section](PromptProjectEditor& e, const QString& v) {
            e.setString(section, QStringLiteral("autonomy"), v);
        });
    // Each row gives the key in the section, the label and the name of the anchor by which a
    // finding can reach the field. A null anchor means that the list gets none, as for
    // verification.
    const std::tuple<const char*, Text, const char*> lists[] = {
        {"must_read_order", kReadOrder, "instructions.must_read_order"},
        {"workflow", kWorkflow, "instructions.workflow"},
        {"forbidden", kForbidden, "instructions.forbidden"},
        {"verification", kVerification, nullptr},
    };
    for (const auto& [key, text, anchor] : lists) {
        // A copy that the closures can own. Names from a structured binding cannot be captured by
        // a lambda before C++20.
        const QString k = QString::fromLatin1(key);
        c.list(
            layout, tx(text), [&c, section, k] { return c.editor().stringsAt(section, k); },
            [section, k](PromptProjectEditor& e, const QStringList& v) { e.setStrings(section, k, v); });
        // Works on the piece added last to the layout, so it must follow c.list() directly, before
        // anything else is added.
        if (anchor) c.anchorLast(layout, QString::fromLatin1(anchor));
    }
    c.text(
        layout, tx(kNotes), [&c] { return textOf(c.at(QStringLiteral("instructions")), "notes"); },
        [section](PromptProjectEditor& e, const QString& v) {
            e.setString(section, QStringLiteral("notes"), v);
        },
        2);
}

// Follows the same pattern as notesEditor(): closures keep the list and id and look the record up
// when they run. The card's title is the title field alone, with no fallback.
void deliverablesEditor(EditorContext& c, QVBoxLayout* layout) {
    const QString list = QStringLiteral("deliverables");
    QPushButton* add = button(tx(kAddDeliverable), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-deliverable"));
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addDeliverable(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    const QList<const Json*> records = c.records(list);
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoDeliverables)));
    for (const Json* record : records) {
        const QString id = textOf(record, "id");
        c.card(
            layout, id, [&c, list, id] { return textOf(c.record(list, id), "title"); }, records.size() == 1,
            [&c, list, id](QVBoxLayout* inner) {
                // The three plain text fields differ only in key and label, so one loop builds
                // them in this order.
                const std::pair<const char*, Text> texts[] = {
                    {"title", kNotesEditorsTitle}, {"kind", kType}, {"format", kFormat}};
                for (const auto& [name, text] : texts) {
                    // Copies the pointer out of the structured binding so that the lambda can
                    // capture it. It points to a string literal, which lives as long as the
                    // program.
                    const char* key = name;
                    c.text(
                        inner, tx(text), [&c, list, id, key] { return textOf(c.record(list, id), key); },
                        mapWrite(list, id, key));
                }
                // The contents are read and written as a whole list: every edit hands the complete
                // new list to setMapList().
                c.list(
                    inner, tx(kContents),
                    [&c, list, id] { return c.editor().mapStrings(list, id, QStringLiteral("contents")); },
                    [list, id](PromptProjectEditor& e, const QStringList& v) {
                        e.setMapList(list, id, QStringLiteral("contents"), v);
                    });
            },
            [&c, list, id] { c.edit([&](PromptProjectEditor& e) { e.removeMap(QString(), list, id); }); });
    }
}

}  // namespace vx::app::pp
