// The simulation console's execution trace as a list model: up to twenty
// thousand rows are one view, not a widget per row. Each row paints its
// step number, statement kind and detail, and the replayed step a marker.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <optional>

#include "common/wire_enum.h"

namespace vx::app {

class TraceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { stepRole = Qt::UserRole + 1, opRole, detailRole, focusedRole };

    using QAbstractListModel::QAbstractListModel;

    // The reply's trace (a list of {i, op, detail}); anything else is empty.
    void setTrace(const Json& trace);
    void setFocusStep(std::optional<qint64> step);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        qint64 step = 0;
        QString op;
        QString detail;
    };
    QList<Row> rows_;
    std::optional<qint64> focusStep_;
};

class TraceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vx::app
