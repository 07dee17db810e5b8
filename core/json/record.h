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
#include "json/text_reader.h"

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

template <class F>
struct FieldCodecOf;
template <class R, class M, class D, class C>
struct FieldCodecOf<Field<R, M, D, C>> {
    using type = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
};
// The codec that reads and writes a field.
template <class F>
using field_codec = typename FieldCodecOf<std::remove_cvref_t<F>>::type;

// ---------------------------------------------------------------------------
// Sources: where a value is read from. Both offer the same operations, so a
// Codec is written once for every source.

// How a fixed-length array with surplus elements is refused.
enum class SurplusRule {
    FewerElementsInArray,  // "invalid length {n}, expected fewer elements in array"
    ElementsInSequence,    // "invalid length {n}, expected {N} elements in sequence"
};

class ValueSource {
public:
    explicit ValueSource(const Value& value, SurplusRule rule = SurplusRule::FewerElementsInArray) noexcept
        : value_(value), rule_(rule) {}

    const Value& value() const noexcept { return value_; }
    ValueSource child(const Value& value) const noexcept { return ValueSource(value, rule_); }

    [[noreturn]] void fail(std::string message) const { throw DecodeError(std::move(message)); }
    [[noreturn]] void fail_invalid_type(const Expected& expected) const {
        fail(invalid_type_message(describe_found(value_), expected.text()));
    }

    void read_string(std::string& out) const {
        if (!value_.is_string()) fail_invalid_type({"a string"});
        out = value_.get_ref<const Value::string_t&>();
    }
    bool read_bool() const {
        if (!value_.is_boolean()) fail_invalid_type({"a boolean"});
        return value_.get<bool>();
    }
    Number read_number(const Expected& expected) const {
        Number n;
        switch (value_.type()) {
        case Value::value_t::number_unsigned:
            n.kind = Number::Kind::Unsigned;
            n.u = value_.get<Value::number_unsigned_t>();
            return n;
        case Value::value_t::number_integer: {
            auto i = value_.get<Value::number_integer_t>();
            // A built value may hold a non-negative signed integer.
            if (i >= 0) {
                n.kind = Number::Kind::Unsigned;
                n.u = static_cast<std::uint64_t>(i);
            } else {
                n.kind = Number::Kind::Signed;
                n.i = i;
            }
            return n;
        }
        case Value::value_t::number_float:
            n.kind = Number::Kind::Real;
            n.d = value_.get<Value::number_float_t>();
            return n;
        default:
            fail_invalid_type(expected);
        }
    }
    // True, and the value taken, when it is null.
    bool read_null() const noexcept { return value_.is_null(); }
    void read_value(Value& out) const { out = value_; }

    class Seq {
    public:
        Seq(const ValueSource& source, const Value::array_t& items) noexcept
            : source_(source), items_(items) {}
        template <class T, class C = Codec<T>>
        bool next_element(T& out) {
            if (index_ == items_.size()) return false;
            ValueSource element = source_.child(items_[index_++]);
            C::read(element, out);
            return true;
        }
        std::size_t size_hint() const noexcept { return items_.size(); }
        std::size_t taken() const noexcept { return index_; }

    private:
        const ValueSource& source_;
        const Value::array_t& items_;
        std::size_t index_ = 0;
    };

    class Map {
    public:
        Map(const ValueSource& source, const Value::object_t& members) noexcept
            : source_(source), it_(members.begin()), end_(members.end()) {}
        bool next_key(std::string_view& key) {
            if (it_ == end_) return false;
            key = it_->first;
            return true;
        }
        template <class T, class C = Codec<T>>
        void next_value(T& out) {
            ValueSource member = source_.child((it_++)->second);
            C::read(member, out);
        }
        void skip_value() { ++it_; }

    private:
        const ValueSource& source_;
        Value::object_t::const_iterator it_;
        Value::object_t::const_iterator end_;
    };

    // A list: visitor.visit_seq(Seq&) takes every element.
    template <class V>
    void read_seq(V&& visitor) const {
        if (!value_.is_array()) fail_invalid_type({"a sequence"});
        read_array(visitor);
    }

    // A record: visit_map for an object, visit_seq for an array.
    template <class V>
    void read_struct(const Expected& expected, V&& visitor) const {
        if (value_.is_object()) {
            Map map(*this, value_.get_ref<const Value::object_t&>());
            visitor.visit_map(map);
        } else if (value_.is_array()) {
            read_array(visitor);
        } else {
            fail_invalid_type(expected);
        }
    }

    // A unit enum: a string, or an object with one key whose value is null.
    // pick(name) judges the name.
    template <class F>
    void read_unit_variant(F&& pick) const {
        if (value_.is_string()) {
            pick(std::string_view(value_.get_ref<const Value::string_t&>()));
            return;
        }
        if (value_.is_object()) {
            const auto& members = value_.get_ref<const Value::object_t&>();
            if (members.size() != 1) fail(invalid_value_message("map", "map with a single key"));
            pick(std::string_view(members.begin()->first));
            const Value& content = members.begin()->second;
            if (!content.is_null()) fail(invalid_type_message(describe_found(content), "unit"));
            return;
        }
        fail_invalid_type({"string or map"});
    }

private:
    template <class V>
    void read_array(V& visitor) const {
        const auto& items = value_.get_ref<const Value::array_t&>();
        Seq seq(*this, items);
        visitor.visit_seq(seq);
        if (seq.taken() < items.size()) {
            if (rule_ == SurplusRule::FewerElementsInArray) {
                fail(invalid_length_message(items.size(), "fewer elements in array"));
            }
            std::string expected = std::to_string(seq.taken());
            expected += seq.taken() == 1 ? " element in sequence" : " elements in sequence";
            fail(invalid_length_message(items.size(), expected));
        }
    }

    const Value& value_;
    SurplusRule rule_;
};

class TextSource {
public:
    // strict_skips: a member no record knows is parsed in full, spending the
    // nesting budget and judging its escapes, as buffered content is; such a
    // reading accepts no text that one through buffered content refuses.
    explicit TextSource(TextReader& reader, bool strict_skips = false) noexcept
        : reader_(reader), strict_skips_(strict_skips) {}

    TextReader& reader() const noexcept { return reader_; }

    // Errors of the value just read stand at the bytes consumed so far.
    [[noreturn]] void fail(std::string message) const { reader_.fail(std::move(message)); }
    [[noreturn]] void fail_invalid_type(const Expected& expected) const {
        reader_.fail_invalid_type(expected.text());
    }

    void read_string(std::string& out) const {
        if (start() != '"') fail_invalid_type({"a string"});
        reader_.eat();
        out.assign(reader_.parse_string());
    }
    bool read_bool() const {
        int c = start();
        if (c == 't') {
            reader_.eat();
            reader_.parse_ident("rue");
            return true;
        }
        if (c == 'f') {
            reader_.eat();
            reader_.parse_ident("alse");
            return false;
        }
        fail_invalid_type({"a boolean"});
    }
    Number read_number(const Expected& expected) const {
        int c = start();
        if (c == '-') {
            reader_.eat();
            return reader_.parse_number(true);
        }
        if (c >= '0' && c <= '9') return reader_.parse_number(false);
        fail_invalid_type(expected);
    }
    bool read_null() const {
        if (reader_.peek_blank() != 'n') return false;
        reader_.eat();
        reader_.parse_ident("ull");
        return true;
    }
    // Spends the budget like any nested value; a repeated key keeps the last.
    void read_value(Value& out) const { reader_.parse_value(out); }

    class Seq {
    public:
        explicit Seq(const TextSource& source) noexcept : source_(source) {}
        template <class T, class C = Codec<T>>
        bool next_element(T& out) {
            if (!source_.reader_.has_next_element(first_)) return false;
            C::read(source_, out);
            return true;
        }
        std::size_t size_hint() const noexcept { return 0; }

    private:
        const TextSource& source_;
        bool first_ = true;
    };

    class Map {
    public:
        explicit Map(const TextSource& source) noexcept : source_(source) {}
        bool next_key(std::string_view& key) {
            if (!source_.reader_.has_next_key(first_)) return false;
            source_.reader_.eat();
            key = source_.reader_.parse_string();
            return true;
        }
        template <class T, class C = Codec<T>>
        void next_value(T& out) {
            source_.reader_.parse_object_colon();
            C::read(source_, out);
        }
        void skip_value() {
            source_.reader_.parse_object_colon();
            if (source_.strict_skips_) {
                Value ignored;
                source_.reader_.parse_value(ignored);
            } else {
                source_.reader_.skip_value();
            }
        }

    private:
        const TextSource& source_;
        bool first_ = true;
    };

    template <class V>
    void read_seq(V&& visitor) const {
        if (start() != '[') fail_invalid_type({"a sequence"});
        read_array(visitor);
    }

    template <class V>
    void read_struct(const Expected& expected, V&& visitor) const {
        int c = start();
        if (c == '[') {
            read_array(visitor);
        } else if (c == '{') {
            reader_.enter();
            reader_.eat();
            Map map(*this);
            try {
                visitor.visit_map(map);
            } catch (const DecodeError& error) {
                if (error.has_position()) throw;
                // A record's own message stands where its closing step leaves
                // the reader.
                if (reader_.peek_blank() == '}') reader_.eat();
                throw reader_.error_here(error.message());
            }
            reader_.leave();
            int end = reader_.peek_blank();
            if (end == '}') {
                reader_.eat();
            } else if (end < 0) {
                reader_.fail_peek("EOF while parsing an object");
            } else {
                reader_.fail_peek(end == ',' ? "trailing comma" : "trailing characters");
            }
        } else {
            fail_invalid_type(expected);
        }
    }

    template <class F>
    void read_unit_variant(F&& pick) const {
        int c = start();
        if (c == '"') {
            reader_.eat();
            pick(reader_.parse_string());
            return;
        }
        if (c != '{') reader_.fail_peek("expected value");
        reader_.enter();
        reader_.eat();
        if (start() != '"') fail_invalid_type({"variant identifier"});
        reader_.eat();
        pick(reader_.parse_string());
        reader_.parse_object_colon();
        if (!read_null()) {
            start();
            fail_invalid_type({"unit"});
        }
        reader_.leave();
        int end = reader_.peek_blank();
        if (end == '}') {
            reader_.eat();
            return;
        }
        reader_.fail(end < 0 ? "EOF while parsing an object" : "expected value");
    }

private:
    // Blanks, then the first byte of a value; the end of the text fails.
    int start() const {
        int c = reader_.peek_blank();
        if (c < 0) reader_.fail_peek("EOF while parsing a value");
        return c;
    }

    template <class V>
    void read_array(V& visitor) const {
        reader_.enter();
        reader_.eat();
        Seq seq(*this);
        try {
            visitor.visit_seq(seq);
        } catch (const DecodeError& error) {
            if (error.has_position()) throw;
            int c = reader_.peek_blank();
            if (c == ']') {
                reader_.eat();
            } else if (c == ',') {
                reader_.eat();
                reader_.peek_blank();
            }
            throw reader_.error_here(error.message());
        }
        reader_.leave();
        reader_.end_fixed_seq();
    }

    TextReader& reader_;
    bool strict_skips_ = false;
};

// ---------------------------------------------------------------------------
// Text writer: compact (stored text) or pretty (exports), declaration order.

class TextWriter {
public:
    enum class Layout { Compact, Pretty };

    // depth: the indent level of the value about to be written (pretty only).
    explicit TextWriter(std::string& out, Layout layout = Layout::Compact, int depth = 0)
        : out_(out), pretty_(layout == Layout::Pretty), depth_(depth) {}

    void null() { out_ += "null"; }
    void boolean(bool value) { out_ += value ? "true" : "false"; }
    void integer(std::int64_t value) { write_integer(out_, value); }
    void unsigned_integer(std::uint64_t value) { write_integer(out_, value); }
    void real(double value) { write_real(out_, value); }
    void string(std::string_view value) { write_string(out_, value); }
    // A value already written as text in this writer's layout.
    void raw(std::string_view text) { out_ += text; }
    // A free value: its objects come out in their own (sorted) order.
    void value(const Value& value) {
        if (pretty_) {
            write_pretty_value(out_, value, depth_);
        } else {
            write_compact_sorted(out_, value);
        }
    }

    void begin_object() { open('{'); }
    void key(std::string_view key) {
        separate();
        write_string(out_, key);
        out_ += pretty_ ? ": " : ":";
    }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void element() { separate(); }
    void end_array() { close(']'); }

private:
    void open(char bracket) {
        out_.push_back(bracket);
        empty_.push_back(true);
        ++depth_;
    }
    void separate() {
        bool first = empty_.back();
        empty_.back() = false;
        if (pretty_) {
            out_ += first ? "\n" : ",\n";
            out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
        } else if (!first) {
            out_.push_back(',');
        }
    }
    void close(char bracket) {
        --depth_;
        bool was_empty = empty_.back();
        empty_.pop_back();
        if (pretty_ && !was_empty) {
            out_.push_back('\n');
            out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
        }
        out_.push_back(bracket);
    }

    std::string& out_;
    bool pretty_;
    int depth_;
    std::vector<bool> empty_;
};

// ---------------------------------------------------------------------------
// Codecs of the field kinds

template <>
struct Codec<std::string> {
    template <class Src>
    static void read(Src& src, std::string& out) {
        src.read_string(out);
    }
    static Value to_value(const std::string& v) { return Value(v); }
    static void write(TextWriter& w, const std::string& v) { w.string(v); }
    static void write_sorted(std::string& out, const std::string& v) { write_string(out, v); }
};

template <>
struct Codec<bool> {
    template <class Src>
    static void read(Src& src, bool& out) {
        out = src.read_bool();
    }
    static Value to_value(bool v) { return Value(v); }
    static void write(TextWriter& w, bool v) { w.boolean(v); }
    static void write_sorted(std::string& out, bool v) { out += v ? "true" : "false"; }
};

template <class I>
constexpr std::string_view integer_name() {
    constexpr bool s = std::is_signed_v<I>;
    switch (sizeof(I)) {
    case 1:
        return s ? "i8" : "u8";
    case 2:
        return s ? "i16" : "u16";
    case 4:
        return s ? "i32" : "u32";
    default:
        return s ? "i64" : "u64";
    }
}

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr std::string_view name = integer_name<I>();

    template <class Src>
    static void read(Src& src, I& out) {
        Number n = src.read_number({name});
        switch (n.kind) {
        case Number::Kind::Unsigned:
            if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
                src.fail(invalid_value_message(describe_number(n), name));
            }
            out = static_cast<I>(n.u);
            return;
        case Number::Kind::Signed:
            if constexpr (std::is_unsigned_v<I>) {
                src.fail(invalid_value_message(describe_number(n), name));
            } else {
                if (n.i < static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
                    src.fail(invalid_value_message(describe_number(n), name));
                }
                out = static_cast<I>(n.i);
            }
            return;
        case Number::Kind::Real:
            break;
        }
        src.fail(invalid_type_message(describe_number(n), name));
    }
    static Value to_value(I v) {
        if constexpr (std::is_signed_v<I>) {
            return Value(static_cast<Value::number_integer_t>(v));
        } else {
            return Value(static_cast<Value::number_unsigned_t>(v));
        }
    }
    static void write(TextWriter& w, I v) {
        if constexpr (std::is_signed_v<I>) {
            w.integer(v);
        } else {
            w.unsigned_integer(v);
        }
    }
    static void write_sorted(std::string& out, I v) {
        if constexpr (std::is_signed_v<I>) {
            write_integer(out, static_cast<std::int64_t>(v));
        } else {
            write_integer(out, static_cast<std::uint64_t>(v));
        }
    }
};

template <>
struct Codec<double> {
    template <class Src>
    static void read(Src& src, double& out) {
        Number n = src.read_number({"f64"});
        switch (n.kind) {
        case Number::Kind::Unsigned:
            out = static_cast<double>(n.u);
            return;
        case Number::Kind::Signed:
            out = static_cast<double>(n.i);
            return;
        case Number::Kind::Real:
            out = n.d;
            return;
        }
    }
    static Value to_value(double v) {
        // Not finite has no JSON form.
        if (!std::isfinite(v)) return Value(nullptr);
        return Value(static_cast<Value::number_float_t>(v));
    }
    static void write(TextWriter& w, double v) { w.real(v); }
    // Not finite is written as null, as its value is.
    static void write_sorted(std::string& out, double v) { write_real(out, v); }
};

template <>
struct Codec<Value> {
    template <class Src>
    static void read(Src& src, Value& out) {
        src.read_value(out);
    }
    static Value to_value(const Value& v) { return v; }
    static void write(TextWriter& w, const Value& v) { w.value(v); }
    static void write_sorted(std::string& out, const Value& v) { write_compact_sorted(out, v); }
};

template <class T>
struct Codec<std::optional<T>> {
    template <class Src>
    static void read(Src& src, std::optional<T>& out) {
        if (src.read_null()) {
            out.reset();
            return;
        }
        Codec<T>::read(src, out.emplace());
    }
    static Value to_value(const std::optional<T>& v) { return v ? Codec<T>::to_value(*v) : Value(nullptr); }
    static void write(TextWriter& w, const std::optional<T>& v) {
        if (v) {
            Codec<T>::write(w, *v);
        } else {
            w.null();
        }
    }
    static void write_sorted(std::string& out, const std::optional<T>& v) {
        if (v) {
            write_sorted_with<Codec<T>>(out, *v);
        } else {
            out += "null";
        }
    }
};

template <class T>
struct Codec<std::vector<T>> {
    struct Visitor {
        std::vector<T>& out;
        template <class Seq>
        void visit_seq(Seq& seq) {
            // Room for the elements known, within a mebibyte.
            constexpr std::size_t cap = (std::size_t{1} << 20) / (sizeof(T) == 0 ? 1 : sizeof(T));
            std::size_t hint = seq.size_hint();
            out.reserve(hint < cap ? hint : cap);
            for (;;) {
                out.emplace_back();
                if (!seq.next_element(out.back())) {
                    out.pop_back();
                    return;
                }
            }
        }
    };

    template <class Src>
    static void read(Src& src, std::vector<T>& out) {
        out.clear();
        src.read_seq(Visitor{out});
    }
    static Value to_value(const std::vector<T>& v) {
        Value out = Value::array();
        auto& items = out.get_ref<Value::array_t&>();
        items.reserve(v.size());
        for (const auto& item : v)
            items.push_back(Codec<T>::to_value(item));
        return out;
    }
    static void write(TextWriter& w, const std::vector<T>& v) {
        w.begin_array();
        for (const auto& item : v) {
            w.element();
            Codec<T>::write(w, item);
        }
        w.end_array();
    }
    static void write_sorted(std::string& out, const std::vector<T>& v) {
        out.push_back('[');
        bool first = true;
        for (const auto& item : v) {
            if (!first) out.push_back(',');
            first = false;
            write_sorted_with<Codec<T>>(out, item);
        }
        out.push_back(']');
    }
};

template <class E>
struct Codec<E, std::enable_if_t<IsEnum<E>>> {
    static constexpr auto& names = Enum<E>::names;
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Enum<E>::names)>>;
    static constexpr std::array<std::string_view, count> name_list = [] {
        std::array<std::string_view, count> list{};
        for (std::size_t i = 0; i < count; ++i)
            list[i] = Enum<E>::names[i].name;
        return list;
    }();

    template <class Src>
    static void read(Src& src, E& out) {
        src.read_unit_variant([&](std::string_view name) {
            for (const auto& entry : names) {
                if (entry.name == name) {
                    out = entry.value;
                    return;
                }
            }
            src.fail(unknown_variant_message(name, name_list.data(), count));
        });
    }
    static std::string_view name_of(E v) {
        for (const auto& entry : names) {
            if (entry.value == v) return entry.name;
        }
        throw std::logic_error("enum value without a name");
    }
    static Value to_value(E v) { return Value(std::string(name_of(v))); }
    static void write(TextWriter& w, E v) { w.string(name_of(v)); }
    static void write_sorted(std::string& out, E v) { write_string(out, name_of(v)); }
};

// ---------------------------------------------------------------------------
// Records

template <class R>
Expected record_expected() {
    if constexpr (requires { Record<R>::expecting; }) {
        return {Record<R>::expecting};
    } else {
        return {"struct ", Record<R>::name};
    }
}

template <class F, class R>
void apply_default(const F& field, R& out) {
    using D = std::remove_cvref_t<decltype(field.default_value)>;
    if constexpr (std::is_same_v<D, NoDefault>) {
        // Left as the record's own initialiser made it.
    } else if constexpr (std::is_invocable_v<const D&>) {
        out.*(field.member) = field.default_value();
    } else {
        out.*(field.member) = field.default_value;
    }
}

// The one reading of a record, for every source. Custom codecs (a flattened
// record that sets members aside, a tagged union) reuse its pieces.
template <class R>
struct RecordVisitor {
    static constexpr auto& fields = Record<R>::fields;
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;
    using Seen = std::array<bool, count>;
    template <std::size_t I>
    using field_member_t = std::remove_cvref_t<decltype(std::declval<R&>().*(std::get<I>(fields).member))>;

    R& out;
    Expected expected;

    // The field index of a key, or count for a key the record does not know.
    static std::size_t find_key(std::string_view key) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::size_t found = count;
            (void)((std::get<I>(fields).key == key ? (found = I, true) : false) || ...);
            return found;
        }
        (std::make_index_sequence<count>{});
    }
    static std::string_view key_at(std::size_t index) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::string_view key;
            (void)((index == I ? (key = std::get<I>(fields).key, true) : false) || ...);
            return key;
        }
        (std::make_index_sequence<count>{});
    }

    // Reads the value of field `index` from the map, refusing a second sight.
    template <class Map>
    void read_member(std::size_t index, Map& map, Seen& seen) {
        if (seen[index]) throw DecodeError(duplicate_field_message(key_at(index)));
        seen[index] = true;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((index == I ? (map.template next_value<field_member_t<I>,
                                                          field_codec<decltype(std::get<I>(fields))>>(
                                      out.*(std::get<I>(fields).member)),
                                  true)
                               : false) ||
                   ...);
        }
        (std::make_index_sequence<count>{});
    }

    // After the object: the first required field not seen fails; the others
    // take their defaults.
    void finish(const Seen& seen) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (finish_one<I>(seen), ...);
        }
        (std::make_index_sequence<count>{});
    }

    template <class Map>
    void visit_map(Map& map) {
        Seen seen{};
        std::string_view key;
        while (map.next_key(key)) {
            std::size_t index = find_key(key);
            if (index == count) {
                map.skip_value();
                continue;
            }
            read_member(index, map, seen);
        }
        finish(seen);
    }

    template <class Seq>
    void visit_seq(Seq& seq) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (element<I>(seq), ...);
        }
        (std::make_index_sequence<count>{});
    }

private:
    template <std::size_t I>
    void finish_one(const Seen& seen) {
        if (seen[I]) return;
        const auto& field = std::get<I>(fields);
        if (field.presence == Presence::Required) throw DecodeError(missing_field_message(field.key));
        apply_default(field, out);
    }

    template <std::size_t I, class Seq>
    void element(Seq& seq) {
        const auto& field = std::get<I>(fields);
        if (seq.template next_element<field_member_t<I>, field_codec<decltype(field)>>(out.*(field.member)))
            return;
        if (field.presence == Presence::Default) {
            apply_default(field, out);
            return;
        }
        std::string text = expected.text();
        text += " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
        throw DecodeError(invalid_length_message(I, text));
    }
};

// One member of an object written in key order: its key and the writer of its
// value taken from the whole object T.
template <class T>
struct SortedMember {
    std::string_view key;
    void (*write)(std::string& out, const T& v);
};

// The fields of record R as members of T: R itself, or the part of T that the
// member pointer Part names (a record whose members stand in T's own object).
template <class R, class T = R, auto Part = nullptr>
constexpr auto record_members() {
    constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<SortedMember<T>, count>{
            SortedMember<T>{std::get<I>(Record<R>::fields).key, [](std::string& out, const T& v) {
                                const auto& field = std::get<I>(Record<R>::fields);
                                const R* record = nullptr;
                                if constexpr (std::is_same_v<decltype(Part), std::nullptr_t>) {
                                    record = &v;
                                } else {
                                    record = &(v.*Part);
                                }
                                write_sorted_with<field_codec<decltype(field)>>(out, record->*(field.member));
                            }}...};
    }
    (std::make_index_sequence<count>{});
}

// Sorts by key in byte order; a key met twice fails the constant evaluation,
// since a value object would have kept only one of them.
template <class T, std::size_t N>
constexpr std::array<SortedMember<T>, N> sort_members(std::array<SortedMember<T>, N> members) {
    const auto before = [](std::string_view a, std::string_view b) {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    };
    for (std::size_t i = 1; i < N; ++i) {
        for (std::size_t j = i; j > 0 && before(members[j].key, members[j - 1].key); --j) {
            const SortedMember<T> moved = members[j];
            members[j] = members[j - 1];
            members[j - 1] = moved;
        }
    }
    for (std::size_t i = 1; i < N; ++i) {
        if (members[i].key == members[i - 1].key) throw std::logic_error("a key written twice");
    }
    return members;
}

template <class T, std::size_t N>
void write_sorted_object(std::string& out, const T& v, const std::array<SortedMember<T>, N>& members) {
    out.push_back('{');
    bool first = true;
    for (const auto& member : members) {
        if (!first) out.push_back(',');
        first = false;
        write_string(out, member.key);
        out.push_back(':');
        member.write(out, v);
    }
    out.push_back('}');
}

template <class R>
struct Codec<R, std::enable_if_t<IsRecord<R>>> {
    static constexpr auto& fields = Record<R>::fields;
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;

    template <class Src>
    static void read(Src& src, R& out) {
        Expected expected = record_expected<R>();
        src.read_struct(expected, RecordVisitor<R>{out, expected});
    }
    static Value to_value(const R& v) {
        Value out = Value::object();
        auto& members = out.get_ref<Value::object_t&>();
        std::apply(
            [&](const auto&... field) {
                (members.insert_or_assign(Value::string_t(field.key),
                                          field_codec<decltype(field)>::to_value(v.*(field.member))),
                 ...);
            },
            fields);
        return out;
    }
    static void write(TextWriter& w, const R& v) {
        w.begin_object();
        std::apply(
            [&](const auto&... field) {
                ((w.key(field.key), field_codec<decltype(field)>::write(w, v.*(field.member))), ...);
            },
            fields);
        w.end_object();
    }
    static void write_sorted(std::string& out, const R& v) {
        static constexpr auto members = sort_members(record_members<R>());
        write_sorted_object(out, v, members);
    }
};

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

template <class T>
void write_compact(std::string& out, const T& value) {
    TextWriter writer(out, TextWriter::Layout::Compact);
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
