/*
 * Makes a project from a template, takes the user through the template's questions and saves the
 * customized result. `open()` fills in the default answers and runs `adopt()`, which creates the
 * base project and leads to the questions, straight to the review, or to the error stage. The ids
 * of what was created are kept, so `adopt()` can be repeated after a failure and `save()` knows
 * what to update. Answers stay apart from the template: `customized()` builds the document afresh
 * from both, for `review()` and `save()` alike.
 */
#include "state/template_wizard_state.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "common/slug.h"
#include "core/vermilux_core.h"
#include "model/brief.h"
#include "model/mockup.h"
#include "services/template_library.h"
#include "state/app_state.h"

namespace vx::app {

namespace {

constexpr Text kNameNeeded{"Write a name for the project.", "Escriba un nombre para el proyecto."};
constexpr Text kSerious{
    "The review found serious problems (%1); go back to the questions and adjust them "
    "before saving.",
    "La revisión detectó problemas graves (%1); vuelva a las preguntas y ajústelos antes "
    "de guardar."};
constexpr Text kCreated{"Project \"%1\" created from template and opened in Architecture.",
                        "Proyecto «%1» creado desde plantilla y abierto en Arquitectura."};
constexpr Text kNoIdentity{"The customized document has no identity object.",
                           "El documento customizado no tiene un objeto de identidad."};
constexpr Text kNameNotText{"The customized document's identity name is not a text.",
                            "El nombre de la identidad del documento customizado no es un texto."};
const char* kApprovedSummary = "Customización de plantilla aprobada";

// The base document carries the wizard's metadata and the customized one does not, so `review()`
// would otherwise list that difference as a change. It works on its own copy.
Json withoutMetadata(Json document) {
    if (document.is_object()) document.erase("metadata");
    return document;
}

// In every "links" list in `value`, a mockup link whose target (trimmed,
// after the first colon) is in `moved` names the mockup made for it instead,
// and one whose target is in `gone` is dropped.
void followMockupLinks(Json& value, const QHash<QString, QString>& moved, const QSet<QString>& gone) {
    if (value.is_array()) {
        for (Json& item : value)
            followMockupLinks(item, moved, gone);
        return;
    }
    if (!value.is_object()) return;
    for (auto it = value.begin(); it != value.end(); ++it) {
        Json& member = it.value();
        // Only an array under "links" is rewritten; a "links" member of another kind is searched
        // like the rest.
        if (it.key() != "links" || !member.is_array()) {
            followMockupLinks(member, moved, gone);
            continue;
        }
        Json kept = Json::array();
        for (Json& link : member) {
            if (link.is_string()) {
                const QString text = QString::fromStdString(link.get<std::string>());
                // With "home" mapped to "m7", "mockup: home" splits into "mockup" and "home" and
                // becomes "mockup:m7". A text without a colon is kept as it is.
                const qsizetype colon = text.indexOf(QLatin1Char(':'));
                if (colon >= 0 && text.left(colon).trimmed() == QLatin1String("mockup")) {
                    const QString target = text.mid(colon + 1).trimmed();
                    // Looked up before `gone`, so a target that is in both sets is renamed and not
                    // dropped.
                    if (const auto made = moved.constFind(target); made != moved.cend()) {
                        kept.push_back("mockup:" + made->toStdString());
                        continue;
                    }
                    if (gone.contains(target)) continue;
                }
            }
            // Other links, and entries that are no text, keep their place. Moving them out is fine
            // because the whole list is replaced after the loop.
            kept.push_back(std::move(link));
        }
        member = std::move(kept);
    }
}

}  // namespace

// Only stores what it is given; nothing is created until `open()`.
TemplateWizardState::TemplateWizardState(AppState* state, ProjectTemplate projectTemplate,
                                         PrefabMockupSource prefabMockups, TemplateWizardHost* host,
                                         QObject* parent)
    : QObject(parent),
      state(state),
      projectTemplate(std::move(projectTemplate)),
      host_(host),
      prefabMockups_(std::move(prefabMockups)) {}

QString TemplateWizardState::language() const {
    return AppLocalizations::of().isSpanish() ? QStringLiteral("es") : QStringLiteral("en");
}

QString TemplateWizardState::templateFolder(const QString& templateId) {
    // The home folder comes from USERPROFILE, then HOME; the temporary folder stands in when both
    // are unset or empty.
    QString home = qEnvironmentVariable("USERPROFILE");
    if (home.isEmpty()) home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) home = QDir::tempPath();
    // Unlike a project's folder, a template's keeps the id as written: no case
    // or accent fold and its end dashes kept (capitals count as separators),
    // so a template opened before finds the folder it made.
    const QString folder = slugOf(templateId, {.fold = SlugFold::none, .trimDashes = false});
    return QDir::toNativeSeparators(QDir(home).filePath(QStringLiteral("Documents/Vermilux/") + folder));
}

void TemplateWizardState::open() {
    if (initialised_) return;
    // Set before `adopt()` emits its first signal, so a listener that calls `open()` again does
    // not start a second run.
    initialised_ = true;
    // The answers must exist before `adopt()` reaches the questions stage and tells the view to
    // read them.
    defaultAnswers();
    adopt();
}

// Discards every earlier answer and the typed name. Each question gets an entry, with an empty
// option id when nothing is recommended, and text questions start with the template's name.
void TemplateWizardState::defaultAnswers() {
    name_ = templateName();
    answers_.clear();
    for (const TemplateQuestion& question : projectTemplate.customization) {
        TemplateAnswer answer;
        if (const TemplateOption* recommended = question.recommended()) answer.optionId = recommended->id;
        if (question.textField) answer.text = templateName();
        answers_.insert(question.id, answer);
    }
}

// Returns a copy of the document with the project brief as its metadata. A blank name falls back
// to the template's, the lists come from the template's brief, and the creation time is taken anew
// at each call.
Json TemplateWizardState::withMetadata(const Json& document) const {
    const QString lang = language();
    QString projectName = name_.trimmed();
    if (projectName.isEmpty()) projectName = templateName();
    const Json& seeds = projectTemplate.brief;
    ProjectBrief brief;
    brief.projectName = projectName;
    brief.intent = projectTemplate.summary(lang);
    brief.folder = templateFolder(projectTemplate.id);
    brief.expertId = projectTemplate.expertId;
    brief.platforms = read::lenientTextList(seeds, "platforms");
    brief.languages = read::lenientTextList(seeds, "languages");
    brief.databases = read::lenientTextList(seeds, "databases");
    brief.nonGoals = read::lenientTextList(seeds, "non_goals");
    brief.assetSources = read::lenientTextList(seeds, "asset_sources");
    brief.visualStyle = read::textOnly(seeds, "visual_style");
    brief.mockup = read::textOnly(seeds, "mockup");
    brief.projectTypes = projectTemplate.types;
    brief.skills = projectTemplate.skills;
    brief.templates = projectTemplate.pieces;
    brief.createdAt = QDateTime::currentDateTime();
    Json copy = document;
    // Replaces the whole "metadata" member, so whatever the template's document held there is not
    // carried over.
    copy["metadata"] = Json{{"template", projectTemplate.id.toStdString()},
                            {"origin", "project-template"},
                            {"brief", brief.toMetadataJson()}};
    return copy;
}

// Rebuilds the "mockups" list from the mockups really made and brings the links in line. If prefab
// "home" became mockup "m7", a link "mockup:home" turns into "mockup:m7", while a link to a
// reference that exists only in the template is removed.
Json TemplateWizardState::withMadeMockups(Json document) const {
    if (!document.is_object()) return document;
    // The template's own references name mockups of wherever it was written:
    // none of them is in this project.
    QSet<QString> gone;
    if (const auto list = document.find("mockups"); list != document.end() && list->is_array()) {
        for (const Json& reference : *list) {
            for (const char* key : {"mockup_id", "name"}) {
                if (const QString text = read::textOnly(reference, key); !text.isEmpty()) gone.insert(text);
            }
        }
    }
    Json references = Json::array();
    // A link that names a prefab the template lists follows it to the
    // mockup made from it.
    QHash<QString, QString> moved;
    for (const auto& [prefabId, reference] : mockupsMade_) {
        references.push_back(reference);
        // An id or name that a made mockup also bears is a valid target again: if the template
        // lists "Login" and a made mockup is called "Login", the link "mockup:Login" stays.
        for (const char* key : {"mockup_id", "name"})
            gone.remove(read::textOnly(reference, key));
        moved.insert(prefabId, read::textOnly(reference, "mockup_id"));
    }
    document["mockups"] = std::move(references);
    // With no target to rename or drop, the walk through the document is skipped.
    if (!gone.isEmpty() || !moved.isEmpty()) followMockupLinks(document, moved, gone);
    return document;
}

Json TemplateWizardState::customized() const {
    ProjectTemplate adopted = projectTemplate;
    // Done on a copy and before the answers are applied, so they meet the final links and
    // `projectTemplate` stays fit for the next call.
    adopted.document = withMadeMockups(projectTemplate.document);
    return customizedDocument(adopted, answers_);
}

// The blueprint carries the brief in its metadata; its name and description
// stay those it was created with.
Json TemplateWizardState::blueprintDocument(const Json& metadataSource) const {
    // Used when the blueprint is created and again by `save()`; between the two only the metadata
    // can carry the user's answers.
    const QString lang = language();
    return Json{{"name", templateName().toStdString()},
                {"description", projectTemplate.summary(lang).toStdString()},
                {"nodes", Json::array()},
                {"connections", Json::array()},
                {"metadata", metadataSource.value("metadata", Json::object())}};
}

// Creates the base project step by step, each step needing ids from those before it. A step whose
// result is already stored is skipped: if creating the blueprint fails, the next run keeps the
// project and goes on from the blueprint.
void TemplateWizardState::adopt() {
    stage_ = Stage::creating;
    message_ = {};
    emit changed();
    const QString lang = language();
    const QString name = templateName();
    const QString summary = projectTemplate.summary(lang);
    try {
        VermiluxCore& core = *state->core();
        if (!projectId_) {
            // The id is stored before the project list is refreshed, so a failing refresh does not
            // lead to a second project on the next run.
            projectId_ = core.createProject(name, summary, templateFolder(projectTemplate.id)).id;
            state->refreshProjects();
        }
        // The mockup links are put right further down, once the mockups exist; the blueprint needs
        // only the metadata from this document.
        Json document = withMetadata(projectTemplate.document);
        if (!blueprintId_)
            blueprintId_ = core.createBlueprint(*projectId_, name, summary, blueprintDocument(document)).id;
        if (!projectTemplate.mockups.isEmpty()) {
            // Without a source the list is empty, and each mockup id is then passed over without
            // an error.
            const QList<PrefabMockup> prefabs = prefabMockups_ ? prefabMockups_() : QList<PrefabMockup>{};
            for (const QString& id : projectTemplate.mockups) {
                // A Retry makes only the mockups an earlier run did not.
                if (std::any_of(mockupsMade_.cbegin(), mockupsMade_.cend(),
                                [&](const auto& made) { return made.first == id; }))
                    continue;
                const auto prefab = std::find_if(prefabs.cbegin(), prefabs.cend(),
                                                 [&](const PrefabMockup& p) { return p.id == id; });
                if (prefab == prefabs.cend()) continue;
                const Mockup made =
                    core.createMockup(MockupDoc::fromJson(prefab->doc), *projectId_, *blueprintId_);
                // Recorded right after each creation: if the third of three mockups fails, the
                // next run makes only that one.
                mockupsMade_.append({id, mockupReference(made.id, made.name, made.document.root.name)});
            }
        }
        document = withMadeMockups(std::move(document));
        // Creating the usage and marking it prepared are tracked apart, so when only the status
        // call fails, the next run repeats just that call.
        if (!projectTemplate.skills.isEmpty() && !usagePrepared_) {
            if (!usageId_) {
                QHash<QString, QString> idsByName;
                // When two skills share a name, the one listed last wins, as `insert` overwrites
                // the earlier id.
                for (const SkillSummary& skill : core.listSkills())
                    idsByName.insert(skill.name, skill.id);
                QStringList ids;
                for (const QString& skillName : projectTemplate.skills) {
                    const auto found = idsByName.constFind(skillName);
                    if (found != idsByName.constEnd()) ids << *found;
                }
                // Names without a listed skill are left out; if none is found, no usage is created
                // and the adoption goes on.
                if (!ids.isEmpty()) usageId_ = core.createSkillUsage(name, QStringLiteral("plan"), ids).id;
            }
            if (usageId_) {
                core.setSkillUsageStatus(*usageId_, QStringLiteral("prepared"));
                usagePrepared_ = true;
            }
        }
        if (!promptProjectId_) promptProjectId_ = core.promptProjectFromProject(*projectId_).promptProject.id;
        // Saved on every run, even when the prompt project already exists, so it holds the links
        // to all the mockups made by then.
        core.savePromptProject(*promptProjectId_, document,
                               QStringLiteral("Base de plantilla ") + projectTemplate.id);
        // Kept only once it is stored, as the state that `review()` compares the answers with.
        baseDocument_ = document;
        // A listener may have closed the wizard during the run. What was created stays, but the
        // stage no longer moves.
        if (closed_) return;
        // A template that asks nothing goes straight to the review.
        stage_ = projectTemplate.customization.isEmpty() ? Stage::review : Stage::questions;
        questionIndex_ = 0;
    } catch (const std::exception& error) {
        if (closed_) return;
        stage_ = Stage::error;
        message_ = LocalizedText::same(errorText(error));
    }
    emit changed();
}

// Null when the index is outside the list, which is also the case for a template without
// questions. The pointer refers into `projectTemplate`.
const TemplateQuestion* TemplateWizardState::currentQuestion() const {
    if (questionIndex_ < 0 || questionIndex_ >= projectTemplate.customization.size()) return nullptr;
    return &projectTemplate.customization[questionIndex_];
}

bool TemplateWizardState::onLastQuestion() const {
    // With three questions this holds from index 2 on (2 + 1 >= 3). With none it holds at once, so
    // `forward()` then leads to the review.
    return questionIndex_ + 1 >= projectTemplate.customization.size();
}

void TemplateWizardState::setName(const QString& text) {
    name_ = text;
    // On a text question the typed name is also that question's answer. The entry is read, changed
    // and put back, so a chosen option is kept.
    if (const TemplateQuestion* question = currentQuestion(); question && question->textField) {
        TemplateAnswer answer = answers_.value(question->id);
        answer.text = text;
        answers_.insert(question->id, answer);
    }
    emit changed();
}

void TemplateWizardState::chooseOption(const QString& questionId, const QString& optionId) {
    // `value` gives a copy, or a default answer for an id without an entry, so the text already
    // given survives a change of option.
    TemplateAnswer answer = answers_.value(questionId);
    answer.optionId = optionId;
    answers_.insert(questionId, answer);
    emit changed();
}

void TemplateWizardState::back() {
    if (questionIndex_ <= 0) return;
    --questionIndex_;
    emit changed();
}

void TemplateWizardState::useRecommendations() {
    defaultAnswers();
    emit changed();
}

void TemplateWizardState::forward() {
    const TemplateQuestion* question = currentQuestion();
    // A name of spaces alone counts as empty, and the wizard stays on the question with a message.
    if (question && question->textField && name_.trimmed().isEmpty()) {
        message_ = LocalizedText::of(kNameNeeded);
        emit changed();
        return;
    }
    message_ = {};
    // An approval holds only for the review it was given on; coming through the questions again
    // calls for a new one.
    approved_ = false;
    if (onLastQuestion()) {
        stage_ = Stage::review;
    } else {
        ++questionIndex_;
    }
    emit changed();
}

// Compares the base with the customized document afresh at each call. A failure while customizing
// or comparing is returned as text in the result and not thrown.
TemplateReview TemplateWizardState::review() const {
    TemplateReview out;
    // Before an adoption has succeeded there is no stored base, so the template with the mockups
    // made so far takes its place.
    const Json before = baseDocument_ ? *baseDocument_ : withMadeMockups(projectTemplate.document);
    try {
        const Json after = customized();
        out.changes = diffPromptProjects(withoutMetadata(before), withoutMetadata(after), language());
    } catch (const std::exception& error) {
        out.error = errorText(error);
    }
    return out;
}

void TemplateWizardState::backToQuestions() {
    stage_ = Stage::questions;
    // Returns to the last question: index 2 of three. Without questions the size gives -1, which
    // is raised to 0.
    questionIndex_ = std::max(0, int(projectTemplate.customization.size()) - 1);
    emit changed();
}

void TemplateWizardState::setApproved(bool approved) {
    approved_ = approved;
    emit changed();
}

bool TemplateWizardState::canSave() const {
    // With nothing changed there is nothing to approve. The approval is tested first, so the
    // comparison runs only without one.
    return !saving_ && (approved_ || review().changes.isEmpty());
}

// Checks the customized document, writes it to the prompt project, the blueprint and the project
// name, then opens the project. It needs the three ids from `adopt()` and does nothing until they
// exist.
void TemplateWizardState::save() {
    if (saving_ || !projectId_ || !blueprintId_ || !promptProjectId_) return;
    // Asked before `saving_` is set, so a refusal leaves the wizard just as it was.
    if (host_ && !host_->guardUnsavedEdits()) return;
    saving_ = true;
    message_ = {};
    emit changed();
    try {
        VermiluxCore& core = *state->core();
        // Built once, so that the document evaluated is the very one saved.
        const Json document = withMetadata(customized());
        QStringList blocking;
        for (const Finding& finding : core.evaluatePromptProject(document).findings) {
            if (isBlocking(finding)) blocking << finding.code;
        }
        if (!blocking.isEmpty()) {
            // Reset before the signal, so that a view asking `canSave()` is not told a save is
            // still running.
            saving_ = false;
            message_ = LocalizedText::filled(kSerious, blocking.join(QStringLiteral(", ")));
            emit changed();
            return;
        }
        // The identity is checked before the first write, so a document without a usable one
        // throws with nothing stored.
        const auto identity = document.find("identity");
        if (identity == document.end() || !identity->is_object())
            throw AppException(LocalizedText::of(kNoIdentity).in(AppLocalizations::of()));
        // A missing name falls back to the template's; a name that is no text is an error.
        QString projectName = templateName();
        if (const auto name = identity->find("name"); name != identity->end()) {
            if (!name->is_string())
                throw AppException(LocalizedText::of(kNameNotText).in(AppLocalizations::of()));
            projectName = QString::fromStdString(name->get<std::string>());
        }
        const QString summary = QString::fromUtf8(kApprovedSummary);
        // The writes go one after another, and a failure midway leaves the earlier ones in place.
        // Saving again repeats them on the same ids.
        core.savePromptProject(*promptProjectId_, document, summary);
        core.saveBlueprint(*blueprintId_, blueprintDocument(document), summary);
        core.updateProject(*projectId_, projectName);
        state->openProject(*projectId_);
        saving_ = false;
        if (closed_) return;
        close();
        if (host_)
            host_->showMessage(LocalizedText::filled(kCreated, projectName).in(AppLocalizations::of()));
    } catch (const std::exception& error) {
        saving_ = false;
        if (closed_) return;
        message_ = LocalizedText::same(errorText(error));
        emit changed();
    }
}

// Refused while saving. What `adopt()` created is not removed.
void TemplateWizardState::cancel() {
    if (saving_) return;
    close();
}

// Opens the project as `adopt()` left it, without applying the answers. When opening fails, the
// wizard stays and shows the error.
void TemplateWizardState::openBaseProject() {
    if (!projectId_) return;
    if (host_ && !host_->guardUnsavedEdits()) return;
    try {
        state->openProject(*projectId_);
    } catch (const std::exception& error) {
        message_ = LocalizedText::same(errorText(error));
        emit changed();
        return;
    }
    close();
}

void TemplateWizardState::close() {
    if (closed_) return;
    // Set before the host is called, so a `close()` that comes back from the host returns at once
    // and the host is told only once.
    closed_ = true;
    if (host_) host_->closeWizard();
}

}  // namespace vx::app
