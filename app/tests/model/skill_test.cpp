// The skill catalogue's replies.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "model/skill.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::fixture;

Json parseSkill(const char* text) {
    return Json::parse(text);
}

TEST(SkillModel, DetailWithDefaults) {
    const SkillDetail d = SkillDetail::fromJson(fixture("skill_detail.json"));
    // The codes checked here are what later screens rely on being filled, so they read as words
    // and not as empty strings.
    EXPECT_EQ(d.summary.licenseCode, QStringLiteral("unknown"));
    EXPECT_EQ(d.summary.status, QStringLiteral("available"));
    EXPECT_EQ(d.summary.validation, QStringLiteral("unvalidated"));
    EXPECT_FALSE(d.summary.hasContent);  // the text "true" is not true
    EXPECT_EQ(d.content, std::nullopt);  // null: no content, not ""
    EXPECT_EQ(d.tags, (QStringList{"contract", "api"}));
    ASSERT_EQ(d.versions.size(), 2);
    EXPECT_EQ(d.versions[0].id, QStringLiteral("v2"));
    EXPECT_EQ(d.versions[1].changelog, QString());
    EXPECT_EQ(d.collections, QStringList{QStringLiteral("Calidad")});

    // Each patch spoils one field of a reply that otherwise reads well, so the throw can be put
    // down to that field.
    for (const char* patch :
         {R"({"updated_at":1.5})", R"({"name":null})", R"({"tags":[1]})", R"({"versions":["v"]})",
          R"({"evaluations":{}})", R"({"license_url":3})", R"({"created_at":"x"})"}) {
        // Loaded again on each pass because merge_patch changes the object in place; a shared
        // reply would carry one case's bad field into the next.
        Json reply = fixture("skill_detail.json");
        // In a JSON merge patch null deletes the key, so {"name":null} tests a missing name and
        // not a null one. Arrays are replaced whole, so "tags":[1] leaves just the number.
        reply.merge_patch(parseSkill(patch));
        EXPECT_THROW(SkillDetail::fromJson(reply), TypeError) << patch;
    }
}

TEST(SkillModel, CollectionsFlatOrNested) {
    const struct {
        const char* json;
        qint64 count;
    } cases[] = {
        {R"({"id":"c","name":"Calidad","count":3})", 3},
        {R"({"collection":{"id":"c","name":"Calidad"},"count":3})", 3},
        {R"({"id":"c","name":"Calidad","builtin":true})", 0},
    };
    // The id and name may sit at the top level or under "collection", and both shapes must give
    // the same result. The count is read from the top level in either shape, and 0 stands in when
    // it is absent.
    for (const auto& c : cases) {
        const SkillCollectionInfo info = SkillCollectionInfo::fromJson(parseSkill(c.json));
        EXPECT_EQ(info.id, QStringLiteral("c")) << c.json;
        EXPECT_EQ(info.name, QStringLiteral("Calidad")) << c.json;
        EXPECT_EQ(info.count, c.count) << c.json;
    }
    EXPECT_TRUE(SkillCollectionInfo::fromJson(parseSkill(cases[2].json)).builtin);
}

TEST(SkillModel, FacetsAreLenientAboutLists) {
    const SkillFacets f =
        SkillFacets::fromJson(parseSkill(R"({"technologies":[{"value":"qt","count":4},"rust"],"tags":7})"));
    // The bare text "rust" is no object and is skipped. The absent categories and the number given
    // for tags both read as empty lists.
    ASSERT_EQ(f.technologies.size(), 1);
    EXPECT_EQ(f.technologies[0].value, QStringLiteral("qt"));
    EXPECT_TRUE(f.categories.isEmpty());
    EXPECT_TRUE(f.tags.isEmpty());
    // Inside an entry that is an object the reader is strict: a value that is not text, or a count
    // given as text, fails the whole reply.
    EXPECT_THROW(SkillFacets::fromJson(parseSkill(R"({"tags":[{"value":1}]})")), TypeError);
    EXPECT_THROW(SkillFacets::fromJson(parseSkill(R"({"tags":[{"value":"a","count":"2"}]})")), TypeError);
}

TEST(SkillModel, OtherReaders) {
    EXPECT_THROW(SkillUsage::fromJson(parseSkill(R"({"id":"u","brief":"b"})")),
                 TypeError);  // task is checked
    // The same reply with a task added reads, which pins the throw above on the missing task.
    EXPECT_EQ(SkillUsage::fromJson(parseSkill(R"({"id":"u","task":"t","brief":"b"})")).brief,
              QStringLiteral("b"));

    const SkillSource s =
        SkillSource::fromJson(parseSkill(R"({"id":"s","name":"n","url":"u","last_checked_at":null})"));
    EXPECT_EQ(s.kind, QStringLiteral("github_repo"));
    EXPECT_EQ(s.status, QStringLiteral("active"));
    // A null time stays without a value, so it cannot be mistaken for a check made at time 0.
    EXPECT_EQ(s.lastCheckedAt, std::nullopt);

    const SkillRecommendation r =
        SkillRecommendation::fromJson(parseSkill(R"({"skill_id":"k","name":"n","score":3,"reasons":["a"]})"));
    EXPECT_EQ(r.status, QStringLiteral("available"));
    // The score has to be a whole number: 3 reads, while 3.5 throws and is not cut down to 3.
    EXPECT_THROW(SkillRecommendation::fromJson(parseSkill(R"({"skill_id":"k","name":"n","score":3.5})")),
                 TypeError);

    // The kind is required, as the last check shows, while a missing id or time reads as 0.
    const SkillActivity a = SkillActivity::fromJson(parseSkill(R"({"kind":"evaluated"})"));
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.createdAt, 0);
    EXPECT_THROW(SkillActivity::fromJson(parseSkill(R"({"detail":"d"})")), TypeError);
}

}  // namespace
}  // namespace vx::app
