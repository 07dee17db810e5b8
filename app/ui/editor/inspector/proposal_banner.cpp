/*
 * Shows a pending proposal and carries out the user's decision on it. refresh() fills the labels
 * and remembers the node id; the two buttons both lead to decide(), which first lets the
 * unsaved-edits guard have its say and then calls the controller. Since the guard can outlast the
 * banner or the open editor, decide() works on local copies and checks that both are still there.
 * Errors from the controller are handed back to it as messages.
 */
#include "ui/editor/inspector/proposal_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "common/core_exception.h"
#include "l10n/app_localizations.h"
#include "model/spec.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"

namespace vx::app {
namespace {

constexpr Text kProposalBy{"Proposal by ", "Propuesta de "};
constexpr Text kProposalBannerObjective{"Proposed objective: ", "Objetivo propuesto: "};
constexpr Text kApprove{"Approve", "Aprobar"};
constexpr Text kReject{"Reject", "Rechazar"};

}  // namespace

ProposalBanner::ProposalBanner(EditorController* controller, AppState* state, QWidget* parent)
    : QFrame(parent), controller_(controller), state_(state) {
    setObjectName(QStringLiteral("proposalBanner"));
    // The rule names the object because QLabel is itself a QFrame: a bare QFrame selector would
    // draw the border and background around the labels inside as well.
    setStyleSheet(QStringLiteral("QFrame#proposalBanner { background: %1; border: 1px solid %2;"
                                 " border-radius: 10px; }")
                      .arg(rgba(theme::kAmber, 0.08), rgba(theme::kAmber, 0.40)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    QLabel* pending = iconLabel(this);
    pending->setPixmap(iconPixmap(QStringLiteral("pending_actions"), theme::kAmber, 18, devicePixelRatioF()));
    title->addWidget(pending, 0, Qt::AlignTop);
    author_ = wrappedLabel("proposalAuthor", theme::kAmber, this);
    author_->setFont(uiFont(12.5, QFont::DemiBold));
    title->addWidget(author_, 1);
    column->addLayout(title);
    rationale_ = wrappedLabel("proposalRationale", theme::kSecondaryText, this);
    column->addWidget(rationale_);
    objective_ = wrappedLabel("proposalObjective", theme::kText, this);
    column->addWidget(objective_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    approve_ = textButton("approveProposalButton", "filled", this);
    approve_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 600; }")
                                .arg(theme::css(kSuccess), theme::css(theme::kBackground)));
    reject_ = textButton("rejectProposalButton", "text", this);
    reject_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1;"
                                          " border: 1px solid %1; }")
                               .arg(theme::css(theme::kError)));
    buttons->addWidget(approve_, 1);
    buttons->addWidget(reject_, 1);
    column->addLayout(buttons);
    connect(approve_, &QPushButton::clicked, this, [this] { decide(true); });
    connect(reject_, &QPushButton::clicked, this, [this] { decide(false); });
}

void ProposalBanner::refresh(const QString& nodeId, const SpecProposal& proposal) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    nodeId_ = nodeId;
    setTextIfChanged(author_, l10n.text(kProposalBy) + proposal.author);
    // An empty rationale hides its label, so the column leaves no gap for it; an empty objective
    // keeps its line and shows a dash instead.
    rationale_->setVisible(!proposal.rationale.isEmpty());
    setTextIfChanged(rationale_, proposal.rationale);
    const QString objective = proposal.content.objective;
    setTextIfChanged(objective_, l10n.text(kProposalBannerObjective) +
                                     (objective.isEmpty() ? QStringLiteral("—") : objective));
    approve_->setText(l10n.text(kApprove));
    reject_->setText(l10n.text(kReject));
}

void ProposalBanner::decide(bool approve) {
    // Taken before the guard runs, so the decision applies to the node whose button was pressed
    // even if refresh() changes nodeId_ meanwhile.
    const QString nodeId = nodeId_;
    EditorController* controller = controller_;
    // The order of the tests below matters: state_ is a member and may be read only once self is
    // known to be alive. The last test drops the decision when another editor has taken the
    // controller's place, as the copied pointer may then no longer be valid.
    const QPointer<ProposalBanner> self(this);
    // The stored blueprint replaces the one in the editor.
    if (!guardUnsavedEdits(this, *state_) || !self || state_->editor() != controller) return;
    // From here on only locals are used, so the banner may go away during the call. Both handlers
    // keep exceptions from leaving a slot, which Qt's signal delivery does not support.
    try {
        if (approve) {
            controller->approveProposal(nodeId);
        } else {
            controller->rejectProposal(nodeId);
        }
    } catch (const AppException& error) {
        controller->reportActionError(error.message());
    } catch (const std::exception& error) {
        controller->reportActionError(QString::fromUtf8(error.what()));
    }
}

}  // namespace vx::app
