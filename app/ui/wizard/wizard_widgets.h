// Pieces every phase of the new-project wizard builds from: section labels,
// option chips with their recommendation badge, the recommendation panel and
// the two-column arrangement beside it, the palette strip and the wizard's
// button styles.
#pragma once

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "l10n/app_localizations.h"
#include "services/wizard_knowledge.h"
#include "services/wizard_recommend.h"

class QLabel;
class QVBoxLayout;
class QBoxLayout;
class QScrollArea;

namespace vx::app {

class FlowLayout;

QString wizText(const Text& text);

// A plain-text label in the app's font and one colour, wrapping by default.
QLabel* wizLabel(QWidget* parent, qreal size, QFont::Weight weight, const QColor& colour, bool wrap = true);
void wizSetColour(QLabel* label, const QColor& colour);
// A frameless scroll area filling `owner`, around `content`.
class QScrollArea* wizScroll(QWidget* owner, QWidget* content);

// The section label of the first phases: upper case, small, bold, grey, spaced.
QLabel* wizSectionLabel(QWidget* parent = nullptr);
QLabel* wizTitle(QWidget* parent = nullptr);
QLabel* wizSubtitle(QWidget* parent = nullptr);
QLabel* wizNote(QWidget* parent = nullptr);

// A colour for style sheets, its alpha kept ("rgba(…)").
QString wizCss(const QColor& colour);

QString wizFilledStyle();
QString wizOutlinedStyle();
QString wizTextButtonStyle();
// A one-line text box on the input fill with the strong border.
QString wizLineEditStyle();

// The first recommendation whose value is `value`, or null.
const WizRec* wizFindRec(const QList<WizRec>& recs, const QString& value);

// One option chip: checkable, rounded, with a sparkle before the text while
// the option is recommended (its reasons in the tooltip).
class WizChip : public QPushButton {
    Q_OBJECT
public:
    WizChip(const QString& value, const QString& label, QWidget* parent = nullptr);
    const QString& value() const { return value_; }
    const QString& label() const { return label_; }
    void setLabel(const QString& label);
    void setRecommendation(const WizRec* rec);
    // A small round swatch before the text (palettes).
    void setSwatch(const QString& hex);
    bool recommended() const { return recommended_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    QString value_;
    QString label_;
    QString swatch_;
    bool recommended_ = false;
};

// A wrapping row of chips.
class WizChipRow : public QWidget {
    Q_OBJECT
public:
    explicit WizChipRow(QWidget* parent = nullptr);
    WizChip* add(const QString& value, const QString& label,
                 const std::function<void(const QString&)>& onClick);
    const QList<WizChip*>& chips() const { return chips_; }
    // Checked state and badge of every chip.
    void sync(const std::function<bool(const QString&)>& selected, const QList<WizRec>* recs);

private:
    FlowLayout* flow_;
    QList<WizChip*> chips_;
};

// A framed area that reacts to a click anywhere on it.
class WizClickFrame : public QFrame {
    Q_OBJECT
public:
    explicit WizClickFrame(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The recommendation panel: 300 wide, the board's first notes, then each
// group with recommendations: its title and its first three rows.
class WizRecommendPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    struct Group {
        QString title;
        QList<WizRec> recs;
        std::function<void(const QString&)> apply;
    };

    explicit WizRecommendPanel(QWidget* parent = nullptr);
    void setContent(const QStringList& notes, const QList<Group>& groups);

private:
    QVBoxLayout* body_;
    QString signature_;
    QList<Group> groups_;
};

// A phase body with its recommendation panel: side by side from 860 wide,
// else the panel in a 220-high band above the list.
class WizTwoColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideWidth = 860;

    WizTwoColumn(QWidget* list, WizRecommendPanel* panel, QWidget* parent = nullptr);
    bool sideBySide() const { return sideBySide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    QScrollArea* scroll_;
    WizRecommendPanel* panel_;
    QFrame* divider_;
    QBoxLayout* layout_;
    bool sideBySide_ = true;
    bool arranged_ = false;
};

// The three colours of a palette side by side, 3 : 2 : 1.
class WizPaletteStrip : public QWidget {
    Q_OBJECT
public:
    explicit WizPaletteStrip(QWidget* parent = nullptr);
    void setPalette3(const WizPalette& palette);
    // The three bands for a width, in order.
    static QList<QRectF> bands(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WizPalette palette_;
};

// A colour of six hexadecimal digits, fully opaque.
QColor wizHexColour(const QString& hex);

// Empties a layout, deleting its widgets.
void wizClearLayout(QLayout* layout);

}  // namespace vx::app
