// The function-sets dialog: the open blueprint's sets on the left, the set
// shown on the right with its context for an outside agent, the pasted
// answer and the proposals to approve or reject. It shows a
// FunctionSetsState and answers its questions.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "state/function_sets_state.h"
#include "ui/common/widgets.h"

namespace vx::app {

class EditorController;

class FunctionSetsDialog : public ScrimDialog, public FunctionSetsHost {
public:
    FunctionSetsDialog(QWidget* parent, EditorController* controller);
    ~FunctionSetsDialog() override;

    // Opens the dialog over `parent` and returns when it closes.
    static void show(QWidget* parent, EditorController* controller);

    FunctionSetsState& state() { return *state_; }

    // FunctionSetsHost.
    bool shown() const override;
    std::optional<QString> askSetName() override;
    bool confirmDelete(const QString& name) override;
    void copyToClipboard(const QString& text) override;
    void showContext(const QString& text) override;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Ui;

    void build();
    void refresh();
    void refreshSetList();
    void refreshAssistant();
    QWidget* proposalCard(const FunctionSetProposal& proposal, QWidget* parent);
    QWidget* changeRow(const Json& change, QWidget* parent);

    FunctionSetsState* state_;
    std::unique_ptr<Ui> ui_;
    bool loaded_ = false;
    bool closed_ = false;
};

// The dialog with the context document as selectable monospace text.
class FunctionSetContextDialog : public ScrimDialog {
public:
    FunctionSetContextDialog(QWidget* parent, const QString& text);
};

}  // namespace vx::app
