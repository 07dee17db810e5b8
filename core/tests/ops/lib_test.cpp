// Faults inside a request: the fixed internal reply, and a handle that keeps
// working afterwards with nothing of the faulted request left behind.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "domain/lib.h"
#include "domain/ops/ops.h"
#include "domain/store/history.h"
#include "domain/store/storage.h"
#include "ffi/handle.h"
#include "support/core_client.h"

namespace {

using vx::test::execute;
using vx::test::Handle;
using vx::test::TempDir;

constexpr const char* kFaultReply =
    "{\"ok\":false,\"error\":{\"code\":\"internal\",\"message\":\"panic en el n\xC3\xBA"
    "cleo\"}}";

enum class Throw { RuntimeError, Integer, CoreError };
Throw what_to_throw = Throw::RuntimeError;

// Writes inside a transaction, as a store op would, then fails.
void faulting_hook(vx::Storage& storage, std::string_view op) {
    if (op != "core.info") return;
    vx::Transaction transaction(storage);
    vx::record_history(storage, "p1", std::nullopt, std::nullopt, "project.create", "half written");
    switch (what_to_throw) {
    case Throw::RuntimeError:
        throw std::runtime_error("boom");
    case Throw::Integer:
        throw 42;
    case Throw::CoreError:
        throw vx::CoreError::storage("disk I/O error");
    }
}

struct FaultCase {
    const char* name;
    Throw thrown;
    std::string reply;
};

class Fault : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override { vx::set_dispatch_fault_hook(faulting_hook); }
    void TearDown() override { vx::set_dispatch_fault_hook(nullptr); }
};

TEST_P(Fault, ReplyAndRecovery) {
    TempDir dir;
    Handle handle(dir.file("vermilux.db"));
    ASSERT_TRUE(handle);
    what_to_throw = GetParam().thrown;

    const std::string before = vermilux_last_error();
    const std::string reply = execute(handle.get(), R"({"op":"core.info"})");
    EXPECT_EQ(reply, GetParam().reply);
    EXPECT_EQ(vermilux_last_error(), before);

    // The lock was released and the write rolled back: the next request runs
    // and finds no entry of the faulted one.
    EXPECT_EQ(execute(handle.get(), R"({"op":"history.list"})"), R"({"data":[],"ok":true})");
    EXPECT_EQ(sqlite3_get_autocommit(handle.get()->storage.handle()), 1) << "a transaction was left open";
    vx::set_dispatch_fault_hook(nullptr);
    EXPECT_EQ(execute(handle.get(), R"({"op":"core.info"})"),
              R"({"data":{"abi_version":1,"core_version":"0.1.0","schema_version":1},"ok":true})");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fault,
    ::testing::Values(FaultCase{"RuntimeError", Throw::RuntimeError, kFaultReply},
                      FaultCase{"NotAnException", Throw::Integer, kFaultReply},
                      FaultCase{
                          "CoreErrorIsAnOrdinaryReply", Throw::CoreError,
                          R"({"error":{"code":"storage_error","message":"Storage error: disk I/O error"},)"
                          R"("ok":false})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
