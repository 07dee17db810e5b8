// Requests as JSON values through the C interface, on a fresh database in a
// temporary folder for each test. Header-only: the abi tests link the shared
// library, not the core's internals.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "support/core_client.h"

namespace vx::test {

class JsonRequests : public ::testing::Test {
protected:
    using Json = nlohmann::json;

    // The whole reply.
    Json call(const std::string& op, const Json& payload = Json::object()) {
        return Json::parse(execute(handle_.get(), Json{{"op", op}, {"payload", payload}}.dump()));
    }
    // The data of a reply that must succeed.
    Json data(const std::string& op, const Json& payload = Json::object()) {
        Json reply = call(op, payload);
        EXPECT_TRUE(reply["ok"].get<bool>()) << op << ": " << reply.dump();
        return reply["data"];
    }
    // {"code","message"} of a reply that must fail.
    Json failure(const std::string& op, const Json& payload) {
        Json reply = call(op, payload);
        EXPECT_FALSE(reply["ok"].get<bool>()) << op << ": " << reply.dump();
        return reply["error"];
    }
    void sql(const std::string& statement) { RawDb(path_).exec(statement); }

    TempDir dir_;
    std::string path_ = dir_.file("core.db");
    Handle handle_{path_};
};

}  // namespace vx::test
