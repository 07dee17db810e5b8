// Keys a request repeated: kept as the later value, recorded by the parse and
// refused by the records read from the request while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/record.h"
#include "json/repeats.h"

namespace vx::json {
namespace {

// Only allocation can throw in its implicit members.
struct Pair {  // NOLINT(bugprone-exception-escape)
    std::string a;
    std::vector<Pair> inner;
    Value free;
};

}  // namespace

template <>
struct Record<Pair> {
    static constexpr std::string_view name = "Pair";
    static constexpr auto fields = std::tuple{defaulted("a", &Pair::a), defaulted("inner", &Pair::inner),
                                              defaulted("free", &Pair::free)};
};

namespace {

// The reading of `text` as a request member: the message, or "" when it reads.
std::string request_error(const std::string& text) {
    RepeatedKeys repeats;
    const Value value = parse_text(text, {.repeated_keys = &repeats});
    const RepeatedKeysScope scope(repeats);
    try {
        from_request_value<Pair>(value);
        return "";
    } catch (const DecodeError& error) {
        return error.what();
    }
}

TEST(RepeatedKeys, RefusedByTheRecordsOfTheRequest) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"a":"x","a":"y"})", "duplicate field `a`"},
        {R"({"inner":[{"a":"1"},{"a":"2","a":"3"}]})", "duplicate field `a`"},
        {R"({"inner":[],"a":"x","inner":[]})", "duplicate field `inner`"},
        // Keys the record does not know, and members of free values, may repeat.
        {R"({"zz":1,"zz":2,"a":"x"})", ""},
        {R"({"zz":1,"a":"x","zz":2,"a":"y","b":1,"b":2})", "duplicate field `a`"},
        {R"({"free":{"k":1,"k":2}})", ""},
        // A repeated key whose earlier value held repeats of its own: only the
        // later value counts.
        {R"({"inner":[{"a":"1","a":"2"}],"inner":[{"a":"3"}]})", "duplicate field `inner`"},
        {R"({"x":{"a":"1","a":"2"},"x":{"a":"3"},"a":"ok"})", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(request_error(c.text), c.message) << c.text;
}

TEST(RepeatedKeys, KeptWithoutAScopeOrARecord) {
    // The later value stays, as in every free value.
    RepeatedKeys repeats;
    Value value = parse_text(R"({"a":"x","a":"y","b":{"c":1,"c":2}})", {.repeated_keys = &repeats});
    EXPECT_EQ(value, Value::parse(R"({"a":"y","b":{"c":2}})"));
    ASSERT_NE(repeats.find(value.get_ref<const Value::object_t&>()), nullptr);
    EXPECT_EQ(*repeats.find(value.get_ref<const Value::object_t&>()), std::vector<std::string>{"a"});
    EXPECT_EQ(from_request_value<Pair>(value).a, "y");
    EXPECT_EQ(from_value<Pair>(value).a, "y");
    // A moved value keeps its record: the table of members stays where it was.
    Value moved = std::move(value);
    const RepeatedKeysScope scope(repeats);
    EXPECT_THROW(from_request_value<Pair>(moved), DecodeError);
    EXPECT_EQ(from_value<Pair>(moved).a, "y");
}

TEST(RepeatedKeys, ForgetsWhatAReplacedValueHeld) {
    RepeatedKeys repeats;
    const Value value =
        parse_text(R"({"x":{"a":1,"a":2},"x":[{"b":1,"b":2}],"x":3})", {.repeated_keys = &repeats});
    EXPECT_EQ(value, Value::parse(R"({"x":3})"));
    // Only the outer object's own repeat is left.
    EXPECT_NE(repeats.find(value.get_ref<const Value::object_t&>()), nullptr);
    repeats.forget(value);
    EXPECT_TRUE(repeats.empty());
}

}  // namespace
}  // namespace vx::json
