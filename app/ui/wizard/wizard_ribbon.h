// The wizard's phase ribbon: seven equal chips with a chevron before each but
// the first; phases after the furthest reached are locked.
#pragma once

#include <QList>
#include <QWidget>

namespace vx::app {

class NewProjectWizardState;
class WizClickFrame;

class WizardRibbon : public QWidget {
    Q_OBJECT
public:
    WizardRibbon(NewProjectWizardState* state, QWidget* parent);
    void refresh();

    // The phase labels and icons.
    static QString phaseLabel(int phase);
    static QString phaseIcon(int phase);

private:
    NewProjectWizardState* state_;
    QList<WizClickFrame*> chips_;
    QList<QWidget*> chevrons_;
};

}  // namespace vx::app
