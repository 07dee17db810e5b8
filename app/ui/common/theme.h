// The colours of the dark theme, by role, and the few shared sizes.
#pragma once

#include <QColor>
#include <QString>

namespace vx::app::theme {

inline const QColor kBackground{0x16, 0x18, 0x1D};  // window background, input fill
inline const QColor kPanel{0x1E, 0x21, 0x28};       // panels, rail, pipeline bar, dialogs
inline const QColor kRaised{0x25, 0x29, 0x32};      // menus, update and tour dialogs, language button
inline const QColor kTooltip{0x2D, 0x32, 0x3C};
inline const QColor kDivider{0x31, 0x36, 0x41};       // dividers and quiet borders
inline const QColor kStrongBorder{0x3D, 0x43, 0x4F};  // buttons, dialogs, menus
inline const QColor kText{0xE6, 0xE8, 0xEC};
inline const QColor kSecondaryText{0x9A, 0xA3, 0xAF};
inline const QColor kFaintText{0x6B, 0x72, 0x80};
inline const QColor kAccent{0x2D, 0xD4, 0xBF};
inline const QColor kOnAccent{0x06, 0x25, 0x1F};
inline const QColor kSecondary{0x8B, 0x5C, 0xF6};
inline const QColor kError{0xEF, 0x53, 0x50};
inline const QColor kAmber{0xF5, 0xB8, 0x4C};

inline constexpr int kDialogRadius = 14;
inline constexpr int kMenuRadius = 10;
inline constexpr int kTooltipRadius = 6;

inline QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// "#RRGGBB" for style sheets.
inline QString css(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

// "rgba(r, g, b, a)" for style sheets, the alpha with two decimals.
inline QString rgba(const QColor& colour, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(alpha, 0, 'f', 2);
}

}  // namespace vx::app::theme
