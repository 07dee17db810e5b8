// Buffered content: a value kept as read, before the record that reads it is
// known. Objects keep their members in reading order and a repeated key twice,
// so a record read from content refuses the repeat when it came from text.
// ContentSource is the third source of the record framework: a flattened
// record (one that sets members aside for an inner record) and a tagged union
// (whose members wait until the tag is read) read their members from it.
//
//   Content body;
//   Codec<Content>::read(src, body);        // from any source
//   ContentSource inner(body);
//   Codec<T>::read(inner, out);             // no position; surplus elements of a
//                                           // fixed array: "N elements in sequence"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"
#include "json/record.h"
#include "json/text_reader.h"

namespace vx::json {

struct ContentMember;

struct Content {
    enum class Kind { Null, Bool, Unsigned, Signed, Real, String, Seq, Map };

    Kind kind = Kind::Null;
    bool boolean = false;
    Number number;
    std::string text;
    std::vector<Content> items;
    std::vector<ContentMember> members;

    static Content map();
};

struct ContentMember {
    std::string key;
    Content value;
};

inline Content Content::map() {
    Content c;
    c.kind = Kind::Map;
    return c;
}

// A value's content: objects in their (sorted) order.
Content content_from_value(const Value& value);
// One value at the reader's position, spending the nesting budget like any
// other nested value; repeated keys are kept.
void read_content_text(TextReader& reader, Content& out);
// The value of a content; a repeated key keeps its last value.
Value content_to_value(const Content& content);
// The found-value words of a content ("integer `5`", "map", ...).
std::string describe_content(const Content& content);

class ContentSource {
public:
    explicit ContentSource(const Content& content) noexcept : content_(content) {}

    const Content& content() const noexcept { return content_; }
    ContentSource child(const Content& content) const noexcept { return ContentSource(content); }

    [[noreturn]] void fail(std::string message) const { throw DecodeError(std::move(message)); }
    [[noreturn]] void fail_invalid_type(const Expected& expected) const {
        fail(invalid_type_message(describe_content(content_), expected.text()));
    }

    void read_string(std::string& out) const {
        if (content_.kind != Content::Kind::String) fail_invalid_type({"a string"});
        out = content_.text;
    }
    bool read_bool() const {
        if (content_.kind != Content::Kind::Bool) fail_invalid_type({"a boolean"});
        return content_.boolean;
    }
    Number read_number(const Expected& expected) const {
        switch (content_.kind) {
        case Content::Kind::Unsigned:
        case Content::Kind::Signed:
        case Content::Kind::Real:
            return content_.number;
        default:
            fail_invalid_type(expected);
        }
    }
    bool read_null() const noexcept { return content_.kind == Content::Kind::Null; }
    void read_value(Value& out) const { out = content_to_value(content_); }

    using Seq = ChildSeq<ContentSource, std::vector<Content>>;

    class Map {
    public:
        Map(const ContentSource& source, const std::vector<ContentMember>& members) noexcept
            : source_(source), members_(members) {}
        bool next_key(std::string_view& key) {
            if (index_ == members_.size()) return false;
            key = members_[index_].key;
            return true;
        }
        template <class T, class C = Codec<T>>
        void next_value(T& out) {
            ContentSource member = source_.child(members_[index_++].value);
            C::read(member, out);
        }
        void skip_value() { ++index_; }

    private:
        const ContentSource& source_;
        const std::vector<ContentMember>& members_;
        std::size_t index_ = 0;
    };

    template <class V>
    void read_seq(V&& visitor) const {
        if (content_.kind != Content::Kind::Seq) fail_invalid_type({"a sequence"});
        read_array(visitor);
    }

    template <class V>
    void read_struct(const Expected& expected, V&& visitor) const {
        if (content_.kind == Content::Kind::Map) {
            Map map(*this, content_.members);
            visitor.visit_map(map);
        } else if (content_.kind == Content::Kind::Seq) {
            read_array(visitor);
        } else {
            fail_invalid_type(expected);
        }
    }

    template <class F>
    void read_unit_variant(F&& pick) const {
        if (content_.kind == Content::Kind::String) {
            pick(std::string_view(content_.text));
            return;
        }
        if (content_.kind == Content::Kind::Map) {
            if (content_.members.size() != 1) fail(invalid_value_message("map", "map with a single key"));
            pick(std::string_view(content_.members.front().key));
            const Content& value = content_.members.front().value;
            if (value.kind != Content::Kind::Null) {
                fail(invalid_type_message(describe_content(value), "unit"));
            }
            return;
        }
        fail_invalid_type({"string or map"});
    }

private:
    template <class V>
    void read_array(V& visitor) const {
        Seq seq(*this, content_.items);
        visitor.visit_seq(seq);
        if (seq.taken() < content_.items.size()) {
            std::string expected = std::to_string(seq.taken());
            expected += seq.taken() == 1 ? " element in sequence" : " elements in sequence";
            fail(invalid_length_message(content_.items.size(), expected));
        }
    }

    const Content& content_;
};

// Content is read from any source as it stands.
template <>
struct Codec<Content> {
    static void read(const ValueSource& src, Content& out) { out = content_from_value(src.value()); }
    static void read(const TextSource& src, Content& out) { read_content_text(src.reader(), out); }
    static void read(const ContentSource& src, Content& out) { out = src.content(); }
    static Value to_value(const Content& v) { return content_to_value(v); }
    static void write(TextWriter& w, const Content& v) { w.value(content_to_value(v)); }
};

// Reads a record from set-aside members: the object made of them, in the order
// they were set aside.
template <class R>
void read_record_members(std::vector<ContentMember> members, R& out) {
    Content object = Content::map();
    object.members = std::move(members);
    ContentSource source(object);
    Codec<R>::read(source, out);
}

// A reading that takes only the object form of a record (a flattened record has
// no positional form): anything else, an array included, is the type error.
template <class V>
void read_map_only(const ValueSource& src, const Expected& expected, V&& visitor) {
    if (!src.value().is_object()) src.fail_invalid_type(expected);
    src.read_struct(expected, visitor);
}
template <class V>
void read_map_only(const TextSource& src, const Expected& expected, V&& visitor) {
    int c = src.reader().peek_blank();
    if (c != '{') {
        if (c < 0) src.reader().fail_peek("EOF while parsing a value");
        src.fail_invalid_type(expected);
    }
    src.read_struct(expected, visitor);
}
template <class V>
void read_map_only(const ContentSource& src, const Expected& expected, V&& visitor) {
    if (src.content().kind != Content::Kind::Map) src.fail_invalid_type(expected);
    src.read_struct(expected, visitor);
}

// ---------------------------------------------------------------------------
// Flattened records: the members of an inner record standing in the object of
// an outer one. These write the inner record's members without braces, in
// declaration order (text) or into the outer object (value).

template <class R>
void write_record_members(TextWriter& w, const R& v) {
    write_record_fields(w, v);
}

template <class R>
void add_record_members(Value& object, const R& v) {
    auto& members = object.get_ref<Value::object_t&>();
    std::apply(
        [&](const auto&... field) {
            (members.insert_or_assign(Value::string_t(field.key),
                                      field_codec<decltype(field)>::to_value(v.*(field.member))),
             ...);
        },
        Record<R>::fields);
}

}  // namespace vx::json
