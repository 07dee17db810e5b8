// The template wizard's state: it adopts a project template as a base
// project (project, blueprint with the brief, prefab mockups, skill usage,
// prompt project), asks the template's questions, reviews what the answers
// change and saves the customised project. Widget-free; the page shows it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "l10n/localized_text.h"
#include "model/mockup.h"
#include "model/project_template.h"
#include "services/planning_diff.h"
#include "services/template_customize.h"

namespace vx::app {

class AppState;

// What the wizard asks of the page that shows it (or of a test).
class TemplateWizardHost {
public:
    virtual ~TemplateWizardHost() = default;
    // The open blueprint's unsaved edits: true when the wizard may go on.
    virtual bool guardUnsavedEdits() = 0;
    // A transient notice.
    virtual void showMessage(const QString& text) = 0;
    // Closes the page.
    virtual void closeWizard() = 0;
};

// The studio's prefab mockups, loaded when the adoption needs them (may throw).
using PrefabMockupSource = std::function<QList<PrefabMockup>()>;

struct TemplateReview {
    QList<PlanningChange> changes;
    // An op of the answers that cannot be applied: shown, no change listed.
    QString error;
};

class TemplateWizardState : public QObject {
    Q_OBJECT
public:
    enum class Stage { creating, questions, review, error };

    // Nothing is owned; `host` may be null.
    TemplateWizardState(AppState* state, ProjectTemplate projectTemplate, PrefabMockupSource prefabMockups,
                        TemplateWizardHost* host = nullptr, QObject* parent = nullptr);

    // The folder a project made from the template records: the home folder
    // + Documents/Vermilux/ + the id with every run outside a-z and 0-9 as one "-".
    static QString templateFolder(const QString& templateId);

    AppState* const state;
    const ProjectTemplate projectTemplate;

    // "es" or "en", from the interface language.
    QString language() const;
    QString templateName() const { return projectTemplate.name(language()); }

    // The opening step: default answers, then the adoption. Runs once.
    void open();
    // Creates what is still missing of the base project; Retry runs it again.
    void adopt();

    // Questions.
    const QString& name() const { return name_; }
    void setName(const QString& text);
    void chooseOption(const QString& questionId, const QString& optionId);
    void back();
    void useRecommendations();
    void forward();
    bool onLastQuestion() const;
    const TemplateQuestion* currentQuestion() const;

    // Review.
    TemplateReview review() const;
    void backToQuestions();
    void setApproved(bool approved);
    bool canSave() const;
    void save();

    void cancel();
    void openBaseProject();

    // The document with the wizard's metadata (template, origin and brief).
    Json withMetadata(const Json& document) const;

    Stage stage() const { return stage_; }
    QString message() const { return message_.in(AppLocalizations::of()); }
    int questionIndex() const { return questionIndex_; }
    bool approved() const { return approved_; }
    bool saving() const { return saving_; }
    bool initialised() const { return initialised_; }
    const TemplateAnswers& answers() const { return answers_; }
    const std::optional<QString>& projectId() const { return projectId_; }
    const std::optional<QString>& blueprintId() const { return blueprintId_; }
    const std::optional<QString>& promptProjectId() const { return promptProjectId_; }
    const std::optional<Json>& baseDocument() const { return baseDocument_; }

signals:
    void changed();

private:
    void defaultAnswers();
    // The document whose mockup references are the mockups the adoption
    // made, one each; links naming a prefab that was made name its mockup,
    // and links to the references it dropped go with them.
    Json withMadeMockups(Json document) const;
    // The answers' ops on the template's document as adopted.
    Json customized() const;
    Json blueprintDocument(const Json& metadataSource) const;
    void close();

    TemplateWizardHost* host_;
    PrefabMockupSource prefabMockups_;
    QString name_;
    TemplateAnswers answers_;
    Stage stage_ = Stage::creating;
    LocalizedText message_;
    int questionIndex_ = 0;
    bool approved_ = false;
    bool saving_ = false;
    bool initialised_ = false;
    bool closed_ = false;
    std::optional<QString> projectId_;
    std::optional<QString> blueprintId_;
    std::optional<QString> promptProjectId_;
    std::optional<Json> baseDocument_;
    // What a Retry must not make twice: each prefab id made, and the
    // reference to its mockup, in the order they were made.
    QList<std::pair<QString, Json>> mockupsMade_;
    std::optional<QString> usageId_;
    bool usagePrepared_ = false;
};

}  // namespace vx::app
