// Pieces that the function-sets and model-repair dialogs share: their style
// sheet, a pressable frame, coloured plain-text labels and the emptying of a
// rebuilt list.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <functional>
#include "ui/common/widgets.h"

class QLabel;
class QLayout;
class QWidget;

namespace vx::app {

// The dialogs' style: card, labels, fields, buttons of the roles "text",
// "filled", "outlined" and "danger", chips and cards.
QString assistDialogStyle();

// A frame that runs `onTap` on a left click inside it.
class TapFrame : public QFrame {
public:
    explicit TapFrame(QWidget* parent = nullptr);
    std::function<void()> onTap;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A plain-text label in one colour and size; wrapped when asked.
QLabel* plainLabel(const QString& objectName, const QString& text, const QColor& colour, qreal pixelSize,
                   QWidget* parent, bool wrap = true);
void setLabelColour(QLabel* label, const QColor& colour);

}  // namespace vx::app
