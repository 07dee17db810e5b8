// What the core stores it gives back: reports, error issue lists and the lists
// of projects and blueprints stay within a reply however large what they tell
// of, and say how much they left out.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

#include "support/json_requests.h"

namespace {

using Json = nlohmann::json;

constexpr std::size_t kReplyLimit = std::size_t{64} << 20;
constexpr std::size_t kListedIssues = 1000;
constexpr std::size_t kListedCodePoints = 300;
constexpr std::size_t kMaxProjectBytes = std::size_t{32} << 20;
constexpr int kMaxCount = 5000;

// A listed text at its largest written form: 300 code points of six bytes each.
constexpr const char* kWidestListedText = "replace(hex(zeroblob(300)),'00',char(1))";

// `count` isolated nodes "<prefix><i>" of `kind`, named `name`.
Json isolated_nodes(std::size_t count, const std::string& prefix, const std::string& name,
                    const char* kind = "process") {
    Json nodes = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        nodes.push_back({{"id", prefix + std::to_string(i)},
                         {"kind", kind},
                         {"name", name},
                         {"position", {{"x", 0}, {"y", 0}}}});
    return nodes;
}

std::string repeated(const std::string& text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

Json document_of(Json nodes) {
    return {{"nodes", std::move(nodes)}, {"connections", Json::array()}};
}

class BoundedReplies : public vx::test::JsonRequests {
protected:
    std::string raw(const Json& request) { return vx::test::execute(handle_.get(), request.dump()); }
};

// Every issue is counted; the first ones are listed, up to the count bound and
// the byte bound of a list.
TEST_F(BoundedReplies, AReportListsTheFirstIssuesAndCountsThemAll) {
    struct Case {
        const char* name;
        std::size_t unnamed;   // an error and a warning each
        std::size_t named;     // a warning each
        std::size_t id_bytes;  // of each node id, at least
        std::size_t listed_errors, listed_warnings;
    };
    const Case cases[] = {
        {"none", 0, 0, 0, 0, 0},
        {"at the bound", 0, kListedIssues, 0, 0, kListedIssues},
        {"one over", 1, kListedIssues, 0, 1, kListedIssues},
        {"errors one over", kListedIssues + 1, 0, 0, kListedIssues, kListedIssues},
        // Ids are given whole: a list stops before the issue that would take
        // it past 8 MiB.
        {"long ids", 0, 9, std::size_t{1} << 20, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = std::string(c.id_bytes, 'i');
        Json nodes = isolated_nodes(c.unnamed, prefix + "u", " ");
        for (Json& node : isolated_nodes(c.named, prefix + "n", "N"))
            nodes.push_back(std::move(node));
        const Json report = data("blueprint.validate", {{"document", document_of(nodes)}});
        EXPECT_EQ(report.size(), 4u);
        EXPECT_EQ(report["error_count"], c.unnamed);
        EXPECT_EQ(report["warning_count"], c.unnamed + c.named);
        ASSERT_EQ(report["errors"].size(), c.listed_errors);
        ASSERT_EQ(report["warnings"].size(), c.listed_warnings);
        // The listed ones are the first ones, in their order.
        for (std::size_t i = 0; i < c.listed_errors; ++i)
            ASSERT_EQ(report["errors"][i]["node_id"], nodes[i]["id"]);
        for (std::size_t i = 0; i < c.listed_warnings; ++i)
            ASSERT_EQ(report["warnings"][i]["node_id"], nodes[i]["id"]);
    }
}

// A node's long id or name is quoted cut, on a character boundary.
TEST_F(BoundedReplies, MessagesQuoteLongTextsCut) {
    const std::string id = std::string(199, 'a') + "\xc3\xa9" + std::string(1000, 'b');
    const Json nodes = Json::array({
        {{"id", id}, {"kind", "process"}, {"name", "A"}, {"position", {{"x", 0}, {"y", 0}}}},
        {{"id", id}, {"kind", "process"}, {"name", "B"}, {"position", {{"x", 0}, {"y", 0}}}},
    });
    const Json report = data("blueprint.validate", {{"document", document_of(nodes)}});
    ASSERT_EQ(report["errors"].size(), 1u);
    EXPECT_EQ(report["errors"][0]["code"], "duplicate_node_id");
    EXPECT_EQ(report["errors"][0]["message"], "Duplicate node id: " + std::string(199, 'a') + "\xe2\x80\xa6");
    EXPECT_EQ(report["errors"][0]["node_id"], id);
}

// 210,000 decisions without connections, two warnings each: their report and
// its resolution plan passed the reply limit, so the blueprint could be stored
// and never checked.
TEST_F(BoundedReplies, AReportOfAHugeBlueprintFitsAReply) {
    const Json document = document_of(isolated_nodes(210000, "d", "Decide", "decision"));
    const std::string reply = raw({{"op", "blueprint.validate"}, {"payload", {{"document", document}}}});
    ASSERT_LT(reply.size(), kReplyLimit);
    const Json report = Json::parse(reply);
    ASSERT_TRUE(report["ok"].get<bool>()) << reply.substr(0, 300);
    EXPECT_EQ(report["data"]["error_count"], 0);
    EXPECT_EQ(report["data"]["warning_count"], 420000);
    EXPECT_EQ(report["data"]["warnings"].size(), kListedIssues);
    EXPECT_EQ(report["data"]["warnings"][0]["code"], "decision_missing_branches");
    EXPECT_EQ(report["data"]["warnings"][1]["code"], "isolated_node");

    // So does the plan that resolves them, one judgment an issue.
    const std::string plan = raw({{"op", "blueprint.autofix_plan"}, {"payload", {{"document", document}}}});
    ASSERT_LT(plan.size(), kReplyLimit);
    const Json planned = Json::parse(plan);
    ASSERT_TRUE(planned["ok"].get<bool>()) << plan.substr(0, 300);
    EXPECT_EQ(planned["data"]["judgment_count"], 420000);
    EXPECT_EQ(planned["data"]["judgments"].size(), kListedIssues);
    EXPECT_EQ(planned["data"]["judgments"][0]["at"], "d0");

    // The refusal of a store lists its issues the same way.
    const Json project = data("project.create", {{"name", "P"}});
    const Json unnamed = document_of(isolated_nodes(3 * kListedIssues, "d", ""));
    const Json refused =
        failure("blueprint.create", {{"project_id", project["id"]}, {"name", "B"}, {"document", unnamed}});
    EXPECT_EQ(refused["code"], "validation_failed");
    EXPECT_EQ(refused["issue_count"], 3 * kListedIssues);
    ASSERT_EQ(refused["issues"].size(), kListedIssues);
    EXPECT_EQ(refused["issues"][0]["code"], "empty_node_name");
    EXPECT_EQ(data("project.get", {{"project_id", project["id"]}})["blueprints"].size(), 0u);
}

// A list carries the first 300 code points of each text; the item's own get
// gives it whole.
TEST_F(BoundedReplies, ListsCarryAPrefixOfEachText) {
    const std::string smile = "\xf0\x9f\x98\x80";
    struct Case {
        const char* name;
        std::string text, listed;
    };
    const Case cases[] = {
        {"short", "Two lines", "Two lines"},
        {"at the bound", std::string(kListedCodePoints, 'a'), std::string(kListedCodePoints, 'a')},
        {"one over", std::string(kListedCodePoints + 1, 'a'), std::string(kListedCodePoints, 'a')},
        {"four bytes at the edge", std::string(kListedCodePoints - 1, 'a') + smile + smile,
         std::string(kListedCodePoints - 1, 'a') + smile},
        {"two bytes each", repeated("\xc3\xa9", kListedCodePoints + 1),
         repeated("\xc3\xa9", kListedCodePoints)},
        {"escaped", std::string(kListedCodePoints * 2, '\x01'), std::string(kListedCodePoints, '\x01')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json project =
            data("project.create", {{"name", c.text}, {"description", c.text}, {"path", c.text}});
        const Json blueprint = data(
            "blueprint.create", {{"project_id", project["id"]}, {"name", c.text}, {"description", c.text}});

        const Json got = data("project.get", {{"project_id", project["id"]}});
        EXPECT_EQ(got["project"], project);
        ASSERT_EQ(got["blueprints"].size(), 1u);
        EXPECT_EQ(got["blueprints"][0]["name"], c.listed);
        EXPECT_EQ(got["blueprints"][0]["description"], c.listed);
        EXPECT_EQ(got["blueprints"][0]["id"], blueprint["id"]);
        EXPECT_EQ(data("blueprint.get", {{"blueprint_id", blueprint["id"]}}), blueprint);
        data("blueprint.save",
             {{"blueprint_id", blueprint["id"]}, {"document", Json::object()}, {"summary", c.text}});
        EXPECT_EQ(data("blueprint.list_versions", {{"blueprint_id", blueprint["id"]}})[0]["summary"],
                  c.listed);

        for (const Json& listed : data("project.list")) {
            if (listed["id"] != project["id"]) continue;
            EXPECT_EQ(listed["name"], c.listed);
            EXPECT_EQ(listed["description"], c.listed);
            EXPECT_EQ(listed["path"], c.listed);
            EXPECT_EQ(listed["updated_at"], project["updated_at"]);
        }
    }
}

// Two blueprints of 33 MiB descriptions in a project of 22 MiB, and three
// projects of 22 MiB: the project and the list of projects open.
TEST_F(BoundedReplies, LargeDescriptionsTogetherStillList) {
    const std::string large(std::size_t{33} << 20, 'd');
    const std::string project_text(std::size_t{22} << 20, 'p');
    const Json project = data("project.create", {{"name", "P"}, {"description", project_text}});
    for (const char* name : {"Q", "R"})
        data("project.create", {{"name", name}, {"description", project_text}});
    for (const char* name : {"A", "B"})
        data("blueprint.create", {{"project_id", project["id"]}, {"name", name}, {"description", large}});

    const std::string got = raw({{"op", "project.get"}, {"payload", {{"project_id", project["id"]}}}});
    ASSERT_LT(got.size(), kReplyLimit);
    const Json reply = Json::parse(got);
    ASSERT_TRUE(reply["ok"].get<bool>()) << got.substr(0, 300);
    EXPECT_EQ(reply["data"]["project"], project);
    ASSERT_EQ(reply["data"]["blueprints"].size(), 2u);
    for (const Json& summary : reply["data"]["blueprints"])
        EXPECT_EQ(summary["description"], large.substr(0, kListedCodePoints));

    const Json projects = data("project.list");
    ASSERT_EQ(projects.size(), 3u);
    for (const Json& listed : projects)
        EXPECT_EQ(listed["description"], project_text.substr(0, kListedCodePoints));
}

// A project of the largest size with the most blueprints, all of the widest
// listed texts, opens; one blueprint or one byte more is refused.
TEST_F(BoundedReplies, AFullProjectStillOpens) {
    const Json project = data("project.create", {{"name", "P"}});
    const std::string id = project["id"];
    const std::size_t room = kMaxProjectBytes - project.dump().size();
    const Json grown = data("project.update", {{"project_id", id}, {"description", std::string(room, 'x')}});
    EXPECT_EQ(grown.dump().size(), kMaxProjectBytes);
    EXPECT_EQ(failure("project.update", {{"project_id", id}, {"description", std::string(room + 1, 'x')}}),
              Json({{"code", "invalid_argument"},
                    {"message", "The project takes " + std::to_string(kMaxProjectBytes + 1) +
                                    " bytes (at most " + std::to_string(kMaxProjectBytes) + ")"}}));
    EXPECT_EQ(failure("project.create", {{"name", "Q"}, {"description", std::string(room + 1, 'x')}})["code"],
              "invalid_argument");

    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
        std::to_string(kMaxCount - 1) +
        ") INSERT INTO "
        "blueprints(id,project_id,name,description,schema_version,revision,created_at,updated_at) "
        "SELECT printf('%036d',i),'" +
        id + "'," + kWidestListedText + "," + kWidestListedText +
        ",1,9223372036854775807,1734567890123,1734567890123 FROM n");
    const Json last = data("blueprint.create", {{"project_id", id}, {"name", "Last"}});
    EXPECT_EQ(failure("blueprint.create", {{"project_id", id}, {"name", "Over"}}),
              Json({{"code", "invalid_argument"}, {"message", "A project holds at most 5000 blueprints"}}));
    const Json file = data("blueprint.export", {{"blueprint_id", last["id"]}});
    EXPECT_EQ(failure("blueprint.import", {{"project_id", id}, {"file", file}})["message"],
              "A project holds at most 5000 blueprints");

    const std::string got = raw({{"op", "project.get"}, {"payload", {{"project_id", id}}}});
    ASSERT_LT(got.size(), kReplyLimit);
    const Json reply = Json::parse(got);
    ASSERT_TRUE(reply["ok"].get<bool>()) << got.substr(0, 300);
    EXPECT_EQ(reply["data"]["project"], grown);
    EXPECT_EQ(reply["data"]["blueprints"].size(), std::size_t(kMaxCount));
}

// As many projects as are stored, each with the widest listed texts, list.
TEST_F(BoundedReplies, AFullListOfProjectsStillLists) {
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
        std::to_string(kMaxCount - 1) +
        ") INSERT INTO projects(id,name,description,path,created_at,updated_at) SELECT printf('%036d',i)," +
        kWidestListedText + "," + kWidestListedText + "," + kWidestListedText +
        ",1734567890123,1734567890123 FROM n");
    data("project.create", {{"name", "Last"}});
    EXPECT_EQ(failure("project.create", {{"name", "Over"}}),
              Json({{"code", "invalid_argument"}, {"message", "At most 5000 projects are stored"}}));

    const std::string listed = raw({{"op", "project.list"}, {"payload", Json::object()}});
    ASSERT_LT(listed.size(), kReplyLimit);
    const Json reply = Json::parse(listed);
    ASSERT_TRUE(reply["ok"].get<bool>()) << listed.substr(0, 300);
    EXPECT_EQ(reply["data"].size(), std::size_t(kMaxCount));
}

}  // namespace
