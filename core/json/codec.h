// The codecs of the field kinds and of records: one reading for every source,
// and the writers in declaration and key order.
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

#include "json/fields.h"
#include "json/json.h"
#include "json/source.h"
#include "json/text_reader.h"
#include "json/text_writer.h"

namespace vx::json {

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
    // Numbers, strings and null are not coerced here: what counts as a boolean is left to the
    // source's read_bool.
    template <class Src>
    static void read(Src& src, bool& out) {
        out = src.read_bool();
    }
    static Value to_value(bool v) { return Value(v); }
    static void write(TextWriter& w, bool v) { w.boolean(v); }
    static void write_sorted(std::string& out, bool v) { out += v ? "true" : "false"; }
};

// The name comes from size and signedness alone, so two distinct C++ types of one width share it:
// a 16-bit signed type is "i16" whatever its spelling. A size other than 1, 2 or 4 takes the
// 64-bit names.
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

// Codec of the integer types. bool is an integral type too, so it is excluded here to leave its
// own specialisation the only match. The width name is used in every error, so a refused number
// tells which type was wanted.
template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr std::string_view name = integer_name<I>();

    template <class Src>
    static void read(Src& src, I& out) {
        Number n = src.read_number({name});
        switch (n.kind) {
        case Number::Kind::Unsigned:
            // The comparison is made in 64 bits, before narrowing, so nothing can wrap. For an
            // 8-bit unsigned field 255 passes and 300 fails; for an 8-bit signed one the bound is
            // 127. The cast below relies on fail not returning.
            if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
                src.fail(invalid_value_message(describe_number(n), name));
            }
            out = static_cast<I>(n.u);
            return;
        case Number::Kind::Signed:
            // The kind alone decides for an unsigned type, without a look at the number. This
            // rests on Signed meaning a negative number, so a source must hand over 5 as Unsigned,
            // as content_from_value does.
            if constexpr (std::is_unsigned_v<I>) {
                src.fail(invalid_value_message(describe_number(n), name));
            } else {
                // Only the lower bound is tested, since a Signed number is taken to be below zero.
                // For an 8-bit type -128 passes and -129 fails. A source that gave a large
                // positive number as Signed would get past this check and be narrowed.
                if (n.i < static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
                    src.fail(invalid_value_message(describe_number(n), name));
                }
                out = static_cast<I>(n.i);
            }
            return;
        case Number::Kind::Real:
            break;
        }
        // A number of kind Real is refused by its type, not its value, so it is not rounded or cut
        // to an integer even when it is whole.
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
    // All three kinds are taken, so a whole number in the text is fine for a floating field and
    // there is no range to check.
    template <class Src>
    static void read(Src& src, double& out) {
        Number n = src.read_number({"f64"});
        switch (n.kind) {
        case Number::Kind::Unsigned:
            // A 64-bit integer past 2^53 may lose its last digits without an error:
            // 9007199254740993 becomes 9007199254740992.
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
        // Null is tried before T's codec sees the input, so an optional of a type that itself
        // reads null yields an empty optional, not an optional holding T's null.
        if (src.read_null()) {
            out.reset();
            return;
        }
        // emplace drops an older value and reads into a fresh T, so nothing of the old one is
        // mixed in. When the read throws, the optional stays engaged with whatever was read so
        // far.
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
            // The hint only sizes the first reservation. With 8-byte elements the cap is 1048576 /
            // 8 = 131072: a hint of 10 million reserves 131072 places, and the vector grows on its
            // own if the elements really come.
            std::size_t hint = seq.size_hint();
            out.reserve(hint < cap ? hint : cap);
            // Each element is created in the vector first and then read in place, which saves a
            // move. If its read throws, the half-read element is still the last one in the vector.
            while (seq.more())
                seq.template read_element<T>(out.emplace_back());
        }
    };

    template <class Src>
    static void read(Src& src, std::vector<T>& out) {
        // Reading replaces the content: without the clear, a vector that already held items would
        // have the new ones appended.
        out.clear();
        src.read_seq(Visitor{out});
    }
    static Value to_value(const std::vector<T>& v) {
        Value out = Value::array();
        // Works on the array inside the value, so the space can be reserved once for all items.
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
            check_output(out);
        }
        out.push_back(']');
    }
};

template <class E>
struct Codec<E, std::enable_if_t<IsEnum<E>>> {
    static constexpr auto& names = Enum<E>::names;
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Enum<E>::names)>>;
    // The names alone, in the order of the enum's table, built at compile time. The error for an
    // unknown name takes a pointer and a count, so it needs them side by side and not inside the
    // name and value entries.
    static constexpr std::array<std::string_view, count> name_list = [] {
        std::array<std::string_view, count> list{};
        for (std::size_t i = 0; i < count; ++i)
            list[i] = Enum<E>::names[i].name;
        return list;
    }();

    template <class Src>
    static void read(Src& src, E& out) {
        // The source finds the name and this callback maps it to a value. The match is exact, case
        // included, and the first entry wins. Leaving the loop without a match reaches the error,
        // which gets the full list of known names.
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
    // The reverse of the lookup in read, also first match first. If two entries share a value,
    // both names are read but the earlier one is written, so the order of the table decides the
    // written form.
    static std::string_view name_of(E v) {
        for (const auto& entry : names) {
            if (entry.value == v) return entry.name;
        }
        // Reached by a value that has no entry, such as one cast from an integer or an enumerator
        // added without its name. Throwing keeps a text that read would refuse from being written.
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
    // A record may bring its own wording for errors; without it the text is "struct " followed by
    // the record's name.
    if constexpr (requires { Record<R>::expecting; }) {
        return {Record<R>::expecting};
    } else {
        return {"struct ", Record<R>::name};
    }
}

// Fills a field the input left out. The type of the field's default picks the form at compile
// time: none, a function to call, or a plain value to copy.
template <class F, class R>
void apply_default(const F& field, R& out) {
    using D = std::remove_cvref_t<decltype(field.default_value)>;
    if constexpr (std::is_same_v<D, NoDefault>) {
        // Left as the record's own initialiser made it.
    } else if constexpr (std::is_invocable_v<const D&>) {
        // Called anew for each record that lacks the field, so the default need not be a constant.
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
        // Walks the fields at compile time and stops at the first equal key, since || ends the
        // fold there. With fields "id" and "title", the key "title" fails on index 0 and sets
        // found to 1; an unknown key leaves found at 2, which is count.
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::size_t found = count;
            (void)((std::get<I>(fields).key == key ? (found = I, true) : false) || ...);
            return found;
        }
        (std::make_index_sequence<count>{});
    }
    // The way back from find_key, used for the text of an error. An index outside the fields gives
    // an empty view.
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
        // Tested before the value is read, so a repeated known key fails whatever its second value
        // holds.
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
        // The comma fold runs from left to right, so with several required fields missing the
        // error names the one declared first.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (finish_one<I>(seen), ...);
        }
        (std::make_index_sequence<count>{});
    }

    template <class Map>
    void visit_map(Map& map) {
        // One flag per field, kept for this object only. read_member uses them to refuse repeats
        // and finish uses them to find what was left out.
        Seen seen{};
        std::string_view key;
        while (map.next_key(key)) {
            // From here on the index stands for the key. Later errors take the name from key_at,
            // so the view is not needed once the value is being read.
            std::size_t index = find_key(key);
            if (index == count) {
                // An unknown member is passed over, not refused, but its value must still be
                // consumed or the next next_key would start in the middle of it. Unknown keys have
                // no flag, so they may repeat.
                map.skip_value();
                continue;
            }
            read_member(index, map, seen);
        }
        finish(seen);
    }

    // A record may also come as an array, its elements matched to the fields by position. The
    // order of declaration is therefore part of the format: swapping two fields changes what such
    // an array means. Elements after the last field are not read here.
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
        // False means that the array has ended. The fold still visits the remaining fields, so
        // each of them takes its default or fails in turn.
        if (seq.template next_element<field_member_t<I>, field_codec<decltype(field)>>(out.*(field.member)))
            return;
        // Stricter than finish_one, which refuses only Required: here a missing element passes
        // only with the presence Default.
        if (field.presence == Presence::Default) {
            apply_default(field, out);
            return;
        }
        std::string text = expected.text();
        text += " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
        throw DecodeError(invalid_length_message(I, text));
    }
};

// The fields of record R as members of the object being written, in
// declaration order, without its braces. Each member's value is first offered
// to `write_own(w, member)`, which writes it itself and answers true, or
// answers false to leave it to the field's codec.
template <class R, class WriteOwn>
void write_record_fields(TextWriter& w, const R& v, WriteOwn&& write_own) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        // The index comes in as a type, integral_constant, so that it can serve as a template
        // argument inside the lambda. The attribute covers a record without fields, where the fold
        // is empty.
        [[maybe_unused]] const auto member =
            [&]<std::size_t Index>(std::integral_constant<std::size_t, Index>) {
                const auto& field = std::get<Index>(Record<R>::fields);
                w.quoted_key(QuotedFieldKey<R, Index>::text);
                // The key is already out when write_own is asked. On true it must have written
                // exactly one value, and on false nothing, or the object would lose its shape.
                if (!write_own(w, v.*(field.member)))
                    field_codec<decltype(field)>::write(w, v.*(field.member));
            };
        (member(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>>{});
}

template <class R>
void write_record_fields(TextWriter& w, const R& v) {
    // Declines each member, so the field codecs write them all.
    write_record_fields(w, v, [](TextWriter&, const auto&) { return false; });
}

// One member of an object written in key order: its key and the writer of its
// value taken from the whole object T.
template <class T>
struct SortedMember {
    std::string_view key;
    // A plain function pointer and no captured state, so that a table of members can be a
    // compile-time constant.
    void (*write)(std::string& out, const T& v);
};

// The fields of record R as members of T: R itself, or the part of T that the
// member pointer Part names (a record whose members stand in T's own object).
template <class R, class T = R, auto Part = nullptr>
constexpr auto record_members() {
    // The table comes out in declaration order; sort_members has to put it in key order before
    // write_sorted_object uses it.
    constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<SortedMember<T>, count>{
            SortedMember<T>{std::get<I>(Record<R>::fields).key, [](std::string& out, const T& v) {
                                // The lambda captures nothing, which lets it convert to the
                                // function pointer. The field and Part reach it as template
                                // arguments.
                                const auto& field = std::get<I>(Record<R>::fields);
                                const R* record = nullptr;
                                // Without a Part the object is the record itself, which compiles
                                // only when T is R. Otherwise the record is found inside T through
                                // the member pointer.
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
    // Compares bytes as unsigned, because plain char may be signed and would then put bytes from
    // 0x80 up before ASCII. When one key is the start of the other, the shorter comes first: "op"
    // before "op_id".
    const auto before = [](std::string_view a, std::string_view b) {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    };
    // Insertion sort, enough for a short list at compile time. From title, id, kind: id moves
    // ahead of title, then kind passes title and stops at id, giving id, kind, title.
    for (std::size_t i = 1; i < N; ++i) {
        for (std::size_t j = i; j > 0 && before(members[j].key, members[j - 1].key); --j) {
            const SortedMember<T> moved = members[j];
            members[j] = members[j - 1];
            members[j - 1] = moved;
        }
    }
    // Equal keys stand next to each other after the sort, so comparing neighbours finds every
    // repeat.
    for (std::size_t i = 1; i < N; ++i) {
        if (members[i].key == members[i - 1].key) throw std::logic_error("a key written twice");
    }
    // Written as they stand, without the escaper.
    for (std::size_t i = 0; i < N; ++i) {
        if (!is_plain_text(members[i].key)) throw std::logic_error("a key that needs an escape");
    }
    return members;
}

// Writes the members in the order of the table, so the table must come from sort_members, which
// also vouches that the keys need no escape.
template <class T, std::size_t N>
[[gnu::flatten]] void write_sorted_object(std::string& out, const T& v,
                                          const std::array<SortedMember<T>, N>& members) {
    // Only the op's reply is capped, and its cap stands while the op runs.
    const std::size_t room = output_room(out);
    out.push_back('{');
    bool first = true;
    for (const auto& member : members) {
        if (!first) out.push_back(',');
        first = false;
        write_plain_string(out, member.key, room);
        out.push_back(':');
        member.write(out, v);
        // The size is looked at after each member, so a large object stops early instead of being
        // written whole. With a room of 100, a size of 100 passes and 101 throws. What was written
        // so far stays in out.
        if (out.size() > room) throw OutputTooLarge(out.size());
    }
    out.push_back('}');
}

template <class R>
struct Codec<R, std::enable_if_t<IsRecord<R>>> {
    static constexpr auto& fields = Record<R>::fields;
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;

    template <class Src>
    static void read(Src& src, R& out) {
        // The same expectation goes to the source, to word its errors, and to the visitor, which
        // needs it when an array is too short.
        Expected expected = record_expected<R>();
        // The visitor writes straight into out and nothing resets it first. An absent optional
        // field with NoDefault keeps what the caller's record held, so pass a fresh record.
        src.read_struct(expected, RecordVisitor<R>{out, expected});
    }
    static Value to_value(const R& v) {
        Value out = Value::object();
        auto& members = out.get_ref<Value::object_t&>();
        // Goes through the fields in declaration order. If two had the same key, the later one
        // would replace the earlier.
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
        write_record_fields(w, v);
        w.end_object();
    }
    static void write_sorted(std::string& out, const R& v) {
        // Being constexpr, the table is built and sorted once by the compiler, and a repeated key
        // or one that needs an escape stops the build instead of throwing here.
        static constexpr auto members = sort_members(record_members<R>());
        write_sorted_object(out, v, members);
    }
};

}  // namespace vx::json
