// The starting content and size of a new node of a component kind, chosen so
// that a freshly added component already looks like its kind. The sample
// texts are Spanish in both languages.
#include "model/mockup_defaults.h"

namespace vx::app::mockup {

// These are the same twenty kinds that have starting props below. A kind that gains a component
// with its own text belongs in both switches, and usually in the size table too.
bool rendersOwnText(VisualKind kind) {
    switch (kind) {
    case VisualKind::navbar:
    case VisualKind::sidebar:
    case VisualKind::tabs:
    case VisualKind::toolbar:
    case VisualKind::breadcrumb:
    case VisualKind::pagination:
    case VisualKind::modal:
    case VisualKind::badge:
    case VisualKind::avatar:
    case VisualKind::table:
    case VisualKind::formField:
    case VisualKind::list:
    case VisualKind::chartPlaceholder:
    case VisualKind::progress:
    case VisualKind::healthBar:
    case VisualKind::stat:
    case VisualKind::score:
    case VisualKind::minimap:
    case VisualKind::inventorySlot:
    case VisualKind::joystick:
        return true;
    default:
        return false;
    }
}

// The literals are parsed at run time: a typo in one compiles and then throws when a node of that
// kind is first added.
Json defaultComponentProps(VisualKind kind) {
    // A fresh value on every call: each new node owns its props.
    switch (kind) {
    case VisualKind::table:
        // Each row has three cells, one for each of the three columns.
        return Json::parse(R"({"columns": ["Nombre", "Estado", "Fecha"], "rows": [
            ["Registro A", "Activo", "2026-11-01"], ["Registro B", "Pendiente", "2026-11-03"],
            ["Registro C", "Activo", "2026-11-05"]]})");
    case VisualKind::formField:
        return Json::parse(R"({"label": "Etiqueta", "placeholder": "Escribe aquí…"})");
    case VisualKind::chartPlaceholder:
        // Five values go with five labels. The values lie between 0 and 1, so they are shares and
        // not absolute amounts.
        return Json::parse(R"({"chart": "bar", "series": [0.4, 0.7, 0.55, 0.9, 0.65],
            "labels": ["L", "M", "X", "J", "V"]})");
    case VisualKind::avatar:
        return Json::parse(R"({"initials": "VJ"})");
    case VisualKind::badge:
        return Json::parse(R"({"label": "Activo", "tone": "success"})");
    case VisualKind::progress:
        return Json::parse(R"({"value": 60, "max": 100})");
    case VisualKind::healthBar:
        // The numbers fit together: 150 over 5 segments is 30 each, so 120 comes to four full
        // segments, or 80 percent.
        return Json::parse(R"({"value": 120, "max": 150, "segments": 5})");
    case VisualKind::pagination:
        // Current is 1 here while the active entry of tabs and sidebar is 0: pages are counted
        // from one, entries from zero.
        return Json::parse(R"({"pages": 5, "current": 1})");
    case VisualKind::breadcrumb:
        return Json::parse(R"({"items": ["Inicio", "Sección", "Detalle"]})");
    case VisualKind::stat:
        // The value is text and not a number, so its digit grouping is part of the string; the
        // same goes for the score.
        return Json::parse(R"({"label": "Total", "value": "1 284", "delta": "+12%"})");
    case VisualKind::score:
        return Json::parse(R"({"label": "Puntuación", "value": "2 450"})");
    case VisualKind::minimap:
        // Positions are fractions of the map, so they hold at any node size. The first entity sits
        // in the middle at 0.5, 0.5.
        return Json::parse(R"({"entities": [{"x": 0.5, "y": 0.5, "tone": "primary"},
            {"x": 0.3, "y": 0.35, "tone": "danger"}, {"x": 0.72, "y": 0.66, "tone": "danger"}]})");
    case VisualKind::inventorySlot:
        return Json::parse(R"({"count": 3, "rarity": "info"})");
    case VisualKind::joystick:
        return Json::parse(R"({"dx": 0.3, "dy": -0.2})");
    case VisualKind::tabs:
        return Json::parse(R"({"tabs": ["General", "Detalle", "Historial"], "active": 0})");
    case VisualKind::list:
        return Json::parse(R"({"items": ["Elemento 1", "Elemento 2", "Elemento 3"]})");
    case VisualKind::navbar:
        return Json::parse(R"({"brand": "Marca", "items": ["Inicio", "Catálogo", "Contacto"]})");
    case VisualKind::modal:
        return Json::parse(R"({"title": "Título del modal"})");
    case VisualKind::toolbar:
        // These are English keywords, not sample text in Spanish like the entries of the navbar or
        // sidebar.
        return Json::parse(R"({"actions": ["add", "edit", "delete", "search"]})");
    case VisualKind::sidebar:
        return Json::parse(R"({"items": ["Inicio", "Catálogo", "Ajustes"], "active": 0})");
    default:
        // The other twelve kinds start with an empty object, not null, so members can be added to
        // it directly.
        return Json::object();
    }
}

// Width comes first, then height: the navbar is wide at 720 by 56, the sidebar tall at 208 by 400.
// The numbers have the same unit as the layout's w and h.
std::pair<double, double> defaultComponentSize(VisualKind kind) {
    switch (kind) {
    case VisualKind::table:
        return {520, 220};
    case VisualKind::formField:
        return {260, 62};
    case VisualKind::chartPlaceholder:
        return {320, 200};
    case VisualKind::avatar:
        return {44, 44};
    case VisualKind::badge:
        return {90, 24};
    case VisualKind::progress:
        return {240, 16};
    case VisualKind::healthBar:
        return {220, 18};
    case VisualKind::pagination:
        return {260, 30};
    case VisualKind::breadcrumb:
        return {260, 20};
    case VisualKind::stat:
        return {180, 84};
    case VisualKind::score:
        return {160, 64};
    case VisualKind::minimap:
        return {140, 140};
    case VisualKind::inventorySlot:
        return {56, 56};
    case VisualKind::joystick:
        return {120, 120};
    case VisualKind::tabs:
        return {360, 120};
    case VisualKind::list:
        return {280, 160};
    case VisualKind::navbar:
        return {720, 56};
    case VisualKind::modal:
        return {420, 300};
    case VisualKind::toolbar:
        return {320, 44};
    case VisualKind::sidebar:
        return {208, 400};
    // The one kind with its own size but no starting props.
    case VisualKind::card:
        return {280, 180};
    default:
        // Covers the eleven kinds left, from text and button to frame and screen. The fresh root
        // screen of a MockupDoc does not use this: it takes the viewport's size.
        return {220, 40};
    }
}

}  // namespace vx::app::mockup
