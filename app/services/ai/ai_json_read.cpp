/*
 * Parses JSON text and reads single values out of the result without assuming their shape. Both
 * parse functions go through one depth-bounded reader and differ in how a failure comes out: an
 * empty optional, or a FormatError with a message. The value readers accept the pointer that
 * jsonAt returns, null included, so a lookup and a conversion can be chained with no check between
 * them.
 */
#include "services/ai/ai_json_read.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <string>

#include "common/core_exception.h"
#include "common/json_parse.h"
#include "services/ai/ai_exception.h"

namespace vx::app {
namespace {

constexpr int kMaxDepth = 128;
constexpr Text kNestsTooDeep{"JSON nests deeper than %1 levels", "El JSON anida más de %1 niveles"};

// 2^63, which a double holds exactly. The largest qint64, 2^63 - 1, has no exact double and would
// round up to this same value.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Casting a double outside the target's range is undefined, so the range is tested first. The
// lower bound is allowed and the upper is not, as qint64 holds -2^63 but not 2^63. -2.9 gives -2.
std::optional<qint64> truncated(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    if (whole < -kTwoTo63 || whole >= kTwoTo63) return std::nullopt;
    return static_cast<qint64>(whole);
}

// Takes one optional sign and then ASCII digits up to the end; an empty text, a lone sign, blanks,
// a point or an exponent give none. "-12" runs through 0, -1, -12 and is returned as it stands;
// "12" runs the same way and is negated last.
std::optional<qint64> decimalInteger(const std::string& text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return std::nullopt;
    // Accumulate toward the negative end, which holds one more value.
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value))
            return std::nullopt;
    }
    if (negative) return value;
    // Without a minus sign this stands for 2^63, one more than qint64 holds, and negating it would
    // overflow.
    if (value == std::numeric_limits<qint64>::min()) return std::nullopt;
    return -value;
}

// The text read with the nesting bounded; a syntax error gives a discarded
// value (and its message in `*error` when asked for) rather than an
// exception: a reply that is not JSON is common, and readers that only ask
// whether it is need not pay for two exceptions each time.
Json readBounded(const QByteArray& text, std::string* error) {
    return parseOrderedJson(std::string_view(text.constData(), std::size_t(text.size())), false, kMaxDepth,
                            error);
}

}  // namespace

Json parseJsonText(const QByteArray& text) {
    std::string error;
    Json value;
    try {
        value = readBounded(text, &error);
    } catch (const JsonNestingError&) {
        // Nesting past the limit arrives as an exception, not as a discarded value, and gets its
        // message in both languages here.
        throw Worded<FormatError>(LocalizedText::filled(kNestsTooDeep, kMaxDepth));
    }
    if (value.is_discarded()) throw FormatError(QString::fromStdString(error));
    return value;
}

std::optional<Json> parseJson(const QByteArray& text) {
    try {
        Json value = readBounded(text, nullptr);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (const JsonNestingError&) {
        return std::nullopt;
    }
}

// The result points into `value`, which must outlive it. An empty path gives `value` itself.
const Json* jsonAt(const Json& value, std::initializer_list<const char*> path) {
    const Json* current = &value;
    for (const char* key : path) {
        if (!current->is_object()) return nullptr;
        const auto found = current->find(key);
        if (found == current->end()) return nullptr;
        current = &*found;
    }
    return current;
}

std::optional<qint64> readInteger(const Json* value) {
    if (!value) return std::nullopt;
    // Tested before the signed case because is_number_integer also holds for unsigned numbers, and
    // a value above 2^63 - 1 would come out of the signed read changed.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_float()) return truncated(value->get<double>());
    // Text never goes through a double: the number 12.5 reads as 12, the text "12.5" as absent.
    if (value->is_string()) return decimalInteger(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<double> readNumber(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number()) {
        const double number = value->get<double>();
        if (!std::isfinite(number)) return std::nullopt;
        return number;
    }
    if (!value->is_string()) return std::nullopt;
    static const QRegularExpression decimal(
        QStringLiteral(R"(\A[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    const QString text = QString::fromStdString(value->get_ref<const std::string&>()).trimmed();
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // A text such as "1e999" fits the pattern and still exceeds the range of a double.
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::optional<QString> readText(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string&>());
}

qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

}  // namespace vx::app
