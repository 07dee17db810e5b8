// One phase body of the new-project wizard: built once, then refreshed in
// place from the state after every change, so typing keeps its focus.
#pragma once

#include <QWidget>

namespace vx::app {

class NewProjectWizardState;

class WizardStep : public QWidget {
    Q_OBJECT
public:
    WizardStep(NewProjectWizardState* state, QWidget* parent) : QWidget(parent), state_(state) {}
    virtual void refresh() = 0;

protected:
    NewProjectWizardState* state_;
};

// Sets a line's text only when it differs, so the cursor stays put.
template <class Edit>
void wizSyncText(Edit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

}  // namespace vx::app
