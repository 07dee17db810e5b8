// How a visual node of a component kind draws its content: each builder turns
// the node's props, style, text, name and box size into a display list (boxes,
// paths, styled and elided text runs, icons) in the node box's own units. The
// mockups canvas and the preview draw these lists with one painter
// (display_painter.h). Every prop is read leniently: a missing key or a value
// of the wrong type takes the documented default, so drawing never fails on a
// node's data.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "model/mockup.h"
#include "model/mockup_defaults.h"
#include "ui/common/theme.h"

namespace vx::app::mockup {

// The fixed wireframe colours, independent of the document's tokens: the
// app theme's own.
inline const QColor& kText = theme::kText;
inline const QColor& kMuted = theme::kSecondaryText;
inline const QColor& kFaint = theme::kFaintText;
inline const QColor& kAccent = theme::kAccent;
inline const QColor& kLine = theme::kDivider;
inline const QColor& kStrongLine = theme::kStrongBorder;
inline const QColor& kRaised = theme::kRaised;
inline const QColor& kSunken = theme::kBackground;

// One styled piece of a text run.
struct Span {
    QString text;
    double size = 14;
    int weight = 500;
    QColor colour = kText;
    bool underline = false;
};

struct DisplayItem {
    enum class Kind {
        box,   // a rectangle with rounded corners: fill, then a border inside the box
        path,  // a path: fill, then a stroke
        text,  // spans laid out in the rectangle
        icon,  // a Material icon as large as the rectangle's height, centred in it
        clip,  // later items are clipped to the rounded rectangle, until the matching unclip
        unclip,
    };
    Kind kind = Kind::box;
    QRectF rect;
    double radius = 0;
    QColor fill = Qt::transparent;
    QColor stroke = Qt::transparent;
    double strokeWidth = 0;
    QPainterPath path;
    bool roundCaps = false;  // path strokes: round caps and joins
    std::vector<Span> spans;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int maxLines = 1;  // 0: no limit; the last line shown is cut with an ellipsis
    QString icon;
};
using DisplayList = std::vector<DisplayItem>;

// A colour text: an optional "#" (the first one found is removed), then six
// (RRGGBB) or eight (AARRGGBB) hexadecimal digits; anything else is `fallback`.
QColor mockupHex(const std::optional<QString>& text, const QColor& fallback);
QColor mockupHex(const QString& text, const QColor& fallback);
// The text with its first "#" removed, as mockupHex reads it.
QString hexDigits(const QString& text);

// The tone words ("success", "warning", ...); any other word is `fallback`.
QColor tone(const QString& word, const QColor& fallback = kAccent);

// Lenient prop readers; `value` is null when the key is absent.
namespace props {
const Json* get(const Json& props, const char* key);
QString str(const Json* value, const QString& fallback = QString());
// A finite number; text is parsed; anything else, or an infinite or NaN
// result, is `fallback`.
double num(const Json* value, double fallback = 0);
// A number clamped into the 32-bit range, then truncated toward zero.
int whole(double value);
QStringList strList(const Json* value);
std::vector<QStringList> rows(const Json* value);
}  // namespace props

// The component content of the node inside its box of `layout.w` x
// `layout.h`; empty for the simple kinds (and for a sidebar, toolbar or list
// that has children).
DisplayList mockupComponentLayer(const VisualNode& node);

// Builders shared by the two halves of the component layer.
namespace detail {
// W and H of the node's box, made finite and not negative.
QSizeF boxSize(const VisualNode& node);
// The node's text value, or none without a text record.
std::optional<QString> textValue(const VisualNode& node);
DisplayItem box(const QRectF& rect, const QColor& fill, const QColor& stroke = Qt::transparent,
                double strokeWidth = 0, double radius = 0);
DisplayItem line(const QRectF& rect, const QColor& colour);
DisplayItem text(const QRectF& rect, const QString& value, double size, const QColor& colour = kText,
                 int weight = 500, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int maxLines = 1);
DisplayItem icon(const QRectF& rect, const QString& name, const QColor& colour);
DisplayItem circle(const QPointF& centre, double radius, const QColor& fill,
                   const QColor& stroke = Qt::transparent, double strokeWidth = 0);
DisplayItem clip(const QRectF& rect, double radius);
DisplayItem unclip();
// The width of one line of text in the component text style.
double textWidth(const QString& value, double size, int weight);

DisplayList table(const VisualNode& node);
DisplayList formField(const VisualNode& node);
DisplayList list(const VisualNode& node);
DisplayList chart(const VisualNode& node);
DisplayList bar(const VisualNode& node, bool health);
DisplayList stat(const VisualNode& node, bool score);
DisplayList minimap(const VisualNode& node);
DisplayList inventorySlot(const VisualNode& node);
DisplayList joystick(const VisualNode& node);
}  // namespace detail

}  // namespace vx::app::mockup
