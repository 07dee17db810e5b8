/*
 * Turns typed text into JSON by trying one reading after another: empty, boolean, number,
 * bracketed JSON, and plain text when none of them fits. The number and bracket readers report a
 * miss as none, which lets the next reading have its turn. _propToString goes back from a value to
 * the text of a field.
 */
#include "ui/editor/inspector/typed_values.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "common/json_parse.h"
#include "common/json_reader.h"

namespace vx::app {
namespace {

// A JSON list or map when the whole text is one; none otherwise.
std::optional<Json> readBracketed(const QString& t) {
    const bool list = t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
    const bool map = t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'));
    if (!list && !map) return std::nullopt;
    const QByteArray bytes = t.toUtf8();
    Json value = parseOrderedJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), false);
    // Brackets alone do not make JSON: "[draft]" is discarded here and ends up as plain text.
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Json> readFiniteNumber(const QString& t) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^([+-]?)0[xX]([0-9a-fA-F]+)$"));
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (integer.match(t).hasMatch()) {
        bool ok = false;
        const qint64 signedValue = t.toLongLong(&ok);
        if (ok) return Json(signedValue);
        const quint64 unsignedValue = t.toULongLong(&ok);
        if (ok) return Json(unsignedValue);
        // Too long for 64 bits: the nearest floating-point number.
    } else if (const QRegularExpressionMatch m = hex.match(t); m.hasMatch()) {
        bool ok = false;
        // The sign is matched apart, so the magnitude is not negative and negating it cannot
        // overflow: "-0x10" gives -16. A magnitude above 0x7fffffffffffffff gives none, with no
        // fallback to floating point.
        const qint64 magnitude = m.captured(2).toLongLong(&ok, 16);
        if (!ok) return std::nullopt;
        return Json(m.captured(1) == QLatin1String("-") ? -magnitude : magnitude);
    } else if (!decimal.match(t).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    // "1e999" matches the decimal pattern but exceeds the range of a double, so it is refused
    // here.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return Json(value);
}

Json _parseProp(const QString& s) {
    const QString t = s.trimmed();
    if (t.isEmpty()) return Json(std::string());
    if (t == QLatin1String("true")) return Json(true);
    if (t == QLatin1String("false")) return Json(false);
    if (std::optional<Json> number = readFiniteNumber(t)) return *number;
    if (std::optional<Json> value = readBracketed(t)) return *value;
    return Json(toStdString(s));
}

QString _propToString(const Json& value) {
    if (value.is_null()) return {};
    // dump() would put quotes and escapes around a string, so strings go out raw; the text 5 and
    // the number 5 therefore look alike in the field.
    if (value.is_string()) return toQString(value.get<std::string>());
    return toQString(value.dump());
}

Json _parseInputValue(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Json(std::string());
    if (t == QLatin1String("verdadero") || t == QLatin1String("true")) return Json(true);
    if (t == QLatin1String("falso") || t == QLatin1String("false")) return Json(false);
    if (std::optional<Json> number = readFiniteNumber(t)) return *number;
    if (std::optional<Json> value = readBracketed(t)) return *value;
    return Json(toStdString(t));
}

QStringList splitTrimmed(const QString& text, QChar separator) {
    QStringList pieces;
    for (const QString& piece : text.split(separator)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) pieces.append(trimmed);
    }
    return pieces;
}

}  // namespace vx::app
