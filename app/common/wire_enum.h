// Wire enums: each value carries the text that travels in JSON. A traits
// specialisation lists the values in declaration order and says what an
// unknown text gives (a format error or a default value).
#pragma once

#include <QString>
#include <array>
#include <nlohmann/json.hpp>

namespace vx::app {

using Json = nlohmann::ordered_json;

template <class E>
struct WireEntry {
    E value;
    const char* name;
    const char* wire;
};

template <class E>
struct WireEnumTraits;

// The first value, in declaration order, whose wire text equals `text` exactly.
template <class E>
E fromWire(const QString& text) {
    for (const auto& entry : WireEnumTraits<E>::entries) {
        if (text == QLatin1String(entry.wire)) return entry.value;
    }
    return WireEnumTraits<E>::unknown(text);
}

template <class E>
QString wireValue(E value) {
    for (const auto& entry : WireEnumTraits<E>::entries) {
        if (entry.value == value) return QString::fromLatin1(entry.wire);
    }
    return {};
}

// "Enum.value", as in "ConnectionKind.dataFlow".
template <class E>
QString toString(E value) {
    for (const auto& entry : WireEnumTraits<E>::entries) {
        if (entry.value == value) {
            return QString::fromLatin1(WireEnumTraits<E>::typeName) + QLatin1Char('.') +
                   QString::fromLatin1(entry.name);
        }
    }
    return {};
}

}  // namespace vx::app
