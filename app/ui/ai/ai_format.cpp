/*
 * Turns token counts, costs and prices into display text; the functions share no state and depend
 * on neither locale nor interface language.
 */
#include "ui/ai/ai_format.h"

#include <cmath>

namespace vx::app {

QString formatTokens(qint64 value) {
    // Digits of the magnitude, as unsigned so the lowest value has one too.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    const QString digits = QString::number(magnitude);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // The digits left decide the comma: 1234567 gets one at i = 1 and i = 4, with 6 and 3
        // left; i > 0 keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += QLatin1Char(',');
        grouped += digits[i];
    }
    return value < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString formatCost(double cost) {
    // Written as a negation so that NaN also gives the dash.
    if (!(cost > 0)) return QStringLiteral("—");
    return QLatin1Char('$') + QString::number(cost, 'f', 4);
}

QString compactNumber(qint64 value) {
    if (value > 999'999) return QString::number(static_cast<double>(value) / 1e6, 'f', 1) + QLatin1Char('M');
    if (value < 1000) return QString::number(value);
    return QString::number(std::llround(static_cast<double>(value) / 1e3)) + QLatin1Char('k');
}

QString formatPrice(double price) {
    // The 1e15 bound keeps the cast to qint64 in range; infinities and NaN go to the last line.
    if (std::isfinite(price) && price == std::trunc(price) && std::fabs(price) < 1e15)
        return QString::number(static_cast<qint64>(price));
    return QString::number(price, 'f', 2);
}

}  // namespace vx::app
