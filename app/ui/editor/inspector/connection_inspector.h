// The inspector's page for the selected connection: its ends, kind, label
// and description, and a delete button.
#pragma once

#include <QScrollArea>

class QComboBox;
class QLabel;
class QToolButton;

namespace vx::app {

struct BlueprintConnection;
class EditorController;
class ElidedLabel;
class LineField;
class TextArea;

class ConnectionInspector : public QScrollArea {
    Q_OBJECT
public:
    ConnectionInspector(EditorController* controller, QWidget* parent);

    void refresh(const BlueprintConnection& connection, bool force);

private:
    EditorController* controller_;
    QString connectionId_;
    QLabel* title_ = nullptr;
    QToolButton* delete_ = nullptr;
    ElidedLabel* ends_ = nullptr;
    QLabel* kindCaption_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* labelCaption_ = nullptr;
    LineField* label_ = nullptr;
    QLabel* descriptionCaption_ = nullptr;
    TextArea* description_ = nullptr;
};

}  // namespace vx::app
