// The model repair dialog: the autofix plan's mechanical fixes to tick and
// apply, the judgments with their AI lanes, and "auto-resolve all". It shows
// a ResolveModelState. Opening it over unsaved edits goes through the
// unsaved-edits guard first, so plan, doctor, preview and apply all see the
// stored blueprint.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "services/ai/ai_client.h"
#include "ui/common/widgets.h"

class QVBoxLayout;

namespace vx::app {

class AppState;
class EditorController;
class ResolveModelState;

class ResolveModelDialog : public ScrimDialog {
public:
    // `completion`, when given, stands for the AI client's (tests).
    ResolveModelDialog(QWidget* parent, EditorController* controller, AppState* app,
                       AiCompletionFn completion = {});
    ~ResolveModelDialog() override;

    // Opens the dialog over the editor and returns when it closes; a "Go to
    // node" then selects and shows the element.
    static void show(QWidget* parent, EditorController* controller, AppState* app);
    // The editor's entry: with unsaved edits it asks first (Save stores them,
    // Discard reopens the stored revision, Cancel or a refused save opens
    // nothing); then the dialog on the app state's editor. `completion` as above.
    static void openGuarded(QWidget* parent, AppState& app, AiCompletionFn completion = {});

    ResolveModelState& state() { return *state_; }
    // The element a "Go to node" asked for.
    const std::optional<QString>& goToTarget() const { return goTo_; }

    void done(int result) override;

protected:
    QSize cardSize() const override;
    void changeEvent(QEvent* event) override;

private:
    struct Ui;

    void build();
    void refresh();
    void rebuildList();
    void buildMore();
    QWidget* fixRow(int index, const QString& text);
    QWidget* judgmentCard(int index, const Json& judgment);
    QWidget* globalCard();
    void proposalBody(QWidget* parent, QVBoxLayout* column, int laneIndex);

    ResolveModelState* state_;
    std::unique_ptr<Ui> ui_;
    std::optional<QString> goTo_;
    // The list is built a batch at a time as it scrolls: a plan of a
    // thousand judgments opens as fast as one of ten.
    QList<std::function<QWidget*()>> pending_;
    int built_ = 0;
};

}  // namespace vx::app
