// The declarations a record or enum gives the framework: Record, Enum, the
// field makers (required, optional, defaulted) and the expecting texts.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/json.h"

namespace vx::json {

// ---------------------------------------------------------------------------
// Declarations

template <class T>
struct Record {};  // specialise with `name` and `fields`

template <class E>
struct EnumName {
    std::string_view name;
    E value;
};

template <class E>
struct Enum {};  // specialise with `names`: a std::array of EnumName<E> in documented order

template <class T>
concept IsRecord = requires {
    Record<T>::name;
    Record<T>::fields;
};

template <class E>
concept IsEnum = std::is_enum_v<E> && requires {
    Enum<E>::names;
};

enum class Presence { Required, Optional, Default };

struct NoDefault {};

// C: the codec of the field when it is not its member type's own (void).
template <class R, class M, class D = NoDefault, class C = void>
struct Field {
    std::string_view key;
    M R::*member;
    Presence presence;
    D default_value{};
};

template <class R, class M>
constexpr Field<R, M> required(std::string_view key, M R::*member) {
    return {key, member, Presence::Required, {}};
}

template <class R, class M>
constexpr Field<R, M> optional(std::string_view key, M R::*member) {
    return {key, member, Presence::Optional, {}};
}

template <class R, class M>
constexpr Field<R, M> defaulted(std::string_view key, M R::*member) {
    return {key, member, Presence::Default, {}};
}

// `value` is assigned to the member, or called when it is a function.
template <class R, class M, class D>
constexpr Field<R, M, D> defaulted(std::string_view key, M R::*member, D value) {
    return {key, member, Presence::Default, value};
}

// The same with a codec of the field's own, for a member whose type reads
// more than one way (a free value that must be an object, say):
//   required<ObjectCodec>("properties", &Node::properties)
template <class C, class R, class M>
constexpr Field<R, M, NoDefault, C> required(std::string_view key, M R::*member) {
    return {key, member, Presence::Required, {}};
}

template <class C, class R, class M>
constexpr Field<R, M, NoDefault, C> optional(std::string_view key, M R::*member) {
    return {key, member, Presence::Optional, {}};
}

template <class C, class R, class M>
constexpr Field<R, M, NoDefault, C> defaulted(std::string_view key, M R::*member) {
    return {key, member, Presence::Default, {}};
}

// An expecting text, put together only when a message needs it.
struct Expected {
    std::string_view head;
    std::string_view name = {};
    std::string text() const {
        std::string out(head);
        out += name;
        return out;
    }
};

template <class T, class = void>
struct Codec;

// Compact text with every object's members in ascending byte order of their
// keys: the bytes of write_compact_sorted(C::to_value(v)), written without the
// value. A codec without its own write_sorted goes through its value.
template <class C, class T>
void write_sorted_with(std::string& out, const T& v);

// The key of field I of record R quoted with its colon and a comma before
// it, as the text writer's quoted_key takes it; made once, when compiled. A
// record's keys need no escape.
template <class R, std::size_t I>
struct QuotedFieldKey {
    static constexpr std::string_view key = std::get<I>(Record<R>::fields).key;
    static_assert(is_plain_text(key), "a record key that needs an escape");
    static constexpr std::array<char, key.size() + 4> bytes = [] {
        std::array<char, key.size() + 4> quoted{};
        quoted[0] = ',';
        quoted[1] = '"';
        for (std::size_t i = 0; i < key.size(); ++i)
            quoted[i + 2] = key[i];
        quoted[key.size() + 2] = '"';
        quoted[key.size() + 3] = ':';
        return quoted;
    }();
    static constexpr std::string_view text{bytes.data(), bytes.size()};
};

template <class F>
struct FieldCodecOf;
template <class R, class M, class D, class C>
struct FieldCodecOf<Field<R, M, D, C>> {
    using type = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
};
// The codec that reads and writes a field.
template <class F>
using field_codec = typename FieldCodecOf<std::remove_cvref_t<F>>::type;

}  // namespace vx::json
