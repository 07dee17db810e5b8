// The inspector's page when nothing is selected: the blueprint's name and
// description, its summary and its validation state.
#pragma once

#include <QScrollArea>

class QLabel;
class QPushButton;

namespace vx::app {

class EditorController;
class LineField;
class TextArea;

class BlueprintInspector : public QScrollArea {
    Q_OBJECT
public:
    BlueprintInspector(EditorController* controller, QWidget* parent);

    // `force`: the blueprint shown changed, every field shows it afresh.
    void refresh(bool force);

signals:
    void resolveRequested();

private:
    EditorController* controller_;
    QLabel* title_ = nullptr;
    QLabel* nameCaption_ = nullptr;
    LineField* name_ = nullptr;
    QLabel* descriptionCaption_ = nullptr;
    TextArea* description_ = nullptr;
    QLabel* summaryTitle_ = nullptr;
    QLabel* summaryKeys_[4] = {};
    QLabel* summaryValues_[4] = {};
    QLabel* validationTitle_ = nullptr;
    QLabel* notValidated_ = nullptr;
    QWidget* counts_ = nullptr;
    QLabel* errorsKey_ = nullptr;
    QLabel* errorsValue_ = nullptr;
    QLabel* warningsKey_ = nullptr;
    QLabel* warningsValue_ = nullptr;
    QPushButton* resolve_ = nullptr;
    QLabel* hint_ = nullptr;
};

}  // namespace vx::app
