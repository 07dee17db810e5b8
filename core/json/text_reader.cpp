/*
 * Reads JSON through one forward cursor, index_, over a text the reader does not own, and either
 * builds a Value or checks a value's grammar and steps over it. parse_text shows the usual order:
 * parse_value descends by calling itself for nested items and hands tokens to the number, string
 * and separator readers, then end refuses anything left over. Callers look at a byte before taking
 * it, so which bytes are already consumed when a helper starts is part of its contract. Strings
 * containing escapes are assembled in scratch_, which the next decoded string may reuse, so
 * callers copy the returned view first. Failures leave by throwing a DecodeError carrying a line
 * and column computed from the cursor.
 */
#include "json/text_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "json/repeats.h"

namespace vx::json {

namespace {

// Takes an int so that the -1 peek returns at the end of the text can be passed directly and is
// simply not a digit.
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

// Appends one code point as one to four bytes: the lead byte holds the top bits and the following
// bytes take six bits apiece. U+20AC goes through the three-byte branch and becomes E2 82 AC.
// Surrogates are not filtered here; parse_escape refuses or combines them before calling.
void push_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns -1 for a character that is not a hex digit, which decode_hex tests before using the
// result.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Line breaks are found with memchr: every refused reading builds its
// position, often far into the text.
DecodeError positioned(std::string message, std::string_view text, std::size_t index) {
    std::size_t line_start = 0;
    std::size_t line = 1;
    const char* const begin = text.data();
    const char* const end = begin + index;
    for (const char* at = begin; at < end;) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (!found) break;
        at = static_cast<const char*>(found) + 1;
        ++line;
        line_start = static_cast<std::size_t>(at - begin);
    }
    return DecodeError(std::move(message), line, index - line_start);
}

}  // namespace

// The real case leaves the switch for the shared return at the bottom. A written -0 or an integer
// too large for 64 bits is therefore described as floating point, following parse_number's
// classification.
std::string describe_number(const Number& number) {
    switch (number.kind) {
    case Number::Kind::Unsigned:
        return "integer `" + std::to_string(number.u) + "`";
    case Number::Kind::Signed:
        return "integer `" + std::to_string(number.i) + "`";
    case Number::Kind::Real:
        break;
    }
    return "floating point `" + describe_real(number.d) + "`";
}

// The casts pick which of Value's three number types is stored, so the distinction made by
// parse_number survives into the built value.
void set_number(Value& out, const Number& number) {
    switch (number.kind) {
    case Number::Kind::Unsigned:
        out = static_cast<Value::number_unsigned_t>(number.u);
        return;
    case Number::Kind::Signed:
        out = static_cast<Value::number_integer_t>(number.i);
        return;
    case Number::Kind::Real:
        out = static_cast<Value::number_float_t>(number.d);
        return;
    }
}

DecodeError TextReader::error_here(std::string message) const {
    return positioned(std::move(message), text_, index_);
}

// Counts the peeked byte as consumed so the column lands on it. At the end of the text there is no
// such byte, and the min keeps the position at the text's length.
DecodeError TextReader::error_peek(std::string message) const {
    return positioned(std::move(message), text_, std::min(text_.size(), index_ + 1));
}

void TextReader::fail(std::string message) const {
    throw error_here(std::move(message));
}

void TextReader::fail_peek(std::string message) const {
    throw error_peek(std::move(message));
}

// Matches the remainder of a literal whose first letter the caller has eaten. The byte is taken
// before it is compared, so a mismatch is reported on the wrong byte itself: "nul]" fails at
// column 4.
void TextReader::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        if (at_end()) fail("EOF while parsing a value");
        char c = text_[index_++];
        if (c != expected) fail("expected ident");
    }
}

Number TextReader::parse_number(bool negative) {
    // A minus sign was eaten by the caller; stepping back over it lets from_chars see the sign
    // when the general conversion is needed.
    const std::size_t start = negative ? index_ - 1 : index_;
    if (at_end()) fail("EOF while parsing a value");
    const char first = text_[index_++];
    std::uint64_t significand = 0;
    bool beyond_u64 = false;
    bool nonzero = false;
    // Decimal magnitude of the first significant digit, to tell overflow from
    // underflow when the conversion is out of range.
    std::int64_t magnitude = 0;
    // Every digit as one integer while it stays within 2^53, how many of them
    // follow the point, and the exponent written: such a decimal converts
    // exactly below without the general conversion.
    constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
    std::int64_t fraction_digits = 0;
    std::int64_t written_exponent = 0;
    if (first == '0') {
        // A leading zero must stand alone before a point or exponent, so "01" is refused on the 1.
        if (is_digit(peek())) fail_peek("invalid number");
    } else if (first >= '1' && first <= '9') {
        nonzero = true;
        significand = static_cast<std::uint64_t>(first - '0');
        magnitude = 1;
        while (is_digit(peek())) {
            auto digit = static_cast<std::uint64_t>(text_[index_] - '0');
            if (!beyond_u64) {
                // Tests for overflow before multiplying. After 1844674407370955161, a digit 5
                // gives exactly the 64-bit maximum and passes, while a 6 lowers the limit to
                // 1844674407370955160 and sets beyond_u64. Later digits are still consumed and
                // counted in magnitude.
                if (significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                    beyond_u64 = true;
                } else {
                    significand = significand * 10 + digit;
                }
            }
            ++magnitude;
            ++index_;
        }
    } else {
        fail("invalid number");
    }

    bool real = beyond_u64;
    std::uint64_t digits = significand;
    // Starts the exact path from the integer part; fraction digits are then appended to the same
    // integer. Once exact turns false it stays so, and digits and fraction_digits are no longer
    // meaningful.
    bool exact = !beyond_u64 && significand <= exact_limit;
    if (peek() == '.') {
        ++index_;
        bool any = false;
        bool leading = !nonzero;
        while (is_digit(peek())) {
            char c = text_[index_++];
            any = true;
            if (exact) {
                const auto digit = static_cast<std::uint64_t>(c - '0');
                if (digits > (exact_limit - digit) / 10) {
                    exact = false;
                } else {
                    digits = digits * 10 + digit;
                    ++fraction_digits;
                }
            }
            if (leading) {
                if (c == '0') {
                    // Zeros between the point and the first nonzero digit lower the magnitude:
                    // 0.001 ends at -2, matching 0.1 times 10^-2, just as 123 has magnitude 3.
                    --magnitude;
                } else {
                    leading = false;
                    nonzero = true;
                }
            }
        }
        if (!any) fail_peek(at_end() ? "EOF while parsing a value" : "invalid number");
        real = true;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++index_;
        bool positive_exp = true;
        if (peek() == '+') {
            ++index_;
        } else if (peek() == '-') {
            ++index_;
            positive_exp = false;
        }
        if (at_end()) fail("EOF while parsing a value");
        char c = text_[index_++];
        if (!is_digit(c)) fail("invalid number");
        std::int32_t exp = c - '0';
        bool exp_overflow = false;
        while (is_digit(peek())) {
            int digit = text_[index_++] - '0';
            if (exp_overflow) continue;
            // The same test-before-multiply guard as for the significand, here for a 32-bit
            // exponent: 2147483647 is accepted and 2147483648 is beyond it.
            if (exp > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
                // An exponent beyond 32 bits is infinity unless it scales zero or
                // divides; the rest of its digits are still taken.
                if (nonzero && positive_exp) fail("number out of range");
                exp_overflow = true;
                continue;
            }
            exp = exp * 10 + digit;
        }
        // Reached for a zero significand or a negative exponent, since the other case has already
        // failed. Both "0e9999999999" and "1e-9999999999" give zero, keeping the written sign.
        if (exp_overflow) {
            Number n;
            n.kind = Number::Kind::Real;
            n.d = negative ? -0.0 : 0.0;
            return n;
        }
        written_exponent = positive_exp ? exp : -static_cast<std::int64_t>(exp);
        magnitude += written_exponent;
        real = true;
    }

    Number n;
    if (!real) {
        if (!negative) {
            n.kind = Number::Kind::Unsigned;
            n.u = significand;
            return n;
        }
        constexpr std::uint64_t min_magnitude = std::uint64_t{1} << 63;
        // Zero is excluded because a signed integer cannot hold -0; it goes on to the real path
        // and becomes -0.0. Magnitudes above 2^63, such as in -9223372036854775809, also become
        // reals.
        if (significand != 0 && significand <= min_magnitude) {
            n.kind = Number::Kind::Signed;
            // 2^63 has no positive int64 counterpart to negate, so the minimum is given directly.
            n.i = significand == min_magnitude ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(significand);
            return n;
        }
    }
    n.kind = Number::Kind::Real;
    // A significand within 2^53 and a power of ten up to 10^22 are both exact
    // doubles, so one multiplication or division rounds as the general
    // conversion does; most reals written (positions, sizes, zoom) are such.
    if (exact) {
        // Moves the point to the end of the digits. For 12.5e-1, digits is 125, fraction_digits 1
        // and written_exponent -1, so scale is -2 and the result is 125 / 100 = 1.25.
        const std::int64_t scale = written_exponent - fraction_digits;
        if (scale >= -22 && scale <= 22) {
            static constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            const auto value = static_cast<double>(digits);
            // Negative powers are divided by rather than multiplied as fractions, because 10^-n is
            // not an exact double and would add a second rounding.
            const double scaled = scale < 0 ? value / powers_of_ten[-scale] : value * powers_of_ten[scale];
            n.d = negative ? -scaled : scaled;
            return n;
        }
    }
    // The general conversion rereads the whole token, sign included. The scan above has already
    // enforced JSON's grammar, and ptr must reach stop for the result to count.
    const char* begin = text_.data() + start;
    const char* stop = text_.data() + index_;
    auto [ptr, ec] = std::from_chars(begin, stop, n.d, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow with the same code, so magnitude decides.
        // 1e400 has magnitude 401 and fails; 1e-400 has -399 and becomes a signed zero.
        if (nonzero && magnitude > 0) fail("number out of range");
        n.d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != stop) {
        fail("invalid number");
    }
    return n;
}

std::uint16_t TextReader::decode_hex() {
    if (text_.size() - index_ < 4) {
        index_ = text_.size();
        fail("EOF while parsing a string");
    }
    int value = 0;
    bool ok = true;
    // All four characters are consumed even when one is bad, which places "invalid escape" after
    // the group rather than on the offending character.
    for (int k = 0; k < 4; ++k) {
        int h = hex_value(text_[index_ + static_cast<std::size_t>(k)]);
        if (h < 0) ok = false;
        value = value * 16 + (h < 0 ? 0 : h);
    }
    index_ += 4;
    if (!ok) fail("invalid escape");
    return static_cast<std::uint16_t>(value);
}

// Runs with the backslash already consumed and appends the decoded text to scratch_, so the caller
// must have copied the preceding plain bytes there first.
void TextReader::parse_escape() {
    if (at_end()) fail("EOF while parsing a string");
    char c = text_[index_++];
    switch (c) {
    case '"':
        scratch_.push_back('"');
        return;
    case '\\':
        scratch_.push_back('\\');
        return;
    case '/':
        scratch_.push_back('/');
        return;
    case 'b':
        scratch_.push_back('\b');
        return;
    case 'f':
        scratch_.push_back('\f');
        return;
    case 'n':
        scratch_.push_back('\n');
        return;
    case 'r':
        scratch_.push_back('\r');
        return;
    case 't':
        scratch_.push_back('\t');
        return;
    case 'u':
        break;
    default:
        fail("invalid escape");
    }
    std::uint16_t lead = decode_hex();
    if (lead >= 0xDC00 && lead <= 0xDFFF) fail("lone leading surrogate in hex escape");
    if (lead < 0xD800 || lead > 0xDBFF) {
        push_utf8(scratch_, lead);
        return;
    }
    if (at_end()) fail("EOF while parsing a string");
    if (text_[index_++] != '\\') fail("unexpected end of hex escape");
    if (at_end()) fail("EOF while parsing a string");
    if (text_[index_++] != 'u') fail("unexpected end of hex escape");
    std::uint16_t trail = decode_hex();
    if (trail < 0xDC00 || trail > 0xDFFF) fail("lone leading surrogate in hex escape");
    push_utf8(scratch_, ((static_cast<std::uint32_t>(lead - 0xD800) << 10) | (trail - 0xDC00u)) + 0x10000u);
}

void TextReader::skip_escape() {
    if (at_end()) fail("EOF while parsing a string");
    char c = text_[index_++];
    switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        return;
    case 'u':
        // A skipped string is only scanned: its code points are not judged.
        decode_hex();
        return;
    default:
        fail("invalid escape");
    }
}

// Shares one scanning loop between reading and skipping; with Decode false, neither scratch_ nor
// last_string_ is touched. The opening quote is already consumed, and the closing one is consumed
// before returning.
template <bool Decode>
void TextReader::scan_string() {
    // Marks the first byte not yet copied to scratch_. With a\tb, the a is appended at the
    // backslash, parse_escape adds the tab, and start moves to the b, which is appended at the
    // closing quote.
    std::size_t start = index_;
    bool copied = false;
    if constexpr (Decode) scratch_.clear();
    const std::size_t size = text_.size();
    for (;;) {
        index_ += plain_string_run(text_.substr(index_));
        if (index_ == size) fail("EOF while parsing a string");
        char b = text_[index_];
        if (b == '"') {
            if constexpr (Decode) {
                if (copied) {
                    scratch_.append(text_.data() + start, index_ - start);
                    last_string_ = scratch_;
                } else {
                    // Without escapes the result is a view straight into the text, with no copy.
                    // With escapes it points into scratch_ and is overwritten by the next string
                    // that needs decoding.
                    last_string_ = text_.substr(start, index_ - start);
                }
            }
            ++index_;
            return;
        }
        if (b == '\\') {
            if constexpr (Decode) {
                scratch_.append(text_.data() + start, index_ - start);
                copied = true;
                ++index_;
                parse_escape();
            } else {
                ++index_;
                skip_escape();
            }
            start = index_;
            continue;
        }
        // What remains after the end, quote and backslash cases is treated as a control character.
        // It is consumed first so that the error is positioned on it.
        ++index_;
        fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

// parse_string's way for a string past a plain run: escapes, or its end missing.
template void TextReader::scan_string<true>();

// Returns false with the closing bracket still unread, and the caller eats it. On true, the comma
// is gone and the cursor stands on the element, which the caller has yet to parse.
bool TextReader::has_next_spaced_element(bool& first) {
    int c = peek_blank();
    if (c < 0) fail_peek("EOF while parsing a list");
    if (c == ']') return false;
    // The first element has no comma before it. Clearing the flag here makes the next call demand
    // one.
    if (first) {
        first = false;
        return true;
    }
    if (c != ',') fail_peek("expected `,` or `]`");
    eat();
    c = peek_blank();
    if (c == ']') fail_peek("trailing comma");
    if (c < 0) fail_peek("EOF while parsing a value");
    return true;
}

// A true result guarantees that the cursor is on the key's opening quote, so callers eat one byte
// and call parse_string without checking again.
bool TextReader::has_next_spaced_key(bool& first) {
    int c = peek_blank();
    if (c < 0) fail_peek("EOF while parsing an object");
    if (c == '}') return false;
    if (first) {
        first = false;
        if (c != '"') fail_peek("key must be a string");
        return true;
    }
    if (c != ',') fail_peek("expected `,` or `}`");
    eat();
    c = peek_blank();
    if (c == '"') return true;
    if (c == '}') fail_peek("trailing comma");
    if (c < 0) fail_peek("EOF while parsing a value");
    fail_peek("key must be a string");
}

void TextReader::parse_spaced_colon() {
    int c = peek_blank();
    if (c == ':') {
        eat();
        return;
    }
    if (c < 0) fail_peek("EOF while parsing an object");
    fail_peek("expected `:`");
}

// Distinguishes "[1,2,]", refused as a trailing comma, from "[1,2,3]" read as a pair, refused as
// trailing characters. In the second case the comma has been eaten, so the error lands on the 3.
void TextReader::end_fixed_seq() {
    int c = peek_blank();
    if (c == ']') {
        eat();
        return;
    }
    if (c < 0) fail_peek("EOF while parsing a list");
    if (c == ',') {
        eat();
        if (peek_blank() == ']') fail_peek("trailing comma");
    }
    fail_peek("trailing characters");
}

// Expects the cursor on the first digit, with any minus sign already eaten.
void TextReader::skip_number() {
    // Grammar only: a skipped number is never converted.
    int c = peek();
    if (c == '0') {
        ++index_;
        if (is_digit(peek())) fail_peek("invalid number");
    } else if (c >= '1' && c <= '9') {
        ++index_;
        while (is_digit(peek()))
            ++index_;
    } else {
        // Consumes the offending byte, if there is one, so that fail positions the error on it.
        if (c >= 0) ++index_;
        fail("invalid number");
    }
    if (peek() == '.') {
        ++index_;
        bool any = false;
        while (is_digit(peek())) {
            ++index_;
            any = true;
        }
        if (!any) fail_peek("invalid number");
    }
    if (peek() == 'e' || peek() == 'E') {
        ++index_;
        if (peek() == '+' || peek() == '-') ++index_;
        c = peek();
        if (c >= 0) ++index_;
        if (!is_digit(c)) fail("invalid number");
        while (is_digit(peek()))
            ++index_;
    }
}

// Each turn of the outer loop takes one scalar or opening bracket, then the inner loop handles
// commas and closings until another value is due. In [1,{"a":2}], the brace pushes "[" on frames;
// after the 2, "}" pops it back and "]" finds frames empty and returns.
void TextReader::skip_value() {
    // Iterative: the open brackets are kept on a small stack of their own, so
    // skipped values of any depth neither recurse nor touch the budget.
    std::string frames;
    char enclosing = 0;
    for (;;) {
        int c = peek_blank();
        if (c < 0) fail_peek("EOF while parsing a value");
        char frame = 0;
        switch (c) {
        case 'n':
            eat();
            parse_ident("ull");
            break;
        case 't':
            eat();
            parse_ident("rue");
            break;
        case 'f':
            eat();
            parse_ident("alse");
            break;
        case '-':
            eat();
            skip_number();
            break;
        case '"':
            eat();
            scan_string<false>();
            break;
        case '[':
        case '{':
            // frames holds the outer brackets, and enclosing the innermost open one. Opening
            // another bracket therefore saves enclosing first, and the outermost bracket has
            // nothing to save.
            if (enclosing != 0) frames.push_back(enclosing);
            enclosing = 0;
            eat();
            frame = static_cast<char>(c);
            break;
        default:
            if (is_digit(c)) {
                skip_number();
                break;
            }
            fail_peek("expected value");
        }
        bool accept_comma = false;
        // Directly after an opening bracket a close is allowed but a comma is not. After a
        // finished value, either is allowed.
        if (frame != 0) {
            accept_comma = false;
        } else if (enclosing != 0) {
            // The end of the loop sets `enclosing` anew before it is read.
            frame = enclosing;
            accept_comma = true;
        } else if (!frames.empty()) {
            frame = frames.back();
            frames.pop_back();
            accept_comma = true;
        } else {
            // A scalar with no bracket open is the whole value, so nothing after it is examined.
            return;
        }
        for (;;) {
            c = peek_blank();
            if (c < 0) fail_peek(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
            if (c == ',' && accept_comma) {
                eat();
                // The same rule as a read list or record: no comma before the close.
                c = peek_blank();
                if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) fail_peek("trailing comma");
                if (c < 0) fail_peek("EOF while parsing a value");
                break;
            }
            if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
                eat();
                // Closing a container completes a value in its parent, so the loop continues with
                // the parent's bracket and accepts a comma. With no parent left, the skip is
                // finished.
                if (frames.empty()) return;
                frame = frames.back();
                frames.pop_back();
                accept_comma = true;
                continue;
            }
            if (accept_comma) fail_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
            break;
        }
        // Key and colon are taken here so that the outer loop can start on a value whether it is
        // inside an array or an object.
        if (frame == '{') {
            c = peek_blank();
            if (c < 0) fail_peek("EOF while parsing an object");
            if (c != '"') fail_peek("key must be a string");
            eat();
            scan_string<false>();
            c = peek_blank();
            if (c < 0) fail_peek("EOF while parsing an object");
            if (c != ':') fail_peek("expected `:`");
            eat();
        }
        enclosing = frame;
    }
}

// Writes the value into out and leaves the cursor just past it, without looking at what follows.
// If parsing fails midway, out may already hold part of the new content.
void TextReader::parse_value(Value& out, bool deny_duplicates) {
    int c = peek_blank();
    if (c < 0) fail_peek("EOF while parsing a value");
    switch (c) {
    case 'n':
        eat();
        parse_ident("ull");
        out = nullptr;
        return;
    case 't':
        eat();
        parse_ident("rue");
        out = true;
        return;
    case 'f':
        eat();
        parse_ident("alse");
        out = false;
        return;
    case '-':
        eat();
        set_number(out, parse_number(true));
        return;
    case '"':
        eat();
        out = Value::string_t(parse_string());
        return;
    case '[': {
        // The budget is spent before the bracket is eaten, so the limit error falls on the
        // bracket. With a fresh budget of 128, 127 nested containers pass and the 128th fails.
        // leave gives the level back once the close is eaten.
        enter();
        eat();
        out = Value::array();
        auto& items = out.get_ref<Value::array_t&>();
        bool first = true;
        while (has_next_element(first)) {
            // The element is created first and parsed in place, which avoids moving a finished
            // subtree. The nested call works inside that element and does not resize items.
            items.emplace_back();
            parse_value(items.back(), deny_duplicates);
        }
        eat();
        leave();
        return;
    }
    case '{': {
        enter();
        eat();
        // An object already there (a record's default) lends its storage.
        if (out.is_object()) {
            out.get_ref<Value::object_t&>().clear();
        } else {
            out = Value::object();
        }
        auto& members = out.get_ref<Value::object_t&>();
        bool first = true;
        while (has_next_key(first)) {
            eat();
            // The key is copied out of the parsed view at once, since parsing the member's value
            // may overwrite scratch_. For a repeated key, try_emplace leaves the old entry, and
            // its value is then written over: {"a":1,"a":2} yields 2.
            auto [it, inserted] = members.try_emplace(Value::string_t(parse_string()));
            if (!inserted && deny_duplicates) {
                // Positioned as the record readers do: past the key and the
                // blanks after it.
                std::string message = duplicate_field_message(it->first);
                if (peek_blank() == '}') eat();
                fail(std::move(message));
            }
            // Runs before parse_value below, so forget still receives the old value rather than
            // its replacement.
            if (!inserted && repeats_ != nullptr) {
                // The earlier value goes, and with it what was recorded of it.
                repeats_->forget(it->second);
                repeats_->add(members, it->first);
            }
            parse_object_colon();
            parse_value(it->second, deny_duplicates);
        }
        eat();
        leave();
        return;
    }
    default:
        if (is_digit(c)) {
            set_number(out, parse_number(false));
            return;
        }
        fail_peek("expected value");
    }
}

// Adds one to the length of the valid prefix because positions count consumed bytes, so the column
// falls on the first bad byte, as error_peek would place it.
void TextReader::check_utf8() const {
    const std::size_t valid = valid_utf8_length(text_);
    if (valid < text_.size()) throw positioned("invalid UTF-8", text_, valid + 1);
}

void TextReader::end() {
    if (peek_blank() >= 0) fail_peek("trailing characters");
}

// Blanks must already be skipped, since the token is taken with a plain peek. Scalars are read in
// full, so the error comes after them, and a malformed one throws its own syntax error instead.
// Arrays and objects are named from the bracket without consuming it, so the position is just
// before it.
void TextReader::fail_invalid_type(std::string_view expected) {
    int c = peek();
    std::string found;
    switch (c) {
    case 'n':
        eat();
        parse_ident("ull");
        found = "null";
        break;
    case 't':
        eat();
        parse_ident("rue");
        found = "boolean `true`";
        break;
    case 'f':
        eat();
        parse_ident("alse");
        found = "boolean `false`";
        break;
    case '-':
        eat();
        found = describe_number(parse_number(true));
        break;
    case '"':
        eat();
        found = describe_string(parse_string());
        break;
    case '[':
        found = "sequence";
        break;
    case '{':
        found = "map";
        break;
    default:
        if (is_digit(c)) {
            found = describe_number(parse_number(false));
            break;
        }
        fail_peek("expected value");
    }
    fail(invalid_type_message(found, expected));
}

Value parse_text(std::string_view text, const ParseOptions& options) {
    TextReader reader(text);
    Value out;
    // The recorder has to be set before parsing starts, because repeats are noted as keys are
    // read. When duplicates are denied, the first repeat throws before anything is recorded for
    // it.
    reader.record_repeats(options.repeated_keys);
    reader.parse_value(out, options.deny_duplicate_keys);
    reader.end();
    return out;
}

}  // namespace vx::json
