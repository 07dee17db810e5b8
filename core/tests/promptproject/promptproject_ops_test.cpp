// promptproject.import_document through the C interface, the reply records
// of the prompt-project ops, and the replies written from records.
#include <gtest/gtest.h>

#include <string>

#include "domain/ops/ops.h"
#include "domain/promptproject/promptproject.h"
#include "domain/promptproject/promptproject_replies.h"
#include "domain/store/storage.h"
#include "evaluation_fixture.h"
#include "json/json.h"
#include "support/core_client.h"

namespace {

namespace json = vx::json;

// Sends request text through a core handle and gets reply text back, so the envelope and its
// spelling are tested along with the document.
class ImportDocument : public ::testing::Test {
protected:
    // The payload is pasted in as raw JSON, so a case can send a payload that is not an object,
    // such as an empty array.
    std::string import(const std::string& payload) {
        return vx::test::execute(handle_.get(),
                                 R"({"op":"promptproject.import_document","payload":)" + payload + "}");
    }

    // Must be declared before the handle, which takes its file path from it. Members are destroyed
    // in reverse, so the handle closes before the folder object goes.
    vx::test::TempDir dir_;
    vx::test::Handle handle_{dir_.file("core.db")};
};

TEST_F(ImportDocument, EmptyDocumentComesBackWhole) {
    const std::string reply = import(R"({"document":{}})");
    const json::Value parsed = json::parse_text(reply);
    ASSERT_EQ(parsed["ok"], true) << reply;
    const json::Value& document = parsed["data"]["document"];
    // An empty document comes back with all 24 members written out at their defaults, and the
    // schema version stays 0 rather than being raised to a current one.
    EXPECT_EQ(document, vx::prompt_project_to_value(vx::PromptProject{}));
    EXPECT_EQ(document.size(), 24u);
    EXPECT_EQ(document["schema_version"], 0);
    // The first 51 characters show the key order at each level: data comes before ok, and
    // architecture and api_style sort first in their objects.
    EXPECT_EQ(reply.substr(0, 51), R"({"data":{"document":{"architecture":{"api_style":"")");
}

TEST_F(ImportDocument, ReadingRulesAndRefusals) {
    // Unknown members are dropped from the reply, while a negative revision is accepted and
    // returned unchanged.
    const json::Value kept =
        json::parse_text(import(R"({"document":{"unknown":[1],"name":"Plan","revision":-5}})"));
    EXPECT_FALSE(kept["data"]["document"].contains("unknown"));
    EXPECT_EQ(kept["data"]["document"]["name"], "Plan");
    EXPECT_EQ(kept["data"]["document"]["revision"], -5);

    // Messages are spelled as they stand inside the reply's JSON string, hence the backslashes
    // before quotes. A null document is a type error, but an absent one, or a payload that is an
    // array, is reported as a missing field. No positions appear, because the document is read
    // from an already parsed value.
    const struct {
        std::string payload;
        std::string message;
    } refusals[] = {
        {R"({"document":{"revision":"5"}})",
         R"(invalid promptproject document: invalid type: string \"5\", expected i64)"},
        {R"({"document":null})",
         "invalid promptproject document: invalid type: null, expected struct PromptProject"},
        {R"({"document":{"diagrams":[{"nodes":[{"x":"1"}]}]}})",
         R"(invalid promptproject document: invalid type: string \"1\", expected f64)"},
        {R"({})", "Falta el campo 'document'"},
        {R"([])", "Falta el campo 'document'"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.payload);
        EXPECT_EQ(import(r.payload),
                  R"({"error":{"code":"invalid_argument","message":")" + r.message + R"("},"ok":false})");
    }
}

TEST(PromptProjectReplies, RowsAndReportInReplyOrder) {
    // The numbers 1, 2 and 3 differ so that swapped members would show. The record's order is
    // schema version, revision, update time; the reply sorts its keys, so revision 2 comes before
    // schema_version 1.
    EXPECT_EQ(
        json::write_compact_sorted(vx::prompt_project_summaries_to_value({{"pp", "p", "Plan", 1, 2, 3}})),
        R"([{"id":"pp","name":"Plan","project_id":"p","revision":2,"schema_version":1,"updated_at":3}])");
    // Rows keep the order they were given in, here newest revision first; sorting applies to the
    // keys inside each row.
    EXPECT_EQ(
        json::write_compact_sorted(vx::prompt_project_versions_to_value({{2, 20, "b"}, {1, 10, "a"}})),
        R"([{"created_at":20,"revision":2,"summary":"b"},{"created_at":10,"revision":1,"summary":"a"}])");
    EXPECT_EQ(json::write_compact_sorted(vx::export_files_to_value({{"01/a.md", "# A"}})),
              R"([{"content":"# A","path":"01/a.md"}])");
    // No rows gives an empty array, not null.
    EXPECT_EQ(json::write_compact_sorted(vx::prompt_project_summaries_to_value({})), "[]");

    vx::EvaluationReport report;
    // A negative score is written through as it is, without being clamped to zero.
    report.score = -1;
    report.areas.push_back({"identidad", 40, "nota"});
    // The record's order is code, area, severity, message, suggestion, target, and the short
    // distinct texts show each one landing under its own key.
    report.findings.push_back(
        {"req.code", "requisitos", vx::FindingSeverity::Recommendation, "m", "s", "r-1"});
    report.counts.recommendation = 1;
    report.summary = "ok";
    // Severities with a count of zero are written too, so a reader of the reply finds all six
    // keys.
    EXPECT_EQ(
        json::write_compact_sorted(vx::evaluation_report_to_value(report)),
        R"({"areas":[{"area":"identidad","note":"nota","score":40}],)"
        R"("counts":{"critical":0,"inconsistency":0,"missing":0,"optional":0,"recommendation":1,"warning":0},)"
        R"("findings":[{"area":"requisitos","code":"req.code","message":"m","severity":"recommendation",)"
        R"("suggestion":"s","target":"r-1"}],"score":-1,"summary":"ok"})");

    // Joins the spelling of each severity into one string, so a single comparison covers them all.
    std::string severities;
    for (const auto severity :
         {vx::FindingSeverity::Critical, vx::FindingSeverity::Inconsistency, vx::FindingSeverity::Missing,
          vx::FindingSeverity::Warning, vx::FindingSeverity::Recommendation, vx::FindingSeverity::Optional})
        severities += json::to_value(severity).get<std::string>() + " ";
    EXPECT_EQ(severities, "critical inconsistency missing warning recommendation optional ");
}

// The ops answered from their records give the text their value handlers
// give: every member, in key order, numbers and escapes in the reply forms.
class TextReplies : public ::testing::Test {
protected:
    // Starts from the shared clean document and puts in values that two writers could easily spell
    // differently: a quote, a newline, a control character and a non-ASCII letter in the name, and
    // coordinates that are whole, very small and very large.
    TextReplies() {
        document_ = json::parse_text(vx::test::kCleanDocument);
        document_["name"] = "Tienda \"Uno\"\n\x01ñ";
        document_["diagrams"][0]["nodes"][0]["x"] = 60.0;
        document_["diagrams"][0]["nodes"][0]["y"] = 1e-7;
        document_["diagrams"][0]["nodes"][1]["x"] = -1e16;
        // Two boxes and a dependency between them, so components are derived.
        for (json::Value& node : document_["diagrams"][0]["nodes"])
            node["shape"] = "box";
        document_["diagrams"][0]["edges"][0]["kind"] = "dependency";
        project_id_ = vx::dispatch_op(storage_, "project.create", {{"name", "Tienda"}})["id"];
    }
    // Runs the op through the path that writes reply text directly into the string.
    std::string text_of(const char* op, const json::Value& payload) {
        std::string out;
        vx::dispatch_op_text(storage_, op, payload, out);
        return out;
    }
    // Runs the same op through its value handler and writes the result compactly with sorted keys,
    // which is the form the text path has to match byte for byte.
    std::string value_of(const char* op, const json::Value& payload) {
        return json::write_compact_sorted(vx::dispatch_op(storage_, op, payload));
    }

    // Declared first because opening the storage below needs its path; the storage is then closed
    // before this object is destroyed.
    vx::test::TempDir dir_;
    vx::Storage storage_ = vx::open_storage(dir_.file("core.db"));
    json::Value document_;
    std::string project_id_;
};

TEST_F(TextReplies, AnswerAsTheValueHandlers) {
    // A write stamps its own id and times, so its reply is held to the get
    // that follows it, which is held to its value handler below.
    const std::string created =
        text_of("promptproject.create", {{"project_id", project_id_}, {"document", document_}});
    const std::string id = json::parse_text(created)["id"];
    const json::Value by_id = {{"prompt_project_id", id}};
    // Each get has to follow its write at once, since the next write changes the stored document
    // and the earlier reply would no longer match.
    EXPECT_EQ(text_of("promptproject.get", by_id), created);
    const std::string saved =
        text_of("promptproject.save", {{"prompt_project_id", id}, {"document", document_}});
    EXPECT_EQ(text_of("promptproject.get", by_id), saved);
    const std::string restored =
        text_of("promptproject.restore", {{"prompt_project_id", id}, {"revision", 1}});
    EXPECT_EQ(text_of("promptproject.get", by_id), restored);
    // Guards the checks above: if saving left the reply as it was, they could pass with get
    // returning an old state.
    EXPECT_NE(created, saved);

    // Both paths run one after the other on the same storage, which works because these ops give
    // the same answer twice. A reply that stamped a new id or time could not be compared this way.
    const struct {
        const char* op;
        json::Value payload;
    } cases[] = {
        {"promptproject.import_document", {{"document", document_}}},
        {"promptproject.get", by_id},
        {"promptproject.export", by_id},
        {"promptproject.graph", {{"document", document_}}},
        // The first reaches most of the graph, the second nothing.
        {"promptproject.impact", {{"document", document_}, {"target", " entity:Pedido "}}},
        {"promptproject.impact", {{"document", document_}, {"target", "entity:\"Nada\"\n"}}},
        {"promptproject.seed_tasks", {{"document", document_}}},
        {"promptproject.derive_components", {{"document", document_}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        const std::string text = text_of(c.op, c.payload);
        EXPECT_EQ(text, value_of(c.op, c.payload));
    }
    // Makes sure the impact case above compares a real result: the reply must begin with an
    // affected entry at depth 1, not an empty list.
    EXPECT_EQ(text_of("promptproject.impact", {{"document", document_}, {"target", "entity:Pedido"}})
                  .find(R"({"affected":[{"depth":1,)"),
              0u);
    EXPECT_NE(text_of("promptproject.get", by_id).find(R"("name":"Tienda \"Uno\"\n\u0001ñ")"),
              std::string::npos);
}

}  // namespace
