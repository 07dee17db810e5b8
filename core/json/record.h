// Records over the JSON layer: a record declares its fields once and gets from
// that declaration its readers (from a Value and straight from text, object by
// key or array by position) and its writers (Value, compact and pretty text in
// declaration order, and the reply text in key order), with the exact reading
// messages.
//
//   struct Position { double x = 0; double y = 0; };
//   struct Node {
//       std::string id;
//       std::optional<std::string> label;
//       Position position;
//       std::vector<std::string> tags;
//   };
//   namespace vx::json {
//   template <> struct Record<Position> {
//       static constexpr std::string_view name = "Position";
//       static constexpr auto fields = std::tuple{required("x", &Position::x), required("y", &Position::y)};
//   };
//   template <> struct Record<Node> {
//       static constexpr std::string_view name = "Node";
//       static constexpr auto fields =
//           std::tuple{required("id", &Node::id), optional("label", &Node::label),
//                      required("position", &Node::position), defaulted("tags", &Node::tags)};
//   };
//   }  // namespace vx::json
//
//   Node a = vx::json::from_value<Node>(payload["node"]);   // messages without position
//   Node b = vx::json::from_text<Node>(stored_text);        // " at line L column C"
//   Value v = vx::json::to_value(a);                        // sorted keys (replies)
//   std::string s = vx::json::to_compact(a);                // declaration order (stored)
//   std::string p = vx::json::to_pretty(a);                 // indented, declaration order
//   vx::json::write_sorted(out, a);                         // write_compact_sorted(to_value(a))
//
// Presence of a field:
//   required   object: absent -> "missing field `k`"; array: too short -> "invalid length".
//   optional   object: absent -> left as initialised (std::nullopt); array: too short -> "invalid length".
//   defaulted  absent in both forms -> the given default, or left as initialised
//              by the record's own member initialiser when no default is given.
//   The array form's length message is "invalid length {i}, expected struct X with {N} elements",
//   i being the index of the first such member not given, N the number of fields.
//
// Field kinds come from Codec<T>: std::string, bool, the integer types ("i64",
// "u32", ...), double ("f64", integers accepted), std::vector<T>, std::optional<T>
// (null or absent -> nullopt), Value (any JSON; repeated keys keep the last),
// records (Record<T>), unit enums (Enum<T>). Any other type, a tagged union for
// instance, gets a Codec<T> specialisation with the same three functions:
//   template <class Src> static void read(Src& src, T& out);  // Src: ValueSource or TextSource
//   static Value to_value(const T& v);
//   static void write(TextWriter& w, const T& v);
// and may add `static void write_sorted(std::string& out, const T& v)`, the
// text of to_value(v) in key order; without it write_sorted goes through the value.
// Readers fill a default-constructed target.
//
// A record whose expecting text is not "struct " + name (a statement kind, say)
// declares `static constexpr std::string_view expecting = "...";` in Record<T>.
#pragma once

#include <string>
#include <string_view>

#include "json/codec.h"
#include "json/fields.h"
#include "json/json.h"
#include "json/repeats.h"
#include "json/source.h"
#include "json/text_reader.h"
#include "json/text_writer.h"

namespace vx::json {

// ---------------------------------------------------------------------------
// Entry points

// From a parsed value (a payload member): messages carry no position.
template <class T>
T from_value(const Value& value) {
    T out{};
    ValueSource source(value);
    Codec<T>::read(source, out);
    return out;
}

// From a member of the running request's payload: as from_value, and a key
// the request repeated inside a record is refused with "duplicate field `k`"
// (json/repeats.h).
template <class T>
T from_request_value(const Value& value) {
    T out{};
    ValueSource source(value, SurplusRule::FewerElementsInArray, active_repeated_keys());
    Codec<T>::read(source, out);
    return out;
}

// Reads one T at the reader's position (blanks first); for composing readers
// of a stored text.
template <class T>
void read_text(TextReader& reader, T& out) {
    TextSource source(reader);
    try {
        Codec<T>::read(source, out);
    } catch (const DecodeError& error) {
        if (error.has_position()) throw;
        throw reader.error_here(error.message());
    }
}

// The same, returning the value read.
template <class T>
T read_text(TextReader& reader) {
    T out{};
    read_text(reader, out);
    return out;
}

// From stored text: exactly one value with blanks around it; a record's key
// met twice is refused; messages end with " at line L column C".
template <class T>
T from_text(std::string_view text) {
    TextReader reader(text);
    T out{};
    read_text(reader, out);
    reader.end();
    return out;
}

template <class T>
Value to_value(const T& value) {
    return Codec<T>::to_value(value);
}

template <class C, class T>
void write_sorted_with(std::string& out, const T& v) {
    if constexpr (requires { C::write_sorted(out, v); }) {
        C::write_sorted(out, v);
    } else {
        write_compact_sorted(out, C::to_value(v));
    }
}

// The reply text of a value: what write_compact_sorted(to_value(value)) gives.
template <class T>
void write_sorted(std::string& out, const T& value) {
    write_sorted_with<Codec<T>>(out, value);
}

// With NonFinite::Refuse a real that is not finite throws EncodeError
// (free values are written as they stand).
template <class T>
void write_compact(std::string& out, const T& value, NonFinite non_finite = NonFinite::WriteNull) {
    TextWriter writer(out, TextWriter::Layout::Compact, 0, non_finite);
    Codec<T>::write(writer, value);
}

template <class T>
std::string to_compact(const T& value) {
    std::string out;
    write_compact(out, value);
    return out;
}

// depth: the indent level of the value itself.
template <class T>
void write_pretty(std::string& out, const T& value, int depth = 0) {
    TextWriter writer(out, TextWriter::Layout::Pretty, depth);
    Codec<T>::write(writer, value);
}

template <class T>
std::string to_pretty(const T& value) {
    std::string out;
    write_pretty(out, value);
    return out;
}

}  // namespace vx::json
