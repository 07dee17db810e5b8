// The agent control centre: the three agent roles, the pending spec
// proposals of the open blueprint with approve and reject, the open
// project's audit log and the localized context of the selected node.
//
// Object names: "centerTitle", "centerIntro", "centerInfo", "centerRolesHeading",
// "centerRolesHint", "centerRoles" holding "centerRoleCard" cards (property
// "accent"; "centerRoleTitle", "centerRoleLevel", "centerRoleLine",
// "centerRoleBody"), "centerProposalsHeading", "centerProposalCount",
// "centerProposalCard" (buttons "centerApprove", "centerReject"),
// "centerEmptyCard", "centerLogHeading", "centerRefresh", "centerLogRow"
// ("centerLogSummary", "centerLogDetail", "centerLogTime"),
// "centerContextButton"; the context dialog "centerContextDialog".
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vx::app {

class AppState;
class AgentCenterState;

class AgentCenter : public QWidget {
    Q_OBJECT
public:
    explicit AgentCenter(AppState* state, QWidget* parent = nullptr);
    AgentCenterState* centerState() const { return center_; }

    void _showContext();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* _roleCard(int index, QWidget* parent);
    QWidget* _proposalCard(const QString& nodeId, QWidget* parent);
    QWidget* _emptyCard(const QString& text, QWidget* parent);
    QWidget* logRow(int index, QWidget* parent);
    void report(const std::optional<QString>& failure);

    AppState* app_;
    AgentCenterState* center_;
    QVBoxLayout* page_;
};

}  // namespace vx::app
