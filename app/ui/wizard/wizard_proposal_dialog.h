// The review of an AI proposal before it replaces the user's work: the
// current and proposed texts, or a composed design with its miniature, its
// screen and what approving it changes. Only Approve accepts; Reject, Escape
// and closing the window reject.
//
// Object names for tests: "wizard-proposal-dialog", "wizard-approve-proposal",
// "wizard-reject-proposal", "wizard-design-proposal-preview",
// "wizard-proposal-current", "wizard-proposal-proposed".
#pragma once

#include <QDialog>

namespace vx::app {

struct WizardProposal;

class WizardProposalDialog : public QDialog {
    Q_OBJECT
public:
    WizardProposalDialog(const WizardProposal& proposal, QWidget* parent);
};

}  // namespace vx::app
