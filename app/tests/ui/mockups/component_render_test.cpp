// The component layer's display lists, the default props and sizes, the
// colour readers, the canvas geometry and the preview's scale.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/mockups/component_render.h"
#include "ui/mockups/mockup_canvas_geometry.h"
#include "ui/mockups/mockup_drawing.h"
#include "ui/mockups/mockup_inspector.h"
#include "ui/mockups/mockup_preview.h"

namespace vx::app::mockup {
namespace {

// Builds small nodes in memory, hands them to the drawing, reading and geometry functions, and
// compares the results with fixed numbers, texts and colours. Component checks run from node()
// through mockupComponentLayer or nodePicture to a display list, which texts, withText and count
// then search. Several checks also index that list directly, so they depend on the order in which
// a component adds its items. The tests share no state, and only one of them paints, into an image
// whose pixels are not read.
VisualNode node(VisualKind kind, double w, double h, const char* props = "{}") {
    VisualNode n;
    n.id = QStringLiteral("n");
    n.kind = kind;
    n.name = QStringLiteral("Nodo");
    n.layout.w = w;
    n.layout.h = h;
    n.props = Json::parse(props);
    return n;
}

// The pointers lead into the caller's list and are valid only while it lives. A list made inside
// an expression lasts to the end of that full expression, enough for a chained check but not for
// keeping the pointer.
std::vector<const DisplayItem*> texts(const DisplayList& list) {
    std::vector<const DisplayItem*> out;
    for (const DisplayItem& item : list)
        if (item.kind == DisplayItem::Kind::text) out.push_back(&item);
    return out;
}

QString textOf(const DisplayItem* item) {
    QString out;
    for (const Span& span : item->spans)
        out += span.text;
    return out;
}

// Compares the whole joined text, so 3 does not match Columna 3. Returns the first match in list
// order, or nullptr when there is none.
const DisplayItem* withText(const DisplayList& list, const QString& value) {
    for (const DisplayItem* item : texts(list))
        if (textOf(item) == value) return item;
    return nullptr;
}

int count(const DisplayList& list, DisplayItem::Kind kind) {
    int n = 0;
    for (const DisplayItem& item : list)
        n += item.kind == kind;
    return n;
}

// The readers part ways on two inputs. mockupHex takes eight digits as alpha first, so #80FF0000
// is red at alpha 0x80, and it accepts digits without a #. previewColour needs the # and uses the
// first six digits, which turns the same text into an opaque 80FF00.
TEST(MockupColours, HexAndPreviewReading) {
    // Equal to no colour spelled out in the table, so getting it back proves the text was refused.
    const QColor fallback(1, 2, 3);
    struct Case {
        std::optional<QString> text;
        QColor hex;
        QColor preview;
    } cases[] = {
        {QStringLiteral("#2DD4BF"), QColor(0x2D, 0xD4, 0xBF), QColor(0x2D, 0xD4, 0xBF)},
        {QStringLiteral("#80FF0000"), QColor(255, 0, 0, 0x80), QColor(0x80, 0xFF, 0x00)},
        {QStringLiteral("1E2128"), QColor(0x1E, 0x21, 0x28), fallback},
        {QStringLiteral("#F00"), fallback, fallback},
        {QStringLiteral("red"), fallback, fallback},
        {QStringLiteral("#GGGGGG"), fallback, fallback},
        {QStringLiteral("##2DD4BF"), fallback, fallback},
        {QStringLiteral("#12345"), fallback, fallback},
        {std::nullopt, fallback, fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mockupHex(c.text, fallback), c.hex)
            << c.text.value_or(QStringLiteral("null")).toStdString();
        EXPECT_EQ(previewColour(c.text, fallback), c.preview)
            << c.text.value_or(QStringLiteral("null")).toStdString();
    }
    EXPECT_EQ(tone(QStringLiteral("danger"), fallback), QColor(0xEF, 0x53, 0x50));
    EXPECT_EQ(tone(QStringLiteral("primary"), fallback), fallback);
    EXPECT_EQ(tone(QStringLiteral("Success"), fallback), fallback);
    EXPECT_EQ(tone(QStringLiteral("other")), kAccent);
}

TEST(MockupProps, LenientReaders) {
    const Json p = Json::parse(R"({"n": 3, "b": true, "r": 2.5, "t": " 12.5 ", "inf": "inf", "big": "1e999",
        "nan": "NaN", "bar": "a|b|c", "empty": "", "list": ["x", null, 4], "rows": [["a", "b"], "c", 5]})");
    EXPECT_EQ(props::str(props::get(p, "n")), QStringLiteral("3"));
    EXPECT_EQ(props::str(props::get(p, "b")), QStringLiteral("true"));
    EXPECT_EQ(props::str(props::get(p, "missing"), QStringLiteral("f")), QStringLiteral("f"));
    EXPECT_EQ(props::num(props::get(p, "t")), 12.5);
    EXPECT_EQ(props::num(props::get(p, "r")), 2.5);
    // Text that parses to infinity or NaN counts as no number: 1e999 overflows a double and gives
    // the fallback 7, as the empty text and the array do.
    for (const char* key : {"inf", "big", "nan", "empty", "bar", "list"})
        EXPECT_EQ(props::num(props::get(p, key), 7), 7) << key;
    // 1e300 is held at the largest int, because a plain cast from beyond int's range is undefined.
    // Fractions are cut towards zero: -2.9 gives -2, not -3.
    EXPECT_EQ(props::whole(1e300), 2147483647);
    EXPECT_EQ(props::whole(-2.9), -2);
    EXPECT_EQ(props::strList(props::get(p, "bar")), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(props::strList(props::get(p, "empty")).isEmpty());
    EXPECT_TRUE(props::strList(props::get(p, "n")).isEmpty());
    // The null keeps its place as an empty entry, so the entries after it do not shift.
    EXPECT_EQ(props::strList(props::get(p, "list")), QStringList({"x", "", "4"}));
    const auto rows = props::rows(props::get(p, "rows"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], QStringList({"a", "b"}));
    EXPECT_EQ(rows[2], QStringList({"5"}));
}

TEST(MockupComponents, WhichKindsDrawTheirOwnText) {
    int own = 0;
    for (const auto& entry : WireEnumTraits<VisualKind>::entries) {
        own += rendersOwnText(entry.value);
        if (!rendersOwnText(entry.value)) {
            EXPECT_TRUE(mockupComponentLayer(node(entry.value, 100, 100)).empty());
        }
    }
    // Changes whenever a kind starts or stops drawing its own text, so it has to be kept in step
    // with rendersOwnText.
    EXPECT_EQ(own, 20);
    EXPECT_FALSE(rendersOwnText(VisualKind::card));
    // Sidebars, toolbars and lists with children leave them the box.
    for (VisualKind kind : {VisualKind::sidebar, VisualKind::toolbar, VisualKind::list}) {
        VisualNode n = node(kind, 200, 200);
        n.children.push_back(node(VisualKind::text, 10, 10));
        EXPECT_TRUE(mockupComponentLayer(n).empty());
    }
    VisualNode bar = node(VisualKind::navbar, 400, 50, R"({"brand": "Marca"})");
    bar.children.push_back(node(VisualKind::text, 10, 10));
    EXPECT_EQ(mockupComponentLayer(bar).size(), 1u);  // its line only
    EXPECT_EQ(mockupComponentLayer(node(VisualKind::navbar, 400, 50)).size(), 1u);
    EXPECT_EQ(texts(mockupComponentLayer(node(VisualKind::navbar, 400, 50, R"({"items": "a|b"})"))).size(),
              2u);
}

// Odd props still mark a real entry: an active of 7 marks Ajustes, and the text uno is treated
// like a missing prop and marks Inicio.
TEST(MockupComponents, IndexedAndCountedProps) {
    struct Case {
        const char* props;
        QString marked;
    } sidebars[] = {{R"({"active": 7})", "Ajustes"}, {R"({"active": "uno"})", "Inicio"}, {"{}", "Inicio"}};
    for (const Case& c : sidebars) {
        const DisplayList list = mockupComponentLayer(node(VisualKind::sidebar, 208, 400, c.props));
        const DisplayItem* marked = withText(list, c.marked);
        ASSERT_TRUE(marked) << c.props;
        EXPECT_EQ(marked->spans[0].weight, 700) << c.props;
    }
    // cells counts text items, not pages: 40 and 1e300 both end at 14 and 0 still gives 3, so the
    // page count is limited at both ends.
    struct Pages {
        const char* props;
        int cells;
        QString current;
    } pages[] = {{R"({"pages": 40})", 14, "1"},
                 {R"({"pages": 0})", 3, "1"},
                 {R"({"current": 0})", 7, "1"},
                 {R"({"pages": 1e300, "current": 3})", 14, "3"}};
    for (const Pages& c : pages) {
        const DisplayList list = mockupComponentLayer(node(VisualKind::pagination, 600, 30, c.props));
        EXPECT_EQ(int(texts(list).size()), c.cells) << c.props;
        EXPECT_EQ(withText(list, c.current)->spans[0].colour, kSunken) << c.props;
    }
    const DisplayList crumbs = mockupComponentLayer(node(VisualKind::breadcrumb, 260, 20));
    ASSERT_EQ(texts(crumbs).size(), 1u);
    const DisplayItem* run = texts(crumbs)[0];
    EXPECT_EQ(textOf(run), QStringLiteral("Inicio  /  Nodo"));
    EXPECT_EQ(run->spans.back().weight, 700);
    EXPECT_EQ(run->spans.front().colour, kFaint);
    // The tabs strip: min(0.4 * h, 36).
    for (auto [h, strip] : {std::pair{200.0, 36.0}, {50.0, 20.0}}) {
        // A height of 200 would give 80 and is cut to 36; a height of 50 gives 20. The strip has
        // to stay the first item for front() to find it.
        const DisplayList tabs = mockupComponentLayer(node(VisualKind::tabs, 360, h));
        EXPECT_DOUBLE_EQ(tabs.front().rect.bottom(), strip);
    }
}

// A badge takes its colour from the tone prop first, then from the style's fill, then from
// kAccent. The second step adds a tone while the fill is still set, which is what proves that
// order.
TEST(MockupComponents, BadgesAndAvatars) {
    VisualNode badge = node(VisualKind::badge, 90, 24);
    badge.style.fill = QStringLiteral("#60A5FA");
    EXPECT_EQ(withText(mockupComponentLayer(badge), QStringLiteral("Nodo"))->spans[0].colour,
              QColor(0x60, 0xA5, 0xFA));
    badge.props = Json::parse(R"({"tone": "danger", "label": "Baja"})");
    EXPECT_EQ(withText(mockupComponentLayer(badge), QStringLiteral("Baja"))->spans[0].colour,
              QColor(0xEF, 0x53, 0x50));
    badge.style.fill.reset();
    badge.props = Json::object();
    EXPECT_EQ(texts(mockupComponentLayer(badge))[0]->spans[0].colour, kAccent);

    // Initials come from the first two words, so equipo de ventas gives ED, not EV. A prop of
    // blanks gives ? instead of falling back to the name, and accented letters are upper-cased
    // too.
    struct Case {
        const char* name;
        const char* initials;
        QString shown;
    } avatars[] = {
        {"Nodo", nullptr, "N"}, {"x", "equipo de ventas", "ED"}, {"x", "   ", "?"}, {"x", "ána", "Á"}};
    for (const Case& c : avatars) {
        VisualNode a = node(VisualKind::avatar, 44, 44);
        a.name = QString::fromUtf8(c.name);
        if (c.initials) a.props["initials"] = c.initials;
        EXPECT_EQ(textOf(texts(mockupComponentLayer(a))[0]), c.shown) << c.name;
    }
}

TEST(MockupComponents, TablesFieldsAndLists) {
    const DisplayList table = mockupComponentLayer(node(VisualKind::table, 520, 220));
    int dashes = 0;
    for (const DisplayItem* t : texts(table))
        dashes += textOf(t) == QStringLiteral("—");
    EXPECT_EQ(dashes, 12);
    EXPECT_TRUE(withText(table, QStringLiteral("Columna 3")));
    // Rows need not match the two columns: the short row is accepted, and the third cell of the
    // long one, 4, is dropped.
    const DisplayList short_ = mockupComponentLayer(
        node(VisualKind::table, 520, 220, R"({"columns": ["A", "B"], "rows": [["1"], ["2", "3", "4"]]})"));
    EXPECT_TRUE(withText(short_, QStringLiteral("3")));
    EXPECT_FALSE(withText(short_, QStringLiteral("4")));

    EXPECT_EQ(withText(mockupComponentLayer(node(VisualKind::formField, 260, 62, R"({"value": "ana"})")),
                       QStringLiteral("ana"))
                  ->spans[0]
                  .colour,
              kText);
    EXPECT_EQ(
        withText(mockupComponentLayer(node(VisualKind::formField, 260, 62)), QStringLiteral("Escribe aquí…"))
            ->spans[0]
            .colour,
        kFaint);
    EXPECT_EQ(texts(mockupComponentLayer(node(VisualKind::list, 280, 160))).size(), 3u);
}

TEST(MockupComponents, Charts) {
    // A bare 5 is not a list of values and does not mean five bars; the chart falls back to six of
    // its own.
    const DisplayList bars =
        mockupComponentLayer(node(VisualKind::chartPlaceholder, 320, 200, R"({"series": 5})"));
    EXPECT_EQ(count(bars, DisplayItem::Kind::box), 6);
    const DisplayList labelled = mockupComponentLayer(
        node(VisualKind::chartPlaceholder, 320, 200, R"({"series": [1, -2, 3], "labels": "a|b|c|d|e"})"));
    EXPECT_EQ(texts(labelled).size(), 3u);
    // Negative values by their size: the second bar is the middle one in height.
    std::vector<double> heights;
    for (const DisplayItem& item : labelled)
        if (item.kind == DisplayItem::Kind::box) heights.push_back(item.rect.height());
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_NEAR(heights[1] / heights[2], 2.0 / 3.0, 1e-9);

    const DisplayList pie = mockupComponentLayer(
        node(VisualKind::chartPlaceholder, 320, 200, R"({"chart": "pie", "series": [1, 1]})"));
    ASSERT_EQ(count(pie, DisplayItem::Kind::path), 3);  // axes and two wedges
    const QRectF first = pie[1].path.boundingRect();
    // Both wedges together span the full disc, so its centre is measured here and not assumed.
    const QRectF disc = pie[1].path.boundingRect().united(pie[2].path.boundingRect());
    EXPECT_NEAR(first.left(), disc.center().x(), 0.5);  // 12 o'clock clockwise to 6: the right half
    EXPECT_TRUE(texts(pie).empty());

    const DisplayList line = mockupComponentLayer(node(
        VisualKind::chartPlaceholder, 300, 200, R"({"chart": "line", "series": [0.5], "labels": ["a"]})"));
    // min(18, 24) gives p = 18. The plot leaves p on the left and 0.6p on the right, so a single
    // value sits in its middle: 18 + (300 - 28.8) / 2 = 153.6.
    const double p = std::min(0.06 * 300, 24.0);
    const QPointF dot = line.back().path.boundingRect().center();
    EXPECT_NEAR(dot.x(), p + (300 - 1.6 * p) / 2, 1e-6);
    EXPECT_TRUE(texts(line).empty());
}

// The coloured part of a bar is its third item. Without one, the invalid QColor equals none of the
// expected colours, so the check fails instead of reading past the end.
QColor barColour(const DisplayList& list) {
    return list.size() > 2 && list[2].kind == DisplayItem::Kind::box ? list[2].fill : QColor();
}

// Each limit belongs to the lower band: 25 of 100 is still red, 26 and 50 are amber, and 51 is
// green.
TEST(MockupComponents, Bars) {
    struct Case {
        const char* props;
        QColor colour;
    } health[] = {{R"({"value": 50, "max": 100})", QColor(0xF5, 0xB8, 0x4C)},
                  {R"({"value": 51, "max": 100})", QColor(0x4A, 0xDE, 0x80)},
                  {R"({"value": 25, "max": 100})", QColor(0xEF, 0x53, 0x50)},
                  {R"({"value": 26, "max": 100})", QColor(0xF5, 0xB8, 0x4C)}};
    for (const Case& c : health)
        EXPECT_EQ(barColour(mockupComponentLayer(node(VisualKind::healthBar, 220, 18, c.props))), c.colour)
            << c.props;
    auto separators = [](const char* props, double w) {
        int n = 0;
        for (const DisplayItem& item : mockupComponentLayer(node(VisualKind::healthBar, w, 18, props)))
            n += item.kind == DisplayItem::Kind::box && item.rect.width() == 1.5;
        return n;
    };
    EXPECT_EQ(separators(R"({"segments": 1})", 220), 0);
    // Four segments give four lines, not three, while one segment gives none.
    EXPECT_EQ(separators(R"({"segments": 4})", 220), 4);
    // A billion segments: one cell per pixel at most.
    EXPECT_EQ(separators(R"({"segments": 1e9})", 220), 220);

    const DisplayList progress = mockupComponentLayer(node(VisualKind::progress, 240, 16));
    // The 240 loses 1 on each side, leaving 238, and the value without props is 60%, so the filled
    // part is 142.8 wide.
    EXPECT_NEAR(progress[2].rect.width(), 238 * 0.6, 1e-9);
    EXPECT_TRUE(texts(progress).empty());
    VisualNode labelled = node(VisualKind::progress, 240, 16, R"({"show_label": true})");
    EXPECT_TRUE(withText(mockupComponentLayer(labelled), QStringLiteral("60%")));
    // With max 0 there is no share to work out, so the filled part is left out and one box
    // remains.
    EXPECT_EQ(count(mockupComponentLayer(node(VisualKind::progress, 240, 16, R"({"max": 0})")),
                    DisplayItem::Kind::box),
              1);
    VisualNode filled = node(VisualKind::progress, 240, 16);
    filled.style.fill = QStringLiteral("#123456");
    const DisplayList same = mockupComponentLayer(filled);
    EXPECT_EQ(same[0].fill, same[2].fill);
}

// The sign of delta picks the arrow and the colour, and the arrow becomes part of the text, so a
// search has to include it.
TEST(MockupComponents, StatsSlotsMapsAndSticks) {
    const DisplayList falling = mockupComponentLayer(node(VisualKind::stat, 180, 84, R"({"delta": "-3%"})"));
    EXPECT_EQ(withText(falling, QStringLiteral("▼ -3%"))->spans[0].colour, QColor(0xEF, 0x53, 0x50));
    EXPECT_EQ(withText(mockupComponentLayer(node(VisualKind::stat, 180, 84, R"({"delta": "+3%"})")),
                       QStringLiteral("▲ +3%"))
                  ->spans[0]
                  .colour,
              QColor(0x4A, 0xDE, 0x80));
    const DisplayList score = mockupComponentLayer(node(VisualKind::score, 160, 64));
    EXPECT_TRUE(withText(score, QStringLiteral("2 450")));
    EXPECT_TRUE(withText(score, QStringLiteral("Puntuación")));

    const DisplayList slot =
        mockupComponentLayer(node(VisualKind::inventorySlot, 56, 56, R"({"rarity": "epic"})"));
    EXPECT_EQ(slot[0].stroke, kStrongLine);
    EXPECT_TRUE(texts(slot).empty());
    EXPECT_EQ(mockupComponentLayer(node(VisualKind::inventorySlot, 56, 56))[0].stroke, kMuted);

    const DisplayList map =
        mockupComponentLayer(node(VisualKind::minimap, 100, 100, R"({"entities": [{"x": 1.7, "y": "no"}]})"));
    // The dot is the last item but one. Its x of 1.7 is held at 1 and lands at 99, one unit inside
    // the edge; the unreadable y falls to the middle, 50.
    const QPointF dot = map[map.size() - 2].path.boundingRect().center();
    EXPECT_NEAR(dot.x(), 99, 1e-9);
    EXPECT_NEAR(dot.y(), 50, 1e-9);

    const DisplayList stick = mockupComponentLayer(node(VisualKind::joystick, 120, 120, R"({"dx": 5})"));
    const QRectF knob = stick.back().path.boundingRect();
    // A dx of 5 is limited so that the knob's edge touches the box's edge at 120.
    EXPECT_NEAR(knob.right(), 120, 1e-9);
}

TEST(MockupDefaults, PropsAndSizes) {
    Json a = defaultComponentProps(VisualKind::table);
    const Json b = defaultComponentProps(VisualKind::table);
    // Each call has to give a value of its own, or editing one component would alter the defaults
    // of the next.
    a["columns"].push_back("Otra");
    EXPECT_EQ(b["columns"].size(), 3u);
    EXPECT_EQ(b["rows"][1][1], "Pendiente");
    EXPECT_EQ(defaultComponentProps(VisualKind::stat)["value"], "1 284");
    EXPECT_TRUE(defaultComponentProps(VisualKind::healthBar)["segments"].is_number_integer());
    EXPECT_TRUE(defaultComponentProps(VisualKind::joystick)["dx"].is_number_float());
    EXPECT_TRUE(defaultComponentProps(VisualKind::card).empty());
    EXPECT_EQ(defaultComponentSize(VisualKind::card), std::make_pair(280.0, 180.0));
    EXPECT_EQ(defaultComponentSize(VisualKind::text), std::make_pair(220.0, 40.0));
    EXPECT_EQ(defaultComponentSize(VisualKind::sidebar), std::make_pair(208.0, 400.0));
}

TEST(MockupDrawing, HostTextAndBorders) {
    // Weights go down to a full hundred and stay within 100 and 900: 450 becomes 400, 1200 becomes
    // 900 and -30 becomes 100.
    struct Weight {
        double in;
        int out;
    } weights[] = {{0, 100}, {50, 100}, {450, 400}, {1000, 900}, {1200, 900}, {-30, 100}};
    for (const Weight& w : weights)
        EXPECT_EQ(drawnWeight(w.in), w.out) << w.in;
    VisualNode t = node(VisualKind::text, 100, 20);
    t.text = MockupText{};
    t.text->value = QStringLiteral("Hola");
    t.text->size = 0;
    EXPECT_EQ(texts(nodePicture(t, NodeLook::canvas).content)[0]->spans[0].size, 14);
    // A border of width 0: none on the canvas, one unit wide in the preview.
    VisualNode panel = node(VisualKind::panel, 100, 100);
    panel.style.border = QStringLiteral("#313641");
    EXPECT_TRUE(nodePicture(panel, NodeLook::canvas).over.empty());
    EXPECT_EQ(nodePicture(panel, NodeLook::preview).background.at(0).strokeWidth, 1);
    // A divider is painted once: by its content in kLine when it has no fill, by the background
    // when it has one. Filling both lists would draw it twice.
    VisualNode divider = node(VisualKind::divider, 100, 2);
    EXPECT_EQ(nodePicture(divider, NodeLook::canvas).content.at(0).fill, kLine);
    divider.style.fill = QStringLiteral("#FF0000");
    EXPECT_TRUE(nodePicture(divider, NodeLook::canvas).content.empty());
    EXPECT_EQ(nodePicture(divider, NodeLook::canvas).background.at(0).fill, QColor(255, 0, 0));
}

// The box with infinite and NaN numbers has to collapse to zero. The loop has no expectations: it
// passes when painting each kind in both looks returns.
TEST(MockupDrawing, NumbersThatCannotBeDrawnStillDraw) {
    VisualNode n = node(VisualKind::pagination, std::numeric_limits<double>::infinity(), std::nan(""),
                        R"({"pages": "1e999", "current": "inf"})");
    n.layout.x = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(nodeBox(n), QRectF(-0.0, 0, 0, 0));
    for (const auto& entry : WireEnumTraits<VisualKind>::entries) {
        VisualNode k = n;
        k.kind = entry.value;
        QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
        // Declared after the image so that the painter ends first; a QImage must not be destroyed
        // while a painter is active on it.
        QPainter painter(&image);
        paintTree(painter, k, NodeLook::canvas);
        paintTree(painter, k, NodeLook::preview);
    }
}

TEST(MockupCanvasGeometry, FitHitAndDrag) {
    // min(480 / 960, 600 / 600) = 0.5, so the scene takes 480 × 300 and is centred in the spare
    // height: 24 + (600 - 300) / 2 = 174.
    const SceneFit fit = fitScene(QRectF(24, 24, 480, 600), 960, 600);
    EXPECT_DOUBLE_EQ(fit.scale, 0.5);
    EXPECT_EQ(fit.origin, QPointF(24, 174));
    // A scene of 0 by 0 or with a NaN side has no fit, but a zero width alone still has one.
    EXPECT_TRUE(fitScene(QRectF(0, 0, 100, 100), 0, 0).empty());
    EXPECT_FALSE(fitScene(QRectF(0, 0, 100, 100), 0, 600).empty());
    EXPECT_TRUE(fitScene(QRectF(0, 0, 100, 100), std::nan(""), 600).empty());

    VisualNode root = node(VisualKind::screen, 960, 600);
    root.id = QStringLiteral("root");
    VisualNode back = node(VisualKind::panel, 200, 200);
    back.id = QStringLiteral("back");
    back.layout.x = 100;
    // Copied before inner is added, so front has no children; a later copy would carry a second
    // node with the id inner.
    VisualNode front = back;
    front.id = QStringLiteral("front");
    front.layout.x = 150;
    VisualNode inner = node(VisualKind::text, 50, 50);
    inner.id = QStringLiteral("inner");
    inner.layout.x = 180;  // outside its parent's box
    back.children.push_back(inner);
    root.children = {back, front};
    // 160 lies in both boxes, back's 100 to 300 and front's 150 to 350, while 120 lies in back
    // alone.
    EXPECT_EQ(hitTest(root, QPointF(160, 10))->id, QStringLiteral("front"));  // the later sibling
    EXPECT_EQ(hitTest(root, QPointF(120, 10))->id, QStringLiteral("back"));
    EXPECT_EQ(hitTest(root, QPointF(500, 500))->id, QStringLiteral("root"));
    EXPECT_EQ(hitTest(root, QPointF(2000, 10)), nullptr);
    root.children[1].visible = false;
    EXPECT_EQ(hitTest(root, QPointF(160, 10))->id, QStringLiteral("back"));
    EXPECT_EQ(hitTest(root, QPointF(400, 10))->id,
              QStringLiteral("root"));  // not the inner text outside back
    EXPECT_FALSE(sceneBox(root, QStringLiteral("front")));
    // Offsets add up from the root: 100 for back and 180 for inner make 280. The box is not cut to
    // the parent's.
    EXPECT_EQ(*sceneBox(root, QStringLiteral("inner")), QRectF(280, 0, 50, 50));
    EXPECT_EQ(placeNodes(root).size(), 3u);
    // The pointer moved (6, -3) on screen; dividing by the scale 0.5 gives (12, -6) in the scene.
    EXPECT_EQ(dragDelta(QPointF(10, 10), QPointF(16, 7), 0.5), QPointF(12, -6));
}

// The scale stays between 0.15 and 1: a 2000 × 2000 space does not enlarge the scene, and a width
// of 100, which would need about 0.1, stops at 0.15. NaN sizes give 1.
TEST(MockupPreviewScale, FitsWithoutEnlarging) {
    EXPECT_DOUBLE_EQ(MockupPreview::scaleFor(QSizeF(488, 320), 960, 600), 0.5);
    EXPECT_DOUBLE_EQ(MockupPreview::scaleFor(QSizeF(2000, 2000), 960, 600), 1);
    EXPECT_DOUBLE_EQ(MockupPreview::scaleFor(QSizeF(100, 2000), 960, 600), 0.15);
    EXPECT_DOUBLE_EQ(MockupPreview::scaleFor(QSizeF(100, 100), std::nan(""), std::nan("")), 1);
}

}  // namespace
}  // namespace vx::app::mockup

namespace vx::app {
namespace {

// A comma works as the decimal sign, blanks around the number are ignored and both limits are
// included, so 0 and 1 pass for the range 0 to 1. Text that is no number, is out of range or
// overflows, as 1e999 does even without limits, gives no value.
TEST(MockupInspectorNumbers, ReadAndShown) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double min, max;
        std::optional<double> value;
    } cases[] = {{"12,5", -inf, inf, 12.5},
                 {" 7 ", -inf, inf, 7},
                 {"0.5", 1, inf, std::nullopt},
                 {"a", -inf, inf, std::nullopt},
                 {"", -inf, inf, std::nullopt},
                 {"1.5", 0, 1, std::nullopt},
                 {"1", 0, 1, 1},
                 {"0", 0, 1, 0},
                 {"1e999", -inf, inf, std::nullopt},
                 {"-3e2", -inf, inf, -300}};
    for (const Case& c : cases)
        EXPECT_EQ(readInspectorNumber(QString::fromUtf8(c.text), c.min, c.max), c.value) << c.text;
    // Shown with a point even where a comma was typed, and without trailing zeros.
    EXPECT_EQ(inspectorNumberText(24), QStringLiteral("24"));
    EXPECT_EQ(inspectorNumberText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(inspectorNumberText(0.1), QStringLiteral("0.1"));
}

}  // namespace
}  // namespace vx::app
