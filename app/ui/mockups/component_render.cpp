/*
 * Turns one visual node into the display list of its component content. The entry point at the end
 * picks a builder from the node's kind; the builder measures the node's box, reads its props with
 * fallbacks, scales fonts and spacing to the box, and appends items in painting order, so later
 * items lie on top. The colour, prop and item helpers come first because the builders here and
 * those of the data and game components share them. They hold no state that changes between calls:
 * the lookup tables and the pattern are built once and only read.
 */
#include "ui/mockups/component_render.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "common/json_reader.h"
#include "ui/common/widgets.h"

namespace vx::app::mockup {

using namespace detail;

QColor mockupHex(const std::optional<QString>& text, const QColor& fallback) {
    if (!text) return fallback;
    return mockupHex(*text, fallback);
}

// Removes just the first "#", wherever it stands, so "12#3456" reads as "123456". A second "#"
// stays in the text and makes mockupHex take its fallback.
QString hexDigits(const QString& text) {
    QString rest = text;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) rest.remove(hash, 1);
    return rest;
}

// The length is checked before the digits, so short forms such as "#FFF" give the fallback.
// "#80FF0000" has eight digits and becomes alpha 128, red 255, green 0, blue 0.
QColor mockupHex(const QString& text, const QColor& fallback) {
    const QString rest = hexDigits(text);
    if (rest.size() != 6 && rest.size() != 8) return fallback;
    // The digits are checked one by one because toUInt in base 16 also accepts a "0x" prefix, a
    // sign and surrounding spaces. Without this loop the six characters "0x12AB" would pass as a
    // colour.
    for (const QChar c : rest) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return fallback;
    }
    bool ok = false;
    const quint32 value = rest.toUInt(&ok, 16);
    if (!ok) return fallback;
    // With six digits the top byte of the value is 0, which would mean fully transparent, so the
    // opaque alpha is set explicitly.
    const int alpha = rest.size() == 8 ? int(value >> 24) : 255;
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), alpha);
}

// The lookup is exact and case-sensitive. "primary", which several builders use as their default
// word, is deliberately usable here without an entry: it takes the caller's fallback, such as the
// node's own fill or the accent.
QColor tone(const QString& word, const QColor& fallback) {
    static const QHash<QString, QColor> tones{
        {QStringLiteral("success"), QColor(0x4A, 0xDE, 0x80)},
        {QStringLiteral("warning"), QColor(0xF5, 0xB8, 0x4C)},
        {QStringLiteral("danger"), QColor(0xEF, 0x53, 0x50)},
        {QStringLiteral("info"), QColor(0x60, 0xA5, 0xFA)},
        {QStringLiteral("neutral"), QColor(0x9A, 0xA3, 0xAF)},
        {QStringLiteral("violet"), QColor(0x8B, 0x5C, 0xF6)},
    };
    return tones.value(word, fallback);
}

// ---- prop readers ----

namespace props {

// The pointer refers into `props` itself, so it is good only while that object lives unchanged. A
// key that holds JSON null still gives a pointer; str and num then turn the null into their
// fallback.
const Json* get(const Json& props, const char* key) {
    if (!props.is_object()) return nullptr;
    const auto found = props.find(key);
    return found == props.end() ? nullptr : &*found;
}

// Only an absent or null value takes the fallback; an empty string is returned as it is, which
// lets a node blank out a default. Other types become their JSON text: 5 gives "5" and true gives
// "true".
QString str(const Json* value, const QString& fallback) {
    if (!value || value->is_null()) return fallback;
    if (value->is_string()) return toQString(value->get<std::string>());
    return toQString(value->dump());
}

double num(const Json* value, double fallback) {
    if (!value) return fallback;
    if (value->is_number()) {
        const double d = value->get<double>();
        return std::isfinite(d) ? d : fallback;
    }
    bool ok = false;
    const double d = str(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : fallback;
}

// The clamp comes before the cast because converting an out-of-range double to int is undefined.
// Infinities and NaN give 0 rather than a limit; 2.9 gives 2 and -2.9 gives -2.
int whole(double value) {
    if (!std::isfinite(value)) return 0;
    return int(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0)));
}

// Accepts an array, whose items are read by str, or one string with "|" between entries. "A||B"
// gives three entries, the middle one empty. Any other type gives an empty list, which callers
// take as the sign to use their sample entries.
QStringList strList(const Json* value) {
    QStringList out;
    if (!value) return out;
    if (value->is_array()) {
        for (const Json& item : *value)
            out.append(str(&item));
    } else if (value->is_string()) {
        const QString text = str(value);
        // Splitting an empty string would give a list with one empty entry, and the callers'
        // isEmpty tests would then miss it.
        if (!text.isEmpty()) out = text.split(QLatin1Char('|'));
    }
    return out;
}

// An outer item that is not an array becomes a row of one cell, so [["a","b"],"c"] gives rows of
// two cells and one. Rows may differ in length, so a reader must not index them by column without
// a bounds check.
std::vector<QStringList> rows(const Json* value) {
    std::vector<QStringList> out;
    if (!value || !value->is_array()) return out;
    for (const Json& item : *value) {
        if (item.is_array()) {
            QStringList row;
            for (const Json& cell : item)
                row.append(str(&cell));
            out.push_back(row);
        } else {
            out.push_back(QStringList{str(&item)});
        }
    }
    return out;
}

}  // namespace props

// ---- shared pieces ----

namespace detail {

namespace {
// The upper cap keeps later sums and casts in range, among them the cast of the bar's width to
// int. NaN, infinities and negative sizes become 0, so the builders can rely on a size from 0 to
// 1e7.
double finiteSize(double v) {
    if (!std::isfinite(v) || v < 0) return 0;
    return std::min(v, 1e7);
}
}  // namespace

QSizeF boxSize(const VisualNode& node) {
    return QSizeF(finiteSize(node.layout.w), finiteSize(node.layout.h));
}

// Keeps a missing text record apart from an empty text, because the builders treat the two
// differently: modal and badge accept an empty text as their title or label, while avatar goes on
// to the node's name.
std::optional<QString> textValue(const VisualNode& node) {
    if (!node.text) return std::nullopt;
    return node.text->value;
}

DisplayItem box(const QRectF& rect, const QColor& fill, const QColor& stroke, double strokeWidth,
                double radius) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::box;
    item.rect = rect;
    item.fill = fill;
    item.stroke = stroke;
    item.strokeWidth = strokeWidth;
    item.radius = std::max(0.0, radius);
    return item;
}

// A straight rule is a filled box, so the height or width of `rect` is its thickness.
DisplayItem line(const QRectF& rect, const QColor& colour) {
    return box(rect, colour);
}

DisplayItem text(const QRectF& rect, const QString& value, double size, const QColor& colour, int weight,
                 Qt::Alignment align, int maxLines) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::text;
    item.rect = rect;
    item.spans.push_back(Span{value, size, weight, colour, false});
    item.align = align;
    item.maxLines = maxLines;
    return item;
}

DisplayItem icon(const QRectF& rect, const QString& name, const QColor& colour) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::icon;
    item.rect = rect;
    item.icon = name;
    item.fill = colour;
    return item;
}

// The geometry lives in `path` alone; `rect` keeps its default and must not be used to place the
// circle.
DisplayItem circle(const QPointF& centre, double radius, const QColor& fill, const QColor& stroke,
                   double strokeWidth) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::path;
    item.path.addEllipse(centre, radius, radius);
    item.fill = fill;
    item.stroke = stroke;
    item.strokeWidth = strokeWidth;
    return item;
}

// Each clip pushed to a list needs an unclip later in the same list, as in table, bar and minimap;
// otherwise the items after it stay clipped.
DisplayItem clip(const QRectF& rect, double radius) {
    DisplayItem item;
    item.kind = DisplayItem::Kind::clip;
    item.rect = rect;
    item.radius = std::max(0.0, radius);
    return item;
}

DisplayItem unclip() {
    DisplayItem item;
    item.kind = DisplayItem::Kind::unclip;
    return item;
}

// Font sizes here derive from the box height and can be 0, so the size is clamped before a font is
// made. The width is that of the clamped font: a size of 0 measures as 0.5.
double textWidth(const QString& value, double size, int weight) {
    const QFontMetricsF metrics(
        uiFont(std::clamp(size, 0.5, 1000.0), QFont::Weight(std::clamp(weight, 100, 900))));
    return metrics.horizontalAdvance(value);
}

}  // namespace detail

// ---- the simple components ----

namespace {

const Json* prop(const VisualNode& node, const char* key) {
    return props::get(node.props, key);
}

QColor lineColour(const VisualNode& node, const QColor& fallback = kLine) {
    return mockupHex(node.style.border, fallback);
}

// The inner max keeps the bounds in order when n is 0, since clamp needs its low bound not to
// exceed the high one. With three entries, an index of 7 gives 2 and -1 gives 0.
int clampedIndex(const VisualNode& node, const char* key, int n) {
    return std::clamp(props::whole(props::num(prop(node, key), 0)), 0, std::max(0, n - 1));
}

// Places the brand at the left margin and the items against the right one. The bottom rule is
// drawn in every case; the text is left out when the node has children, which then supply the
// content.
DisplayList navbar(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    DisplayList out;
    out.push_back(line(QRectF(0, H - 1, W, 1), lineColour(node)));
    const std::optional<QString> own = textValue(node);
    // The node's text stands in only for an absent or null "brand". An empty "brand" string stays
    // empty and suppresses the text.
    const QString brand = props::str(prop(node, "brand"), own.value_or(QString()));
    const QStringList items = props::strList(prop(node, "items"));
    if (!node.children.empty() || (brand.isEmpty() && items.isEmpty())) return out;
    const double brandSize = std::min(0.4 * H, 15.0);
    const double itemSize = std::min(0.32 * H, 12.5);
    // Natural widths, shrunk alike when the row is too narrow.
    const double available = std::max(0.0, W - 28);
    double brandWidth = brand.isEmpty() ? 0 : textWidth(brand, brandSize, 800);
    std::vector<double> widths;
    double itemsWidth = 0;
    // Each item counts 16 extra for its gap, the first one included, so a gap also remains between
    // the brand and the items when the row is full.
    for (const QString& item : items) {
        widths.push_back(textWidth(item, itemSize, 500));
        itemsWidth += widths.back() + 16;
    }
    const double natural = brandWidth + itemsWidth;
    // Text widths and gaps shrink by one factor. With W = 228, 200 is available; a natural width
    // of 250 gives 0.8, so an item 50 wide gets 40 and its gap becomes 12.8. The font size does
    // not change, so a narrowed text is cut with an ellipsis.
    const double shrink = natural > available && natural > 0 ? available / natural : 1.0;
    brandWidth *= shrink;
    if (!brand.isEmpty()) out.push_back(text(QRectF(14, 0, brandWidth, H), brand, brandSize, kText, 800));
    double x = 14 + available;
    // Runs from the last item to the first, moving x left from the right margin, which aligns the
    // items to the right without summing their widths first. The same shrink must apply to both
    // steps, or the first item could run into the brand.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const double w = widths[size_t(i)] * shrink;
        x -= w;
        out.push_back(text(QRectF(x, 0, w, H), items[i], itemSize, kMuted, 500));
        x -= 16 * shrink;
    }
    return out;
}

// Stacks equal rows from the top, with a dot and a label in each and a raised box behind the
// active one. The sample entries make n at least 1, so the division by n below is valid.
DisplayList sidebar(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    QStringList items = props::strList(prop(node, "items"));
    if (items.isEmpty())
        items = {QStringLiteral("Inicio"), QStringLiteral("Catálogo"), QStringLiteral("Ajustes")};
    const int n = int(items.size());
    const int active = clampedIndex(node, "active", n);
    // The 16 covers the margins above and below, and each row gives 2 to its gap. With H = 100 and
    // four items a row is (100 - 16 - 8) / 4 = 19 high; with H = 200 the result 44 is capped at
    // 40.
    const double r = std::clamp((H - 16 - 2.0 * n) / n, 0.0, 40.0);
    const double size = std::min(0.36 * r, 12.5);
    DisplayList out;
    for (int i = 0; i < n; ++i) {
        const double y = 8 + i * (r + 2);
        // Rows advance by at least 2 even when r is 0, so this ends the loop early for a long list
        // in a low box.
        if (y >= H) break;
        const bool on = i == active;
        if (on) out.push_back(box(QRectF(8, y, std::max(0.0, W - 16), r), kRaised, Qt::transparent, 0, 8));
        const QPointF dot(8 + 10 + 4, y + r / 2);
        out.push_back(on ? circle(dot, 4, kAccent) : circle(dot, 3.5, Qt::transparent, kFaint, 1));
        out.push_back(text(QRectF(36, y, std::max(0.0, W - 44), r), items[i], size, on ? kText : kMuted,
                           on ? 700 : 500));
    }
    return out;
}

// Draws only the tab strip, at most 36 high and at most 40% of the box; the rest stays free for
// the node's content. The strip is drawn with or without children.
DisplayList tabs(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width();
    QStringList labels = props::strList(prop(node, "tabs"));
    if (labels.isEmpty())
        labels = {QStringLiteral("General"), QStringLiteral("Detalle"), QStringLiteral("Historial")};
    const int n = int(labels.size());
    const int active = clampedIndex(node, "active", n);
    const double h = std::min(0.4 * s.height(), 36.0);
    const double tabWidth = W / n;
    const double size = std::min(0.4 * h, 12.5);
    DisplayList out;
    out.push_back(line(QRectF(0, h - 1, W, 1), lineColour(node)));
    const double inner = std::max(0.0, h - 1);
    for (int i = 0; i < n; ++i) {
        const double x = i * tabWidth;
        // Tabs share the width, so this stops the loop only when W is 0, where every tab would
        // have no width.
        if (x >= W) break;
        const bool on = i == active;
        // The label ends above the accent line, and the accent line above the bottom rule. For a
        // strip 36 high the label takes 0 to 33, the accent 33 to 35 and the rule 35 to 36.
        out.push_back(text(QRectF(x, 0, tabWidth, std::max(0.0, inner - 2)), labels[i], size,
                           on ? kText : kFaint, on ? 700 : 500, Qt::AlignCenter));
        if (on) out.push_back(line(QRectF(x, inner - 2, tabWidth, 2), kAccent));
    }
    return out;
}

// Maps action words to icon names, which differ for "delete", "filter" and "download". The match
// is exact, and an unknown word gets an empty circle, so the action still takes its place in the
// row.
QString actionIcon(const QString& action) {
    static const QHash<QString, QString> icons{
        {QStringLiteral("add"), QStringLiteral("add")},
        {QStringLiteral("edit"), QStringLiteral("edit")},
        {QStringLiteral("delete"), QStringLiteral("delete_outline")},
        {QStringLiteral("search"), QStringLiteral("search")},
        {QStringLiteral("filter"), QStringLiteral("filter_list")},
        {QStringLiteral("save"), QStringLiteral("save")},
        {QStringLiteral("refresh"), QStringLiteral("refresh")},
        {QStringLiteral("settings"), QStringLiteral("settings")},
        {QStringLiteral("download"), QStringLiteral("get_app")},
        {QStringLiteral("share"), QStringLiteral("share")},
    };
    return icons.value(action, QStringLiteral("radio_button_unchecked"));
}

// Icons keep their size and spacing however many there are; they do not shrink to fit. With H = 40
// an icon is 22 wide, the first starts at 14 and the next at 48.
DisplayList toolbar(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    QStringList actions = props::strList(prop(node, "actions"));
    if (actions.isEmpty())
        actions = {QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete"),
                   QStringLiteral("search")};
    DisplayList out;
    out.push_back(line(QRectF(0, H - 1, W, 1), lineColour(node)));
    const double size = std::min(0.6 * H, 22.0);
    double x = 8;
    for (const QString& action : actions) {
        // Stops at the first icon whose slot starts past the right edge. The step is at least 12,
        // so the loop ends soon even for icons of size 0.
        if (x >= W) break;
        out.push_back(icon(QRectF(x + 6, (H - 1 - size) / 2, size, size), actionIcon(action), kMuted));
        x += size + 12;
    }
    return out;
}

// All crumbs and separators are spans of one text item, so the trail is laid out as a single line
// and cut once at its end, instead of each crumb needing its own measured rectangle.
DisplayList breadcrumb(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    QStringList items = props::strList(prop(node, "items"));
    if (items.isEmpty()) items = {QStringLiteral("Inicio"), node.name};
    const double size = std::min(0.5 * s.height(), 12.0);
    // text() supplies the rectangle, alignment and line limit; its one empty span is then dropped
    // to make room for the real ones.
    DisplayItem run = text(QRectF(4, 0, std::max(0.0, s.width() - 8), s.height()), QString(), size);
    run.spans.clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) run.spans.push_back(Span{QStringLiteral("  /  "), size, 500, kFaint, false});
        const bool last = i + 1 == items.size();
        run.spans.push_back(Span{items[i], size, last ? 700 : 500, last ? kText : kFaint, false});
    }
    return {run};
}

// Draws one row of cells, an arrow at each end and the page numbers between, centred in the box.
// At most 12 pages are shown, whatever the prop says.
DisplayList pagination(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    const int pages = std::clamp(props::whole(props::num(prop(node, "pages"), 5)), 1, 12);
    const int current = std::clamp(props::whole(props::num(prop(node, "current"), 1)), 1, pages);
    const double c = std::min(H, 28.0);
    // There are pages + 2 cells with pages + 1 gaps of 4 between them. With W = 300, H = 40 and 5
    // pages, (300 - 24) / 7 is about 39, capped at 28; the total is then 220 and the row starts at
    // x = 40.
    const double cw = std::clamp((W - (pages + 1) * 4.0) / (pages + 2), 0.0, c);
    const double total = (pages + 2) * cw + (pages + 1) * 4.0;
    double x = (W - total) / 2;
    const double y = (H - c) / 2;
    DisplayList out;
    // Indexes 0 and pages + 1 are the arrows, so a page's number equals its index and can be
    // compared with `current` directly. `current` is clamped to 1..pages, so an arrow is never
    // highlighted.
    for (int i = 0; i < pages + 2; ++i) {
        const QString label = i == 0           ? QStringLiteral("‹")
                              : i == pages + 1 ? QStringLiteral("›")
                                               : QString::number(i);
        const bool on = i == current;
        const QRectF cell(x, y, cw, c);
        out.push_back(box(cell, on ? kAccent : kRaised, on ? kAccent : kLine, 1, 6));
        out.push_back(text(cell, label, 0.45 * c, on ? kSunken : kMuted, 700, Qt::AlignCenter));
        x += cw + 4;
    }
    return out;
}

// Draws only the header of the dialog: title, close icon and the rule beneath. The area below is
// left to the node's children.
DisplayList modal(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width();
    const std::optional<QString> own = textValue(node);
    const QString title = props::str(prop(node, "title"), own ? *own : node.name);
    const double h = std::min(0.18 * s.height(), 44.0);
    const double iconSize = std::min(0.45 * h, 18.0);
    DisplayList out;
    out.push_back(line(QRectF(0, h - 1, W, 1), lineColour(node, kStrongLine)));
    const double inner = std::max(0.0, h - 1);
    // The title starts at 14 and its width ends exactly where the close icon begins, so a long
    // title is cut before the icon.
    out.push_back(text(QRectF(14, 0, std::max(0.0, W - 28 - iconSize), inner), title, std::min(0.4 * h, 15.0),
                       kText, 700));
    out.push_back(icon(QRectF(W - 14 - iconSize, (inner - iconSize) / 2, iconSize, iconSize),
                       QStringLiteral("close"), kFaint));
    return out;
}

DisplayList badge(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const double W = s.width(), H = s.height();
    const std::optional<QString> own = textValue(node);
    const QString label = props::str(prop(node, "label"), own ? *own : node.name);
    const QString word = props::str(prop(node, "tone"), QStringLiteral("primary"));
    // A known tone word wins over the node's fill. "primary" is not in the tone table, so the
    // default word gives the fill, or the accent when the fill is absent or unreadable.
    const QColor colour = tone(word, mockupHex(node.style.fill, kAccent));
    const double h = std::min(H, 24.0);
    const QRectF pill(0, (H - h) / 2, W, h);
    QColor background = colour, rim = colour;
    // Alphas are scaled, not set, so a translucent colour keeps its share: an alpha of 0.5 gives a
    // background of 0.09 and a rim of 0.3.
    background.setAlphaF(0.18 * colour.alphaF());
    rim.setAlphaF(0.6 * colour.alphaF());
    DisplayList out;
    out.push_back(box(pill, background, rim, 1, h / 2));
    out.push_back(text(pill.adjusted(0.45 * h, 0, -0.45 * h, 0), label, h / 2, colour, 700, Qt::AlignCenter));
    return out;
}

// Takes the first character of at most two words, so "blue harbor team" gives "BH". Blank text
// gives "?", which keeps the circle from being empty.
QString initialsOf(const QString& source) {
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("?");
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(spaces, Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        const QString& word = words[i];
        // A character outside the basic plane takes two UTF-16 units; taking only the first would
        // leave half a character.
        const int length = word.size() > 1 && word[0].isHighSurrogate() && word[1].isLowSurrogate() ? 2 : 1;
        out += word.left(length).toUpper();
    }
    return out;
}

// The circle takes the smaller side and is centred: a box of 100 x 40 gives a diameter of 40
// around (50, 20).
DisplayList avatar(const VisualNode& node) {
    const QSizeF s = boxSize(node);
    const std::optional<QString> own = textValue(node);
    const QString source = props::str(prop(node, "initials"), own && !own->isEmpty() ? *own : node.name);
    const double d = std::min(s.width(), s.height());
    const QPointF centre(s.width() / 2, s.height() / 2);
    DisplayList out;
    out.push_back(
        circle(centre, d / 2, mockupHex(node.style.fill, QColor(0x2C, 0x5F, 0x7C)), kStrongLine, 1));
    out.push_back(text(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d), initialsOf(source), 0.4 * d,
                       kText, 700, Qt::AlignCenter));
    return out;
}

}  // namespace

// A sidebar, toolbar or list with children draws nothing, because the children replace its sample
// rows. navbar makes its own check since its rule must stay. bar and stat each serve two kinds
// through their flag. A new component kind needs a case here, or it falls to the default and draws
// nothing.
DisplayList mockupComponentLayer(const VisualNode& node) {
    const bool childless = node.children.empty();
    switch (node.kind) {
    case VisualKind::navbar:
        return navbar(node);
    case VisualKind::sidebar:
        return childless ? sidebar(node) : DisplayList{};
    case VisualKind::tabs:
        return tabs(node);
    case VisualKind::toolbar:
        return childless ? toolbar(node) : DisplayList{};
    case VisualKind::breadcrumb:
        return breadcrumb(node);
    case VisualKind::pagination:
        return pagination(node);
    case VisualKind::modal:
        return modal(node);
    case VisualKind::badge:
        return badge(node);
    case VisualKind::avatar:
        return avatar(node);
    case VisualKind::table:
        return table(node);
    case VisualKind::formField:
        return formField(node);
    case VisualKind::list:
        return childless ? list(node) : DisplayList{};
    case VisualKind::chartPlaceholder:
        return chart(node);
    case VisualKind::progress:
        return bar(node, false);
    case VisualKind::healthBar:
        return bar(node, true);
    case VisualKind::stat:
        return stat(node, false);
    case VisualKind::score:
        return stat(node, true);
    case VisualKind::minimap:
        return minimap(node);
    case VisualKind::inventorySlot:
        return inventorySlot(node);
    case VisualKind::joystick:
        return joystick(node);
    default:
        return {};
    }
}

}  // namespace vx::app::mockup
