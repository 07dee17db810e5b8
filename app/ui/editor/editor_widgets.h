// The small builders and texts that the editor's bars, banners and issues
// sheet share.
#pragma once

#include <QColor>
#include <QString>

#include "l10n/app_localizations.h"
#include "ui/common/theme.h"

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace vx::app {

inline constexpr Text kSaved{"Saved", "Guardado"};
inline constexpr Text kNewBlueprint{"New Blueprint", "Nuevo Blueprint"};
inline constexpr Text kResolveModel{"Resolve the model", "Resolver el modelo"};

inline const QColor kSuccess{0x4A, 0xDE, 0x80};

using theme::rgba;

// Style sheets are only re-applied when they change: re-polishing on every
// notification (a node drag notifies per mouse move) would be slow.
void setSheet(QWidget* widget, const QString& sheet);
void setTextIfChanged(QLabel* label, const QString& text);

QToolButton* iconButton(const char* objectName, QWidget* parent);
QPushButton* textButton(const char* objectName, const char* role, QWidget* parent);
// A picture that lets the pointer through.
QLabel* iconLabel(QWidget* parent);
QLabel* textLabel(const char* objectName, QWidget* parent);

}  // namespace vx::app
