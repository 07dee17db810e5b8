#include "ui/promptproject/lazy_rows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace vx::app::pp {
namespace {

// A closed card, until a row of the list was measured.
constexpr int kFirstGuess = 44;

// How far beyond the viewport rows are built ahead, in viewport heights.
constexpr int kAheadDivisor = 4;

int viewportHeight(const QScrollArea* area) {
    const int height = area ? area->viewport()->height() : 0;
    return height > 100 ? height : 900;
}

// A box layout puts no spacing beside a spacer: the spacer holds it.
int spacerHeight(const QVBoxLayout* layout, int rowHeight) {
    return rowHeight + std::max(0, layout->spacing());
}

struct Building {
    explicit Building(int& depth) : depth(depth) { ++depth; }
    ~Building() { --depth; }
    int& depth;
};

}  // namespace

LazyRows::LazyRows(QWidget* host, QScrollArea* area, int visibleTop) : host_(host), area_(area) {
    // The first frame needs the rows in view; those near it follow once
    // the page is laid out.
    const int height = viewportHeight(area);
    bandTop_ = visibleTop;
    bandBottom_ = visibleTop + height;
    if (host) host->installEventFilter(this);
    if (area) {
        area->viewport()->installEventFilter(this);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
    }
}

void LazyRows::detach() {
    if (area_) {
        area_->viewport()->removeEventFilter(this);
        disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
    }
    area_ = nullptr;
}

int LazyRows::estimate(const QVBoxLayout* layout) const {
    return heights_.value(layout, kFirstGuess);
}

void LazyRows::learnHeight(QVBoxLayout* layout, int height) {
    // The lowest height seen is a closed row; open rows are built at once.
    if (height <= 0) return;
    auto known = heights_.find(layout);
    if (known != heights_.end() && *known <= height) return;
    heights_[layout] = height;
    bool changed = false;
    for (const Row& row : rows_) {
        if (row.layout != layout) continue;
        row.spacer->changeSize(0, spacerHeight(layout, height), QSizePolicy::Minimum, QSizePolicy::Fixed);
        changed = true;
    }
    if (changed) layout->invalidate();
}

void LazyRows::add(QVBoxLayout* layout, const QString& recordId, bool now, Build build,
                   const QStringList& anchors) {
    const int height = estimate(layout);
    const int top = nextTop_;
    auto* spacer = new QSpacerItem(0, spacerHeight(layout, height), QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addItem(spacer);
    Row row{layout, spacer, recordId, std::move(build), anchors};
    const bool inBand = top < bandBottom_ && top + height > bandTop_;
    int shown = height;
    if (now || inBand || !area_) {
        shown = this->build(std::move(row));
        if (!now) learnHeight(layout, shown);
    } else {
        rows_.append(std::move(row));
    }
    nextTop_ += shown + std::max(0, layout->spacing());
}

int LazyRows::build(Row row) {
    QWidget* owner = row.layout->parentWidget();
    auto* container = new QWidget(owner);
    container->setObjectName(QStringLiteral("lazy-row-") + row.recordId);
    auto* inner = new QVBoxLayout(container);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(std::max(0, row.layout->spacing()));
    {
        Building guard(building_);
        if (row.build) row.build(inner);
    }
    const int at = row.layout->indexOf(row.spacer);
    if (at >= 0) {
        delete row.layout->takeAt(at);
        row.layout->insertWidget(at, container);
    } else {
        row.layout->addWidget(container);
    }
    if (owner && owner->isVisible()) container->show();
    built_.append(container);
    // Measured as it will be shown: the style sheet's borders and fonts.
    container->ensurePolished();
    return container->sizeHint().height();
}

bool LazyRows::buildFor(const QString& anchor) {
    int last = -1;
    for (int i = 0; i < rows_.size(); ++i) {
        const QString& id = rows_[i].recordId;
        const bool names = rows_[i].anchors.contains(anchor) || anchor == QStringLiteral("record-") + id ||
                           (!id.isEmpty() && (anchor == QStringLiteral("pseudo-") + id ||
                                              anchor.contains(QLatin1Char('-') + id + QLatin1Char('-'))));
        if (names) last = i;
    }
    if (last < 0) return false;
    // The rows above it too: the scroll to the anchor passes over them, and
    // built there they could no longer move it away from where it lands.
    const QList<Row> due = rows_.mid(0, last + 1);
    rows_.remove(0, last + 1);
    for (Row row : due)
        build(std::move(row));
    return true;
}

void LazyRows::fill() {
    if (rows_.isEmpty() || !area_ || !host_) return;
    // Keeping the view in place scrolls, which asks for a fill again.
    if (filling_) {
        scheduleFill();
        return;
    }
    QWidget* viewport = area_->viewport();
    const int height = viewport->height();
    if (height <= 0) return;
    const int top = -height / kAheadDivisor;
    const int bottom = height + height / kAheadDivisor;
    QList<Row> due;
    bool above = false;
    for (int i = rows_.size() - 1; i >= 0; --i) {
        const Row& row = rows_[i];
        QWidget* owner = row.layout->parentWidget();
        const QRect place = row.spacer->geometry();
        // Not laid out yet, or inside a closed section.
        if (!owner || !place.isValid() || !viewport->isAncestorOf(owner) || !owner->isVisibleTo(viewport))
            continue;
        const int y = owner->mapTo(viewport, place.topLeft()).y();
        if (y < bottom && y + place.height() > top) {
            above = above || y < 0;
            due.prepend(rows_.takeAt(i));
        }
    }
    if (due.isEmpty()) return;
    filling_ = true;
    // A row built above the viewport may be taller than its spacer: what is
    // shown must not move, so a shown row is kept where it is.
    QPointer<QWidget> reference;
    int referenceY = 0;
    if (above) {
        for (const QPointer<QWidget>& row : built_) {
            if (!row || !row->isVisibleTo(viewport)) continue;
            const int y = row->mapTo(viewport, QPoint(0, 0)).y();
            if (y + row->height() > 0 && y < height) {
                reference = row;
                referenceY = y;
                break;
            }
        }
    }
    for (Row& row : due) {
        QVBoxLayout* layout = row.layout;
        learnHeight(layout, build(std::move(row)));
    }
    if (reference) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int moved = reference ? reference->mapTo(viewport, QPoint(0, 0)).y() - referenceY : 0;
        if (moved != 0) area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() + moved);
    }
    filling_ = false;
}

void LazyRows::scheduleFill() {
    if (fillScheduled_ || rows_.isEmpty()) return;
    fillScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            fillScheduled_ = false;
            fill();
        },
        Qt::QueuedConnection);
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
    case QEvent::Show:
        scheduleFill();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vx::app::pp
