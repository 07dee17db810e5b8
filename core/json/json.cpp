/*
 * Turns JSON values, numbers and strings into text, words the messages of reading failures, and
 * finds how far a byte string is well-formed UTF-8. The writers append to a string the caller owns
 * and recurse through arrays and objects; each scalar goes to the number or string writer. They
 * share one thread-local record that names a string and the bytes it may hold. An OutputCap sets
 * that record while it stands, and the writers consult it as they append, giving up by exception.
 * Both number layouts rest on one digit search, so written forms and message forms differ only in
 * notation.
 */
#include "json/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vx::json {

// full_ copies message_, not the parameter, which has been moved from by then. This relies on
// message_ being declared before full_ in the class.
DecodeError::DecodeError(std::string message) : message_(std::move(message)), full_(message_) {}

// The parameters line and column are stored apart from the text, so message() stays free of the
// suffix that only full_ carries.
DecodeError::DecodeError(std::string message, std::size_t line, std::size_t column)
    : message_(std::move(message)), has_position_(true), line_(line), column_(column) {
    full_ = message_ + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// A cap is tied to one string by its address. A null out means that no cap stands, since the
// address of a real string never equals it.
struct CappedOutput {
    const std::string* out = nullptr;
    std::size_t limit = 0;
};
// One per thread, so a cap set on one thread never limits a writer on another.
thread_local CappedOutput capped_output;

// The shortest round-trip digits of a positive finite value, and the place of
// the point: value = 0.digits * 10^point.
struct Digits {
    // Room enough for the at most 17 significant digits a double needs to round-trip; n counts
    // them and there is no terminating zero.
    char digits[32];
    int n = 0;
    int point = 0;
};

// Splits the scientific form that to_chars gives into bare digits and an exponent. For 1250.5 it
// is 1.2505e+03: the digits become 12505, exp10 is 3 and point is 4, since 0.12505 * 10^4 is the
// value. The value must be positive and finite, as a sign or "inf" would be taken for digits.
Digits shortest_digits(double value) {
    Digits out;
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    // The first digit is always there; the point is absent when it is the only one, as in 5e-07.
    out.digits[out.n++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p != 'e')
            out.digits[out.n++] = *p++;
    }
    ++p;  // 'e'
    // The sign is taken by hand because from_chars refuses a leading plus, which to_chars writes
    // for exponents of zero and up.
    bool negative_exp = *p == '-';
    ++p;
    int exp10 = 0;
    std::from_chars(p, result.ptr, exp10);
    if (negative_exp) exp10 = -exp10;
    // Scientific form has one digit before the point and Digits has none, so the exponent grows by
    // one.
    out.point = exp10 + 1;
    return out;
}

// Lays out the shortest round-trip digits: plain notation while the point
// stands within 16 digits of the start and at most four zeros follow it,
// scientific otherwise.
void format_real(std::string& out, double value, bool exponent_plus) {
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
        return;
    }
    // signbit rather than a comparison with zero, so that negative zero keeps its sign and comes
    // out as -0.0.
    if (std::signbit(value)) out.push_back('-');
    value = std::fabs(value);
    if (value == 0.0) {
        out += "0.0";
        return;
    }
    // A whole number below 10^15 is its own shortest digits in plain
    // notation: positions and sizes mostly are, and skip the digit search.
    if (value < 1e15 && value == std::floor(value)) {
        write_integer(out, static_cast<std::uint64_t>(value));
        out += ".0";
        return;
    }
    // So is one of at most three decimals below 10^12 (20.5, 0.125): every
    // other text as short lies a thousandth or more away, farther than half
    // a step of the value, so none reads back as it does.
    if (value < 1e12) {
        // Tries tenths, hundredths, then thousandths. For 0.125 the products 1.25 and 12.5 are not
        // whole, but 125 is, so whole is 125 and unit 1000.
        std::uint64_t unit = 10;
        for (int decimals = 1; decimals <= 3; ++decimals, unit *= 10) {
            const double scaled = value * static_cast<double>(unit);
            if (scaled != std::floor(scaled)) continue;
            const auto whole = static_cast<std::uint64_t>(scaled);
            // The product may have been rounded to a whole number, so dividing back must give the
            // very same value; otherwise the text would read back as another number. whole stays
            // below 10^15 and so converts to double exactly.
            if (static_cast<double>(whole) / static_cast<double>(unit) != value) continue;
            write_integer(out, whole / unit);
            out.push_back('.');
            char fraction[3];
            std::uint64_t rest = whole % unit;
            // Filled from the right so that zeros after the point are kept: whole 1005 with unit
            // 1000 leaves rest 5 and the fraction 005.
            for (int i = decimals - 1; i >= 0; --i, rest /= 10)
                fraction[i] = static_cast<char>('0' + rest % 10);
            int length = decimals;
            // Zeros at the end can be left when rounding spoiled the product for a smaller unit.
            // They are dropped, but one digit stays after the point.
            while (length > 1 && fraction[length - 1] == '0')
                --length;
            out.append(fraction, static_cast<std::size_t>(length));
            return;
        }
    }
    // Reached by values from 10^15 up and by fractions the short cuts above did not settle.
    const Digits d = shortest_digits(value);
    const char* digits = d.digits;
    const int n = d.n;
    const int kk = d.point;  // position of the point
    const int k = kk - n;    // exponent of the last digit
    if (k >= 0 && kk <= 16) {
        // All digits stand before the point: 1e15 has the digit 1 and kk 16, so k is 15 and
        // fifteen zeros follow. 1e16 has kk 17 and goes to scientific notation. The ".0" keeps a
        // whole value recognisable as a real.
        out.append(digits, static_cast<std::size_t>(n));
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        // The point falls inside the digits: 314159 with kk 1 becomes 3.14159.
        out.append(digits, static_cast<std::size_t>(kk));
        out.push_back('.');
        out.append(digits + kk, static_cast<std::size_t>(n - kk));
    } else if (kk > -5 && kk <= 0) {
        // The value is below one: 1234 with kk -3 becomes 0.0001234. With kk -5, as for 1e-6, this
        // branch is passed over.
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out.append(digits, static_cast<std::size_t>(n));
    } else {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(digits + 1, static_cast<std::size_t>(n - 1));
        }
        out.push_back('e');
        // One digit now stands before the point, so the exponent is one less than kk: 1e-6 has kk
        // -5 and e -6.
        int e = kk - 1;
        if (e < 0) {
            out.push_back('-');
            e = -e;
        } else if (exponent_plus) {
            out.push_back('+');
        }
        out += std::to_string(e);
    }
}

void write_pretty_indent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

}  // namespace

// JSON has no form for NaN or the infinities, so they are written as null and read back as null,
// not as a number.
void write_real(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    format_real(out, value, true);
}

// Differs from write_real in two ways: exponents carry no plus, and values that are not finite are
// named instead of becoming null.
std::string describe_real(double value) {
    std::string out;
    format_real(out, value, false);
    return out;
}

// Uses the digits of shortest_digits but never an exponent, so the length grows with the
// magnitude: 1e300 takes 301 characters.
std::string plain_decimal(double value) {
    std::string out;
    if (!std::isfinite(value)) {
        format_real(out, value, false);
        return out;
    }
    if (std::signbit(value)) out.push_back('-');
    value = std::fabs(value);
    if (value == 0.0) {
        out.push_back('0');
        return out;
    }
    const Digits d = shortest_digits(value);
    // The point stands at or past the last digit: 40 has the digit 4 and point 2, so one zero is
    // added and no fraction.
    if (d.point >= d.n) {
        out.append(d.digits, static_cast<std::size_t>(d.n));
        out.append(static_cast<std::size_t>(d.point - d.n), '0');
    } else if (d.point > 0) {
        out.append(d.digits, static_cast<std::size_t>(d.point));
        out.push_back('.');
        out.append(d.digits + d.point, static_cast<std::size_t>(d.n - d.point));
    } else {
        // The value is below one: 1e-7 has the digit 1 and point -6, giving six zeros after the
        // point and then the 1.
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out.append(d.digits, static_cast<std::size_t>(d.n));
    }
    return out;
}

void write_integer(std::string& out, std::int64_t value) {
    // The longest 64-bit integer takes 20 characters, sign included, so to_chars cannot run out of
    // room and its error code is not looked at.
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

void write_integer(std::string& out, std::uint64_t value) {
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// Keeps the cap that stood before, then puts its own in place. Only the address of out is held, so
// the string must outlive the cap and be the very object the writers append to; text gathered in
// another string is not limited.
OutputCap::OutputCap(const std::string& out, std::size_t limit) noexcept
    : outer_out_(capped_output.out), outer_limit_(capped_output.limit) {
    capped_output = {&out, limit};
}

// Restores the cap saved at construction, also while an exception unwinds. Caps must therefore end
// in the reverse order of their making, on the thread that made them.
OutputCap::~OutputCap() {
    capped_output = {outer_out_, outer_limit_};
}

std::size_t output_room(const std::string& out) noexcept {
    return &out == capped_output.out ? capped_output.limit : SIZE_MAX;
}

// Looks at what has already been appended, so it goes after a write. A text of exactly the cap's
// size passes.
void check_output(const std::string& out) {
    if (out.size() > output_room(out)) throw OutputTooLarge(out.size());
}

void write_string(std::string& out, std::string_view text) {
    write_string(out, text, output_room(out));
}

// Copies runs of plain bytes whole and stops only at bytes that need an escape. For ab"c the first
// stop is i = 2: ab is copied, the escaped quote follows, run becomes 3, and the c is copied after
// the loop. Bytes from 0x7F up pass through unchanged, so UTF-8 is kept but not checked here.
[[gnu::flatten]] void write_string(std::string& out, std::string_view text, std::size_t room) {
    // The literal takes at least its bytes and two quotes, and each escape
    // adds to that; so the cap is checked once before and after each escape.
    if (text.size() + 2 > room - std::min(room, out.size()))
        throw OutputTooLarge(out.size() + text.size() + 2);
    // Comes after the check, so a text too long for the cap throws before memory is taken for it.
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = plain_string_run(text); i < text.size();
         i += 1 + plain_string_run(text.substr(i + 1))) {
        auto c = static_cast<unsigned char>(text[i]);
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += "\\u00";
            out.push_back(hex_digits[c >> 4]);
            out.push_back(hex_digits[c & 0xF]);
        }
        if (out.size() > room) throw OutputTooLarge(out.size());
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

std::string describe_string(std::string_view text) {
    std::string out = "string \"";
    out.reserve(text.size() + 10);
    auto escape_code = [&out](unsigned code) {
        out += "\\u{";
        char buf[8];
        auto result = std::to_chars(buf, buf + sizeof buf, code, 16);
        out.append(buf, result.ptr);
        out.push_back('}');
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            // Leaves only the switch, on to the control character tests below; the cases above
            // have written their escape and continue with the next byte.
            break;
        }
        if (c < 0x20 || c == 0x7F) {
            escape_code(c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // The C1 controls U+0080..U+009F are control characters too.
            escape_code(static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
    return out;
}

std::string describe_found(const Value& value) {
    switch (value.type()) {
    case Value::value_t::null:
        return "null";
    case Value::value_t::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Value::value_t::number_unsigned:
        return "integer `" + std::to_string(value.get<Value::number_unsigned_t>()) + "`";
    case Value::value_t::number_integer:
        return "integer `" + std::to_string(value.get<Value::number_integer_t>()) + "`";
    case Value::value_t::number_float:
        return "floating point `" + describe_real(value.get<Value::number_float_t>()) + "`";
    case Value::value_t::string:
        return describe_string(value.get_ref<const Value::string_t&>());
    case Value::value_t::array:
        return "sequence";
    case Value::value_t::object:
        return "map";
    case Value::value_t::binary:
    // These two kinds have no wording of their own and share that of an object.
    case Value::value_t::discarded:
        break;
    }
    return "map";
}

// found must already be worded, as describe_found or describe_content gives it; both parts go in
// unchanged.
std::string invalid_type_message(std::string_view found, std::string_view expected) {
    std::string out = "invalid type: ";
    out += found;
    out += ", expected ";
    out += expected;
    return out;
}

std::string invalid_value_message(std::string_view found, std::string_view expected) {
    std::string out = "invalid value: ";
    out += found;
    out += ", expected ";
    out += expected;
    return out;
}

// The length is what was found, the text what was wanted, as in "invalid length 3, expected 2
// elements in sequence".
std::string invalid_length_message(std::size_t length, std::string_view expected) {
    std::string out = "invalid length " + std::to_string(length) + ", expected ";
    out += expected;
    return out;
}

std::string missing_field_message(std::string_view field) {
    std::string out = "missing field `";
    out += field;
    out += '`';
    return out;
}

std::string duplicate_field_message(std::string_view field) {
    std::string out = "duplicate field `";
    out += field;
    out += '`';
    return out;
}

// names must hold count entries; with a count of zero it is not read. The names are listed in the
// order given.
std::string unknown_variant_message(std::string_view variant, const std::string_view* names,
                                    std::size_t count) {
    std::string out = "unknown variant `";
    out += variant;
    if (count == 0) {
        out += "`, there are no variants";
        return out;
    }
    out += "`, expected ";
    if (count == 1) {
        out += '`';
        out += names[0];
        out += '`';
    } else if (count == 2) {
        out += '`';
        out += names[0];
        out += "` or `";
        out += names[1];
        out += '`';
    } else {
        out += "one of ";
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) out += ", ";
            out += '`';
            out += names[i];
            out += '`';
        }
    }
    return out;
}

// Does no sorting itself: the order comes from the value's object type, which iterates by key.
// Recursion goes as deep as the value is nested.
void write_compact_sorted(std::string& out, const Value& value) {
    switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
    case Value::value_t::binary:
        // Kinds without a JSON text form are written as null, which keeps the text around them
        // well formed.
        out += "null";
        return;
    case Value::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Value::value_t::number_unsigned:
        write_integer(out, static_cast<std::uint64_t>(value.get<Value::number_unsigned_t>()));
        return;
    case Value::value_t::number_integer:
        write_integer(out, static_cast<std::int64_t>(value.get<Value::number_integer_t>()));
        return;
    case Value::value_t::number_float:
        write_real(out, value.get<Value::number_float_t>());
        return;
    case Value::value_t::string:
        write_string(out, value.get_ref<const Value::string_t&>());
        return;
    case Value::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : value.get_ref<const Value::array_t&>()) {
            if (!first) out.push_back(',');
            first = false;
            write_compact_sorted(out, item);
            // Numbers, literals and brackets are appended without a look at the cap, so it is
            // checked after each element; a long array stops soon after passing it.
            check_output(out);
        }
        out.push_back(']');
        return;
    }
    case Value::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : value.get_ref<const Value::object_t&>()) {
            if (!first) out.push_back(',');
            first = false;
            write_string(out, key);
            out.push_back(':');
            write_compact_sorted(out, item);
            check_output(out);
        }
        out.push_back('}');
        return;
    }
    }
}

std::string write_compact_sorted(const Value& value) {
    std::string out;
    write_compact_sorted(out, value);
    return out;
}

// Lays out containers itself and leaves scalars to the compact writer. The opening bracket gets no
// indent, because the caller has already placed it after a key or an indent.
void write_pretty_value(std::string& out, const Value& value, int depth) {
    if (value.is_array()) {
        const auto& items = value.get_ref<const Value::array_t&>();
        if (items.empty()) {
            out += "[]";
            return;
        }
        out.push_back('[');
        bool first = true;
        for (const auto& item : items) {
            // The line break goes before each element and brings the comma of the previous one, so
            // none is left after the last.
            out += first ? "\n" : ",\n";
            first = false;
            write_pretty_indent(out, depth + 1);
            write_pretty_value(out, item, depth + 1);
            check_output(out);
        }
        out.push_back('\n');
        // The closing bracket returns to the container's own level: at depth 1 the items are
        // indented by four spaces and the bracket by two.
        write_pretty_indent(out, depth);
        out.push_back(']');
        return;
    }
    if (value.is_object()) {
        const auto& members = value.get_ref<const Value::object_t&>();
        if (members.empty()) {
            out += "{}";
            return;
        }
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : members) {
            out += first ? "\n" : ",\n";
            first = false;
            write_pretty_indent(out, depth + 1);
            write_string(out, key);
            out += ": ";
            write_pretty_value(out, item, depth + 1);
            check_output(out);
        }
        out.push_back('\n');
        write_pretty_indent(out, depth);
        out.push_back('}');
        return;
    }
    write_compact_sorted(out, value);
}

// The result is the index where the first bad sequence starts, not the bad byte inside it: a, b,
// E2, 82 gives 2, as the three-byte sequence at 2 is cut short.
std::size_t valid_utf8_length(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Thirty-two ASCII bytes at a time, then eight: requests are mostly
        // ASCII, and a large one is mostly long runs of it.
        if (n - i >= 32) {
            std::uint64_t words[4];
            std::memcpy(words, p + i, 32);
            // An ASCII byte has its high bit clear, so one test on the four words joined by OR
            // covers all 32 bytes. memcpy lets them be read at an unaligned position.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                i += 32;
                continue;
            }
        }
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const std::uint8_t lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The allowed range of the second byte excludes overlong forms,
        // surrogates (ED A0..BF) and code points above U+10FFFF.
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Examples of what the narrowed ranges refuse: E0 9F BF would be U+07FF, which fits in
            // two bytes; ED A0 80 would be the surrogate U+D800; F4 90 80 80 would be U+110000.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // A continuation byte with no lead before it, or a byte that begins no sequence, such
            // as F5.
            return i;
        }
        // Must come before the following bytes are looked at, since a sequence cut off at the end
        // would be read past the buffer.
        if (n - i < length) return i;
        if (p[i + 1] < low || p[i + 1] > high) return i;
        for (std::size_t k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
        }
        i += length;
    }
    return n;
}

}  // namespace vx::json
