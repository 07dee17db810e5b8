// The picture of one node card: shadow, body with the kind's header, the
// container and proposal marks, name, two lines of description and the
// ports. The canvas keeps these pictures between frames.
#pragma once

#include <QStringList>

#include "ui/editor/blueprint_canvas.h"

class QPainter;

namespace vx::app {

class AppLocalizations;

// One card in its own units, its top-left corner at the origin.
void paintCard(QPainter& p, const BlueprintCanvas::Card& card, const AppLocalizations& l10n);
// The same card where its texts would be too small to read: body, header
// tint, border and ports only.
void paintSimpleCard(QPainter& p, const BlueprintCanvas::Card& card);
// The description lines of an expanded card whose text is `width` wide: at
// most two, the second ending in an ellipsis when the text goes on.
QStringList cardDescriptionLines(const QString& description, double width);

}  // namespace vx::app
