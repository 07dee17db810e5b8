// The node inspector's identity tab: name, kind, description, the reference
// design of a screen, the properties, the position and the container.
#pragma once

#include <QScrollArea>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vx::app {

class AppState;
struct BlueprintNode;
class EditorController;
class LineField;
class PropertiesEditor;
class TextArea;

class IdentityTab : public QScrollArea {
    Q_OBJECT
public:
    IdentityTab(EditorController* controller, AppState* state, QWidget* parent);

    void refresh(const BlueprintNode& node, bool force);

private:
    EditorController* controller_;
    AppState* state_;
    QString nodeId_;
    QString mockupId_;
    QLabel* nameCaption_ = nullptr;
    LineField* name_ = nullptr;
    QLabel* kindCaption_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* descriptionCaption_ = nullptr;
    TextArea* description_ = nullptr;
    QFrame* reference_ = nullptr;
    QLabel* referenceText_ = nullptr;
    QPushButton* openReference_ = nullptr;
    QLabel* propertiesTitle_ = nullptr;
    PropertiesEditor* properties_ = nullptr;
    QLabel* positionTitle_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* parent_ = nullptr;
};

}  // namespace vx::app
