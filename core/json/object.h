// Field codecs for free JSON values that must be objects (a node's properties,
// a blueprint's metadata), and for an optional member read by another codec.
// Declared on the field: defaulted<ObjectCodec>("metadata", &Blueprint::metadata).
#pragma once

#include <optional>
#include <string>

#include "json/content.h"
#include "json/record.h"

namespace vx::json {

// A JSON object of any members, kept as a Value (a repeated key keeps its last
// value); any other JSON type is refused with "expected a map".
struct ObjectCodec {
    static void read(const ValueSource& src, Value& out) {
        if (!src.value().is_object()) src.fail_invalid_type({"a map"});
        src.read_value(out);
    }
    static void read(const TextSource& src, Value& out) {
        int c = src.reader().peek_blank();
        if (c != '{') {
            if (c < 0) src.reader().fail_peek("EOF while parsing a value");
            src.fail_invalid_type({"a map"});
        }
        src.read_value(out);
    }
    static void read(const ContentSource& src, Value& out) {
        if (src.content().kind != Content::Kind::Map) src.fail_invalid_type({"a map"});
        src.read_value(out);
    }
    static Value to_value(const Value& v) { return v; }
    static void write(TextWriter& w, const Value& v) { w.value(v); }
    static void write_sorted(std::string& out, const Value& v) { write_compact_sorted(out, v); }
};

// std::optional<T> whose present value goes through the codec C: null or absent
// gives none.
template <class C>
struct OptionalCodec {
    template <class Src, class T>
    static void read(const Src& src, std::optional<T>& out) {
        if (src.read_null()) {
            out.reset();
            return;
        }
        C::read(src, out.emplace());
    }
    template <class T>
    static Value to_value(const std::optional<T>& v) {
        return v ? C::to_value(*v) : Value(nullptr);
    }
    template <class T>
    static void write(TextWriter& w, const std::optional<T>& v) {
        if (v) {
            C::write(w, *v);
        } else {
            w.null();
        }
    }
    template <class T>
    static void write_sorted(std::string& out, const std::optional<T>& v) {
        if (v) {
            write_sorted_with<C>(out, *v);
        } else {
            out += "null";
        }
    }
};

}  // namespace vx::json
