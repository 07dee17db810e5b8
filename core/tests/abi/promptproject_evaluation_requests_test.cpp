// promptproject.evaluate, graph and impact through the C interface: the reply
// text as the app reads it, and the payload errors.
#include <gtest/gtest.h>

#include <string>

#include "support/core_client.h"

namespace vx::test {
namespace {

// Sends raw JSON requests through the C interface and compares the replies as text, so key order,
// number format and the Spanish wording are pinned along with the values. The document under
// examination travels whole inside the request, and each test has its own database in a temporary
// directory. The long evaluation reply is checked by fragments, while the graph, impact and error
// replies are compared in full.
class PromptProjectEvaluationRequests : public ::testing::Test {
protected:
    std::string call(const std::string& request) { return execute(handle_.get(), request); }

    // Must stay declared before handle_: members are built in order and destroyed in reverse, so
    // the directory exists when the database opens and outlasts the handle.
    TempDir dir_;
    Handle handle_{dir_.file("core.db")};
};

TEST_F(PromptProjectEvaluationRequests, ReportAsTheAppReadsIt) {
    // A small document lacking only a vision and a visual guide: the reply keys
    // are sorted and the severities written by name.
    const std::string reply = call(R"({"op":"promptproject.evaluate","payload":{"document":{
        "name":"Tienda","identity":{"problem":"p","users":["u"],"scope":["s"],"out_of_scope":["o"],
        "success_metrics":["m"]},
        "requirements":[{"id":"r-1","code":"FR-1","kind":"use_case","statement":"s","status":"approved",
                         "acceptance":["a"]}],
        "architecture":{"platform":"cli","language":"C","style":"capas","database":"SQLite"},
        "decisions":[{"id":"d","topic":"t","choice":"c","rationale":"r","status":"accepted"}],
        "data_model":{"entities":[{"id":"e","name":"E","fields":[{"key":"primary"}]}]},"processes":[{"id":"p","pseudocode":{"statements":[{"op":"finalizar"}]},
        "errors":["e"]}],"diagrams":[{"id":"g","nodes":[{"id":"n"}]}],"skills":[{"id":"s","purpose":"p"}],
        "testing":{"strategy":"s","cases":[{"id":"c","requirement":"FR-1"}],"definition_of_done":["d"]},
        "deliverables":[{}],"instructions":{"must_read_order":["PROMPTPROJECT.md"],"workflow":["w"],"forbidden":["f"]},
        "tasks":[{"id":"t","acceptance":["a"],"links":["process:p"]}]}}})");
    // The fragment runs from the opening bracket to the closing one, so a third finding or a
    // different order would make the search fail.
    const std::string findings =
        R"([{"area":"identidad","code":"identity.vision.missing","message":"Falta la visión del producto.",)"
        R"("severity":"recommendation","suggestion":"Una frase sobre el estado deseado a medio plazo.","target":""},)"
        R"({"area":"diseno","code":"visual.empty","message":"No hay guía visual.","severity":"recommendation",)"
        R"("suggestion":"Paleta, tipografía y estilo son parte del contrato visual.","target":""}])";
    // The 2 matches the two findings above; severities with no finding are still written, as 0.
    EXPECT_NE(
        reply.find(R"("counts":{"critical":0,"inconsistency":0,"missing":0,"optional":0,"recommendation":2,)"
                   R"("warning":0})"),
        std::string::npos)
        << reply;
    EXPECT_NE(reply.find(R"("findings":)" + findings), std::string::npos) << reply;
    EXPECT_NE(reply.find(R"("areas":[{"area":"identidad","note":"problema, visión, usuarios, alcance e )"
                         R"(indicadores","score":80},)"),
              std::string::npos)
        << reply;
    EXPECT_NE(reply.find(R"("summary":"0 crítico(s), 0 inconsistencia(s), 0 faltante(s), 0 advertencia(s), )"
                         R"(2 recomendación(es). Puntuación 69 / 100.")"),
              std::string::npos)
        << reply;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(reply.rfind(R"({"data":{"areas":)", 0), 0u) << reply;
}

TEST_F(PromptProjectEvaluationRequests, GraphAndImpactReplies) {
    EXPECT_EQ(call(R"({"op":"promptproject.graph","payload":{"document":{}}})"),
              R"({"data":{"edges":[],"nodes":[]},"ok":true})");
    // Task b is named only in depends_on, yet it gets a node, labelled with its own id. Task a
    // exists but has no title, so its label is empty and the reason shows «».
    EXPECT_EQ(
        call(
            R"({"op":"promptproject.graph","payload":{"document":{"tasks":[{"id":"a","depends_on":["b"]}]}}})"),
        R"({"data":{"edges":[{"from":"task:a","kind":"depends-on","reason":"«» depende de «b»","to":"task:b"}],)"
        R"("nodes":[{"id":"task:a","kind":"task","label":""},{"id":"task:b","kind":"task","label":"b"}]},)"
        R"("ok":true})");
    // Impact runs against the edge direction: a depends on b, so a change to b reaches a at depth
    // 1, via b. The blanks around the target are trimmed, and b counts as known although no task
    // entry declares it.
    EXPECT_EQ(
        call(R"({"op":"promptproject.impact","payload":{"target":" task:b ",
                     "document":{"tasks":[{"id":"a","title":"A","depends_on":["b"]}]}}})"),
        R"({"data":{"affected":[{"depth":1,"id":"task:a","kind":"task","label":"A",)"
        R"("reason":"«A» depende de «b»","via":"task:b"}],"count":1,"known":true,"target":"task:b"},"ok":true})");
}

TEST_F(PromptProjectEvaluationRequests, PayloadErrors) {
    struct Case {
        const char* request;
        const char* reply;
    };
    // Each row has a single fault, so the expected message doesn't depend on the order of the
    // checks. A numeric target gets the same answer as an absent one, and for the array document
    // the message complains about its element 1, not about the array.
    const Case cases[] = {
        {R"({"op":"promptproject.evaluate","payload":{}})",
         R"({"error":{"code":"invalid_argument","message":"Falta el campo 'document'"},"ok":false})"},
        {R"({"op":"promptproject.graph","payload":{"document":[1]}})",
         R"({"error":{"code":"invalid_argument","message":"invalid promptproject document: invalid type: )"
         R"(integer `1`, expected a string"},"ok":false})"},
        {R"({"op":"promptproject.impact","payload":{"document":{}}})",
         R"({"error":{"code":"invalid_argument","message":"Missing required field 'target'"},"ok":false})"},
        {R"({"op":"promptproject.impact","payload":{"document":{},"target":5}})",
         R"({"error":{"code":"invalid_argument","message":"Missing required field 'target'"},"ok":false})"},
        {R"({"op":"promptproject.impact","payload":{"target":"task:a"}})",
         R"({"error":{"code":"invalid_argument","message":"Falta el campo 'document'"},"ok":false})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(c.request), c.reply) << c.request;
}

}  // namespace
}  // namespace vx::test
