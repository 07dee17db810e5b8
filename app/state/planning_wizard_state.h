// The state of the planning wizard, without widgets: the snapshot the whole
// dialog works on, the pending decisions and the user's answers, the step,
// the running request, the error text, the proposal under review and its
// approval. Listeners hear `changed` after every update; a result that
// arrives after the dialog was left changes nothing.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "common/wire_enum.h"
#include "services/planning_assistant.h"

namespace vx::app {

class PlanningWizardState : public QObject {
    Q_OBJECT
public:
    enum class Step { analyzing, question, ready, generating, review };
    static QString stepName(Step step);

    // Takes a copy of `document`; call start() to begin the analysis.
    PlanningWizardState(std::shared_ptr<PlanningAssistant> assistant, const Json& document, QString language,
                        QObject* parent = nullptr);

    void start() { _analyze(); }

    const Json& snapshot() const { return snapshot_; }
    const QString& language() const { return language_; }
    const QList<PlanningQuestion>& questions() const { return questions_; }
    const PlanningAnswers& answers() const { return answers_; }
    Step step() const { return step_; }
    int index() const { return index_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<PlanningProposal>& proposal() const { return proposal_; }
    bool approved() const { return approved_; }
    bool closed() const { return closed_; }
    // The free-text field's text, shared by all questions.
    const QString& text() const { return text_; }
    // Raised whenever the free-text field is loaded anew (another question
    // shown): the view then replaces what the field holds.
    quint64 textLoads() const { return textLoads_; }
    QString scrollKey() const;

    const PlanningQuestion* _question() const;
    PlanningAnswer _answer() const;
    int _answered() const;
    bool _alive() const { return !closed_; }

    void _analyze();
    void _generate();
    void _resolveAll();
    void _go(int position);
    // Records the current question's answer from the text field.
    void _store(bool changeOption = false, const std::optional<QString>& optionId = std::nullopt,
                std::optional<bool> skipped = std::nullopt);
    // A tap on an option: selects it, or clears the choice when selected.
    void tapOption(const QString& optionId);
    // Every edit of the free-text field.
    void editText(const QString& text);
    void setApproved(bool approved);
    // "Approve all and apply": closed, and the planned document (a copy).
    std::optional<Json> apply();
    void _cancel();

    QString _t(const char* es, const char* en) const;
    QString _errorText(const std::exception_ptr& error) const;
    QString _scope(const PlanningQuestion& question) const;
    // The answer text of a summary card.
    QString answerSummary(const PlanningQuestion& question) const;

signals:
    void changed();
    // The view should take the keyboard focus away (a move or a request).
    void unfocus();

private:
    void update() { emit changed(); }
    void loadText(const QString& text);
    void mergeClarification(const PlanningClarification& clarification);

    std::shared_ptr<PlanningAssistant> assistant_;
    Json snapshot_;
    QString language_;
    QList<PlanningQuestion> questions_;
    PlanningAnswers answers_;
    Step step_ = Step::analyzing;
    int index_ = 0;
    bool busy_ = false;
    std::optional<QString> error_;
    std::optional<PlanningProposal> proposal_;
    bool approved_ = false;
    bool closed_ = false;
    QString text_;
    quint64 textLoads_ = 0;
};

}  // namespace vx::app
