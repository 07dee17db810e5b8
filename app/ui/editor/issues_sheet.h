// The issues sheet: a modal card over the window, dimming the rest, that
// lists the issues of the last validation (of a large report its first ones,
// saying so); tapping one closes it and names the issue to jump to, "Resolve
// the model" closes it and says so.
#pragma once

#include <QList>
#include <optional>

#include "model/blueprint.h"
#include "ui/common/widgets.h"

namespace vx::app {

class AppLocalizations;

class IssuesSheet : public ScrimDialog {
public:
    IssuesSheet(QWidget* parent, const std::optional<ValidationReport>& report, const AppLocalizations& l10n);

    // The tapped issue, when a row was tapped.
    const ValidationIssue* chosen() const { return chosen_ >= 0 ? &issues_.at(chosen_) : nullptr; }
    // Whether "Resolve the model" closed it.
    bool resolveChosen() const { return resolveChosen_; }

private:
    QWidget* issueRow(int index, QWidget* parent);

    QList<ValidationIssue> issues_;
    int chosen_ = -1;
    bool resolveChosen_ = false;
};

}  // namespace vx::app
