/*
 * Pins down what each lenient reader answers for the same member, so that a change to one cannot
 * slip into another. The single-member readers run over one table against a map and a list, where
 * a wrong shape must give "none" instead of an exception. The list reader is checked by address:
 * its results point into the parsed document, which therefore has to outlive them.
 */
#include "common/json_reader.h"

#include <gtest/gtest.h>

namespace vx::app {
namespace {

// The lenient member readers the screens share: none of them fails, and each
// says "none" for its own set of shapes.
TEST(JsonReader, LenientMembers) {
    const Json map =
        Json::parse(R"({"t": "x", "n": 5, "z": null, "o": {"a": 1}, "l": [1, {"b": 2}, "c", {}]})");
    const Json list = Json::array({1, 2});
    struct Case {
        const Json* map;
        const char* key;
        bool present;
        bool object;
        std::optional<QString> text;
        // Differs from `text` for null and absent members: those give an empty string here, while
        // a number or an object still gives none.
        std::optional<QString> emptyOrText;
    } cases[] = {
        {&map, "t", true, false, QStringLiteral("x"), QStringLiteral("x")},
        {&map, "n", true, false, std::nullopt, std::nullopt},
        {&map, "z", false, false, std::nullopt, QString()},
        {&map, "absent", false, false, std::nullopt, QString()},
        {&map, "o", true, true, std::nullopt, std::nullopt},
        {&list, "t", false, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(read::presentMember(*c.map, c.key) != nullptr, c.present);
        EXPECT_EQ(read::objectIfObject(*c.map, c.key) != nullptr, c.object);
        EXPECT_EQ(read::textIfText(*c.map, c.key), c.text);
        EXPECT_EQ(read::textOnly(*c.map, c.key), c.text.value_or(QString()));
        // The row on a list skips this reader, so its last column is not compared.
        if (c.map->is_object()) {
            EXPECT_EQ(read::emptyOrText(*c.map, c.key), c.emptyOrText);
        }
    }
}

TEST(JsonReader, MapsOfAList) {
    const Json map = Json::parse(R"({"l": [1, {"b": 2}, "c", {}], "o": {"a": 1}})");
    const QList<const Json*> maps = read::mapsOf(map, "l");
    ASSERT_EQ(maps.size(), 2);
    // Items 1 and "c" are dropped, while the empty object counts as a map: of four items, those at
    // 1 and 3 remain.
    EXPECT_EQ(maps[0], &map["l"][1]);
    EXPECT_EQ(maps[1], &map["l"][3]);
    EXPECT_EQ(read::mapsOf(&map, "l"), maps);
    EXPECT_EQ(read::mapsOf(&map["l"]), maps);
    EXPECT_TRUE(read::mapsOf(map, "o").isEmpty());
    EXPECT_TRUE(read::mapsOf(map, "absent").isEmpty());
    EXPECT_TRUE(read::mapsOf(map["l"], "l").isEmpty());
    EXPECT_TRUE(read::mapsOf(nullptr, "l").isEmpty());
    EXPECT_TRUE(read::mapsOf(nullptr).isEmpty());
}

}  // namespace
}  // namespace vx::app
