// Where a record is read from: a parsed value or the text reader. Both offer
// the same operations, so a codec is written once for every source.
#pragma once

#include <algorithm>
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

#include "json/fields.h"
#include "json/json.h"
#include "json/repeats.h"
#include "json/text_reader.h"

namespace vx::json {

// ---------------------------------------------------------------------------
// Sources: where a value is read from. Both offer the same operations, so a
// Codec is written once for every source.

// How a fixed-length array with surplus elements is refused.
enum class SurplusRule {
    FewerElementsInArray,  // "invalid length {n}, expected fewer elements in array"
    ElementsInSequence,    // "invalid length {n}, expected {N} elements in sequence"
};

// The elements of a list, read one at a time from a source's children.
template <class Source, class Items>
class ChildSeq {
public:
    ChildSeq(const Source& source, const Items& items) noexcept : source_(source), items_(items) {}
    template <class T, class C = Codec<T>>
    bool next_element(T& out) {
        if (!more()) return false;
        read_element<T, C>(out);
        return true;
    }
    // The same in two steps, so that a list makes room for an element
    // only once it knows there is one.
    bool more() const noexcept { return index_ < items_.size(); }
    template <class T, class C = Codec<T>>
    void read_element(T& out) {
        Source element = source_.child(items_[index_++]);
        C::read(element, out);
    }
    std::size_t size_hint() const noexcept { return items_.size(); }
    std::size_t taken() const noexcept { return index_; }

private:
    const Source& source_;
    const Items& items_;
    std::size_t index_ = 0;
};

class ValueSource {
public:
    // repeats: the keys the parse met twice (json/repeats.h); a record read
    // from an object with such a key meets it a second time and refuses it.
    explicit ValueSource(const Value& value, SurplusRule rule = SurplusRule::FewerElementsInArray,
                         const RepeatedKeys* repeats = nullptr) noexcept
        : value_(value), rule_(rule), repeats_(repeats) {}

    const Value& value() const noexcept { return value_; }
    ValueSource child(const Value& value) const noexcept { return ValueSource(value, rule_, repeats_); }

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

    using Seq = ChildSeq<ValueSource, Value::array_t>;

    class Map {
    public:
        // repeated: the keys met twice in this object, sorted; each is offered
        // twice, as the text had it.
        Map(const ValueSource& source, const Value::object_t& members,
            const std::vector<std::string>* repeated = nullptr) noexcept
            : source_(source), it_(members.begin()), end_(members.end()), repeated_(repeated) {}
        bool next_key(std::string_view& key) {
            if (it_ == end_) return false;
            key = it_->first;
            return true;
        }
        template <class T, class C = Codec<T>>
        void next_value(T& out) {
            ValueSource member = source_.child(it_->second);
            advance();
            C::read(member, out);
        }
        void skip_value() { advance(); }

    private:
        void advance() {
            if (repeated_ != nullptr && !second_sight_ &&
                std::binary_search(repeated_->begin(), repeated_->end(), it_->first)) {
                second_sight_ = true;
                return;
            }
            second_sight_ = false;
            ++it_;
        }

        const ValueSource& source_;
        Value::object_t::const_iterator it_;
        Value::object_t::const_iterator end_;
        const std::vector<std::string>* repeated_;
        bool second_sight_ = false;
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
            const auto& members = value_.get_ref<const Value::object_t&>();
            Map map(*this, members, repeats_ != nullptr ? repeats_->find(members) : nullptr);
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
    const RepeatedKeys* repeats_;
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
        const std::string_view text = reader_.parse_string();
        // Readers fill fresh targets: an empty one takes the bytes by append,
        // which has none of assign's checks for a source inside the target.
        if (out.empty()) {
            out.append(text);
        } else {
            out.assign(text);
        }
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
            if (!more()) return false;
            read_element<T, C>(out);
            return true;
        }
        bool more() { return source_.reader_.has_next_element(first_); }
        template <class T, class C = Codec<T>>
        void read_element(T& out) {
            C::read(source_, out);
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

}  // namespace vx::json
