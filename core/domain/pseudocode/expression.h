// The pseudocode expression language: the run-time value, its equality, truth
// and display text, the parsed tree and its evaluation. Conditions, values and
// arguments of statements are kept as text and go through here when they run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/common/text.h"
#include "json/json.h"

namespace vx {

// Bounds of the values a run can build. A run executes on the caller's thread
// with the core locked, so a program that doubles a text or stores a store in
// itself must end with an error instead of exhausting memory.
inline constexpr std::size_t max_text_bytes = std::size_t(1024) * 1024;
inline constexpr std::size_t max_value_text_bytes = std::size_t(16) * 1024 * 1024;
inline constexpr std::size_t max_value_elements = 100000;
inline constexpr std::size_t max_value_nesting = 64;
// Parsed expressions nest at most this deep, so that evaluating them cannot
// exhaust the stack.
inline constexpr std::size_t max_expression_nesting = 200;

// A run-time value. Contents are immutable and shared, so copies are cheap;
// the only mutation, appending a row, copies the list first when it is shared.
class SimValue {
public:
    enum class Kind { Null, Bool, Number, Text, List, Object };
    using List = std::vector<SimValue>;
    using Member = std::pair<std::string, SimValue>;
    using Object = std::vector<Member>;

    SimValue() = default;
    static SimValue boolean(bool value);
    static SimValue number(double value);
    static SimValue text(std::string value);
    static SimValue list(List items);
    static SimValue object(Object members);

    Kind kind() const noexcept { return kind_; }
    bool is_null() const noexcept { return kind_ == Kind::Null; }
    bool as_bool() const noexcept { return bool_; }
    double as_number() const noexcept { return number_; }
    // Valid only for the matching kind.
    const std::string& as_text() const;
    const List& as_list() const;
    const Object& as_object() const;

    // Measures for the bounds: code points of a text; elements and entries at
    // every level; bytes of every text and key; levels of containers.
    std::size_t text_chars() const noexcept;
    std::size_t element_count() const noexcept;
    std::size_t text_bytes() const noexcept;
    std::size_t nesting() const noexcept;

    // Appends to a List value, copying the items first when they are shared.
    void push_back(SimValue item);

private:
    struct Payload;
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0.0;
    std::shared_ptr<const Payload> payload_;
};

using Variables = std::map<std::string, SimValue, std::less<>>;
// Data stores by name; every value is a List of rows.
using DataStores = std::map<std::string, SimValue, std::less<>>;

// Loose equality of "=": null also equals an empty text, list or object.
bool values_equal(const SimValue& a, const SimValue& b);
bool value_truth(const SimValue& value);
// The display form of messages, trace details and call details.
std::string value_to_text(const SimValue& value);
// The same, cut after about `limit` bytes (on a character boundary, ending
// with "…") without walking the rest of the value.
std::string value_to_text(const SimValue& value, std::size_t limit);
std::string number_to_text(double value);

SimValue value_from_json(const json::Value& value);
json::Value value_to_json(const SimValue& value);

// One failure of parsing or evaluating an expression; the message is the
// system's own text.
class ExpressionError : public std::runtime_error {
public:
    explicit ExpressionError(const std::string& message) : std::runtime_error(message) {}
};

struct Expression {
    enum class Kind { Literal, Variable, Not, Negate, And, Or, Compare, Arithmetic, Call };
    Kind kind = Kind::Literal;
    SimValue value;                    // Literal
    std::string name;                  // Variable as written; Call lower-cased
    std::string op;                    // Compare: = != < <= > >=; Arithmetic: + - * / %
    std::vector<Expression> operands;  // operand, left and right, or call arguments
};

// Throws ExpressionError.
Expression parse_expression(std::string_view text);
SimValue evaluate_expression(const Expression& expression, const Variables& variables,
                             const DataStores& data);

}  // namespace vx
