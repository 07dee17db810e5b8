// The data and game components: table, form field, list, chart, progress
// and health bars, stat and score, minimap, inventory slot and joystick.
#include <QLineF>
#include <algorithm>
#include <cmath>

#include "ui/mockups/component_render.h"

namespace vx::app::mockup::detail {

namespace {

const Json* prop(const VisualNode& node, const char* key) {
    return props::get(node.props, key);
}

// The first three repeat the values of the "success", "warning" and "danger" tones, so a change to
// one place must be made in the other for bars, stats and tone words to match.
const QColor kGood{0x4A, 0xDE, 0x80};
const QColor kAmber{0xF5, 0xB8, 0x4C};
const QColor kBad{0xEF, 0x53, 0x50};
const QColor kRow{0x1E, 0x21, 0x28};

// Scales the alpha the colour already has instead of replacing it, so a translucent colour becomes
// fainter still. The argument is a copy; the shared constants stay as they are.
QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(alpha * colour.alphaF());
    return colour;
}

}  // namespace

// Draws the frame first, then opens a clip one unit inside it and paints the header, stripes,
// rules and cells, so nothing covers the border or its rounded corners. Sample columns stand in
// for an empty list, which keeps the division by the column count valid.
DisplayList table(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    QStringList columns = props::strList(prop(node, "columns"));
    if (columns.isEmpty())
        columns = {QStringLiteral("Columna 1"), QStringLiteral("Columna 2"), QStringLiteral("Columna 3")};
    const std::vector<QStringList> rows = props::rows(prop(node, "rows"));
    const QColor lineColour = mockupHex(node.style.border, kLine);
    const double w = std::max(s.width() - 2, 0.0), h = std::max(s.height() - 2, 0.0);
    const double hh = std::clamp(0.18 * h, 0.0, 34.0);
    // Without rows, four sample rows filled with dashes are drawn, so n is never 0 in the division
    // below.
    const size_t n = rows.empty() ? 4 : rows.size();
    // Rows share the height under the header, up to 60 each. With a box 202 high, h is 200, the
    // header is capped at 34 and four rows get 41.5 each. A table with few rows leaves free space
    // at the bottom.
    const double rh = std::clamp((h - hh) / double(n), 0.0, 60.0);
    const double cw = w / double(columns.size());
    DisplayList out;
    const QRectF outer(0, 0, s.width(), s.height());
    out.push_back(box(outer, Qt::transparent, lineColour, 1, node.style.radius));
    // The radius is smaller by the border's width, so the clip's corners run parallel to the
    // frame's. This must follow the frame, whose border lies outside the clip.
    out.push_back(clip(outer.adjusted(1, 1, -1, -1), std::max(0.0, node.style.radius - 1)));
    out.push_back(box(QRectF(1, 1, w, hh), kRaised));
    const double headSize = std::min(0.42 * hh, 12.0);
    for (qsizetype j = 0; j < columns.size(); ++j) {
        const double x = 1 + j * cw;
        if (x >= s.width()) break;
        out.push_back(text(QRectF(x + 8, 1, std::max(0.0, cw - 16), hh), columns[j], headSize, kMuted, 700));
    }
    const double cellSize = std::min(0.44 * rh, 12.0);
    for (size_t i = 0; i < n; ++i) {
        const double y = 1 + hh + double(i) * rh;
        // The rows share the inner height, so this ends the loop only for a box at most 1 high,
        // where no row can start inside.
        if (y >= s.height()) break;
        // Every second row gets a faint stripe. It goes in before the rule and the cells, which
        // would otherwise be tinted by it.
        if (i % 2 == 1) out.push_back(box(QRectF(1, y, w, rh), faded(kRow, 0.4)));
        out.push_back(line(QRectF(1, y, w, 0.6), lineColour));
        for (qsizetype j = 0; j < columns.size(); ++j) {
            const double x = 1 + j * cw;
            if (x >= s.width()) break;
            // value(j) gives an empty string past the end of a short row, where operator[] would
            // be out of range. Cells beyond the last column are never read, because the loop runs
            // over the columns.
            const QString value = rows.empty() ? QStringLiteral("—") : rows[i].value(j);
            if (value.isEmpty()) continue;
            out.push_back(text(QRectF(x + 8, y + 0.6, std::max(0.0, cw - 16), std::max(0.0, rh - 0.6)), value,
                               cellSize, kText, 500));
        }
    }
    out.push_back(unclip());
    return out;
}

// Splits the height into a label band, a gap of 4 and the input box. With H = 60 the label gets 18
// and the field 38.
DisplayList formField(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    const QString label = props::str(prop(node, "label"), node.name);
    const QString placeholder = props::str(prop(node, "placeholder"), QStringLiteral("Escribe aquí…"));
    const QString value = props::str(prop(node, "value"));
    const double lh = std::min(0.32 * H, 18.0);
    // In a low box the remainder goes negative and is clamped to 0. H is never negative, so the
    // bounds are in order.
    const double fh = std::clamp(H - lh - 4, 0.0, H);
    DisplayList out;
    out.push_back(text(QRectF(0, 0, W, lh), label, std::min(0.7 * lh, 12.0), kMuted, 600));
    const QRectF field(0, lh + 4, W, fh);
    out.push_back(box(field, mockupHex(node.style.fill, kSunken), mockupHex(node.style.border, kStrongLine),
                      1, std::min(node.style.radius, 8.0)));
    // An empty value counts as not filled in, so the placeholder shows in the faint colour.
    const bool hasValue = !value.isEmpty();
    out.push_back(text(field.adjusted(11, 1, -11, -1), hasValue ? value : placeholder,
                       std::min(0.4 * fh, 13.0), hasValue ? kText : kFaint, 500));
    return out;
}

// Lays out rows from the top, each with a dot, a label, a chevron and a rule along its lower edge.
// The sample entries keep the division by the item count valid.
DisplayList list(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    QStringList items = props::strList(prop(node, "items"));
    if (items.isEmpty())
        items = {QStringLiteral("Elemento 1"), QStringLiteral("Elemento 2"), QStringLiteral("Elemento 3")};
    const QColor lineColour = mockupHex(node.style.border, kLine);
    // The lower limit keeps rows readable at the cost of dropping some. Ten items in a height of
    // 100 would get 10 each but take 18, so only the first six start inside the box, and the sixth
    // is cut.
    const double r = std::clamp(H / double(items.size()), 18.0, 56.0);
    const double dot = std::min(0.2 * r, 7.0);
    const double size = std::min(0.42 * r, 13.0);
    const double chevron = std::min(0.5 * r, 16.0);
    DisplayList out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const double y = double(i) * r;
        if (y >= H) break;  // clipped by the node's box
        out.push_back(line(QRectF(0, y + r - 0.6, W, 0.6), lineColour));
        out.push_back(circle(QPointF(10 + dot / 2, y + r / 2), dot / 2, kAccent));
        const double x = 10 + dot + 10;
        // The width ends where the chevron begins, so a long label is cut before it.
        out.push_back(text(QRectF(x, y, std::max(0.0, W - x - chevron - 8), r), items[i], size, kText, 500));
        out.push_back(icon(QRectF(W - 8 - chevron, y + (r - chevron) / 2, chevron, chevron),
                           QStringLiteral("chevron_right"), kFaint));
    }
    return out;
}

namespace {
// The colours repeat after eight series, so index 8 has the colour of index 0. The array is
// static, which keeps the returned reference valid after the call.
const QColor& seriesColour(size_t i) {
    static const QColor colours[] = {QColor(0x2D, 0xD4, 0xBF), QColor(0x8B, 0x5C, 0xF6),
                                     QColor(0xF5, 0xB8, 0x4C), QColor(0x60, 0xA5, 0xFA),
                                     QColor(0xF4, 0x72, 0xB6), QColor(0x4A, 0xDE, 0x80),
                                     QColor(0xFB, 0x92, 0x3C), QColor(0x38, 0xBD, 0xF8)};
    return colours[i % 8];
}
}  // namespace

// Draws the axes and then a pie, a line or bars; any type other than "pie" and "line" gives bars.
// Values are relative to the largest or to the total, so their unit does not matter.
DisplayList chart(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    const QString type = props::str(prop(node, "chart"), QStringLiteral("bar"));
    std::vector<double> series;
    // Values lose their sign, so -3 is drawn like 3. An entry that is not a number counts as 0 and
    // keeps its place, so later values still match their labels and colours.
    if (const Json* given = prop(node, "series"); given && given->is_array()) {
        for (const Json& v : *given)
            series.push_back(std::abs(props::num(&v, 0)));
    }
    if (series.empty()) series = {0.45, 0.7, 0.35, 0.85, 0.6, 0.5};
    const QStringList labels = props::strList(prop(node, "labels"));
    const QColor axis = mockupHex(node.style.border, kLine);

    const double p = std::min(0.06 * W, 24.0);
    // Leaves p free on the left, 0.6p on the right and above, and 1.2p below, where the bar labels
    // go. With W = 200 and H = 100, p is 12 and the plot runs from x = 12 to 192.8 and from y =
    // 7.2 to 85.6.
    const QRectF plot(p, 0.6 * p, W - 1.6 * p, H - 1.8 * p);
    DisplayList out;
    DisplayItem axes;
    axes.kind = DisplayItem::Kind::path;
    axes.path.moveTo(plot.left(), plot.bottom());
    axes.path.lineTo(plot.right(), plot.bottom());
    axes.path.moveTo(plot.left(), plot.bottom());
    axes.path.lineTo(plot.left(), plot.top());
    axes.stroke = axis;
    axes.strokeWidth = 1;
    out.push_back(axes);

    // Starts just above 0 so that a series of zeros does not divide by zero; its bars then have no
    // height. The largest value reaches the top of the plot: for 2 and 4 the heights are half and
    // full.
    double m = 0.0001;
    for (const double v : series)
        m = std::max(m, v);
    const size_t n = series.size();
    if (type == QLatin1String("pie")) {
        // Starts above 0 for the same reason as the maximum. The sum is off by so little that the
        // gap left in the circle cannot be seen: 1 and 3 give sweeps of almost 90 and 270 degrees.
        double total = 0.0001;
        for (const double v : series)
            total += v;
        const double radius = std::min(plot.width(), plot.height()) / 2;
        const QPointF c = plot.center();
        const QRectF disc(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
        double start = 90;  // 12 o'clock; negative sweeps run clockwise on screen
        for (size_t i = 0; i < n; ++i) {
            const double sweep = -series[i] / total * 360;
            DisplayItem wedge;
            wedge.kind = DisplayItem::Kind::path;
            wedge.path.moveTo(c);
            // The path stands at the centre, so arcTo first adds the straight edge out to the
            // start of the arc; closeSubpath adds the edge back.
            wedge.path.arcTo(disc, start, sweep);
            wedge.path.closeSubpath();
            wedge.fill = seriesColour(i);
            out.push_back(wedge);
            start += sweep;
        }
    } else if (type == QLatin1String("line")) {
        std::vector<QPointF> points;
        for (size_t i = 0; i < n; ++i) {
            // A single value has no step between points, and n - 1 would be 0, so its point goes
            // in the middle.
            const double x = n == 1 ? plot.left() + plot.width() / 2
                                    : plot.left() + double(i) * plot.width() / double(n - 1);
            points.emplace_back(x, plot.bottom() - series[i] / m * plot.height());
        }
        DisplayItem stroke;
        stroke.kind = DisplayItem::Kind::path;
        // The sample values replace an empty series above, so there is a first point.
        stroke.path.moveTo(points.front());
        for (size_t i = 1; i < n; ++i)
            stroke.path.lineTo(points[i]);
        stroke.stroke = kAccent;
        stroke.strokeWidth = 2;
        stroke.roundCaps = true;
        out.push_back(stroke);
        // The dots are added after the line and so cover its joints.
        for (const QPointF& point : points)
            out.push_back(circle(point, 3, kAccent));
    } else {
        // Each bar takes the middle 60% of its slot. A slot 30 wide starts its bar 6 in and makes
        // it 18 wide. Only this branch draws the labels.
        const double slot = plot.width() / double(n);
        const double labelSize = std::min(0.4 * slot, 10.0);
        for (size_t i = 0; i < n; ++i) {
            const double x = plot.left() + double(i) * slot;
            const double top = plot.bottom() - series[i] / m * plot.height();
            out.push_back(box(QRectF(x + 0.2 * slot, top, 0.6 * slot, plot.bottom() - top), seriesColour(i),
                              Qt::transparent, 0, 3));
            // There may be fewer labels than values; the remaining bars go without.
            if (qsizetype(i) < labels.size()) {
                // The text is aligned left, so it is centred by giving it a rectangle of its
                // measured width around the middle of the slot. Labels wider than 60 are cut.
                const double width = std::min(textWidth(labels[qsizetype(i)], labelSize, 500), 60.0);
                out.push_back(
                    text(QRectF(x + slot / 2 - width / 2, plot.bottom() + 4, width, labelSize * 1.15 + 1),
                         labels[qsizetype(i)], labelSize, kFaint, 500, Qt::AlignLeft | Qt::AlignTop));
            }
        }
    }
    return out;
}

// Serves the progress and health bars. They differ in how the fill colour is chosen, in the
// separators, which only health bars have, and in when a label is shown.
DisplayList bar(const VisualNode& node, bool health) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    const double max = props::num(prop(node, "max"), 100);
    // A missing or unreadable value shows the bar 60% full: with a max of 200 it counts as 120.
    const double value = props::num(prop(node, "value"), 0.6 * max);
    // A max of 0 or less gives an empty bar instead of a division by zero. A value of 150 out of
    // 100 stays at a full bar.
    const double f = max <= 0 ? 0 : std::clamp(value / max, 0.0, 1.0);
    const QColor track = mockupHex(node.style.fill, kRaised);
    QColor colour;
    if (health) {
        // The limits belong to the lower colour: exactly half is amber and exactly a quarter is
        // red.
        colour = f > 0.5 ? kGood : f > 0.25 ? kAmber : kBad;
    } else {
        colour = tone(props::str(prop(node, "tone"), QStringLiteral("primary")),
                      mockupHex(node.style.fill, kAccent));
    }
    // A style radius of 0 counts as not set and gives 6, so a bar cannot be made square through
    // the style.
    const double radius = node.style.radius > 0 ? node.style.radius : 6;
    // One separator cell per pixel at most: a billion segments draw as the bar's width.
    const int segments = health ? std::min(props::whole(props::num(prop(node, "segments"), 0)), int(W)) : 0;
    DisplayList out;
    const QRectF outer(0, 0, W, H);
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    out.push_back(box(outer, track, kLine, 1, radius));
    // Trims the fill and separators to the rounded inside of the border; the fill is a plain share
    // of the width and could reach into the corners otherwise.
    out.push_back(clip(inner, std::max(0.0, radius - 1)));
    if (f > 0)
        out.push_back(box(QRectF(inner.left(), inner.top(), inner.width() * f, inner.height()), colour,
                          Qt::transparent, 0, radius));
    // Separators use the track colour and go over the fill, so they look like gaps in it. With W =
    // 102 and four segments the inner width is 100, a cell is 25 and the first separator starts at
    // 24.5. A count of 1 or less draws none.
    if (segments > 1) {
        const double cell = inner.width() / segments;
        for (int k = 1; k <= segments; ++k)
            out.push_back(
                line(QRectF(inner.left() + k * cell - 1.5, inner.top(), 1.5, inner.height()), track));
    }
    const std::optional<QString> own = textValue(node);
    const bool hasText = own && !own->isEmpty();
    const Json* show = prop(node, "show_label");
    // "show_label" counts only as a JSON true; the text "true" is ignored. A progress bar with
    // text of its own shows it regardless of this prop, while a health bar needs the prop even
    // then.
    if ((show && show->is_boolean() && show->get<bool>()) || (!health && hasText)) {
        // The node's text replaces the percentage, so a fill of 0.6 shows "60%" only when there is
        // no text.
        const QString label = hasText ? *own : QString::number(std::lround(f * 100)) + QLatin1Char('%');
        out.push_back(text(inner, label, std::min(0.5 * H, 12.0), kText, 700, Qt::AlignCenter));
    }
    out.push_back(unclip());
    return out;
}

// Stacks label, value and delta and centres the stack vertically. An empty label or delta takes no
// height, and the value grows from 46% to 70% of the box height when there is no label.
DisplayList stat(const VisualNode& node, bool score) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    const std::optional<QString> own = textValue(node);
    const QString value = props::str(prop(node, "value"), own && !own->isEmpty() ? *own
                                                          : score                ? QStringLiteral("2 450")
                                                                                 : QStringLiteral("1 284"));
    const QString label = props::str(prop(node, "label"), score ? QStringLiteral("Puntuación") : node.name);
    const QString delta = props::str(prop(node, "delta"));
    const QColor valueColour = mockupHex(node.style.fill, score ? kAmber : kAccent);
    // The width limit keeps the figure from outgrowing a narrow, tall box.
    const double vs = std::min(label.isEmpty() ? 0.7 * H : 0.46 * H, 0.4 * W);
    const double side = std::min(0.06 * W, 12.0);
    const double small = std::min(0.16 * H, 11.0);
    const double labelHeight = label.isEmpty() ? 0 : small * 1.15;
    const double deltaHeight = delta.isEmpty() ? 0 : small * 1.15;
    // The line height factor 1.15 must be the same here and in the rectangles below, or the stack
    // is no longer centred. With H = 100, W = 200, a label and a delta, the heights are 12.65,
    // 52.9 and 12.65, so y starts at 10.9.
    double y = (H - labelHeight - vs * 1.15 - deltaHeight) / 2;
    const double width = std::max(0.0, W - 2 * side);
    DisplayList out;
    if (!label.isEmpty()) {
        out.push_back(text(QRectF(side, y, width, labelHeight), label, small, kMuted, 600));
        y += labelHeight;
    }
    out.push_back(text(QRectF(side, y, width, vs * 1.15), value, vs, valueColour, 800));
    y += vs * 1.15;
    if (!delta.isEmpty()) {
        // Only a leading "-" counts as falling; other text, "0" included, is shown as rising. The
        // sign stays in the text, so "-3%" becomes "▼ -3%".
        const bool rising = !delta.startsWith(QLatin1Char('-'));
        out.push_back(text(QRectF(side, y, width, deltaHeight),
                           (rising ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + delta, small,
                           rising ? kGood : kBad, 600));
    }
    return out;
}

// Paints the frame, then a clip inside its border, then the grid and the dots over it. The clip
// cuts dots that lie on the edge, where half of them would stick out.
DisplayList minimap(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const QRectF outer(0, 0, s.width(), s.height());
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    const double W = std::max(0.0, inner.width()), H = std::max(0.0, inner.height());
    DisplayList out;
    out.push_back(box(outer, mockupHex(node.style.fill, kSunken), kStrongLine, 1, node.style.radius));
    out.push_back(clip(inner, std::max(0.0, node.style.radius - 1)));
    DisplayItem grid;
    grid.kind = DisplayItem::Kind::path;
    // Three lines each way divide the map into quarters, 16 cells in all.
    for (int k = 1; k <= 3; ++k) {
        grid.path.moveTo(1 + W * k / 4, 1);
        grid.path.lineTo(1 + W * k / 4, 1 + H);
        grid.path.moveTo(1, 1 + H * k / 4);
        grid.path.lineTo(1 + W, 1 + H * k / 4);
    }
    grid.stroke = faded(kLine, 0.5);
    grid.strokeWidth = 0.5;
    out.push_back(grid);
    // Parsed on the first call and kept, which also gives the reference below something that
    // outlives the statement.
    static const Json defaults = Json::parse(R"([{"x":0.5,"y":0.5,"tone":"primary"},
        {"x":0.3,"y":0.4,"tone":"danger"},{"x":0.7,"y":0.65,"tone":"danger"}])");
    const Json* given = prop(node, "entities");
    // A missing, empty or non-array prop shows the sample dots, so an empty array does not give an
    // empty map.
    const Json& entities = given && given->is_array() && !given->empty() ? *given : defaults;
    const double radius = 0.045 * std::min(W, H);
    for (const Json& entity : entities) {
        // An entry that is not an object is still drawn: every lookup in the empty object falls
        // back, which puts an accent dot in the middle.
        const Json empty = Json::object();
        const Json& e = entity.is_object() ? entity : empty;
        // Positions are fractions of the inside of the frame, so x = 0.25 on an inner width of 100
        // lands at 26, with the border's 1 added. Values outside 0..1 are moved to the edge.
        const double x = std::clamp(props::num(props::get(e, "x"), 0.5), 0.0, 1.0);
        const double y = std::clamp(props::num(props::get(e, "y"), 0.5), 0.0, 1.0);
        const QString word = props::str(props::get(e, "tone"), QStringLiteral("primary"));
        out.push_back(circle(QPointF(1 + x * W, 1 + y * H), radius, tone(word)));
    }
    out.push_back(unclip());
    return out;
}

// Works on the largest centred square: a box of 100 x 60 gives a side of 60 starting at x = 20.
// The icon and the count scale with that side.
DisplayList inventorySlot(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const int count = props::whole(props::num(prop(node, "count"), 0));
    const QString item = props::str(prop(node, "item"));
    const QString rarity = props::str(prop(node, "rarity"), QStringLiteral("neutral"));
    const double side = std::min(s.width(), s.height());
    const QRectF square((s.width() - side) / 2, (s.height() - side) / 2, side, side);
    DisplayList out;
    // "rarity" takes the tone words. Its default, "neutral", is one of them, so the strong line
    // colour appears only for an unknown word.
    out.push_back(box(square, mockupHex(node.style.fill, kRaised), tone(rarity, kStrongLine), 1.5,
                      std::min(node.style.radius, 8.0)));
    const double iconSize = 0.5 * side;
    // The item's text is not drawn; it only decides between the icon of an empty slot and that of
    // a filled one.
    out.push_back(icon(
        QRectF(square.center().x() - iconSize / 2, square.center().y() - iconSize / 2, iconSize, iconSize),
        item.isEmpty() ? QStringLiteral("work_outline") : QStringLiteral("category"), kMuted));
    // Zero and negative counts show no number. The count is truncated, so 0.9 shows none either.
    if (count > 0)
        out.push_back(text(square.adjusted(0, 0, -3, -2), QString::number(count), 0.24 * side, kText, 800,
                           Qt::AlignRight | Qt::AlignBottom));
    return out;
}

// Draws the base, its rim, the stick and the knob in that order, so the knob covers the end of the
// stick. A positive dy moves the knob down, as y grows downwards.
DisplayList joystick(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double dx = std::clamp(props::num(prop(node, "dx"), 0), -1.0, 1.0);
    const double dy = std::clamp(props::num(prop(node, "dy"), 0), -1.0, 1.0);
    const double side = std::min(s.width(), s.height());
    const QPointF c(s.width() / 2, s.height() / 2);
    const double R = side / 2, k = 0.22 * side;
    // The travel is the base radius less the knob radius. With a side of 100 these are 50 and 22,
    // so dx = 1 moves the knob 28 to the right and its edge just touches the rim.
    const QPointF knob = c + QPointF(dx * (R - k), dy * (R - k));
    DisplayList out;
    out.push_back(circle(c, R, kRaised));
    out.push_back(circle(c, R, Qt::transparent, kStrongLine, 1.5));
    DisplayItem stick;
    stick.kind = DisplayItem::Kind::path;
    stick.path.moveTo(c);
    stick.path.lineTo(knob);
    stick.stroke = kLine;
    stick.strokeWidth = 0.5 * k;
    stick.roundCaps = true;
    out.push_back(stick);
    out.push_back(circle(knob, k, kAccent));
    return out;
}

}  // namespace vx::app::mockup::detail
