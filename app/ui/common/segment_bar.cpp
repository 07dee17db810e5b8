/*
 * Builds a fixed row of equally stretched push buttons once, then restyles them on demand. A click
 * only reports the segment's index through the callback; it changes neither text nor highlight
 * here, so the owner has to call refresh to show the new choice. The constructor also leaves the
 * segments without text until refresh supplies it.
 */
#include "ui/common/segment_bar.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "ui/common/style.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

SegmentBar::SegmentBar(const QString& objectName, const QString& segmentName, int count,
                       const std::function<void(int)>& chosen) {
    setObjectName(objectName);
    setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 10px; }")
                      .arg(objectName, theme::css(theme::kPanel)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (int i = 0; i < count; ++i) {
        auto* segment = new QPushButton;
        segment->setObjectName(segmentName + QString::number(i));
        segment->setCursor(Qt::PointingHandCursor);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(segment, &QPushButton::clicked, this, [chosen, i] { chosen(i); });
        row->addWidget(segment, 1);
        segments_.append(segment);
    }
}

void SegmentBar::refresh(const QStringList& texts, int selected) {
    for (int i = 0; i < segments_.size(); ++i) {
        const bool isSelected = i == selected;
        // A list shorter than the bar gives the remaining segments an empty text, and an index
        // outside the row, such as -1, highlights none.
        segments_[i]->setText(texts.value(i));
        segments_[i]->setFont(uiFont(13, isSelected ? QFont::Bold : QFont::Medium));
        // After a first refresh, moving from segment 0 to 2 of four replaces just those two style
        // sheets; the others compare equal.
        setStyleSheetIfChanged(
            segments_[i],
            isSelected ? QStringLiteral(
                             "QPushButton { color: %1; background: rgba(45, 212, 191, 0.16); border: none;"
                             " border-radius: 8px; padding: 8px; }")
                             .arg(theme::css(theme::kAccent))
                       : QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                        " border-radius: 8px; padding: 8px; }")
                             .arg(theme::css(theme::kSecondaryText)));
    }
}

}  // namespace vx::app
