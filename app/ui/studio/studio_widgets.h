// Pieces the studio's cards, rows and dialogs share: the hash colours of the
// chips, section headings, the card frame, the grid of cards and the dialog
// of fixed size with its scrolling content.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

#include "ui/common/widgets.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vx::app {

namespace studio_colors {
inline const QColor kGrey{0x9A, 0xA3, 0xAF};
inline const QColor kAmber{0xF5, 0xB8, 0x4C};
inline const QColor kTeal{0x2D, 0xD4, 0xBF};
inline const QColor kViolet{0xA7, 0x8B, 0xFA};
inline const QColor kBlue{0x60, 0xA5, 0xFA};
}  // namespace studio_colors

// One of eight colours by the FNV-1a hash of the text's UTF-8 bytes: equal
// texts always get equal colours.
int hashColourIndex(const QString& text);
QColor hashColour(const QString& text);

QLabel* studioChip(const QString& text, const QColor& colour);
// A label of the given size showing the text (an emoji) centred, drawn once
// into a picture shared by every label of the same text: a colour emoji's
// glyph is decoded anew each time it is drawn as text.
QLabel* studioEmojiLabel(const QString& text, qreal pixelSize, QSize size);
// A dialog section heading, in upper case.
QLabel* studioHeading(const QString& text);
// Body text of the studio's dialogs, wrapped to their width.
QLabel* studioWrappedText(const QString& text, const QColor& colour);
// A filled or outlined button of the cards and dialogs.
QPushButton* studioButton(const QString& text, bool filled, const QString& objectName);

// A filled button whose one line of text is cut with an ellipsis to fit.
class StudioElidedButton : public QPushButton {
public:
    StudioElidedButton(const QString& text, const QString& objectName, QWidget* parent = nullptr);
    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString full_;
};

// The frame every card and row is drawn in.
class StudioCard : public QWidget {
public:
    explicit StudioCard(const QString& objectName, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Paints a card's own plain labels from pictures kept in the shared pixmap
// cache: shaping their texts again on every paint was most of what a
// keystroke's repaint of the tab cost. A picture is keyed by everything the
// label's look depends on and drawn on the card's panel colour, on which
// such labels always stand, so it looks the same as the label painted anew.
// A label without its picture paints itself, and its picture is made after
// that paint: a widget cannot be rendered while it paints (on a real display
// such a picture came out blank).
class StudioLabelPaintCache : public QObject {
public:
    using QObject::QObject;
    // Takes over the painting of the card's labels that sit on it directly,
    // hold plain text or a picture and cannot be selected.
    void watch(QWidget* card);
    // The key of a label's picture as it looks now.
    static QString pictureKey(const QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepPictures();

    bool rendering_ = false;
    QList<QPointer<QLabel>> pending_;
};

// Cards of one height in columns at most `maxWidth` wide with 14 pixels
// between them; hidden cards take no place, so a filter only shows and hides.
class StudioGrid : public QWidget {
public:
    StudioGrid(int maxWidth, int cardHeight, QWidget* parent = nullptr);

    void addCard(QWidget* card);
    // Deletes every card.
    void clearCards();
    const QList<QWidget*>& cards() const { return cards_; }
    void setMaxWidth(int maxWidth);
    // Places the visible cards again after some were shown or hidden.
    void reflow();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    static constexpr int kGap = 14;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    int visibleCount() const;

    QList<QWidget*> cards_;
    StudioLabelPaintCache* labelCache_;
    int maxWidth_;
    int cardHeight_;
};

// A modal dialog of a fixed size: a title row, content that scrolls and a
// right-aligned row of buttons.
class StudioDialog : public ScrimDialog {
public:
    StudioDialog(QWidget* parent, const QString& objectName, const QString& title, QSize size);

    QHBoxLayout* titleRow() const { return titleRow_; }
    QVBoxLayout* content() const { return content_; }
    QHBoxLayout* actions() const { return actions_; }
    // "Close" / "Cerrar", which closes the dialog.
    QPushButton* addCloseButton();
    QPushButton* addButton(const QString& text, bool filled, const QString& objectName);

protected:
    QSize cardSize() const override { return size_; }

private:
    QSize size_;
    QHBoxLayout* titleRow_;
    QVBoxLayout* content_;
    QHBoxLayout* actions_;
};

// Runs the dialog modally; a test's driver, when set, gets it once it shows.
int runStudioDialog(StudioDialog& dialog);
extern std::function<void(QDialog*)> studioDialogDriverForTests;

}  // namespace vx::app
