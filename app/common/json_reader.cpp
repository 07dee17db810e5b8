/*
 * Takes members out of decoded JSON values and turns them into Qt and plain C++ types, with
 * separate readers for the different ways of treating absent, null and wrongly typed members. A
 * reader looks its member up with find, then converts it, hands back a fallback or none, or ends
 * in fail or failMissing, which throw TypeError with the key in the message. Readers that take a
 * `map` first test that it is an object and treat any other value as lacking the key. Pointers and
 * references handed out lead into the caller's JSON (or, from member, to a shared null), so that
 * JSON must outlive them unchanged.
 */
#include "common/json_reader.h"

#include <cmath>
#include <limits>

namespace vx::app {

// The length is passed on, so a text with a NUL character inside is not cut short there.
QString toQString(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(toStdString(*text)) : Json(nullptr);
}

std::string toStdString(const QString& text) {
    // The byte array needs a name of its own: constData() points into it and must stay valid while
    // the string is built.
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

namespace read {
namespace {

QString keyText(std::string_view key) {
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

}  // namespace

// The result points into `object` and no copy is made. A member that holds JSON null is found and
// gives a non-null pointer; use isMissing to treat both cases alike.
const Json* find(const Json& object, std::string_view key) {
    const auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

bool isMissing(const Json* value) {
    return value == nullptr || value->is_null();
}

// Does not return, and callers rely on that: they go on to use the value right after the check
// with no return of their own.
void fail(std::string_view key, const char* expected) {
    throw TypeError(QStringLiteral("Tipo inválido en '%1': se esperaba %2")
                        .arg(keyText(key), QString::fromUtf8(expected)));
}

void failMissing(std::string_view key) {
    throw TypeError(QStringLiteral("Falta el campo '%1'").arg(keyText(key)));
}

void requireObject(const Json& value, std::string_view what) {
    if (!value.is_object()) {
        throw TypeError(QStringLiteral("Tipo inválido: %1 debe ser un objeto JSON").arg(keyText(what)));
    }
}

void requireArray(const Json& value, std::string_view what) {
    if (!value.is_array()) {
        throw TypeError(QStringLiteral("Tipo inválido: %1 debe ser una lista JSON").arg(keyText(what)));
    }
}

qint64 truncatedInteger(const Json& value, std::string_view key) {
    // is_number_integer is true for unsigned values too, so these are excluded here and get their
    // range check below; without that, 9223372036854775808 would turn negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max())) fail(key, "un número representable");
        return qint64(number);
    }
    if (value.is_number_float()) {
        // The range is tested before the cast, since casting a double that does not fit is
        // undefined. The negated form also refuses NaN, for which both comparisons are false.
        const double number = std::trunc(value.get<double>());
        // -2^63 and 2^63 are exact doubles: the range of qint64 is [-2^63, 2^63).
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) {
            fail(key, "un número representable");
        }
        return qint64(number);
    }
    fail(key, "un número");
}

const Json& member(const Json& map, std::string_view key) {
    // Static, so that the reference returned for a missing member stays valid after the call.
    static const Json null;
    const Json* value = map.is_object() ? find(map, key) : nullptr;
    return value ? *value : null;
}

// A text comes back without quotes, while other kinds go through dump: the number 42 gives 42, the
// list [1,2] gives [1,2].
QString textOf(const Json* value) {
    if (isMissing(value)) return QString();
    if (value->is_string()) return toQString(value->get_ref<const std::string&>());
    return toQString(value->dump());
}

QString textOf(const Json& value) {
    return textOf(&value);
}

// The fallback stands in for an absent or null member only; an empty text in the JSON is kept as
// empty.
QString textOf(const Json& map, std::string_view key, const QString& fallback) {
    const Json* value = map.is_object() ? find(map, key) : nullptr;
    return isMissing(value) ? fallback : textOf(value);
}

QString textOf(const Json* map, std::string_view key, const QString& fallback) {
    return map ? textOf(*map, key, fallback) : fallback;
}

const Json* presentMember(const Json& map, std::string_view key) {
    const Json* value = map.is_object() ? find(map, key) : nullptr;
    return isMissing(value) ? nullptr : value;
}

// No isMissing test is needed, as JSON null is not an object and gives a null pointer anyway.
const Json* objectIfObject(const Json& map, std::string_view key) {
    const Json* value = map.is_object() ? find(map, key) : nullptr;
    return value && value->is_object() ? value : nullptr;
}

std::optional<QString> textIfText(const Json& map, std::string_view key) {
    const Json* value = map.is_object() ? find(map, key) : nullptr;
    if (!value || !value->is_string()) return std::nullopt;
    return toQString(value->get_ref<const std::string&>());
}

QString textOnly(const Json& map, std::string_view key) {
    return textIfText(map, key).value_or(QString());
}

// Three outcomes that the caller must tell apart: {"a":"x"} gives x, {} or {"a":null} gives an
// empty text, and {"a":5} gives none.
std::optional<QString> emptyOrText(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (isMissing(value)) return QString();
    if (!value->is_string()) return std::nullopt;
    return toQString(value->get_ref<const std::string&>());
}

// The pointers lead to the items inside `list`, so it must not be a temporary. [{"a":1}, 3, {}]
// gives two pointers, to the first and the last item.
QList<const Json*> mapsOf(const Json* list) {
    QList<const Json*> out;
    if (!list || !list->is_array()) return out;
    for (const Json& item : *list) {
        if (item.is_object()) out.append(&item);
    }
    return out;
}

QList<const Json*> mapsOf(const Json& map, std::string_view key) {
    return mapsOf(map.is_object() ? find(map, key) : nullptr);
}

QList<const Json*> mapsOf(const Json* map, std::string_view key) {
    return map ? mapsOf(*map, key) : QList<const Json*>();
}

// Only an absent key is reported as missing. A member that is JSON null goes on to the type check
// and fails there as not being a text; the other required readers work the same way.
QString requiredText(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) failMissing(key);
    if (!value->is_string()) fail(key, "texto");
    return toQString(value->get_ref<const std::string&>());
}

QString textOrEmpty(const Json& object, std::string_view key) {
    return textOr(object, key, QString());
}

// The fallback covers absent and null, not a wrong type: a number under `key` raises TypeError.
QString textOr(const Json& object, std::string_view key, const QString& fallback) {
    const Json* value = find(object, key);
    if (isMissing(value)) return fallback;
    if (!value->is_string()) fail(key, "texto");
    return toQString(value->get_ref<const std::string&>());
}

std::optional<QString> textOrNone(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (isMissing(value)) return std::nullopt;
    if (!value->is_string()) fail(key, "texto");
    return toQString(value->get_ref<const std::string&>());
}

// JSON null is not caught here but in truncatedInteger, which refuses it as not being a number.
qint64 requiredNumber(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) failMissing(key);
    return truncatedInteger(*value, key);
}

qint64 numberOr(const Json& object, std::string_view key, qint64 fallback) {
    const Json* value = find(object, key);
    if (isMissing(value)) return fallback;
    return truncatedInteger(*value, key);
}

std::optional<qint64> numberOrNone(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (isMissing(value)) return std::nullopt;
    return truncatedInteger(*value, key);
}

// Takes integers as well as fractions and does not truncate; an integer beyond 2^53 may be rounded
// to the nearest double.
double requiredReal(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) failMissing(key);
    if (!value->is_number()) fail(key, "un número");
    return value->get<double>();
}

double realOr(const Json& object, std::string_view key, double fallback) {
    const Json* value = find(object, key);
    if (isMissing(value)) return fallback;
    if (!value->is_number()) fail(key, "un número");
    return value->get<double>();
}

qint64 integerOr(const Json& object, std::string_view key, qint64 fallback) {
    return integerOrNone(object, key).value_or(fallback);
}

// The test is on how the number was stored, not on its value: 3 is accepted, but 3.0 is held as
// floating point and fails. truncatedInteger is still needed for its range check on large unsigned
// values.
std::optional<qint64> integerOrNone(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (isMissing(value)) return std::nullopt;
    if (!value->is_number_integer()) fail(key, "un número entero");
    return truncatedInteger(*value, key);
}

qint64 requiredInteger(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) failMissing(key);
    if (!value->is_number_integer()) fail(key, "un número entero");
    return truncatedInteger(*value, key);
}

// Differs from notFalse for everything but a boolean: for an absent key, null, 1 or "true", this
// gives false and notFalse gives true. Neither raises TypeError for the member's type.
bool exactlyTrue(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

bool notFalse(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    return !(value && value->is_boolean() && !value->get<bool>());
}

bool requiredBool(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) failMissing(key);
    if (!value->is_boolean()) fail(key, "un booleano");
    return value->get<bool>();
}

bool boolOrFalse(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (isMissing(value)) return false;
    if (!value->is_boolean()) fail(key, "un booleano");
    return value->get<bool>();
}

QDateTime requiredTime(const Json& object, std::string_view key) {
    return timeFromMillis(requiredNumber(object, key));
}

QDateTime timeFromMillis(qint64 millis) {
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
}

qint64 millisOf(const QDateTime& time) {
    return time.toMSecsSinceEpoch();
}

// Returns a reference into `object`, unlike objectOrEmpty and objectOrNone, which return copies
// that may outlive it.
const Json& requiredObject(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) failMissing(key);
    if (!value->is_object()) fail(key, "un objeto");
    return *value;
}

// The empty object replaces only an absent or null member; a member of another type has already
// raised TypeError in objectOrNone.
Json objectOrEmpty(const Json& object, std::string_view key) {
    return objectOrNone(object, key).value_or(Json::object());
}

std::optional<Json> objectOrNone(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (isMissing(value)) return std::nullopt;
    if (!value->is_object()) fail(key, "un objeto");
    return *value;
}

namespace {

// One item that is not a text refuses the whole list: ["a", 1] raises TypeError here, while
// textsOnly gives just a. Both expect the caller to have checked that `list` is an array.
QStringList strictTexts(const Json& list, std::string_view key) {
    QStringList result;
    for (const Json& item : list) {
        if (!item.is_string()) fail(key, "una lista de textos");
        result.append(toQString(item.get_ref<const std::string&>()));
    }
    return result;
}

QStringList textsOnly(const Json& list) {
    QStringList result;
    for (const Json& item : list) {
        if (item.is_string()) result.append(toQString(item.get_ref<const std::string&>()));
    }
    return result;
}

}  // namespace

QStringList requiredTextList(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value) failMissing(key);
    if (!value->is_array()) fail(key, "una lista");
    return strictTexts(*value, key);
}

QStringList textListOrEmpty(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (isMissing(value)) return {};
    if (!value->is_array()) fail(key, "una lista");
    return strictTexts(*value, key);
}

// Strict about the member, lenient about its items: "a" in place of the list fails, but ["a", 1]
// gives a. lenientTextList gives an empty list in the first case.
QStringList filteredTextList(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (isMissing(value)) return {};
    if (!value->is_array()) fail(key, "una lista");
    return textsOnly(*value);
}

QStringList lenientTextList(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (!value || !value->is_array()) return {};
    return textsOnly(*value);
}

// Applies the part of the rule that concerns the list itself. The items are not looked at here;
// objectList checks them under the same rule, and takes a null pointer as an empty list.
const Json* listUnder(const Json& object, std::string_view key, ListRule rule) {
    const Json* value = find(object, key);
    switch (rule) {
    case ListRule::required:
        if (!value) failMissing(key);
        break;
    case ListRule::lenient:
        // Returns at once, so that a wrong type never reaches the array check after the switch.
        return value && value->is_array() ? value : nullptr;
    case ListRule::orEmpty:
    case ListRule::filteredObjects:
        if (isMissing(value)) return nullptr;
        break;
    }
    // `value` is not null here: each case above has thrown or returned for an absent member. A
    // JSON null under `required` does get this far and fails as not being a list.
    if (!value->is_array()) fail(key, "una lista");
    return value;
}

Json textListToJson(const QStringList& list) {
    // Starts as an array, so an empty list is written as [] and not as null.
    Json result = Json::array();
    for (const QString& text : list)
        result.push_back(toStdString(text));
    return result;
}

}  // namespace read
}  // namespace vx::app
