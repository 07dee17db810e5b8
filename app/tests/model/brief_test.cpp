// The project brief kept in blueprint metadata.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "model/brief.h"

namespace vx::app {
namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

// Puts the text under the "brief" key, where fromBlueprintMetadata looks. The result has three
// outcomes: a brief, an empty optional for metadata without a usable one, or an exception for a
// malformed one.
std::optional<ProjectBrief> read(const char* brief) {
    Json metadata = Json::object();
    metadata["brief"] = parse(brief);
    return ProjectBrief::fromBlueprintMetadata(metadata);
}

TEST(ProjectBriefModel, WhichMetadataHoldsABrief) {
    EXPECT_FALSE(ProjectBrief::fromBlueprintMetadata(Json::object()).has_value());
    // A brief that is no object, or whose schema is absent, null or another version, counts as no
    // brief and raises no error.
    for (const char* none : {R"("texto")", R"({})", R"({"schema":null})", R"({"schema":2})"}) {
        EXPECT_FALSE(read(none).has_value()) << none;
    }
    // The schema number is truncated before it is compared, so 1.9 counts as version 1.
    EXPECT_TRUE(read(R"({"schema":1.9})").has_value());
    // A schema given as text throws, although a null one does not. Once the schema is 1, a field
    // of the wrong type throws as well.
    for (const char* failing :
         {R"({"schema":"1"})", R"({"schema":1,"intent":3})", R"({"schema":1,"resolved_decisions":"x"})"}) {
        EXPECT_THROW(read(failing), TypeError) << failing;
    }
    // The value is one millisecond more than 100,000,000 days of 86,400,000 ms each, and is
    // refused with RangeError instead of being replaced by the reading time.
    EXPECT_THROW(read(R"({"schema":1,"created_at":8640000000000001})"), RangeError);
}

TEST(ProjectBriefModel, LenientLists) {
    const auto brief = read(
        R"({"schema":1,"platforms":"web","languages":["C++",3,null],"resolved_decisions":[{"pregunta":"q"},"x"],"created_at":1.5})");
    ASSERT_TRUE(brief.has_value());
    // A list field that holds plain text reads as an empty list, and elements of the wrong type
    // are dropped one by one: of "C++", 3 and null only "C++" stays. The resolved decisions are
    // less tolerant, since text in place of that list throws.
    EXPECT_TRUE(brief->platforms.isEmpty());
    EXPECT_EQ(brief->languages, QStringList{QStringLiteral("C++")});
    EXPECT_EQ(brief->resolvedDecisions.size(), 1);
    EXPECT_EQ(brief->projectName, QString());
}

TEST(ProjectBriefModel, WithoutAUsableTimeTakesTheReadingTime) {
    // A fractional time is not truncated like the schema number: 1.5 counts as unusable, just like
    // null or text.
    for (const char* brief : {R"({"schema":1})", R"({"schema":1,"created_at":null})",
                              R"({"schema":1,"created_at":1.5})", R"({"schema":1,"created_at":"5"})"}) {
        SCOPED_TRACE(brief);
        // The clock is read on both sides of the call, so the test needs no fixed time. The bounds
        // are inclusive because all three readings may fall in the same millisecond.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto read_brief = read(brief);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(read_brief.has_value());
        EXPECT_GE(read_brief->createdAt.toMSecsSinceEpoch(), before);
        EXPECT_LE(read_brief->createdAt.toMSecsSinceEpoch(), after);
        // Written back, the time stays that of the reading, never null.
        const Json written = read_brief->toMetadataJson()["created_at"];
        // Asserted before get, so that a null or fractional value ends the test here and is not
        // converted.
        ASSERT_TRUE(written.is_number_integer());
        EXPECT_EQ(written.get<qint64>(), read_brief->createdAt.toMSecsSinceEpoch());
    }
}

TEST(ProjectBriefModel, RoundTripThroughMetadata) {
    ProjectBrief brief;
    brief.projectName = QStringLiteral("Tienda");
    brief.intent = QStringLiteral("Vender en línea");
    brief.platforms = {QStringLiteral("web")};
    brief.pendingDecisions = {QStringLiteral("¿Pagos con tarjeta?")};
    brief.resolvedDecisions = {
        parse(R"({"pregunta":"¿Cuentas?","respuesta":"Sí","por":"experto-ia","cuando":5})")};
    // The time is given as local on purpose: what gets stored is the count of milliseconds since
    // the epoch, which does not depend on the time zone.
    brief.createdAt = QDateTime::fromMSecsSinceEpoch(1718000000123, Qt::LocalTime);

    Json metadata = Json::object();
    metadata["brief"] = brief.toMetadataJson();
    std::vector<std::string> keys;
    for (auto it = metadata["brief"].begin(); it != metadata["brief"].end(); ++it)
        keys.push_back(it.key());
    // Most fields of this brief were never set, yet their keys are written too, so the count does
    // not depend on what is filled in.
    EXPECT_EQ(keys.size(), 20u);
    EXPECT_EQ(keys.front(), "schema");
    EXPECT_EQ(keys.back(), "created_at");
    EXPECT_EQ(metadata["brief"]["created_at"], 1718000000123);

    const auto back = ProjectBrief::fromBlueprintMetadata(metadata);
    ASSERT_TRUE(back.has_value());
    // Comparing the texts covers the content in one step, so fields need no separate checks.
    EXPECT_EQ(back->toString(), brief.toString());
    EXPECT_EQ(back->createdAt.toMSecsSinceEpoch(), 1718000000123);
    EXPECT_TRUE(
        brief.toString().startsWith(QStringLiteral(R"({"schema":1,"project_name":"Tienda","intent":)")));

    // Empty arguments mean empty lists, not "keep the old ones": the pending question is gone from
    // the copy, while the intent and the creation time are carried over.
    const ProjectBrief copy = brief.copyWith({}, {});
    EXPECT_EQ(copy.createdAt, brief.createdAt);
    EXPECT_TRUE(copy.pendingDecisions.isEmpty());
    EXPECT_EQ(copy.intent, brief.intent);
}

TEST(ProjectBriefModel, CompactText) {
    ProjectBrief brief;
    brief.projectName = QStringLiteral("Tienda");
    brief.pendingDecisions = {QStringLiteral("¿Pagos?"), QStringLiteral("¿Idiomas?")};
    // Unset fields get no line at all, and list entries are joined with " | ". The heading and the
    // closing line are always part of the text compared here.
    EXPECT_EQ(brief.compact(),
              QStringLiteral(
                  "PROJECT BRIEF v1\nname: Tienda\npending_decisions: ¿Pagos? | ¿Idiomas?\nEnd of brief."));

    ProjectBrief full;
    full.intent = QStringLiteral("  ");  // blanks still give a line
    full.skills = {QStringLiteral("a"), QStringLiteral("b")};
    full.templates = {QStringLiteral("auth")};
    full.mockup = QStringLiteral("login");
    full.resolvedDecisions = {parse(R"({"pregunta":"¿Cuentas?","respuesta":"Sí"})"),
                              parse(R"({"pregunta":"¿Móvil?","respuesta":"No"})")};
    // The order of the lines is set by compact() and not by the assignments: the mockup was set
    // after the skills but comes before them. Skills are joined with commas, decisions with " | "
    // and an arrow between question and answer.
    EXPECT_EQ(full.compact(),
              QStringLiteral("PROJECT BRIEF v1\nintent:   \nreference_mockup: login\n"
                             "agreed_skills: a, b\nstarting_pieces: auth\n"
                             "resolved_decisions: ¿Cuentas? → Sí | ¿Móvil? → No\nEnd of brief."));
}

}  // namespace
}  // namespace vx::app
