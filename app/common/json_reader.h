// Readers for the members of decoded JSON objects, one per reading rule of the
// model classes. A wrong type or a missing required key raises TypeError.
// Every reader of a JSON member lives here, the lenient ones of the screens and
// states too: a new rule is added here, not copied beside its first user.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

#include "common/core_exception.h"
#include "common/wire_enum.h"

namespace vx::app {

QString toQString(const std::string& text);
std::string toStdString(const QString& text);
// The text, or JSON null when there is none.
Json textOrNull(const std::optional<QString>& text);

namespace read {

// The member under `key`, or null when the object lacks it.
const Json* find(const Json& object, std::string_view key);
// Absent or JSON null.
bool isMissing(const Json* value);

[[noreturn]] void fail(std::string_view key, const char* expected);
[[noreturn]] void failMissing(std::string_view key);
// `value` must be a JSON object; `what` names it in the message.
void requireObject(const Json& value, std::string_view what);
void requireArray(const Json& value, std::string_view what);

// Any JSON number, truncated toward zero.
qint64 truncatedInteger(const Json& value, std::string_view key);

// The member under `key`, or JSON null when `map` is not an object or lacks it.
const Json& member(const Json& map, std::string_view key);

// A value as shown: a text as it is, nothing for absent or JSON null, any
// other value as its JSON text. Never fails.
QString textOf(const Json* value);
QString textOf(const Json& value);
// The member under `key` as shown, or `fallback` when `map` is not an object
// or the member is absent or null.
QString textOf(const Json& map, std::string_view key, const QString& fallback = QString());
QString textOf(const Json* map, std::string_view key, const QString& fallback = QString());
// The member when `map` is an object that holds it and it is not null; null
// otherwise.
const Json* presentMember(const Json& map, std::string_view key);
// The member when `map` is an object and the member is one; null otherwise.
const Json* objectIfObject(const Json& map, std::string_view key);
// The member as a text when `map` is an object and the member is a text; none
// (or the empty text) otherwise. Unlike textOf, another kind is not shown.
std::optional<QString> textIfText(const Json& map, std::string_view key);
QString textOnly(const Json& map, std::string_view key);
// A text as it is, the empty text when absent or null, none for another kind:
// for a caller that refuses the whole value rather than failing on it.
std::optional<QString> emptyOrText(const Json& object, std::string_view key);
// The object items of a list, in order; anything but a list gives none.
QList<const Json*> mapsOf(const Json* list);
// The object items of the list under `key`; none when `map` is not an object
// or the member is not a list.
QList<const Json*> mapsOf(const Json& map, std::string_view key);
// The same, none when `map` is null.
QList<const Json*> mapsOf(const Json* map, std::string_view key);

QString requiredText(const Json& object, std::string_view key);
QString textOrEmpty(const Json& object, std::string_view key);
QString textOr(const Json& object, std::string_view key, const QString& fallback);
std::optional<QString> textOrNone(const Json& object, std::string_view key);

// Any JSON number, held as an integer truncated toward zero.
qint64 requiredNumber(const Json& object, std::string_view key);
qint64 numberOr(const Json& object, std::string_view key, qint64 fallback);
std::optional<qint64> numberOrNone(const Json& object, std::string_view key);
double requiredReal(const Json& object, std::string_view key);
double realOr(const Json& object, std::string_view key, double fallback);
// A JSON integer only (no fraction or exponent in the text).
qint64 integerOr(const Json& object, std::string_view key, qint64 fallback);
std::optional<qint64> integerOrNone(const Json& object, std::string_view key);
qint64 requiredInteger(const Json& object, std::string_view key);

// True only for JSON true.
bool exactlyTrue(const Json& object, std::string_view key);
// False only for JSON false.
bool notFalse(const Json& object, std::string_view key);
bool requiredBool(const Json& object, std::string_view key);
// A boolean, or false when absent or null; any other type fails.
bool boolOrFalse(const Json& object, std::string_view key);

// Milliseconds since the epoch, as a point in time in UTC.
QDateTime requiredTime(const Json& object, std::string_view key);
QDateTime timeFromMillis(qint64 millis);
qint64 millisOf(const QDateTime& time);

const Json& requiredObject(const Json& object, std::string_view key);
// An object, or an empty object when absent or null.
Json objectOrEmpty(const Json& object, std::string_view key);
// An object, or none when absent or null.
std::optional<Json> objectOrNone(const Json& object, std::string_view key);

// An array (required, or empty when absent or null) whose items are all texts.
QStringList requiredTextList(const Json& object, std::string_view key);
QStringList textListOrEmpty(const Json& object, std::string_view key);
// An array, or empty when absent or null (else fails); non-text items skipped.
QStringList filteredTextList(const Json& object, std::string_view key);
// Text items of an array; anything that is not an array gives an empty list.
QStringList lenientTextList(const Json& object, std::string_view key);

enum class ListRule {
    required,         // must be an array; every item an object
    orEmpty,          // array, or empty when absent or null; every item an object
    filteredObjects,  // array, or empty when absent or null; non-objects skipped
    lenient,          // anything but an array is empty; non-objects skipped
};

// The array under `key`, or null for an absent list that the rule allows.
const Json* listUnder(const Json& object, std::string_view key, ListRule rule);

template <class T, class Reader>
QList<T> objectList(const Json& object, std::string_view key, ListRule rule, Reader&& reader) {
    QList<T> result;
    const Json* list = listUnder(object, key, rule);
    if (!list) return result;
    const bool skipOthers = rule == ListRule::filteredObjects || rule == ListRule::lenient;
    for (const Json& item : *list) {
        if (!item.is_object()) {
            if (skipOthers) continue;
            fail(key, "una lista de objetos");
        }
        result.append(reader(item));
    }
    return result;
}

// Every item of a list reply, each required to be an object.
template <class T, class Reader>
QList<T> eachObject(const Json& list, Reader&& reader) {
    requireArray(list, "la respuesta");
    QList<T> result;
    for (const Json& item : list) {
        requireObject(item, "un elemento de la lista");
        result.append(reader(item));
    }
    return result;
}

Json textListToJson(const QStringList& list);

}  // namespace read
}  // namespace vx::app
