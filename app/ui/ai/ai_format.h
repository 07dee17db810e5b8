// How the AI screens write token counts, context windows and prices; the
// same in both languages.
#pragma once

#include <QString>
#include <optional>

namespace vx::app {

// Decimal with "," between groups of three digits: 1234567 gives 1,234,567.
QString formatTokens(qint64 value);

// "—" for 0 or less, else "$" and four decimals.
QString formatCost(double cost);

// 1,048,576 gives 1.0M, 131,072 gives 131k, values below 1,000 stay.
QString compactNumber(qint64 value);

// A whole number without decimals, any other with two: 2 gives 2, 0.4 gives 0.40.
QString formatPrice(double price);

}  // namespace vx::app
