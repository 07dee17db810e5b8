// The wizard's delivery and finish: the folder, plan.md, and the finish that
// stores the project with its blueprint, mockup, skill usage and prompt
// project, taking back what it made when a step fails.
#include "state/new_project_wizard_state.h"

#include <QDir>
#include <QSet>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "common/slug.h"
#include "core/vermilux_core.h"
#include "services/wizard_draft.h"
#include "state/app_state.h"
#include "state/new_project_wizard_internal.h"

namespace vx::app {

using wizard_detail::addOnce;

namespace {

// Turns the wizard's answers into a folder, a plan.md and a stored project. _finish drives the
// whole: it validates, writes the plan through writePlan, then creates the project, blueprint,
// mockup, skill usage and prompt project in that order, as later steps need the ids of earlier
// ones. Each id is held in an optional, so the catch block undoes just the steps that were
// reached. _planSaved and _savedPlanPath are shared by saving, undoing and folder picking, and
// have to change together.
constexpr Text kPlanNotSaved{"Could not save plan.md: ", "No se pudo guardar plan.md: "};
// After the saved path, when a plan.md the wizard did not write was moved aside.
constexpr Text kMovedAside{". The plan.md that was there was moved to %1.",
                           ". El plan.md que había se movió a %1."};

}  // namespace

// ---- Delivery ----

QString NewProjectWizardState::folderSlug(const QString& name) {
    // A blank name gives "proyecto", so the default path still ends in a folder of its own instead
    // of at Documents/Vermilux/.
    return slugOf(name.trimmed(), {.whenEmpty = QStringLiteral("proyecto")});
}

QString NewProjectWizardState::_ensureFolder() {
    // A typed folder wins over the default and is returned trimmed; the field itself keeps what
    // was typed.
    QString typed = _folderCtrl.text().trimmed();
    if (!typed.isEmpty()) return typed;
    // USERPROFILE is the Windows home and HOME the Unix one; the temp path comes last, so the base
    // is not left empty.
    QString base = qEnvironmentVariable("USERPROFILE");
    if (base.isEmpty()) base = qEnvironmentVariable("HOME");
    if (base.isEmpty()) base = QDir::tempPath();
    // With HOME=/home/ana and the slug "mi-app" this gives /home/ana/Documents/Vermilux/mi-app.
    // Only the path is built here; no directory is created.
    QString folder = QDir::toNativeSeparators(
        QDir(base).filePath(QStringLiteral("Documents/Vermilux/") + folderSlug(_nameCtrl.text())));
    // Once in the field, the default counts as typed: later calls return this same folder even if
    // the project name changes.
    _folderCtrl.setText(folder);
    return folder;
}

void NewProjectWizardState::_pickFolder() {
    if (!host) return;
    const std::optional<QString> folder = host->chooseFolder();
    // A cancelled choice leaves the folder and the saved mark as they were. mounted_ is tested
    // after the chooser returns, as the wizard may have gone while it was open.
    if (!folder || !mounted_) return;
    _folderCtrl.setText(*folder);
    // The saved mark and path describe a plan in the previous folder, so they go with it.
    _planSaved = false;
    _savedPlanPath.clear();
    notify();
}

// Returns nothing both when the user declines the replacement and when the write fails. The two
// differ in _error: a decline leaves it alone, a failure sets it. With announce false the success
// message is left to the caller, but failures are still shown.
std::optional<NewProjectWizardState::PlanWrite> NewProjectWizardState::writePlan(bool announce) {
    const QString folder = _ensureFolder();
    try {
        // Without a host nobody can be asked, so the answer is no.
        std::optional<PlanWrite> write = planFile_.write(folder, _planMd(), [this](const QString& path) {
            return host && host->confirmReplacePlan(path);
        });
        if (!write) return std::nullopt;
        _planSaved = true;
        _savedPlanPath = QDir::toNativeSeparators(write->path);
        // The save's own error goes with its success; another action's stays.
        if (_error && _error == planError_) _error.reset();
        planError_.reset();
        if (announce && host)
            host->showMessage(_text("plan.md saved at ", "plan.md guardado en ") + _savedPlanPath +
                              asideNote(*write));
        notify();
        return write;
    } catch (const PlanFileError& refused) {
        // PlanFileError brings a text per language; other exceptions have a single string, which
        // is used for both.
        _error = LocalizedText::followedBy(kPlanNotSaved, refused.text());
    } catch (const std::exception& error) {
        _error = LocalizedText::followedBy(kPlanNotSaved, LocalizedText::same(errorText(error)));
    }
    // Kept for comparison: a later successful save clears _error just when it still equals this
    // one.
    planError_ = _error;
    notify();
    return std::nullopt;
}

// Empty when no file was moved, so callers can append the result without a test.
QString NewProjectWizardState::asideNote(const PlanWrite& write) {
    if (write.asidePath.isEmpty()) return QString();
    return LocalizedText::filled(kMovedAside, QDir::toNativeSeparators(write.asidePath))
        .in(AppLocalizations::of());
}

// Returns the text planFile_.undo gives back, which _finish adds to its error line. The saved
// marks are cleared whether or not there is such text.
std::optional<LocalizedText> NewProjectWizardState::undoPlan(const PlanWrite& write) {
    std::optional<LocalizedText> left = planFile_.undo(write);
    _planSaved = false;
    _savedPlanPath.clear();
    return left;
}

bool NewProjectWizardState::_savePlan() {
    return writePlan(true).has_value();
}

void NewProjectWizardState::_copyPlan() {
    if (!host || !mounted_) return;
    // Before _rebuildMega has run there is no megaprompt and the copied text is empty.
    host->copyToClipboard(_planMd());
    host->showMessage(_text("Plan copied to clipboard.", "Plan copiado al portapapeles."));
}

// ---- Finish ----

ProjectBrief NewProjectWizardState::_brief(const QString& folder) const {
    ProjectBrief brief;
    brief.projectName = _nameCtrl.text().trimmed();
    brief.intent = _intentCtrl.text().trimmed();
    brief.folder = folder;
    brief.expertId = expert ? expert->id : QString();
    // The user's answer replaces the expert's list and is not merged with it: choosing "Windows"
    // with an expert that lists "Linux" gives just "Windows". Languages and databases follow the
    // same rule.
    brief.platforms = !_platform.isEmpty() ? QStringList{_platform}
                      : expert             ? expert->platforms
                                           : QStringList();
    brief.languages = !_languages.isEmpty() ? _languages : expert ? expert->languages : QStringList();
    brief.engines = _engines;
    brief.databases = !_database.isEmpty() ? QStringList{_database}
                      : expert             ? expert->databases
                                           : QStringList();
    brief.projectTypes = expert ? expert->projectTypes : QStringList();
    brief.templates = _templateIds;
    brief.skills = _skillNames();
    // Skills are merged instead: SQL, Qt from the user and Qt, UX from the expert give SQL, Qt,
    // UX.
    if (expert)
        for (const QString& skill : expert->skills)
            addOnce(brief.skills, skill);
    if (!_palette.isEmpty()) {
        brief.palette = _palette;
    } else if (!_customHexCtrl.text().trimmed().isEmpty()) {
        // Signs are removed before the prefix is added, so "#1A2B3C" and "1A2B3C" both become
        // "custom #1A2B3C". A named palette takes precedence over the hex value.
        brief.palette = QStringLiteral("custom #") + _customHexCtrl.text().trimmed().remove(QLatin1Char('#'));
    }
    brief.visualStyle = _style;
    brief.assetSources = _assets;
    brief.mockup = _patternLabel();
    brief.pendingDecisions = _pending();
    brief.createdAt = QDateTime::currentDateTime();
    return brief;
}

QString NewProjectWizardState::_projectDescription() const {
    QStringList facts;
    if (!_platform.isEmpty()) facts << _text("Platform: ", "Plataforma: ") + _platform;
    if (!_languages.isEmpty())
        facts << _text("Language: ", "Lenguaje: ") + _languages.join(QStringLiteral(", "));
    if (!_engines.isEmpty())
        facts << _text("Environments: ", "Entornos: ") + _engines.join(QStringLiteral(", "));
    if (!_database.isEmpty()) facts << _text("Database: ", "Base de datos: ") + _database;
    QStringList lines{_descriptionCtrl.text().trimmed(), facts.join(QStringLiteral(" · "))};
    // Drops whichever of the two entries is empty, so a project without a description does not
    // start with a blank line.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

Json NewProjectWizardState::_blueprintDocument(const ProjectBrief& brief) const {
    // Works on a copy, so a finish that fails and is tried again starts from the unchanged design.
    Json document = _blueprint ? *_blueprint : Json::object();
    Json metadata = Json::object();
    metadata["wizard"] = true;
    metadata["intent"] = toStdString(_intentCtrl.text().trimmed());
    metadata["platform"] = toStdString(_platform);
    metadata["languages"] = read::textListToJson(_languages);
    metadata["engines"] = read::textListToJson(_engines);
    metadata["database"] = toStdString(_database);
    metadata["palette"] = toStdString(_palette);
    metadata["visual_style"] = toStdString(_style);
    metadata["asset_sources"] = read::textListToJson(_assets);
    metadata["mockup"] = toStdString(_patternLabel());
    metadata["templates"] = read::textListToJson(_templateIds);
    metadata["skills"] = read::textListToJson(_skillIds);
    metadata["design_origin"] = toStdString(_designOrigin);
    metadata["brief"] = brief.toMetadataJson();
    // Replaces any metadata the design already had; nothing is merged.
    document["metadata"] = metadata;
    return document;
}

void NewProjectWizardState::_finish() {
    // A second call during a running finish is dropped, or it could create a second project.
    if (_working) return;
    if (!_validateStep(5)) {
        // Moves to the step that failed so its error can be seen; _leavePhase runs just when the
        // phase really changes.
        if (_phase != 5) {
            _leavePhase();
            _phase = 5;
        }
        notify();
        return;
    }
    if (_nameCtrl.text().trimmed().isEmpty()) {
        setError("Give the project a name", "Ponga un nombre al proyecto");
        _leavePhase();
        _phase = 0;
        notify();
        return;
    }
    // Opening the new project drops the open blueprint: its guard asks first.
    if (host && !host->guardUnsavedEdits()) return;

    // Has to come before writePlan: it clears the saved mark and path, which writePlan then sets
    // and the closing message reads.
    _invalidateResponses();
    _working = true;
    _error.reset();
    notify();

    // What the finish made, so a failure can take all of it back.
    std::optional<PlanWrite> plan;
    std::optional<QString> projectId;
    std::optional<QString> mockupId;
    std::optional<QString> usageId;
    std::optional<QString> promptProjectId;
    // Names each stage to the hook before it runs. The calls are inside the try, so a hook that
    // throws takes the same rollback as a real failure.
    const auto step = [this](const char* name) {
        if (finishStepHook) finishStepHook(QString::fromLatin1(name));
    };

    try {
        step("folder");
        // The folder comes first because the brief records it. Brief, description and document are
        // all built before the first write.
        const QString folder = _ensureFolder();
        const ProjectBrief brief = _brief(folder);
        const QString description = _projectDescription();
        const Json document = _blueprintDocument(brief);

        step("plan");
        // Told once the finish is through, as the undo may yet take it back.
        plan = writePlan(false);
        if (!plan) {
            // Declined or refused: nothing was created; the error line says why.
            if (!_error)
                setError("plan.md was not replaced: the project was not created.",
                         "No se reemplazó plan.md: el proyecto no se creó.");
            _working = false;
            notify();
            return;
        }
        VermiluxCore& c = core();
        step("project");
        const Project project = c.createProject(brief.projectName, description, folder);
        // Recorded at once, so that a failure in the very next step already finds the project to
        // delete.
        projectId = project.id;
        step("blueprint");
        // An unnamed design gets a default name in the current language, and one without a summary
        // takes the intent.
        const Blueprint blueprint = c.createBlueprint(
            project.id, _designName.isEmpty() ? _text("Main blueprint", "Blueprint principal") : _designName,
            _designSummary.isEmpty() ? brief.intent : _designSummary, document);
        step("mockup");
        mockupId = c.createMockup(*_mockup, project.id, blueprint.id).id;
        if (!_skillIds.isEmpty()) {
            step("usage");
            // The id is stored before the status changes, so a failure in setSkillUsageStatus
            // still cancels this usage.
            usageId = c.createSkillUsage(brief.intent.isEmpty() ? brief.projectName : brief.intent,
                                         QStringLiteral("plan"), _skillIds)
                          .id;
            step("usage_status");
            c.setSkillUsageStatus(*usageId, QStringLiteral("prepared"));
        }
        step("prompt_project");
        const PromptProjectFromProject made = c.promptProjectFromProject(project.id);
        // Recorded only when this call made it; a prompt project that already existed must survive
        // the rollback.
        if (made.created) promptProjectId = made.promptProject.id;
        step("save_prompt_project");
        QSet<QString> edited;
        for (auto it = _parts.edits.constBegin(); it != _parts.edits.constEnd(); ++it)
            edited.insert(it.key());
        // The entities the user accepted go into the data model, so that the
        // first review reads them.
        c.savePromptProject(
            made.promptProject.id,
            wizardWithEntities(wizardHandoffDocument(made.promptProject.document, *_mega, edited), _entities),
            QStringLiteral("Cierre del wizard: megaprompt editable y borradores por conciliar"));
        step("open");
        // Last and still inside the try: if opening fails, the stored project is taken back too.
        state->openProject(project.id);
    } catch (const std::exception& error) {
        const QString message = errorText(error);
        // Newest first; a step that cannot be taken back is left as it is.
        const auto attempt = [](const std::function<void()>& undo) {
            try {
                undo();
            } catch (const std::exception&) {
            }
        };
        if (promptProjectId) attempt([&] { core().deletePromptProject(*promptProjectId); });
        // A usage is marked cancelled, not deleted, so its record stays.
        if (usageId) attempt([&] { core().setSkillUsageStatus(*usageId, QStringLiteral("cancelled")); });
        if (mockupId) attempt([&] { core().deleteMockup(*mockupId); });
        // The blueprint goes with its project.
        if (projectId) attempt([&] { state->deleteProject(*projectId); });
        const std::optional<LocalizedText> left = plan ? undoPlan(*plan) : std::nullopt;
        // The undo above runs even when the wizard is gone; only the reporting is skipped.
        if (!mounted_) return;
        _error = LocalizedText::same(message);
        // Joins the two texts with one full stop: "Disk full" and "Disk full." both continue as
        // "Disk full. " before the undo's text.
        if (left)
            _error = LocalizedText::followedBy(
                LocalizedText::same(message.endsWith(QLatin1Char('.')) ? message + QLatin1Char(' ')
                                                                       : message + QStringLiteral(". ")),
                *left);
        _working = false;
        notify();
        return;
    }
    if (!mounted_) return;
    _working = false;
    // Copied before notify() and closeWizard(), so the closing message does not depend on the
    // member afterwards.
    const QString saved = _savedPlanPath;
    notify();
    if (host) {
        host->closeWizard();
        host->showMessage(_text("Plan delivered at ", "Plan entregado en ") + saved +
                          (plan ? asideNote(*plan) : QString()));
    }
}

}  // namespace vx::app
