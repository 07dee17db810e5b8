/*
 * Builds the styled labels, buttons and style sheet of a screen, and remembers label sizes so that
 * a layout pass need not lay out the same text again. When a layout asks a TextLabel for a size,
 * measurable() decides whether the answer may be shared; if so, the label is polished, its
 * properties become a MeasureKey, and QLabel does the measuring only when the table has no entry.
 * The table is shared by all TextLabels, so two labels with equal keys use one measurement.
 * Buttons carry their look in a "role" property, which the rules in screenStyle() select on.
 */
#include "ui/promptproject/pp_widgets.h"

#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <tuple>

#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"

namespace vx::app::pp {
namespace {

// Everything a plain-text label's measure depends on.
struct MeasureKey {
    QString text;
    QFont font;
    // -1: the size hints; else the height at that width.
    int width = -1;
    // Alignment, word wrap and right-to-left direction packed into one integer by measureKey().
    int flags = 0;
    int margins[4] = {};
    int margin = 0;
    int indent = 0;
    int frame = 0;
    QSize minimum;
    int maximumWidth = 0;
    int dpi = 0;
    qreal pixelRatio = 1;

    // Must compare each field that measureKey() fills: one left out would let a label receive the
    // size of a different one. The cheap numbers come first, so the text and font are compared
    // only when those agree.
    bool operator==(const MeasureKey& other) const {
        return width == other.width && flags == other.flags && margin == other.margin &&
               indent == other.indent && frame == other.frame && minimum == other.minimum &&
               maximumWidth == other.maximumWidth && dpi == other.dpi && pixelRatio == other.pixelRatio &&
               std::equal(std::begin(margins), std::end(margins), std::begin(other.margins)) &&
               text == other.text && font == other.font;
    }
};

// QHash finds this through the key's namespace. Equal keys must give equal hashes, so a field may
// be hashed here only if operator== compares it too.
size_t qHash(const MeasureKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.width, key.flags, key.margins[0], key.margins[1],
                      key.margins[2], key.margins[3], key.margin, key.indent, key.frame, key.minimum.width(),
                      key.minimum.height(), key.maximumWidth, key.dpi, key.pixelRatio);
}

// The first size is the hint (or the height at the width), the second the
// minimum hint.
using Measures = QHash<MeasureKey, std::pair<QSize, QSize>>;

// Enough for the texts of several pages at a few widths, small beside the
// screen's widgets; beyond it the measures start again.
constexpr qsizetype kMeasuresKept = 4096;

// The table is created on the first call, and the font signal is connected in that same step, so
// it is connected once and needs the application object to exist by then. The handler calls
// measures() again only when the signal fires, after the initialisation has ended.
Measures& measures() {
    static Measures kept = [] {
        // A font added or removed can change how the same font request is
        // resolved.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { measures().clear(); });
        return Measures();
    }();
    return kept;
}

// Takes a snapshot of the label as it is now. Nothing has to be invalidated when a property
// changes: the changed label simply yields another key and misses the old entry.
MeasureKey measureKey(const QLabel& label, int width) {
    MeasureKey key;
    key.text = label.text();
    key.font = label.font();
    key.width = width;
    // Bits 29 and 30 lie far above Qt's alignment values, so the parts cannot overlap. Left plus
    // vertically centred is 0x81; with word wrap it becomes 0x40000081.
    key.flags = int(label.alignment()) | (label.wordWrap() ? 1 << 30 : 0) |
                (label.layoutDirection() == Qt::RightToLeft ? 1 << 29 : 0);
    const QMargins margins = label.contentsMargins();
    key.margins[0] = margins.left();
    key.margins[1] = margins.top();
    key.margins[2] = margins.right();
    key.margins[3] = margins.bottom();
    key.margin = label.margin();
    key.indent = label.indent();
    key.frame = label.frameWidth();
    key.minimum = label.minimumSize();
    key.maximumWidth = label.maximumWidth();
    // Text metrics follow the screen, so a label moved to one with another density or scale is
    // measured afresh.
    key.dpi = label.logicalDpiY();
    key.pixelRatio = label.devicePixelRatioF();
    return key;
}

// Runs measure only on a miss. The result is returned by value, so it stays valid when a later
// call clears or rehashes the table.
template <class Measure>
std::pair<QSize, QSize> measured(const QLabel& label, int width, Measure measure) {
    Measures& kept = measures();
    MeasureKey key = measureKey(label, width);
    auto found = kept.constFind(key);
    if (found != kept.constEnd()) return *found;
    const std::pair<QSize, QSize> result = measure();
    // Clearing comes before the insert, so the new entry survives: with 4096 entries kept, the
    // next miss leaves a table of one.
    if (kept.size() >= kMeasuresKept) kept.clear();
    kept.insert(key, result);
    return result;
}

}  // namespace

// The fixed format matters beyond display: with QLabel's default of detecting rich text,
// measurable() would be false and nothing would be cached.
TextLabel::TextLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

// Counts the entries of all labels together, not those of one.
qsizetype TextLabel::measuresKept() {
    return measures().size();
}

// Says whether MeasureKey describes the label completely. Selectable or editable text and a buddy
// change how QLabel lays out its text, yet are not in the key, and an empty text may mean that a
// pixmap or movie is shown; such labels are left to QLabel.
bool TextLabel::measurable() const {
    constexpr Qt::TextInteractionFlags kControl =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    // A text set clears any pixmap, picture or movie.
    return textFormat() == Qt::PlainText && !(textInteractionFlags() & kControl) && !buddy() &&
           !text().isEmpty();
}

// Polishing comes first because a style sheet may change the font, which is part of the key. Both
// hints are stored in one entry, so asking for either also answers the other. The calls name
// QLabel explicitly; the overrides would lead back here without end.
std::pair<QSize, QSize> TextLabel::hints() const {
    ensurePolished();
    return measured(*this, -1, [this] { return std::pair{QLabel::sizeHint(), QLabel::minimumSizeHint()}; });
}

QSize TextLabel::sizeHint() const {
    return measurable() ? hints().first : QLabel::sizeHint();
}

QSize TextLabel::minimumSizeHint() const {
    return measurable() ? hints().second : QLabel::minimumSizeHint();
}

// Negative widths go straight to QLabel, since -1 in the key marks the entry holding the size
// hints.
int TextLabel::heightForWidth(int width) const {
    if (!measurable() || width < 0) return QLabel::heightForWidth(width);
    ensurePolished();
    return measured(*this, width,
                    [this, width] {
                        // Only the height is read back; the second size stays invalid because a
                        // height entry has no minimum hint.
                        return std::pair{QSize(width, QLabel::heightForWidth(width)), QSize()};
                    })
        .first.height();
}

// The role and selected rules match dynamic properties, which Qt evaluates when a widget is
// polished. Changing such a property on a widget already shown needs a repolish before the new
// rule takes effect.
QString screenStyle() {
    using namespace theme;
    // The first arg() call fills %1 to %9 in one pass and the second fills the remaining %10 to
    // %13. Values go to the lowest numbers still open, so their order must follow the numbering.
    return QStringLiteral(
               "QWidget#pp-screen, QWidget#pp-page, QScrollArea, QScrollArea > QWidget > QWidget"
               " { background: %1; }"
               // Labels take their colour from their palette: a sheet per label is slow.
               "QLabel { background: transparent; border: none; }"
               "QPushButton#section-header { background: transparent; border: none; padding: 6px 0px; }"
               "QFrame#list-chip { background: %13; border: 1px solid %4; border-radius: 12px; }"
               "QFrame#pseudo-block { background: %6; border: 1px solid %4; border-radius: 10px; }"
               "QLineEdit, QPlainTextEdit, QComboBox { background: %3; color: %2; border: 1px solid %4;"
               " border-radius: 6px; padding: 4px 6px; selection-background-color: %5; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: %5; }"
               "QComboBox QAbstractItemView { background: %6; color: %2; selection-background-color: %7; }"
               "QPushButton { border: none; border-radius: 8px; padding: 6px 12px; font-size: 13px; color: "
               "%2; }"
               "QPushButton[role=\"filled\"] { background: %5; color: %8; font-weight: 600; }"
               "QPushButton[role=\"filled\"]:disabled { background: %4; color: %9; }"
               "QPushButton[role=\"outlined\"] { background: transparent; color: %5; border: 1px solid %4; }"
               "QPushButton[role=\"outlined\"]:hover { background: %7; }"
               "QPushButton[role=\"outlined\"]:disabled { color: %9; }"
               "QPushButton[role=\"text\"] { background: transparent; color: %5; }"
               "QPushButton[role=\"text\"]:hover { background: %7; }"
               "QPushButton[role=\"text\"]:disabled { color: %9; }"
               "QPushButton[role=\"chip\"] { background: transparent; color: %10; border: 1px solid %4;"
               " border-radius: 12px; padding: 3px 10px; font-size: 12px; }"
               "QPushButton[role=\"chip\"][selected=\"true\"] { background: %7; color: %5; border-color: %5; "
               "}"
               "QPushButton[role=\"chip\"]:disabled { color: %9; }"
               "QPushButton[role=\"tile\"] { background: transparent; color: %10; text-align: left;"
               " padding: 8px 10px; }"
               "QPushButton[role=\"tile\"]:hover { background: %6; }"
               "QPushButton[role=\"tile\"][selected=\"true\"] { background: %7; color: %5; font-weight: 600; "
               "}"
               "QToolButton { background: transparent; border: none; border-radius: 6px; }"
               "QToolButton:hover { background: %6; }"
               "QFrame[role=\"card\"] { background: %6; border: 1px solid %4; border-radius: 10px; }"
               "QFrame[role=\"band\"] { background: %11; border: 1px solid %12; border-radius: 8px; }"
               "QMenu { background: %13; color: %2; border: 1px solid %4; border-radius: 10px; padding: 6px "
               "0px; }"
               "QMenu::item { padding: 7px 18px 7px 10px; }"
               "QMenu::item:selected { background: %7; }"
               "QToolTip { background: %13; color: %2; border: none; padding: 4px 8px; }")
        .arg(css(kBackground), css(kText), css(kBackground), css(kStrongBorder), css(kAccent), css(kPanel),
             rgba(kAccent, 0.12), css(kOnAccent), css(kFaintText))
        .arg(css(kSecondaryText), rgba(kError, 0.12), rgba(kError, 0.45), css(kRaised));
}

// The label wraps, so its height depends on the width the layout gives it. Without a parent, the
// caller owns it.
QLabel* label(const QString& text, qreal pixelSize, const QColor& colour, bool bold, QWidget* parent) {
    auto* result = new TextLabel(text, parent);
    result->setWordWrap(true);
    result->setFont(uiFont(pixelSize, bold ? QFont::DemiBold : QFont::Normal));
    setColour(result, colour);
    return result;
}

// Edits a copy of the current palette, so the other roles keep their colours. Colour is not part
// of MeasureKey, so recolouring a label leaves its cached sizes usable.
void setColour(QLabel* target, const QColor& colour) {
    QPalette palette = target->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    target->setPalette(palette);
}

QLabel* muted(const QString& text, QWidget* parent) {
    QLabel* result = label(text, 12, theme::kSecondaryText, false, parent);
    result->setContentsMargins(0, 0, 0, 6);
    return result;
}

// The font is set a second time because label() has no parameter for the third value given to
// uiFont().
QLabel* sectionTitle(const QString& text, QWidget* parent) {
    QLabel* result = label(text.toUpper(), 11, theme::kSecondaryText, true, parent);
    result->setFont(uiFont(11, QFont::DemiBold, 0.8));
    return result;
}

// The role must be one that screenStyle() knows to get a specific look; others get just the
// general button rule.
QPushButton* button(const QString& text, const char* role, const QString& iconName, QWidget* parent) {
    auto* result = new QPushButton(text, parent);
    result->setProperty("role", QString::fromLatin1(role));
    result->setCursor(Qt::PointingHandCursor);
    // Inside a dialog Qt makes push buttons auto-default, and pressing Enter could then trigger
    // one unasked.
    result->setAutoDefault(false);
    result->setFont(
        uiFont(13, QLatin1String(role) == QLatin1String("filled") ? QFont::DemiBold : QFont::Medium));
    // The icon is drawn in a fixed colour here, as the sheet's text colour does not reach it: a
    // filled button has the accent as its background, so its icon takes the contrasting colour.
    if (!iconName.isEmpty()) {
        const QColor colour =
            QLatin1String(role) == QLatin1String("filled") ? theme::kOnAccent : theme::kAccent;
        result->setIcon(icon(iconName, colour, 18));
    }
    return result;
}

QToolButton* iconButton(const QString& iconName, const QString& toolTip, const QColor& colour,
                        QWidget* parent) {
    auto* result = new QToolButton(parent);
    result->setIcon(icon(iconName, colour, 18));
    result->setIconSize(QSize(18, 18));
    result->setToolTip(toolTip);
    result->setCursor(Qt::PointingHandCursor);
    result->setAutoRaise(true);
    return result;
}

QString tx(const Text& text) {
    return AppLocalizations::of().text(text);
}

// Fills the "{}" marks from left to right. Surplus values are ignored and surplus marks stay in
// the text.
QString fill(QString pattern, const QStringList& values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = pattern.indexOf(QLatin1String("{}"), from);
        if (at < 0) break;
        pattern.replace(at, 2, value);
        // Continues behind the inserted value, so a "{}" inside it is not taken for a mark. With
        // the pattern "{} / {}" and the values "{}" and "5", the search resumes at 2, finds the
        // mark at 5 and gives "{} / 5".
        from = at + value.size();
    }
    return pattern;
}

}  // namespace vx::app::pp
