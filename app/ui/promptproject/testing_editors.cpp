// The testing and skills editors, with the catalogue picker of the skills.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

#include "model/skill.h"
#include "services/prompt_project_editor.h"
#include "state/app_state.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/module_editors.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

constexpr Text kStrategy{"Strategy", "Estrategia"};
constexpr Text kCoverage{"Expected coverage", "Cobertura esperada"};
constexpr Text kDone{"Definition of done", "Definición de terminado"};
constexpr Text kCases{"Test cases", "Casos de prueba"};
constexpr Text kAddCase{"Add test case", "Añadir caso de prueba"};
constexpr Text kNoCases{"No test cases yet.", "Sin casos de prueba."};
constexpr Text kTitle{"Title", "Título"};
constexpr Text kVerifies{"Verifies (code)", "Verifica (código)"};
constexpr Text kGiven{"Given", "Dado"};
constexpr Text kWhen{"When", "Cuando"};
constexpr Text kThen{"Then", "Entonces"};

constexpr Text kFromCatalog{"Add from catalog", "Añadir del catálogo"};
constexpr Text kDefineNeed{"Define a need", "Definir una necesidad"};
constexpr Text kManage{"Manage catalog", "Gestionar catálogo"};
constexpr Text kNewNeed{"Capability to define", "Capacidad por definir"};
constexpr Text kNoSkills{"No skills declared.", "Sin skills declaradas."};
constexpr Text kLinked{"Linked to the local catalog.", "Vinculada al catálogo del equipo."};
constexpr Text kDeclared{"Declared need; no skill linked yet.",
                         "Necesidad declarada; todavía sin skill vinculada."};
constexpr Text kTestingEditorsName{"Name", "Nombre"};
constexpr Text kPurpose{"Purpose", "Propósito"};
// Labels the "when" field of a skill. The "when" of a test case has its own kWhen, because the
// Spanish wordings differ: "Cuándo" here, "Cuando" there.
constexpr Text kWhenUse{"When to use", "Cuándo"};

constexpr Text kPickerTitle{"Skills for this project", "Skills para este proyecto"};
constexpr Text kSearch{"Search by name or specialty", "Buscar por nombre o especialidad"};
constexpr Text kCancel{"Cancel", "Cancelar"};
constexpr Text kReviewed{"Reviewed", "Revisada"};
constexpr Text kNotReviewed{"Not yet reviewed", "Pendiente de revisión"};
constexpr Text kNoMatch{"No available skills match this search.",
                        "No hay skills disponibles con esa búsqueda."};
// Shown when there was nothing to offer before any search; kNoMatch is for a search that hides
// every offered skill.
constexpr Text kNoneAvailable{
    "No skills are available to add. Open Manage catalog to add or review skills.",
    "No hay skills disponibles para añadir. Abra Gestionar catálogo para incorporar o "
    "revisar skills."};

// The catalogue skills a document may still link: not linked, removed,
// rejected or incompatible.
QList<SkillSummary> offeredSkills(const QList<SkillSummary>& catalogue, const QSet<QString>& linked) {
    QList<SkillSummary> kept;
    for (const SkillSummary& skill : catalogue) {
        // Any one of these marks drops the skill. A validation other than "rejected" passes, so
        // skills still awaiting review are offered too, and the picker labels them kNotReviewed.
        // The catalogue's order is kept.
        if (linked.contains(skill.id) || skill.status == QLatin1String("removed") ||
            skill.validation == QLatin1String("rejected") ||
            skill.licenseCode == QLatin1String("incompatible"))
            continue;
        kept.append(skill);
    }
    return kept;
}

// Runs the picker as a modal dialog and returns the skill clicked, or nothing when it is cancelled
// or closed. The dialog lives on the stack and exec() blocks, so the lambdas below can refer to
// the local variables for as long as they can be called.
std::optional<SkillSummary> pickSkill(QWidget* anchor, const QList<SkillSummary>& kept) {
    QDialog dialog(anchor ? anchor->window() : nullptr);
    dialog.setObjectName(QStringLiteral("pick-project-skill-dialog"));
    dialog.setWindowTitle(tx(kPickerTitle));
    dialog.setStyleSheet(screenStyle() +
                         QStringLiteral("QDialog { background: %1; }").arg(theme::css(theme::kPanel)));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(tx(kPickerTitle), 16, theme::kText, true));
    auto* search = new QLineEdit(&dialog);
    search->setObjectName(QStringLiteral("architecture-skill-search"));
    search->setPlaceholderText(tx(kSearch));
    search->addAction(icon(QStringLiteral("search"), theme::kSecondaryText, 18), QLineEdit::LeadingPosition);
    layout->addWidget(search);
    layout->addSpacing(16);
    // Two pages share the space: the list, and a centred message for when the list has no rows.
    // `refill` decides which one shows.
    auto* stack = new QStackedWidget(&dialog);
    auto* rows = new QListWidget(stack);
    rows->setObjectName(QStringLiteral("pick-project-skill-list"));
    QLabel* empty = label(QString(), 13, theme::kSecondaryText);
    empty->setAlignment(Qt::AlignCenter);
    stack->addWidget(rows);
    stack->addWidget(empty);
    layout->addWidget(stack, 1);
    QPushButton* cancel = button(tx(kCancel), "text");
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    std::optional<SkillSummary> chosen;
    // Rebuilds all rows from `kept` on each change of the search text, and once before the dialog
    // opens.
    auto refill = [&] {
        const QString query = search->text().trimmed().toLower();
        rows->clear();
        for (const SkillSummary& skill : kept) {
            // The query is looked for as one piece of text, without regard to case, in name,
            // description and specialty joined by spaces. For "Qt Widgets", "Desktop forms" and
            // "UI" the query "widgets desk" matches across the join, while "forms qt" does not.
            // Licence and origin are shown in the row but not searched. A query of blanks is
            // trimmed to nothing and keeps every skill.
            const QString haystack =
                (skill.name + QLatin1Char(' ') + skill.description + QLatin1Char(' ') + skill.specialty)
                    .toLower();
            if (!query.isEmpty() && !haystack.contains(query)) continue;
            const QString licence = skill.licenseName.isEmpty() ? skill.licenseCode : skill.licenseName;
            // Four lines: name, description, licence with origin, and review state. The item is
            // made without a parent; addItem() hands it to the list, which deletes it on the next
            // clear().
            auto* item = new QListWidgetItem(
                icon(QStringLiteral("add"), theme::kAccent, 18),
                skill.name + QLatin1Char('\n') + skill.description + QLatin1Char('\n') + licence +
                    QStringLiteral(" · ") + skill.origin + QLatin1Char('\n') +
                    tx(skill.validation == QLatin1String("validated") ? kReviewed : kNotReviewed));
            // The id ties the row to its skill. A row number would not do, as filtering shifts the
            // rows against `kept`: with only the third skill matching, it sits in row 0.
            item->setData(Qt::UserRole, skill.id);
            rows->addItem(item);
        }
        if (rows->count() == 0) {
            empty->setText(tx(kept.isEmpty() ? kNoneAvailable : kNoMatch));
            stack->setCurrentWidget(empty);
        } else {
            stack->setCurrentWidget(rows);
        }
    };
    QObject::connect(search, &QLineEdit::textChanged, &dialog, refill);
    // A single click both chooses and closes; there is no confirm button. `chosen` is set before
    // accept(), so it is ready when exec() returns.
    QObject::connect(rows, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
        const QString id = item->data(Qt::UserRole).toString();
        for (const SkillSummary& skill : kept) {
            if (skill.id == id) chosen = skill;
        }
        dialog.accept();
    });
    // Without this first call the list would stay empty until something is typed.
    refill();
    dialog.resize(640, 420);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return chosen;
}

// Gathers the ids already linked, loads the catalogue, lets the user pick, and adds a need for the
// pick. Cancelling, or a catalogue that fails to load, leaves the document as it was.
void pickProjectSkill(EditorContext& c, QWidget* anchor) {
    PromptProjectViewState& state = c.state();
    // Kept only to be compared after the dialog closes. The dialog runs its own event loop, during
    // which another editor may have taken this one's place.
    const PromptProjectEditor* started = state.editor();
    QSet<QString> linked;
    // A need without a link contributes an empty id, which excludes no catalogue skill that has an
    // id.
    for (const Json* need : c.records(QStringLiteral("skills")))
        linked.insert(textOf(need, "skill_id"));
    QList<SkillSummary> catalogue;
    try {
        catalogue = state.skillCatalogue();
    } catch (const std::exception& error) {
        // No dialog opens.
        state._showFailure(error);
        return;
    }
    QPointer<PromptProjectViewState> alive(&state);
    const std::optional<SkillSummary> chosen = pickSkill(anchor, offeredSkills(catalogue, linked));
    // The order of the tests matters: `state` may be touched only after `alive` has shown that it
    // still exists. A changed editor drops the choice, since the linked ids were gathered from the
    // earlier one.
    if (!chosen || !alive || state.editor() != started) return;
    // Through the screen's state: the page that opened the picker may have
    // been built anew while it was open.
    state._edit([&](PromptProjectEditor& e) {
        // The empty path means the list sits at the top level of the document. Name and
        // description are copied into the need, so editing them on its card changes the document
        // and not the catalogue. "when" starts blank for the user to fill in.
        e.addMap(QString(), QStringLiteral("skills"),
                 Json{{"skill_id", chosen->id.toStdString()},
                      {"name", chosen->name.toStdString()},
                      {"purpose", chosen->description.toStdString()},
                      {"when", ""}},
                 QStringLiteral("s"));
    });
}

}  // namespace

// Lays out the fields, then the test cases. The callbacks keep `c` by reference, so it has to
// outlive the widgets made here. Getters look their value up in the document on every call instead
// of holding it, and setters write through the editor they are given.
void testingEditor(EditorContext& c, QVBoxLayout* layout) {
    const QString section = QStringLiteral("testing");
    c.text(
        layout, tx(kStrategy), [&c] { return textOf(c.at(QStringLiteral("testing")), "strategy"); },
        [section](PromptProjectEditor& e, const QString& v) {
            e.setString(section, QStringLiteral("strategy"), v);
        },
        2);
    // anchorLast() works on what was added to the layout last, so the call must directly follow
    // the widget it names; something added in between would get the anchor instead.
    c.anchorLast(layout, QStringLiteral("testing.strategy"));
    c.text(
        layout, tx(kCoverage), [&c] { return textOf(c.at(QStringLiteral("testing")), "coverage_expected"); },
        [section](PromptProjectEditor& e, const QString& v) {
            e.setString(section, QStringLiteral("coverage_expected"), v);
        });
    c.list(
        layout, tx(kDone),
        [&c, section] { return c.editor().stringsAt(section, QStringLiteral("definition_of_done")); },
        [section](PromptProjectEditor& e, const QStringList& v) {
            e.setStrings(section, QStringLiteral("definition_of_done"), v);
        });
    c.anchorLast(layout, QStringLiteral("testing.definition_of_done"));
    layout->addWidget(sectionTitle(tx(kCases)));
    // The anchor goes on the heading, so a finding about the cases has somewhere to land even when
    // there are none.
    c.anchorLast(layout, QStringLiteral("testing.cases"));
    QPushButton* add = button(tx(kAddCase), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-test-case"));
    QObject::connect(add, &QPushButton::clicked, add,
                     [&c] { c.edit([](PromptProjectEditor& e) { e.addTestCase(); }); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    const QString list = QStringLiteral("testing.cases");
    // These pointers reach into the document and serve only for this build. The callbacks keep the
    // id and look the record up again, because an edit may move or remove what the pointers refer
    // to.
    const QList<const Json*> records = c.records(list);
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoCases)));
    for (const Json* record : records) {
        const QString id = textOf(record, "id");
        // A sole test case asks to start open; with two or more, all ask to start closed.
        c.card(
            layout, id, [&c, list, id] { return textOf(c.record(list, id), "title"); }, records.size() == 1,
            [&c, list, id](QVBoxLayout* inner) {
                // Pairs each field name in the document with its label. The table dies with the
                // builder, but the names are string literals, so the `name` pointer copied into
                // each getter stays valid.
                const std::pair<const char*, Text> texts[] = {{"title", kTitle},
                                                              {"requirement", kVerifies},
                                                              {"given", kGiven},
                                                              {"when", kWhen},
                                                              {"then", kThen}};
                for (const auto& [key, text] : texts) {
                    const QString k = QString::fromLatin1(key);
                    c.text(
                        inner, tx(text),
                        [&c, list, id, name = key] { return textOf(c.record(list, id), name); },
                        [id, k](PromptProjectEditor& e, const QString& v) {
                            // A test case is addressed by path, list and id: the "cases" list
                            // inside "testing".
                            e.updateMap(QStringLiteral("testing"), QStringLiteral("cases"), id, k,
                                        Json(v.toStdString()));
                        });
                }
            },
            [&c, id] {
                c.edit([&](PromptProjectEditor& e) {
                    e.removeMap(QStringLiteral("testing"), QStringLiteral("cases"), id);
                });
            });
    }
}

// Puts the three buttons above the cards. A need can come from the catalogue, already linked, or
// be defined by hand without a link; both kinds end up in the same "skills" list and get the same
// card.
void skillsEditor(EditorContext& c, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QPushButton* catalog = button(tx(kFromCatalog), "filled", QStringLiteral("extension"));
    catalog->setObjectName(QStringLiteral("architecture-add-catalog-skill"));
    QObject::connect(catalog, &QPushButton::clicked, catalog,
                     [&c, catalog] { pickProjectSkill(c, catalog); });
    QPushButton* define = button(tx(kDefineNeed), "outlined", QStringLiteral("add"));
    define->setObjectName(QStringLiteral("define-skill-need"));
    QObject::connect(define, &QPushButton::clicked, define, [&c] {
        // Read at the click, so the placeholder name is stored in the language in use at that
        // moment and stays in the document as ordinary text.
        const QString name = tx(kNewNeed);
        c.edit([&](PromptProjectEditor& e) { e.addSkill(name); });
    });
    QPushButton* manage = button(tx(kManage), "text");
    manage->setObjectName(QStringLiteral("architecture-open-skills"));
    QObject::connect(manage, &QPushButton::clicked, manage,
                     [&c] { c.state().app()->setView(AppView::skills); });
    row->addWidget(catalog);
    row->addWidget(define);
    row->addWidget(manage);
    row->addStretch(1);
    layout->addLayout(row);
    const QString list = QStringLiteral("skills");
    const QList<const Json*> records = c.records(list);
    if (records.isEmpty()) layout->addWidget(muted(tx(kNoSkills)));
    for (const Json* record : records) {
        const QString id = textOf(record, "id");
        c.card(
            layout, id, [&c, list, id] { return textOf(c.record(list, id), "name"); }, records.size() == 1,
            [&c, list, id](QVBoxLayout* inner) {
                // An empty "skill_id" is what marks a need as declared only. The note is chosen
                // when the card's content is built.
                inner->addWidget(
                    muted(tx(textOf(c.record(list, id), "skill_id").isEmpty() ? kDeclared : kLinked)));
                // The number is passed on as the line count of the field, so only the purpose gets
                // two lines.
                const std::tuple<const char*, Text, int> texts[] = {
                    {"name", kTestingEditorsName, 1}, {"purpose", kPurpose, 2}, {"when", kWhenUse, 1}};
                for (const auto& [key, text, lines] : texts) {
                    const QString k = QString::fromLatin1(key);
                    c.text(
                        inner, tx(text),
                        [&c, list, id, name = key] { return textOf(c.record(list, id), name); },
                        [list, id, k](PromptProjectEditor& e, const QString& v) {
                            // The path is empty because "skills" is a top-level list, unlike the
                            // test cases, which lie inside "testing".
                            e.updateMap(QString(), list, id, k, Json(v.toStdString()));
                        },
                        lines);
                }
            },
            [&c, list, id] { c.edit([&](PromptProjectEditor& e) { e.removeMap(QString(), list, id); }); });
    }
}

}  // namespace vx::app::pp
