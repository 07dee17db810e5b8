/*
 * Turns one node into lists of drawing steps and plays such lists on a QPainter. nodePicture()
 * sorts the steps into a background, a content and an `over` part, in coordinates that start at
 * the node's own top-left corner; the caller supplies position, scale and the clip around the
 * content. paintDisplayList() plays a list and leaves the painter's save stack as it found it.
 * paintTree() combines both for a whole subtree, painting the children between content and `over`.
 * The look chooses how colours are read and where the border goes.
 */
#include "ui/mockups/mockup_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/common/icons.h"
#include "ui/common/widgets.h"

namespace vx::app::mockup {

using namespace detail;

// Anything shorter than seven characters, the length of a hash sign and six digits, gives the
// fallback.
QColor previewColour(const std::optional<QString>& text, const QColor& fallback) {
    if (!text || text->size() < 7) return fallback;
    // Six digits always read as an opaque colour.
    return mockupHex(hexDigits(*text).left(6), fallback);
}

// Rounds down to a whole hundred from 100 to 900: 650 gives 600, 50 gives 100 and 1200 gives 900.
// The finite test comes first because converting NaN to int is undefined.
int drawnWeight(double weight) {
    if (!std::isfinite(weight)) return 400;
    return int(std::clamp(std::floor(weight / 100), 1.0, 9.0)) * 100;
}

// Keeps NaN and infinity out of the geometry, where they would spread through the parent origins
// to all descendants.
double drawable(double value) {
    if (!std::isfinite(value)) return 0;
    return std::clamp(value, -1e7, 1e7);
}

QRectF nodeBox(const VisualNode& node) {
    const QSizeF size = boxSize(node);
    return QRectF(drawable(node.layout.x), drawable(node.layout.y), size.width(), size.height());
}

namespace {

Qt::Alignment alignOf(const QString& align) {
    if (align == QLatin1String("center")) return Qt::AlignHCenter | Qt::AlignVCenter;
    if (align == QLatin1String("right")) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The node's own text label, where the component does not draw it.
void addOwnText(DisplayList& out, const VisualNode& node, const QSizeF& size, NodeLook look) {
    // Kinds that render their own text are left out, since the component layer would draw it a
    // second time.
    if (!node.text || node.text->value.isEmpty() || rendersOwnText(node.kind)) return;
    const MockupText& t = *node.text;
    const double pad = node.kind == VisualKind::button ? 8 : 2;
    // Only the canvas look replaces a size of zero or less by 14; in the other look it goes
    // through and spanFont() raises it to 0.5.
    double textSize = std::isfinite(t.size) ? t.size : 14;
    if (look == NodeLook::canvas && textSize <= 0) textSize = 14;
    const QColor colour =
        look == NodeLook::canvas ? mockupHex(t.color, kText) : previewColour(t.color, kText);
    // 0 means no fixed limit, and paintSpans() then derives one from the height. The cap is
    // applied before narrowing to int.
    const int lines = t.maxLines >= 1 ? int(std::min<qint64>(t.maxLines, 100000)) : 0;
    // A button 100 wide leaves 84 for its text; one 10 wide leaves 0, and paintSpans() then draws
    // nothing.
    DisplayItem item = text(QRectF(pad, 0, std::max(0.0, size.width() - 2 * pad), size.height()), t.value,
                            textSize, colour, drawnWeight(double(t.weight)), alignOf(t.align), lines);
    item.spans.front().underline = look == NodeLook::canvas && node.kind == VisualKind::link;
    out.push_back(item);
}

QString namedIcon(const VisualNode& node) {
    QString name = props::str(props::get(node.props, "icon"));
    if (name == QLatin1String("search") || name == QLatin1String("menu") || name == QLatin1String("close"))
        return name;
    if (name == QLatin1String("home")) return QStringLiteral("home");
    if (name == QLatin1String("person")) return QStringLiteral("person_outline");
    return QStringLiteral("star_border");
}

// The largest centred square: a 40 x 24 box gives a side of 24 starting at x = 8.
QRectF fitted(const QSizeF& size) {
    const double side = std::min(size.width(), size.height());
    return QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side);
}

// The canvas's own drawings of the simple kinds.
void addSimpleKind(DisplayList& out, const VisualNode& node, const QSizeF& size) {
    switch (node.kind) {
    case VisualKind::input:
        // The placeholder shows only while there is no text, so it never overlaps what
        // addOwnText() draws; without that property the node's name stands in.
        if (!node.text || node.text->value.isEmpty()) {
            const Json* placeholder = props::get(node.props, "placeholder");
            out.push_back(text(QRectF(10, 0, std::max(0.0, size.width() - 20), size.height()),
                               placeholder ? props::str(placeholder) : node.name, 13, kFaint, 400));
        }
        break;
    case VisualKind::checkbox: {
        const Json* checked = props::get(node.props, "checked");
        // Only a JSON true counts as checked; a string or a number does not.
        const bool on = checked && checked->is_boolean() && checked->get<bool>();
        // The fill colours the mark here, which is why nodePicture() gives a checkbox no filled
        // background.
        out.push_back(icon(fitted(size),
                           on ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                           mockupHex(node.style.fill, kMuted)));
        break;
    }
    case VisualKind::image: {
        out.push_back(box(QRectF(QPointF(0, 0), size), Qt::transparent, kFaint, 1));
        // At most 24, less in a small box: 10 x 40 gives an icon of 10.
        const double side = std::min({24.0, size.width(), size.height()});
        out.push_back(icon(QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side),
                           QStringLiteral("image"), kFaint));
        break;
    }
    case VisualKind::icon:
        out.push_back(icon(fitted(size), namedIcon(node),
                           mockupHex(node.text ? node.text->color : std::nullopt, kMuted)));
        break;
    case VisualKind::divider:
        // With a fill set, the background box already draws the divider.
        if (!node.style.fill) out.push_back(box(QRectF(QPointF(0, 0), size), kLine));
        break;
    default:
        break;
    }
}

}  // namespace

NodePicture nodePicture(const VisualNode& node, NodeLook look) {
    NodePicture picture;
    const QSizeF size = boxSize(node);
    const QRectF whole(QPointF(0, 0), size);
    picture.size = size;
    const MockupStyle& style = node.style;
    const double radius = std::isfinite(style.radius) ? std::clamp(style.radius, 0.0, 1e7) : 0;
    picture.clipRadius = radius;
    const QColor fallback = node.kind == VisualKind::screen ? kSunken : QColor(Qt::transparent);
    if (look == NodeLook::canvas) {
        picture.opacity = std::isfinite(style.opacity) ? std::clamp(style.opacity, 0.0, 1.0) : 1;
        const QColor fill =
            node.kind == VisualKind::checkbox ? QColor(Qt::transparent) : mockupHex(style.fill, fallback);
        if (fill.alpha() > 0) picture.background.push_back(box(whole, fill, Qt::transparent, 0, radius));
        addSimpleKind(picture.content, node, size);
        // A width that is not finite, zero or negative means no border in this look, while the
        // other look draws such a border 1 wide.
        const double width = std::isfinite(style.borderWidth) ? std::min(style.borderWidth, 1e4) : 0;
        // Goes into `over` so that children reaching the edge do not cover the border; the other
        // look draws it with the fill, beneath them.
        if (style.border && width > 0)
            picture.over.push_back(
                box(whole, Qt::transparent, mockupHex(style.border, kLine), width, radius));
    } else {
        const QColor fill = previewColour(style.fill, fallback);
        const double width =
            std::isfinite(style.borderWidth) && style.borderWidth > 0 ? std::min(style.borderWidth, 1e4) : 1;
        if (fill.alpha() > 0 || style.border)
            picture.background.push_back(
                box(whole, fill, style.border ? previewColour(style.border, kLine) : QColor(Qt::transparent),
                    style.border ? width : 0, radius));
    }
    // The order is the stacking: simple drawings first, then the node's text, then the component's
    // layer on top.
    addOwnText(picture.content, node, size, look);
    DisplayList layer = mockupComponentLayer(node);
    picture.content.insert(picture.content.end(), std::make_move_iterator(layer.begin()),
                           std::make_move_iterator(layer.end()));
    return picture;
}

// ---- the painter ----

namespace {

QFont spanFont(const Span& span) {
    // Limited because a font needs a size above zero, and a huge one would be costly to lay out.
    const double size = std::isfinite(span.size) ? std::clamp(span.size, 0.5, 1000.0) : 14;
    QFont font = uiFont(size, QFont::Weight(std::clamp(span.weight, 100, 900)));
    font.setUnderline(span.underline);
    return font;
}

void paintSpans(QPainter& painter, const DisplayItem& item) {
    const QRectF& rect = item.rect;
    if (rect.width() <= 0 || rect.height() <= 0) return;
    if (item.spans.size() == 1 && item.maxLines != 1) {
        // Wrapped lines, the last one shown cut with an ellipsis.
        const Span& span = item.spans.front();
        const QFont font = spanFont(span);
        const QFontMetricsF metrics(font);
        // At least 1.15 times the size, even if the font reports less: 12 points give 12 / 0.75 =
        // 16 and a line of 18.4.
        const double lineHeight = std::max(metrics.height(), 1.15 * font.pointSizeF() / 0.75);
        // Without a set maximum, a height of 40 and lines of 18.4 give 2 + 2 = 4 lines.
        const int limit = item.maxLines > 0 ? item.maxLines : int(rect.height() / lineHeight) + 2;
        // One line more than shows, so that a text that goes on is known to.
        const QString text = shownPrefix(span.text, font, rect.width(), limit + 1);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<std::pair<int, int>> lines;  // start, length
        bool more = false;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // A valid line past the limit is proof that text remains; it is not stored and only
            // causes the ellipsis.
            if (int(lines.size()) == limit) {
                more = true;
                break;
            }
            // The width decides how much text the line takes, so the start and length can be read
            // only after it is set.
            line.setLineWidth(rect.width());
            lines.emplace_back(line.textStart(), line.textLength());
        }
        layout.endLayout();
        const double height = lineHeight * double(lines.size());
        double y = rect.top();
        // Two lines of 18.4 in a box 40 high start at 20 - 18.4 = 1.6. Text taller than the box
        // starts above its top.
        if (item.align & Qt::AlignVCenter) y = rect.center().y() - height / 2;
        if (item.align & Qt::AlignBottom) y = rect.bottom() - height;
        painter.setFont(font);
        painter.setPen(span.colour);
        for (size_t i = 0; i < lines.size(); ++i) {
            QString piece = text.mid(lines[i].first, lines[i].second);
            if (piece.endsWith(QLatin1Char('\n'))) piece.chop(1);
            // Added even to a short last line, since the text goes on; the call below shortens the
            // piece again if it has become too wide.
            if (more && i + 1 == lines.size()) piece += QStringLiteral("…");
            piece = metrics.elidedText(piece.trimmed(), Qt::ElideRight, rect.width());
            painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight),
                             int(item.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, piece);
            y += lineHeight;
        }
        return;
    }
    // One line of one or more spans, cut with an ellipsis where it overflows.
    std::vector<QString> pieces;
    // All spans are measured before any is drawn, because centring and right alignment need the
    // total.
    std::vector<double> widths;
    double total = 0;
    for (const Span& span : item.spans) {
        QString piece = shownPrefix(span.text, spanFont(span), rect.width(), 1);
        piece.replace(QLatin1Char('\n'), QLatin1Char(' '));
        widths.push_back(QFontMetricsF(spanFont(span)).horizontalAdvance(piece));
        total += widths.back();
        pieces.push_back(piece);
    }
    double x = rect.left();
    // Text that fills or exceeds the width starts at the left whatever its alignment, so that its
    // beginning shows and its end is cut.
    if (total < rect.width()) {
        if (item.align & Qt::AlignHCenter) x = rect.center().x() - total / 2;
        if (item.align & Qt::AlignRight) x = rect.right() - total;
    }
    const int vertical = int(item.align & Qt::AlignVertical_Mask);
    for (size_t i = 0; i < item.spans.size(); ++i) {
        const Span& span = item.spans[i];
        const QFont font = spanFont(span);
        const double room = rect.right() - x;
        if (room <= 0) break;
        QString piece = pieces[i];
        double width = widths[i];
        // The small allowance keeps a span that just fits from being cut through rounding. With
        // spans of 70 and 50 in a width of 100, the second has 30 left and is shortened to that.
        if (width > room + 0.01) {
            piece = QFontMetricsF(font).elidedText(piece, Qt::ElideRight, room);
            // The cut span uses up the room, leaving none for the spans after it.
            width = room;
        }
        painter.setFont(font);
        painter.setPen(span.colour);
        painter.drawText(QRectF(x, rect.top(), width + 1, rect.height()),
                         Qt::AlignLeft | vertical | Qt::TextDontClip, piece);
        x += width;
    }
}

// `clips` counts the painter saves still open in the current list; the clip and unclip cases must
// keep it exact, as the caller restores by it.
void paintItem(QPainter& painter, const DisplayItem& item, int& clips) {
    switch (item.kind) {
    case DisplayItem::Kind::box: {
        if (item.rect.width() <= 0 || item.rect.height() <= 0) return;
        // No more than half the shorter side, where the ends become half circles.
        const double radius = std::min(item.radius, std::min(item.rect.width(), item.rect.height()) / 2);
        if (item.fill.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(item.fill);
            if (radius > 0) {
                painter.drawRoundedRect(item.rect, radius, radius);
            } else {
                painter.drawRect(item.rect);
            }
        }
        if (item.strokeWidth > 0 && item.stroke.alpha() > 0) {
            // The stroke lies wholly inside the box. For 100 x 40 with a width of 4 and a radius
            // of 8, the pen follows a 96 x 36 rectangle inset by 2 with a radius of 6, so its
            // outer edge meets the fill's.
            const double w = std::min(item.strokeWidth, std::min(item.rect.width(), item.rect.height()) / 2);
            QPen pen(item.stroke, w);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const QRectF inner = item.rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
            const double r = std::max(0.0, radius - w / 2);
            if (r > 0) {
                painter.drawRoundedRect(inner, r, r);
            } else {
                painter.drawRect(inner);
            }
        }
        return;
    }
    case DisplayItem::Kind::path:
        if (item.fill.alpha() > 0) painter.fillPath(item.path, item.fill);
        if (item.strokeWidth > 0 && item.stroke.alpha() > 0) {
            QPen pen(item.stroke, item.strokeWidth);
            if (item.roundCaps) {
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::RoundJoin);
            }
            // Unlike a box's border, this stroke is centred on the path and reaches half its width
            // to either side.
            painter.strokePath(item.path, pen);
        }
        return;
    case DisplayItem::Kind::text:
        paintSpans(painter, item);
        return;
    case DisplayItem::Kind::icon:
        if (item.rect.height() >= 0.5) paintIcon(painter, item.rect, item.icon, item.fill);
        return;
    case DisplayItem::Kind::clip: {
        // The save has to come before the clip, so that the matching restore brings back the wider
        // one.
        painter.save();
        ++clips;
        const double radius = std::min(item.radius, std::min(item.rect.width(), item.rect.height()) / 2);
        if (radius > 0) {
            QPainterPath path;
            path.addRoundedRect(item.rect, radius, radius);
            painter.setClipPath(path, Qt::IntersectClip);
        } else {
            painter.setClipRect(item.rect, Qt::IntersectClip);
        }
        return;
    }
    case DisplayItem::Kind::unclip:
        // An unclip without an open clip is ignored; restoring then would undo a state saved by
        // the caller.
        if (clips > 0) {
            painter.restore();
            --clips;
        }
        return;
    }
}

}  // namespace

void paintDisplayList(QPainter& painter, const DisplayList& list) {
    int clips = 0;
    for (const DisplayItem& item : list)
        paintItem(painter, item, clips);
    // Closes the clips the list left open, so that they do not affect what is painted next.
    while (clips-- > 0)
        painter.restore();
}

void paintTree(QPainter& painter, const VisualNode& node, NodeLook look) {
    if (!node.visible) return;
    const QRectF box = nodeBox(node);
    const NodePicture picture = nodePicture(node, look);
    painter.save();
    painter.translate(box.topLeft());
    if (look == NodeLook::canvas) painter.setOpacity(painter.opacity() * picture.opacity);
    // Painted before the clip is set, so the rounded clip does not cut the edge of the fill.
    paintDisplayList(painter, picture.background);
    int clips = 0;  // the clip saves the painter; the first restore below ends it
    paintItem(painter, clip(QRectF(QPointF(0, 0), picture.size), picture.clipRadius), clips);
    paintDisplayList(painter, picture.content);
    // The painter is already moved to this node's corner, so each child's box, relative to its
    // parent, can be used as it is.
    for (const VisualNode& child : node.children)
        paintTree(painter, child, look);
    // The first restore ends the clip, the second the save at the top, which also undoes the
    // translation and opacity. Both are therefore set again for `over`, which must lie outside the
    // clip.
    painter.restore();
    painter.restore();
    painter.save();
    painter.translate(box.topLeft());
    if (look == NodeLook::canvas) painter.setOpacity(painter.opacity() * picture.opacity);
    paintDisplayList(painter, picture.over);
    painter.restore();
}

}  // namespace vx::app::mockup
