// Pieces the environments screen and its dialogs are built from: labels,
// buttons, the card frame, a text cut after two lines and the dialog card.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QToolButton>

#include "ui/common/widgets.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vx::app {

// Plain text in the app's font, one size and colour.
QLabel* settingsLabel(const QString& text, qreal pixelSize, const QColor& colour,
                      QFont::Weight weight = QFont::Normal);
// A filled accent button and an outlined one, each with an icon (none when
// the name is empty); the text shows as given, "&" included.
QPushButton* filledButton(const QString& text, const QString& iconName, const QString& objectName);
QPushButton* outlinedButton(const QString& text, const QString& iconName, const QString& objectName);
// An icon-only button whose text is its tooltip.
QToolButton* iconOnlyButton(const QString& iconName, const QString& toolTip, const QString& objectName);
// The icon of a card's leading column.
QLabel* cardIcon(const QString& iconName, const QColor& colour, int size = 26);

// A scroll area filling `parent` whose column of rows is returned.
QVBoxLayout* scrollingColumn(QWidget* parent, const QString& objectName);

// A rounded panel; an accent border marks a detected or verified entry.
class SettingsCard : public QFrame {
public:
    SettingsCard(const QString& objectName, bool accented);
    bool accented() const { return accented_; }

private:
    bool accented_;
};

// Text cut with an ellipsis after at most `lines` lines.
class ClampedText : public QWidget {
public:
    ClampedText(const QString& text, qreal pixelSize, const QColor& colour, int lines);
    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList layOut(int width) const;

    QString text_;
    QColor colour_;
    int lines_;
};

// The card of the screen's dialogs: a title row, the content and a
// right-aligned row of actions. It closes itself when done.
class SettingsDialog : public ScrimDialog {
public:
    // `width` is the card's whole width.
    SettingsDialog(QWidget* parent, const QString& objectName, const QString& title, int width);

    QVBoxLayout* content() const { return content_; }
    QHBoxLayout* actions() const { return actions_; }
    // A dialog button ("text" or "filled") added to the actions.
    QPushButton* addButton(const QString& text, const char* role, const QString& objectName);

protected:
    QSize cardSize() const override;

private:
    QVBoxLayout* content_;
    QHBoxLayout* actions_;
};

}  // namespace vx::app
