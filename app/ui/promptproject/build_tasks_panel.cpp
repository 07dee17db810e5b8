/*
 * Builds the editing page for the tasks and components of the working document and keeps it in
 * step with that document. The constructor and sync() share one path: shape() sums up what the
 * widgets depend on, and rebuild() replaces the whole content when that summary differs from the
 * one stored at the last build. Field edits go through the closures handed to EditorContext, which
 * receive the PromptProjectEditor to write with. Selection, proposals, impact, export, adding and
 * deleting go to BuildTasksState instead, and each such handler ends in changed_() so that the
 * owner can bring the page up to date.
 */
#include "ui/promptproject/build_tasks_panel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "services/prompt_project_editor.h"
#include "state/build_tasks_state.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

constexpr Text kSeed{"Generate task seed", "Generar semilla de tareas"};
constexpr Text kDerive{"Derive components from diagram", "Derivar componentes del diagrama"};
constexpr Text kNewTask{"New task", "Nueva tarea"};
constexpr Text kNoTasks{
    "No build tasks yet. Generate the seed from the processes and refine it: each task exports as a "
    "VPP package an agent can execute.",
    "Sin tareas de construcción. Genere la semilla desde los procesos y refínela: cada tarea se "
    "exporta como un paquete VPP que un agente puede ejecutar."};
constexpr Text kComponentsTitle{"Components", "Componentes"};
constexpr Text kNoComponents{
    "No components. Derive them from the architecture diagram boxes or add them manually.",
    "Sin componentes. Derívelos de las cajas del diagrama de arquitectura o añádalos a mano."};
constexpr Text kAddComponent{"Add component", "Añadir componente"};
// Starts with its own separator because it is appended to the id and status of a row: a planned
// task T2 with three dependencies reads "T2 · planned · 3 dep(s)".
constexpr Text kDeps{" · {} dep(s)", " · {} dep(s)"};
constexpr Text kBuildTasksPanelTitle{"Title", "Título"};
constexpr Text kObjective{"Objective", "Objetivo"};
constexpr Text kBuildTasksPanelDescription{"Description", "Descripción"};
constexpr Text kBuildTasksPanelStatus{"Status", "Estado"};
constexpr Text kImpact{"Impact of this task", "Impacto de esta tarea"};
constexpr Text kExport{"Export task .vpp", "Exportar .vpp de la tarea"};
constexpr Text kDelete{"Delete", "Eliminar"};
constexpr Text kBuildTasksPanelName{"Name", "Nombre"};
constexpr Text kKind{"Kind", "Tipo"};
constexpr Text kLayer{"Layer", "Capa"};
// The placeholders are filled in order, the target first and then the number of affected elements;
// a translation has to keep that order.
constexpr Text kImpactKnown{"Impact of «{}»: {} affected element(s)",
                            "Impacto de «{}»: {} elemento(s) afectado(s)"};
constexpr Text kImpactSafe{"Nothing depends on it: changing it is safe.",
                           "Ningún elemento depende de él: cambiarlo es seguro."};
constexpr Text kImpactUnknown{"«{}» does not exist in the blueprint graph.",
                              "«{}» no existe en el grafo del plano."};
constexpr Text kProposalText{
    "Deterministic proposal from the core. Review it: accepting replaces the current list and "
    "stays a draft until you save.",
    "Propuesta determinista del núcleo. Revísela: al aceptar reemplaza la lista actual y queda "
    "como borrador hasta que usted guarde."};
constexpr Text kCancel{"Cancel", "Cancelar"};
constexpr Text kAccept{"Accept proposal", "Aceptar propuesta"};

// These are the values written to the document, in the order the status chips offer them. A value
// added here needs an entry in statusLabel() too, or it is shown in its raw form.
const QStringList kStatuses{"planned", "ready", "in_build", "delivered", "verified", "rejected"};
const QStringList kKinds{"service", "module", "ui", "database", "integration", "job"};

// Gives nothing for a status outside the map, which leaves the fallback to the caller. The map
// holds both languages and the choice between them is made at each call, so the static map need
// not be rebuilt for another language.
std::optional<QString> statusLabel(const QString& status) {
    static const QMap<QString, Text> labels{
        {"planned", {"planned", "planificada"}},       {"ready", {"ready", "lista"}},
        {"in_build", {"in build", "en construcción"}}, {"delivered", {"delivered", "entregada"}},
        {"verified", {"verified", "verificada"}},      {"rejected", {"rejected", "rechazada"}}};
    auto it = labels.find(status);
    if (it == labels.end()) return std::nullopt;
    return tx(it.value());
}

// A document may carry a status the map does not know; the row then shows that value as it stands
// rather than a blank.
QString shownStatus(const QString& status) {
    return statusLabel(status).value_or(status);
}

// A clickable frame. The callback is a plain std::function, so the class needs no signal of its
// own and no Q_OBJECT in this source file.
class TaskRow : public QFrame {
public:
    std::function<void()> onClick;

protected:
    // The callback runs before the base class handler and usually leads to a rebuild that discards
    // this very row. The call after it still has a live object only because rebuild() uses
    // deleteLater() and does not delete the old content at once.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick) onClick();
        QFrame::mouseReleaseEvent(event);
    }
};

}  // namespace

// The context is created with a reference to the registry, so anchors_ has to be initialised
// first, as the member order in the header ensures; on destruction the context goes before the
// registry. The layout must exist before rebuild(), which adds the content to it.
BuildTasksPanel::BuildTasksPanel(PromptProjectViewState& state, BuildTasksState& panel,
                                 std::function<void()> changed, QWidget* parent)
    : QWidget(parent),
      state_(state),
      panel_(panel),
      changed_(std::move(changed)),
      anchors_(std::make_unique<AnchorRegistry>()),
      context_(std::make_unique<EditorContext>(state, *anchors_)) {
    setObjectName(QStringLiteral("build-panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Defined here and not in the header, where AnchorRegistry and EditorContext are only declared:
// unique_ptr needs the complete types to delete them.
BuildTasksPanel::~BuildTasksPanel() = default;

// Whatever rebuild() draws without a sync callback has to leave a trace in this string, or it goes
// stale on screen. The editor is dereferenced unchecked, so the state must have one whenever the
// panel is built or synced.
QString BuildTasksPanel::shape() const {
    QString shape =
        documentShape(Json{{"t", state_.editor()->workingDocument().value("tasks", Json::array())},
                           {"c", state_.editor()->workingDocument().value("components", Json::array())}});
    // The control character stands for no selection, which keeps that case apart from a selected
    // task whose id is empty.
    shape += QStringLiteral("|") + panel_.selectedTaskId.value_or(QStringLiteral("\x01"));
    shape +=
        QStringLiteral("|") + (panel_.impact ? QString::fromStdString(panel_.impact->dump()) : QString());
    shape += QStringLiteral("|") + (panel_.error ? panel_.error->en : QString());
    // The rows show the dependencies and the warning of a task without
    // acceptance; their titles follow at each sync.
    for (const Json* task : panel_.ordered())
        shape += QString::number(stringsOf(task, "depends_on").size()) + QLatin1Char(';') +
                 QString::number(stringsOf(task, "acceptance").isEmpty());
    // Each task adds its dependency count and a 0 or 1 for missing acceptance criteria: two
    // dependencies and no criteria add "2;1", no dependencies and some criteria add "0;0". Going
    // from no criterion to one therefore changes the shape and removes the warning icon.
    return shape;
}

// When the shape is unchanged the widgets stay and only re-read their values, so a field being
// typed in is not replaced under the user.
void BuildTasksPanel::sync() {
    if (shape() != shape_) {
        rebuild();
        return;
    }
    context_->sync();
}

// Runs the seed or the derivation, shows the result in a modal dialog and applies it only on
// acceptance. The proposal is taken or refused as a whole: the list in the dialog is for reading
// and offers no choice by item.
void BuildTasksPanel::proposal(bool seed) {
    std::optional<BuildProposal> proposal = seed ? panel_._seed() : panel_._derive();
    // Without a proposal there is nothing to show, but changed_() still runs so that whatever the
    // attempt left in the panel's state, such as an error, reaches the screen.
    if (!proposal) {
        changed_();
        return;
    }
    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("build-proposal-dialog"));
    dialog.setWindowTitle(tx(proposal->title));
    dialog.setStyleSheet(screenStyle() +
                         QStringLiteral("QDialog { background: %1; }").arg(theme::css(theme::kPanel)));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(tx(proposal->title), 16, theme::kText, true));
    layout->addWidget(label(tx(kProposalText), 12.5, theme::kSecondaryText));
    auto* items = new QListWidget(&dialog);
    for (const Json& item : proposal->items) {
        // One dialog serves both kinds of proposal, so the heading falls back from title to name
        // and then to id. An item with neither title nor name shows its id on both lines.
        QString title = textOf(item, "title");
        if (title.isEmpty()) title = textOf(item, "name");
        if (title.isEmpty()) title = textOf(item, "id");
        items->addItem(title + QLatin1Char('\n') + textOf(item, "id"));
    }
    layout->addWidget(items, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = button(tx(kCancel), "text");
    QPushButton* accept = button(tx(kAccept), "filled");
    accept->setObjectName(QStringLiteral("build-proposal-apply"));
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    dialog.resize(520, 420);
    // exec() blocks until the dialog closes, which is why the dialog can live on the stack.
    // Cancelling skips accept(), yet changed_() follows in both cases.
    if (dialog.exec() == QDialog::Accepted) panel_.accept(*proposal);
    changed_();
}

// Builds all content anew from the document and the panel's state. It often runs inside a click
// handler of a widget it is about to replace.
void BuildTasksPanel::rebuild() {
    // Stored before building, so that the next sync() compares against the state these widgets
    // were made from.
    shape_ = shape();
    // The fields and callbacks of the previous build are cleared before its widgets go; the code
    // below registers new ones.
    context_->clear();
    anchors_->clear();
    if (content_) {
        // Hidden at once so that old and new content are never seen together, but deleted later,
        // because the button or row whose handler led here may belong to it.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    EditorContext& c = *context_;

    auto* buttons = new QHBoxLayout;
    QPushButton* seed = button(tx(kSeed), "outlined", QStringLiteral("auto_awesome"));
    seed->setObjectName(QStringLiteral("build-seed"));
    QPushButton* derive = button(tx(kDerive), "outlined", QStringLiteral("account_tree"));
    derive->setObjectName(QStringLiteral("build-derive"));
    QPushButton* add = button(tx(kNewTask), "outlined", QStringLiteral("add"));
    add->setObjectName(QStringLiteral("build-add-task"));
    connect(seed, &QPushButton::clicked, this, [this] { proposal(true); });
    connect(derive, &QPushButton::clicked, this, [this] { proposal(false); });
    connect(add, &QPushButton::clicked, this, [this] {
        panel_.newTask();
        changed_();
    });
    buttons->addWidget(seed);
    buttons->addWidget(derive);
    buttons->addWidget(add);
    buttons->addStretch(1);
    column->addLayout(buttons);
    if (panel_.error) {
        QLabel* error = label(panel_.error->in(AppLocalizations::of()), 12.5, theme::kError);
        error->setObjectName(QStringLiteral("build-error"));
        column->addWidget(error);
    }

    // The pointers serve only while this method runs. Closures that run later capture the id and
    // look the record up again, so they read the document as it is then.
    const QList<const Json*> tasks = panel_.ordered();
    if (tasks.isEmpty()) column->addWidget(muted(tx(kNoTasks)));
    for (const Json* task : tasks) {
        const QString id = textOf(task, "id");
        // With no selection the optional is tested first and no row is marked, not even one with
        // an empty id.
        const bool selected = panel_.selectedTaskId && *panel_.selectedTaskId == id;
        auto* row = new TaskRow;
        row->setObjectName(QStringLiteral("build-task-") + id);
        row->setCursor(Qt::PointingHandCursor);
        // Selected by a property, not the object name: a task id may hold
        // characters a style selector cannot (":", "/").
        row->setProperty("taskRow", true);
        row->setStyleSheet(
            QStringLiteral(
                "QFrame[taskRow=\"true\"] { background: %1; border: 1px solid %2; border-radius: 8px; }")
                .arg(selected ? rgba(theme::kAccent, 0.12) : theme::css(theme::kPanel),
                     selected ? theme::css(theme::kAccent) : theme::css(theme::kDivider)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        auto* texts = new QVBoxLayout;
        // Reads the title through the context at each call and falls back to the id, so clearing
        // the title in the inspector leaves the row with a visible name.
        auto rowTitle = [&c, id] {
            const QString title = textOf(c.record(QStringLiteral("tasks"), id), "title");
            return title.isEmpty() ? id : title;
        };
        QLabel* titleLabel = label(rowTitle(), 13, theme::kText, true);
        texts->addWidget(titleLabel);
        // The sync callback belongs to the context while the label belongs to the content, so the
        // callback checks that the label still exists. Updating the text here lets the row follow
        // the title field without a rebuild, and the comparison avoids setting an unchanged text.
        QPointer<QLabel> guard(titleLabel);
        c.onSync([guard, rowTitle] {
            if (guard && guard->text() != rowTitle()) guard->setText(rowTitle());
        });
        // A task without a status counts as planned, the same default the status chips of the
        // inspector use.
        QString sub =
            id + QStringLiteral(" · ") + shownStatus(textOf(task, "status", QStringLiteral("planned")));
        const int deps = int(stringsOf(task, "depends_on").size());
        if (deps >= 1) sub += fill(tx(kDeps), {QString::number(deps)});
        texts->addWidget(label(sub, 11.5, theme::kSecondaryText));
        line->addLayout(texts, 1);
        // Marks a task that has no acceptance criteria yet; shape() records the same condition, so
        // the icon comes and goes by a rebuild.
        if (stringsOf(task, "acceptance").isEmpty()) {
            auto* warning = new QLabel;
            warning->setPixmap(iconPixmap(QStringLiteral("warning_amber"), theme::kAmber, 18));
            warning->setObjectName(QStringLiteral("build-task-warning"));
            line->addWidget(warning);
        }
        row->onClick = [this, id] {
            panel_.select(id);
            changed_();
        };
        column->addWidget(row);
    }

    // The inspector appears only while a task is selected. Its fields are bound to the id of that
    // task, and choosing another row changes the shape and so builds a new inspector.
    if (const Json* task = panel_.selectedTask()) {
        const QString id = textOf(task, "id");
        auto* inspector = new QFrame;
        inspector->setObjectName(QStringLiteral("build-inspector"));
        inspector->setProperty("role", QStringLiteral("card"));
        auto* inner = new QVBoxLayout(inspector);
        inner->setContentsMargins(12, 10, 12, 10);
        const QString list = QStringLiteral("tasks");
        // Makes a setter for one text field of this task: write("status") gives a closure that,
        // called with "ready", stores that string under "status". List name, id and key are
        // captured by copy, because the setter runs long after this method has returned.
        auto write = [list, id](const char* key) {
            const QString k = QString::fromLatin1(key);
            return [list, id, k](PromptProjectEditor& e, const QString& v) {
                e.updateMap(QString(), list, id, k, Json(v.toStdString()));
            };
        };
        // The number is the line count handed to the text field: one for the title, two for the
        // longer texts.
        const std::tuple<const char*, Text, int> texts[] = {{"title", kBuildTasksPanelTitle, 1},
                                                            {"objective", kObjective, 2},
                                                            {"description", kBuildTasksPanelDescription, 2}};
        for (const auto& [key, text, lines] : texts) {
            // A named copy: not every compiler of the tree captures a structured binding.
            const char* const field = key;
            c.text(
                inner, tx(text), [&c, list, id, field] { return textOf(c.record(list, id), field); },
                write(field), lines);
        }
        // Passing statusLabel shows translated captions while the setter still writes the
        // untranslated value from kStatuses.
        c.chips(
            inner, tx(kBuildTasksPanelStatus),
            [&c, list, id] { return textOf(c.record(list, id), "status", QStringLiteral("planned")); },
            kStatuses, write("status"), statusLabel);
        // Each pair is the key of a string list in the task and its caption. These fields share
        // one editor below, so another list of strings needs only another entry here.
        const std::pair<const char*, Text> lists[] = {
            {"requirements", {"Requirements covered (FR-001)", "Requerimientos que cubre (FR-001)"}},
            {"depends_on", {"Depends on (task ids)", "Depende de (ids de tarea)"}},
            {"tests", {"Required tests (case ids)", "Pruebas exigidas (ids de caso)"}},
            {"files", {"Files it touches", "Archivos que toca"}},
            {"acceptance", {"Acceptance criteria", "Criterios de aceptación"}},
            {"instructions", {"Instructions", "Instrucciones"}},
            {"constraints", {"Constraints", "Restricciones"}},
            {"evidence", {"Expected evidence", "Evidencia esperada"}},
            {"links",
             {"References (process:id, entity:name, component:id)",
              "Referencias (process:id, entity:nombre, component:id)"}},
        };
        for (const auto& [key, text] : lists) {
            // Copied into a QString for the closures, for the same reason as the named copy above:
            // a structured binding is not captured directly. The setter receives the complete list
            // and replaces the stored one, rather than changing single entries.
            const QString k = QString::fromLatin1(key);
            c.list(
                inner, tx(text), [&c, list, id, k] { return c.editor().mapStrings(list, id, k); },
                [list, id, k](PromptProjectEditor& e, const QStringList& v) { e.setMapList(list, id, k, v); },
                Family::panel);
        }
        auto* actions = new QHBoxLayout;
        QPushButton* impact = button(tx(kImpact), "outlined", QStringLiteral("hub"));
        impact->setObjectName(QStringLiteral("build-task-impact"));
        QPushButton* exportTask = button(tx(kExport), "outlined", QStringLiteral("ios_share"));
        exportTask->setObjectName(QStringLiteral("build-task-export"));
        // A rebuild during a running export creates a new button, which has to start disabled as
        // well.
        exportTask->setEnabled(!panel_.exporting);
        QPushButton* remove = button(tx(kDelete), "text", QStringLiteral("delete_outline"));
        remove->setObjectName(QStringLiteral("build-task-delete"));
        // The graph is asked for the task under a prefixed name: a task with the id T3 is looked
        // up as "task:T3".
        connect(impact, &QPushButton::clicked, this, [this, id] {
            panel_._showImpact(QStringLiteral("task:") + id);
            changed_();
        });
        // The export can let other events run while its dialog is open, so the panel may be
        // rebuilt or destroyed before the call returns. The button is tracked separately from the
        // panel because a rebuild replaces it while the panel lives on.
        QPointer<QPushButton> exportButton(exportTask);
        connect(exportTask, &QPushButton::clicked, this, [this, id, exportButton] {
            // Disabled while its save dialog is open.
            exportButton->setEnabled(false);
            QPointer<BuildTasksPanel> self(this);
            panel_._exportTask(id);
            // Nothing of the panel may be touched once it is gone, changed_ included, since that
            // is a member too.
            if (!self) return;
            // shape() does not include the exporting flag, so a sync would not enable this button
            // again; it has to be done by hand.
            if (exportButton) exportButton->setEnabled(!panel_.exporting);
            changed_();
        });
        connect(remove, &QPushButton::clicked, this, [this, id] {
            panel_.deleteTask(id);
            changed_();
        });
        actions->addWidget(impact);
        actions->addWidget(exportTask);
        actions->addWidget(remove);
        actions->addStretch(1);
        inner->addLayout(actions);
        column->addWidget(inspector);
    }

    // Drawn from the stored result and not from the selection, so the card stays for as long as
    // the state holds an impact, whichever task is selected.
    if (panel_.impact) {
        const ImpactCard card = panel_.impactCard();
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("build-impact-result"));
        box->setProperty("role", QStringLiteral("card"));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 10, 12, 10);
        // The heading tells the two outcomes apart: a known target is named with its count, an
        // unknown one only by its name, because a count of zero would read as a real answer.
        inner->addWidget(label(card.known
                                   ? fill(tx(kImpactKnown), {card.target, QString::number(card.lines.size())})
                                   : fill(tx(kImpactUnknown), {card.target}),
                               13, theme::kText, true));
        // Restricted to known targets: an empty list means that nothing depends on the element
        // only if the element was found in the graph.
        if (card.known && card.lines.isEmpty()) inner->addWidget(muted(tx(kImpactSafe)));
        for (const QString& line : card.lines)
            inner->addWidget(label(line, 12, theme::kSecondaryText));
        column->addWidget(box);
    }

    column->addSpacing(8);
    column->addWidget(sectionTitle(tx(kComponentsTitle)));
    const QList<const Json*> components = panel_._components();
    if (components.isEmpty()) column->addWidget(muted(tx(kNoComponents)));
    // Components have no selection or inspector; each card holds its own fields, bound by
    // component id in the same way as those of a task.
    for (const Json* component : components) {
        const QString id = textOf(component, "id");
        const QString list = QStringLiteral("components");
        auto* card = new QFrame;
        card->setProperty("role", QStringLiteral("card"));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 8, 12, 8);
        auto* nameRow = new QHBoxLayout;
        auto* nameBox = new QVBoxLayout;
        c.text(
            nameBox, tx(kBuildTasksPanelName), [&c, list, id] { return textOf(c.record(list, id), "name"); },
            [list, id](PromptProjectEditor& e, const QString& v) {
                e.updateMap(QString(), list, id, QStringLiteral("name"), Json(v.toStdString()));
            });
        nameRow->addLayout(nameBox, 1);
        QToolButton* remove =
            iconButton(QStringLiteral("delete_outline"), tx(kDelete), theme::kSecondaryText);
        remove->setObjectName(QStringLiteral("build-component-delete"));
        // Removal uses the id captured at build time and not a position, so it still finds its
        // component if the order has changed since.
        connect(remove, &QToolButton::clicked, this, [this, id] {
            panel_.removeComponent(id);
            changed_();
        });
        nameRow->addWidget(remove, 0, Qt::AlignBottom);
        inner->addLayout(nameRow);
        // No label function is passed here, unlike for the status. A component without a kind
        // shows as "module", but the document is written only when a chip is chosen.
        c.chips(
            inner, tx(kKind),
            [&c, list, id] { return textOf(c.record(list, id), "kind", QStringLiteral("module")); }, kKinds,
            [list, id](PromptProjectEditor& e, const QString& v) {
                e.updateMap(QString(), list, id, QStringLiteral("kind"), Json(v.toStdString()));
            });
        c.text(
            inner, tx(kLayer), [&c, list, id] { return textOf(c.record(list, id), "layer"); },
            [list, id](PromptProjectEditor& e, const QString& v) {
                e.updateMap(QString(), list, id, QStringLiteral("layer"), Json(v.toStdString()));
            });
        // The interfaces are shown for reading only and taken straight from the record, without a
        // sync callback, so this text is renewed only by a rebuild.
        QStringList apis;
        if (component->contains("apis") && (*component)["apis"].is_array()) {
            for (const Json& api : (*component)["apis"]) {
                // Entries that are not objects are skipped. In the others a missing method or path
                // becomes a question mark: an entry with only the path "/orders" and the summary
                // "List" reads "? /orders · List".
                if (!api.is_object()) continue;
                apis.append(textOf(api, "method", QStringLiteral("?")) + QLatin1Char(' ') +
                            textOf(api, "path", QStringLiteral("?")) + QStringLiteral(" · ") +
                            textOf(api, "summary"));
            }
        }
        if (!apis.isEmpty()) inner->addWidget(muted(apis.join(QLatin1Char('\n'))));
        column->addWidget(card);
    }
    QPushButton* addComponent = button(tx(kAddComponent), "outlined", QStringLiteral("add"));
    addComponent->setObjectName(QStringLiteral("build-add-component"));
    connect(addComponent, &QPushButton::clicked, this, [this] {
        panel_.addComponent();
        changed_();
    });
    column->addWidget(addComponent, 0, Qt::AlignLeft);
}

}  // namespace vx::app::pp
