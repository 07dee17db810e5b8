// Op wrappers of mockups and prompt projects. Both documents travel whole.
#include "core/payload.h"
#include "core/vermilux_core.h"

namespace vx::app {

using payload::text;

namespace {

// Shared by the component and task lists below, which have no type of their own. The lambda
// returns each accepted item as a copy, so the result does not depend on the reply, which is a
// temporary in both callers.
QList<Json> filteredObjects(const Json& data, std::string_view key) {
    return read::objectList<Json>(data, key, read::ListRule::filteredObjects,
                                  [](const Json& item) { return item; });
}

}  // namespace

Mockup VermiluxCore::getMockup(const QString& mockupId) {
    return Mockup::fromJson(_map(QStringLiteral("mockup.get"), {{"mockup_id", text(mockupId)}}));
}

QList<MockupSummary> VermiluxCore::listMockups(const QString& projectId) {
    return read::eachObject<MockupSummary>(
        _list(QStringLiteral("mockup.list"), {{"project_id", text(projectId)}}), MockupSummary::fromJson);
}

// The order of the parameters differs from that of the payload, and the two ids are both QString,
// so a swap would compile. blueprint_id is sent in every case, even when the caller passes an
// empty one.
Mockup VermiluxCore::createMockup(const MockupDoc& document, const QString& projectId,
                                  const QString& blueprintId) {
    return Mockup::fromJson(_map(QStringLiteral("mockup.create"), {{"project_id", text(projectId)},
                                                                   {"blueprint_id", text(blueprintId)},
                                                                   {"document", document.toJson()}}));
}

// The document is sent whole through toJson, not as a difference, so it must hold everything that
// should be kept. The Mockup returned comes from the reply.
Mockup VermiluxCore::saveMockup(const QString& mockupId, const MockupDoc& document, const QString& summary) {
    return Mockup::fromJson(
        _map(QStringLiteral("mockup.save"),
             {{"mockup_id", text(mockupId)}, {"document", document.toJson()}, {"summary", text(summary)}}));
}

void VermiluxCore::deleteMockup(const QString& mockupId) {
    call(QStringLiteral("mockup.delete"), {{"mockup_id", text(mockupId)}});
}

// Works on the document passed in and sends no mockup id, so a mockup can be checked before it has
// been created or saved.
MockupValidationReport VermiluxCore::validateMockup(const MockupDoc& document) {
    return MockupValidationReport::fromJson(
        _map(QStringLiteral("mockup.validate"), {{"document", document.toJson()}}));
}

LoginMockupSeed VermiluxCore::seedLoginMockup(const QString& projectId) {
    const Json data = _map(QStringLiteral("mockup.seed_login"), {{"project_id", text(projectId)}});
    Mockup mockup = Mockup::fromJson(read::requiredObject(data, "mockup"));
    // The mockup is already parsed when the flag is read, so a reply without it never gets this
    // far. "created" goes through exactlyTrue, not through requiredBool as "seeded" does in
    // demoSeed.
    return LoginMockupSeed{read::exactlyTrue(data, "created"), std::move(mockup)};
}

QList<PromptProjectSummary> VermiluxCore::listPromptProjects(const QString& projectId) {
    return read::eachObject<PromptProjectSummary>(
        _list(QStringLiteral("promptproject.list"), {{"project_id", text(projectId)}}),
        PromptProjectSummary::fromJson);
}

// The name comes before the project id, the reverse of createBlueprint, and both are QString, so
// check the order at each call.
PromptProject VermiluxCore::createPromptProject(const QString& name, const QString& projectId,
                                                const std::optional<Json>& document) {
    Json p = {{"project_id", text(projectId)}, {"name", text(name)}};
    // As in createBlueprint, a missing document leaves the key out instead of sending a null.
    if (document) p["document"] = *document;
    return PromptProject::fromJson(_map(QStringLiteral("promptproject.create"), p));
}

PromptProject VermiluxCore::getPromptProject(const QString& promptProjectId) {
    return PromptProject::fromJson(
        _map(QStringLiteral("promptproject.get"), {{"prompt_project_id", text(promptProjectId)}}));
}

// Takes the document as Json, unlike saveMockup, which takes a typed MockupDoc. It is passed on
// without a check here; evaluatePromptProject is a separate call.
PromptProject VermiluxCore::savePromptProject(const QString& promptProjectId, const Json& document,
                                              const QString& summary) {
    return PromptProject::fromJson(_map(
        QStringLiteral("promptproject.save"),
        {{"prompt_project_id", text(promptProjectId)}, {"document", document}, {"summary", text(summary)}}));
}

void VermiluxCore::deletePromptProject(const QString& promptProjectId) {
    call(QStringLiteral("promptproject.delete"), {{"prompt_project_id", text(promptProjectId)}});
}

EvaluationReport VermiluxCore::evaluatePromptProject(const Json& document) {
    return EvaluationReport::fromJson(
        _map(QStringLiteral("promptproject.evaluate"), {{"document", document}}));
}

QList<ExportFile> VermiluxCore::exportPromptProject(const QString& promptProjectId) {
    const Json data =
        _map(QStringLiteral("promptproject.export"), {{"prompt_project_id", text(promptProjectId)}});
    // The files are read with ListRule::filteredObjects, so the result may hold fewer entries than
    // the reply's list. The contents are only returned; this method writes nothing to disk.
    return read::objectList<ExportFile>(data, "files", read::ListRule::filteredObjects, ExportFile::fromJson);
}

// Reads the text with textOrEmpty where renderPseudocode uses requiredText, so callers must be
// ready for an empty result.
QString VermiluxCore::promptProjectMasterPrompt(const Json& document) {
    return read::textOrEmpty(_map(QStringLiteral("promptproject.master_prompt"), {{"document", document}}),
                             "text");
}

Json VermiluxCore::promptProjectImpact(const Json& document, const QString& target) {
    return _map(QStringLiteral("promptproject.impact"), {{"document", document}, {"target", text(target)}});
}

Json VermiluxCore::promptProjectLayoutDiagram(const Json& document, const QString& diagramId) {
    Json p = {{"document", document}};
    // A null and an empty QString both count as empty, and then the key is left out. With "d1" the
    // payload gains diagram_id; promptProjectImpact, by contrast, sends its target in every case.
    if (!diagramId.isEmpty()) p["diagram_id"] = text(diagramId);
    // The reply is a temporary that lives until the end of this statement. Returning Json by value
    // takes the nested document out before the reply is destroyed.
    return read::requiredObject(_map(QStringLiteral("promptproject.layout_diagram"), p), "document");
}

// Follows the same steps as seedLoginMockup: the nested object is required and parsed first, then
// the "created" flag is read and the two are joined by position.
PromptProjectFromProject VermiluxCore::promptProjectFromProject(const QString& projectId) {
    const Json data = _map(QStringLiteral("promptproject.from_project"), {{"project_id", text(projectId)}});
    PromptProject promptProject = PromptProject::fromJson(read::requiredObject(data, "prompt_project"));
    return PromptProjectFromProject{read::exactlyTrue(data, "created"), std::move(promptProject)};
}

// Derives from the document passed in, not from a stored id, so edits the caller has not saved yet
// are taken into account.
QList<Json> VermiluxCore::promptProjectDeriveComponents(const Json& document) {
    return filteredObjects(_map(QStringLiteral("promptproject.derive_components"), {{"document", document}}),
                           "components");
}

QList<Json> VermiluxCore::promptProjectSeedTasks(const Json& document) {
    return filteredObjects(_map(QStringLiteral("promptproject.seed_tasks"), {{"document", document}}),
                           "tasks");
}

// Takes the same document and proposal as applyPromptProjectProposal and leaves both untouched.
// The preview gives no handle for the second call, so the caller must keep the two inputs to apply
// them.
ProposalPreview VermiluxCore::proposePromptProject(const Json& document, const Json& proposal) {
    return ProposalPreview::fromJson(
        _map(QStringLiteral("promptproject.propose"), {{"document", document}, {"proposal", proposal}}));
}

// The request carries no prompt project id. The caller gets the changed document back, and
// savePromptProject is the method that sends a document together with an id.
AppliedProposal VermiluxCore::applyPromptProjectProposal(const Json& document, const Json& proposal) {
    const Json data = _map(QStringLiteral("promptproject.apply_proposal"),
                           {{"document", document}, {"proposal", proposal}});
    AppliedProposal result;
    // The document is read with the required reader and comes first, since the result is of no use
    // without it. The changes and findings below go through filtering readers.
    result.document = read::requiredObject(data, "document");
    result.changes = read::objectList<ProposalChange>(data, "changes", read::ListRule::filteredObjects,
                                                      ProposalChange::fromJson);
    result.findings = read::filteredTextList(data, "findings");
    return result;
}

Json VermiluxCore::promptProjectContext(const Json& document, const QString& module) {
    return _map(QStringLiteral("promptproject.context"), {{"document", document}, {"module", text(module)}});
}

// Returns only the nested "document" of the reply, so anything else the reply carries is not seen
// by the caller.
Json VermiluxCore::promptProjectImportDocument(const Json& document) {
    return read::requiredObject(
        _map(QStringLiteral("promptproject.import_document"), {{"document", document}}), "document");
}

}  // namespace vx::app
