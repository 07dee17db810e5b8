/*
 * Builds a mockup screen as a tree of visual nodes from a ComposeInput and a set of colour tokens.
 * compose() picks the screen by its pattern name; the helpers make texts, buttons, inputs, cards,
 * a header and a table, all through _node, and _doc puts finished nodes under a screen root. They
 * share one counter that numbers nodes as they are made, so the order of calls decides the ids.
 * Where the input has no entities or table data, Spanish sample content fills in.
 */
#include "services/mockup_composer.h"

#include <utility>

#include "common/json_reader.h"

// The looks are written with designated initializers; GCC 12 still warns
// about the members they leave at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vx::app {

MockupComposer::MockupComposer(ComposeInput input, MockupTokens tokens)
    : input_(std::move(input)), t_(std::move(tokens)) {}

MockupDoc MockupComposer::compose() {
    // Numbering restarts with each composition. Without this, a second call on the same object
    // would give the same screen other ids.
    counter_ = 0;
    const QString& p = input_.pattern;
    if (p == QLatin1String("login")) return login();
    if (p == QLatin1String("listado")) return listing();
    if (p == QLatin1String("formulario")) return entryForm();
    if (p == QLatin1String("detalle")) return detail();
    if (p == QLatin1String("tienda")) return shop();
    if (p == QLatin1String("feed")) return feed();
    if (p == QLatin1String("hud")) return hud();
    if (p == QLatin1String("wizard")) return stepAssistant();
    // Any other pattern ends here, an empty one or one in different case included, because the
    // comparisons are exact.
    return dashboard();
}

// One counter serves every kind, starting at 0, so no two nodes numbered in a composition share a
// number even when their kinds differ. The fixed id of the root in _doc takes no number.
QString MockupComposer::_id(VisualKind kind) {
    return QStringLiteral("v-%1-%2").arg(wireValue(kind)).arg(counter_++);
}

// The id is taken inside this call, when the children passed in are already built, so a parent has
// a higher number than its children.
VisualNode MockupComposer::_node(VisualKind kind, const QString& name, double x, double y, double w, double h,
                                 Look look, std::vector<VisualNode> children) {
    VisualNode node;
    node.id = _id(kind);
    node.kind = kind;
    node.name = name;
    node.layout.x = x;
    node.layout.y = y;
    node.layout.w = w;
    node.layout.h = h;
    node.style.fill = std::move(look.fill);
    node.style.border = std::move(look.border);
    node.style.borderWidth = look.borderWidth;
    node.style.radius = look.radius;
    node.text = std::move(look.text);
    node.children = std::move(children);
    return node;
}

MockupText MockupComposer::textOf(const QString& value, double size, const TextLook& look) const {
    MockupText text;
    text.value = value;
    text.size = size;
    text.weight = look.weight;
    text.color = look.colour.value_or(t_.text);
    text.align = look.align;
    text.maxLines = look.maxLines;
    return text;
}

// Mind the order of the last numbers: the font size comes before the height.
VisualNode MockupComposer::_text(const QString& name, const QString& value, double x, double y, double w,
                                 double size, double h, const TextLook& look) {
    return _node(VisualKind::text, name, x, y, w, h, {.text = textOf(value, size, look)});
}

// The label is both the node's name and its text. A primary button has the accent fill and no
// border; the other kind has the surface colour and a thin border.
VisualNode MockupComposer::_button(const QString& label, double x, double y, double w, double h, bool primary,
                                   double size) {
    const MockupText text =
        textOf(label, size,
               {.weight = 700, .colour = primary ? t_.onAccent : t_.text, .align = QStringLiteral("center")});
    if (primary)
        return _node(VisualKind::button, label, x, y, w, h, {.fill = t_.accent, .radius = 8, .text = text});
    return _node(VisualKind::button, label, x, y, w, h,
                 {.fill = t_.surface, .border = t_.border, .borderWidth = 1, .radius = 8, .text = text});
}

VisualNode MockupComposer::_input(const QString& label, double x, double y, double w) {
    return _node(VisualKind::input, label, x, y, w, 40,
                 {.fill = t_.background,
                  .border = t_.border,
                  .borderWidth = 1,
                  .radius = 8,
                  .text = textOf(label, 12.5, {.weight = 400, .colour = t_.muted})});
}

VisualNode MockupComposer::_card(const QString& name, double x, double y, double w, double h,
                                 std::vector<VisualNode> children) {
    return _node(VisualKind::panel, name, x, y, w, h,
                 {.fill = t_.surface, .border = t_.border, .borderWidth = 1, .radius = 12},
                 std::move(children));
}

VisualNode MockupComposer::_header(const QStringList& items) {
    QStringList nav;
    // Items given by the caller are used as written; entity names are capitalised. Either way at
    // most four remain: they start at 250, 358, 466 and 574 and are 100 wide, so the last ends at
    // 674, clear of the avatar at 908.
    if (!items.isEmpty()) {
        nav = items.mid(0, 4);
    } else {
        for (const QString& entity : _entities().mid(0, 4))
            nav.append(_cap(entity));
    }
    std::vector<VisualNode> children;
    for (qsizetype i = 0; i < nav.size(); ++i) {
        const bool first = i == 0;
        children.push_back(_text(QStringLiteral("Nav ") + nav[i], nav[i], 250 + 108.0 * double(i), 20, 100,
                                 12.5, 16,
                                 {.weight = first ? 700 : 500, .colour = first ? t_.text : t_.muted}));
    }
    children.push_back(
        _node(VisualKind::panel, QStringLiteral("Logo"), 24, 16, 10, 24, {.fill = t_.accent, .radius = 3}));
    const QString brand = input_.name.isEmpty() ? QStringLiteral("Vermilux") : input_.name;
    children.push_back(_text(QStringLiteral("Marca"), brand, 42, 19, 190, 14, 18, {.weight = 800}));
    children.push_back(_node(VisualKind::icon, QStringLiteral("Avatar"), 908, 14, 28, 28,
                             {.fill = t_.highlight, .radius = 14}));
    return _node(VisualKind::frame, QStringLiteral("Encabezado"), 0, 0, 960, 56,
                 {.fill = t_.surface, .border = t_.border, .borderWidth = 0}, std::move(children));
}

VisualNode MockupComposer::_table(const QString& name, double x, double y, double w, double h, int rows) {
    // The margin of 16 on both sides comes off before dividing by four, and a cell is 8 narrower
    // than its column to leave a gap. With w = 632, cw is 150 and cell 142, so the columns start
    // at 16, 166, 316 and 466. These are measured from the card's corner: x and y are only handed
    // to _card.
    const double cw = (w - 32) / 4;
    const double cell = cw - 8;
    const QStringList columns = _tableColumns();
    const QList<QStringList> taken = _tableRows().mid(0, rows);

    std::vector<VisualNode> children;
    for (int i = 0; i < 4; ++i) {
        // value() gives an empty string past the end, so with three columns the fourth has no
        // title, while its cells can still appear.
        const QString title = columns.value(i);
        if (title.isEmpty()) continue;
        children.push_back(_text(QStringLiteral("Col ") + title, title, 16 + i * cw, 14, cell, 11, 14,
                                 {.weight = 700, .colour = t_.muted}));
    }
    children.push_back(
        _node(VisualKind::divider, QStringLiteral("Sep cabecera"), 16, 36, w - 32, 1, {.fill = t_.border}));
    for (qsizetype i = 0; i < taken.size(); ++i) {
        const double top = 48 + 44.0 * double(i);
        // Stops at the first row that would pass the card's bottom edge. With h = 200 the rows
        // start at 48, 92 and 136; the next, at 180, would need 220, so at most three are drawn.
        if (top + 40 > h) break;
        const QStringList& row = taken[i];
        const QString cellName = QStringLiteral("Celda %1-").arg(i);
        children.push_back(
            _text(cellName + QLatin1Char('0'), row.value(0), 16, top + 12, cell, 12.5, 16, {.weight = 600}));
        children.push_back(_text(cellName + QLatin1Char('1'), row.value(1), 16 + cw, top + 12, cell, 12.5, 16,
                                 {.weight = 400, .colour = t_.muted}));
        // The badge is drawn for every row, so a missing status becomes a dash, while an empty
        // fourth cell is left out altogether.
        const QString status = row.value(2).isEmpty() ? QStringLiteral("—") : row.value(2);
        children.push_back(_node(
            VisualKind::panel, QStringLiteral("Estado"), 16 + 2 * cw, top + 8, 84, 22,
            {.fill = t_.accent,
             .radius = 11,
             .text = textOf(status, 10,
                            {.weight = 700, .colour = t_.onAccent, .align = QStringLiteral("center")})}));
        if (!row.value(3).isEmpty()) {
            children.push_back(_text(QStringLiteral("Acción"), row.value(3), 16 + 3 * cw, top + 12, cell, 12,
                                     16, {.weight = 600, .colour = t_.accent}));
        }
        if (i + 1 < taken.size()) {
            children.push_back(_node(VisualKind::divider, QStringLiteral("Sep %1").arg(i), 16, top + 36,
                                     w - 32, 1, {.fill = t_.border}));
        }
    }
    return _card(name, x, y, w, h, std::move(children));
}

MockupDoc MockupComposer::_doc(const QString& name, std::vector<VisualNode> nodes, double width,
                               double height) const {
    Json tokens = Json::object();
    // The palette token carries the background colour, the same value that fills the root below.
    tokens["palette"] = toStdString(t_.background);
    tokens["style"] = toStdString(input_.style);
    VisualNode root;
    root.id = QStringLiteral("v-screen");
    root.kind = VisualKind::screen;
    root.name = name;
    root.layout.w = width;
    root.layout.h = height;
    root.style.fill = t_.background;
    root.children = std::move(nodes);
    return MockupDoc(name, std::nullopt, width, height, std::move(tokens), std::move(root));
}

// The result is never an empty list, which _tableRows relies on when it names its sample rows
// after the first entity.
QStringList MockupComposer::_entities() const {
    if (!input_.entities.isEmpty()) return input_.entities;
    return {QStringLiteral("registros"), QStringLiteral("usuarios"), QStringLiteral("reportes")};
}

QString MockupComposer::_cap(const QString& text) {
    if (text.isEmpty()) return text;
    // The first character, whole when it lies outside the basic plane.
    const qsizetype first = text.size() > 1 && text.front().isHighSurrogate() ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

const MockupSpecSection* MockupComposer::section(const QString& kind) const {
    return input_.spec ? input_.spec->section(kind) : nullptr;
}

// The fallback stands in for a missing section only: a section that exists without items gives an
// empty list.
QStringList MockupComposer::itemsOr(const QString& kind, const QStringList& fallback) const {
    const MockupSpecSection* s = section(kind);
    return s ? s->items : fallback;
}

QStringList MockupComposer::_tableColumns() const {
    const MockupSpecSection* table = section(QStringLiteral("table"));
    // At least three titles are needed: two give way to the defaults, and five are cut to four.
    if (table && table->items.size() > 2) return table->items.mid(0, 4);
    // The empty fourth title stands over the "Ver" action of the sample rows, which has no
    // heading.
    return {QStringLiteral("Nombre"), QStringLiteral("Fecha"), QStringLiteral("Estado"), QString()};
}

QList<QStringList> MockupComposer::_tableRows() const {
    const MockupSpecSection* table = section(QStringLiteral("table"));
    // Columns and rows fall back separately, so titles from the spec can stand above sample rows.
    if (table && !table->rows.isEmpty()) return table->rows;
    static const char* const dates[] = {"12 mar", "14 mar", "15 mar", "18 mar", "21 mar"};
    static const char* const states[] = {"Activo", "Pendiente", "Pagado", "Nuevo", "En revisión"};
    const QString first = _cap(_entities().value(0));
    QList<QStringList> rows;
    // The bound must match the length of both arrays. With the default entities the names run from
    // "Registros #101" to "Registros #105".
    for (int i = 0; i < 5; ++i) {
        rows.append({first + QStringLiteral(" #%1").arg(101 + i), QString::fromUtf8(dates[i]),
                     QString::fromUtf8(states[i]), QStringLiteral("Ver")});
    }
    return rows;
}

}  // namespace vx::app
