// The inspector of the mockups screen: the selected node's properties, each
// written into the node at every keystroke (the canvas follows the typing).
// Its inputs are SyncFields, which follow values changed elsewhere (a drag
// moves the node while X and Y show its position) unless the user is typing
// in them.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vx::app {

class MockupsViewState;

// A number as the inspector shows it: whole numbers without a fraction, the
// others in the shortest form that reads back the same.
QString inspectorNumberText(double value);
// The number of a typed text ("," read as "."), when it is a finite decimal
// number within min .. max; none otherwise.
std::optional<double> readInspectorNumber(const QString& text, double min, double max);

class SyncField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;
    SyncField(const QString& value, const std::optional<QString>& hint, Validator validator,
              std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }
    QString errorText() const;
    // The value changed elsewhere: shown unless the input has the focus.
    void setValue(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString value_;
    QLineEdit* input_;
    QLabel* error_;
    Validator validator_;
    std::function<void(const QString&)> onChanged_;
};

class MockupInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 268;
    explicit MockupInspector(MockupsViewState* state, QWidget* parent = nullptr);

    // The field of the label's row ("Name", "X", "W", "Fill", ...), by its object name "field-" + key.
    SyncField* field(const QString& key) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void refreshValues();

    MockupsViewState* state_;
    QVBoxLayout* outer_;
    QWidget* panel_ = nullptr;
    QString identity_;
    std::function<void()> refresh_;
};

}  // namespace vx::app
