// A row of equal segments on a rounded panel, one of them chosen: the bar
// that switches a screen's pages.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;

namespace vx::app {

class SegmentBar : public QWidget {
public:
    // The segments are named `segmentName` followed by their index; a click
    // on one calls `chosen` with that index.
    SegmentBar(const QString& objectName, const QString& segmentName, int count,
               const std::function<void(int)>& chosen);

    const QList<QPushButton*>& segments() const { return segments_; }
    // Gives each segment its text (shown as given, "&" marking a shortcut)
    // and marks `selected` as the chosen one.
    void refresh(const QStringList& texts, int selected);

private:
    QList<QPushButton*> segments_;
};

}  // namespace vx::app
