/*
 * Builds a fixed sign-in screen as a tree of nodes and stores it for a project on request. Small
 * helpers turn literal boxes, looks and texts into nodes; the card is filled first and then moved
 * under the screen node. Seeding looks for a mockup with the sample's name and creates one only
 * when none is found, so the document's name and the lookup must stay the same.
 */
#include "domain/mockup/mockup_seed.h"

#include <optional>
#include <string>
#include <utility>

#include "domain/project/project_store.h"

namespace vx {

namespace {

constexpr const char* kLoginName = "Inicio de sesión";

// Filled by position as x, y, width, height. For nodes below the root, x and y count from the
// parent's corner.
struct Box {
    double x, y, w, h;
};

// Filled by position: fill, border colour, border width, radius. An empty optional leaves that
// colour unset.
struct Look {
    std::optional<std::string> fill;
    std::optional<std::string> border;
    double border_width = 0.0;
    double radius = 0.0;
};

// Sets identity, box and look only; the layout mode, children and remaining style fields keep
// their defaults.
VisualNode node(const char* id, VisualKind kind, const char* name, Box box, Look look = {}) {
    VisualNode out;
    out.id = id;
    out.kind = kind;
    out.name = name;
    out.layout.x = box.x;
    out.layout.y = box.y;
    out.layout.w = box.w;
    out.layout.h = box.h;
    out.style.fill = std::move(look.fill);
    out.style.border = std::move(look.border);
    out.style.border_width = look.border_width;
    out.style.radius = look.radius;
    return out;
}

VisualNode with_text(VisualNode out, const char* value, const char* color, double size,
                     std::uint16_t weight) {
    MockupText text;
    text.value = value;
    text.color = color;
    text.size = size;
    text.weight = weight;
    out.text = std::move(text);
    return out;
}

}  // namespace

MockupDoc login_mockup_document() {
    // Centred in the 960 by 600 screen: (960 - 360) / 2 = 300 and (600 - 408) / 2 = 96. Its
    // children are 296 wide at x 32, which leaves 32 on the right as well.
    VisualNode panel = node("v-panel", VisualKind::Panel, "Tarjeta de acceso", {300, 96, 360, 408},
                            {"#1E2128", "#313641", 1, 16});
    panel.children.push_back(with_text(node("v-title", VisualKind::Text, "Título", {32, 32, 296, 34}),
                                       "Bienvenido a Vermilux", "#E6E8EC", 22, 700));
    panel.children.push_back(with_text(node("v-subtitle", VisualKind::Text, "Subtítulo", {32, 70, 296, 22}),
                                       "Inicia sesión para continuar", "#9AA3AF", 13, 400));
    panel.children.push_back(
        with_text(node("v-label-email", VisualKind::Text, "Etiqueta correo", {32, 116, 296, 18}),
                  "Correo electrónico", "#9AA3AF", 12, 600));
    panel.children.push_back(node("v-input-email", VisualKind::Input, "Campo correo", {32, 138, 296, 42},
                                  {"#16181D", "#3D434F", 1, 8}));
    panel.children.push_back(
        with_text(node("v-label-pass", VisualKind::Text, "Etiqueta contraseña", {32, 196, 296, 18}),
                  "Contraseña", "#9AA3AF", 12, 600));
    panel.children.push_back(node("v-input-pass", VisualKind::Input, "Campo contraseña", {32, 218, 296, 42},
                                  {"#16181D", "#3D434F", 1, 8}));
    panel.children.push_back(with_text(node("v-button", VisualKind::Button, "Botón entrar",
                                            {32, 282, 296, 44}, {"#2DD4BF", std::nullopt, 0, 8}),
                                       "Entrar", "#06251F", 14, 700));
    panel.children.push_back(
        with_text(node("v-link", VisualKind::Link, "Enlace recuperación", {32, 342, 296, 20}),
                  "¿Olvidaste tu contraseña?", "#3E7CA6", 11.5, 500));

    MockupDoc doc;
    // This becomes the row's name, which the seeding query matches. With another name here, each
    // call would store one more sample.
    doc.name = kLoginName;
    doc.root =
        node("v-screen", VisualKind::Screen, kLoginName, {0, 0, 960, 600}, {"#16181D", std::nullopt, 0, 0});
    doc.root.children.push_back(std::move(panel));
    return doc;
}

SeededMockup seed_login_mockup(Storage& storage, std::string_view project_id) {
    if (!project_id.empty()) load_project(storage, project_id);
    const auto existing = storage.query_optional(
        "SELECT id FROM mockups WHERE project_id=?1 AND name=?2 ORDER BY created_at LIMIT 1",
        [](const Row& row) { return row.text(0); }, project_id, kLoginName);
    // An existing mockup comes back as it is stored now, with the edits made to it since.
    if (existing) return {get_mockup(storage, *existing), false};
    // Passes no callback, so seeding runs no prompt-project linking. The sample goes through the
    // same validation as other new mockups; repeating a node id in it would make seeding fail.
    return {create_mockup(storage, project_id, "", login_mockup_document()), true};
}

}  // namespace vx
