// The simulation console under the editor: runs the selected node's
// pseudocode through the core's simulator on a scenario the user types
// (inputs and data stores), and shows the outcome, the trace, the variables
// at the end or at a replayed step, and the statements that never ran.
#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/wire_enum.h"

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::app {

class EditorController;
class ElidedLabel;
class TraceModel;
struct Program;
struct Statement;

// The names of the program's RECIBIR statements, depth first in statement
// order (body, then then-list, then else-list), each once.
QStringList _inputVars(const std::vector<Statement>& statements);

class SimulationConsole : public QFrame {
    Q_OBJECT
public:
    static constexpr qint64 kFullRunSteps = 20000;

    explicit SimulationConsole(EditorController* controller, QWidget* parent = nullptr);
    ~SimulationConsole() override;

    void refresh();
    // A full run without max steps; a replay up to `maxSteps` otherwise.
    void _run(std::optional<qint64> maxSteps = std::nullopt);

    const std::optional<Json>& lastResult() const { return lastResult_; }
    const std::optional<qint64>& focusStep() const { return focusStep_; }
    const std::optional<QString>& errorText() const { return errorText_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    const Program* _program() const;
    QLineEdit* inputField(const QString& name);

    EditorController* controller_;
    // One field per input name met so far, in creation order; never removed.
    QList<std::pair<QString, QLineEdit*>> inputFields_;
    std::optional<Json> lastResult_;
    std::optional<qint64> focusStep_;
    std::optional<Json> stepVariables_;
    bool running_ = false;
    std::optional<QString> errorText_;

    QStackedWidget* pages_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLabel* inputsTitle_ = nullptr;
    QVBoxLayout* inputsLayout_ = nullptr;
    QLabel* noInputs_ = nullptr;
    QLabel* storesTitle_ = nullptr;
    QPlainTextEdit* storesField_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QLabel* traceTitle_ = nullptr;
    QLabel* status_ = nullptr;
    ElidedLabel* returned_ = nullptr;
    QLabel* errors_ = nullptr;
    QLabel* notRun_ = nullptr;
    TraceModel* traceModel_ = nullptr;
    QListView* trace_ = nullptr;
    QLabel* variablesTitle_ = nullptr;
    QPlainTextEdit* variables_ = nullptr;
    QLabel* unvisited_ = nullptr;
    QLabel* unvisitedEntries_ = nullptr;
};

}  // namespace vx::app
