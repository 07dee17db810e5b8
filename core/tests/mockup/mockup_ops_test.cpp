// The nine mockup ops through the C interface: request text in, reply text out.
#include <gtest/gtest.h>

#include <string>

#include "json/json.h"
#include "support/core_client.h"

namespace vx {
namespace {

// Drives the ops end to end: a test sends JSON text to a core handle opened on a database file in
// a temporary directory and checks the reply. call returns the raw reply for exact comparisons,
// data parses it and hands back the data member of a success, and failure spells an expected
// invalid_argument reply. Tests that need broken or older rows write to the same file through
// RawDb. State lasts within a test, so the order of its creates, saves and deletes fixes the
// revisions and list sizes.
class MockupOps : public ::testing::Test {
protected:
    // Both strings are pasted in as they are, so payload must itself be JSON text.
    std::string call(const std::string& op, const std::string& payload) {
        return test::execute(handle_.get(), R"({"op":")" + op + R"(","payload":)" + payload + "}");
    }
    // A failed check does not stop the test here, because a fatal gtest assertion cannot be used
    // in a function that returns a value.
    json::Value data(const std::string& op, const std::string& payload) {
        const json::Value reply = json::parse_text(call(op, payload));
        EXPECT_TRUE(reply["ok"].get<bool>()) << op << ": " << reply.dump();
        return reply["data"];
    }
    // The keys are in sorted order to match the reply byte for byte, and the message goes through
    // the JSON writer so that quotes in it are escaped.
    static std::string failure(const std::string& message) {
        return R"({"error":{"code":"invalid_argument","message":)" +
               json::write_compact_sorted(json::Value(message)) + R"(},"ok":false})";
    }

    // Declaration order matters: the path needs the directory and the handle needs the path.
    // Destruction runs the other way, ending the handle before the directory.
    test::TempDir dir_;
    std::string path_ = dir_.file("core.db");
    test::Handle handle_{path_};
};

const std::string kDoc =
    R"({"name":"Uno","root":{"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":960,"h":600}}})";

TEST_F(MockupOps, PayloadErrors) {
    EXPECT_EQ(call("mockup.create", "{}"), failure("Missing 'document'"));
    EXPECT_EQ(call("mockup.save", R"({"document":null})"),
              failure("invalid mockup document: invalid type: null, expected struct MockupDoc"));
    // The document is read before the ids.
    EXPECT_EQ(
        call("mockup.save", R"({"document":{"root":[]}})"),
        failure("invalid mockup document: invalid length 0, expected struct VisualNode with 11 elements"));
    EXPECT_EQ(call("mockup.save", R"({"document":)" + kDoc + "}"),
              failure("Missing required field 'mockup_id'"));
    // An id of the wrong type is reported as missing, not as a type error.
    EXPECT_EQ(call("mockup.get", R"({"mockup_id":5})"), failure("Missing required field 'mockup_id'"));
    EXPECT_EQ(call("mockup.validate", R"({"known_ids":[]})"), failure("Missing 'document'"));
    EXPECT_EQ(call("mockup.resolve", "{}"), failure("Missing 'document'"));
    EXPECT_EQ(
        call("mockup.resolve",
             R"({"document":{"root":{"id":"s","kind":"screen","name":"S","layout":{"y":0,"w":1,"h":1}}}})"),
        failure("invalid mockup document: missing field `x`"));
    // A node may also be an array of its fields in order, here id, kind and name. This one parses
    // and is refused only afterwards, for want of a name.
    EXPECT_EQ(call("mockup.create", R"({"document":{"root":["s","screen"," "]}})"),
              failure("The mockup is not valid: El mockup necesita un nombre"));
    EXPECT_EQ(call("mockup.get", R"({"mockup_id":"nope"})"),
              R"({"error":{"code":"not_found","message":"Mockup not found: nope"},"ok":false})");
}

// A request whose document is read straight from its text answers as the
// generic reading of the whole request would: a later op or document replaces
// the earlier one, a key repeated in the document keeps its last value, and a
// member nobody reads still counts against the nesting limit and the escape
// rules.
TEST_F(MockupOps, DocumentRequestsReadAsAnyRequest) {
    const std::string resolve = R"({"op":"mockup.resolve","payload":)";
    const std::string root =
        R"("root":{"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":960,"h":600}})";
    // The request, payload and document objects are three levels, so 124 arrays make 127, which is
    // accepted, and 125 make 128, which is refused. The reported column 175 is the last opening
    // bracket: 50 characters come before the arrays, plus 125.
    const auto deep = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // In the lone surrogate case column 57 is the last hex digit of the escape, which follows the
    // same 50 characters and a quote.
    const struct {
        std::string request;
        const char* pointer;  // into the reply
        // JSON text, so an expected string carries its own quotes.
        const char* expected;
    } cases[] = {
        {R"({"payload":{"document":)" + kDoc + R"(},"op":"mockup.resolve"})", "/data/name", R"("Uno")"},
        {resolve + R"({"document":)" + kDoc + R"(},"op":"mockup.validate"})", "/data/valid", "true"},
        {resolve + R"({"document":)" + kDoc + R"(,"document":{"name":"Dos",)" + root + "}}}", "/data/name",
         R"("Dos")"},
        {resolve + R"({"document":{"name":"Uno","name":"Tres",)" + root + "}}}", "/data/name", R"("Tres")"},
        {R"({"op":"mockup.\u0072esolve","payload":{"document":)" + kDoc + "}}", "/data/root/id", R"("s")"},
        {resolve + R"({"document":{"x":)" + deep(124) + R"(,"name":"Uno",)" + root + "}}}", "/data/name",
         R"("Uno")"},
        {resolve + R"({"document":{"x":)" + deep(125) + R"(,"name":"Uno",)" + root + "}}}", "/error/message",
         R"("JSON de solicitud inválido: recursion limit exceeded at line 1 column 175")"},
        {resolve + R"({"document":{"x":"\udc00","name":"Uno",)" + root + "}}}", "/error/message",
         R"("JSON de solicitud inválido: lone leading surrogate in hex escape at line 1 column 57")"},
        {R"({"op":"mockup.save","payload":{"document":)" + kDoc + "}}", "/error/message",
         R"("Missing required field 'mockup_id'")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 200));
        const json::Value reply = json::parse_text(test::execute(handle_.get(), c.request));
        // An absent pointer yields null, which matches none of the expected values, so a reply of
        // the wrong kind fails.
        EXPECT_EQ(reply.value(json::Value::json_pointer(c.pointer), json::Value()),
                  json::parse_text(c.expected))
            << reply.dump();
    }
}

TEST_F(MockupOps, CreateSaveGetListVersionsDelete) {
    // A project_id that is not a string is taken as no project and comes back empty.
    const json::Value created = data("mockup.create", R"({"project_id":7,"document":)" + kDoc + "}");
    const std::string id = created["id"];
    EXPECT_EQ(created["project_id"], "");
    EXPECT_EQ(created["name"], "Uno");
    // The create is revision 1, this save is 2 and the one below, without a summary, is 3.
    data("mockup.save", R"({"mockup_id":")" + id + R"(","summary":"b","document":)" + kDoc + "}");
    const std::string saved = call("mockup.save", R"({"mockup_id":")" + id + R"(","document":)" + kDoc + "}");
    EXPECT_NE(saved.find(R"("revision":3,)"), std::string::npos);

    const std::string got = call("mockup.get", R"({"mockup_id":")" + id + R"("})");
    EXPECT_TRUE(got.starts_with(R"({"data":{"approved_revision":null,"blueprint_id":"","created_at":)"))
        << got;
    EXPECT_NE(got.find(R"("root":{"children":[],"detail":"precise",)"), std::string::npos);
    EXPECT_NE(got.find(R"("text":null,"visible":true},"schema_version":2,)"), std::string::npos);
    // 21 is the exact length of the expected piece, its closing comma included.
    EXPECT_EQ(got.substr(got.find(R"(,"status")")).substr(0, 21), R"(,"status":"modified",)");

    const json::Value versions = data("mockup.versions", R"({"mockup_id":")" + id + R"("})");
    // Versions come newest first, so index 0 is revision 3 and index 2 is the one the create
    // wrote.
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0]["revision"], 3);
    EXPECT_EQ(versions[1]["summary"], "b");
    EXPECT_EQ(versions[2]["summary"], "Created");
    EXPECT_EQ(data("mockup.list", "{}").size(), 1u);
    EXPECT_EQ(data("mockup.list", R"({"project_id":"other"})").size(), 0u);
    EXPECT_EQ(call("mockup.delete", R"({"mockup_id":")" + id + R"("})"), R"({"data":null,"ok":true})");
    // After the delete the versions are gone too, and asking for them gives an empty list, not a
    // not_found error.
    EXPECT_EQ(call("mockup.versions", R"({"mockup_id":")" + id + R"("})"), R"({"data":[],"ok":true})");
}

// A mockup whose root names a prompt project is recorded there by the create
// and renamed by the save; a link that cannot be kept refuses the whole write.
TEST_F(MockupOps, WritesKeepThePromptProjectReferences) {
    const std::string linked_to = data("promptproject.create", R"({"name":"Diseño"})")["id"];
    // The link sits in the root's props, and the root's name S is what the reference shows as
    // screen.
    auto doc = [](const std::string& name, const std::string& link) {
        return R"({"name":")" + name +
               R"(","root":{"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":960,"h":600},)"
               R"("props":{"prompt_project_id":")" +
               link + R"("}}})";
    };
    auto references = [&] {
        return json::write_compact_sorted(
            data("promptproject.get", R"({"prompt_project_id":")" + linked_to + R"("})")["mockups"]);
    };
    const std::string id = data("mockup.create", R"({"document":)" + doc("Uno", linked_to) + "}")["id"];
    EXPECT_EQ(references(), R"([{"mockup_id":")" + id + R"(","name":"Uno","notes":"","screen":"S"}])");
    data("mockup.save", R"({"mockup_id":")" + id + R"(","document":)" + doc("Dos", linked_to) + "}");
    // The list still has one entry: a save replaces the reference instead of adding a second.
    EXPECT_EQ(references(), R"([{"mockup_id":")" + id + R"(","name":"Dos","notes":"","screen":"S"}])");

    EXPECT_EQ(call("mockup.save", R"({"mockup_id":")" + id + R"(","document":)" + doc("Tres", "ghost") + "}"),
              R"({"error":{"code":"not_found","message":"PromptProject no encontrado: ghost"},"ok":false})");
    // Revision 2 is the save as Dos, so the refused save did not advance it.
    EXPECT_EQ(data("mockup.get", R"({"mockup_id":")" + id + R"("})")["revision"], 2);
    EXPECT_EQ(call("mockup.create", R"({"document":)" + doc("Cuatro", "ghost") + "}"),
              R"({"error":{"code":"not_found","message":"PromptProject no encontrado: ghost"},"ok":false})");
    EXPECT_EQ(data("mockup.list", "{}").size(), 1u);
}

TEST_F(MockupOps, CorruptRowsCanBeDeletedAndSavedOver) {
    const std::string a = data("mockup.create", R"({"document":)" + kDoc + "}")["id"];
    const std::string b = data("mockup.create", R"({"document":)" + kDoc + "}")["id"];
    // There is no WHERE clause, so both rows lose their document while the core's handle stays
    // open.
    test::RawDb(path_).exec("UPDATE mockups SET document_json='not json'");
    // The n is taken as the start of null and the o that follows breaks it, hence column 2.
    EXPECT_EQ(call("mockup.get", R"({"mockup_id":")" + a + R"("})"),
              failure("corrupt mockup document: expected ident at line 1 column 2"));
    EXPECT_EQ(call("mockup.delete", R"({"mockup_id":")" + a + R"("})"), R"({"data":null,"ok":true})");
    // An unreadable old document does not block a save, and the revision still goes from 1 to 2.
    const json::Value repaired =
        data("mockup.save", R"({"mockup_id":")" + b + R"(","document":)" + kDoc + "}");
    EXPECT_EQ(repaired["revision"], 2);
    EXPECT_EQ(data("mockup.get", R"({"mockup_id":")" + b + R"("})")["name"], "Uno");
    EXPECT_EQ(data("mockup.list", "{}").size(), 1u);
}

TEST_F(MockupOps, ResolveAndValidate) {
    // The document has no name and the root's is empty, yet resolve answers, where create refuses
    // a nameless document.
    const json::Value resolved = data(
        "mockup.resolve",
        R"({"document":{"viewport":{"width":390,"height":844},"root":{"id":"s","kind":"panel","name":"",)"
        R"("layout":{"x":40,"y":40,"w":10,"h":10,"mode":"column"},"children":[["c","text","C"]]}}})");
    EXPECT_EQ(
        json::write_compact_sorted(resolved["root"]["layout"]),
        R"({"align":"start","anchors":{"bottom":false,"left":false,"right":false,"top":false},"columns":0,)"
        R"("gap":0.0,"h":844.0,"justify":"start","mode":"column","padding":0.0,"w":390.0,"wrap":false,)"
        R"("x":0.0,"y":0.0})");
    // The child gives no layout, so its height is flexible and, as the column's single child, it
    // takes all 844.
    EXPECT_EQ(resolved["root"]["children"][0]["layout"]["h"], 844.0);
    EXPECT_TRUE(resolved["name"].is_null());
    EXPECT_EQ(resolved["tokens"].size(), 16u);
    // Resolve only computes; no mockup has been stored.
    EXPECT_EQ(data("mockup.list", "{}").size(), 0u);

    const std::string linked =
        R"({"root":{"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":960,"h":600},)"
        R"("functional":{"node_id":"b"}}})";
    // A string or an object in known_ids raises no warning, even though the string is not a list
    // of ids. The list without b gives one warning for the link to b, and that warning leaves the
    // document valid.
    for (const auto& [known, dangling] :
         {std::pair{std::string(R"("b")"), false}, std::pair{std::string(R"(["a","a",3])"), true},
          std::pair{std::string("{}"), false}, std::pair{std::string(R"(["b"])"), false}}) {
        const json::Value report = data("mockup.validate", std::string(R"({"document":)")
                                                               .append(linked)
                                                               .append(R"(,"known_ids":)")
                                                               .append(known)
                                                               .append("}"));
        EXPECT_TRUE(report["valid"].get<bool>());
        EXPECT_EQ(report["warnings"].size(), dangling ? 1u : 0u) << known;
    }
    // The viewport is in array form, width then height. The root is reported twice, with its own 0
    // x 0 and with 0 x 600, the size the viewport gives it. The j delimiter is needed because the
    // messages hold a closing parenthesis followed by a quote, which would end a plain raw string.
    EXPECT_EQ(
        call("mockup.validate", R"({"document":{"viewport":[0,600],"root":["s","screen","S"]}})"),
        R"j({"data":{"errors":[{"code":"invalid_viewport","component_id":null,"message":"El viewport debe )j"
        R"j(tener ancho y alto positivos","severity":"error"},{"code":"invalid_visual_size","component_id":"s",)j"
        R"j("message":"«S» tiene tamaño no positivo (0 x 0)","severity":"error"},{"code":"invalid_visual_size",)j"
        R"j("component_id":"s","message":"«S» tiene tamaño no positivo (0 x 600)","severity":"error"}],)j"
        R"j("valid":false,"warnings":[]},"ok":true})j");
}

// Sizes near the largest number add up past it: the reply could only carry
// null, which the core then refuses to read back.
TEST_F(MockupOps, ResolveRefusesALayoutPastTheLargestNumber) {
    // The % marks the place of the id, which named fills in on a copy.
    const std::string child =
        R"({"id":"%","kind":"panel","name":"P","layout":{"x":0,"y":0,"w":10,"h":1.7e308}})";
    auto named = [&](const char* id) {
        std::string text = child;
        text.replace(text.find('%'), 1, id);
        return text;
    };
    // Node a ends at 1.7e308, still representable. Adding the gap of 1.7e308 puts b at 3.4e308,
    // past the double limit of about 1.8e308, so the message names b and not a.
    EXPECT_EQ(
        call("mockup.resolve",
             R"({"document":{"root":{"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":9,"h":9,)"
             R"("mode":"column","gap":1.7e308},"children":[)" +
                 named("a") + "," + named("b") + "]}}}"),
        failure("The layout of node 'b' gives a position or size too large to represent"));
}

TEST_F(MockupOps, SeedTwiceAndUpgradeAtOpen) {
    const json::Value first = data("mockup.seed_login", R"({"project_id":null})");
    EXPECT_TRUE(first["created"].get<bool>());
    // An absent project_id counts like the null above, so the second call finds the existing
    // mockup instead of making another.
    const json::Value second = data("mockup.seed_login", "{}");
    EXPECT_FALSE(second["created"].get<bool>());
    EXPECT_EQ(second["mockup"]["id"], first["mockup"]["id"]);
    EXPECT_EQ(call("mockup.seed_login", R"({"project_id":"nope"})"),
              R"({"error":{"code":"not_found","message":"Project not found"},"ok":false})");

    // Older rows are upgraded when the database opens; an unreadable one does
    // not stop the open.
    {
        // The braces end this connection before the database is opened again.
        test::RawDb raw(path_);
        // Turns each absolute mode in the stored text into row and marks the mockup as version 1,
        // so that the next open has something to upgrade.
        raw.exec(
            "UPDATE mockups SET schema_version=1, "
            "document_json=replace(document_json,'\"mode\":\"absolute\"',"
            "'\"mode\":\"row\"')");
        raw.exec(
            "INSERT INTO mockups(id,name,document_json,created_at,updated_at) VALUES('bad','x','[',1,1)");
    }
    test::Handle reopened(path_);
    ASSERT_TRUE(reopened) << vermilux_last_error();
    // id='bad' is 0 for the seeded mockup and 1 for the bad one, so the upgraded row comes first.
    // The bad one stays at 1.
    EXPECT_EQ(test::RawDb(path_).column_list("SELECT schema_version FROM mockups ORDER BY id='bad'"), "2,1");
    const json::Value upgraded =
        json::parse_text(test::execute(reopened.get(), R"({"op":"mockup.get","payload":{"mockup_id":)" +
                                                           second["mockup"]["id"].dump() + "}}"));
    // The upgrade sets the root back to absolute, while its first child keeps row.
    EXPECT_EQ(upgraded["data"]["root"]["layout"]["mode"], "absolute");
    EXPECT_EQ(upgraded["data"]["root"]["children"][0]["layout"]["mode"], "row");
}

}  // namespace
}  // namespace vx
