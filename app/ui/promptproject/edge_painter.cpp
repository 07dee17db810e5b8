/*
 * Paints the background, arrows and labels of a diagram's edges straight from its JSON. For each
 * edge, paint finds the two nodes by id, turns them into rectangles, cuts the line between their
 * centres at both borders, and adds an arrow head and a label. Malformed numbers and sizes are
 * replaced on the way, so the geometry gets finite values and boxes with a positive size. Nothing
 * is cached between calls.
 */
#include "ui/promptproject/edge_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/json_reader.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

using read::textOf;

// An edge's label fits one line this wide.
constexpr double kLabelWidth = 240;

QFont labelFont() {
    QFont font = uiFont(10);
    font.setPixelSize(10);
    return font;
}

// Of an edge's label, the part its line can show, read from the document
// every frame without converting the rest; empty for a label of white space
// alone.
QString edgeLabel(const Json& edge) {
    const Json* value = read::presentMember(edge, "label");
    if (!value) return {};
    // A label that is not a string takes the general text conversion and skips the prefix and
    // blank checks below.
    if (!value->is_string()) return textOf(value);
    const std::string& whole = value->get_ref<const std::string&>();
    QString label = shownPrefixOfUtf8(whole, labelFont(), kLabelWidth, 1);
    // Only a label with no more than white space before its last shown
    // character is read whole, to tell whether it is blank.
    const bool blankSoFar = std::all_of(label.cbegin(), label.cend() - (label.isEmpty() ? 0 : 1),
                                        [](QChar c) { return c.isSpace(); });
    if (blankSoFar && toQString(whole).trimmed().isEmpty()) return {};
    return label;
}

// A linear search in which the first match wins. It returns null for an edge end that names no
// existing node, and paint then skips that edge.
const Json* nodeById(const QList<Json>& nodes, const QString& id) {
    for (const Json& node : nodes) {
        if (textOf(node, "id") == id) return &node;
    }
    return nullptr;
}

}  // namespace

// Anything that is not a finite number becomes 0, so one bad value cannot spread through the line
// and arrow calculations.
double EdgePainter::_num(const Json& value) {
    if (!value.is_number()) return 0;
    const double number = value.get<double>();
    return std::isfinite(number) ? number : 0;
}

QRectF EdgePainter::_rect(const Json& node) {
    auto member = [&node](const char* key) {
        return node.is_object() && node.contains(key) ? _num(node[key]) : 0.0;
    };
    const double w = member("w");
    const double h = member("h");
    // A missing, zero or negative size falls back to 170 by 64, so each box has a border for the
    // lines to end on.
    return QRectF(member("x"), member("y"), w > 0 ? w : 170, h > 0 ? h : 64);
}

// Scales the vector from the centre to the target until it meets the nearer pair of sides. For a
// 170 by 64 box and a target offset of (200, 100), the factors are 0.425 and 0.32; the smaller
// wins, giving the offset (64, 32) on the bottom side.
QPointF EdgePainter::_boundary(const QRectF& rect, const QPointF& target) {
    const QPointF centre = rect.center();
    const QPointF d = target - centre;
    // Coinciding centres give no direction, and both factors below would be infinite.
    if (d.x() == 0 && d.y() == 0) return centre;
    const double inf = std::numeric_limits<double>::infinity();
    const double a = d.x() == 0 ? inf : (rect.width() / 2) / std::abs(d.x());
    const double b = d.y() == 0 ? inf : (rect.height() / 2) / std::abs(d.y());
    return centre + d * std::min(a, b);
}

// For a line from (0, 0) to (100, 0), the tip is (98, 0) and the back corners are (89, 4) and (89,
// -4). Lines shorter than 1 unit get no head, which also avoids dividing by zero.
QList<QPointF> EdgePainter::_arrowHead(const QPointF& from, const QPointF& to) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    if (length < 1) return {};
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    const QPointF tip = to - 2 * u;
    return {tip, tip - 9 * u + 4 * n, tip - 9 * u - 4 * n};
}

void EdgePainter::_text(QPainter& painter, const QString& text, const QPointF& centre) {
    const QFont font = labelFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QString shown =
        metrics.elidedText(shownPrefix(text, font, kLabelWidth, 1), Qt::ElideRight, kLabelWidth);
    const double width = metrics.horizontalAdvance(shown);
    painter.setPen(theme::kSecondaryText);
    painter.drawText(
        QRectF(centre.x() - width / 2, centre.y() - metrics.height() / 2, width + 1, metrics.height()),
        Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void EdgePainter::paint(QPainter& painter, const QSizeF& size, const QList<Json>& nodes,
                        const QList<Json>& edges, double scale, const QPointF& pan) {
    // Filled before the transform, so the background covers the full size at any pan or zoom.
    painter.fillRect(QRectF(QPointF(0, 0), size), kCanvasBackground);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating before scaling keeps the pan in viewport units: at scale 2 and pan 30, diagram
    // position 100 lands at 230.
    painter.translate(pan);
    painter.scale(scale, scale);
    for (const Json& edge : edges) {
        const Json* from = nodeById(nodes, textOf(edge, "from"));
        const Json* to = nodeById(nodes, textOf(edge, "to"));
        if (!from || !to) continue;
        const QRectF a = _rect(*from);
        const QRectF b = _rect(*to);
        const QPointF p1 = _boundary(a, b.center());
        const QPointF p2 = _boundary(b, a.center());
        painter.setPen(QPen(kEdgeLine, 1.4));
        painter.drawLine(p1, p2);
        const QList<QPointF> head = _arrowHead(p1, p2);
        if (!head.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kEdgeLine);
            painter.drawPolygon(QPolygonF(head));
            painter.setBrush(Qt::NoBrush);
        }
        const QString label = edgeLabel(edge);
        if (!label.isEmpty()) _text(painter, label, (p1 + p2) / 2 - QPointF(0, 6));
    }
    painter.restore();
}

}  // namespace vx::app::pp
