/*
 * Works on the task and component lists of the screen's open prompt project: reads them live from
 * the editor's working document and changes them only inside the screen's edit step. Seeding and
 * deriving ask the core for a proposal and leave the document alone until the proposal is
 * accepted. Impact and export work on a snapshot, and their failures land in one error line. The
 * export can outlive the panel's state while its dialog waits, so it watches a token that a reset
 * replaces.
 */
#include "state/build_tasks_state.h"

#include <QSet>
#include <algorithm>

#include "common/json_reader.h"
#include "common/slug.h"
#include "core/vermilux_core.h"
#include "services/ai/ai_exception.h"
#include "services/saved_file.h"
#include "services/vpp_package/vpp.h"
#include "state/prompt_project_view_state.h"

namespace vx::app {
namespace {

const Text kSeedTitle{"Build task seed", "Semilla de tareas de construcción"};
const Text kDeriveTitle{"Components derived from the diagram", "Componentes derivados del diagrama"};
const Text kNothingToSeed{"No processes to seed: define processes in the Processes module.",
                          "No hay procesos que sembrar: defina procesos en el módulo Procesos."};
const Text kNothingToDerive{"No boxes in an architecture or components diagram to derive.",
                            "No hay cajas en un diagrama de arquitectura o componentes que derivar."};
const Text kNewTask{"New task", "Nueva tarea"};
const Text kNewComponent{"New component", "Nuevo componente"};
const Text kTaskErrors{"The task package has errors and was not exported: %1.",
                       "El paquete de la tarea tiene errores y no se exportó: %1."};
const Text kTaskExported{"Task package exported: %1 files · %2",
                         "Paquete de la tarea exportado: %1 archivos · %2"};

using read::member;
using read::textOf;

QString idOf(const Json& task) {
    return textOf(member(task, "id"));
}

// The pointers lead into the working document, so they must not be kept across an edit. Without a
// screen or an open editor the list is empty.
QList<const Json*> rootMaps(PromptProjectViewState* screen, const char* key) {
    if (!screen || !screen->editor()) return {};
    return read::mapsOf(screen->editor()->workingDocument(), key);
}

QString current(const Text& text) {
    return AppLocalizations::of().text(text);
}

}  // namespace

// Peels off one layer per round. With b depending on a, c on b, and x and y on each other, the
// rounds place a, then b, then c; x and y never become ready and are appended last.
QList<const Json*> _ordered(const QList<const Json*>& tasks) {
    QSet<QString> known;
    for (const Json* task : tasks)
        known.insert(idOf(*task));
    QList<const Json*> remaining = tasks;
    QSet<QString> placed;
    QList<const Json*> result;
    while (!remaining.isEmpty()) {
        std::stable_sort(remaining.begin(), remaining.end(),
                         [](const Json* a, const Json* b) { return idOf(*a) < idOf(*b); });
        QList<const Json*> ready;
        for (const Json* task : remaining) {
            bool waiting = false;
            const Json& deps = member(*task, "depends_on");
            if (deps.is_array()) {
                for (const Json& dep : deps) {
                    const QString id = textOf(dep);
                    // A dependency on an id that no task has does not hold the task back;
                    // otherwise it would wait for good.
                    if (known.contains(id) && !placed.contains(id)) waiting = true;
                }
            }
            if (!waiting) ready.append(task);
        }
        // Nothing ready while tasks remain means they sit on a cycle or wait on one, a task naming
        // itself included. Without this exit the loop would never end.
        if (ready.isEmpty()) {
            result += remaining;
            break;
        }
        // Placed ids are added only after the whole pass, so a task whose dependency became ready
        // in this round waits for the next one and the layers stay apart.
        for (const Json* task : ready) {
            result.append(task);
            placed.insert(idOf(*task));
            remaining.removeOne(task);
        }
    }
    return result;
}

QString impactLine(const Json& affected) {
    const Json& via = member(affected, "via");
    const Json& depth = member(affected, "depth");
    // All four values go in through one call, so a "%1" inside an id or a reason is not taken for
    // a place to fill.
    return QStringLiteral("%1 · %2 (vía %3, distancia %4)")
        .arg(textOf(member(affected, "id")), textOf(member(affected, "reason")),
             via.is_null() ? QStringLiteral("—") : textOf(via),
             depth.is_null() ? QStringLiteral("0") : textOf(depth));
}

QList<const Json*> BuildTasksState::_tasks() const {
    return rootMaps(screen_, "tasks");
}

QList<const Json*> BuildTasksState::_components() const {
    return rootMaps(screen_, "components");
}

// Looked up anew at each call because edits may move or remove the task; a selected id that is no
// longer in the document gives null.
const Json* BuildTasksState::selectedTask() const {
    if (!selectedTaskId) return nullptr;
    for (const Json* task : _tasks())
        if (idOf(*task) == *selectedTaskId) return task;
    return nullptr;
}

void BuildTasksState::select(const QString& taskId) {
    selectedTaskId = taskId;
    // The impact shown belongs to the task selected before.
    impact.reset();
}

// The empty reply and the failure both end as nullopt, told apart only by the error line. The
// proposal is returned, not applied; accept does that.
std::optional<BuildProposal> BuildTasksState::_seed() {
    if (!screen_->editor()) return std::nullopt;
    try {
        const QList<Json> tasks = screen_->core()->promptProjectSeedTasks(screen_->editor()->snapshot());
        if (!tasks.isEmpty()) return BuildProposal{QStringLiteral("tasks"), tasks, kSeedTitle};
        error = LocalizedText::of(kNothingToSeed);
    } catch (const AppException& failure) {
        error = LocalizedText::same(failure.toString());
    }
    return std::nullopt;
}

std::optional<BuildProposal> BuildTasksState::_derive() {
    if (!screen_->editor()) return std::nullopt;
    try {
        const QList<Json> components =
            screen_->core()->promptProjectDeriveComponents(screen_->editor()->snapshot());
        if (!components.isEmpty())
            return BuildProposal{QStringLiteral("components"), components, kDeriveTitle};
        error = LocalizedText::of(kNothingToDerive);
    } catch (const AppException& failure) {
        error = LocalizedText::same(failure.toString());
    }
    return std::nullopt;
}

// Replaces the list under the proposal's key in a copy of the document and hands the copy back
// whole. Items already in that list are dropped, not merged, so a selected id may no longer exist
// afterwards.
void BuildTasksState::accept(const BuildProposal& proposal) {
    screen_->_edit([&](PromptProjectEditor& editor) {
        Json document = editor.snapshot();
        Json list = Json::array();
        for (const Json& item : proposal.items)
            list.push_back(item);
        document[proposal.key.toStdString()] = std::move(list);
        editor.replaceDocument(document);
    });
    selectedTaskId.reset();
    impact.reset();
}

void BuildTasksState::newTask() {
    // Filled inside the edit step, which must run the lambda before it returns because the lambda
    // holds this by reference. If the step does not run it, the id stays empty and the selection
    // is left as it was.
    QString id;
    screen_->_edit([&](PromptProjectEditor& editor) {
        Json fields = Json::object();
        fields["title"] = current(kNewTask).toStdString();
        fields["status"] = "planned";
        fields["acceptance"] = Json::array();
        id = textOf(
            member(*editor.addMap(QString(), QStringLiteral("tasks"), fields, QStringLiteral("t")), "id"));
    });
    if (!id.isEmpty()) selectedTaskId = id;
}

void BuildTasksState::addComponent() {
    screen_->_edit([&](PromptProjectEditor& editor) {
        Json fields = Json::object();
        fields["name"] = current(kNewComponent).toStdString();
        fields["kind"] = "module";
        editor.addMap(QString(), QStringLiteral("components"), fields, QStringLiteral("c"));
    });
}

void BuildTasksState::setTaskText(const QString& taskId, const QString& key, const QString& text) {
    screen_->_edit([&](PromptProjectEditor& editor) {
        editor.updateMap(QString(), QStringLiteral("tasks"), taskId, key, text.toStdString());
    });
}

void BuildTasksState::setTaskList(const QString& taskId, const QString& key, const QStringList& values) {
    screen_->_edit([&](PromptProjectEditor& editor) {
        editor.setMapList(QStringLiteral("tasks"), taskId, key, values);
    });
}

void BuildTasksState::deleteTask(const QString& taskId) {
    screen_->_edit(
        [&](PromptProjectEditor& editor) { editor.removeMap(QString(), QStringLiteral("tasks"), taskId); });
    selectedTaskId.reset();
    impact.reset();
}

void BuildTasksState::setComponentText(const QString& componentId, const QString& key, const QString& text) {
    screen_->_edit([&](PromptProjectEditor& editor) {
        editor.updateMap(QString(), QStringLiteral("components"), componentId, key, text.toStdString());
    });
}

void BuildTasksState::removeComponent(const QString& componentId) {
    screen_->_edit([&](PromptProjectEditor& editor) {
        editor.removeMap(QString(), QStringLiteral("components"), componentId);
    });
}

void BuildTasksState::reset() {
    selectedTaskId.reset();
    impact.reset();
    impactTarget.clear();
    exporting = false;
    error.reset();
    // The old token has no other owner, so replacing it expires the weak pointer of an export
    // still waiting on its dialog.
    life_ = std::make_shared<int>(0);
}

void BuildTasksState::_showImpact(const QString& nodeId) {
    if (!screen_->editor()) return;
    try {
        // Assigned only when the core answers: a failure keeps the previous impact together with
        // its own target, so the two still match.
        impact = screen_->core()->promptProjectImpact(screen_->editor()->snapshot(), nodeId);
        impactTarget = nodeId;
        error.reset();
    } catch (const AppException& failure) {
        error = LocalizedText::same(failure.toString());
    }
}

ImpactCard BuildTasksState::impactCard() const {
    ImpactCard card;
    if (!impact) return card;
    // Only a JSON true counts; a missing value or one of another type reads as not known.
    card.known = member(*impact, "known") == Json(true);
    card.target = impactTarget;
    const Json& affected = member(*impact, "affected");
    if (affected.is_array())
        for (const Json& element : affected)
            if (element.is_object()) card.lines.append(impactLine(element));
    return card;
}

// Builds and checks the package before asking for a path, so a package with errors never opens the
// dialog. Only the first error's code is shown. A project name that slugs to nothing gives
// "proyecto-t1" for task t1.
void BuildTasksState::_exportTask(const QString& taskId) {
    // One export at a time: the save dialog waits inside the first.
    if (exporting || !screen_->editor() || !screen_->promptProject()) return;
    exporting = true;
    error.reset();
    const std::weak_ptr<int> alive = life_;
    try {
        const Json document = screen_->editor()->snapshot();
        const QString projectName = screen_->promptProject()->name;
        // A package id folds as the artefact ids do (case only).
        const QString packageId =
            slugOf(projectName, {.fold = SlugFold::caseOnly, .whenEmpty = QStringLiteral("proyecto")}) +
            QLatin1Char('-') + taskId;
        const VppBuild build = Vpp::taskPackage(document, packageId, screen_->_mockupDocumentsFor(document),
                                                projectName, screen_->_schemaFiles(), taskId);
        const VppValidationReport report = Vpp::validate(build.files, screen_->assetLoader());
        const QList<VppFinding> errors = report.errors();
        if (!errors.isEmpty()) {
            error = LocalizedText::filled(kTaskErrors, errors.first().code);
        } else {
            // A task id may hold separators or reserved characters.
            const std::optional<QString> path =
                screen_->_askPackagePath(safeFileName(packageId) + QStringLiteral(".vpp"));
            // Leaves without touching a member: the state may be gone, or reset and already
            // running a newer export whose flag must stay on.
            if (alive.expired()) return;
            // No path means the dialog gave none; the export then ends with neither an error nor a
            // notice.
            if (path) {
                if (const std::optional<LocalizedText> failure =
                        PromptProjectViewState::_writePackage(*path, build.files)) {
                    error = failure;
                } else {
                    const QString count = QString::number(build.files.size());
                    emit screen_->notice(LocalizedText::filled(kTaskExported, count, *path));
                }
            }
        }
    } catch (const std::exception& failure) {
        // The throw may come after the dialog, when the state can already be gone or reset.
        if (alive.expired()) return;
        error = shownFailure(failure);
    }
    exporting = false;
}

}  // namespace vx::app
