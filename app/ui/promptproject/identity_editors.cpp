// The identity, requirements and contexts editors.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/prompt_project_editor.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/theme.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/module_editors.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

// Each pair holds the English wording first and the Spanish second. Where a text has a {} place,
// both wordings need it, because fill puts the value in after tx has turned the pair into the
// shown text.
constexpr Text kIdentityEditorsName{"Name", "Nombre"};
constexpr Text kIdentityEditorsDescription{"Description", "Descripción"};
constexpr Text kProblem{"Problem it solves", "Problema que resuelve"};
constexpr Text kUsers{"Target users", "Usuarios destinatarios"};
constexpr Text kScope{"Scope", "Alcance"};
constexpr Text kOutOfScope{"Out of scope", "Fuera de alcance"};
constexpr Text kVision{"Vision", "Visión"};
constexpr Text kGoals{"Goals", "Objetivos"};
constexpr Text kMetrics{"Success metrics", "Indicadores de éxito"};
constexpr Text kScopeGroup{"Users and scope", "Usuarios y alcance"};
constexpr Text kGoalsGroup{"Vision and goals", "Visión y objetivos"};

constexpr Text kAddRequirement{"Add requirement", "Añadir requerimiento"};
constexpr Text kNoRequirements{"No requirements yet.", "Sin requerimientos todavía."};
constexpr Text kCode{"Code", "Código"};
constexpr Text kIdentityEditorsTitle{"Title", "Título"};
constexpr Text kIdentityEditorsType{"Type", "Tipo"};
constexpr Text kIdentityEditorsStatus{"Status", "Estado"};
constexpr Text kStatement{"Statement", "Enunciado"};
constexpr Text kAcceptance{"Acceptance criteria", "Criterios de aceptación"};
constexpr Text kReqLinks{"References (entity:customers, process:id)",
                         "Referencias (entity:clientes, process:id)"};
constexpr Text kImpactButton{"What does changing this requirement affect?",
                             "¿Qué afecta cambiar este requerimiento?"};
constexpr Text kImpactTitle{"Impact of {}", "Impacto de {}"};
constexpr Text kImpactSome{"{} element(s) would be affected. Review them before saving the change:",
                           "{} elemento(s) se verían afectados. Revíselos antes de guardar el cambio:"};
constexpr Text kImpactNone{"Nothing depends on this requirement: changing it is safe.",
                           "Ningún elemento depende de este requerimiento: cambiarlo es seguro."};
constexpr Text kUnderstood{"Understood", "Entendido"};

constexpr Text kAddContext{"Add context", "Añadir contexto"};
constexpr Text kNoContexts{"No contexts yet. Add what the agent needs to know about the business.",
                           "Sin contextos. Añade lo que el agente debe saber del negocio."};
constexpr Text kSummary{"Summary", "Resumen"};
constexpr Text kSource{"Source", "Procedencia"};

// These strings are data as well as choices: recordChips hands them to the chips and writes the
// picked one into the record's "kind". Changing a spelling here would leave records already
// holding the old one with a value that is no longer in the list. The fallback "functional" used
// below has to stay among them.
const QStringList kRequirementKinds{"functional", "non_functional", "business_rule", "user_story",
                                    "use_case",   "validation",     "exception",     "permission"};
const QStringList kRequirementStatuses{"draft", "approved", "rejected"};
// Stored under "kind" in a context record, so the spelling without accents is part of the data.
// "negocio" is the fallback of the contexts editor and must remain in the list.
const QStringList kContextKinds{"empresarial", "operativo",   "negocio",   "tecnologico",
                                "legal",       "integracion", "referencia"};

// Binds one text field to a key of the "identity" object. The getter reads the object again on
// each call instead of keeping a value, and the setter goes through the project editor. Both
// outlive this call: c is held by reference and must live as long as the field, and key is held as
// a bare pointer, so pass a string literal.
void identityText(EditorContext& c, QVBoxLayout* layout, const Text& label, const char* key, int lines,
                  const char* anchor) {
    const QString k = QString::fromLatin1(key);
    c.text(
        layout, tx(label), [&c, key] { return textOf(c.at(QStringLiteral("identity")), key); },
        [k](PromptProjectEditor& e, const QString& v) { e.setString(QStringLiteral("identity"), k, v); },
        lines);
    // The anchor goes to the piece added last, so this has to follow the text call directly, with
    // nothing else added to the layout in between. A null anchor leaves the field without one, as
    // for the description.
    if (anchor) c.anchorLast(layout, QString::fromLatin1(anchor));
}

// The counterpart of identityText for keys that hold several strings. Reading goes through
// stringsAt and writing through setStrings, which is given the whole new list rather than the one
// entry that changed.
void identityList(EditorContext& c, QVBoxLayout* layout, const Text& label, const char* key,
                  const char* anchor) {
    const QString k = QString::fromLatin1(key);
    c.list(
        layout, tx(label), [&c, k] { return c.editor().stringsAt(QStringLiteral("identity"), k); },
        [k](PromptProjectEditor& e, const QStringList& v) {
            e.setStrings(QStringLiteral("identity"), k, v);
        });
    if (anchor) c.anchorLast(layout, QString::fromLatin1(anchor));
}

// A text key of one record of a root list, written with updateMap.
void recordText(EditorContext& c, QVBoxLayout* layout, const QString& list, const QString& id,
                const Text& label, const char* key, int lines = 1) {
    c.recordText(layout, list, id, tx(label), key, lines);
}

// Binds a choice to a text key of one record. The record is looked up by list and id at each read,
// so no pointer to it is kept across edits that may move or remove it. The fallback is what the
// getter answers when the key has no text; showing it does not write it to the record.
void recordChips(EditorContext& c, QVBoxLayout* layout, const QString& list, const QString& id,
                 const Text& label, const char* key, const QStringList& values, const QString& fallback) {
    const QString k = QString::fromLatin1(key);
    c.chips(
        layout, tx(label),
        [&c, list, id, key, fallback] { return textOf(c.record(list, id), key, fallback); }, values,
        [list, id, k](PromptProjectEditor& e, const QString& v) {
            // toStdString gives UTF-8, which is the encoding the JSON string needs.
            e.updateMap(QString(), list, id, k, Json(v.toStdString()));
        });
}

// Like recordChips, this keeps the list name and the id instead of a record pointer, so it goes on
// finding the right record after others are added or removed. The setter passes the complete list
// of strings.
void recordList(EditorContext& c, QVBoxLayout* layout, const QString& list, const QString& id,
                const Text& label, const char* key) {
    const QString k = QString::fromLatin1(key);
    c.list(
        layout, tx(label), [&c, list, id, k] { return c.editor().mapStrings(list, id, k); },
        [list, id, k](PromptProjectEditor& e, const QStringList& v) { e.setMapList(list, id, k, v); });
}

// Shows the result of an impact check and returns once the dialog is closed. The dialog lives on
// the stack, which works because exec blocks; the widgets put in its layout become its children
// and go with it.
void showImpact(QWidget* anchor, const RequirementImpact& impact) {
    // The parent is the top-level window of the anchor, not the anchor itself, so the dialog is
    // modal to the whole window and is placed over it. Without an anchor it has no parent.
    QDialog dialog(anchor ? anchor->window() : nullptr);
    dialog.setObjectName(QStringLiteral("requirement-impact-dialog"));
    dialog.setWindowTitle(fill(tx(kImpactTitle), {impact.key}));
    dialog.setStyleSheet(screenStyle() +
                         QStringLiteral("QDialog { background: %1; }").arg(theme::css(theme::kPanel)));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(fill(tx(kImpactTitle), {impact.key}), 16, theme::kText, true));
    // With no lines there is a single sentence and no list. With three, the sentence starts with
    // "3 element(s)" and the list below holds those three lines.
    if (impact.lines.isEmpty()) {
        layout->addWidget(label(tx(kImpactNone), 13, theme::kText));
    } else {
        layout->addWidget(
            label(fill(tx(kImpactSome), {QString::number(impact.lines.size())}), 13, theme::kText));
        auto* lines = new QListWidget(&dialog);
        lines->setObjectName(QStringLiteral("requirement-impact-lines"));
        lines->addItems(impact.lines);
        layout->addWidget(lines);
    }
    QPushButton* ok = button(tx(kUnderstood), "filled");
    ok->setObjectName(QStringLiteral("requirement-impact-ok"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The height follows the same case as above: 160 is enough for the one sentence, 360 leaves
    // room for the list.
    dialog.resize(520, impact.lines.isEmpty() ? 160 : 360);
    dialog.exec();
}

}  // namespace

// The first three fields stand directly on the page, the rest in two titled groups. Each group's
// builder captures just the context by reference and adds to the layout it is given, so it does
// not depend on this function still running. The anchor strings are the names by which a field can
// be found from elsewhere, so renaming one breaks whatever points to it.
void identityEditor(EditorContext& c, QVBoxLayout* layout) {
    identityText(c, layout, kIdentityEditorsName, "name", 1, "identity.name");
    identityText(c, layout, kIdentityEditorsDescription, "description", 2, nullptr);
    identityText(c, layout, kProblem, "problem", 2, "identity.problem");
    c.details(layout, QStringLiteral("identity-scope"), tx(kScopeGroup), [&c](QVBoxLayout* inner) {
        identityList(c, inner, kUsers, "users", "identity.users");
        identityList(c, inner, kScope, "scope", "identity.scope");
        identityList(c, inner, kOutOfScope, "out_of_scope", "identity.out_of_scope");
    });
    c.details(layout, QStringLiteral("identity-goals"), tx(kGoalsGroup), [&c](QVBoxLayout* inner) {
        identityText(c, inner, kVision, "vision", 2, "identity.vision");
        identityList(c, inner, kGoals, "goals", nullptr);
        identityList(c, inner, kMetrics, "success_metrics", "identity.success_metrics");
    });
}

// Builds the add button and then one card per requirement. The list name and the id are copied
// into the callbacks, since these run after the function has returned and its locals are gone.
void requirementsEditor(EditorContext& c, QVBoxLayout* layout) {
    const QString list = QStringLiteral("requirements");
    QPushButton* add = button(tx(kAddRequirement), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-requirement"));
    // The button is also the context object of the connection, so the callback is dropped together
    // with the button when the page is built anew.
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addRequirement(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    const QList<const Json*> records = c.records(list);
    // The hint stands in for the cards: with no records the loop below does not run.
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoRequirements)));
    // The record pointers are used just to read the ids during the build. Callbacks that run later
    // look the record up again by id.
    for (const Json* record : records) {
        const QString id = textOf(record, "id");
        // A function rather than a string, so that the title can be read again after an edit. Code
        // "R1" and title "Login" give "R1 · Login"; without a code it becomes "— · Login".
        auto title = [&c, list, id] {
            const Json* r = c.record(list, id);
            return textOf(r, "code", QStringLiteral("—")) + QStringLiteral(" · ") + textOf(r, "title");
        };
        c.card(
            layout, id, title, records.size() == 1,
            [&c, list, id](QVBoxLayout* inner) {
                recordText(c, inner, list, id, kCode, "code");
                recordText(c, inner, list, id, kIdentityEditorsTitle, "title");
                recordChips(c, inner, list, id, kIdentityEditorsType, "kind", kRequirementKinds,
                            QStringLiteral("functional"));
                recordChips(c, inner, list, id, kIdentityEditorsStatus, "status", kRequirementStatuses,
                            QStringLiteral("draft"));
                recordText(c, inner, list, id, kStatement, "statement", 2);
                // For the id "r1" this gives "requirement-r1-statement". LazyRows::buildFor
                // recognises a row by its id between two hyphens, here "-r1-", so the id must stay
                // in the middle of the name. Like the other anchors, it has to follow its field at
                // once.
                c.anchorLast(inner, QStringLiteral("requirement-") + id + QStringLiteral("-statement"));
                recordList(c, inner, list, id, kAcceptance, "acceptance");
                c.anchorLast(inner, QStringLiteral("requirement-") + id + QStringLiteral("-acceptance"));
                recordList(c, inner, list, id, kReqLinks, "links");
                c.anchorLast(inner, QStringLiteral("requirement-") + id + QStringLiteral("-links"));
                QPushButton* impact = button(tx(kImpactButton), "outlined", QStringLiteral("hub"));
                impact->setObjectName(QStringLiteral("requirement-impact-") + id);
                // The record is fetched at click time, so the check sees the current draft and not
                // the state at the time the card was built.
                QObject::connect(impact, &QPushButton::clicked, impact, [&c, list, id, impact] {
                    const Json* r = c.record(list, id);
                    // The record may have gone since the button was made; then there is nothing to
                    // check.
                    if (!r) return;
                    // A copy, so the check works on a value of its own and not through a pointer
                    // into the draft.
                    const Json record = *r;
                    // An empty result opens no dialog. That differs from a result without lines,
                    // for which the dialog says that nothing depends on the requirement.
                    if (std::optional<RequirementImpact> result = c.state()._requirementImpact(record))
                        showImpact(impact, *result);
                });
                inner->addWidget(impact, 0, Qt::AlignLeft);
            },
            [&c, list, id] { c.edit([&](PromptProjectEditor& e) { e.removeMap(QString(), list, id); }); });
    }
}

// Follows the pattern of requirementsEditor with fewer fields: the fields set no anchors of their
// own, and there is no impact check. Removal goes through removeMap with the same list name and id
// that the fields use.
void contextsEditor(EditorContext& c, QVBoxLayout* layout) {
    const QString list = QStringLiteral("contexts");
    QPushButton* add = button(tx(kAddContext), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-context"));
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addContext(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    const QList<const Json*> records = c.records(list);
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoContexts)));
    for (const Json* record : records) {
        const QString id = textOf(record, "id");
        // The title is read again by id here too. The flag after it is true when this is the
        // list's single record.
        c.card(
            layout, id, [&c, list, id] { return textOf(c.record(list, id), "title"); }, records.size() == 1,
            [&c, list, id](QVBoxLayout* inner) {
                recordText(c, inner, list, id, kIdentityEditorsTitle, "title");
                recordChips(c, inner, list, id, kIdentityEditorsType, "kind", kContextKinds,
                            QStringLiteral("negocio"));
                recordText(c, inner, list, id, kSummary, "summary", 3);
                recordText(c, inner, list, id, kSource, "source_note");
            },
            [&c, list, id] { c.edit([&](PromptProjectEditor& e) { e.removeMap(QString(), list, id); }); });
    }
}

}  // namespace vx::app::pp
