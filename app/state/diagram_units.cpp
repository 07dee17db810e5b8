/*
 * Turns typed and stored coordinates into finite numbers and text, and screen distances into
 * diagram units.
 */
#include "state/diagram_units.h"

#include <cmath>

namespace vx::app {

double _coordValue(const QString& text) {
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString coordText(const Json& value) {
    const double v = value.is_number() ? value.get<double>() : 0.0;
    if (!std::isfinite(v)) return QStringLiteral("0");
    if (v == std::trunc(v)) return QString::number(v, 'f', 0);
    return QString::number(v, 'f', 1);
}

double pxToUnits(double px, double scale) {
    // Without a positive scale the distance passes unchanged.
    return scale > 0 ? px / scale : px;
}

}  // namespace vx::app
