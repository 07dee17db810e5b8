// The engineering room: an idea, the convened experts and their questions,
// and the steps to a validated blueprint, its first mockup and a review.
//
// Object names: "roomTitle", "roomIntro", "roomReview", "roomIdea",
// "roomModeLabel", "roomAutomatic" and "roomGranular" (property
// "highlighted"), "roomConvene", "roomSteps" with "roomStep" rows (property
// "state": active, done or todo), "roomStatus", "roomError", "roomNotes"
// with "roomNote" lines, "roomResolutions" with "roomApplyAll", "roomQuestions"
// with "roomOption" chips (properties "question", "option", "highlighted"),
// "roomExpert" cards (properties "index", "selected"), "roomGenerate",
// "roomGenerateWarning", "roomFinding" cards (property "border"),
// "roomAnalysisFailure".
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vx::app {

class AppState;
class RoomState;

class RoomView : public QWidget {
    Q_OBJECT
public:
    explicit RoomView(AppState* state, QWidget* parent = nullptr);
    // The state of this showing of the room; null while the room is hidden.
    RoomState* roomState() const { return room_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The state lives while the room is shown: the workspace showing another
    // view drops it, and the next showing starts afresh. A minimised window
    // keeps it.
    void hideEvent(QHideEvent* event) override;

private:
    void startState();
    void retranslate();
    void refresh();
    QWidget* stepsCard(QWidget* parent);
    QWidget* resolutionsBox(QWidget* parent);
    QWidget* questionsCard(QWidget* parent);
    QWidget* expertsSection(QWidget* parent);
    QWidget* reviewSection(QWidget* parent);

    AppState* app_;
    RoomState* room_ = nullptr;
    QScrollArea* scroll_;
    QLabel* title_;
    QLabel* intro_;
    QPushButton* review_;
    QLabel* ideaLabel_;
    QPlainTextEdit* idea_;
    QLabel* modeLabel_;
    QPushButton* automatic_;
    QPushButton* granular_;
    QPushButton* convene_;
    QVBoxLayout* dynamic_;
    // The window this screen was last shown in; its notices outlive the screen.
    std::shared_ptr<QPointer<QWidget>> window_ = std::make_shared<QPointer<QWidget>>();
};

}  // namespace vx::app
