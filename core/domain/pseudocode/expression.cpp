/*
 * Holds the values of a small expression language and reads and evaluates its expressions. A text
 * goes through a recursive descent parser into a tree of expression nodes, and the evaluator walks
 * that tree with two tables of named values, returning a value or throwing ExpressionError. Texts,
 * lists and objects keep their content in a shared payload with running totals, so copies are
 * cheap and sizes are known without a walk. Equality, truth and display rules are shared by the
 * operators, the built-in functions and the error messages. Conversions to and from JSON connect
 * these values to the outside.
 */
#include "domain/pseudocode/expression.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace vx {

namespace {

// Values shown inside messages are cut like trace details, so that a message
// about a huge value stays small.
constexpr std::size_t message_value_limit = 512;

// Stays at the largest size_t instead of wrapping round. Shared payloads let a small value
// describe a huge one, and a wrapped total would look small to whoever compares it with a limit.
std::size_t add_saturated(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

}  // namespace

// ---------------------------------------------------------------------------
// SimValue

struct SimValue::Payload {
    // Only the member that matches the value's kind is filled. The four totals below describe the
    // whole subtree and must be updated with every change of content.
    std::string text;
    List list;
    Object object;
    std::size_t chars = 0;
    std::size_t elements = 0;
    std::size_t bytes = 0;
    std::size_t depth = 0;

    // Adds one child's totals to this container's, without walking the child. For [1, [2, 3]] the
    // inner list has 2 elements and depth 1, so the outer one gets 1 + (1 + 2) = 4 elements and
    // depth 2.
    void add_item(const SimValue& item) {
        elements = add_saturated(elements, add_saturated(1, item.element_count()));
        bytes = add_saturated(bytes, item.text_bytes());
        depth = std::max(depth, item.nesting() + 1);
    }
};

SimValue SimValue::boolean(bool value) {
    SimValue out;
    out.kind_ = Kind::Bool;
    out.bool_ = value;
    return out;
}

SimValue SimValue::number(double value) {
    SimValue out;
    out.kind_ = Kind::Number;
    out.number_ = value;
    return out;
}

// The length and byte totals are taken before the move, which leaves `value` without its content.
SimValue SimValue::text(std::string value) {
    auto payload = std::make_shared<Payload>();
    payload->chars = utf8_length(value);
    payload->bytes = value.size();
    payload->text = std::move(value);
    SimValue out;
    out.kind_ = Kind::Text;
    out.payload_ = std::move(payload);
    return out;
}

SimValue SimValue::list(List items) {
    auto payload = std::make_shared<Payload>();
    // An empty list already counts as one level; scalars and texts count as none.
    payload->depth = 1;
    // The totals must be read from the items before the list is moved into the payload.
    for (const SimValue& item : items)
        payload->add_item(item);
    payload->list = std::move(items);
    SimValue out;
    out.kind_ = Kind::List;
    out.payload_ = std::move(payload);
    return out;
}

SimValue SimValue::object(Object members) {
    auto payload = std::make_shared<Payload>();
    payload->depth = 1;
    for (const Member& member : members) {
        payload->add_item(member.second);
        // Names count towards the bytes but not towards the elements: {"ab": "xyz"} has 5 bytes
        // and 1 element. Members are kept in the given order, and repeated names are not merged.
        payload->bytes = add_saturated(payload->bytes, member.first.size());
    }
    payload->object = std::move(members);
    SimValue out;
    out.kind_ = Kind::Object;
    out.payload_ = std::move(payload);
    return out;
}

// The three content accessors dereference the payload unchecked. Null, Bool and Number values have
// none, so the caller must look at kind() first.
const std::string& SimValue::as_text() const {
    return payload_->text;
}
const SimValue::List& SimValue::as_list() const {
    return payload_->list;
}
const SimValue::Object& SimValue::as_object() const {
    return payload_->object;
}

// The totals, unlike the accessors above, can be asked of any kind: a value without a payload
// reports 0.
std::size_t SimValue::text_chars() const noexcept {
    return payload_ ? payload_->chars : 0;
}
std::size_t SimValue::element_count() const noexcept {
    return payload_ ? payload_->elements : 0;
}
std::size_t SimValue::text_bytes() const noexcept {
    return payload_ ? payload_->bytes : 0;
}
std::size_t SimValue::nesting() const noexcept {
    return payload_ ? payload_->depth : 0;
}

// Appends in place when this value is the sole owner of its payload, and clones the payload first
// when it is shared, so that other copies do not see the new item. On any other kind than List the
// call does nothing.
void SimValue::push_back(SimValue item) {
    if (kind_ != Kind::List) return;
    // Appending a list to itself also lands here: the parameter holds a second reference, so the
    // count is 2 and the clone keeps the payload from containing itself.
    if (payload_.use_count() != 1) payload_ = std::make_shared<Payload>(*payload_);
    // The payload was created non-const and is owned by this value alone now.
    auto& payload = const_cast<Payload&>(*payload_);
    // Must come before the move below, while the item still has its totals.
    payload.add_item(item);
    payload.list.push_back(std::move(item));
}

// ---------------------------------------------------------------------------
// Equality, truth, display

namespace {

// Zero and false are not empty: only texts, lists and objects can be. Both the null rule of
// values_equal and value_truth rest on this.
bool is_empty_container(const SimValue& value) {
    switch (value.kind()) {
    case SimValue::Kind::Text:
        return value.as_text().empty();
    case SimValue::Kind::List:
        return value.as_list().empty();
    case SimValue::Kind::Object:
        return value.as_object().empty();
    default:
        return false;
    }
}

// Compares without conversions: the number 1 and the text "1" differ. Null matches only null here,
// also inside containers, so [null] and [""] differ although null and "" are equal at the top
// level.
bool strictly_equal(const SimValue& a, const SimValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case SimValue::Kind::Null:
        return true;
    case SimValue::Kind::Bool:
        return a.as_bool() == b.as_bool();
    case SimValue::Kind::Number:
        // Plain floating-point equality: NaN differs from itself, and 0 equals -0.
        return a.as_number() == b.as_number();
    case SimValue::Kind::Text:
        return a.as_text() == b.as_text();
    case SimValue::Kind::List: {
        const auto& left = a.as_list();
        const auto& right = b.as_list();
        if (left.size() != right.size()) return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!strictly_equal(left[i], right[i])) return false;
        }
        return true;
    }
    case SimValue::Kind::Object: {
        const auto& left = a.as_object();
        const auto& right = b.as_object();
        if (left.size() != right.size()) return false;
        // Members are compared position by position, so the same members in another order count as
        // different.
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (left[i].first != right[i].first || !strictly_equal(left[i].second, right[i].second)) {
                return false;
            }
        }
        return true;
    }
    }
    return false;
}

// Builds the display text and stops soon after the limit is passed, so a huge container is not
// written out in full just to be cut.
class ExpressionWriter {
public:
    explicit ExpressionWriter(std::size_t limit) : limit_(limit) {}

    // Strictly greater, so a text of exactly `limit_` bytes is complete and stays uncut. Going
    // over the limit is what tells finish() that there is something to cut.
    bool full() const { return out_.size() > limit_; }
    void put(std::string_view text) {
        // A piece is appended whole, so the buffer can pass the limit by the length of one piece;
        // finish() does the exact cut.
        if (!full()) out_.append(text);
    }

    void write(const SimValue& value) {
        if (full()) return;
        switch (value.kind()) {
        case SimValue::Kind::Null:
            put("vacío");
            break;
        case SimValue::Kind::Bool:
            put(value.as_bool() ? "verdadero" : "falso");
            break;
        case SimValue::Kind::Number:
            put(number_to_text(value.as_number()));
            break;
        case SimValue::Kind::Text:
            // Texts are written without quotes, also inside containers: the list of "a" and "b"
            // and the list of the single text "a, b" both show as [a, b]. The result is for
            // reading, not for parsing back.
            put(value.as_text());
            break;
        case SimValue::Kind::List: {
            put("[");
            bool first = true;
            for (const SimValue& item : value.as_list()) {
                // Leaves the loop early instead of visiting the remaining items, whose output
                // would be dropped anyway.
                if (full()) return;
                if (!first) put(", ");
                first = false;
                write(item);
            }
            put("]");
            break;
        }
        case SimValue::Kind::Object: {
            // Sorts pointers, so the members themselves are neither copied nor reordered. The
            // display is in byte order of the names, whatever the stored order; repeated names
            // keep their stored order.
            std::vector<const SimValue::Member*> members;
            members.reserve(value.as_object().size());
            for (const auto& member : value.as_object())
                members.push_back(&member);
            std::stable_sort(members.begin(), members.end(),
                             [](const auto* a, const auto* b) { return a->first < b->first; });
            put("{");
            bool first = true;
            for (const auto* member : members) {
                if (full()) return;
                if (!first) put(", ");
                first = false;
                put(member->first);
                put(": ");
                write(member->second);
            }
            put("}");
            break;
        }
        }
    }

    std::string finish() && {
        if (full()) return cut_text(std::move(out_), limit_);
        return std::move(out_);
    }

private:
    std::size_t limit_;
    std::string out_;
};

}  // namespace

// The equality that "=" and contains() use: null equals null and any empty text, list or object.
// It is not transitive: "" equals null and null equals [], but "" and [] differ in kind. Null and
// 0 are different too.
bool values_equal(const SimValue& a, const SimValue& b) {
    if (a.is_null() && (b.is_null() || is_empty_container(b))) return true;
    if (b.is_null() && is_empty_container(a)) return true;
    return strictly_equal(a, b);
}

// Null, false, zero and empty containers are false, everything else is true. That makes the texts
// "0" and "falso" true, and also NaN, which differs from 0.
bool value_truth(const SimValue& value) {
    switch (value.kind()) {
    case SimValue::Kind::Null:
        return false;
    case SimValue::Kind::Bool:
        return value.as_bool();
    case SimValue::Kind::Number:
        return value.as_number() != 0.0;
    default:
        return !is_empty_container(value);
    }
}

std::string number_to_text(double value) {
    if (std::isfinite(value) && value - std::trunc(value) == 0.0) {
        // Catches negative zero, which "%.0f" would print as "-0".
        if (value == 0.0) return "0";
        // Integral values show every digit, also beyond the 64-bit range; the
        // conversion spec has no decimal point, so the C locale is not needed.
        char buffer[400];
        // The largest double has 309 digits, so sign, digits and terminator fit the buffer.
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[400];
    // Gives the shortest digits that read back as the same double, without an exponent: 0.1 shows
    // as "0.1". Even the smallest magnitudes need fewer than 400 characters this way, so the
    // conversion has room and its error code is not looked at.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string value_to_text(const SimValue& value) {
    // A limit that no string can go beyond, so full() stays false and nothing is cut.
    return value_to_text(value, std::numeric_limits<std::size_t>::max() - 1);
}

std::string value_to_text(const SimValue& value, std::size_t limit) {
    ExpressionWriter writer(limit);
    writer.write(value);
    return std::move(writer).finish();
}

// ---------------------------------------------------------------------------
// JSON conversions

SimValue value_from_json(const json::Value& value) {
    switch (value.type()) {
    case json::Value::value_t::boolean:
        return SimValue::boolean(value.get<bool>());
    case json::Value::value_t::number_unsigned:
        // All numbers become doubles, so integers beyond 2^53 may be rounded: 9007199254740993
        // becomes 9007199254740992.
        return SimValue::number(static_cast<double>(value.get<std::uint64_t>()));
    case json::Value::value_t::number_integer:
        return SimValue::number(static_cast<double>(value.get<std::int64_t>()));
    case json::Value::value_t::number_float:
        return SimValue::number(value.get<double>());
    case json::Value::value_t::string:
        return SimValue::text(value.get<std::string>());
    case json::Value::value_t::array: {
        SimValue::List items;
        items.reserve(value.size());
        for (const auto& item : value)
            items.push_back(value_from_json(item));
        return SimValue::list(std::move(items));
    }
    case json::Value::value_t::object: {
        SimValue::Object members;
        members.reserve(value.size());
        for (const auto& [key, item] : value.items())
            members.emplace_back(key, value_from_json(item));
        return SimValue::object(std::move(members));
    }
    // JSON null ends here, and so does any type not listed above.
    default:
        return SimValue();
    }
}

json::Value value_to_json(const SimValue& value) {
    switch (value.kind()) {
    case SimValue::Kind::Null:
        return nullptr;
    case SimValue::Kind::Bool:
        return value.as_bool();
    case SimValue::Kind::Number:
        // JSON has no notation for infinities or NaN, so they turn into null and do not survive a
        // round trip.
        if (!std::isfinite(value.as_number())) return nullptr;
        // Stored as a floating-point number even when it is integral: an integer 3 read by
        // value_from_json comes back as a float.
        return json::Value(value.as_number());
    case SimValue::Kind::Text:
        return value.as_text();
    case SimValue::Kind::List: {
        json::Value out = json::Value::array();
        for (const SimValue& item : value.as_list())
            out.push_back(value_to_json(item));
        return out;
    }
    case SimValue::Kind::Object: {
        json::Value out = json::Value::object();
        // Assignment by key: when a name is repeated, the last member's value remains.
        for (const auto& [key, item] : value.as_object())
            out[key] = value_to_json(item);
        return out;
    }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Unicode helpers

// ---------------------------------------------------------------------------
// Parsing

namespace {

bool is_ascii_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// A word in the standard decimal notation: digits with an optional fraction and
// an optional exponent, at least one digit in the mantissa; or inf, infinity, nan.
std::optional<double> read_number_word(std::string_view word) {
    // Lower-cased only to recognise the special words; the digits are scanned in the original.
    std::string lower = to_lower_full(word);
    if (lower == "inf" || lower == "infinity") return std::numeric_limits<double>::infinity();
    if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();

    std::size_t i = 0;
    std::size_t int_digits = 0;
    std::size_t frac_digits = 0;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9')
        ++i, ++int_digits;
    if (i < word.size() && word[i] == '.') {
        ++i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9')
            ++i, ++frac_digits;
    }
    // Accepts "5." and ".5" but not a lone ".".
    if (int_digits + frac_digits == 0) return std::nullopt;
    std::size_t mantissa_end = i;
    long long exponent = 0;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        std::size_t exp_digits = 0;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9') {
            // Stops growing once it has six digits, at most 999999, so a long exponent cannot
            // overflow. That is already far outside the range of a double.
            if (exponent < 100000) exponent = exponent * 10 + (word[i] - '0');
            ++i, ++exp_digits;
        }
        if (exp_digits == 0) return std::nullopt;
    }
    // Anything left over means the word is not a number, as in "1.2.3" or "12abc". The caller then
    // tries it as a call or a variable.
    if (i != word.size()) return std::nullopt;

    double value = 0.0;
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    if (result.ec == std::errc() && result.ptr == word.data() + word.size()) return value;
    if (result.ec != std::errc::result_out_of_range) return std::nullopt;
    // Out of range: infinity when the magnitude is large, zero when it is tiny.
    long long first_nonzero = -1;
    // Counts mantissa digits without the point, leading zeros included, to find where the first
    // significant one stands.
    long long position = 0;
    for (std::size_t k = 0; k < mantissa_end; ++k) {
        if (word[k] == '.') continue;
        if (word[k] != '0' && first_nonzero < 0) first_nonzero = position;
        ++position;
    }
    // A mantissa of zeros is zero whatever the exponent.
    if (first_nonzero < 0) return 0.0;
    // The power of ten of the first significant digit. "1e400" gives 1 - 0 - 1 + 400 = 400, so
    // infinity; a mantissa "0.001" gives 1 - 3 - 1 = -3, and a similar word with hundreds of zeros
    // ends as 0.
    long long magnitude = static_cast<long long>(int_digits) - first_nonzero - 1 + exponent;
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Recursive descent, one function per level. The functions on the recursive
// path keep only small handles to heap nodes, so that the deepest accepted
// nesting needs little stack; the bulky work sits in functions off that path.
class ExpressionParser {
public:
    // Decoded to code points once, so that positions count characters and one step cannot split a
    // multi-byte letter.
    explicit ExpressionParser(std::string_view text) : chars_(utf8_to_u32(text)) {}

    Expression parse() {
        Node node = parse_disjunction();
        skip_blanks();
        // The grammar stops at the first thing it cannot continue with. In "1 2" the first number
        // is a full expression, and the rest, "2", is reported here.
        if (pos_ < chars_.size()) malformed();
        return std::move(*node.expression);
    }

private:
    // A subtree with its height, so that long operator chains are bounded too.
    struct Node {
        std::unique_ptr<Expression> expression;
        // A leaf has height 1. The chain a + b + c is read by a loop, so it adds no parser
        // recursion, yet its tree has height 3 and the evaluator recurses through every level.
        std::size_t height = 1;
    };

    // Bounds the parser's own recursion (parentheses, prefix operators, call arguments).
    class Nesting {
    public:
        // If this throws, the destructor does not run and the count stays one too high. That has
        // no effect, since the exception leaves parse() and the parser is dropped.
        explicit Nesting(ExpressionParser& parser) : parser_(parser) {
            if (++parser_.depth_ > max_expression_nesting) too_deep();
        }
        ~Nesting() { --parser_.depth_; }
        // A copy would lower the depth twice for one increase.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        ExpressionParser& parser_;
    };

    [[noreturn]] static void too_deep() {
        throw ExpressionError("expresión demasiado anidada (más de " +
                              std::to_string(max_expression_nesting) + " niveles)");
    }

    // Quotes the whole unread rest of the text from the current position.
    [[noreturn, gnu::noinline]] void malformed() const {
        throw ExpressionError("expresión mal formada cerca de «" +
                              u32_to_utf8(std::u32string_view(chars_).substr(pos_)) + "»");
    }

    [[gnu::noinline]] static Node unary(Expression::Kind kind, Node operand) {
        Node node{std::make_unique<Expression>(), operand.height + 1};
        // Checked at each new node, so no tree taller than the limit leaves the parser.
        if (node.height > max_expression_nesting) too_deep();
        node.expression->kind = kind;
        node.expression->operands.push_back(std::move(*operand.expression));
        return node;
    }

    [[gnu::noinline]] static Node binary(Expression::Kind kind, std::string_view op, Node left, Node right) {
        Node node{std::make_unique<Expression>(), std::max(left.height, right.height) + 1};
        if (node.height > max_expression_nesting) too_deep();
        node.expression->kind = kind;
        // Must be copied: for arithmetic the view points at a local character of the calling loop.
        node.expression->op = std::string(op);
        node.expression->operands.reserve(2);
        node.expression->operands.push_back(std::move(*left.expression));
        node.expression->operands.push_back(std::move(*right.expression));
        return node;
    }

    void skip_blanks() {
        while (pos_ < chars_.size() && is_white_space(chars_[pos_]))
            ++pos_;
    }

    // Compares one character with one character, lower-casing only the input, so `ascii` must be
    // given in lower case. Nothing is consumed.
    bool starts_with_lowered(std::string_view ascii) const {
        if (chars_.size() - pos_ < ascii.size()) return false;
        for (std::size_t i = 0; i < ascii.size(); ++i) {
            auto c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(chars_[pos_ + i])));
            if (c != static_cast<char32_t>(static_cast<unsigned char>(ascii[i]))) return false;
        }
        return true;
    }

    // Blanks before the symbol stay consumed even when it does not match, which is harmless
    // because blanks between tokens carry no meaning.
    bool match_symbol(std::string_view symbol) {
        skip_blanks();
        if (!starts_with_lowered(symbol)) return false;
        pos_ += symbol.size();
        return true;
    }

    bool match_keyword(std::string_view keyword) {
        skip_blanks();
        if (!starts_with_lowered(keyword)) return false;
        std::size_t after = pos_ + keyword.size();
        // The keyword must end at a word boundary. Without this, a variable "nota" would be read
        // as "no" followed by "ta".
        if (after < chars_.size() && is_word_char(chars_[after])) return false;
        pos_ = after;
        return true;
    }

    // The next character after blanks when it is one of `set`, consumed.
    char match_char(std::string_view set) {
        skip_blanks();
        // The ASCII check must come before the narrowing cast: U+012B cut to one byte would be
        // 0x2B, a "+".
        if (pos_ < chars_.size() && chars_[pos_] < 0x80 &&
            set.find(static_cast<char>(chars_[pos_])) != std::string_view::npos) {
            return static_cast<char>(chars_[pos_++]);
        }
        return 0;
    }

    // The stored form of the comparison operator that follows, consumed.
    const char* match_comparison() {
        // Longer symbols stand before their own prefixes. With "<" first, "<=" would match as "<"
        // and leave a stray "=". The spellings collapse to six stored forms, the ones compare()
        // knows.
        static constexpr std::pair<std::string_view, const char*> operators[] = {
            {"<=", "<="}, {">=", ">="}, {"<>", "!="}, {"!=", "!="},
            {"==", "="},  {"=", "="},   {"<", "<"},   {">", ">"},
        };
        for (const auto& [symbol, stored] : operators) {
            if (match_symbol(symbol)) return stored;
        }
        return nullptr;
    }

    // The loosest level. Each level calls the next tighter one: or, and, comparison, sum, product,
    // prefix, primary. So "a o b y c" reads as a o (b y c).
    Node parse_disjunction() {
        Node left = parse_conjunction();
        while (match_keyword("o") || match_keyword("or")) {
            left = binary(Expression::Kind::Or, "", std::move(left), parse_conjunction());
        }
        return left;
    }

    Node parse_conjunction() {
        Node left = parse_comparison();
        while (match_keyword("y") || match_keyword("and")) {
            left = binary(Expression::Kind::And, "", std::move(left), parse_comparison());
        }
        return left;
    }

    Node parse_comparison() {
        Node left = parse_sum();
        // One comparison at most, not a loop: in "1 < 2 < 3" the second "<" is left unread and
        // ends in an error.
        if (const char* op = match_comparison()) {
            return binary(Expression::Kind::Compare, op, std::move(left), parse_sum());
        }
        return left;
    }

    Node parse_sum() {
        Node left = parse_product();
        // match_char returns 0 when no operator follows, which ends the loop. Folding into `left`
        // makes the operators left-associative: 10 - 3 - 2 is (10 - 3) - 2 = 5.
        while (char c = match_char("+-")) {
            left = binary(Expression::Kind::Arithmetic, std::string_view(&c, 1), std::move(left),
                          parse_product());
        }
        return left;
    }

    Node parse_product() {
        Node left = parse_unary();
        while (char c = match_char("*/%")) {
            left =
                binary(Expression::Kind::Arithmetic, std::string_view(&c, 1), std::move(left), parse_unary());
        }
        return left;
    }

    Node parse_unary() {
        // Negation binds tighter than any binary operator, so "no a = b" reads as (no a) = b. For
        // "not", the try with "no" fails on the following "t" and the second keyword matches.
        if (match_keyword("no") || match_keyword("not")) {
            Nesting nesting(*this);
            return unary(Expression::Kind::Not, parse_unary());
        }
        if (match_char("-")) {
            Nesting nesting(*this);
            return unary(Expression::Kind::Negate, parse_unary());
        }
        if (match_symbol("(")) {
            // Parentheses make no node and add no height, so only this guard limits "((((…". The
            // inner tree is returned as it is.
            Nesting nesting(*this);
            Node inner = parse_disjunction();
            if (!match_symbol(")")) throw ExpressionError("falta cerrar paréntesis");
            return inner;
        }
        return parse_primary();
    }

    // A quoted text, a literal word, a number, a variable or a call.
    [[gnu::noinline]] Node parse_primary() {
        skip_blanks();
        Node node{std::make_unique<Expression>(), 1};
        Expression& e = *node.expression;
        e.kind = Expression::Kind::Literal;
        if (pos_ < chars_.size() && (chars_[pos_] == U'"' || chars_[pos_] == U'\'')) {
            char32_t quote = chars_[pos_];
            // The text runs to the next quote of the same sort. There are no escapes, but the
            // other quote can stand inside, as in "it's".
            std::size_t close = chars_.find(quote, pos_ + 1);
            if (close == std::u32string::npos) throw ExpressionError("cadena sin cerrar");
            e.value =
                SimValue::text(u32_to_utf8(std::u32string_view(chars_).substr(pos_ + 1, close - pos_ - 1)));
            pos_ = close + 1;
            return node;
        }

        std::size_t start = pos_;
        while (pos_ < chars_.size()) {
            char32_t c = chars_[pos_];
            // A dot belongs to the word only before a digit, which keeps "1.5" in one piece.
            if (is_word_char(c) ||
                (c == U'.' && pos_ + 1 < chars_.size() && is_ascii_digit(chars_[pos_ + 1]))) {
                ++pos_;
            } else {
                break;
            }
        }
        // Nothing usable at this place: the end of the text after an operator, as in "1 +", or a
        // symbol that cannot start an operand.
        if (pos_ == start) throw ExpressionError("expresión vacía");
        std::string word = u32_to_utf8(std::u32string_view(chars_).substr(start, pos_ - start));
        std::string lower = to_lower_full(word);
        // Literal words, in any letter case, are tried before numbers, calls and variables, so a
        // variable with such a name cannot be read.
        if (lower == "true" || lower == "verdadero") {
            e.value = SimValue::boolean(true);
        } else if (lower == "false" || lower == "falso") {
            e.value = SimValue::boolean(false);
        } else if (lower == "null" || lower == "none" || lower == "vacio" || lower == "vacío") {
            // Null
        } else if (auto number = read_number_word(word)) {
            e.value = SimValue::number(*number);
        } else if (match_symbol("(")) {
            e.kind = Expression::Kind::Call;
            // Function names are lower-cased, so LEN(x) works, whereas a variable keeps its
            // spelling and is looked up exactly. The original word is passed on for the error
            // message.
            e.name = std::move(lower);
            node.height = parse_arguments(e, word);
        } else {
            e.kind = Expression::Kind::Variable;
            e.name = std::move(word);
        }
        return node;
    }

    // Reads the arguments of `call` up to ")"; returns the call's height.
    std::size_t parse_arguments(Expression& call, const std::string& word) {
        std::size_t height = 1;
        while (true) {
            skip_blanks();
            // Tested before each argument, which allows an empty list, as in "f()", and also a
            // comma before the closing parenthesis.
            if (pos_ < chars_.size() && chars_[pos_] == U')') {
                ++pos_;
                break;
            }
            {
                // The guard ends with each argument, so many arguments side by side do not add up
                // as depth.
                Nesting nesting(*this);
                Node argument = parse_disjunction();
                // One more than the tallest argument: len(1 + 2) has an argument of height 2 and
                // so height 3.
                height = std::max(height, argument.height + 1);
                if (height > max_expression_nesting) too_deep();
                call.operands.push_back(std::move(*argument.expression));
            }
            if (match_symbol(",")) continue;
            if (match_symbol(")")) break;
            throw ExpressionError("en la llamada a «" + word + "» falta ) o ,");
        }
        return height;
    }

    std::u32string chars_;
    std::size_t pos_ = 0;
    // The number of Nesting guards alive now, kept apart from the heights of the nodes.
    std::size_t depth_ = 0;
};

// ---------------------------------------------------------------------------
// Evaluation

std::string shown(const SimValue& value) {
    return value_to_text(value, message_value_limit);
}

SimValue evaluate(const Expression& e, const Variables& variables, const DataStores& data);

// Equality works across kinds, but ordering needs two texts or two numbers; any other pair gives
// false for all four operators. So "a < b" and "a >= b" can both be false.
SimValue compare(const std::string& op, const SimValue& left, const SimValue& right) {
    if (op == "=") return SimValue::boolean(values_equal(left, right));
    if (op == "!=") return SimValue::boolean(!values_equal(left, right));
    int order = 0;
    if (left.kind() == SimValue::Kind::Text && right.kind() == SimValue::Kind::Text) {
        // Texts are ordered byte by byte, not by number or dictionary: "10" is less than "9" and
        // "Z" less than "a".
        order = left.as_text().compare(right.as_text());
    } else if (left.kind() == SimValue::Kind::Number && right.kind() == SimValue::Kind::Number) {
        double a = left.as_number();
        double b = right.as_number();
        // Without this line NaN would leave `order` at 0, and "<=" and ">=" would be true.
        if (std::isnan(a) || std::isnan(b)) return SimValue::boolean(false);
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        return SimValue::boolean(false);
    }
    if (op == "<") return SimValue::boolean(order < 0);
    if (op == "<=") return SimValue::boolean(order <= 0);
    if (op == ">") return SimValue::boolean(order > 0);
    return SimValue::boolean(order >= 0);
}

SimValue arithmetic(const std::string& op, const SimValue& left, const SimValue& right) {
    if (left.kind() == SimValue::Kind::Number && right.kind() == SimValue::Kind::Number) {
        double a = left.as_number();
        double b = right.as_number();
        // The parser stores exactly one character for arithmetic; the default branch is "%".
        switch (op[0]) {
        case '+':
            return SimValue::number(a + b);
        case '-':
            return SimValue::number(a - b);
        case '*':
            return SimValue::number(a * b);
        case '/':
            if (b == 0.0) throw ExpressionError("división por cero");
            return SimValue::number(a / b);
        default:
            if (b == 0.0) throw ExpressionError("módulo por cero");
            // The remainder takes the sign of the left operand: -7 % 3 is -1.
            return SimValue::number(std::fmod(a, b));
        }
    }
    if (op == "+" && left.kind() == SimValue::Kind::Text && right.kind() == SimValue::Kind::Text) {
        // Checked before joining, so that an oversized text is refused without being built.
        if (left.as_text().size() + right.as_text().size() > max_text_bytes) {
            throw ExpressionError("texto demasiado largo: el resultado pasaría de " +
                                  std::to_string(max_text_bytes) + " bytes");
        }
        return SimValue::text(left.as_text() + right.as_text());
    }
    // There is no conversion between kinds: a text plus a number ends here, and so does null with
    // anything.
    throw ExpressionError("no se puede aplicar " + op + " a " + shown(left) + " y " + shown(right));
}

SimValue call_builtin(const std::string& name, const std::vector<SimValue>& arguments) {
    if (name == "len") {
        if (arguments.empty()) throw ExpressionError("len() no aplica a este valor");
        const SimValue& value = arguments.front();
        switch (value.kind()) {
        case SimValue::Kind::Text:
            // Uses the length stored when the text was made, so it is not counted again.
            return SimValue::number(static_cast<double>(value.text_chars()));
        case SimValue::Kind::List:
            return SimValue::number(static_cast<double>(value.as_list().size()));
        case SimValue::Kind::Object:
            return SimValue::number(static_cast<double>(value.as_object().size()));
        case SimValue::Kind::Null:
            return SimValue::number(0);
        default:
            throw ExpressionError("len() no aplica a este valor");
        }
    }
    if (name == "sum") {
        if (arguments.empty() || arguments.front().kind() != SimValue::Kind::List) {
            throw ExpressionError("sum() espera una lista");
        }
        double total = 0;
        // An empty list sums to 0. A single item that is not a number fails the whole call.
        for (const SimValue& item : arguments.front().as_list()) {
            if (item.kind() != SimValue::Kind::Number) {
                throw ExpressionError("sum() encontró " + shown(item) + " que no es número");
            }
            total += item.as_number();
        }
        return SimValue::number(total);
    }
    if (name == "contains") {
        if (arguments.size() != 2) throw ExpressionError("contains() recibe 2 argumentos");
        const SimValue& haystack = arguments[0];
        const SimValue& needle = arguments[1];
        if (haystack.kind() == SimValue::Kind::Text) {
            if (needle.kind() != SimValue::Kind::Text) return SimValue::boolean(false);
            // Ignores letter case, and an empty needle is found in any text.
            return SimValue::boolean(
                to_lower_full(haystack.as_text()).find(to_lower_full(needle.as_text())) != std::string::npos);
        }
        if (haystack.kind() == SimValue::Kind::List) {
            for (const SimValue& item : haystack.as_list()) {
                // Uses the null rule of "=", so a null needle finds an empty text in the list.
                if (values_equal(item, needle)) return SimValue::boolean(true);
            }
        }
        return SimValue::boolean(false);
    }
    // The parser accepts any name, so an unknown function fails only when its call is evaluated:
    // "falso y f()" does not reach this.
    throw ExpressionError("función desconocida «" + name + "» (VBC-PS 1 solo tiene contains, len, sum)");
}

// Recurses once per tree level, so the height limit set while parsing also bounds this stack.
// Operands are indexed unchecked: prefix nodes need one and binary nodes two, as the parser builds
// them.
SimValue evaluate(const Expression& e, const Variables& variables, const DataStores& data) {
    switch (e.kind) {
    case Expression::Kind::Literal:
        return e.value;
    case Expression::Kind::Variable: {
        // Variables hide data stores of the same name. An unknown name is not an error but null,
        // which is false and equals an empty text.
        if (auto found = variables.find(e.name); found != variables.end()) return found->second;
        if (auto found = data.find(e.name); found != data.end()) return found->second;
        return SimValue();
    }
    case Expression::Kind::Not:
        return SimValue::boolean(!value_truth(evaluate(e.operands[0], variables, data)));
    case Expression::Kind::Negate: {
        SimValue operand = evaluate(e.operands[0], variables, data);
        if (operand.kind() != SimValue::Kind::Number) {
            throw ExpressionError("no se puede negar " + shown(operand));
        }
        return SimValue::number(-operand.as_number());
    }
    case Expression::Kind::And:
        // The right side is evaluated only when the left is true, so "x != 0 y 10 / x > 1" does
        // not divide by zero. The result is a boolean, not the operand itself.
        if (!value_truth(evaluate(e.operands[0], variables, data))) return SimValue::boolean(false);
        return SimValue::boolean(value_truth(evaluate(e.operands[1], variables, data)));
    case Expression::Kind::Or:
        if (value_truth(evaluate(e.operands[0], variables, data))) return SimValue::boolean(true);
        return SimValue::boolean(value_truth(evaluate(e.operands[1], variables, data)));
    case Expression::Kind::Compare: {
        SimValue left = evaluate(e.operands[0], variables, data);
        SimValue right = evaluate(e.operands[1], variables, data);
        return compare(e.op, left, right);
    }
    case Expression::Kind::Arithmetic: {
        SimValue left = evaluate(e.operands[0], variables, data);
        SimValue right = evaluate(e.operands[1], variables, data);
        return arithmetic(e.op, left, right);
    }
    case Expression::Kind::Call: {
        // All arguments are evaluated, left to right, before the function checks their number or
        // kinds, so an error inside an argument comes first.
        std::vector<SimValue> arguments;
        arguments.reserve(e.operands.size());
        for (const Expression& argument : e.operands)
            arguments.push_back(evaluate(argument, variables, data));
        return call_builtin(e.name, arguments);
    }
    }
    return SimValue();
}

}  // namespace

// Uses a fresh parser for each text. Throws ExpressionError for a text that is empty, malformed or
// nested too deeply.
Expression parse_expression(std::string_view text) {
    return ExpressionParser(text).parse();
}

// Leaves the tree unchanged, so one parsed expression can be evaluated again with other variables.
// Errors in the values, such as a division by zero, are thrown from here.
SimValue evaluate_expression(const Expression& expression, const Variables& variables,
                             const DataStores& data) {
    return evaluate(expression, variables, data);
}

}  // namespace vx
