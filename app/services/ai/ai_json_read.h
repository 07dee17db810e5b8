// Lenient readers for values in provider replies and in the stored ledger:
// a value of the wrong shape reads as absent, never as an error, and no
// input reaches an undefined conversion.
#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <optional>

#include "common/wire_enum.h"  // Json

namespace vx::app {

// The JSON text parsed, or none when it is not JSON or nests deeper than
// 128 levels (a reply is never that deep; the limit bounds the memory a
// hostile body can take).
std::optional<Json> parseJson(const QByteArray& text);
// The same reading for text whose failure is shown: FormatError with the
// parser's message (a stored plan file read back, for one).
Json parseJsonText(const QByteArray& text);

// The member at the end of `path` inside nested objects; null when a step is
// missing or not an object.
const Json* jsonAt(const Json& value, std::initializer_list<const char*> path);

// An integer unchanged, any other number truncated toward zero, a text that
// is a decimal integer; absent otherwise and when it does not fit 64 bits.
std::optional<qint64> readInteger(const Json* value);

// A finite number unchanged, a trimmed text that is a decimal number; absent
// otherwise.
std::optional<double> readNumber(const Json* value);

// The member as text when it is a string.
std::optional<QString> readText(const Json* value);

// a + b, held at the ends of the 64-bit range instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b);

}  // namespace vx::app
