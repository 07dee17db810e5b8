// Texts typed into the editor's panels read as JSON values: property values
// of the inspector and scenario inputs of the simulation console.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "common/wire_enum.h"

namespace vx::app {

// A finite number written as a decimal integer with optional sign, a "0x"
// hexadecimal integer or a decimal number with fraction or exponent; integers
// stay integers. None for anything else ("NaN" and "Infinity" included).
std::optional<Json> readFiniteNumber(const QString& trimmed);

// A property value as typed: the empty text, true or false, a number, a JSON
// list or map; otherwise the text exactly as typed.
Json _parseProp(const QString& text);
// What a property's field shows: nothing for null, a text as it is, any other
// value as compact JSON.
QString _propToString(const Json& value);

// A scenario input as typed: the empty text, a boolean (Spanish or English
// words), a number, a JSON list or map; otherwise the trimmed text.
Json _parseInputValue(const QString& text);

// Pieces between the separators, trimmed, empty ones dropped.
QStringList splitTrimmed(const QString& text, QChar separator);

}  // namespace vx::app
