// Pieces that several screens build their widgets from: the app's font, the
// part of a text a box of a few lines shows, a one-line label that elides,
// and the modal card shown over a dimmed window.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string_view>

class QFrame;
class QLabel;
class QLayout;
class QTimer;

namespace vx::app {

// Roboto at a size in logical pixels, letter spacing in pixels.
QFont uiFont(qreal pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);
// Fills the toolkit's font database, which every thread shares, with the
// system's families and the faces of the app's own: run on a worker at start,
// it spares the UI thread's first text that wait. Safe on any thread.
void loadUiFontFamily();
// The monospace families in order of preference, and that font at a size in logical pixels.
const QStringList& monospaceFamilies();
QFont monospaceFont(qreal pixelSize);

// The part of a user's text that a box of a few lines can show. Laying out or
// eliding a text costs in proportion to its whole length, so the painters of
// such boxes work on this prefix, and a frame costs the same for any length.
//
// The characters that `lines` lines of `width` can hold in `font`, with room
// to spare for deciding the last wrap and ellipsis as on the whole text.
qsizetype shownPrefixLength(const QFont& font, double width, int lines);
// `text` itself when it has at most `length` characters; otherwise its first
// `length` characters followed by "…", so that the box's last line still ends
// in an ellipsis where the text is cut. A character is a code point (the cut
// never splits a surrogate pair), and a run of white space, line breaks
// included, counts as one.
QString shownPrefix(const QString& text, qsizetype length);
QString shownPrefix(const QString& text, const QFont& font, double width, int lines);
// The same of a text in UTF-8, converting no more of it than the prefix needs.
QString shownPrefixOfUtf8(std::string_view utf8, const QFont& font, double width, int lines);

// Wider than any window: bounds a box whose width is known only once it is
// laid out.
constexpr double kWidestBox = 4096;

// A label of plain text that wraps, in the app's font and one colour.
QLabel* wrappedLabel(const QString& objectName, qreal pixelSize, QFont::Weight weight, const QColor& colour);
// What to give a word-wrapped label whose height is capped at `lines` lines
// of its font: the part of `text` it shows at `width` or less, the top of
// the next line that the cap's spare pixels show included. Such a label lays
// out the whole of its text at every paint and relayout, and clips it.
QString cappedLabelText(const QLabel& label, const QString& text, int lines, double width = kWidestBox);

// One line of plain text cut with an ellipsis when it does not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& objectName, QWidget* parent);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColour(const QColor& colour);
    // The full text as tooltip, for labels whose text may be cut.
    void setToolTipFollowsText(bool follows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor colour_;
    bool toolTipFollowsText_ = false;
};

// A modal dialog that dims the parent's window and shows a card in its
// centre; a click on the dimmed part closes it with no answer. Subclasses fill
// card() and may size it themselves.
class ScrimDialog : public QDialog {
public:
    ScrimDialog(QWidget* parent, const QString& objectName, const QString& cardName);

    QFrame* card() const { return card_; }

    // Covers the parent's window (or a screen-centred area without one), then
    // runs modally.
    int run();
    // The same, without waiting: the dialog is open when this returns.
    void present();

protected:
    // The card's size before it is centred.
    virtual QSize cardSize() const;
    // Sizes and centres the card again, after its content changed.
    void placeCard();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void cover();

    QFrame* card_ = nullptr;
};

// A turning arc in the accent colour; runs only while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr, int size = 36, qreal strokeWidth = 3.5);
    QSize sizeHint() const override { return QSize(size_, size_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
    int size_;
    qreal strokeWidth_;
    int angle_ = 0;
};

// Hides and schedules for deletion every widget of `layout` (a handler of one
// of them may still be running), takes them out of the widget tree at once and
// empties the layouts inside it.
void clearLayout(QLayout* layout);

// Style sheet of a check box (or, `round`, a radio button) in the text colour
// whose mark shows on the dark panels: the platform's own is nearly invisible
// there. The mark is filled with the accent when on.
QString choiceMarkCss(bool round = false);

}  // namespace vx::app
