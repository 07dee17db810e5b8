/*
 * Shows a list it does not own as rows of two fields and a remove button, reading and changing the
 * items through the bound callbacks. Edits, removals and additions are passed to the binding by
 * row position and change no row here. The rows follow the list only when refresh runs: it adds
 * missing rows, fills the fields from the binding and drops the surplus ones at the end.
 */
#include "ui/editor/inspector/row_list_editor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/inspector_widgets.h"

namespace vx::app {
namespace {

constexpr Text kRowListEditorAdd{"Add", "Añadir"};

}  // namespace

RowListEditor::RowListEditor(const char* objectName, Text firstHint, Text secondHint, int firstStretch,
                             int secondStretch, QWidget* parent)
    : QWidget(parent), hints_{firstHint, secondHint}, stretches_{firstStretch, secondStretch} {
    setObjectName(QString::fromLatin1(objectName));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(4);
    column->addLayout(rowsLayout_);
    add_ = textButton("addRowButton", "text", this);
    add_->setIcon(icon(QStringLiteral("add"), theme::kAccent, 16));
    // The binding is read at click time, so setBinding may come after construction; until then
    // append is empty and a click does nothing.
    connect(add_, &QPushButton::clicked, this, [this] {
        if (binding_.append) binding_.append();
    });
    column->addWidget(add_, 0, Qt::AlignLeft);
}

RowListEditor::Row RowListEditor::makeRow(int index) {
    Row row;
    row.widget = new QWidget(this);
    row.widget->setObjectName(QStringLiteral("row%1").arg(index));
    auto* line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    for (int field = 0; field < 2; ++field) {
        LineField* edit = lineField(field == 0 ? "rowFirstField" : "rowSecondField", row.widget);
        // Narrow fields: the share of the row decides, not the text's width.
        edit->setMinimumWidth(20);
        edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The row's position is captured, not its item, and the check against count() drops an
        // edit from a row whose item is gone. When set is bound, count must be bound too, since
        // calling an empty std::function throws.
        connect(edit, &LineField::edited, this, [this, index, field](const QString& text) {
            if (binding_.set && index < binding_.count()) binding_.set(index, field, text);
        });
        line->addWidget(edit, stretches_[field]);
        row.fields[field] = edit;
    }
    row.remove = panelIconButton("removeRowButton", QStringLiteral("close"), theme::kFaintText, row.widget);
    connect(row.remove, &QToolButton::clicked, this, [this, index] {
        if (binding_.remove && index < binding_.count()) binding_.remove(index);
    });
    line->addWidget(row.remove);
    rowsLayout_->addWidget(row.widget);
    return row;
}

void RowListEditor::refresh(bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const int count = binding_.count ? binding_.count() : 0;
    for (int i = 0; i < count; ++i) {
        // With 2 rows and 4 items, positions 0 and 1 reuse their rows, while 2 and 3 each append
        // one.
        if (i == rows_.size()) rows_.append(makeRow(i));
        for (int field = 0; field < 2; ++field) {
            LineField* edit = rows_[i].fields[field];
            edit->setPlaceholderText(l10n.text(hints_[field]));
            syncLine(edit, binding_.shown(i, field), force);
        }
        rows_[i].widget->show();
    }
    while (rows_.size() > count) {
        QWidget* gone = rows_.takeLast().widget;
        // A refresh may run inside the click of this row's own remove button, so the row is hidden
        // at once but deleted only after control returns to the event loop.
        gone->hide();
        gone->deleteLater();
    }
    add_->setText(l10n.text(kRowListEditorAdd));
}

}  // namespace vx::app
