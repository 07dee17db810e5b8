/*
 * Turns the simulator's JSON trace into flat rows and paints them. setTrace() replaces the whole
 * row list, setFocusStep() moves the highlight without touching the rows, and the delegate reads
 * what it draws back through data(), one role per column. The step number links rows to the focus:
 * a row is focused when its step equals the stored one, whatever its position in the list.
 */
#include "ui/editor/console/trace_model.h"

#include <QPainter>

#include "common/json_reader.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {
namespace {

constexpr int kRowHeight = 20;
constexpr int kStepWidth = 40;
constexpr int kOpWidth = 90;

using read::textOf;

}  // namespace

void TraceModel::setTrace(const Json& trace) {
    beginResetModel();
    rows_.clear();
    if (trace.is_array()) {
        rows_.reserve(qsizetype(trace.size()));
        for (const Json& entry : trace) {
            // Skipped entries leave no gap, so a row index may differ from the entry's position in
            // the JSON array.
            if (!entry.is_object()) continue;
            // A missing or non-numeric "i" gives step 0 instead of dropping the row.
            const auto step = entry.find("i");
            rows_.append({step != entry.end() && step->is_number() ? step->get<qint64>() : 0,
                          textOf(entry, "op"), textOf(entry, "detail")});
        }
    }
    endResetModel();
}

void TraceModel::setFocusStep(std::optional<qint64> step) {
    if (step == focusStep_) return;
    focusStep_ = step;
    // The old and new focused rows are not looked up; the whole range is announced for this one
    // role. An empty list has no last index to name.
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(int(rows_.size()) - 1), {focusedRole});
}

int TraceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TraceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // Passing op and detail in one arg() call keeps a "%1" inside op from being replaced by
        // detail.
        return QStringLiteral("%1 %2 %3").arg(row.step).arg(row.op, row.detail);
    case stepRole:
        return row.step;
    case opRole:
        return row.op;
    case detailRole:
        return row.detail;
    case focusedRole:
        return focusStep_ && *focusStep_ == row.step;
    default:
        return {};
    }
}

void TraceDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r = option.rect;
    const bool focused = index.data(TraceModel::focusedRole).toBool();
    if (focused) {
        p->fillRect(r, theme::withAlpha(theme::kAccent, 0.12));
    } else if (option.state & QStyle::State_MouseOver) {
        p->fillRect(r, theme::withAlpha(theme::kText, 0.05));
    }
    static const QFont mono = monospaceFont(11);
    static const QFont bold = uiFont(12, QFont::Bold);
    static const QFont plain = uiFont(12);
    p->setPen(theme::kFaintText);
    p->setFont(mono);
    p->drawText(QRect(r.left() + 6, r.top(), kStepWidth - 8, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                index.data(TraceModel::stepRole).toString());
    p->setPen(theme::kText);
    p->setFont(bold);
    const QRect opRect(r.left() + kStepWidth + 6, r.top(), kOpWidth, r.height());
    p->drawText(opRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(bold).elidedText(
                    shownPrefix(index.data(TraceModel::opRole).toString(), bold, kOpWidth, 1), Qt::ElideRight,
                    kOpWidth));
    const int marker = focused ? 20 : 0;
    // With a row 400 wide starting at 0, opRect spans 46 to 135, so the detail starts at 143 and
    // gets 250 pixels, or 230 when the marker needs its 20. The max() keeps a very narrow row from
    // giving a negative width.
    const QRect detailRect(opRect.right() + 8, r.top(), std::max(0, r.right() - opRect.right() - 14 - marker),
                           r.height());
    p->setPen(theme::kSecondaryText);
    p->setFont(plain);
    p->drawText(detailRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(plain).elidedText(
                    shownPrefix(index.data(TraceModel::detailRole).toString(), plain, detailRect.width(), 1),
                    Qt::ElideRight, detailRect.width()));
    if (focused) {
        p->setPen(theme::kAccent);
        p->drawText(QRect(r.right() - marker - 4, r.top(), marker, r.height()), Qt::AlignCenter,
                    QStringLiteral("◀"));
    }
}

QSize TraceDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {200, kRowHeight};
}

}  // namespace vx::app
