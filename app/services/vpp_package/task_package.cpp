// One build task packaged alone: the full package cut down to the task's
// artefacts and what they depend on, with a manifest that agrees with the cut.
#include <QHash>
#include <QSet>
#include <stdexcept>

#include "services/vpp_package/vpp.h"

namespace vx::app {

using namespace vpp;

// Builds the complete package for the "ai-agent" profile, then keeps the part that one build task
// needs. Paths drive the cut: a selection starts from the task's artefacts and a fixed set of
// files, grows along the manifest's dependencies, and then decides which files, artefact entries
// and mockup or test index entries stay. Relations are filtered against the narrowed index and
// pending elements against the listed ids. The manifest comes last because it describes and hashes
// the finished files. An unknown task id throws std::invalid_argument.
VppBuild Vpp::taskPackage(const Json& document, const QString& id, const Json& mockupDocuments,
                          const QString& name,
                          const std::optional<std::vector<std::pair<QString, QString>>>& schemaFiles,
                          const QString& taskId, const std::optional<QDateTime>& now) {
    VppBuildOptions options;
    options.mockupDocuments = mockupDocuments;
    options.schemaFiles = schemaFiles;
    options.now = now;
    const VppBuild full = build(document, id, name, QStringLiteral("ai-agent"), options);
    const VppAgentContext context = agentContext(document, name);
    // Points into context.tasks, so context has to stay alive and unchanged until the last use of
    // task below.
    const VppAgentTask* task = nullptr;
    for (const VppAgentTask& t : context.tasks) {
        if (t.id == taskId) {
            task = &t;
            break;
        }
    }
    if (!task)
        throw std::invalid_argument(
            (QStringLiteral("La tarea «") + taskId + QStringLiteral("» no existe en el plan de construcción"))
                .toStdString());

    const std::vector<Json> artifacts = mapItems(full.manifest, "artifacts");
    // Holds pointers into artifacts, which must therefore not be resized or reassigned while this
    // map is in use.
    QHash<QString, const Json*> byPath;
    for (const Json& a : artifacts)
        byPath.insert(textForm(member(a, "path")), &a);

    QStringList selection;
    QSet<QString> selected;
    // Returns true only the first time a path is seen. The list keeps the order of selection and
    // the set answers membership; both change only here, so they stay in step.
    auto select = [&](const QString& path) {
        if (selected.contains(path)) return false;
        selected.insert(path);
        selection << path;
        return true;
    };
    for (const QString& path : task->artifacts) {
        if (full.files.contains(path)) select(path);
    }
    const QString taskFile = QStringLiteral("05-agents/tasks/") + task->fileName + QStringLiteral(".md");
    // These paths are selected without asking whether the full package has them; one that has no
    // file is dropped in the copy loop below.
    for (const QString& path :
         {QStringLiteral("01-intent/vision.md"), QStringLiteral("02-requirements/functional.yaml"),
          QStringLiteral("02-requirements/acceptance-criteria.yaml"),
          QStringLiteral("03-blueprint/architecture.json"), QStringLiteral("03-blueprint/data-model.json"),
          QStringLiteral("03-blueprint/workflows.json"), QStringLiteral("05-agents/AGENTS.md"), taskFile,
          QStringLiteral("07-validation/test-plan.yaml")})
        select(path);

    // Close the selection under artefact dependencies.
    QStringList work = selection;
    // Each path enters the work list at most once, because select refuses a second time, so
    // circular dependencies end too: with A needing B and B needing A, B is added from A, and A is
    // then refused.
    while (!work.isEmpty()) {
        const QString path = work.takeLast();
        const Json* artifact = byPath.value(path);
        if (!artifact) continue;
        const Json* deps = member(*artifact, "depends_on");
        if (!deps || !deps->is_array()) continue;
        for (const Json& d : *deps) {
            const QString wanted = textForm(d);
            // Dependencies name artefact ids while the selection holds paths, so each id is looked
            // up in the manifest and the first match gives the path. An id without a match adds
            // nothing.
            for (const Json& a : artifacts) {
                if (textForm(member(a, "id")) != wanted) continue;
                const QString depPath = textForm(member(a, "path"));
                if (select(depPath)) work << depPath;
                break;
            }
        }
    }

    const QString planPath = QStringLiteral("05-agents/build-plan.md");
    VppBuild out;
    for (const QString& path : selection) {
        if (const QString* content = full.files.find(path)) out.files.set(path, *content);
    }
    // Schemas are copied whatever the task selected.
    for (const auto& [path, content] : full.files.entries()) {
        if (path.startsWith(QLatin1String("schemas/"))) out.files.set(path, content);
    }
    const QString plan =
        context.generalContext + QStringLiteral("\n---\n\n") + context.agentsText +
        QStringLiteral("\n---\n\n## Plan de construcción (tarea ") + task->id + QStringLiteral(")\n\n1. ") +
        task->id + QStringLiteral(" · ") + task->title + QStringLiteral("\n\n## Tarea\n\n- [") + task->id +
        QStringLiteral("](tasks/") + task->fileName + QStringLiteral(".md) · ") + task->title +
        QStringLiteral(" · depende de: ") +
        (task->dependsOn.isEmpty() ? QStringLiteral("—") : task->dependsOn.join(QStringLiteral(", "))) +
        QLatin1Char('\n');
    // Written after the copy loop, so that this plan for one task replaces the full plan if a
    // dependency had brought it in.
    out.files.set(planPath, plan);
    // Selected only now, after the dependency walk, so that the plan's own dependencies are not
    // pulled in, yet before the listing below, which would otherwise leave out its manifest entry.
    select(planPath);

    Json listed = Json::array();
    QSet<QString> listedIds;
    for (const Json& a : artifacts) {
        const QString path = textForm(member(a, "path"));
        if (!selected.contains(path)) continue;
        Json copy = a;
        if (path == planPath) {
            copy["description"] =
                (QStringLiteral("Contexto general e instrucciones maestras, acotados a la tarea ") + task->id)
                    .toStdString();
            // The copied digest belongs to the full plan; without a new one checkPackage would
            // report artifact.hash_mismatch for this file.
            copy["sha256"] = sha256Hex(plan).toStdString();
        }
        listedIds.insert(textForm(member(a, "id")));
        listed.push_back(std::move(copy));
    }

    // The element index narrowed to what the package holds; mockups and tests
    // are matched through the same file names the build gave them.
    PackageNames names = packageNames(document);
    Json index = Json::object();
    const Json fullIndex = mapMember(full.manifest, "element_index");
    for (auto it = fullIndex.begin(); it != fullIndex.end(); ++it) {
        const std::string& key = it.key();
        // An entry is kept when the file it maps to was selected: a mockup id that names.mockups
        // turns into "home" needs "04-design/mockups/home.json".
        if (key == "mockups" || key == "tests") {
            Json kept = Json::array();
            if (it.value().is_array()) {
                for (const Json& entry : it.value()) {
                    const QString idText = textForm(entry);
                    const QString path = key == "mockups"
                                             ? QStringLiteral("04-design/mockups/") +
                                                   names.mockups.of(idText) + QStringLiteral(".json")
                                             : QStringLiteral("07-validation/acceptance-tests/") +
                                                   names.tests.of(idText) + QStringLiteral(".yaml");
                    if (selected.contains(path)) kept.push_back(entry);
                }
            }
            index[key] = kept;
        } else if (key == "skills" || key == "roles" || key == "diagrams" || key == "decisions" ||
                   key == "deliverables" || key == "contexts" || key == "components") {
            // The key stays with an empty array, so no element of these kinds is left in the
            // index.
            index[key] = Json::array();
        } else {
            index[key] = it.value();
        }
    }

    Json relations = Json::array();
    // Both ends must be found in the narrowed index, so this runs after it is complete. A relation
    // with one end cut away would be reported by checkPackage as relations.unknown_endpoint.
    for (const Json& r : mapItems(full.manifest, "relations")) {
        if (knownEndpoint(textForm(member(r, "from")), index) &&
            knownEndpoint(textForm(member(r, "to")), index))
            relations.push_back(r);
    }
    Json incomplete = Json::array();
    if (const Json* pending = member(full.manifest, "incomplete"); pending && pending->is_array()) {
        for (const Json& item : *pending) {
            // Pending ids whose artefact was not listed are dropped; the rest go both to the
            // manifest and to the build result.
            if (listedIds.contains(textForm(item))) {
                incomplete.push_back(textForm(item).toStdString());
                out.incomplete << textForm(item);
            }
        }
    }

    const QString moment = isoMoment(now.value_or(QDateTime::currentDateTimeUtc()));
    // Starts from the full package's block, so fields not overwritten below carry over unchanged.
    Json package = mapMember(full.manifest, "package");
    package["id"] = id.toStdString();
    package["name"] = (name + QStringLiteral(" · tarea ") + task->id).toStdString();
    package["description"] = (QStringLiteral("Contexto de construcción acotado a la tarea «") + task->title +
                              QStringLiteral("» (") + task->id + QStringLiteral(")."))
                                 .toStdString();
    package["created_at"] = moment.toStdString();
    package["updated_at"] = moment.toStdString();
    package["status"] = "draft";
    package["tags"] = Json::array({"ai-agent", (QStringLiteral("task:") + task->id).toStdString()});

    Json manifest = Json::object();
    manifest["vpp_version"] = "1.1";
    manifest["package"] = package;
    manifest["profile"] = "ai-agent";
    manifest["artifacts"] = listed;
    manifest["relations"] = relations;
    manifest["element_index"] = index;
    manifest["extensions"] = Json::array();
    manifest["incomplete"] = incomplete;
    manifest["security"] = {{"origin", "vermilux"}, {"executable_content", false}, {"trust", "trusted"}};
    // Hashed before manifest.json joins the files, since the manifest carries this value and could
    // not contain a hash of itself.
    manifest["security"]["sha256"] = contentHash(out.files).toStdString();
    out.files.set(QStringLiteral("manifest.json"), jsonText(manifest));
    out.manifest = std::move(manifest);
    return out;
}

}  // namespace vx::app
