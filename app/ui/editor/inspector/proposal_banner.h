// The banner over the node inspector's tabs while the node's spec has a
// pending proposal: its author, rationale and objective, and Approve and
// Reject, which store the blueprint through the core.
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace vx::app {

class AppState;
class EditorController;
struct SpecProposal;

class ProposalBanner : public QFrame {
    Q_OBJECT
public:
    ProposalBanner(EditorController* controller, AppState* state, QWidget* parent);

    void refresh(const QString& nodeId, const SpecProposal& proposal);

private:
    // Approve or reject after the unsaved-edits guard; a refusal shows in
    // the status bar and leaves everything as it was.
    void decide(bool approve);

    EditorController* controller_;
    AppState* state_;
    QString nodeId_;
    QLabel* author_ = nullptr;
    QLabel* rationale_ = nullptr;
    QLabel* objective_ = nullptr;
    QPushButton* approve_ = nullptr;
    QPushButton* reject_ = nullptr;
};

}  // namespace vx::app
