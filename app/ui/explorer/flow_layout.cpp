/*
 * Arranges items in lines that wrap at the available width. One routine, place, does the whole
 * walk: heightForWidth runs it without moving anything, to learn the height, and setGeometry runs
 * it again to position the items. Sharing the walk keeps the reported height in step with the real
 * arrangement.
 */
#include "ui/explorer/flow_layout.h"

#include <QWidget>
#include <algorithm>
#include <utility>

namespace vx::app {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items, but deleting a widget's item leaves the widget itself to its
    // parent.
    qDeleteAll(items_);
    items_.clear();
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const {
    return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    // The items of the current line, placed once its width is known.
    QList<std::pair<QLayoutItem*, QSize>> line;
    const auto endLine = [&] {
        // x already includes the spacing after the last item, so it is taken off first. In a 100
        // wide area at 0, items of 30 and 40 with spacing 6 leave x at 82, so the shift is 100 -
        // 76 = 24.
        const int shift = right_ && !line.isEmpty() ? std::max(0, area.right() + 1 - (x - spacing_)) : 0;
        if (apply) {
            int at = area.x() + shift;
            for (const auto& [item, size] : line) {
                item->setGeometry(QRect(QPoint(at, y), size.boundedTo(QSize(area.width(), size.height()))));
                at += size.width() + spacing_;
            }
        }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize size = item->sizeHint();
        // The first item of a line never wraps, however wide, which avoids empty lines; its width
        // is cut to the area when placed.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            // Must run before x and y move on, because the lambda reads both by reference.
            endLine();
            x = area.x();
            y += lineHeight + spacing_;
            lineHeight = 0;
        }
        if (apply) line.append({item, size});
        x += size.width() + spacing_;
        lineHeight = std::max(lineHeight, size.height());
    }
    endLine();
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace vx::app
