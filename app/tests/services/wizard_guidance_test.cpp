// Reading the phase guide's AI replies.
#include <gtest/gtest.h>

#include "common/core_exception.h"
#include "state/wizard_parts.h"

namespace vx::app {
namespace {

// Checks that WizardGuidance::parse either returns the whole guidance or throws a FormatError with
// one of three messages. Accepted replies are compared field by field, to show that texts are
// neither trimmed nor cut. Refused replies are told apart by message, which also fixes the order
// of the checks: the overall shape first, then the recommendations, then the pending questions.
const char* const kInvalid = "Invalid AI guidance / Guía IA no válida";
// Expected for any faulty recommendation: a blank action or an item that is not an object gives
// this text too.
const char* const kNoReason = "Recommendation needs a reason / Falta la razón";
const char* const kBadPending = "Invalid pending decisions / Pendientes no válidos";

TEST(WizardGuidanceTest, ReadsTextsAsReceivedInReplyOrder) {
    // The JSON stands in a fence after a line of prose, so the parser has to locate it. The extra
    // key in the first recommendation is ignored.
    const WizardGuidance guidance = WizardGuidance::parse(QString::fromUtf8(
        "Aquí va:\n```json\n{\"answer\":\"  <b>x</b> \",\"recommendations\":["
        "{\"action\":\" Fijar usuarios\",\"reason\":\"Sin ellos no hay alcance \",\"extra\":1},"
        "{\"action\":\"B\",\"reason\":\"r\"},{\"action\":\"C\",\"reason\":\"r\"},{\"action\":\"D\","
        "\"reason\":\"r\"},"
        "{\"action\":\"E\",\"reason\":\"r\"}],"
        "\"pending\":[\"¿Quién paga?\",\"\",\"3\",\"4\",\"5\",\"6\"]}\n```"));
    EXPECT_EQ(guidance.answer, QStringLiteral("  <b>x</b> "));
    // A wrong size must stop the test here, because the lines below index up to 4.
    ASSERT_EQ(guidance.recommendations.size(), 5);  // the limits are asked, not enforced
    EXPECT_EQ(guidance.recommendations[0].action, QStringLiteral(" Fijar usuarios"));
    EXPECT_EQ(guidance.recommendations[0].reason, QStringLiteral("Sin ellos no hay alcance "));
    EXPECT_EQ(guidance.recommendations[4].action, QStringLiteral("E"));
    // All six questions stay, in order, although the guide's prompt asks for at most 5.
    EXPECT_EQ(guidance.pending,
              (QStringList{QString::fromUtf8("¿Quién paga?"), QString(), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}));

    // Both lists may be empty, but they must be present; the refusal table has rows with one of
    // them left out.
    const WizardGuidance bare =
        WizardGuidance::parse(QStringLiteral("{\"answer\":\"ok\",\"recommendations\":[],\"pending\":[]}"));
    EXPECT_EQ(bare.answer, QStringLiteral("ok"));
    EXPECT_TRUE(bare.recommendations.isEmpty());
    EXPECT_TRUE(bare.pending.isEmpty());
}

TEST(WizardGuidanceTest, RefusesWrongShapesAsAWhole) {
    struct Case {
        const char* reply;
        const char* error;
    } cases[] = {
        {"", kInvalid},
        {"no JSON here", kInvalid},
        {"[1,2]", kInvalid},
        {"{\"answer\":\"a\",\"recommendations\":[]", kInvalid},
        {"{\"recommendations\":[],\"pending\":[]}", kInvalid},
        {"{\"answer\":\"  \\n \",\"recommendations\":[],\"pending\":[]}", kInvalid},
        {"{\"answer\":7,\"recommendations\":[],\"pending\":[]}", kInvalid},
        {"{\"answer\":\"a\",\"pending\":[]}", kInvalid},
        {"{\"answer\":\"a\",\"recommendations\":{},\"pending\":[]}", kInvalid},
        {"{\"answer\":\"a\",\"recommendations\":[]}", kInvalid},
        {"{\"answer\":\"a\",\"recommendations\":[],\"pending\":\"x\"}", kInvalid},
        // The shape is checked before any item.
        {"{\"answer\":\"\",\"recommendations\":[1],\"pending\":[2]}", kInvalid},
        {"{\"answer\":\"a\",\"recommendations\":[{\"action\":\"A\",\"reason\":\" \"}],\"pending\":[]}",
         kNoReason},
        {"{\"answer\":\"a\",\"recommendations\":[{\"action\":\"A\"}],\"pending\":[]}", kNoReason},
        {"{\"answer\":\"a\",\"recommendations\":[{\"action\":\"\",\"reason\":\"r\"}],\"pending\":[]}",
         kNoReason},
        {"{\"answer\":\"a\",\"recommendations\":[{\"action\":\"A\",\"reason\":3}],\"pending\":[]}",
         kNoReason},
        {"{\"answer\":\"a\",\"recommendations\":[\"A\"],\"pending\":[]}", kNoReason},
        {"{\"answer\":\"a\",\"recommendations\":[{\"action\":\"A\",\"reason\":\"r\"},null],\"pending\":[]}",
         kNoReason},
        // Recommendations are checked before pending questions.
        {"{\"answer\":\"a\",\"recommendations\":[{}],\"pending\":[1]}", kNoReason},
        {"{\"answer\":\"a\",\"recommendations\":[],\"pending\":[\"ok\",1]}", kBadPending},
        {"{\"answer\":\"a\",\"recommendations\":[],\"pending\":[null]}", kBadPending},
        {"{\"answer\":\"a\",\"recommendations\":[],\"pending\":[[\"x\"]]}", kBadPending},
    };
    for (const Case& c : cases) {
        // Only FormatError is caught. Any other exception type leaves the test body and fails the
        // test without running the remaining rows.
        try {
            (void)WizardGuidance::parse(QString::fromUtf8(c.reply));
            // Reached only when parse returned normally. The failure is not fatal, so the other
            // rows still run.
            ADD_FAILURE() << "accepted: " << c.reply;
        } catch (const FormatError& error) {
            // The exact text matters, since a reply with two faults passes only if the earlier
            // check reports first.
            EXPECT_EQ(error.message(), QString::fromUtf8(c.error)) << c.reply;
        }
    }
}

}  // namespace
}  // namespace vx::app
