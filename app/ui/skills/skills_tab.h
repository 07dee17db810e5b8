// The base of the skills screen's tabs and the row pieces the list tabs
// share: a scrolling column of rows, a card that answers a tap, an icon.
#pragma once

#include <QFrame>
#include <QWidget>
#include <functional>
#include "ui/common/widgets.h"

class QLabel;
class QLayout;
class QVBoxLayout;

namespace vx::app {

class SkillsViewState;

// One tab: it shows the screen's state and hands the user's actions to it;
// `refresh` follows the state after a change.
class SkillsTab : public QWidget {
public:
    SkillsTab(SkillsViewState* state, QWidget* parent) : QWidget(parent), state_(state) {}
    virtual void refresh() = 0;

protected:
    SkillsViewState* state_;
};

// A scrolling column added to `into`; the layout of its rows.
QVBoxLayout* scrollingRows(QVBoxLayout* into, const QString& objectName);
// An icon of 24 units in a 28-unit box.
QLabel* rowIcon(const QString& name, const QColor& colour);

// A card that runs `tap` when clicked outside its buttons.
class CardFrame : public QFrame {
public:
    explicit CardFrame(const QString& objectName, std::function<void()> tap = {});

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> tap_;
};

}  // namespace vx::app
