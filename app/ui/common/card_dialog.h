// The card several screens' dialogs are built on: a title row, the content
// and a right-aligned row of actions over the dimmed window.
#pragma once

#include <QString>

#include "ui/common/widgets.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace vx::app {

class CardDialog : public ScrimDialog {
public:
    // `extraStyle` follows the dialog's own style sheet. The card is
    // `cardWidth` wide and as tall as its content, within the window, never
    // under `minHeight`.
    CardDialog(QWidget* parent, const QString& objectName, const QString& title, const QString& extraStyle,
               int cardWidth, int minHeight);

    QHBoxLayout* titleRow() const { return titleRow_; }
    QVBoxLayout* content() const { return content_; }
    QHBoxLayout* actions() const { return actions_; }
    // A dialog button (`role` as dialogButton takes it) added to the actions.
    QPushButton* addButton(const QString& text, const char* role, const QString& objectName);

protected:
    QSize cardSize() const override;

private:
    int minHeight_;
    QHBoxLayout* titleRow_;
    QVBoxLayout* content_;
    QHBoxLayout* actions_;
};

}  // namespace vx::app
