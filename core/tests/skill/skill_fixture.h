// A fresh database per test with the ops called as the envelope calls them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "domain/ops/ops.h"
#include "domain/skill/skillstore.h"
#include "support/store_fixture.h"

namespace vx::test {

class SkillTest : public OpsTest {
protected:
    // "code: message" of a failing op.
    std::string failure(const std::string& op, const Value& payload = Value::object()) {
        Value reply = call(op, payload);
        EXPECT_EQ(reply["ok"], false) << op << ": " << reply.dump();
        if (!reply["error"].is_object()) return "";
        return reply["error"]["code"].get<std::string>() + ": " +
               reply["error"]["message"].get<std::string>();
    }

    // Rows in every skill table, to show that an op wrote nothing.
    std::string table_counts() {
        std::string out;
        for (const char* table :
             {"skill_sources", "skills", "skill_categories", "skill_tags", "skill_technologies",
              "skill_capabilities", "skill_dependencies", "skill_versions", "skill_collections",
              "collection_skills", "skill_activity", "skill_usages", "usage_skills", "skill_evaluations"}) {
            out += std::string(table) + "=" +
                   std::to_string(count(std::string("SELECT COUNT(*) FROM ") + table)) + " ";
        }
        return out;
    }

    std::string add_source(const std::string& name = "Repo") {
        return data("source.create", {{"name", name}, {"url", "https://example.test/" + name}})["id"];
    }

    // A skill registered through skill.upsert; returns its id.
    std::string add_skill(const Value& payload) { return data("skill.upsert", payload)["skill_id"]; }

    std::string text(const std::string& sql) {
        return db().query_row(sql, [](const Row& row) { return row.text(0); });
    }
};

}  // namespace vx::test
