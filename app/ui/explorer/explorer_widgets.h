// What the two explorers share: the icon of each node kind they list and a
// clickable row with an icon and a name.
#pragma once

#include <QColor>
#include <QFrame>
#include <functional>

#include "model/kinds.h"

class QLabel;

namespace vx::app {

class ElidedLabel;

// A Material Icons name: a phone for screens, circling arrows for processes,
// a hand for operations, a splitting arrow for decisions, drives for data,
// arrows into and out of a door for inputs and outputs, else a folder.
QString iconForKind(NodeKind kind);

// The style sheet of the explorers.
QString explorerStyle();

class ExplorerRow : public QFrame {
    Q_OBJECT
public:
    explicit ExplorerRow(QWidget* parent);

    void show(const QString& iconName, const QColor& iconColour, const QString& text, int indent,
              bool highlighted, std::function<void()> onClick);
    QString text() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* icon_ = nullptr;
    QString iconKey_;
    ElidedLabel* name_ = nullptr;
    std::function<void()> onClick_;
    bool highlighted_ = false;
};

}  // namespace vx::app
