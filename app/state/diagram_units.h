// Numbers of the diagrams editor and canvas: typed coordinates, their shown
// form and screen pixels in diagram units.
#pragma once

#include <QString>

#include "common/wire_enum.h"

namespace vx::app {

// A typed coordinate: trimmed, "," read as ".", 0 when it does not read as a
// finite number ("12,5" is 12.5).
double _coordValue(const QString& text);
// A stored coordinate as shown: 0 when not a number, a whole number without
// decimals (40), otherwise one decimal (12.34 shows "12.3").
QString coordText(const Json& value);
// A distance in screen pixels at zoom `scale`, in diagram units (10 px at 0.5
// is 20 units).
double pxToUnits(double px, double scale);

}  // namespace vx::app
