// The export package: its files and order, the presence rules, the stems of
// the per-item folders, and the op with the stored mockups of the project.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "domain/promptproject/promptproject_evaluation.h"
#include "domain/promptproject/promptproject_export.h"
#include "domain/promptproject/promptproject_export_text.h"
#include "json/json.h"
#include "promptproject/export_golden.h"
#include "support/store_fixture.h"

namespace vx {
namespace {

// Goes through the value reader, so members the text leaves out keep their defaults and a test
// names just the fields it is about.
PromptProject package_document_from(const std::string& text) {
    return read_prompt_project_value(json::parse_text(text));
}

// The order matters: documents add their files between the first three entries and the last three,
// and the presence test splits this list at index 3.
const std::vector<std::string> kSmallestPackage = {
    "PROMPTPROJECT.md",
    "README.md",
    "plan.vermilux.json",
    "09-instrucciones/agente.md",
    "09-instrucciones/plan-implementacion.md",
    "09-instrucciones/checklist.md",
};

TEST(ExportPackage, EmptyDocumentGivesTheSixFiles) {
    // The paths are compared as a list because the golden check collects them into sets and would
    // not notice a changed order.
    const std::vector<ExportFile> files = build_export_package(PromptProject{}, {});
    EXPECT_EQ(test::paths_of(files), kSmallestPackage);
    test::expect_golden_package(files, "empty");
}

// The files a document adds to the six that are always there, in order.
TEST(ExportPackage, PresenceUsesRawLengths) {
    // Each row pairs a document with the files it adds. Length is what counts, so a description of
    // one space or a constraints list holding one empty string is enough. Rows with an empty list
    // hold fields that do not bring a file in by themselves, such as coverage_expected or a mockup
    // listed in the document. Requirement kinds match by exact case: "Non_Functional" is no known
    // kind and lands in requerimientos-funcionales.md.
    const struct {
        const char* document;
        std::vector<std::string> added;
    } cases[] = {
        {R"({"identity":{"description":" "}})", {"01-requerimientos/vision.md"}},
        {R"({"identity":{"specific_goals":["a"],"use_cases":["b"],"success_metrics":["c"]}})", {}},
        {R"({"identity":{"users":["a"],"constraints":[""]}})",
         {"01-requerimientos/vision.md", "01-requerimientos/alcance.md"}},
        {R"({"requirements":[{"kind":"Non_Functional"}]})",
         {"01-requerimientos/requerimientos-funcionales.md"}},
        {R"({"requirements":[{"kind":"business_rule","acceptance":[""]},{"kind":"non_functional"}]})",
         {"01-requerimientos/requerimientos-no-funcionales.md", "01-requerimientos/reglas-negocio.md",
          "01-requerimientos/criterios-aceptacion.md"}},
        {R"({"architecture":{"framework":"axum","database":"pg"}})", {}},
        {R"({"architecture":{"style":"capas"},"decisions":[{}]})",
         {"02-arquitectura/arquitectura.md", "02-arquitectura/decisiones-tecnologicas.md"}},
        {R"({"architecture":{"deploy_strategy":"x"}})",
         {"08-entornos/desarrollo.md", "08-entornos/despliegue.md"}},
        {R"({"architecture":{"dependencies":[""],"infrastructure":"k8s","hosting":"aws"}})",
         {"08-entornos/desarrollo.md", "08-entornos/dependencias.md"}},
        {R"({"architecture":{"infrastructure":"k8s","hosting":"aws","external_services":["a"]}})", {}},
        {R"({"data_model":{"relations":[{}],"seed_data":["a"],"migrations":["b"]}})", {}},
        {R"({"data_model":{"entities":[{}]}})",
         {"03-datos/modelo-datos.md", "03-datos/entidad-relacion.svg", "03-datos/esquema.sql"}},
        {R"({"visual":{"typography":["a"],"navigation":"n"},"mockups":[{"name":"Inicio"}]})", {}},
        {R"({"visual":{"palette":[{}]}})", {"04-diseno/guia-visual.md"}},
        {R"({"skills":[{}],"contexts":[{"title":"Mercado"}]})",
         {"05-skills/skills.md", "06-contextos/referencias/mercado.md"}},
        {R"({"testing":{"coverage_expected":"80"}})", {}},
        {R"({"testing":{"levels":[{}],"cases":[{}],"definition_of_done":[" "]}})",
         {"07-testing/estrategia.md", "07-testing/casos-prueba.md", "07-testing/aceptacion.md"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        // Rebuilds the full list as three fixed files, the added ones, then three fixed files. For
        // the first row that makes seven paths, with vision.md at index 3.
        std::vector<std::string> expected(kSmallestPackage.begin(), kSmallestPackage.begin() + 3);
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        expected.insert(expected.end(), kSmallestPackage.begin() + 3, kSmallestPackage.end());
        EXPECT_EQ(test::paths_of(build_export_package(package_document_from(c.document), {})), expected);
    }
}

TEST(ExportPackage, StemsAreUniquePerFolder) {
    // "Login" and "login" fold to the same stem, so the second becomes login-2, and an empty name
    // becomes sin-nombre. Processes, diagrams and contexts count apart from each other: each
    // folder has its own plain login. The platform field is there to bring in arquitectura.md,
    // whose content is checked below.
    const PromptProject document =
        package_document_from(R"({"processes":[{"name":"Login"},{"name":"login"},{"name":""}],)"
                              R"("diagrams":[{"title":"Login"},{"title":"Flujo"},{"title":"Flujo"}],)"
                              R"("contexts":[{"title":"Login"}],"architecture":{"platform":"web"}})");
    const std::vector<ExportFile> files = build_export_package(document, {});
    const std::vector<std::string> expected = {
        "PROMPTPROJECT.md",
        "README.md",
        "plan.vermilux.json",
        "02-arquitectura/arquitectura.md",
        "02-arquitectura/pseudocodigo/login.md",
        "02-arquitectura/pseudocodigo/login-2.md",
        "02-arquitectura/pseudocodigo/sin-nombre.md",
        "02-arquitectura/diagramas/login.svg",
        "02-arquitectura/diagramas/flujo.svg",
        "02-arquitectura/diagramas/flujo-2.svg",
        "06-contextos/referencias/login.md",
        "09-instrucciones/agente.md",
        "09-instrucciones/plan-implementacion.md",
        "09-instrucciones/checklist.md",
    };
    // With the three fixed files in front, arquitectura.md stands at index 3. The index used below
    // depends on this order.
    EXPECT_EQ(test::paths_of(files), expected);
    // The architecture document names each drawing by the file it is stored under.
    EXPECT_NE(files[3].content.find("- **Flujo** (``): `02-arquitectura/diagramas/flujo-2.svg`\n\n"),
              std::string::npos);
}

TEST(ExportText, DisplayNameAndBullets) {
    // The identity name is only a space and U+2003, which the JSON parser decodes from its escape.
    // Trimming takes Unicode spaces too, so nothing is left and the document's own name is used,
    // itself trimmed.
    EXPECT_EQ(
        project_display_name(package_document_from(R"({"identity":{"name":" \u2003"},"name":" Tienda "})")),
        "Tienda");
    // When both names hold text, the one in the identity wins.
    EXPECT_EQ(
        project_display_name(package_document_from(R"({"identity":{"name":" Ñandú "},"name":"Tienda"})")),
        "Ñandú");
    EXPECT_EQ(project_display_name(PromptProject{}), "Proyecto sin nombre");
    EXPECT_EQ(markdown_bullets({}), "");
    // Blank items are dropped, and a list with nothing left gives an empty string rather than
    // empty bullets.
    EXPECT_EQ(markdown_bullets({" ", "\t"}), "");
    // Items are trimmed and each bullet ends its own line, the last one included.
    EXPECT_EQ(markdown_bullets({" a ", " ", "b"}), "- a\n- b\n");
}

TEST(ExportPackage, PlanFileIsThePrettyDocument) {
    PromptProject document;
    document.name = "Plan";
    std::string pretty;
    write_prompt_project_pretty(document, pretty);
    // The plan file is the pretty writer's text plus one final newline, nothing else.
    EXPECT_EQ(render_plan_file(document), pretty + "\n");
    // A coordinate that has no JSON form leaves the plan file empty, not the package.
    document.diagrams.push_back({});
    document.diagrams[0].nodes.push_back({});
    // JSON has no form for infinity, so this one value is enough to replace the whole document by
    // an empty object; no partly written text comes out.
    document.diagrams[0].nodes[0].x = std::numeric_limits<double>::infinity();
    EXPECT_EQ(render_plan_file(document), "{}\n");
}

// The read-order rule of the evaluation asks the package for its paths once,
// and the package asks the evaluation with the rule off: neither recurses.
int package_requests = 0;
// Stands in for export_package_paths as the path source of the evaluation and gives the same
// answer. The count sits outside the function so that the test can read it afterwards.
std::vector<std::string> counted_package_paths(const PromptProject& document) {
    ++package_requests;
    return export_package_paths(document);
}

TEST(ExportPackage, ReadOrderCheckUsesThePackagePaths) {
    // The entity brings in the 03-datos files, so "./03-datos/" is found despite its leading "./"
    // and closing slash, and "09-instrucciones" is found as a folder without a slash. That leaves
    // falta.md as the one entry that leads nowhere.
    const PromptProject document = package_document_from(
        R"({"instructions":{"must_read_order":["PROMPTPROJECT.md","./03-datos/","09-instrucciones","falta.md"]},)"
        R"("data_model":{"entities":[{"name":"E"}]}})");
    // The counter outlives a test run, so a repeated run in the same process would otherwise start
    // from the old count.
    package_requests = 0;
    const EvaluationReport report = evaluate_prompt_project(document, true, counted_package_paths);
    EXPECT_EQ(package_requests, 1);
    std::vector<std::string> missing;
    for (const Finding& finding : report.findings)
        if (finding.code == "instructions.readorder.missing_artifact") missing.push_back(finding.target);
    // The finding is counted here, and the entry behind it is named by the direct call below.
    EXPECT_EQ(missing.size(), 1u);
    EXPECT_EQ(
        missing_read_order_entries(document.instructions.must_read_order, export_package_paths(document)),
        std::vector<std::string>{"falta.md"});
}

// ---- the op ----

class ExportOp : public test::OpsTest {
protected:
    // Writes the row straight into the table, past the create op, so a test picks the ids and the
    // exact stored text. An empty project_id stands for a document without a project.
    void store_prompt_project(const std::string& id, const std::string& project_id,
                              const std::string& document_json) {
        db().execute(
            "INSERT INTO prompt_projects (id, project_id, name, document_json, created_at, updated_at) "
            "VALUES (?1, ?2, 'pp', ?3, 1, 1)",
            id, project_id, document_json);
    }
    // updated_at is a parameter because it decides the export order. The document text goes in
    // unread, which lets a test store one that does not parse.
    void store_mockup(const std::string& id, const std::string& project_id, const std::string& name,
                      std::int64_t updated_at, const std::string& document_json) {
        db().execute(
            "INSERT INTO mockups (id, project_id, blueprint_id, screen_node_id, name, schema_version, "
            "status, "
            "revision, document_json, created_at, updated_at) "
            "VALUES (?1, ?2, '', NULL, ?3, 2, 'approved', 4, ?4, 1718000000000, ?5)",
            id, project_id, name, document_json, updated_at);
    }
    // The name is pasted in twice without escaping, so it must hold no quote, backslash or control
    // character. The props list z before a and type_scale mixes 12 with 14.5, so the golden files
    // also hold how key order and number forms come out.
    static std::string mockup_document(const std::string& name) {
        return R"({"name":")" + name +
               R"(","viewport":{"width":1280,"height":800},"tokens":{"primary":"#1E88E5",)"
               R"("radius":8,"type_scale":[12,14.5]},"root":{"id":"root","kind":"screen","name":")" +
               name +
               R"(","layout":{"x":0,"y":0,"w":1280,"h":800},"props":{"z":1,"a":"b"},)"
               R"("children":[{"id":"t","kind":"text","name":"Titulo","text":{"value":"Hola"}}]}})";
    }
    // Returns the whole envelope, with ok and either data or error, so refusals can be checked as
    // well. The data helper used in other tests hands back the inner part directly.
    json::Value export_reply(const std::string& id) {
        return call("promptproject.export", {{"prompt_project_id", id}});
    }
};

TEST_F(ExportOp, FullFixtureMatchesItsGoldenTree) {
    // The fixture lies beside the golden folder "full", not inside it, so rewriting that folder
    // leaves it in place. It is read and written again before storing, so the row holds the
    // writer's compact form rather than the file's own layout.
    const PromptProject fixture = read_prompt_project_value(
        json::parse_text(test::read_file(test::export_fixture_path("full_document.json"))));
    store_prompt_project("pp-full", "proj-full", write_prompt_project_compact(fixture));
    // By updated_at the usable rows run 300, 100, 50. The first takes inicio, the second inicio-2,
    // and the third, named "Inicio 2", finds its own stem inicio-2 taken and becomes inicio-2-2.
    // Any other order would hand out other names.
    store_mockup("m-old", "proj-full", "Inicio", 100, mockup_document("Inicio"));
    store_mockup("m-new", "proj-full", "Inicio", 300, mockup_document("Inicio"));
    // A stored mockup that does not parse is skipped; the export still answers ok.
    store_mockup("m-broken", "proj-full", "Roto", 250, "{not a document");
    store_mockup("m-two", "proj-full", "Inicio 2", 50, mockup_document("Inicio 2"));
    // The newest row of all: if the project were not checked, it would stand first in the mockups
    // folder.
    store_mockup("m-other", "proj-other", "Ajeno", 400, mockup_document("Ajeno"));

    const json::Value reply = export_reply("pp-full");
    // Stops here on a refusal, since the data read below would not be there, and prints the reply.
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    std::vector<ExportFile> files;
    // Turns the reply back into records so that the same path and golden helpers serve both the
    // builder and the op.
    for (const json::Value& file : reply["data"]["files"])
        files.push_back({file["path"].get<std::string>(), file["content"].get<std::string>()});
    EXPECT_EQ(reply["data"]["count"], files.size());
    const std::vector<std::string> expected = {
        "PROMPTPROJECT.md",
        "README.md",
        "plan.vermilux.json",
        "01-requerimientos/vision.md",
        "01-requerimientos/alcance.md",
        "01-requerimientos/requerimientos-funcionales.md",
        "01-requerimientos/requerimientos-no-funcionales.md",
        "01-requerimientos/reglas-negocio.md",
        "01-requerimientos/criterios-aceptacion.md",
        "02-arquitectura/arquitectura.md",
        "02-arquitectura/decisiones-tecnologicas.md",
        "02-arquitectura/pseudocodigo/alta-de-pedido.md",
        "02-arquitectura/pseudocodigo/alta-de-pedido-2.md",
        "02-arquitectura/pseudocodigo/sin-nombre.md",
        "02-arquitectura/diagramas/flujo.svg",
        "02-arquitectura/diagramas/flujo-2.svg",
        "02-arquitectura/diagramas/sin-nombre.svg",
        "03-datos/modelo-datos.md",
        "03-datos/entidad-relacion.svg",
        "03-datos/esquema.sql",
        "04-diseno/guia-visual.md",
        // Newest first; the one that no longer loads and the other project's are left out.
        "04-diseno/mockups/inicio.json",
        "04-diseno/mockups/inicio-2.json",
        "04-diseno/mockups/inicio-2-2.json",
        "05-skills/skills.md",
        "06-contextos/referencias/mercado.md",
        "06-contextos/referencias/mercado-2.md",
        "06-contextos/referencias/sin-nombre.md",
        "07-testing/estrategia.md",
        "07-testing/casos-prueba.md",
        "07-testing/aceptacion.md",
        "08-entornos/desarrollo.md",
        "08-entornos/dependencias.md",
        "08-entornos/despliegue.md",
        "09-instrucciones/agente.md",
        "09-instrucciones/plan-implementacion.md",
        "09-instrucciones/checklist.md",
    };
    EXPECT_EQ(test::paths_of(files), expected);
    test::expect_golden_package(files, "full");
}

TEST_F(ExportOp, EmptyDocumentThroughTheOp) {
    const json::Value created = data("project.create", {{"name", "P"}});
    const std::string project_id = created["id"];
    const json::Value pp = data("promptproject.create", {{"project_id", project_id}});
    const json::Value reply = data("promptproject.export", {{"prompt_project_id", pp["id"]}});
    // The prompt project was created without a document, and the op still gives the six fixed
    // files, checklist.md last.
    EXPECT_EQ(reply["count"], 6);
    EXPECT_EQ(reply["files"].size(), 6u);
    EXPECT_EQ(reply["files"][5]["path"], "09-instrucciones/checklist.md");
}

TEST_F(ExportOp, NoProjectMeansNoMockups) {
    // The document and mockup m-1 both have an empty project_id. A plain match on that column
    // would pick m-1 up, so the count of 6 shows that an empty id is taken as no project at all.
    store_prompt_project("pp-loose", "", "{}");
    store_mockup("m-1", "", "Suelto", 10, mockup_document("Suelto"));
    store_mockup("m-2", "proj-a", "Ajeno", 20, mockup_document("Ajeno"));
    const json::Value reply = export_reply("pp-loose");
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(reply["data"]["count"], 6);
}

TEST_F(ExportOp, Refusals) {
    // The error is compared as a whole object, so an additional member would fail too. The unknown
    // id is repeated in the message.
    EXPECT_EQ(export_reply("nadie")["error"],
              (json::Value{{"code", "not_found"}, {"message", "PromptProject no encontrado: nadie"}}));
    // A number in the id field gets the same answer as a field that is not there.
    EXPECT_EQ(call("promptproject.export", {{"prompt_project_id", 5}})["error"]["message"],
              "Missing required field 'prompt_project_id'");
}

TEST_F(ExportOp, EvaluateOpChecksTheReadOrder) {
    // The op takes the document in its payload, with nothing stored. README.md is in each package,
    // but this document fills neither the architecture nor the visual folder, so two of the three
    // entries are missing and each gives its own finding.
    const json::Value report =
        data("promptproject.evaluate",
             {{"document",
               {{"instructions", {{"must_read_order", {"README.md", "02-arquitectura/", "04-diseno"}}}}}}});
    std::vector<std::string> missing;
    for (const json::Value& finding : report["findings"])
        if (finding["code"] == "instructions.readorder.missing_artifact")
            missing.push_back(finding["target"]);
    EXPECT_EQ(missing.size(), 2u) << report.dump();
}

}  // namespace
}  // namespace vx
