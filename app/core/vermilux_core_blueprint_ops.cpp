// Op wrappers of projects, blueprints, specs, pseudocode and function sets.
#include "core/payload.h"
#include "core/vermilux_core.h"

namespace vx::app {

using payload::text;

// The op takes no arguments. _list fetches the reply and read::eachObject builds one Project per
// entry through Project::fromJson, the pattern the other list wrappers follow.
QList<Project> VermiluxCore::listProjects() {
    return read::eachObject<Project>(_list(QStringLiteral("project.list")), Project::fromJson);
}

// Unlike the wrappers whose whole reply is one object, this reply nests its parts: the project
// under "project" and its summaries under "blueprints". Each part is parsed by its own fromJson
// before they are joined.
ProjectDetail VermiluxCore::getProject(const QString& projectId) {
    const Json data = _map(QStringLiteral("project.get"), {{"project_id", text(projectId)}});
    Project project = Project::fromJson(read::requiredObject(data, "project"));
    // The list is read with ListRule::required, while the list readers of the prompt project ops
    // use ListRule::filteredObjects. Changing the rule changes how a bad list is treated.
    auto blueprints = read::objectList<BlueprintSummary>(data, "blueprints", read::ListRule::required,
                                                         BlueprintSummary::fromJson);
    // The braces fill ProjectDetail by position, blueprints first and project second, although the
    // project is parsed first. Both locals are moved out, so neither may be read after this line.
    return ProjectDetail{std::move(blueprints), std::move(project)};
}

Project VermiluxCore::createProject(const QString& name, const QString& description, const QString& path) {
    return Project::fromJson(
        _map(QStringLiteral("project.create"),
             {{"name", text(name)}, {"description", text(description)}, {"path", text(path)}}));
}

// Partial update: a field left as nullopt is not put in the payload at all. With name "A" and no
// path the payload holds project_id and name only.
Project VermiluxCore::updateProject(const QString& projectId, const std::optional<QString>& name,
                                    const std::optional<QString>& path) {
    Json p = {{"project_id", text(projectId)}};
    // The test is on the optional, not on the text, so an engaged but empty string is still sent.
    // Pass nullopt, not an empty QString, to leave a field out.
    if (name) p["name"] = text(*name);
    if (path) p["path"] = text(*path);
    return Project::fromJson(_map(QStringLiteral("project.update"), p));
}

void VermiluxCore::deleteProject(const QString& projectId) {
    call(QStringLiteral("project.delete"), {{"project_id", text(projectId)}});
}

Blueprint VermiluxCore::getBlueprint(const QString& blueprintId) {
    return Blueprint::fromJson(_map(QStringLiteral("blueprint.get"), {{"blueprint_id", text(blueprintId)}}));
}

// The project id comes before the name here, while createPromptProject takes the name first. Both
// are QString, so swapped arguments compile without a warning.
Blueprint VermiluxCore::createBlueprint(const QString& projectId, const QString& name,
                                        const QString& description, const std::optional<Json>& document) {
    Json p = {{"project_id", text(projectId)}, {"name", text(name)}, {"description", text(description)}};
    // Without a document the key is absent from the payload. An engaged optional that holds a JSON
    // null still sends the key, so the two cases reach the core as different requests.
    if (document) p["document"] = *document;
    return Blueprint::fromJson(_map(QStringLiteral("blueprint.create"), p));
}

// The whole document is copied into the payload, so the caller's own copy stays intact. The
// Blueprint returned is parsed from the reply, not built from the document passed in.
Blueprint VermiluxCore::saveBlueprint(const QString& blueprintId, const Json& document,
                                      const QString& summary) {
    return Blueprint::fromJson(
        _map(QStringLiteral("blueprint.save"),
             {{"blueprint_id", text(blueprintId)}, {"document", document}, {"summary", text(summary)}}));
}

// The reply is handed back as plain Json, with no fromJson step, so its keys are for the caller to
// check.
Json VermiluxCore::exportBlueprint(const QString& blueprintId) {
    return _map(QStringLiteral("blueprint.export"), {{"blueprint_id", text(blueprintId)}});
}

// The file is moved in: a copy walks it one call per level.
Blueprint VermiluxCore::importBlueprint(const QString& projectId, Json file) {
    Json p = {{"project_id", text(projectId)}};
    // The file is assigned after p is built so that the tree is moved, not copied. The parameter
    // is taken by value: a caller that passes a named Json still pays for one copy unless it uses
    // std::move.
    p["file"] = std::move(file);
    const QString op = QStringLiteral("blueprint.import");
    // This goes through send directly instead of _map because p can be moved along with the file
    // inside it. After this line p is spent and must not be read.
    Json data = send(op, std::move(p), true);
    // The reply of send is checked here to be an object before fromJson reads it. The op name is
    // part of the label, which comes out as "la respuesta de blueprint.import".
    read::requireObject(data, "la respuesta de " + op.toStdString());
    return Blueprint::fromJson(data);
}

ValidationReport VermiluxCore::validate(const Json& document) {
    return ValidationReport::fromJson(_map(QStringLiteral("blueprint.validate"), {{"document", document}}));
}

// Takes the same blueprint id and changeset as applyChangesetRaw but sends the preview op, and has
// no summary. Nothing links the two calls: to apply what was previewed, the caller passes the
// changeset again.
Json VermiluxCore::validateChangesetPreview(const QString& blueprintId, const Json& changeset) {
    return _map(QStringLiteral("changeset.preview"),
                {{"blueprint_id", text(blueprintId)}, {"changeset", changeset}});
}

Json VermiluxCore::applyChangesetRaw(const QString& blueprintId, const Json& changeset,
                                     const QString& summary) {
    return _map(QStringLiteral("blueprint.apply_changeset"),
                {{"blueprint_id", text(blueprintId)}, {"changeset", changeset}, {"summary", text(summary)}});
}

Json VermiluxCore::autofixPlan(const Json& document) {
    return _map(QStringLiteral("blueprint.autofix_plan"), {{"document", document}});
}

// The limit of 50 is fixed here and the signature offers no way to change it or to ask for a later
// page.
QList<HistoryEntry> VermiluxCore::listHistory(const QString& projectId) {
    return read::eachObject<HistoryEntry>(
        _list(QStringLiteral("history.list"), {{"project_id", text(projectId)}, {"limit", 50}}),
        HistoryEntry::fromJson);
}

CoreInfo VermiluxCore::coreInfo() {
    return CoreInfo::fromJson(_map(QStringLiteral("core.info")));
}

QList<AgentRole> VermiluxCore::agentRoles() {
    return read::eachObject<AgentRole>(_list(QStringLiteral("agent.roles")), AgentRole::fromJson);
}

// All three parts of the reply are read with the required readers, so "seeded" is treated as
// strictly as the two objects. The project and blueprint are moved into the result; the flag is
// copied.
DemoSeed VermiluxCore::demoSeed() {
    const Json data = _map(QStringLiteral("demo.seed"));
    Project project = Project::fromJson(read::requiredObject(data, "project"));
    BlueprintSummary blueprint = BlueprintSummary::fromJson(read::requiredObject(data, "blueprint"));
    const bool seeded = read::requiredBool(data, "seeded");
    return DemoSeed{std::move(project), std::move(blueprint), seeded};
}

Blueprint VermiluxCore::approveProposal(const QString& blueprintId, const QString& nodeId) {
    return Blueprint::fromJson(_map(QStringLiteral("component.approve_proposal"),
                                    {{"blueprint_id", text(blueprintId)}, {"node_id", text(nodeId)}}));
}

Blueprint VermiluxCore::rejectProposal(const QString& blueprintId, const QString& nodeId) {
    return Blueprint::fromJson(_map(QStringLiteral("component.reject_proposal"),
                                    {{"blueprint_id", text(blueprintId)}, {"node_id", text(nodeId)}}));
}

// Shares its two ids with approveProposal and rejectProposal, but returns the reply unparsed where
// those two build a Blueprint from it.
Json VermiluxCore::componentContext(const QString& blueprintId, const QString& nodeId) {
    return _map(QStringLiteral("component.context"),
                {{"blueprint_id", text(blueprintId)}, {"node_id", text(nodeId)}});
}

Json VermiluxCore::parsePseudocode(const QString& pseudocode) {
    return _map(QStringLiteral("pseudocode.parse"), {{"text", text(pseudocode)}});
}

// The program goes in typed and is turned into Json by toJson, whereas simulatePseudocode expects
// a program that is already Json. The result is the "text" entry of the reply.
QString VermiluxCore::renderPseudocode(const Program& program, const QString& locale) {
    const Json data =
        _map(QStringLiteral("pseudocode.render"), {{"program", program.toJson()}, {"locale", text(locale)}});
    return read::requiredText(data, "text");
}

// Here data is an input of the simulation, not a reply as in the other methods. maxSteps is passed
// on unchanged, with no range check on this side.
Json VermiluxCore::simulatePseudocode(const Json& program, const Json& inputs, const Json& data,
                                      qint64 maxSteps) {
    return _map(QStringLiteral("pseudocode.simulate"),
                {{"program", program}, {"inputs", inputs}, {"data", data}, {"max_steps", maxSteps}});
}

FunctionSet VermiluxCore::getFunctionSet(const QString& functionsetId) {
    return FunctionSet::fromJson(
        _map(QStringLiteral("functionset.get"), {{"functionset_id", text(functionsetId)}}));
}

QList<FunctionSetSummary> VermiluxCore::listFunctionSets(const QString& blueprintId) {
    return read::eachObject<FunctionSetSummary>(
        _list(QStringLiteral("functionset.list"), {{"blueprint_id", text(blueprintId)}}),
        FunctionSetSummary::fromJson);
}

// The signature has no description parameter, so the payload fills that key itself. The node ids
// are sent as one list, converted by payload::texts.
FunctionSet VermiluxCore::createFunctionSet(const QString& blueprintId, const QString& name,
                                            const QStringList& nodeIds) {
    return FunctionSet::fromJson(
        _map(QStringLiteral("functionset.create"), {{"blueprint_id", text(blueprintId)},
                                                    {"name", text(name)},
                                                    {"description", ""},
                                                    {"node_ids", payload::texts(nodeIds)}}));
}

void VermiluxCore::deleteFunctionSet(const QString& functionsetId) {
    call(QStringLiteral("functionset.delete"), {{"functionset_id", text(functionsetId)}});
}

QList<FunctionSetProposal> VermiluxCore::listFunctionSetProposals(const QString& functionsetId) {
    return read::eachObject<FunctionSetProposal>(
        _list(QStringLiteral("functionset.list_proposals"),
              {{"functionset_id", text(functionsetId)}, {"limit", 50}}),
        FunctionSetProposal::fromJson);
}

// Builds a fresh payload from known keys of the proposal, so other keys in it are dropped. A
// proposal that is not an object gives a payload of functionset_id and a null changeset.
FunctionSetProposal VermiluxCore::proposeFunctionSet(const QString& functionsetId, const Json& proposal) {
    Json p = {{"functionset_id", text(functionsetId)}};
    for (const char* key : {"instruction", "author", "rationale"}) {
        // The is_object test comes first so that find is never run on a list, a text or a null.
        const Json* value = proposal.is_object() ? read::find(proposal, key) : nullptr;
        if (value != nullptr && !read::isMissing(value)) p[key] = *value;
    }
    const Json* changeset = proposal.is_object() ? read::find(proposal, "changeset") : nullptr;
    // Unlike the three optional keys, "changeset" is always sent: when the proposal lacks it, an
    // explicit null goes out. For {"author": "x"} the payload holds functionset_id, author and a
    // null changeset.
    p["changeset"] = changeset ? *changeset : Json(nullptr);
    return FunctionSetProposal::fromJson(_map(QStringLiteral("functionset.propose"), p));
}

// Approval answers with two objects, the proposal and a blueprint, while rejectFunctionSetProposal
// answers with the proposal alone. Both parts must be in the reply before a FunctionSetApproval is
// built.
FunctionSetApproval VermiluxCore::approveFunctionSetProposal(const QString& proposalId) {
    const Json data =
        _map(QStringLiteral("functionset.approve_proposal"), {{"proposal_id", text(proposalId)}});
    FunctionSetProposal proposal = FunctionSetProposal::fromJson(read::requiredObject(data, "proposal"));
    Blueprint blueprint = Blueprint::fromJson(read::requiredObject(data, "blueprint"));
    return FunctionSetApproval{std::move(blueprint), std::move(proposal)};
}

FunctionSetProposal VermiluxCore::rejectFunctionSetProposal(const QString& proposalId) {
    return FunctionSetProposal::fromJson(
        _map(QStringLiteral("functionset.reject_proposal"), {{"proposal_id", text(proposalId)}}));
}

Json VermiluxCore::functionSetContext(const QString& functionsetId) {
    return _map(QStringLiteral("functionset.context"), {{"functionset_id", text(functionsetId)}});
}

}  // namespace vx::app
