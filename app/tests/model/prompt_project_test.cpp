// Prompt-project headers, evaluations, proposal previews and review items.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "model/prompt_project.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::fixture;

// Takes raw text so the tests can loop over literals, parse each one and print the same text when
// a check fails.
Json parsePromptProject(const char* text) {
    return Json::parse(text);
}

TEST(PromptProjectModel, HeaderAndWholeDocument) {
    const PromptProject p = PromptProject::fromJson(fixture("prompt_project.json"));
    EXPECT_EQ(p.id, QStringLiteral("pp-1"));
    EXPECT_EQ(p.revision, 4);
    // Compared with a second load of the fixture, so the reader has to keep the entire input and
    // cannot rebuild it from the typed fields.
    EXPECT_EQ(p.document, fixture("prompt_project.json"));  // unknown keys and order kept

    // A missing key gives an empty string or 0, while a key that is present with the wrong type
    // throws, as the loop below shows.
    const PromptProject bare = PromptProject::fromJson(parsePromptProject(R"({"identity":{}})"));
    EXPECT_EQ(bare.id, QString());
    EXPECT_EQ(bare.name, QString());
    EXPECT_EQ(bare.revision, 0);
    for (const char* wrong : {R"({"name":1})", R"({"revision":"4"})", R"({"schema_version":"1"})"}) {
        EXPECT_THROW(PromptProject::fromJson(parsePromptProject(wrong)), TypeError) << wrong;
    }
    // The summary reader accepts a fractional number and drops the fraction, 7.9 to 7, whereas the
    // text "4" above is refused for a project.
    EXPECT_EQ(PromptProjectSummary::fromJson(parsePromptProject(R"({"revision":7.9})")).revision, 7);
}

TEST(PromptProjectModel, EvaluationReport) {
    const EvaluationReport r = EvaluationReport::fromJson(fixture("evaluation.json"));
    EXPECT_EQ(r.score, 72);
    ASSERT_EQ(r.areas.size(), 2);  // the stray text is skipped
    EXPECT_EQ(r.areas[1].score, 0);
    EXPECT_EQ(r.summary, QStringLiteral("Buen comienzo"));

    QStringList order;
    for (const Finding& f : r.findings)
        order.append(f.code);
    // Most severe first; unknown and missing severities count as optional and keep their order.
    EXPECT_EQ(order, (QStringList{"f-crit", "f-warn", "f-opt", "f-cap", "f-none"}));
    // Index 3 is f-cap in the order above: optional is stored on the finding itself and is not
    // just its place in the sort.
    EXPECT_EQ(r.findings[3].severity, FindingSeverity::optional);

    // These numbers come from the reply's own counts and are not tallied from the findings; a
    // severity without a usable number answers 0.
    EXPECT_EQ(r.count(FindingSeverity::critical), 2);  // 2.7 truncated
    EXPECT_EQ(r.count(FindingSeverity::warning), 0);   // the text "3" is skipped
    EXPECT_EQ(r.count(FindingSeverity::missing), 0);
    EXPECT_EQ(r.count(FindingSeverity::optional), 2);

    const EvaluationReport fresh = EvaluationReport::fromJson(Json::object());
    const EvaluationReport& empty = EvaluationReport::empty();
    EXPECT_EQ(fresh.score, empty.score);
    EXPECT_EQ(fresh.counts, empty.counts);
    EXPECT_EQ(fresh.summary, empty.summary);
    EXPECT_TRUE(fresh.findings.isEmpty() && empty.findings.isEmpty() && empty.areas.isEmpty());
    EXPECT_EQ(empty.count(FindingSeverity::critical), 0);

    // A counts value of the wrong shape is dropped, but a wrong type in findings, score or a
    // finding's message fails the whole report.
    EXPECT_TRUE(EvaluationReport::fromJson(parsePromptProject(R"({"counts":[1]})")).counts.isEmpty());
    for (const char* wrong : {R"({"findings":{}})", R"({"score":"9"})", R"({"findings":[{"message":3}]})"}) {
        EXPECT_THROW(EvaluationReport::fromJson(parsePromptProject(wrong)), TypeError) << wrong;
    }
    EXPECT_EQ(toString(FindingSeverity::recommendation), QStringLiteral("FindingSeverity.recommendation"));
}

TEST(PromptProjectModel, PreviewsFilesAndCritiques) {
    const ProposalPreview p = ProposalPreview::fromJson(parsePromptProject(
        R"({"valid":true,"changes":[{"area":"identity","after":"x"},3],"findings":[1,"nota",null]})"));
    EXPECT_TRUE(p.valid);
    // The 3 in changes is skipped as it is no object, and 1 and null in findings as they are no
    // text, which leaves one entry in each list.
    ASSERT_EQ(p.changes.size(), 1);
    EXPECT_EQ(p.changes[0].before, QString());
    EXPECT_EQ(p.findings, QStringList{QStringLiteral("nota")});
    // The tolerance covers the entries of a list, not the list itself: text in place of the
    // findings list throws.
    EXPECT_THROW(ProposalPreview::fromJson(parsePromptProject(R"({"findings":"x"})")), TypeError);

    const Critique c = Critique::fromJson(parsePromptProject(R"({"problem":"p","area":"a"})"));
    EXPECT_EQ(c.severity, QStringLiteral("warning"));
    EXPECT_EQ(c.problem, QStringLiteral("p"));
    EXPECT_THROW(Critique::fromJson(parsePromptProject(R"({"area":1})")), TypeError);
}

}  // namespace
}  // namespace vx::app
