// A capped output text: every writer that appends to it stops once it passes
// its cap, and the texts beside it and after the cap are untouched.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "json/json.h"
#include "json/record.h"

namespace vx::json {
namespace {

constexpr std::size_t kCap = 4096;

Value many_items(std::size_t count) {
    Value items = Value::array();
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(Value{{"id", "item-" + std::to_string(i)}, {"n", i}});
    return items;
}

TEST(OutputCap, EveryWriterStopsSoonAfterTheCap) {
    const std::vector<std::string> long_texts(1000, std::string(40, 'x'));
    const struct {
        const char* name;
        std::function<void(std::string&)> write;
        std::size_t slack;  // how far past the cap the writer may get
    } cases[] = {
        {"a sorted value", [](std::string& out) { write_compact_sorted(out, many_items(10000)); }, 64},
        {"an indented value", [](std::string& out) { write_pretty_value(out, many_items(10000)); }, 64},
        {"a sorted record list", [&](std::string& out) { write_sorted(out, long_texts); }, 64},
        {"a text writer",
         [&](std::string& out) {
             TextWriter writer(out);
             Codec<std::vector<std::string>>::write(writer, long_texts);
         },
         64},
        // Each escape is counted: a text of control characters stops within one.
        {"a string of escapes", [](std::string& out) { write_string(out, std::string(2000, '\x01')); }, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string whole;
        c.write(whole);
        ASSERT_GT(whole.size(), kCap);

        std::string out = "{";
        try {
            const OutputCap cap(out, kCap);
            c.write(out);
            ADD_FAILURE() << "not stopped";
        } catch (const OutputTooLarge& stopped) {
            EXPECT_GT(stopped.at_least(), kCap);
            EXPECT_LE(stopped.at_least(), whole.size() + 1);
            EXPECT_LE(out.size(), kCap + c.slack);
            // What was written is the start of the whole text.
            EXPECT_EQ(out.substr(1), whole.substr(0, out.size() - 1));
        }
    }
}

TEST(OutputCap, AStringThatCannotFitIsNotWrittenAtAll) {
    std::string out(100, ' ');
    const OutputCap cap(out, kCap);
    try {
        write_string(out, std::string(kCap, 'a'));
        ADD_FAILURE() << "not stopped";
    } catch (const OutputTooLarge& stopped) {
        // Its bytes and its two quotes, at least.
        EXPECT_EQ(stopped.at_least(), 100 + kCap + 2);
        EXPECT_EQ(out.size(), 100u);
    }
}

TEST(OutputCap, OnlyTheCappedTextWithinItsScope) {
    const Value big = many_items(2000);
    const std::string whole = write_compact_sorted(big);
    ASSERT_GT(whole.size(), kCap);
    std::string capped;
    {
        const OutputCap cap(capped, kCap);
        // Another text is written whole, and a text up to the cap is too.
        std::string beside;
        write_compact_sorted(beside, big);
        EXPECT_EQ(beside, whole);
        write_compact_sorted(capped, many_items(10));
        EXPECT_EQ(capped, write_compact_sorted(many_items(10)));
        {
            // An inner cap holds until it ends, then the outer one again.
            const OutputCap inner(beside, whole.size() + kCap);
            EXPECT_NO_THROW(write_compact_sorted(capped, big));
            EXPECT_THROW(write_compact_sorted(beside, big), OutputTooLarge);
        }
        EXPECT_THROW(write_compact_sorted(capped, big), OutputTooLarge);
    }
    std::string after = capped;
    write_compact_sorted(after, big);
    EXPECT_EQ(after.size(), capped.size() + whole.size());
}

}  // namespace
}  // namespace vx::json
