// A node's properties: one row per key, in map order, with the value as
// typed, a remove button, and "Add" for a new key.
#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "common/wire_enum.h"

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vx::app {

struct BlueprintNode;
class EditorController;
class ElidedLabel;
class LineField;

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
        LineField* value = nullptr;
        QToolButton* remove = nullptr;
        QString keyShown;
        // What the field's text reads as, kept so that a refresh does not
        // read a long text again to tell it unchanged.
        std::optional<Json> read;
    };
    Row makeRow(int index);

    EditorController* controller_;
    QString nodeId_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<Row> rows_;
    QPushButton* add_ = nullptr;
};

}  // namespace vx::app
