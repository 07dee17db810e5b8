// A list of items edited as rows of two one-line fields and a remove
// button, with "Add" under them: the spec's ports and variables. Rows are
// reused by position, so after a removal each row shows its own item.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "l10n/app_localizations.h"

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vx::app {

class LineField;
class RowListEditor : public QWidget {
    Q_OBJECT
public:
    // What the editor asks of its list; each change ends in the commit step.
    struct Binding {
        std::function<int()> count;
        std::function<QString(int row, int field)> shown;
        std::function<void(int row, int field, const QString& text)> set;
        std::function<void(int row)> remove;
        std::function<void()> append;
    };

    // `stretches`: the two fields' shares of the row's width.
    RowListEditor(const char* objectName, Text firstHint, Text secondHint, int firstStretch,
                  int secondStretch, QWidget* parent);

    void setBinding(Binding binding) { binding_ = std::move(binding); }
    void refresh(bool force);

private:
    struct Row {
        QWidget* widget = nullptr;
        LineField* fields[2] = {};
        QToolButton* remove = nullptr;
    };
    Row makeRow(int index);

    Text hints_[2];
    int stretches_[2];
    Binding binding_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<Row> rows_;
    QPushButton* add_ = nullptr;
};

}  // namespace vx::app
