// The architecture (with the technology decisions) and data-model editors.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "services/prompt_project_editor.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/theme.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/module_editors.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

// Describes one row of the tables below. key names the member under "architecture" in the project
// JSON and, for the text fields, also ends the anchor name. It must point to text that lasts as
// long as the program, such as a literal, because the getter in architectureText keeps the raw
// pointer.
struct ArchitectureField {
    const char* key;
    Text label;
};

// Shown directly at the top of the page, in table order.
const ArchitectureField kTop[] = {
    {"platform", {"Platform", "Plataforma"}},
    {"language", {"Language", "Lenguaje"}},
    {"framework", {"Framework", "Framework"}},
};
// Built inside the collapsible technical group, through the same architectureText as kTop, so a
// row can move between the two tables without changing how it is stored.
const ArchitectureField kTechnical[] = {
    {"style", {"Architecture style", "Estilo de arquitectura"}},
    {"database", {"Database", "Base de datos"}},
    {"data_access", {"Data access", "Acceso a datos"}},
    {"api_style", {"API", "API"}},
    {"auth", {"Authentication", "Autenticación"}},
    {"infrastructure", {"Infrastructure", "Infraestructura"}},
    {"hosting", {"Hosting", "Hosting"}},
    {"deploy_strategy", {"Deployment", "Despliegue"}},
};
// These values are lists of strings, read with stringsAt and written with setStrings. A key moved
// to or from the text tables would be read and written in a different form.
const ArchitectureField kLists[] = {
    {"external_services", {"External services", "Servicios externos"}},
    {"dependencies", {"Dependencies", "Dependencias"}},
    {"environments", {"Environments", "Entornos"}},
};

// In each pair the English text comes first and the Spanish second. tx is called while the widgets
// are being built, not here.
constexpr Text kTechnicalGroup{"Data, security and deployment", "Datos, seguridad y despliegue"};
constexpr Text kDecisions{"Technology decisions", "Decisiones tecnológicas"};
constexpr Text kAddDecision{"Add decision", "Añadir decisión"};
constexpr Text kNoDecisions{"No decisions recorded.", "Sin decisiones registradas."};
constexpr Text kTopic{"Topic", "Tema"};
constexpr Text kChoice{"Choice", "Elección"};
constexpr Text kRationale{"Rationale", "Por qué"};
constexpr Text kStatus{"Status", "Estado"};

constexpr Text kAddEntity{"Add entity", "Añadir entidad"};
constexpr Text kNoEntities{"No entities yet. The SQL schema is generated from these.",
                           "Sin entidades. El esquema SQL se genera de aquí."};
constexpr Text kName{"Name", "Nombre"};
constexpr Text kDescription{"Description", "Descripción"};
constexpr Text kFields{"Fields", "Campos"};
constexpr Text kField{"Field", "Campo"};
constexpr Text kType{"Type", "Tipo"};
constexpr Text kKey{"Key", "Clave"};
constexpr Text kReference{"Reference (entity.field)", "Referencia (entidad.campo)"};
constexpr Text kArchitectureEditorsRemove{"Remove", "Quitar"};

// The chosen word is written into the decision's "status". "proposed" is also the default in the
// status getter below, so it has to stay in this list.
const QStringList kDecisionStatuses{"proposed", "accepted", "rejected"};
// Two of these words are used again in fieldsEditor: "none" is the default for a field without a
// key, and "foreign" brings up the reference input. Change them in both places.
const QStringList kFieldKeys{"none", "primary", "foreign", "unique"};
// Dotted path for reading through records and record. The edits name the two parts separately, as
// "data_model" and "entities", so a rename has to touch both forms.
const QString kEntities = QStringLiteral("data_model.entities");

// Adds one text input bound to a member of "architecture". For the key "platform" it reads and
// writes architecture → platform and sets the anchor "architecture.platform". The getter holds the
// context by reference, so the context must outlive the inputs.
void architectureText(EditorContext& c, QVBoxLayout* layout, const ArchitectureField& field) {
    const char* key = field.key;
    const QString k = QString::fromLatin1(key);
    c.text(
        layout, tx(field.label), [&c, key] { return textOf(c.at(QStringLiteral("architecture")), key); },
        [k](PromptProjectEditor& e, const QString& v) { e.setString(QStringLiteral("architecture"), k, v); });
    // Has to follow the text call directly: it receives only the layout and a name, so the item
    // added last is the one that gets the anchor.
    c.anchorLast(layout, QStringLiteral("architecture.") + k);
}

// Looks a field up by the two ids, scanning the entity's fields in order; with duplicate ids the
// first match wins. Gives nullptr when the entity, its "fields" array or the field is gone. The
// pointer leads into the project's JSON, so use it at once and don't keep it across an edit. The
// getters below call this each time for that reason.
const Json* fieldOf(EditorContext& c, const QString& entityId, const QString& fieldId) {
    const Json* entity = c.record(kEntities, entityId);
    // contains has to come before the subscript, since a const Json can't add a missing key and
    // must not be indexed with one.
    if (!entity || !entity->contains("fields") || !(*entity)["fields"].is_array()) return nullptr;
    for (const Json& field : (*entity)["fields"]) {
        if (field.is_object() && textOf(field, "id") == fieldId) return &field;
    }
    return nullptr;
}

// Builds the field list of one entity: a header with the add button, then a card per field. The
// rows match the fields present at the time of the call; a field added or removed later shows up
// only when the list is built again. Controls keep the ids, not pointers, and find their field
// anew on each read.
void fieldsEditor(EditorContext& c, QVBoxLayout* layout, const QString& entityId) {
    // One widget wraps the header and all rows, so they enter the layout as a single item and the
    // anchor set at the end belongs to the whole list.
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addWidget(label(tx(kFields), 12, theme::kSecondaryText, true), 1);
    QPushButton* add = button(tx(kField), "text", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-field"));
    // The button is also the context object, so the connection ends with it. The entity id is
    // copied because the click comes long after this function has returned.
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c, entityId] { c.edit([&](PromptProjectEditor& e) { e.addField(entityId); }); });
    header->addWidget(add);
    column->addLayout(header);
    const Json* entity = c.record(kEntities, entityId);
    // Without an entity or a "fields" array only the header and its add button are shown.
    if (entity && entity->contains("fields") && (*entity)["fields"].is_array()) {
        for (const Json& field : (*entity)["fields"]) {
            // Entries that aren't objects have no id to edit by; fieldOf passes over them too.
            if (!field.is_object()) continue;
            const QString fieldId = textOf(field, "id");
            auto* row = new QFrame;
            row->setProperty("role", QStringLiteral("card"));
            auto* rowColumn = new QVBoxLayout(row);
            rowColumn->setContentsMargins(8, 6, 8, 6);
            auto* line = new QHBoxLayout;
            auto* nameBox = new QVBoxLayout;
            auto* typeBox = new QVBoxLayout;
            auto* keyBox = new QVBoxLayout;
            // Makes the setter for one member of this field. write("data_type") returns a function
            // that calls updateField with both ids, "data_type" and the new value as a JSON
            // string. Everything it needs is copied, so it outlives this loop pass.
            auto write = [entityId, fieldId](const char* key) {
                const QString k = QString::fromLatin1(key);
                return [entityId, fieldId, k](PromptProjectEditor& e, const QString& v) {
                    e.updateField(entityId, fieldId, k, Json(v.toStdString()));
                };
            };
            c.text(
                nameBox, tx(kName),
                [&c, entityId, fieldId] { return textOf(fieldOf(c, entityId, fieldId), "name"); },
                write("name"), 1, true);
            c.text(
                typeBox, tx(kType),
                [&c, entityId, fieldId] { return textOf(fieldOf(c, entityId, fieldId), "data_type"); },
                write("data_type"), 1, true);
            c.dropdown(
                keyBox, tx(kKey),
                [&c, entityId, fieldId] {
                    // The default is an entry of kFieldKeys, so a field with no stored key still
                    // matches a choice in the dropdown.
                    return textOf(fieldOf(c, entityId, fieldId), "key", QStringLiteral("none"));
                },
                kFieldKeys, write("key"));
            // The stretch factors 3, 2 and 2 share out the row: of 700 free pixels the name gets
            // about 300, the type and the key about 200 each. The remove button has factor 0 and
            // keeps its own width.
            line->addLayout(nameBox, 3);
            line->addLayout(typeBox, 2);
            line->addLayout(keyBox, 2);
            QToolButton* remove =
                iconButton(QStringLiteral("close"), tx(kArchitectureEditorsRemove), theme::kSecondaryText);
            remove->setObjectName(QStringLiteral("field-remove"));
            QObject::connect(remove, &QToolButton::clicked, remove, [&c, entityId, fieldId] {
                c.edit([&](PromptProjectEditor& e) { e.removeField(entityId, fieldId); });
            });
            line->addWidget(remove, 0, Qt::AlignBottom);
            rowColumn->addLayout(line);
            // Tests the key as it was when the row was built, so the reference input appears or
            // goes with the next build, not at the moment the dropdown changes.
            if (textOf(field, "key") == QLatin1String("foreign")) {
                c.text(
                    rowColumn, tx(kReference),
                    [&c, entityId, fieldId] { return textOf(fieldOf(c, entityId, fieldId), "references"); },
                    write("references"), 1, true);
            }
            column->addWidget(row);
        }
    }
    layout->addWidget(block);
    c.anchorLast(layout, QStringLiteral("entity-") + entityId + QStringLiteral("-fields"));
}

}  // namespace

void architectureEditor(EditorContext& c, QVBoxLayout* layout) {
    for (const ArchitectureField& field : kTop)
        architectureText(c, layout, field);
    // The builder captures only the context and reads tables that live as long as the program, so
    // it doesn't depend on this call's locals whenever it runs.
    c.details(layout, QStringLiteral("architecture-technical"), tx(kTechnicalGroup),
              [&c](QVBoxLayout* inner) {
                  for (const ArchitectureField& field : kTechnical)
                      architectureText(c, inner, field);
                  for (const ArchitectureField& field : kLists) {
                      const QString k = QString::fromLatin1(field.key);
                      c.list(
                          inner, tx(field.label),
                          [&c, k] { return c.editor().stringsAt(QStringLiteral("architecture"), k); },
                          [k](PromptProjectEditor& e, const QStringList& v) {
                              e.setStrings(QStringLiteral("architecture"), k, v);
                          });
                  }
              });
    layout->addSpacing(12);
    layout->addWidget(sectionTitle(tx(kDecisions)));
    c.anchorLast(layout, QStringLiteral("architecture.decisions"));
    QPushButton* add = button(tx(kAddDecision), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-decision"));
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addDecision(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    // Decisions sit at the top level of the project, so the edits below pass an empty parent name
    // together with this list name, while entities pass "data_model".
    const QString list = QStringLiteral("decisions");
    // The record pointers serve only to read the ids during this loop. The callbacks look the
    // record up by id again, because an edit may move or remove it.
    const QList<const Json*> records = c.records(list);
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoDecisions)));
    for (const Json* record : records) {
        const QString id = textOf(record, "id");
        // The flag after the title getter is true only for a lone record: with one decision it is
        // true, with two it is false for both.
        c.card(
            layout, id, [&c, list, id] { return textOf(c.record(list, id), "topic"); }, records.size() == 1,
            [&c, list, id](QVBoxLayout* inner) {
                const std::pair<const char*, Text> texts[] = {{"topic", kTopic}, {"choice", kChoice}};
                for (const auto& [key, text] : texts)
                    c.recordText(inner, list, id, tx(text), key);
                c.text(
                    inner, tx(kRationale), [&c, list, id] { return textOf(c.record(list, id), "rationale"); },
                    [list, id](PromptProjectEditor& e, const QString& v) {
                        e.updateMap(QString(), list, id, QStringLiteral("rationale"), Json(v.toStdString()));
                    },
                    2);
                c.chips(
                    inner, tx(kStatus),
                    [&c, list, id] {
                        return textOf(c.record(list, id), "status", QStringLiteral("proposed"));
                    },
                    kDecisionStatuses,
                    [list, id](PromptProjectEditor& e, const QString& v) {
                        e.updateMap(QString(), list, id, QStringLiteral("status"), Json(v.toStdString()));
                    });
            },
            [&c, list, id] { c.edit([&](PromptProjectEditor& e) { e.removeMap(QString(), list, id); }); });
    }
}

// Builds the add button and one card per entity, each with name, description and the field list.
// As with decisions, callbacks carry the entity id and fetch the record again on each read.
void dataEditor(EditorContext& c, QVBoxLayout* layout) {
    QPushButton* add = button(tx(kAddEntity), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-entity"));
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addEntity(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    const QList<const Json*> records = c.records(kEntities);
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoEntities)));
    for (const Json* record : records) {
        const QString id = textOf(record, "id");
        c.card(
            layout, id, [&c, id] { return textOf(c.record(kEntities, id), "name"); }, records.size() == 1,
            [&c, id](QVBoxLayout* inner) {
                const std::pair<const char*, Text> texts[] = {{"name", kName}, {"description", kDescription}};
                for (const auto& [key, text] : texts) {
                    // A named copy: not every compiler of the tree captures a structured binding.
                    const char* const field = key;
                    const QString k = QString::fromLatin1(key);
                    // The getter keeps the raw key pointer, which stays valid after the local
                    // array is gone because it points to a literal. The setter takes its own
                    // QString copy.
                    c.text(
                        inner, tx(text), [&c, id, field] { return textOf(c.record(kEntities, id), field); },
                        [id, k](PromptProjectEditor& e, const QString& v) {
                            e.updateMap(QStringLiteral("data_model"), QStringLiteral("entities"), id, k,
                                        Json(v.toStdString()));
                        });
                }
                // Runs inside the card's builder, so the field rows are made together with the
                // card's other inputs and sit below them.
                fieldsEditor(c, inner, id);
            },
            [&c, id] {
                c.edit([&](PromptProjectEditor& e) {
                    e.removeMap(QStringLiteral("data_model"), QStringLiteral("entities"), id);
                });
            });
    }
}

}  // namespace vx::app::pp
