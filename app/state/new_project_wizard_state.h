// The new-project wizard without its widgets: every answer of the seven
// phases, the live recommendations, the composed design, the plan document,
// navigation with its locks, the input-change step and the finish that stores
// and opens the project. The views in ui/wizard only show it and call it.
//
// With an AI provider connected, every phase can ask a guide, and the intent,
// the first design and the plan's connecting text can come from the AI; each
// of those replaces the user's work only after the host's approval. Nothing
// is cancelled: every reply is dropped on arrival when the answers, the phase
// (or the guide's own epoch) moved, or the wizard is gone.
//
// The class keeps the state and the order of the steps; its members are
// defined by concern: the answers and navigation here
// (new_project_wizard_state.cpp), the composition (_compose.cpp), the plan
// (_plan.cpp), the AI layer (_ai.cpp), and the delivery with the finish and
// its rollback (_finish.cpp).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "common/wire_enum.h"
#include "l10n/localized_text.h"
#include "model/brief.h"
#include "model/expert.h"
#include "model/mockup.h"
#include "model/prompt_project.h"
#include "model/wizard_snapshot.h"
#include "services/ai/ai_client.h"
#include "services/megaprompt.h"
#include "services/room_engine.h"  // RoomBlueprint
#include "services/template_catalog.h"
#include "services/wizard_knowledge.h"
#include "services/wizard_recommend.h"
#include "state/plan_file.h"
#include "state/wizard_parts.h"

namespace vx::app {

class AppState;
class VermiluxCore;
struct WizardAiRequest;

// The phase's goal and the decisions it asks for, in the app's language.
QString _phaseGoal(int phase);
QString _phaseDecisions(int phase);

// What the review dialog shows of a composed design, made before it opens:
// every text as data, the pseudocode already rendered by the core.
struct WizardDesignPreview {
    struct Node {
        QString name;
        QString description;
        QString objective;
        QString pseudocode;
    };
    struct Flow {
        QString source;
        QString target;
        QString label;  // empty when the connection has none
    };
    QString title;
    QString summary;
    QString counts;
    QStringList added;
    QStringList removed;
    Json nodes = Json::array();
    Json connections = Json::array();
    std::optional<MockupDoc> mockup;
    QList<Node> components;
    QList<Flow> flows;
    QStringList issues;
};

// One AI result under review: the current and proposed texts, or a design.
struct WizardProposal {
    QString current;
    QString proposed;
    std::optional<WizardDesignPreview> preview;
};

// One text field's value; a set that changes the text runs the listener.
class WizardTextField {
public:
    const QString& text() const { return text_; }
    void setText(const QString& text);
    std::function<void()> listener;

private:
    QString text_;
};

// What the wizard asks of the page that shows it (or of a test).
class WizardHost {
public:
    virtual ~WizardHost() = default;
    // A plan.md that this wizard did not write stands at `path`: replace it?
    virtual bool confirmReplacePlan(const QString& path) = 0;
    // The open blueprint's unsaved edits: true when the finish may go on.
    virtual bool guardUnsavedEdits() = 0;
    // A folder from the system's chooser; none when cancelled.
    virtual std::optional<QString> chooseFolder() = 0;
    // A transient message.
    virtual void showMessage(const QString& text) = 0;
    // Puts the text on the system clipboard.
    virtual void copyToClipboard(const QString& text) = 0;
    // Pops the wizard page.
    virtual void closeWizard() = 0;
    // Shows the proposal for review and answers later: true only for Approve;
    // closing the dialog any other way answers false.
    virtual void approveProposal(const WizardProposal& proposal, std::function<void(bool)> answer) = 0;
};

struct SkillSuggestion {
    QString id;
    QString name;
    QString specialty;
    bool needsReview = false;  // not installed in the catalogue
};

struct TeamRole {
    QString role;
    QString specialty;
    QStringList skills;
};

class NewProjectWizardState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPhaseCount = 7;

    // None of the pointers is owned; `host` may be null (nothing is asked and
    // nothing shown). The catalogue loads on the next turn of the event loop.
    NewProjectWizardState(AppState* state, std::optional<DomainExpert> expert = std::nullopt,
                          const QString& preIntent = QString(), const QString& preSkillName = QString(),
                          WizardHost* host = nullptr, QObject* parent = nullptr);
    ~NewProjectWizardState() override;

    // The configuration.
    AppState* const state;
    const std::optional<DomainExpert> expert;
    const QString preIntent;
    const QString preSkillName;
    WizardHost* host;

    // Answers.
    WizardTextField _nameCtrl;
    WizardTextField _descriptionCtrl;
    WizardTextField _intentCtrl;
    WizardTextField _folderCtrl;
    WizardTextField _customHexCtrl;
    WizardTextField _entityCtrl;
    WizardTextField _partEditCtrl;
    std::optional<TemplateCatalog> _catalog;
    bool _loadingCatalog = true;
    QString _platform;
    QStringList _languages;  // insertion order, each once
    QStringList _engines;
    QString _database;
    QString _palette;
    QString _style;
    QStringList _assets;
    QString _pattern;
    QStringList _templateIds;
    QList<SkillSuggestion> _skillSuggestions;
    QStringList _skillIds;
    QHash<QString, QString> _skillNameById;
    QHash<QString, QString> _skillSpecialtyById;
    QStringList _roles;
    bool _rolesSeeded = false;
    QStringList _entities;

    // The design.
    std::optional<Json> _blueprint;
    QString _designName;
    QString _designSummary;
    std::optional<MockupDoc> _mockup;
    QStringList _blueprintErrors;
    QStringList _blueprintWarnings;
    QStringList _mockupErrors;
    QStringList _mockupWarnings;
    QString _designOrigin;  // "ia" or "determinista"

    // The plan.
    std::optional<MegaPrompt> _mega;
    QString _selectedPart = QStringLiteral("identidad");
    bool _planSaved = false;
    QString _readerMode = QStringLiteral("doc");
    QString _savedPlanPath;
    QList<Critique> _critique;
    bool _reviewing = false;
    std::optional<LocalizedText> _reviewError;
    bool _reviewed = false;
    WizardParts _parts;
    std::array<WizardPhaseGuide, kPhaseCount> _guides;
    std::array<WizardTextField, kPhaseCount> _guideQuestionCtrls;
    int _responsesEpoch = 0;
    QString _inputsJson;
    QString _designInputsJson;
    bool _aiBusy = false;
    bool _designStale = false;

    // Navigation.
    int _phaseEpoch = 0;
    int _phase = 0;
    int _furthest = 0;
    std::optional<LocalizedText> _error;
    bool _working = false;
    RecommendBoard _board;

    // Fixed time for plan.md (tests); none means now.
    std::function<QDateTime()> clock;
    // Called with the name of each finish step before it runs (tests make a
    // step fail by throwing).
    std::function<void(const QString& step)> finishStepHook;
    // Loads the code-template catalogue; TemplateCatalog::load by default.
    std::function<TemplateCatalog()> catalogLoader;

    // The expert's starter questions, or none.
    QStringList _pending() const;
    // The application's AI controller has a complete provider setting.
    bool aiConfigured() const;

    // Navigation.
    void _goNext();
    void _goBack();
    void _goTo(int phase);
    bool _validateStep(int phase);
    QStringList _phaseMissing(int phase) const;

    // Changes of answers.
    void _mutate(const std::function<void()>& change);
    void _inputsChanged();
    void _recompute();
    WizardSnapshot _snapshot() const;
    void _leavePhase();
    void _load();
    // True when the user entered something: an answer unlike the opening
    // presets or an edited plan part.
    bool hasEnteredData() const;

    // Answer setters used by the phases; each goes through _mutate.
    void choosePlatform(const QString& platform);  // "" clears
    void toggleLanguage(const QString& language);
    void addLanguage(const QString& language);
    void toggleEngine(const QString& engine);
    void addEngine(const QString& engine);
    void chooseDatabase(const QString& database);  // "" or "sin base de datos" clears
    void choosePalette(const QString& palette);
    void chooseStyle(const QString& style);
    void choosePattern(const QString& pattern);
    void toggleAsset(const QString& asset);
    void toggleTemplate(const QString& templateId);
    void toggleSkill(const SkillSuggestion& skill);
    void toggleRole(const QString& role);
    void addEntity(const QString& entity);  // as recommended
    void removeEntity(const QString& entity);
    // The entity box's text submitted: trimmed, lower case, added once.
    void submitEntity();

    // Look.
    WizPalette _currentPalette() const;
    QString _patternId() const;
    QString _patternLabel() const;

    // Pieces and team.
    QList<CodeTemplate> _matchingPieces() const;
    QList<TeamRole> _teamRoles() const;

    // Design.
    void _recommendSkills();
    void _composeDesign(bool useAi);
    // The review content of a composed design; rendering pseudocode may throw.
    WizardDesignPreview _designProposalContent(const RoomBlueprint& blueprint, const MockupDoc& mockup,
                                               const QStringList& issues);
    RoomBlueprint _deterministicBlueprint() const;
    QString _refinedRequirements() const;
    QStringList _skillNames() const;

    // Plan.
    Json _inputSections(bool includeFolder = true) const;
    void _rebuildMega();
    QString _planMd() const;
    void _invalidateResponses();
    void selectPart(const QString& partId);
    // The part editor's text changed by the user.
    void editSelectedPart(const QString& text);
    void acknowledgeSelectedPart();
    void setReaderMode(const QString& mode);

    // AI.
    // Everything the wizard knows, for the AI requests about `phase`.
    Json _aiSections(int phase);
    // One completion on the application's AI client; `done` always runs
    // later on the event loop.
    void _complete(const WizardAiRequest& request, AiTextDone done);
    // Asks the host; without one the answer is a rejection.
    void _approveProposal(const QString& current, const QString& proposed,
                          std::optional<WizardDesignPreview> preview, std::function<void(bool)> answer);
    void _askGuide();
    void _improveIntent();
    void _weaveWithAi();
    void _runReview();
    // The app locale's language code.
    static QString _languageCode();

    // Delivery.
    QString _ensureFolder();
    static QString folderSlug(const QString& name);
    void _pickFolder();
    bool _savePlan();
    void _copyPlan();

    // Finish.
    void _finish();
    ProjectBrief _brief(const QString& folder) const;
    QString _projectDescription() const;
    Json _blueprintDocument(const ProjectBrief& brief) const;

    // The text of the current language.
    static QString _text(const char* en, const char* es);
    void dispose();
    bool mounted() const { return mounted_; }

signals:
    void changed();

private:
    using PlanWrite = PlanFile::Write;

    struct ComposeRun;

    void notify();
    void setError(const char* en, const char* es);
    // The wizard is still shown and neither counter moved since they were noted.
    bool current(int responsesEpoch, int phaseEpoch) const;
    void composeBlueprint(const std::shared_ptr<ComposeRun>& run, const WizardAiRequest& request,
                          int attempt);
    void finishCompose(const std::shared_ptr<ComposeRun>& run);
    void storeDesign(const ComposeRun& run);
    void endCompose(const ComposeRun& run, const std::exception_ptr& error = nullptr);
    void seedRoles();
    // Writes plan.md, telling where when `announce`; none when declined or
    // failed (the error line says why).
    std::optional<PlanWrite> writePlan(bool announce);
    // Where the write moved a plan.md the wizard did not write, to follow
    // the saved path; empty when none was there.
    static QString asideNote(const PlanWrite& write);
    // Why plan.md was left as it stood, when it was.
    std::optional<LocalizedText> undoPlan(const PlanWrite& write);
    VermiluxCore& core() const;

    bool mounted_ = true;
    QString openingInputsJson_;
    // The plan.md files this wizard wrote.
    PlanFile planFile_;
    // The error line the last failed save set, so its next success clears it.
    std::optional<LocalizedText> planError_;
};

}  // namespace vx::app
