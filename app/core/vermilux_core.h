// The one object through which the app reaches the core library: it loads the
// library, binds its six exports, owns the database handle and sends every op.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "common/core_exception.h"
#include "model/blueprint.h"
#include "model/functionset.h"
#include "model/mockup.h"
#include "model/prompt_project.h"
#include "model/skill.h"
#include "model/spec.h"
#include "vermilux_ffi.h"

class QLibrary;

namespace vx::app {

// A request longer than the core serves, refused before it is sent: the core
// would refuse it only after reading it whole.
class RequestTooLargeError : public AppException {
public:
    explicit RequestTooLargeError(qint64 bytes);
    qint64 bytes() const { return bytes_; }

private:
    qint64 bytes_;
};

class VermiluxCore {
public:
    // Finds the core library (locateCoreLibrary) and loads it.
    static std::unique_ptr<VermiluxCore> load();
    // Loads the core library at `libraryPath`; LibraryLoadError when it cannot
    // be loaded or lacks one of the six exports.
    static std::unique_ptr<VermiluxCore> loadFrom(const QString& libraryPath);

    VermiluxCore(const VermiluxCore&) = delete;
    VermiluxCore& operator=(const VermiluxCore&) = delete;
    // Closes the handle; the library stays loaded for the life of the process.
    ~VermiluxCore();

    // Opens the database at `path`, closing any open one first; CoreException
    // "open_failed" leaves the object closed.
    void open(const QString& path);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    // The path given to the last open; empty before it.
    const QString& databasePath() const { return databasePath_; }

    // The library and database of an open core, taken on its own thread, so
    // that a worker can open a connection of its own with connectTo: a long
    // run of ops there then neither waits on nor holds up this one's.
    struct Place {
        QString library;
        QString database;
    };
    // StateError when closed.
    Place place() const;
    // Loads and opens as loadFrom and open do.
    static std::unique_ptr<VermiluxCore> connectTo(const Place& place);

    // The longest request the core serves, in bytes.
    static constexpr qint64 kMaxRequestBytes = 64LL << 20;
    // The deepest blueprint export file that blueprint.import takes, its own
    // object counted: the core reads a request nested at most 127 levels
    // deep, the envelope and the payload take two of them, and the file's
    // own bracket goes uncounted.
    static constexpr std::size_t kMaxImportFileDepth = 126;

    // Sends one op and returns the reply's data (null when there is none).
    // StateError when closed, CoreException for an error reply, FormatError or
    // TypeError for a reply that breaks the envelope. The payload is moved
    // into the request, never copied again.
    Json call(const QString& op, Json payload = Json::object());

    // Test seam: called with the op's name and its request's length on the
    // calling thread once the request is built and measured, just before the
    // core executes it, so a test can hold a call there. Null: none.
    using CallHook = void (*)(const QString& op, qint64 requestBytes);
    static void setCallHook(CallHook hook);

    // Makes this the window's connection. An import stores on its own
    // connection and holds the database's write lock for seconds, so each
    // write sent here (every op but a read) holds the ImportGate for its call;
    // while an import holds the gate, `wait` is run (on the calling thread,
    // showing why; it returns once the gate was left, or at once when it is
    // free) and the write is tried again. A write made inside the calling
    // thread's own hold of the gate goes straight on. Without it (workers,
    // tests) writes wait in the core as they always did.
    using ImportWait = std::function<void()>;
    void setImportWait(ImportWait wait);
    // Only reads the database, or does not touch it: never held for an import.
    static bool isReadOp(const QString& op);

    // Projects, blueprints, validation, change sets, history, core information.
    QList<Project> listProjects();
    ProjectDetail getProject(const QString& projectId);
    Project createProject(const QString& name, const QString& description, const QString& path = QString());
    Project updateProject(const QString& projectId, const std::optional<QString>& name = std::nullopt,
                          const std::optional<QString>& path = std::nullopt);
    void deleteProject(const QString& projectId);
    Blueprint getBlueprint(const QString& blueprintId);
    Blueprint createBlueprint(const QString& projectId, const QString& name,
                              const QString& description = QString(),
                              const std::optional<Json>& document = std::nullopt);
    Blueprint saveBlueprint(const QString& blueprintId, const Json& document, const QString& summary);
    Json exportBlueprint(const QString& blueprintId);
    // RequestTooLargeError, and nothing sent, when the request would be longer
    // than kMaxRequestBytes.
    Blueprint importBlueprint(const QString& projectId, Json file);
    ValidationReport validate(const Json& document);
    Json validateChangesetPreview(const QString& blueprintId, const Json& changeset);
    // Stored with `summary` as the history entry's text.
    Json applyChangesetRaw(const QString& blueprintId, const Json& changeset,
                           const QString& summary = QStringLiteral("resolución determinista del modelo"));
    Json autofixPlan(const Json& document);
    QList<HistoryEntry> listHistory(const QString& projectId);
    CoreInfo coreInfo();
    QList<AgentRole> agentRoles();
    DemoSeed demoSeed();

    // Component specs and pseudocode.
    Blueprint approveProposal(const QString& blueprintId, const QString& nodeId);
    Blueprint rejectProposal(const QString& blueprintId, const QString& nodeId);
    Json componentContext(const QString& blueprintId, const QString& nodeId);
    Json parsePseudocode(const QString& text);
    QString renderPseudocode(const Program& program, const QString& locale);
    Json simulatePseudocode(const Json& program, const Json& inputs, const Json& data, qint64 maxSteps);

    // Function sets.
    FunctionSet getFunctionSet(const QString& functionsetId);
    QList<FunctionSetSummary> listFunctionSets(const QString& blueprintId);
    FunctionSet createFunctionSet(const QString& blueprintId, const QString& name,
                                  const QStringList& nodeIds);
    void deleteFunctionSet(const QString& functionsetId);
    QList<FunctionSetProposal> listFunctionSetProposals(const QString& functionsetId);
    FunctionSetProposal proposeFunctionSet(const QString& functionsetId, const Json& proposal);
    FunctionSetApproval approveFunctionSetProposal(const QString& proposalId);
    FunctionSetProposal rejectFunctionSetProposal(const QString& proposalId);
    Json functionSetContext(const QString& functionsetId);

    // Mockups.
    Mockup getMockup(const QString& mockupId);
    QList<MockupSummary> listMockups(const QString& projectId);
    Mockup createMockup(const MockupDoc& document, const QString& projectId,
                        const QString& blueprintId = QString());
    Mockup saveMockup(const QString& mockupId, const MockupDoc& document, const QString& summary = QString());
    void deleteMockup(const QString& mockupId);
    MockupValidationReport validateMockup(const MockupDoc& document);
    LoginMockupSeed seedLoginMockup(const QString& projectId);

    // Prompt projects.
    QList<PromptProjectSummary> listPromptProjects(const QString& projectId);
    PromptProject createPromptProject(const QString& name, const QString& projectId,
                                      const std::optional<Json>& document = std::nullopt);
    PromptProject getPromptProject(const QString& promptProjectId);
    PromptProject savePromptProject(const QString& promptProjectId, const Json& document,
                                    const QString& summary);
    void deletePromptProject(const QString& promptProjectId);
    EvaluationReport evaluatePromptProject(const Json& document);
    QList<ExportFile> exportPromptProject(const QString& promptProjectId);
    QString promptProjectMasterPrompt(const Json& document);
    Json promptProjectImpact(const Json& document, const QString& target);
    Json promptProjectLayoutDiagram(const Json& document, const QString& diagramId);
    PromptProjectFromProject promptProjectFromProject(const QString& projectId);
    QList<Json> promptProjectDeriveComponents(const Json& document);
    QList<Json> promptProjectSeedTasks(const Json& document);
    ProposalPreview proposePromptProject(const Json& document, const Json& proposal);
    AppliedProposal applyPromptProjectProposal(const Json& document, const Json& proposal);
    Json promptProjectContext(const Json& document, const QString& module);
    Json promptProjectImportDocument(const Json& document);

    // Skill catalogue.
    QList<SkillSummary> listSkills(const SkillListFilter& filter = {});
    SkillDetail getSkill(const QString& skillId);
    QList<SkillRecommendation> recommendSkills(const QString& task);
    SkillFacets skillFacets();
    QList<SkillActivity> listSkillActivity();
    SkillSeedResult skillSeed();
    SkillDetail setSkillStatus(const QString& skillId, const QString& status);
    void deleteSkill(const QString& skillId);
    SkillDetail evaluateSkill(const QString& skillId, const QString& decision, const QString& notes,
                              qint64 score);
    // `complete`: the items are the source's whole content, so the core retires
    // the skills missing from them.
    Json skillDiscover(const QString& sourceId, const QList<Json>& items, bool complete = true);
    QList<SkillSource> listSkillSources();
    SkillSource createSkillSource(const QString& name, const QString& url, const QString& origin = QString());
    void deleteSkillSource(const QString& sourceId);
    SkillSource checkSkillSource(const QString& sourceId, bool ok);
    QList<SkillCollectionInfo> listSkillCollections();
    SkillCollectionInfo createSkillCollection(const QString& name, const QString& description);
    SkillCollectionInfo updateSkillCollection(const QString& collectionId, const QString& name,
                                              const QString& description);
    void deleteSkillCollection(const QString& collectionId);
    void collectionAddSkill(const QString& collectionId, const QString& skillId);
    void collectionRemoveSkill(const QString& collectionId, const QString& skillId);
    SkillUsage createSkillUsage(const QString& task, const QString& agentRole, const QStringList& skillIds);
    SkillUsage setSkillUsageStatus(const QString& usageId, const QString& status);

private:
    explicit VermiluxCore(std::unique_ptr<QLibrary> library);

    // `call`; with `measured`, RequestTooLargeError for a request longer than
    // kMaxRequestBytes.
    Json send(const QString& op, Json payload, bool measured);
    // `call`, with the data required to be an object / an array.
    Json _map(const QString& op, Json payload = Json::object());
    Json _list(const QString& op, Json payload = Json::object());
    QString _lastErrorString() const;
    // Takes the ImportGate for a write of the window's connection, waiting
    // through importWait_ while an import holds it; true when this call
    // entered it and must leave it.
    bool enterGateFor(const QString& op);

    std::unique_ptr<QLibrary> library_;
    decltype(&vermilux_abi_version) _abiVersion = nullptr;
    decltype(&vermilux_open) _open = nullptr;
    decltype(&vermilux_execute) _execute = nullptr;
    decltype(&vermilux_string_free) _stringFree = nullptr;
    decltype(&vermilux_close) _close = nullptr;
    decltype(&vermilux_last_error) _lastError = nullptr;
    CoreHandle* handle_ = nullptr;
    QString databasePath_;
    ImportWait importWait_;
};

}  // namespace vx::app
