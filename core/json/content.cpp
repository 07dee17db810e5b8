/*
 * Builds a Content tree from a parsed Value or straight from JSON text, and turns such a tree back
 * into a Value or into a short phrase for error messages. Both builders mark null, booleans,
 * numbers, strings, sequences and maps with the same kinds, so later code need not know where a
 * tree came from. Maps are kept as lists of members, so a key repeated in the text survives until
 * content_to_value folds the list into an object. Nested items are handled by recursion, one call
 * per level.
 */
#include "json/content.h"

namespace vx::json {

Content content_from_value(const Value& value) {
    Content out;
    switch (value.type()) {
    case Value::value_t::null:
    // Nothing is set for these two: a Content as first made already stands for null, which the
    // "null" branch of read_content_text relies on as well.
    case Value::value_t::discarded:
        break;
    case Value::value_t::boolean:
        out.kind = Content::Kind::Bool;
        out.boolean = value.get<bool>();
        break;
    case Value::value_t::number_unsigned:
        out.kind = Content::Kind::Unsigned;
        out.number.kind = Number::Kind::Unsigned;
        out.number.u = value.get<Value::number_unsigned_t>();
        break;
    case Value::value_t::number_integer: {
        auto i = value.get<Value::number_integer_t>();
        // A built value may hold a non-negative signed integer.
        if (i >= 0) {
            // The sign and not the stored type decides: a signed 5 becomes Unsigned 5, while -5
            // stays Signed. The codecs of unsigned integers refuse the Signed kind outright, so a
            // 5 left as Signed would not read.
            out.kind = Content::Kind::Unsigned;
            out.number.kind = Number::Kind::Unsigned;
            out.number.u = static_cast<std::uint64_t>(i);
        } else {
            out.kind = Content::Kind::Signed;
            out.number.kind = Number::Kind::Signed;
            out.number.i = i;
        }
        break;
    }
    case Value::value_t::number_float:
        out.kind = Content::Kind::Real;
        out.number.kind = Number::Kind::Real;
        out.number.d = value.get<Value::number_float_t>();
        break;
    case Value::value_t::string:
        out.kind = Content::Kind::String;
        out.text = value.get_ref<const Value::string_t&>();
        break;
    case Value::value_t::binary:
    case Value::value_t::array:
        out.kind = Content::Kind::Seq;
        out.items.reserve(value.size());
        for (const auto& item : value)
            out.items.push_back(content_from_value(item));
        break;
    case Value::value_t::object:
        out.kind = Content::Kind::Map;
        out.members.reserve(value.size());
        for (const auto& [key, member] : value.items())
            out.members.push_back({key, content_from_value(member)});
        break;
    }
    return out;
}

void read_content_text(TextReader& reader, Content& out) {
    // Clears what an earlier use left, since the branches below set only the parts that their kind
    // needs.
    out = Content{};
    int c = reader.peek_blank();
    if (c < 0) reader.fail_peek("EOF while parsing a value");
    switch (c) {
    case 'n':
        reader.eat();
        // The first letter chose the branch and has been eaten, so only the rest of the word is
        // left to match.
        reader.parse_ident("ull");
        return;
    case 't':
    case 'f':
        reader.eat();
        reader.parse_ident(c == 't' ? "rue" : "alse");
        out.kind = Content::Kind::Bool;
        out.boolean = c == 't';
        return;
    case '"':
        reader.eat();
        out.kind = Content::Kind::String;
        out.text.assign(reader.parse_string());
        return;
    case '[': {
        // enter and leave bracket each nested level, so the reader can keep count of the depth; a
        // return added between them would upset that count.
        reader.enter();
        reader.eat();
        out.kind = Content::Kind::Seq;
        bool first = true;
        while (reader.has_next_element(first)) {
            // The item is made first and read in place. The recursive call adds only to the item's
            // own lists, so the reference to it stays good.
            out.items.emplace_back();
            read_content_text(reader, out.items.back());
        }
        // The loop ends with the closing bracket still ahead, and this takes it.
        reader.eat();
        reader.leave();
        return;
    }
    case '{': {
        reader.enter();
        reader.eat();
        out.kind = Content::Kind::Map;
        bool first = true;
        while (reader.has_next_key(first)) {
            // Takes the opening quote, as the string branch does, because parse_string starts
            // after it.
            reader.eat();
            // Members are appended without a look for an equal key: {"a":1,"a":2} gives two
            // members, in text order. The key is stored in its own string before the value is read
            // through the same reader.
            out.members.push_back({std::string(reader.parse_string()), Content{}});
            reader.parse_object_colon();
            read_content_text(reader, out.members.back().value);
        }
        reader.eat();
        reader.leave();
        return;
    }
    default:
        break;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        bool negative = c == '-';
        // Only the minus is eaten. A first digit is left in place, because parse_number has to
        // read it as part of the number.
        if (negative) reader.eat();
        out.number = reader.parse_number(negative);
        switch (out.number.kind) {
        case Number::Kind::Unsigned:
            out.kind = Content::Kind::Unsigned;
            break;
        case Number::Kind::Signed:
            out.kind = Content::Kind::Signed;
            break;
        case Number::Kind::Real:
            out.kind = Content::Kind::Real;
            break;
        }
        return;
    }
    // The unexpected character has only been peeked at, so the failure is reported with it still
    // unread.
    reader.fail_peek("expected value");
}

Value content_to_value(const Content& content) {
    switch (content.kind) {
    case Content::Kind::Null:
        return Value(nullptr);
    case Content::Kind::Bool:
        return Value(content.boolean);
    case Content::Kind::Unsigned:
    case Content::Kind::Signed:
    case Content::Kind::Real: {
        Value out;
        set_number(out, content.number);
        return out;
    }
    case Content::Kind::String:
        return Value(content.text);
    case Content::Kind::Seq: {
        Value out = Value::array();
        for (const auto& item : content.items)
            out.push_back(content_to_value(item));
        return out;
    }
    case Content::Kind::Map:
        break;
    }
    // Assigning by key makes the last of equal keys win: members a=1 and a=2 give an object with a
    // single a, holding 2.
    Value out = Value::object();
    for (const auto& member : content.members)
        out[member.key] = content_to_value(member.value);
    return out;
}

// Words for what was found, used where an error says what it met. Scalars include their value,
// while sequences and maps are named by kind only, so the phrase does not grow with their content.
std::string describe_content(const Content& content) {
    switch (content.kind) {
    case Content::Kind::Null:
        return "null";
    case Content::Kind::Bool:
        return content.boolean ? "boolean `true`" : "boolean `false`";
    case Content::Kind::Unsigned:
    case Content::Kind::Signed:
    case Content::Kind::Real:
        return describe_number(content.number);
    case Content::Kind::String:
        return describe_string(content.text);
    case Content::Kind::Seq:
        return "sequence";
    case Content::Kind::Map:
        break;
    }
    return "map";
}

}  // namespace vx::json
