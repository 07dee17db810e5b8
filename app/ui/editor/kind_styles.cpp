/*
 * Looks up colours, icons and texts for the two sorts of kind: node kinds by indexing a constant
 * table, connection kinds by a switch. It keeps no state.
 */
#include "ui/editor/kind_styles.h"

#include <array>

namespace vx::app {
namespace {

struct KindStyle {
    QRgb colour;
    const char* icon;
};

// In the order of NodeKind.
constexpr std::array<KindStyle, 12> kKindStyles{{
    {0x8B5CF6, "apps"},
    {0x3E7CA6, "hub"},
    {0x4FA3C7, "account_tree"},
    {0x2DD4BF, "view_module"},
    {0x22D3EE, "widgets"},
    {0xA78BFA, "desktop_windows"},
    {0x38BDF8, "alt_route"},
    {0x4ADE80, "precision_manufacturing"},
    {0xF5B84C, "call_split"},
    {0xF472B6, "login"},
    {0xFB923C, "logout"},
    {0x60A5FA, "storage"},
}};

// The enumerator's value is the row number, with no range check: a kind added or moved in NodeKind
// needs the same change in the table.
const KindStyle& style(NodeKind kind) {
    return kKindStyles[static_cast<std::size_t>(kind)];
}

}  // namespace

QColor kindColor(NodeKind kind) {
    // fromRgb ignores the alpha byte, so the table's 0xRRGGBB values come out opaque.
    return QColor::fromRgb(style(kind).colour);
}

QString kindIconName(NodeKind kind) {
    return QString::fromLatin1(style(kind).icon);
}

QString connectionKindText(ConnectionKind kind) {
    switch (kind) {
    case ConnectionKind::flow:
        return QStringLiteral("flow");
    case ConnectionKind::dataFlow:
        return QStringLiteral("data");
    case ConnectionKind::dependency:
        return QStringLiteral("depends");
    }
    return {};
}

QColor connectionKindColor(ConnectionKind kind) {
    switch (kind) {
    case ConnectionKind::flow:
        return QColor(0x2D, 0xD4, 0xBF);
    case ConnectionKind::dataFlow:
        return QColor(0x60, 0xA5, 0xFA);
    case ConnectionKind::dependency:
        return QColor(0x9A, 0xA3, 0xAF);
    }
    // Reached only by a value outside the enumeration; gives an invalid QColor.
    return {};
}

}  // namespace vx::app
