// The nine screens of the composer. Each builds its nodes in id order: a
// container only after its children, so every child list is filled before
// the container's own node is made.
#include <tuple>
#include <utility>

#include "services/mockup_composer.h"

// The looks are written with designated initializers; GCC 12 still warns
// about the members they leave at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vx::app {

namespace {

// The align text for centred labels. The screens also use "right", and "left" comes from the
// default in TextLook.
const QString kCentre = QStringLiteral("center");

}  // namespace

// Works on a 960 × 600 page: the sidebar covers x 0…208 from y 56 down, and the content runs from
// x 232 to 936. Child positions count from the parent's corner, so the label at (14, 12) of the
// first KPI card lies at (246, 152) on the page. The sidebar rows and KPI panels are built before
// the header and so take the earlier ids, although the header comes first in the top-level list.
MockupDoc MockupComposer::dashboard() {
    const QStringList entities = _entities();
    const QString e = entities.value(0);
    QStringList capped;
    for (const QString& entity : entities.mid(0, 5))
        capped.append(_cap(entity));
    // A spec with an empty menu section gives no rows here rather than the entity names, because
    // itemsOr falls back only when the section is missing. The cut to six applies to the spec's
    // items; the fallback holds five at most.
    const QStringList menu = itemsOr(QStringLiteral("menu"), capped).mid(0, 6);
    // Each entry packs three parts as "label|value|delta", and a spec's kpis items are read in the
    // same form. Four is the limit of the row: a fifth card would start at 232 + 4 × 178 = 944,
    // past the content's right edge at 936.
    const QStringList kpis =
        itemsOr(QStringLiteral("kpis"),
                {_cap(e) + QStringLiteral(" activos|128|+8% esta semana"),
                 QStringLiteral("Movimientos hoy|12|+2 vs ayer"),
                 QStringLiteral("Ingresos del mes|$48,300|+12%"), QStringLiteral("Tareas abiertas|7|-3")})
            .mid(0, 4);

    std::vector<VisualNode> menuNodes;
    for (qsizetype i = 0; i < menu.size(); ++i) {
        const bool first = i == 0;
        // textOf is const and cannot advance the id counter, so it may sit among the arguments of
        // _node without shifting any id.
        Look look{.radius = 8,
                  .text = textOf(menu[i], 12.5,
                                 {.weight = first ? 700 : 500, .colour = first ? t_.text : t_.muted})};
        // Only the first row gets a fill, which marks it as the selected entry along with its
        // heavier weight and stronger colour. The other rows leave the fill empty.
        if (first) look.fill = t_.surfaceAlt;
        menuNodes.push_back(_node(VisualKind::panel, QStringLiteral("Menu ") + menu[i], 12,
                                  16 + 40.0 * double(i), 184, 32, std::move(look)));
    }
    // The footer follows the number of rows. Six rows end at 16 + 5 × 40 + 32 = 248 and the footer
    // starts at 268; with no rows it starts at 28.
    menuNodes.push_back(_text(QStringLiteral("Pie menú"), QStringLiteral("Configuración"), 12,
                              28 + 40.0 * double(menu.size()), 184, 11, 14, {.colour = t_.muted}));

    std::vector<VisualNode> kpiPanels;
    for (qsizetype j = 0; j < kpis.size(); ++j) {
        // Missing parts do not fail: value() gives an empty text for an absent label or delta, and
        // parts beyond the third are ignored. The dash stands in only when the second part is
        // absent, so "Ventas||+3" shows an empty value, while "Ventas" shows the dash.
        const QStringList parts = kpis[j].split(QLatin1Char('|'));
        const QString label = parts.value(0);
        const QString delta = parts.value(2);
        std::vector<VisualNode> children;
        children.push_back(_text(QStringLiteral("Etiqueta"), label, 14, 12, 138, 10.5, 13,
                                 {.weight = 600, .colour = t_.muted, .maxLines = 1}));
        children.push_back(_text(QStringLiteral("Valor"), parts.value(1, QStringLiteral("—")), 14, 32, 138,
                                 21, 26, {.weight = 800}));
        // The node is left out when there is no delta, since clampMockupTree treats a blank text
        // node as damaged and would write the node's name, "Delta", into it. The ids of later
        // nodes move down by one in that case.
        if (!delta.isEmpty()) {
            children.push_back(_text(QStringLiteral("Delta"), delta, 14, 64, 138, 10.5, 14,
                                     {.weight = 600, .colour = t_.highlight}));
        }
        kpiPanels.push_back(_card(QStringLiteral("KPI ") + label, 232 + 178.0 * double(j), 140, 166, 88,
                                  std::move(children)));
    }

    std::vector<VisualNode> top;
    top.push_back(_header());
    top.push_back(_node(VisualKind::frame, QStringLiteral("Menú lateral"), 0, 56, 208, 544,
                        {.fill = t_.surface}, std::move(menuNodes)));
    top.push_back(_text(QStringLiteral("Título"), QStringLiteral("Panel de ") + input_.name, 232, 80, 460, 20,
                        26, {.weight = 800}));
    top.push_back(_text(QStringLiteral("Subtítulo"),
                        QStringLiteral("Resumen de ") + entities.mid(0, 2).join(QStringLiteral(" y ")), 232,
                        108, 460, 12, 16, {.colour = t_.muted}));
    // The panels already have their ids from the loop above; this only sets their place in the
    // top-level list, after the titles. The moves leave kpiPanels with emptied nodes, so it must
    // not be read afterwards.
    for (VisualNode& panel : kpiPanels)
        top.push_back(std::move(panel));
    // The action sits at the right of the title block, level with it: lower
    // down it would cover the fourth KPI card (766…932 × 140…228).
    top.push_back(_button(QStringLiteral("Nuevo ") + e, 788, 84, 148, 36));
    top.push_back(_table(QStringLiteral("Tabla de ") + e, 232, 248, 704, 280, 5));

    // The spec must be checked before its title is read, because the optional may be empty. The
    // title changes only the document's name; the heading on the page stays "Panel de " plus the
    // project name.
    const bool titled = input_.spec && !input_.spec->title.isEmpty();
    return _doc(titled ? input_.spec->title : QStringLiteral("Panel de ") + input_.name, std::move(top), 960,
                600);
}

// Draws one card whose height grows with the number of fields, centred on a 960 × 600 page. The
// document's name does not use the spec's title.
MockupDoc MockupComposer::login() {
    const QStringList fields =
        itemsOr(QStringLiteral("form"), {QStringLiteral("Correo electrónico"), QStringLiteral("Contraseña")})
            .mid(0, 3);
    // The y where the fields end, from which everything below them is placed. Each field takes 74:
    // two fields give 156 + 148 = 304, three give 378, and an empty form section gives 156, which
    // closes the gap completely.
    const double y = 156 + 74.0 * double(fields.size());
    const QString& n = input_.name;

    std::vector<VisualNode> card;
    card.push_back(
        _node(VisualKind::panel, QStringLiteral("Logo"), 156, 28, 48, 48, {.fill = t_.accent, .radius = 12}));
    card.push_back(_text(QStringLiteral("Título"), QStringLiteral("Bienvenido"), 24, 92, 312, 20, 26,
                         {.weight = 800, .align = kCentre}));
    card.push_back(_text(QStringLiteral("Subtítulo"), QStringLiteral("Ingresa a ") + n, 24, 122, 312, 12, 16,
                         {.colour = t_.muted, .align = kCentre}));
    for (qsizetype k = 0; k < fields.size(); ++k) {
        // Each field becomes two nodes, a label with the text as written and an input 18 below it
        // that gets the text in lower case. Both use the same step of 74 as y, so a change to one
        // must be made in all three places.
        card.push_back(_text(QStringLiteral("Etiqueta ") + fields[k], fields[k], 24, 156 + 74.0 * double(k),
                             312, 11, 14, {.weight = 600, .colour = t_.muted}));
        card.push_back(_input(fields[k].toLower(), 24, 174 + 74.0 * double(k), 312));
    }
    // The box and its caption are separate nodes that share a name. Both are centred on y + 13:
    // the box spans y + 4 to y + 22 and the caption y + 6 to y + 20.
    card.push_back(_node(VisualKind::checkbox, QStringLiteral("Recordarme"), 24, y + 4, 18, 18,
                         {.border = t_.border, .borderWidth = 1, .radius = 4}));
    card.push_back(_text(QStringLiteral("Recordarme"), QStringLiteral("Recordarme"), 50, y + 6, 120, 12, 14,
                         {.colour = t_.muted}));
    // Right alignment puts the end of the link at 180 + 156 = 336, the same right edge as the
    // inputs and the button (24 + 312).
    card.push_back(_text(QStringLiteral("Olvidé"), QStringLiteral("¿Olvidaste tu contraseña?"), 180, y + 6,
                         156, 11.5, 14,
                         {.weight = 600, .colour = t_.accent, .align = QStringLiteral("right")}));
    card.push_back(_button(QStringLiteral("Entrar"), 24, y + 34, 312, 44, true, 14));
    card.push_back(
        _node(VisualKind::divider, QStringLiteral("Separador"), 24, y + 92, 312, 1, {.fill = t_.border}));
    card.push_back(_text(QStringLiteral("Pie"), QStringLiteral("© 2026 ") + n, 24, y + 102, 312, 10.5, 13,
                         {.colour = t_.muted, .align = kCentre}));

    // The footer ends at y + 115, so this leaves 9 below it. With two fields the card is 428 high
    // and starts at (600 − 428) / 2 = 86; with three it is 502 high and starts at 49. A new row
    // under the button must raise this number too.
    const double height = y + 124;
    std::vector<VisualNode> top;
    top.push_back(
        _card(QStringLiteral("Tarjeta de acceso"), 300, (600 - height) / 2, 360, height, std::move(card)));
    return _doc(QStringLiteral("Acceso a ") + n, std::move(top), 960, 600);
}

// Stacks a filter bar, a table of seven rows and a pager, all between x 24 and 936. The column
// names and cells are left to _table; the spec is read directly here only for the document's name.
MockupDoc MockupComposer::listing() {
    const QString e = _entities().value(0);
    std::vector<VisualNode> top;
    top.push_back(_header());
    top.push_back(_input(QStringLiteral("Buscar ") + e + QStringLiteral("…"), 24, 80, 320));
    // The two tuples must have the same type for the braced list to compile, so both x values are
    // written as doubles. The names are plain narrow literals holding UTF-8, which is why they go
    // through fromUtf8 below. The bar keeps gaps of 12: search ends at 344, the filters span
    // 356…496 and 508…648, and the button starts at 660.
    for (const auto& [name, label, x] : {std::tuple{"Filtro estado", "Estado ▾", 356.0},
                                         std::tuple{"Filtro categoría", "Categoría ▾", 508.0}}) {
        top.push_back(
            _node(VisualKind::panel, QString::fromUtf8(name), x, 80, 140, 40,
                  {.fill = t_.surface,
                   .border = t_.border,
                   .borderWidth = 1,
                   .radius = 8,
                   .text = textOf(QString::fromUtf8(label), 12.5, {.weight = 400, .colour = t_.muted})}));
    }
    top.push_back(_button(QStringLiteral("Filtrar"), 660, 80, 96, 40, false));
    top.push_back(_button(QStringLiteral("Nuevo"), 840, 80, 96, 40));
    top.push_back(_table(QStringLiteral("Tabla principal"), 24, 136, 912, 368, 7));
    // Fixed sample text, not counted from the table's rows.
    top.push_back(_text(QStringLiteral("Paginación"), QStringLiteral("1–25 de 132"), 24, 552, 200, 11.5, 16,
                        {.colour = t_.muted}));
    // Five cells at a step of 36, the last spanning 904…932. The fifth shows the arrow to the next
    // page instead of a number, though its node is still named "Página 5".
    for (int p = 1; p <= 5; ++p) {
        const bool current = p == 1;
        const QString label = p == 5 ? QStringLiteral("›") : QString::number(p);
        top.push_back(_node(
            VisualKind::panel, QStringLiteral("Página %1").arg(p), 760 + 36.0 * (p - 1), 548, 28, 24,
            {.fill = current ? t_.accent : t_.surface,
             .radius = 6,
             .text = textOf(label, 11,
                            {.weight = 600, .colour = current ? t_.onAccent : t_.muted, .align = kCentre})}));
    }
    const bool titled = input_.spec && !input_.spec->title.isEmpty();
    return _doc(titled ? input_.spec->title : _cap(e) + QStringLiteral(" · listado"), std::move(top), 960,
                600);
}

// Puts the fields in a two-column grid above a notes box and the two buttons. Everything below the
// grid has a fixed y, so fewer fields leave a gap instead of pulling the rest up.
MockupDoc MockupComposer::entryForm() {
    const QString e = _entities().value(0);
    // Six is the most the grid can hold. A seventh field would fall in row 3, at 24 + 3 × 86 =
    // 282, exactly where the notes label sits.
    const QStringList fields =
        itemsOr(QStringLiteral("form"),
                {QStringLiteral("Nombre"), QStringLiteral("Razón social"), QStringLiteral("Correo"),
                 QStringLiteral("Teléfono"), QStringLiteral("Categoría"), QStringLiteral("Fecha de inicio")})
            .mid(0, 6);

    std::vector<VisualNode> form;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Even indexes go left and odd ones right, so the fields read row by row. The columns span
        // 24…444 and 468…888, and the right edge matches the notes box (24 + 864).
        const double x = i % 2 == 0 ? 24 : 468;
        // The division is done on integers so that both fields of a pair share a row. For i = 5
        // this gives row 2, with the label at 24 + 172 = 196 and the input at 216; dividing as
        // double would give 2.5 and break the pair apart.
        const qsizetype rowIndex = i / 2;
        const double row = double(rowIndex);
        form.push_back(_text(QStringLiteral("Etiqueta ") + fields[i], fields[i], x, 24 + 86 * row, 420, 11,
                             14, {.weight = 600, .colour = t_.muted}));
        form.push_back(_input(fields[i].toLower(), x, 44 + 86 * row, 420));
    }
    form.push_back(_text(QStringLiteral("Etiqueta notas"), QStringLiteral("Notas"), 24, 282, 200, 11, 14,
                         {.weight = 600, .colour = t_.muted}));
    // Built with _node because _input takes no height and this box needs 84 for several lines.
    form.push_back(_node(VisualKind::input, QStringLiteral("Notas"), 24, 302, 864, 84,
                         {.fill = t_.background,
                          .border = t_.border,
                          .borderWidth = 1,
                          .radius = 8,
                          .text = textOf(QStringLiteral("Detalles adicionales…"), 12.5,
                                         {.weight = 400, .colour = t_.muted})}));
    form.push_back(_button(QStringLiteral("Cancelar"), 600, 402, 120, 36, false));
    form.push_back(_button(QStringLiteral("Guardar ") + e, 736, 402, 152, 36));

    std::vector<VisualNode> top;
    top.push_back(_header());
    top.push_back(_text(QStringLiteral("Título"), QStringLiteral("Alta de ") + e, 24, 80, 460, 18, 24,
                        {.weight = 800}));
    top.push_back(_card(QStringLiteral("Formulario"), 24, 116, 912, 454, std::move(form)));
    return _doc(QStringLiteral("Alta de ") + e, std::move(top), 960, 600);
}

// Shows a record sheet at x 24…624 and a column of actions at x 640…936, both 440 high. The
// actions and the description come from the input; apart from the entity name, the rest is sample
// data.
MockupDoc MockupComposer::detail() {
    const QString e = _entities().value(0);
    const QString cap = _cap(e);
    const QStringList actions =
        itemsOr(QStringLiteral("actions"), {QStringLiteral("Editar ") + e, QStringLiteral("Duplicar"),
                                            QStringLiteral("Historial"), QStringLiteral("Eliminar")})
            .mid(0, 5);
    // The loop that draws these rows counts to a fixed 5, so adding or removing a pair means
    // changing that number as well.
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("Folio"), cap + QStringLiteral("-0142")},
        {QStringLiteral("Estado"), QStringLiteral("Activo")},
        {QStringLiteral("Responsable"), QStringLiteral("Mariana Robles Ortega")},
        {QStringLiteral("Creación"), QStringLiteral("12 mar 2026")},
        {QStringLiteral("Último cambio"), QStringLiteral("hace 2 horas")},
    };

    std::vector<VisualNode> top;
    top.push_back(_header());
    top.push_back(_text(QStringLiteral("Miga"), QStringLiteral("Inicio / ") + cap + QStringLiteral(" / 0142"),
                        24, 76, 460, 11, 14, {.colour = t_.muted}));

    std::vector<VisualNode> sheet;
    sheet.push_back(
        _text(QStringLiteral("Título"), cap + QStringLiteral(" #101"), 24, 20, 420, 18, 24, {.weight = 800}));
    // The radius is half the height of 22, which gives the badge fully round ends.
    sheet.push_back(_node(VisualKind::panel, QStringLiteral("Estado"), 460, 22, 90, 22,
                          {.fill = t_.accent,
                           .radius = 11,
                           .text = textOf(QStringLiteral("Activo"), 10,
                                          {.weight = 700, .colour = t_.onAccent, .align = kCentre})}));
    sheet.push_back(
        _node(VisualKind::divider, QStringLiteral("Separador"), 24, 58, 552, 1, {.fill = t_.border}));
    // Rows step by 40 from y 76, so the last starts at 236 and ends at 252. The description below
    // is fixed at 292, which leaves no room for a sixth row at 276 with its height of 16.
    for (int i = 0; i < 5; ++i) {
        const auto& [key, value] = fields[i];
        sheet.push_back(_text(QStringLiteral("Campo ") + key, key, 24, 76 + 40.0 * i, 150, 12, 16,
                              {.weight = 600, .colour = t_.muted}));
        sheet.push_back(_text(QStringLiteral("Valor ") + key, value, 184, 76 + 40.0 * i, 368, 12.5, 16));
    }
    // The description arrives trimmed, so a test for empty also covers one that held only spaces.
    const QString description =
        input_.description.isEmpty() ? QStringLiteral("Sin descripción todavía.") : input_.description;
    sheet.push_back(_text(QStringLiteral("Descripción"), description, 24, 292, 552, 12, 60,
                          {.colour = t_.muted, .maxLines = 3}));
    top.push_back(_card(QStringLiteral("Ficha principal"), 24, 100, 600, 440, std::move(sheet)));

    std::vector<VisualNode> side;
    side.push_back(_text(QStringLiteral("Título acciones"), QStringLiteral("Acciones"), 20, 16, 256, 13, 18,
                         {.weight = 700}));
    // Only the first action is a primary button, so the order of the spec's items decides which
    // one stands out. Five buttons end at 48 + 4 × 48 + 40 = 280, well inside the card.
    for (qsizetype i = 0; i < actions.size(); ++i)
        side.push_back(_button(actions[i], 20, 48 + 48.0 * double(i), 256, 40, i == 0));
    top.push_back(_card(QStringLiteral("Acciones"), 640, 100, 296, 440, std::move(side)));
    return _doc(QStringLiteral("Ficha de ") + e, std::move(top), 960, 600);
}

// Puts a hero banner over one row of product cards. Products come from the rows of the spec's
// table section and banner texts from its hero section, each with its own fallback.
MockupDoc MockupComposer::shop() {
    const MockupSpecSection* table = section(QStringLiteral("table"));
    // The fallback depends on the section being there, not on its having rows: a table section
    // without rows gives a page with no products. The first cell of a row is the name, the second
    // the price, and further cells are ignored.
    QList<QStringList> products =
        table ? table->rows
              : QList<QStringList>{{QStringLiteral("Camisa lino"), QStringLiteral("$ 499")},
                                   {QStringLiteral("Taza vermilux"), QStringLiteral("$ 189")},
                                   {QStringLiteral("Mochila caña"), QStringLiteral("$ 899")},
                                   {QStringLiteral("Gorra palma"), QStringLiteral("$ 259")}};
    // Four cards of 216 at a step of 228 span 24…924; a fifth would start at 936 and run off the
    // page.
    products = products.mid(0, 4);
    const QString season = QStringLiteral("Temporada ") + input_.name;
    const QStringList hero =
        itemsOr(QStringLiteral("hero"),
                {season, QStringLiteral("Piezas nuevas cada semana"), QStringLiteral("Comprar ahora")});
    // An empty hero list has no headline of its own; the document still needs a name.
    const QString headline = hero.value(0, season);
    // Has no default, so a hero section with a single item leaves the subtitle text empty. The
    // action label does have one, used when the list has fewer than three items.
    const QString subline = hero.value(1);
    const QString action = hero.value(2, QStringLiteral("Comprar ahora"));

    std::vector<VisualNode> panels;
    for (qsizetype i = 0; i < products.size(); ++i) {
        // A row without values shows an empty name and the placeholder price.
        const QString name = products[i].value(0);
        const QString price = products[i].value(1, QStringLiteral("$ 000"));
        std::vector<VisualNode> children;
        children.push_back(_node(VisualKind::image, QStringLiteral("Foto ") + name, 8, 8, 200, 92,
                                 {.fill = t_.surfaceAlt, .radius = 8}));
        children.push_back(
            _text(QStringLiteral("Nombre"), name, 8, 108, 200, 13, 18, {.weight = 600, .maxLines = 1}));
        children.push_back(_text(QStringLiteral("Precio"), price, 8, 128, 100, 14, 18,
                                 {.weight = 800, .colour = t_.accent}));
        // The button starts at x 108, just where the price box ends (8 + 100), so widening either
        // one makes them overlap.
        children.push_back(_button(QStringLiteral("Agregar"), 108, 126, 100, 32, true, 12));
        panels.push_back(_card(QStringLiteral("Producto ") + name, 24 + 228.0 * double(i), 228, 216, 180,
                               std::move(children)));
    }

    std::vector<VisualNode> top;
    top.push_back(
        _header({QStringLiteral("Catálogo"), QStringLiteral("Ofertas"), QStringLiteral("Nosotros")}));
    std::vector<VisualNode> banner;
    // Texts on the banner use onAccent because its frame is filled with accent; the usual text
    // colour is meant for the page's other surfaces.
    banner.push_back(_text(QStringLiteral("Titular"), headline, 32, 30, 560, 24, 30,
                           {.weight = 800, .colour = t_.onAccent}));
    banner.push_back(_text(QStringLiteral("Sub"), subline, 32, 66, 560, 13, 18, {.colour = t_.onAccent}));
    banner.push_back(_button(action, 32, 92, 168, 36, false));
    top.push_back(_node(VisualKind::frame, QStringLiteral("Hero"), 24, 72, 912, 140,
                        {.fill = t_.accent, .radius = 14}, std::move(banner)));
    for (VisualNode& panel : panels)
        top.push_back(std::move(panel));
    // The box spans the full page width from x 0, so centring the text in it centres it on the
    // page.
    top.push_back(_text(QStringLiteral("Ver todo"), QStringLiteral("Ver catálogo completo →"), 0, 560, 960,
                        12.5, 16, {.weight = 600, .colour = t_.accent, .align = kCentre}));
    return _doc(headline, std::move(top), 960, 600);
}

// Builds a phone screen of 420 × 780 in stacked bands: status bar 0…28, app header 28…76, stories
// 76…160, posts from 168 and the navigation bar 732…780. The bands have fixed positions, so
// changing the height of one means moving those below it.
MockupDoc MockupComposer::feed() {
    const QStringList entities = _entities();
    const QString e = entities.value(0);
    // The default post text needs a second entity, so a generic word stands in when there are
    // fewer than two.
    const QString e2 = entities.size() > 1 ? entities[1] : QStringLiteral("registros");
    // Each post is packed as "author|time|body". Two fit: they span 168…436 and 448…716, while a
    // third would start at 728 and run into the navigation bar at 732.
    const QStringList posts =
        itemsOr(QStringLiteral("posts"),
                {QStringLiteral("Lucía Fernández Vega|hace 12 min|Cerramos la semana con 8 ") + e +
                     QStringLiteral(" nuevos. El tablero ya lo refleja."),
                 QStringLiteral("Andrés Molina Castro|hace 1 h|Recordatorio: la revisión de ") + e2 +
                     QStringLiteral(" es el jueves.")})
            .mid(0, 2);
    const QString muted = t_.muted;

    std::vector<VisualNode> postPanels;
    for (qsizetype i = 0; i < posts.size(); ++i) {
        // A post without separators is taken as the author alone, with empty time and body. A bar
        // inside the body cuts it, as only the third part is read.
        const QStringList parts = posts[i].split(QLatin1Char('|'));
        const QString author = parts.value(0);
        std::vector<VisualNode> children;
        children.push_back(_node(VisualKind::icon, QStringLiteral("Avatar"), 16, 14, 32, 32,
                                 {.fill = t_.highlight, .radius = 16}));
        children.push_back(_text(QStringLiteral("Autor"), author, 56, 16, 240, 13, 16, {.weight = 700}));
        children.push_back(
            _text(QStringLiteral("Cuándo"), parts.value(1), 56, 34, 240, 10.5, 12, {.colour = muted}));
        children.push_back(
            _text(QStringLiteral("Cuerpo"), parts.value(2), 16, 56, 388, 12.5, 36, {.maxLines = 2}));
        children.push_back(
            _node(VisualKind::image, QStringLiteral("Imagen"), 0, 100, 420, 116, {.fill = t_.surfaceAlt}));
        children.push_back(_text(QStringLiteral("Me gusta"), QStringLiteral("♡ Me gusta"), 16, 228, 100, 12,
                                 20, {.weight = 600, .colour = muted}));
        children.push_back(_text(QStringLiteral("Comentar"), QStringLiteral("💬 Comentar"), 128, 228, 110, 12,
                                 20, {.weight = 600, .colour = muted}));
        children.push_back(_text(QStringLiteral("Compartir"), QStringLiteral("↗ Compartir"), 252, 228, 110,
                                 12, 20, {.weight = 600, .colour = muted}));
        postPanels.push_back(_card(QStringLiteral("Publicación ") + author, 0, 168 + 280.0 * double(i), 420,
                                   268, std::move(children)));
    }

    std::vector<VisualNode> top;
    std::vector<VisualNode> status;
    status.push_back(
        _text(QStringLiteral("Hora"), QStringLiteral("9:41"), 16, 7, 60, 11, 14, {.weight = 700}));
    status.push_back(_text(QStringLiteral("Señal"), QStringLiteral("5G  ▮▮▮"), 330, 7, 74, 10, 14,
                           {.colour = muted, .align = QStringLiteral("right")}));
    top.push_back(_node(VisualKind::frame, QStringLiteral("Barra de estado"), 0, 0, 420, 28,
                        {.fill = t_.background}, std::move(status)));
    std::vector<VisualNode> bar;
    bar.push_back(_text(QStringLiteral("Marca"), input_.name, 16, 14, 220, 15, 20, {.weight = 800}));
    bar.push_back(_node(VisualKind::icon, QStringLiteral("Avatar"), 376, 10, 28, 28,
                        {.fill = t_.highlight, .radius = 14}));
    top.push_back(_node(VisualKind::frame, QStringLiteral("Encabezado app"), 0, 28, 420, 48,
                        {.fill = t_.surface}, std::move(bar)));
    std::vector<VisualNode> stories;
    for (int n = 1; n <= 5; ++n) {
        const double x = 12 + 78.0 * (n - 1);
        // Every story has the accent as border colour, but only the first has a width above 0, so
        // only that one shows a ring. The radius of 28 is half of 56 and makes the circle.
        stories.push_back(_node(
            VisualKind::icon, QStringLiteral("Historia %1").arg(n), x, 8, 56, 56,
            {.fill = t_.surfaceAlt, .border = t_.accent, .borderWidth = n == 1 ? 2.0 : 0.0, .radius = 28}));
        const QString label = n == 1 ? QStringLiteral("Tú") : QStringLiteral("Usuario %1").arg(n);
        stories.push_back(_text(QStringLiteral("Nombre %1").arg(n), label, x, 68, 56, 9.5, 12,
                                {.colour = muted, .align = kCentre}));
    }
    top.push_back(_node(VisualKind::frame, QStringLiteral("Historias"), 0, 76, 420, 84,
                        {.fill = t_.background}, std::move(stories)));
    // The posts were built first and hold the lowest ids; here they take their place between the
    // stories and the navigation bar.
    for (VisualNode& panel : postPanels)
        top.push_back(std::move(panel));
    std::vector<VisualNode> tabs;
    const QString tabLabels[] = {QStringLiteral("Inicio"), QStringLiteral("Buscar"), QStringLiteral("Crear"),
                                 QStringLiteral("Perfil")};
    // Four tabs of 84 at a step of 100 span 16…400. The first is drawn as the active one. Node
    // names count from 0 here, unlike the stories, which count from 1.
    for (int i = 0; i < 4; ++i) {
        const bool first = i == 0;
        tabs.push_back(
            _text(QStringLiteral("Tab %1").arg(i), tabLabels[i], 16 + 100.0 * i, 16, 84, 11.5, 16,
                  {.weight = first ? 700 : 500, .colour = first ? t_.accent : muted, .align = kCentre}));
    }
    top.push_back(_node(VisualKind::frame, QStringLiteral("Navegación inferior"), 0, 732, 420, 48,
                        {.fill = t_.surface, .border = t_.border, .borderWidth = 0}, std::move(tabs)));

    const bool titled = input_.spec && !input_.spec->title.isEmpty();
    return _doc(titled ? input_.spec->title : QStringLiteral("Comunidad ") + input_.name, std::move(top), 420,
                780);
}

// Draws a game overlay of 960 × 540 with fixed sample values; from the input it uses only the
// tokens and the project name, and it never reads the spec. Bars are frames with a fill panel as
// their child.
MockupDoc MockupComposer::hud() {
    std::vector<VisualNode> top;
    std::vector<VisualNode> inner;
    // The fill is inset by 2 on the left, top and bottom (2 + 14 + 2 = 18) so that the frame's
    // border stays visible. Its width is a fixed number, not worked out from the "120 / 150" text.
    inner.push_back(_node(VisualKind::panel, QStringLiteral("Vida actual"), 2, 2, 150, 14,
                          {.fill = t_.accent, .radius = 7}));
    top.push_back(_node(VisualKind::frame, QStringLiteral("Vida"), 24, 24, 220, 18,
                        {.fill = t_.surfaceAlt, .border = t_.border, .borderWidth = 1, .radius = 9},
                        std::move(inner)));
    top.push_back(_text(QStringLiteral("Vida num"), QStringLiteral("120 / 150"), 252, 26, 80, 10.5, 14,
                        {.weight = 700}));
    // The list was moved into the frame above. Clearing it gives a known empty start before it is
    // filled again, so no child of one bar can end up in the next.
    inner.clear();
    inner.push_back(_node(VisualKind::panel, QStringLiteral("Maná actual"), 2, 2, 100, 8,
                          {.fill = t_.highlight, .radius = 4}));
    top.push_back(_node(VisualKind::frame, QStringLiteral("Maná"), 24, 50, 160, 12,
                        {.fill = t_.surfaceAlt, .border = t_.border, .borderWidth = 1, .radius = 6},
                        std::move(inner)));
    // Centred on the screen, but only as wide as the band right of the life
    // readout, so that its box does not lie over the bars.
    top.push_back(_text(QStringLiteral("Marcador"), QStringLiteral("Nivel 3 · Cueva vermilux · ★ 2 450"), 332,
                        20, 296, 14, 20, {.weight = 700, .align = kCentre}));

    inner.clear();
    // The player's dot is at the centre of the 128 × 128 map: 58 + 6 = 64 on both axes.
    inner.push_back(
        _node(VisualKind::icon, QStringLiteral("Jugador"), 58, 58, 12, 12, {.fill = t_.accent, .radius = 6}));
    inner.push_back(_node(VisualKind::icon, QStringLiteral("Enemigo 1"), 30, 40, 8, 8,
                          {.fill = t_.highlight, .radius = 4}));
    inner.push_back(_node(VisualKind::icon, QStringLiteral("Enemigo 2"), 88, 84, 8, 8,
                          {.fill = t_.highlight, .radius = 4}));
    top.push_back(_card(QStringLiteral("Minimapa"), 808, 44, 128, 128, std::move(inner)));

    std::vector<VisualNode> mission;
    mission.push_back(_text(QStringLiteral("Título misión"), QStringLiteral("Misión activa"), 12, 10, 212, 12,
                            16, {.weight = 700}));
    mission.push_back(_text(QStringLiteral("Detalle misión"),
                            QStringLiteral("Recupera el ídolo de jade antes del amanecer."), 12, 30, 212, 11,
                            44, {.colour = t_.muted, .maxLines = 3}));
    // Here the reused list holds the child of a node that itself goes into the mission list, so
    // the bar must be finished before the mission card is made.
    inner.clear();
    inner.push_back(
        _node(VisualKind::panel, QStringLiteral("Avance"), 0, 0, 140, 10, {.fill = t_.accent, .radius = 5}));
    mission.push_back(_node(VisualKind::frame, QStringLiteral("Progreso"), 12, 88, 212, 10,
                            {.fill = t_.surfaceAlt, .radius = 5}, std::move(inner)));
    top.push_back(_card(QStringLiteral("Misión"), 700, 190, 236, 120, std::move(mission)));

    const QString keys = QStringLiteral("QWERF");
    // One slot for each letter, at a step of 64, so a longer string adds slots to the right by
    // itself. The slot list is declared inside the loop and starts empty each time, which is why
    // it needs no clear().
    for (int i = 0; i < keys.size(); ++i) {
        const QString letter = keys.mid(i, 1);
        std::vector<VisualNode> slot;
        slot.push_back(_node(VisualKind::icon, QStringLiteral("Icono ") + letter, 14, 10, 28, 28,
                             {.fill = i == 0 ? t_.accent : t_.surfaceAlt, .radius = 6}));
        slot.push_back(_text(QStringLiteral("Tecla ") + letter, letter, 0, 40, 56, 10, 12,
                             {.weight = 700, .colour = t_.muted, .align = kCentre}));
        top.push_back(_node(VisualKind::panel, QStringLiteral("Acción ") + letter, 320 + 64.0 * i, 452, 56,
                            56, {.fill = t_.surface, .border = t_.border, .borderWidth = 1, .radius = 10},
                            std::move(slot)));
    }
    return _doc(QStringLiteral("HUD · ") + input_.name, std::move(top), 960, 540);
}

// Shows a four-step assistant halted at its second step: a row of numbered circles, a card with
// that step's fields and the two navigation buttons. The position is fixed and does not depend on
// the input.
MockupDoc MockupComposer::stepAssistant() {
    const QString e = _entities().value(0);
    const QStringList fields =
        itemsOr(QStringLiteral("form"),
                {QStringLiteral("Nombre completo"), QStringLiteral("Correo"), QStringLiteral("Organización")})
            .mid(0, 3);
    const QString steps[] = {QStringLiteral("Datos"), QStringLiteral("Contexto"), QStringLiteral("Revisión"),
                             QStringLiteral("Listo")};

    std::vector<VisualNode> top;
    top.push_back(_header());
    for (int i = 0; i < 4; ++i) {
        // Step 1 is done and step 2 is current. Both circles are filled with accent and lose their
        // border, while only the current step gets the bold label, so the two flags are needed
        // separately.
        const bool reached = i <= 1;
        const bool current = i == 1;
        top.push_back(_node(
            VisualKind::icon, QStringLiteral("Paso ") + steps[i], 240 + 160.0 * i, 84, 24, 24,
            {.fill = reached ? t_.accent : t_.surfaceAlt,
             .border = t_.border,
             .borderWidth = reached ? 0.0 : 1.0,
             .radius = 12,
             .text = textOf(QString::number(i + 1), 11,
                            {.weight = 700, .colour = reached ? t_.onAccent : t_.muted, .align = kCentre})}));
        // The label box is wider than the circle but shares its centre: 216 + 36 = 252 and 240 +
        // 12 = 252 for the first step. Moving one means moving the other.
        top.push_back(
            _text(QStringLiteral("Paso texto ") + steps[i], steps[i], 216 + 160.0 * i, 114, 72, 11, 14,
                  {.weight = current ? 700 : 500, .colour = current ? t_.text : t_.muted, .align = kCentre}));
        // Connectors join neighbouring steps, so the last step has none. The first runs from 268,
        // 4 past its circle, to 400, where the next circle starts; its y of 95…97 is centred on
        // the circles at 96. Only this one is in accent, as it links the two reached steps.
        if (i < 3) {
            top.push_back(_node(VisualKind::divider, QStringLiteral("Conector %1").arg(i), 268 + 160.0 * i,
                                95, 132, 2, {.fill = i == 0 ? t_.accent : t_.border}));
        }
    }
    std::vector<VisualNode> content;
    content.push_back(_text(QStringLiteral("Título paso"), QStringLiteral("Cuéntanos de ") + e, 32, 28, 656,
                            16, 20, {.weight = 700}));
    // The same pairing of label and lower-case input as on the other form screens, with a step of
    // 76. The third field puts its label at 220 and its input at 238, inside the card's height of
    // 360.
    for (qsizetype k = 0; k < fields.size(); ++k) {
        content.push_back(_text(QStringLiteral("Etiqueta ") + fields[k], fields[k], 32, 68 + 76.0 * double(k),
                                656, 11, 14, {.weight = 600, .colour = t_.muted}));
        content.push_back(_input(fields[k].toLower(), 32, 86 + 76.0 * double(k), 656));
    }
    top.push_back(_card(QStringLiteral("Contenido del paso"), 120, 150, 720, 360, std::move(content)));
    // The buttons line up with the card's edges: this one starts at 120 as the card does, and the
    // next ends at 720 + 120 = 840, the card's right edge.
    top.push_back(_button(QStringLiteral("Atrás"), 120, 528, 120, 40, false));
    top.push_back(_button(QStringLiteral("Siguiente"), 720, 528, 120, 40));
    return _doc(QStringLiteral("Asistente · ") + input_.name, std::move(top), 960, 600);
}

}  // namespace vx::app
