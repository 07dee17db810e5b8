// A node's properties: one row per key, in map order, with the value as
// typed, a remove button, and "Add" for a new key.
#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vx::app {

class EditorController;
class ElidedLabel;
struct BlueprintNode;

class PropertiesEditor : public QWidget {
    Q_OBJECT
public:
    PropertiesEditor(EditorController* controller, QWidget* parent);

    void refresh(const BlueprintNode& node, bool force);
    // Opens the new-property dialog.
    void addProperty();

private:
    struct Row {
        QWidget* widget = nullptr;
        ElidedLabel* key = nullptr;
        QLineEdit* value = nullptr;
        QToolButton* remove = nullptr;
        QString keyShown;
    };
    Row makeRow(int index);

    EditorController* controller_;
    QString nodeId_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<Row> rows_;
    QPushButton* add_ = nullptr;
};

}  // namespace vx::app
