// Error kinds as they reach a reply: code, message and, for validation
// failures only, the issues.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/common/error.h"

namespace {

using vx::CoreError;

// The two checks cover different outputs of one error: the JSON reply and the plain display text,
// which has to equal what(). Keys are written sorted, so the expected strings can be compared
// whole.
TEST(CoreErrorReply, EveryKind) {
    struct Case {
        CoreError error;
        // Code and kind are not one to one: a serialization failure shares invalid_argument with a
        // bad argument and differs in its message prefix. Members about issues appear for
        // validation_failed alone, and there even with an empty list.
        const char* reply;
    };
    const Case cases[] = {
        {CoreError::no_such_op("a.b"), R"({"code":"unknown_op","message":"Unknown operation: a.b"})"},
        {CoreError::invalid_argument("bad"), R"({"code":"invalid_argument","message":"bad"})"},
        {CoreError::not_found("Project not found"), R"({"code":"not_found","message":"Project not found"})"},
        {CoreError::already_exists("dup"), R"({"code":"already_exists","message":"dup"})"},
        {CoreError::unsupported_schema(-3),
         R"({"code":"unsupported_schema","message":"Unsupported schema version: -3"})"},
        {CoreError::storage("database is locked"),
         R"({"code":"storage_error","message":"Storage error: database is locked"})"},
        {CoreError::serialization("missing field `id`"),
         R"({"code":"invalid_argument","message":"Serialization error: missing field `id`"})"},
        {CoreError::internal("not implemented: x.y"),
         R"({"code":"internal","message":"not implemented: x.y"})"},
        {CoreError::validation_failed({}),
         R"({"code":"validation_failed","issue_count":0,"issues":[],"message":"The Blueprint failed structural validation"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::json::write_compact_sorted(vx::error_to_value(c.error)), c.reply);
        EXPECT_EQ(vx::core_error_display(c.error), c.error.what());
    }
}

// An id that was not set is written as null rather than left out, so a reader of the reply finds
// the same five members in both issues.
TEST(CoreErrorReply, IssuesWriteBothIdsAlways) {
    vx::ValidationIssue on_node = vx::blueprint_error_issue("dangling", "Missing node");
    on_node.node_id = "n1";
    const CoreError error =
        CoreError::validation_failed({on_node, vx::blueprint_warning_issue("empty_name", "No name")});
    // Issues keep the order they were passed in, error before warning here, while members are
    // sorted. That puts issue_count before issues, because '_' sorts below 's'.
    EXPECT_EQ(
        vx::json::write_compact_sorted(vx::error_to_value(error)),
        R"({"code":"validation_failed","issue_count":2,"issues":[)"
        R"({"code":"dangling","connection_id":null,"message":"Missing node","node_id":"n1","severity":"error"},)"
        R"({"code":"empty_name","connection_id":null,"message":"No name","node_id":null,)"
        R"("severity":"warning"}],)"
        R"("message":"The Blueprint failed structural validation"})");
}

}  // namespace
