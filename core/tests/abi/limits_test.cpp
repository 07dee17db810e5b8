// The bounds of the C interface: paths it refuses, the largest request it
// serves, and documents as deep as a save takes going out and back in.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "support/core_client.h"
#include "vermilux_ffi.h"

namespace {

using Json = nlohmann::json;
using vx::test::Handle;
using vx::test::TempDir;

Json data_of(const std::string& reply) {
    const Json parsed = Json::parse(reply);
    EXPECT_TRUE(parsed["ok"].get<bool>()) << reply.substr(0, 300);
    return parsed["data"];
}

TEST(Limits, EmptyPathIsRefused) {
    EXPECT_EQ(vermilux_open(""), nullptr);
    EXPECT_STREQ(vermilux_last_error(), "db_path vacío");
}

TEST(Limits, RequestOver64MiBIsRefusedBeforeParsing) {
    TempDir dir;
    Handle handle(dir.file("core.db"));
    ASSERT_TRUE(handle) << vermilux_last_error();
    const std::string head = R"({"op":"core.info","padding":")";
    const std::string tail = R"("})";
    // A request of exactly the limit is parsed; one byte more is not, even
    // when it is not valid UTF-8.
    std::string request = head + std::string((64u << 20) - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(request.size(), 64u << 20);
    EXPECT_EQ(data_of(vx::test::execute(handle.get(), request))["abi_version"], 1);

    request.insert(head.size(), "\xff");
    EXPECT_EQ(
        vx::test::execute(handle.get(), request),
        R"x({"error":{"code":"invalid_argument","message":"Solicitud demasiado grande: 67108865 bytes )x"
        R"x((máximo 67108864)"},"ok":false})x");
}

// Replies grow many times over a request: a document list past 100,000 items
// is refused before it is read, and a reply past the request limit is refused
// as the request would be.
TEST(Limits, LongDocumentListsAndLargeRepliesAreRefused) {
    TempDir dir;
    Handle handle(dir.file("core.db"));
    ASSERT_TRUE(handle) << vermilux_last_error();
    auto call = [&](const std::string& op, const std::string& payload) {
        return vx::test::execute(handle.get(), R"({"op":")" + op + R"(","payload":)" + payload + "}");
    };
    auto items = [](const std::string& item, std::size_t count) {
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i)
            text += (i > 0 ? "," : "") + item;
        return text + "]";
    };
    const std::string refused =
        R"x({"error":{"code":"invalid_argument","message":"invalid promptproject document: a list )x"
        R"x(holds 100001 items (at most 100000)"},"ok":false})x";
    for (const char* op : {"promptproject.import_document", "promptproject.evaluate"})
        EXPECT_EQ(call(op, R"({"document":{"requirements":)" + items("{}", 100001) + "}}"), refused) << op;
    EXPECT_EQ(call("promptproject.import_document",
                   R"({"document":{"identity":{"goals":)" + items(R"("g")", 100001) + "}}}"),
              refused);

    // Nodes in their short form come back with every member laid out.
    const std::string nodes = items(R"(["n","text","N"])", 200000);
    const std::string request =
        R"({"document":{"root":{"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":9,"h":9},)"
        R"("children":)" +
        nodes + "}}}";
    ASSERT_LT(request.size(), std::size_t{8} << 20);
    const std::string reply = call("mockup.resolve", request);
    EXPECT_EQ(
        reply.rfind(R"({"error":{"code":"invalid_argument","message":"Respuesta demasiado grande: )", 0), 0u)
        << reply.substr(0, 200);
    EXPECT_NE(reply.find("(máximo 67108864)"), std::string::npos) << reply.substr(0, 200);
}

// A reply is written only up to the limit: one that would pass it stops there
// and is refused, one within it is given whole.
TEST(Limits, AReplyStopsBeingWrittenAtTheLimit) {
    TempDir dir;
    Handle handle(dir.file("core.db"));
    ASSERT_TRUE(handle) << vermilux_last_error();
    const std::string statement = R"({"data_type":null,"op":"definir","value":null,"variable":"x"})";
    auto parse_lines = [&](std::size_t count) {
        std::string text;
        text.reserve(count * 11);
        for (std::size_t i = 0; i < count; ++i)
            text += R"(DEFINIR x\n)";
        return vx::test::execute(handle.get(),
                                 R"({"op":"pseudocode.parse","payload":{"text":")" + text + R"("}})");
    };

    // Some 74 MiB of statements from a request of 13 MiB.
    const std::string refused = parse_lines(1'250'000);
    const std::string head =
        R"({"error":{"code":"invalid_argument","message":"Respuesta demasiado grande: al menos )";
    const std::string tail = R"x( bytes (máximo 67108864)"},"ok":false})x";
    ASSERT_EQ(refused.rfind(head, 0), 0u) << refused.substr(0, 200);
    ASSERT_GT(refused.size(), head.size() + tail.size());
    EXPECT_EQ(refused.substr(refused.size() - tail.size()), tail);
    // The count is where writing stopped: past the limit by less than a statement.
    const std::size_t stopped =
        std::stoull(refused.substr(head.size(), refused.size() - head.size() - tail.size()));
    EXPECT_GT(stopped, std::size_t{64} << 20);
    EXPECT_LE(stopped, (std::size_t{64} << 20) + statement.size() + 1);

    const std::size_t count = 1'000'000;
    const std::string given = parse_lines(count);
    const std::string start = R"({"data":{"errors":[],"ok":true,"program":{"statements":[)";
    const std::string end = R"(]}},"ok":true})";
    EXPECT_EQ(given.size(), start.size() + count * (statement.size() + 1) - 1 + end.size());
    EXPECT_EQ(given.rfind(start + statement + "," + statement, 0), 0u) << given.substr(0, 200);
    EXPECT_EQ(given.substr(given.size() - end.size() - statement.size()), statement + end);
}

// A long document list is refused before the request is built, but only where
// the full reading would refuse it the same way: the op that counts is the
// last one named, a later repeated key replaces what held the list, and the
// count given is that of the list the document check meets first (a list
// before its items, the last item and the greatest key first).
TEST(Limits, DocumentListsAreRefusedAsTheFullReadingWould) {
    TempDir dir;
    Handle handle(dir.file("core.db"));
    ASSERT_TRUE(handle) << vermilux_last_error();
    auto items = [](const std::string& item, std::size_t count) {
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i)
            text += (i > 0 ? "," : "") + item;
        return text + "]";
    };
    auto refused = [](std::size_t count) {
        return R"x({"error":{"code":"invalid_argument","message":"invalid promptproject document: a list )x"
               R"x(holds )x" +
               std::to_string(count) + R"x( items (at most 100000)"},"ok":false})x";
    };
    const std::string evaluate = R"({"op":"promptproject.evaluate","payload":)";
    const std::string long_list = items("1", 100001);
    const struct {
        const char* name;
        std::string request;
        std::string reply_start;
    } cases[] = {
        {"a list past the limit", evaluate + R"({"document":{"requirements":)" + long_list + "}}}",
         refused(100001)},
        {"the list before its items",
         evaluate + R"({"document":{"requirements":[)" + items("1", 100003) + "," + long_list.substr(1) +
             "}}}",
         refused(100002)},
        {"the last item first",
         evaluate + R"({"document":{"requirements":[)" + items("1", 100003) + "," + items("2", 100002) +
             "]}}}",
         refused(100002)},
        {"the greatest key first",
         evaluate + R"({"document":{"requirements":)" + long_list + R"(,"identity":{"goals":)" +
             items(R"("g")", 100002) + "}}}}",
         refused(100001)},
        {"a save with its id",
         R"({"op":"promptproject.save","payload":{"prompt_project_id":"x","document":{"requirements":)" +
             long_list + "}}}",
         refused(100001)},
        {"a save without its id",
         R"({"op":"promptproject.save","payload":{"document":{"requirements":)" + long_list + "}}}",
         R"({"error":{"code":"invalid_argument","message":"Missing required field 'prompt_project_id'"},)"},
        {"a later op", evaluate + R"({"document":{"requirements":)" + long_list + R"(}},"op":"mockup.list"})",
         R"({"data":[],"ok":true})"},
        {"an op spelled with escapes",
         R"({"op":"\u0070romptproject\u002eevaluate","payload":{"document":{"requirements":)" + long_list +
             "}}}",
         refused(100001)},
        {"a later document",
         evaluate + R"({"document":{"requirements":)" + long_list + R"(},"document":{}}})", R"({"data":{)"},
        {"a later key in the document",
         evaluate + R"({"document":{"requirements":)" + long_list + R"(,"requirements":[]}}})",
         R"({"data":{)"},
        {"a fault after the list", evaluate + R"({"document":{"requirements":)" + long_list + "}}",
         R"({"error":{"code":"invalid_argument","message":"JSON de solicitud inválido: EOF while parsing an object)"},
        {"a number out of range after the list",
         evaluate + R"({"document":{"requirements":)" + long_list + R"(,"x":1e400}}})",
         R"({"error":{"code":"invalid_argument","message":"JSON de solicitud inválido: )"},
        {"nesting past the budget after the list",
         evaluate + R"({"document":{"requirements":)" + long_list + R"(,"x":)" + std::string(130, '[') +
             std::string(130, ']') + "}}}",
         R"({"error":{"code":"invalid_argument","message":"JSON de solicitud inválido: recursion limit exceeded)"},
    };
    for (const auto& test : cases) {
        const std::string reply = vx::test::execute(handle.get(), test.request);
        EXPECT_EQ(reply.substr(0, test.reply_start.size()), test.reply_start)
            << test.name << ": " << reply.substr(0, 300);
    }
}

// A write whose reply passes the limit is refused and leaves the store as it
// was: the new mockup is not there, and the next write goes through.
TEST(Limits, AWriteRefusedForItsReplyChangesNothing) {
    TempDir dir;
    Handle handle(dir.file("core.db"));
    ASSERT_TRUE(handle) << vermilux_last_error();
    auto call = [&](const std::string& op, const std::string& payload) {
        return vx::test::execute(handle.get(), R"({"op":")" + op + R"(","payload":)" + payload + "}");
    };
    const std::string project = data_of(call("project.create", R"({"name":"P"})"))["id"];
    auto mockup = [&](std::size_t children) {
        std::string nodes = "[";
        for (std::size_t i = 0; i < children; ++i)
            nodes += (i > 0 ? R"(,["n)" : R"(["n)") + std::to_string(i) +
                     R"(","text","N",true,{"x":0,"y":0,"w":1,"h":1}])";
        return R"({"project_id":")" + project +
               R"(","document":{"root":{"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":9,"h":9},)"
               R"("children":)" +
               nodes + "]}}}";
    };
    const std::string reply = call("mockup.create", mockup(170000));
    EXPECT_EQ(
        reply.rfind(R"({"error":{"code":"invalid_argument","message":"Respuesta demasiado grande: )", 0), 0u)
        << reply.substr(0, 200);
    const std::string listed = R"({"project_id":")" + project + R"("})";
    EXPECT_EQ(data_of(call("mockup.list", listed)).size(), 0u);

    data_of(call("mockup.create", mockup(2)));
    EXPECT_EQ(data_of(call("mockup.list", listed)).size(), 1u);
}

// A blueprint whose metadata is nested as deep as a save takes saves, exports
// and imports back with the same graph and metadata, whatever the order of
// the import request's members; a file one level deeper is refused in every
// order.
TEST(Limits, DeepestSavedBlueprintExportsAndImports) {
    TempDir dir;
    Handle handle(dir.file("core.db"));
    ASSERT_TRUE(handle) << vermilux_last_error();
    auto call = [&](const std::string& op, const std::string& payload) {
        return vx::test::execute(handle.get(), R"({"op":")" + op + R"(","payload":)" + payload + "}");
    };
    const std::string project = data_of(call("project.create", R"({"name":"Deep"})"))["id"];
    const std::string id =
        data_of(call("blueprint.create", R"({"project_id":")" + project + R"(","name":"B"})"))["id"];

    // request, payload, document, then the metadata's own levels: 128 in all
    // would be past the reader's limit.
    auto nested = [](int levels) {
        std::string text = "1";
        for (int i = 0; i < levels; ++i) {
            text.insert(0, R"({"a":)");
            text += "}";
        }
        return text;
    };
    const std::string graph = R"("nodes":[{"id":"a","kind":"screen","name":"A","position":{"x":0,"y":0},)"
                              R"("properties":{"p":)" +
                              nested(2) + R"(}}],"connections":[])";
    auto save = [&](int levels) {
        return call("blueprint.save", R"({"blueprint_id":")" + id + R"(","document":{)" + graph +
                                          R"(,"metadata":)" + nested(levels) + "}}");
    };
    EXPECT_NE(save(125).find("recursion limit exceeded"), std::string::npos);
    const Json saved = data_of(save(124));

    const std::string exported = call("blueprint.export", R"({"blueprint_id":")" + id + R"("})");
    const std::string file = exported.substr(8, exported.size() - 8 - 11);
    ASSERT_EQ(exported, R"({"data":)" + file + R"(,"ok":true})");
    // One level more than the export of the deepest save.
    const std::string deeper = R"({"format":"vermilux.blueprint","schema_version":1,"blueprint":{"id":"x",)"
                               R"("name":"B","schema_version":1,"revision":1,"created_at":0,"updated_at":0,)"
                               R"("metadata":)" +
                               nested(125) + "}}";

    // Only the file's own bracket goes uncounted, whichever member of the
    // request comes first.
    struct Order {
        const char* name;
        const char* before;  // the request's text up to its payload
        const char* after;
    };
    const Order orders[] = {
        {"op first", R"({"op":"blueprint.import","payload":)", "}"},
        {"payload first", R"({"payload":)", R"(,"op":"blueprint.import"})"},
        {"another member first", R"({"id":[1],"payload":)", R"(,"op":"blueprint.import"})"},
    };
    const std::string payload = R"({"project_id":")" + project + R"(","file":)" + file + "}";
    const std::string deeper_payload = R"({"project_id":")" + project + R"(","file":)" + deeper + "}";
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        const auto import = [&](const std::string& request_payload) {
            return vx::test::execute(handle.get(), order.before + request_payload + order.after);
        };
        const Json imported = data_of(import(payload));
        EXPECT_NE(imported["id"], saved["id"]);
        EXPECT_EQ(imported["nodes"], saved["nodes"]);
        EXPECT_EQ(imported["connections"], saved["connections"]);
        EXPECT_EQ(imported["metadata"], saved["metadata"]);
        EXPECT_EQ(data_of(call("blueprint.get", R"({"blueprint_id":")" + imported["id"].get<std::string>() +
                                                    R"("})"))["metadata"],
                  saved["metadata"]);

        const std::string refused = import(deeper_payload);
        EXPECT_NE(refused.find("recursion limit exceeded"), std::string::npos) << refused.substr(0, 200);
    }
}

}  // namespace
