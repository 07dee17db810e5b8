// A key repeated inside a prompt-project document: a request keeps its last
// occurrence at every record level, the stored text refuses it with its
// position. The same document text goes both ways.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "support/json_requests.h"

namespace vx::test {
namespace {

using Json = nlohmann::json;

// Sends documents with repeated keys through the core and compares the replies as parsed JSON.
// with_document splices the text into a request, while stored_failure writes the same text into
// the prompt_projects table over a connection of its own and then asks the core to read it. Both
// work on raw text because a Json object holds one value per key, so a repeat would be gone before
// the core saw it. Two of the tests run tables of cases, and handle_ and path_ come from the base
// class.
class PromptProjectRepeatedKeys : public JsonRequests {
protected:
    // The reply to an op whose payload is {"document": <document text>}.
    Json with_document(const std::string& op, const std::string& document) {
        // The document goes in unquoted and unescaped, so it must be a JSON value itself; the two
        // closing braces end the payload and the request. A refusal comes back as an ordinary Json
        // for the caller to inspect.
        return Json::parse(
            execute(handle_.get(), R"({"op":")" + op + R"(","payload":{"document":)" + document + "}}"));
    }

    // The error of promptproject.get once the stored text is `document`.
    Json stored_failure(const std::string& document) {
        // One row is enough for a whole table of cases: the first call creates it and later calls
        // only overwrite its text. The create has to come first because the UPDATE below changes
        // existing rows and inserts none.
        if (id_.empty()) id_ = data("promptproject.create", Json::object())["id"].get<std::string>();
        RawDb db(path_);
        std::string quoted;
        // Doubles each apostrophe, since the text goes inside a single-quoted SQL literal: it's
        // would become it''s. Double quotes need no change there, so JSON text without apostrophes
        // passes as it is.
        for (char c : document)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        // There is no WHERE, so every row of the table gets this text. With several prompt
        // projects in one test, all of them would end up with the same document.
        db.exec("UPDATE prompt_projects SET document_json = '" + quoted + "'");
        return failure("promptproject.get", {{"prompt_project_id", id_}});
    }

    // Empty until the first stored_failure call. GoogleTest builds a new fixture for each test, so
    // the id does not carry over from one test to another.
    std::string id_;
};

// For a new case, count the characters up to the closing quote of the second key: in
// {"name":"a","name":"b"} that key fills columns 13 to 18, so the message says column 18.
// Statement is the exception, as noted at its case.
TEST_F(PromptProjectRepeatedKeys, LastInARequestRefusedInStoredText) {
    const struct {
        // Only labels the trace printed with a failure; no check depends on it.
        const char* level;
        const char* document;
        const char* pointer;  // into the read document
        // JSON text, parsed before the comparison, so a string needs its inner quotes. Json
        // compares an integer and a real by value, so the 2.0 of DiagramNode would also match a
        // plain 2. Where the last value is [], the earlier list was not empty, which shows that
        // lists are replaced and not joined.
        const char* last;     // what the payload reads there
        const char* stored;   // the stored text's message, after the prefix
    } cases[] = {
        {"PromptProject", R"({"name":"a","name":"b"})", "/name", R"("b")",
         "duplicate field `name` at line 1 column 18"},
        {"Identity", R"({"identity":{"vision":"a","vision":"b"}})", "/identity/vision", R"("b")",
         "duplicate field `vision` at line 1 column 34"},
        {"Requirement", R"({"requirements":[{"title":"a","title":"b"}]})", "/requirements/0/title", R"("b")",
         "duplicate field `title` at line 1 column 37"},
        {"ContextDoc", R"({"contexts":[{"summary":"a","summary":"b"}]})", "/contexts/0/summary", R"("b")",
         "duplicate field `summary` at line 1 column 37"},
        {"Architecture", R"({"architecture":{"dependencies":["a"],"dependencies":["b"]}})",
         "/architecture/dependencies", R"(["b"])", "duplicate field `dependencies` at line 1 column 52"},
        {"TechDecision", R"({"decisions":[{"choice":"a","choice":"b"}]})", "/decisions/0/choice", R"("b")",
         "duplicate field `choice` at line 1 column 36"},
        {"DataModel", R"({"data_model":{"entities":[{"name":"a"}],"entities":[]}})", "/data_model/entities",
         R"([])", "duplicate field `entities` at line 1 column 51"},
        {"Entity", R"({"data_model":{"entities":[{"name":"a","name":"b"}]}})", "/data_model/entities/0/name",
         R"("b")", "duplicate field `name` at line 1 column 45"},
        {"Field", R"({"data_model":{"entities":[{"fields":[{"nullable":true,"nullable":false}]}]}})",
         "/data_model/entities/0/fields/0/nullable", R"(false)",
         "duplicate field `nullable` at line 1 column 65"},
        {"Relation", R"({"data_model":{"relations":[{"id":"r1","id":"r2"}]}})", "/data_model/relations/0/id",
         R"("r2")", "duplicate field `id` at line 1 column 43"},
        {"Process", R"({"processes":[{"trigger":"a","trigger":"b"}]})", "/processes/0/trigger", R"("b")",
         "duplicate field `trigger` at line 1 column 38"},
        {"Program", R"({"processes":[{"pseudocode":{"statements":[{"op":"finalizar"}],"statements":[]}}]})",
         "/processes/0/pseudocode/statements", R"([])", "duplicate field `statements` at line 1 column 75"},
        // A statement is read once its object is buffered: the position is its end.
        {"Statement",
         R"({"processes":[{"pseudocode":{"statements":[{"op":"asignar","variable":"a","variable":"b","expression":"1"}]}}]})",
         "/processes/0/pseudocode/statements/0/variable", R"("b")",
         "duplicate field `variable` at line 1 column 106"},
        {"Diagram", R"({"diagrams":[{"title":"a","title":"b"}]})", "/diagrams/0/title", R"("b")",
         "duplicate field `title` at line 1 column 33"},
        {"DiagramNode", R"({"diagrams":[{"nodes":[{"x":1,"x":2}]}]})", "/diagrams/0/nodes/0/x", R"(2.0)",
         "duplicate field `x` at line 1 column 33"},
        {"DiagramEdge", R"({"diagrams":[{"edges":[{"dashed":true,"dashed":false}]}]})",
         "/diagrams/0/edges/0/dashed", R"(false)", "duplicate field `dashed` at line 1 column 46"},
        {"VisualDesign", R"({"visual":{"style":"a","style":"b"}})", "/visual/style", R"("b")",
         "duplicate field `style` at line 1 column 30"},
        {"PaletteColor", R"({"visual":{"palette":[{"hex":"#000000","hex":"#FFFFFF"}]}})",
         "/visual/palette/0/hex", R"("#FFFFFF")", "duplicate field `hex` at line 1 column 44"},
        {"MockupRef", R"({"mockups":[{"screen":"a","screen":"b"}]})", "/mockups/0/screen", R"("b")",
         "duplicate field `screen` at line 1 column 34"},
        {"SkillNeed", R"({"skills":[{"when":"a","when":"b"}]})", "/skills/0/when", R"("b")",
         "duplicate field `when` at line 1 column 29"},
        {"Testing", R"({"testing":{"strategy":"a","strategy":"b"}})", "/testing/strategy", R"("b")",
         "duplicate field `strategy` at line 1 column 37"},
        {"TestLevel", R"({"testing":{"levels":[{"scope":"a","scope":"b"}]}})", "/testing/levels/0/scope",
         R"("b")", "duplicate field `scope` at line 1 column 42"},
        {"TestCase", R"({"testing":{"cases":[{"then":"a","then":"b"}]}})", "/testing/cases/0/then", R"("b")",
         "duplicate field `then` at line 1 column 39"},
        {"Deliverable", R"({"deliverables":[{"format":"a","format":"b"}]})", "/deliverables/0/format",
         R"("b")", "duplicate field `format` at line 1 column 39"},
        {"AgentInstructions", R"({"instructions":{"autonomy":"a","autonomy":"b"}})", "/instructions/autonomy",
         R"("b")", "duplicate field `autonomy` at line 1 column 42"},
        {"Note", R"({"notes":[{"created_at":1,"created_at":2}]})", "/notes/0/created_at", R"(2)",
         "duplicate field `created_at` at line 1 column 38"},
        {"BuildTask", R"({"tasks":[{"status":"a","status":"b"}]})", "/tasks/0/status", R"("b")",
         "duplicate field `status` at line 1 column 32"},
        {"Component", R"({"components":[{"layer":"a","layer":"b"}]})", "/components/0/layer", R"("b")",
         "duplicate field `layer` at line 1 column 35"},
        {"ApiSpec", R"({"components":[{"apis":[{"path":"/a","path":"/b"}]}]})", "/components/0/apis/0/path",
         R"("/b")", "duplicate field `path` at line 1 column 43"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.document);
        const Json reply = with_document("promptproject.import_document", c.document);
        // Stops the whole test at the first refused request, because the next check reads data,
        // and at() throws when the pointer leads nowhere.
        ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump();
        EXPECT_EQ(reply["data"]["document"].at(Json::json_pointer(c.pointer)), Json::parse(c.last));
        // Compares the whole error object, so an extra member fails the case just as a different
        // code or text does.
        EXPECT_EQ(stored_failure(c.document),
                  (Json{{"code", "invalid_argument"},
                        {"message", std::string("invalid promptproject document: ") + c.stored}}));
    }
}

// A reader that checked the type of each value as it met it would reject the first document, and
// one that kept the first value would accept the second.
TEST_F(PromptProjectRepeatedKeys, OnlyTheLastValueIsRead) {
    // An earlier faulty value is gone; a later faulty one fails the payload.
    EXPECT_EQ(with_document("promptproject.import_document",
                            R"({"name":1,"name":"b"})")["data"]["document"]["name"],
              "b");
    // No line or column follows the message here, unlike the errors from stored text in the test
    // above.
    EXPECT_EQ(with_document("promptproject.import_document", R"({"name":"a","name":1})")["error"]["message"],
              "invalid promptproject document: invalid type: integer `1`, expected a string");
    // A document merged with a proposal reads the same; the proposal itself
    // still refuses a key given twice.
    const std::string apply =
        R"({"op":"promptproject.apply_proposal","payload":{"document":{"name":"a","name":"b"},)";
    // apply ends inside the payload, after the document and its comma, so each request adds the
    // proposal and then closes payload and request. Here the proposal is valid, which leaves the
    // document as the only place with a repeated key.
    const Json applied = Json::parse(
        execute(handle_.get(), apply + R"("proposal":{"module":"notes","items":[{"text":"t"}]}}})"));
    ASSERT_TRUE(applied["ok"].get<bool>()) << applied.dump();
    EXPECT_EQ(applied["data"]["document"]["name"], "b");
    // The same document again, so the refusal can only come from the repeated module. The prefix
    // names the proposal and not the document, which tells the two readings apart.
    EXPECT_EQ(Json::parse(
                  execute(handle_.get(),
                          apply + R"("proposal":{"module":"notes","module":"notes"}}})"))["error"]["message"],
              "invalid proposal: duplicate field `module`");
}

// A request whose document is read straight from its text answers as the
// generic reading of the whole request would: a later op, payload or document
// replaces the earlier one, a member nobody reads still counts against the
// nesting limit and the escape rules, a long list anywhere in the document is
// refused, and the payload's other members keep their repeated keys on record.
TEST_F(PromptProjectRepeatedKeys, DocumentRequestsReadAsAnyRequest) {
    // One requirement linked to an entity that the document declares nowhere else. The cases
    // expect the entity as node 0, the requirement as node 1, and an edge from requirement:FR-1 to
    // entity:Cliente, so the edge names the requirement by its code and not by the id r1.
    const std::string doc =
        R"({"name":"Tienda","requirements":[{"id":"r1","code":"FR-1","title":"Uno","links":["entity:Cliente"]}]})";
    // An open prefix: each case supplies the payload value and the brace that ends the request. It
    // is 38 characters long, and the columns in the expected messages depend on that.
    const std::string graph = R"({"op":"promptproject.graph","payload":)";
    // 121 arrays, one inside another. Request, payload and document add three levels, so three
    // more brackets make 127, which is accepted, and four make 128, which is refused. The first
    // bracket of extra is in column 60, so the 125th, which opens level 128, is in column 184.
    const std::string deep = std::string(121, '[') + std::string(121, ']');
    // One item plus the 100000 added by the loop gives 100001, one above the limit quoted in the
    // expected message.
    std::string long_list = "0";
    for (int i = 0; i < 100000; ++i)
        long_list += ",0";
    const struct {
        std::string request;
        const char* pointer;  // into the reply
        // JSON text, as in the first table. The list-limit case uses the delimiter x because its
        // message ends in a parenthesis followed by a quote, which would close a plain raw literal
        // too early.
        const char* expected;
    } cases[] = {
        {graph + R"({"document":)" + doc + "}}", "/data/edges/0/to", R"("entity:Cliente")"},
        {R"({"payload":{"document":)" + doc + R"(},"op":"promptproject.graph"})", "/data/nodes/1/label",
         R"("Uno")"},
        {graph + R"({"document":)" + doc + R"(},"op":"promptproject.seed_tasks"})", "/data/tasks/0/id",
         R"("t-00-cimientos")"},
        {graph + R"({"document":)" + doc + R"(,"document":{"name":"Otra"}}})", "/data/nodes", "[]"},
        {graph + R"({"document":{"name":"Otra"}},"payload":{"document":)" + doc + "}}", "/data/nodes/0/id",
         R"("entity:Cliente")"},
        {R"({"op":"promptproject.\u0067raph","payload":{"document":)" + doc + "}}", "/data/edges/0/from",
         R"("requirement:FR-1")"},
        {graph + R"({"document":{"extra":[[[)" + deep + "]]]}}}", "/data/nodes", "[]"},
        {graph + R"({"document":{"extra":[[[[)" + deep + "]]]]}}}", "/error/message",
         R"("JSON de solicitud inválido: recursion limit exceeded at line 1 column 184")"},
        {graph + R"({"document":{"name":"x","extra":"\udc00"}}})", "/error/message",
         R"("JSON de solicitud inválido: lone leading surrogate in hex escape at line 1 column 77")"},
        {graph + R"({"document":{"extra":[)" + long_list + "]}}}", "/error/message",
         R"x("invalid promptproject document: a list holds 100001 items (at most 100000)")x"},
        {graph + R"({"document":null}})", "/error/message",
         R"("invalid promptproject document: invalid type: null, expected struct PromptProject")"},
        {R"({"op":"promptproject.impact","payload":{"document":)" + doc +
             R"(,"x":{"a":1,"a":2},"target":" entity:Cliente "}})",
         "/data/affected/0/via", R"("entity:Cliente")"},
        {R"({"op":"promptproject.apply_proposal","payload":{"document":)" + doc +
             R"(,"proposal":{"module":"notes","module":"notes"}}})",
         "/error/message", R"("invalid proposal: duplicate field `module`")"},
    };
    for (const auto& c : cases) {
        // The start is enough to recognise a case; the long-list request runs to more than 200000
        // characters and would flood the output.
        SCOPED_TRACE(c.request.substr(0, 200));
        const Json reply = Json::parse(execute(handle_.get(), c.request));
        // value() gives null when the pointer leads nowhere, so a reply of the wrong shape fails
        // this one case, with the reply printed, and the loop goes on. No expected value is null,
        // so a missing member cannot pass by accident.
        EXPECT_EQ(reply.value(Json::json_pointer(c.pointer), Json()), Json::parse(c.expected))
            << reply.dump();
    }
}

}  // namespace
}  // namespace vx::test
