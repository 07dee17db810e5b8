// Several handles, and several threads on one handle, over one database file:
// every open succeeds, writers queue behind the write lock instead of
// failing, and every acknowledged revision reads back as it was written.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/core_client.h"
#include "vermilux_ffi.h"

namespace {

using Json = nlohmann::json;
using vx::test::Handle;
using vx::test::RawDb;
using vx::test::TempDir;

Json call(CoreHandle* handle, const std::string& op, const Json& payload) {
    return Json::parse(vx::test::execute(handle, Json{{"op", op}, {"payload", payload}}.dump()));
}

// The reply's data; a failure reply is reported with the op that gave it.
Json data(CoreHandle* handle, const std::string& op, const Json& payload) {
    Json reply = call(handle, op, payload);
    EXPECT_TRUE(reply["ok"].get<bool>()) << op << ": " << reply.dump();
    return reply["data"];
}

Json concurrency_node(const std::string& id, const std::string& name) {
    return {{"id", id}, {"kind", "screen"}, {"name", name}, {"position", {{"x", 0.0}, {"y", 0.0}}}};
}

// A two-node document whose metadata names its writer and step, so a stored
// revision can be told apart from every other.
Json tagged_document(int writer, int step) {
    return {{"nodes", {concurrency_node("a", "Login"), concurrency_node("b", "Home")}},
            {"connections", {{{"id", "c"}, {"source", "a"}, {"target", "b"}, {"kind", "flow"}}}},
            {"metadata", {{"writer", writer}, {"step", step}}}};
}

// Starts `count` threads on `body(index)` at once and waits for all of them.
template <class Body>
void run_together(int count, Body body) {
    std::atomic<int> waiting{count};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            body(i);
        });
    }
    for (auto& thread : threads)
        thread.join();
}

std::string create_blueprint(CoreHandle* handle, const Json& document = tagged_document(-1, 0)) {
    const Json project = data(handle, "project.create", {{"name", "Shared"}});
    const Json blueprint = data(handle, "blueprint.create",
                                {{"project_id", project["id"]}, {"name", "Flow"}, {"document", document}});
    return blueprint["id"];
}

TEST(Concurrency, FirstOpenOfANewFileByEightHandles) {
    constexpr int kHandles = 8;
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        const std::string path = dir.file("new.db");
        std::vector<CoreHandle*> handles(kHandles, nullptr);
        std::vector<std::string> errors(kHandles);
        run_together(kHandles, [&](int i) {
            handles[i] = vermilux_open(path.c_str());
            if (handles[i] == nullptr) errors[i] = vermilux_last_error();
        });
        for (int i = 0; i < kHandles; ++i) {
            EXPECT_NE(handles[i], nullptr) << "round " << round << ", handle " << i << ": " << errors[i];
            vermilux_close(handles[i]);
        }
        RawDb db(path);
        EXPECT_EQ(db.integer("PRAGMA user_version"), 6);
        EXPECT_EQ(
            db.integer("SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"),
            26);
        if (HasFailure()) return;
    }
}

TEST(Concurrency, TwoHandlesSavingOneBlueprintGetConsecutiveRevisions) {
    constexpr int kSaves = 200;
    TempDir dir;
    const std::string path = dir.file("core.db");
    Handle first(path);
    Handle second(path);
    ASSERT_TRUE(first && second) << vermilux_last_error();
    const std::string id = create_blueprint(first.get());
    CoreHandle* handles[] = {first.get(), second.get()};

    std::vector<std::vector<std::int64_t>> acknowledged(2);
    std::vector<std::string> failures(2);
    run_together(2, [&](int writer) {
        for (int step = 0; step < kSaves; ++step) {
            const Json reply = call(handles[writer], "blueprint.save",
                                    {{"blueprint_id", id}, {"document", tagged_document(writer, step)}});
            if (!reply["ok"].get<bool>()) {
                failures[writer] = reply.dump();
                return;
            }
            acknowledged[writer].push_back(reply["data"]["revision"].get<std::int64_t>());
        }
    });
    ASSERT_EQ(failures, (std::vector<std::string>{"", ""}));

    std::vector<bool> seen(2 * kSaves + 2, false);
    for (int writer = 0; writer < 2; ++writer) {
        for (std::size_t step = 0; step < acknowledged[writer].size(); ++step) {
            const std::int64_t revision = acknowledged[writer][step];
            ASSERT_GE(revision, 2);
            ASSERT_LE(revision, 2 * kSaves + 1);
            EXPECT_FALSE(seen[revision]) << "revision " << revision << " acknowledged twice";
            seen[revision] = true;
            const Json stored =
                data(second.get(), "blueprint.get_version", {{"blueprint_id", id}, {"revision", revision}});
            EXPECT_EQ(stored["metadata"], (Json{{"writer", writer}, {"step", step}}));
        }
    }
    EXPECT_EQ(data(first.get(), "blueprint.get", {{"blueprint_id", id}})["revision"], 2 * kSaves + 1);
    EXPECT_EQ(data(first.get(), "blueprint.list_versions", {{"blueprint_id", id}}).size(), 2u * kSaves + 1);
}

// Eight threads with a handle each and eight sharing one, every thread saving
// its own blueprint and one shared blueprint and reading between the saves;
// afterwards every acknowledged revision reads back with what was saved.
TEST(Concurrency, MixedReadsAndWritesKeepEveryAcknowledgedRevision) {
    constexpr int kOwnHandles = 8;
    constexpr int kSharing = 8;
    constexpr int kRounds = 12;
    TempDir dir;
    const std::string path = dir.file("core.db");
    Handle shared(path);
    ASSERT_TRUE(shared) << vermilux_last_error();
    const std::string common_id = create_blueprint(shared.get());
    std::vector<std::unique_ptr<Handle>> own;
    for (int i = 0; i < kOwnHandles; ++i) {
        own.push_back(std::make_unique<Handle>(path));
        ASSERT_TRUE(*own.back()) << vermilux_last_error();
    }

    // (blueprint, revision) -> (writer, step) of every acknowledged save.
    std::map<std::pair<std::string, std::int64_t>, std::pair<int, int>> acknowledged;
    std::mutex acknowledged_lock;
    std::vector<std::string> failures(kOwnHandles + kSharing);
    run_together(kOwnHandles + kSharing, [&](int writer) {
        CoreHandle* handle = writer < kOwnHandles ? own[writer]->get() : shared.get();
        const Json project = call(handle, "project.create", {{"name", "P" + std::to_string(writer)}});
        if (!project["ok"].get<bool>()) {
            failures[writer] = project.dump();
            return;
        }
        const Json created = call(handle, "blueprint.create",
                                  {{"project_id", project["data"]["id"]},
                                   {"name", "Own"},
                                   {"document", tagged_document(writer, -1)}});
        if (!created["ok"].get<bool>()) {
            failures[writer] = created.dump();
            return;
        }
        const std::string own_id = created["data"]["id"];
        for (int step = 0; step < kRounds; ++step) {
            const std::string& target = step % 2 == 0 ? own_id : common_id;
            const Json saved = call(handle, "blueprint.save",
                                    {{"blueprint_id", target}, {"document", tagged_document(writer, step)}});
            const Json listed = call(handle, "project.list", Json::object());
            const Json read = call(handle, "blueprint.get", {{"blueprint_id", common_id}});
            for (const Json* reply : {&saved, &listed, &read}) {
                if (!(*reply)["ok"].get<bool>()) {
                    failures[writer] = reply->dump();
                    return;
                }
            }
            const std::lock_guard<std::mutex> guard(acknowledged_lock);
            const auto key = std::pair{target, saved["data"]["revision"].get<std::int64_t>()};
            EXPECT_TRUE(acknowledged.emplace(key, std::pair{writer, step}).second)
                << target << " revision " << key.second << " acknowledged twice";
        }
    });
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");

    ASSERT_EQ(acknowledged.size(), static_cast<std::size_t>((kOwnHandles + kSharing) * kRounds));
    for (const auto& [key, origin] : acknowledged) {
        const Json stored = data(shared.get(), "blueprint.get_version",
                                 {{"blueprint_id", key.first}, {"revision", key.second}});
        EXPECT_EQ(stored["metadata"], (Json{{"writer", origin.first}, {"step", origin.second}}));
    }
    // The shared blueprint took half of every thread's saves, one revision each.
    EXPECT_EQ(data(shared.get(), "blueprint.get", {{"blueprint_id", common_id}})["revision"],
              1 + (kOwnHandles + kSharing) * kRounds / 2);
}

// A chain of `count` nodes named after `graph`, linked in order, its
// metadata naming the graph: two such graphs share no node or link.
Json chain_document(const std::string& graph, int count) {
    Json nodes = Json::array();
    Json connections = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string id = graph + std::to_string(i);
        nodes.push_back(concurrency_node(id, "Step " + id));
        if (i > 0) {
            connections.push_back({{"id", graph + "-link" + std::to_string(i)},
                                   {"source", graph + std::to_string(i - 1)},
                                   {"target", id},
                                   {"kind", "flow"}});
        }
    }
    return {{"nodes", nodes}, {"connections", connections}, {"metadata", {{"graph", graph}}}};
}

// What a reply shows of a graph: the metadata, the node ids and each link's
// id, source and target, in order.
std::string graph_shown(const Json& blueprint) {
    std::string shown = blueprint["metadata"].dump() + " nodes";
    for (const Json& node : blueprint["nodes"])
        shown += " " + node["id"].get<std::string>();
    shown += " links";
    for (const Json& link : blueprint["connections"]) {
        shown += " " + link["id"].get<std::string>() + ":" + link["source"].get<std::string>() + ">" +
                 link["target"].get<std::string>();
    }
    return shown;
}

// One handle saves two graphs of different nodes by turns, so an odd
// revision holds the first and an even one the second, while another handle
// reads the blueprint, exports it and previews it: every reply shows one
// saved revision whole, never a header of one with the rows of the next.
TEST(Concurrency, ReadsBesideSavesShowOneRevisionEach) {
    constexpr int kSaves = 150;
    TempDir dir;
    const std::string path = dir.file("core.db");
    Handle writer(path);
    Handle reader(path);
    ASSERT_TRUE(writer && reader) << vermilux_last_error();
    const Json graphs[] = {chain_document("even", 12), chain_document("odd", 30)};
    const std::string id = create_blueprint(writer.get(), graphs[1]);
    const std::string shown[] = {graph_shown(graphs[0]), graph_shown(graphs[1])};

    std::atomic<bool> saving{true};
    std::string save_failure;
    std::vector<std::string> torn;
    int reads = 0;
    std::string read_failure;
    run_together(2, [&](int role) {
        if (role == 0) {
            for (int save = 0; save < kSaves && save_failure.empty(); ++save) {
                // Revision 2 + save: even saves write the even graph.
                const Json reply = call(writer.get(), "blueprint.save",
                                        {{"blueprint_id", id}, {"document", graphs[save % 2]}});
                if (!reply["ok"].get<bool>()) save_failure = reply.dump();
            }
            saving.store(false);
            return;
        }
        while (saving.load() && read_failure.empty()) {
            const char* op = reads % 3 == 0   ? "blueprint.export"
                             : reads % 3 == 1 ? "changeset.preview"
                                              : "blueprint.get";
            Json payload = {{"blueprint_id", id}};
            if (reads % 3 == 1) payload["changeset"] = {{"changes", Json::array()}};
            const Json reply = call(reader.get(), op, payload);
            ++reads;
            if (!reply["ok"].get<bool>()) {
                read_failure = std::string(op) + ": " + reply.dump();
                break;
            }
            const Json& got = reply["data"];
            if (std::string(op) == "changeset.preview") {
                // Its counts are one graph's: 12 nodes and 11 links, or 30 and 29.
                const auto nodes = got["nodes"].get<int>();
                if (got["connections"].get<int>() != nodes - 1 || (nodes != 12 && nodes != 30))
                    torn.push_back(std::string(op) + ": " + got.dump());
                continue;
            }
            const Json& blueprint = std::string(op) == "blueprint.export" ? got["blueprint"] : got;
            const auto revision = blueprint["revision"].get<std::int64_t>();
            const std::string seen = graph_shown(blueprint);
            if (seen != shown[revision % 2])
                torn.push_back(std::string(op) + " revision " + std::to_string(revision) + ": " + seen);
        }
    });
    ASSERT_EQ(save_failure, "");
    ASSERT_EQ(read_failure, "");
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(torn.empty()) << torn.size() << " of " << reads
                              << " replies torn, the first: " << torn.front();
}

// A writer that cannot get the lock within the busy timeout still fails as a
// storage error, and leaves the blueprint as it was.
TEST(Concurrency, WriterBlockedPastTheBusyTimeoutIsAStorageError) {
    TempDir dir;
    const std::string path = dir.file("core.db");
    Handle handle(path);
    ASSERT_TRUE(handle) << vermilux_last_error();
    const std::string id = create_blueprint(handle.get());

    RawDb holder(path);
    holder.exec("BEGIN IMMEDIATE");
    const Json reply =
        call(handle.get(), "blueprint.save", {{"blueprint_id", id}, {"document", tagged_document(0, 0)}});
    holder.exec("ROLLBACK");
    EXPECT_EQ(reply["error"]["code"], "storage_error") << reply.dump();
    EXPECT_EQ(reply["error"]["message"], "Storage error: database is locked");
    EXPECT_EQ(data(handle.get(), "blueprint.get", {{"blueprint_id", id}})["revision"], 1);
}

}  // namespace
