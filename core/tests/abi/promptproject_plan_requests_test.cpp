// promptproject.context, seed_tasks, derive_components and from_project
// through the C interface.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "support/json_requests.h"

namespace vx::test {
namespace {

using Json = nlohmann::json;

// Checks the requests that turn a prompt project document, or a stored project, into planning
// material, comparing parsed JSON so that key order doesn't matter. The context, seeding and
// component requests get their document in the payload and only compute a reply. from_project
// instead reads the project, blueprint and mockups that the test stored beforehand, and writes a
// prompt project when the project has none. Those tests therefore create their records first,
// shift timestamps by SQL where the newest record matters, and count rows to see what was written.
class PlanRequests : public JsonRequests {
protected:
    // Counts straight from the database file, so that what was written is checked independently of
    // the replies.
    std::int64_t rows(const std::string& query) { return RawDb(path_).integer(query); }
    // Mockups made in one millisecond list in no fixed order; this one is newer.
    void sql_newest_mockup(const std::string& id) {
        sql("UPDATE mockups SET updated_at = updated_at + 100000 WHERE id = '" + id + "'");
    }
};

// The gaps are deliberate: r2 has no code, the third requirement has neither id nor code, e2 has
// no name and p2 is nameless. Entity e3 bears the requirement code FR-001 as its name, which sets
// up the clash that the target test resolves.
const char* const kContextDocument = R"({
  "identity":{"name":"Tienda","description":"d","problem":"p","vision":"v","users":["u"],"scope":["s"],
              "out_of_scope":["o"],"goals":["g"]},
  "architecture":{"platform":"web","language":"ts","framework":"f","style":"st","database":"pg","auth":"jwt",
                  "hosting":"h"},
  "requirements":[{"id":"r1","code":"FR-001","kind":"functional","title":"Alta","statement":"st","acceptance":["a"],
                   "status":"draft","priority":"must","links":["x"]},
                  {"id":"r2","title":"Sin código"},{"title":"Vacío"}],
  "contexts":[{"id":"c1","kind":"legal","title":"Ley","summary":"no"}],
  "decisions":[{"id":"d1","topic":"BD","choice":"pg","status":"accepted","rationale":"r"}],
  "data_model":{"entities":[{"id":"e1","name":"Cliente","fields":[{"name":"id","data_type":"uuid","key":"primary",
                                                                  "nullable":true}]},
                            {"id":"e2"},{"id":"e3","name":"FR-001"}]},
  "processes":[{"id":"p1","name":"Registrar","summary":"s","trigger":"t","errors":["e"],"links":["l"],
                "pseudocode":{"statements":[{"op":"mientras","condition":"c","body":[{"op":"finalizar"},
                  {"op":"finalizar"},{"op":"finalizar"},{"op":"finalizar"},{"op":"finalizar"}]}]}},
               {"id":"p2"}],
  "diagrams":[{"id":"g1","title":"Arq","kind":"architecture","nodes":[{"id":"a"},{"id":"b"},{"id":"c"}],
               "edges":[{"id":"x","from":"a","to":"b"},{"id":"y","from":"b","to":"c"}]}],
  "visual":{"style":"claro","palette":[{"name":"Primario","hex":"#fff","usage":"fondo"}]},
  "mockups":[{"mockup_id":"m1","name":"Inicio","screen":"p1"}],
  "skills":[{"id":"s1","name":"SQL"}],
  "testing":{"cases":[{"id":"t1","title":"Alta ok","requirement":"FR-001"}]},
  "deliverables":[{"id":"v1","title":"Manual"},{"id":"v2"}]})";

TEST_F(PlanRequests, ContextOfEachModule) {
    // Part of the reply for every module in the table. It is a selection: the document's goals and
    // hosting are left out.
    const Json digest = Json::parse(R"({
      "identity":{"description":"d","name":"Tienda","out_of_scope":["o"],"problem":"p","scope":["s"],"users":["u"],
                  "vision":"v"},
      "architecture":{"auth":"jwt","database":"pg","framework":"f","language":"ts","platform":"web","style":"st"}})");
    // The nameless entity e2 is dropped here, whereas the process name lists below keep an empty
    // string for p2.
    const char* const entity_names = R"(["Cliente","FR-001"])";
    // Codes and ids are both offered as references and blanks are skipped: r2 gives only its id,
    // and the third requirement gives nothing.
    const char* const codes = R"(["FR-001","r1","r2"])";
    // Each row holds what its module adds to the digest. For processes, statements counts the top
    // level only: Registrar has one loop with five statements inside and reports 1. The rows with
    // {} get the bare digest; among them "Visual" and "build" are not known modules, which shows
    // that names are case-sensitive and that an unknown one is not an error.
    const struct {
        const char* module;
        std::string members;
    } cases[] = {
        {"requirements", std::string(R"({"requirements":[
            {"acceptance":["a"],"code":"FR-001","kind":"functional","statement":"st","status":"draft","title":"Alta"},
            {"acceptance":[],"code":"","kind":"","statement":"","status":"","title":"Sin código"},
            {"acceptance":[],"code":"","kind":"","statement":"","status":"","title":"Vacío"}],
          "entities":)") + entity_names +
                             R"(,"processes":["Registrar",""]})"},
        {"contexts", R"({"existing_contexts":[{"kind":"legal","title":"Ley"}]})"},
        {"architecture", R"({"decisions":[{"choice":"pg","status":"accepted","topic":"BD"}]})"},
        {"data_model", std::string(R"({"entities":[
            {"fields":[{"data_type":"uuid","key":"primary","name":"id","references":""}],"name":"Cliente"},
            {"fields":[],"name":""},{"fields":[],"name":"FR-001"}],"database":"pg","requirement_codes":)") +
                           codes + "}"},
        {"processes", std::string(R"({"processes":[
            {"errors":["e"],"links":["l"],"name":"Registrar","statements":1,"summary":"s","trigger":"t"},
            {"errors":[],"links":[],"name":"","statements":0,"summary":"","trigger":""}],"entities":)") +
                          entity_names + R"(,"requirement_codes":)" + codes + "}"},
        {"diagrams",
         std::string(R"({"existing_diagrams":[{"edges":2,"kind":"architecture","nodes":3,"title":"Arq"}],
          "diagram_kinds":["architecture","components","process_flow","activity","sequence","navigation",
                           "entity_relation","infrastructure","auth_flow","business_process","integration"],
          "entities":)") +
             entity_names + R"(,"processes":["Registrar",""]})"},
        {"visual", R"({"palette":[{"hex":"#fff","name":"Primario","usage":"fondo"}],"mockups":["Inicio"]})"},
        {"skills", R"({"scope":["s"],"existing_skills":["SQL"]})"},
        {"testing", std::string(R"({"requirement_codes":)") + codes + R"(,"requirements":[
            {"acceptance":["a"],"code":"FR-001","title":"Alta"},{"acceptance":[],"code":"","title":"Sin código"},
            {"acceptance":[],"code":"","title":"Vacío"}],"existing_cases":[{"requirement":"FR-001","title":"Alta ok"}]})"},
        {"deliverables", R"({"existing":["Manual",""]})"},
        {"mockups", R"({"existing_mockups":[{"name":"Inicio","screen":"p1"}],"requirements":[
            {"code":"FR-001","title":"Alta"},{"code":"","title":"Sin código"},{"code":"","title":"Vacío"}],
          "visual_style":"claro","platform":"web"})"},
        {"identity", "{}"},
        {"instructions", "{}"},
        {"notes", "{}"},
        {"Visual", "{}"},
        {"build", "{}"},
    };
    // The list is the same whichever module was asked for, so a caller who sent an unknown name
    // can see the accepted ones.
    const Json known =
        Json::parse(R"(["identity","requirements","contexts","architecture","data_model","processes",
        "diagrams","visual","skills","testing","deliverables","instructions","notes","mockups"])");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const Json reply = data("promptproject.context",
                                {{"document", Json::parse(kContextDocument)}, {"module", c.module}});
        // update merges top-level keys only and would overwrite equal ones; no row uses identity
        // or architecture as a key, so the digest survives intact.
        Json expected = digest;
        expected.update(Json::parse(c.members));
        // The whole reply is compared, so an additional key fails the test just as a missing one
        // does.
        EXPECT_EQ(reply, (Json{{"module", c.module}, {"known_modules", known}, {"data", expected}}));
    }
    // An empty document still carries the eleven kinds and empty lists.
    const Json empty = data("promptproject.context", {{"document", Json::object()}, {"module", "visual"}});
    EXPECT_EQ(empty["data"]["palette"], Json::array());
    EXPECT_EQ(empty["data"]["mockups"], Json::array());
}

TEST_F(PlanRequests, ContextTarget) {
    const Json document = Json::parse(kContextDocument);
    // Uses the notes module because it adds nothing of its own, leaving the digest and, if found,
    // the target. The id is taken as Json so that a number or null can be sent too.
    const auto target = [&](const Json& id) {
        return data("promptproject.context",
                    {{"document", document}, {"module", "notes"}, {"target_id", id}})["data"];
    };
    // A requirement code wins over an entity name.
    const Json requirement = target("FR-001")["target"];
    // The target carries the full requirement, including the id, links and priority that the
    // requirements module leaves out.
    EXPECT_EQ(requirement,
              Json::parse(R"({"kind":"requirement","value":{"acceptance":["a"],"code":"FR-001","id":"r1",
        "kind":"functional","links":["x"],"priority":"must","statement":"st","status":"draft","title":"Alta"}})"));
    // Found by name rather than by its id e1. Members absent from the input, such as rules and
    // indexes, come back with their defaults.
    EXPECT_EQ(target("Cliente")["target"], Json::parse(R"({"kind":"entity","value":{"description":"",
        "fields":[{"constraints":[],"data_type":"uuid","default_value":"","key":"primary","name":"id","nullable":true,
                   "references":""}],"id":"e1","indexes":[],"name":"Cliente","rules":[]}})"));
    const Json process = target("p1")["target"];
    EXPECT_EQ(process["kind"], "process");
    EXPECT_EQ(process["value"]["id"], "p1");
    // The statements arrive in full here, not as the count that the processes module gives.
    EXPECT_EQ(process["value"]["pseudocode"]["statements"][0]["op"], "mientras");
    // A process is named by id only; a number counts as no target.
    EXPECT_FALSE(target("Registrar").contains("target"));
    // The request still succeeds; the target member is simply left out.
    EXPECT_FALSE(target(7).contains("target"));
    EXPECT_FALSE(target(nullptr).contains("target"));
    // An empty target names the first requirement with an empty code.
    EXPECT_EQ(target("")["target"]["value"]["id"], "r2");

    EXPECT_EQ(failure("promptproject.context", {{"module", "x"}})["message"], "Falta el campo 'document'");
    // A module of the wrong type is reported as missing, unlike an unknown name, which is
    // accepted.
    EXPECT_EQ(failure("promptproject.context", {{"document", Json::object()}, {"module", 1}})["message"],
              "Missing required field 'module'");
}

TEST_F(PlanRequests, SeedTasksOfAnEmptyDocument) {
    // Two fixed tasks frame any plan: the foundations first and the delivery last. With no process
    // between them the delivery depends on nothing, not even on t-00-cimientos.
    const Json expected = Json::parse(R"({"tasks":[
      {"acceptance":["El modelo de datos y el stack coinciden con la arquitectura declarada."],"components":[],
       "constraints":[],"depends_on":[],"description":"",
       "evidence":["Esquema de datos creado y verificado contra el modelo del plano."],"files":[],
       "id":"t-00-cimientos","instructions":[],"links":[],
       "objective":"Dejar el stack, la estructura y el modelo de datos listos para que el resto de tareas se apoyen en ellos.",
       "requirements":[],"status":"planned","tests":[],"title":"Cimientos: arquitectura y modelo de datos"},
      {"acceptance":[],"components":[],"constraints":[],"depends_on":[],"description":"",
       "evidence":["Informe de pruebas completo y entregables generados."],"files":[],"id":"t-99-entrega",
       "instructions":[],"links":[],
       "objective":"Ejecutar la estrategia de pruebas, cerrar las puertas de calidad y preparar los entregables.",
       "requirements":[],"status":"planned","tests":[],"title":"Validación global y entrega"}]})");
    EXPECT_EQ(data("promptproject.seed_tasks", {{"document", Json::object()}}), expected);
    // An empty document is a valid input, but the field itself has to be present.
    EXPECT_EQ(failure("promptproject.seed_tasks", Json::object())["message"], "Falta el campo 'document'");
}

TEST_F(PlanRequests, SeedTasksFromProcesses) {
    // Requirements reach p1 by two routes: r1 links the process itself, and r2 links the entity
    // Pedido, which p1 takes in and gives out. r3 must reach no process: its links are an empty
    // entity name, an entity no process uses, and "pedido", which differs from Pedido in case.
    const Json document = Json::parse(R"({
      "architecture":{"language":"C++","database":"SQLite","framework":"Qt"},
      "instructions":{"verification":["ctest"],"forbidden":["red"]},
      "data_model":{"entities":[{"name":"Pedido"},{"name":"Cliente"},{"name":""}]},
      "processes":[{"id":"p1","name":"Comprar","summary":"s","trigger":"clic","inputs":["Pedido","x"],"outputs":["Pedido"]},
                   {"id":"p2","name":"  ","trigger":" "}],
      "requirements":[{"id":"r1","code":"FR-001","links":["process:p1","mockup:m1"],"acceptance":["a1"]},
                      {"id":"r2","code":" ","links":["entity:Pedido","mockup:m1","mockup:"],"acceptance":["a2","a1"]},
                      {"id":"r3","code":"FR-003","links":["entity:","entity:Cliente","entity:pedido"]}],
      "testing":{"strategy":"e2e","definition_of_done":["verde"],
                 "cases":[{"id":"c1","requirement":"FR-001","then":"ok","title":"T1"},
                          {"id":"c2","requirement":"r2","then":" ","title":"T2"},{"id":"c3","requirement":"FR-003"}]},
      "deliverables":[{"id":"v1"}],
      "tasks":[{"id":"old"}]})");
    const Json tasks = data("promptproject.seed_tasks", {{"document", document}})["tasks"];
    // Foundations, one task for each of the two processes, and delivery. The document's own task
    // "old" is not carried over.
    ASSERT_EQ(tasks.size(), 4u);
    // The framework Qt is not mentioned, although the architecture declares it.
    EXPECT_EQ(tasks[0]["description"], "Lenguaje: C++ · Datos: SQLite");
    // The entity with the empty name gets no link.
    EXPECT_EQ(tasks[0]["links"], Json::parse(R"(["entity:Pedido","entity:Cliente"])"));
    // Verification steps become instructions and forbidden actions become constraints, here and in
    // the process tasks below.
    EXPECT_EQ(tasks[0]["instructions"], Json::parse(R"(["ctest"])"));
    EXPECT_EQ(tasks[0]["constraints"], Json::parse(R"(["red"])"));
    // Acceptance joins the criteria of r1 and r2 without removing the repeated a1, then adds one
    // line per test: c1 shows its "then", while c2 has a blank one and shows its title. r2 is
    // listed by id because its code is blank. Pedido is linked twice, as input and as output, and
    // input x matches no entity and is dropped. Mockup links are not repeated: m1 appears once
    // although both requirements name it.
    EXPECT_EQ(tasks[1], Json::parse(R"({"acceptance":["a1","a2","a1","c1: ok","c2: T2"],"components":[],
        "constraints":["red"],"depends_on":["t-00-cimientos"],"description":"Disparador: clic",
        "evidence":["Pruebas c1, c2 en verde y registro de ejecución."],"files":[],"id":"t-p1",
        "instructions":["ctest"],"links":["process:p1","entity:Pedido","entity:Pedido","mockup:m1","mockup:"],
        "objective":"s","requirements":["FR-001","r2"],"status":"planned","tests":["c1","c2"],
        "title":"Implementar Comprar"})"));
    // A blank name falls back to the process id, giving "Implementar p2", and a blank trigger
    // leaves the description empty. With no requirement there are no tests, so the evidence uses
    // the general sentence instead of listing test ids.
    EXPECT_EQ(tasks[2], Json::parse(R"({"acceptance":[],"components":[],"constraints":["red"],
        "depends_on":["t-00-cimientos"],"description":"",
        "evidence":["Pruebas de los criterios de aceptación en verde y registro de ejecución."],"files":[],
        "id":"t-p2","instructions":["ctest"],"links":["process:p2"],"objective":"","requirements":[],
        "status":"planned","tests":[],"title":"Implementar p2"})"));
    EXPECT_EQ(tasks[3]["description"], "e2e");
    // The delivery waits for the process tasks only; the foundations are implied, since both of
    // those depend on them.
    EXPECT_EQ(tasks[3]["depends_on"], Json::parse(R"(["t-p1","t-p2"])"));
    EXPECT_EQ(tasks[3]["acceptance"], Json::parse(R"(["verde"])"));
    // Every test case is gathered here, including c3, whose requirement belongs to no process and
    // so appears in no process task.
    EXPECT_EQ(tasks[3]["tests"], Json::parse(R"(["c1","c2","c3"])"));
    EXPECT_EQ(tasks[3]["links"], Json::parse(R"(["deliverable:v1"])"));
}

TEST_F(PlanRequests, DeriveComponents) {
    // Only box nodes in diagrams whose kind is exactly "architecture" or "components" count, so
    // the rounded n3 and the whole "Components" diagram drop out, as does the blank label of b.
    // Node m reduces to the same id as n1 once case, accents and punctuation are removed, so the
    // two must become one component.
    const Json document = Json::parse(R"({
      "diagrams":[
        {"kind":"architecture","title":"Arq","nodes":[
           {"id":"n1","label":"Gestión de Pedidos","shape":"box","group":"dominio","links":["requirement:FR-001"]},
           {"id":"n2","label":"Base de datos","shape":"box","group":" "},{"id":"n3","label":"Otro","shape":"rounded"}],
         "edges":[{"from":"n1","to":"n2","kind":"dependency"},{"from":"n1","to":"n2","kind":"dependency"},
                  {"from":"n1","to":"n3","kind":"dependency"},{"from":"n2","to":"n1","kind":"flow"}]},
        {"kind":"Components","title":"No","nodes":[{"id":"z","label":"Z","shape":"box"}]},
        {"kind":"components","title":"Comp","nodes":[
           {"id":"m","label":"GESTIÓN de pedidos!","shape":"box","group":"otro"},{"id":"k","label":"@@","shape":"box"},
           {"id":"b","label":"  ","shape":"box"}],
         "edges":[{"from":"m","to":"k","kind":"dependency"},{"from":"k","to":"n2","kind":"dependency"}]}],
      "components":[{"id":"old"}]})");
    // The merged component keeps the name and layer of n1, yet gains the link to "@@" from m's
    // edge. The repeated n1-n2 dependency gives one link and the flow edge gives none. The edge
    // from k to n2 is dropped because n2 belongs to another diagram. A blank or absent group makes
    // the diagram title the layer, as with Arq and Comp, and "@@" leaves no usable characters,
    // hence c-sin-nombre. The existing component "old" is not returned.
    EXPECT_EQ(data("promptproject.derive_components", {{"document", document}}),
              Json::parse(R"({"components":[
        {"apis":[],"id":"c-gestion-de-pedidos","kind":"module","layer":"dominio",
         "links":["requirement:FR-001","component:c-base-de-datos","component:c-sin-nombre"],
         "name":"Gestión de Pedidos","tech":""},
        {"apis":[],"id":"c-base-de-datos","kind":"module","layer":"Arq","links":[],"name":"Base de datos","tech":""},
        {"apis":[],"id":"c-sin-nombre","kind":"module","layer":"Comp","links":[],"name":"@@","tech":""}]})"));
    EXPECT_EQ(data("promptproject.derive_components", {{"document", Json::object()}}),
              Json::parse(R"({"components":[]})"));
}

TEST_F(PlanRequests, PromptProjectFromAProject) {
    const std::string project =
        data("project.create", {{"name", "Tienda"}, {"description", "Venta online"}})["id"]
            .get<std::string>();
    // Blank values in the metadata, such as the database, let the brief fill in, while usable
    // ones, such as the platform and languages, take precedence. Entries of the wrong type, 5 and
    // 7, are mixed in to show that they are skipped.
    const Json metadata =
        Json::parse(R"({"platform":" web ","languages":["C++",5,"Go"],"database":"","palette":"  ",
      "visual_style":"plano","brief":{"intent":" Vender más ","mockup":"Figma","platforms":["móvil"],
      "languages":["Rust"],"engines":["Qt"],"databases":["SQLite","PG"],"asset_sources":["iconos"],
      "skills":["SQL"," ","Qt"],"pending_decisions":["¿Nube?","",7,"¿Pagos?"]}})");
    // Positions and connection kinds are given real values here because the import is expected to
    // discard them.
    const Json graph = Json::parse(R"({
      "nodes":[{"id":"a","kind":"screen","name":"Portada","position":{"x":10,"y":20}},
               {"id":"b","kind":"process","name":"Cobro","position":{"x":0,"y":0}}],
      "connections":[{"id":"k1","source":"a","target":"b","kind":"data_flow","label":"paga"},
                     {"id":"k2","source":"b","target":"a","kind":"dependency"}]})");
    Json document = graph;
    document["metadata"] = metadata;
    // The description is two blanks on purpose, so that it counts as absent.
    data("blueprint.create",
         {{"project_id", project}, {"name", "BP"}, {"description", "  "}, {"document", document}});
    const std::string screen =
        R"({"id":"s","kind":"screen","name":"S","layout":{"x":0,"y":0,"w":960,"h":600}})";
    data("mockup.create",
         {{"project_id", project}, {"document", {{"name", "Uno"}, {"root", Json::parse(screen)}}}});
    const std::string second =
        data("mockup.create",
             {{"project_id", project}, {"document", {{"name", "Dos"}, {"root", Json::parse(screen)}}}})["id"];
    // Without this the two mockups could share a timestamp, and the order checked below would vary
    // from run to run.
    sql_newest_mockup(second);

    const Json first = data("promptproject.from_project", {{"project_id", project}});
    EXPECT_EQ(first["created"], true);
    // A reference into first, not a copy, so first has to stay alive and unchanged up to the
    // comparison with the second call.
    const Json& made = first["prompt_project"];
    EXPECT_EQ(made["project_id"], project);
    EXPECT_EQ(made["name"], "Tienda");
    EXPECT_EQ(made["revision"], 1);
    const Json& identity = made["identity"];
    EXPECT_EQ(identity["name"], "Tienda");
    EXPECT_EQ(identity["description"], "Venta online");
    // A blank blueprint description gives way to the brief's intent.
    EXPECT_EQ(identity["problem"], "Vender más");
    EXPECT_EQ(identity["goals"], Json::parse(R"(["Vender más"])"));
    const Json& architecture = made["architecture"];
    EXPECT_EQ(architecture["platform"], "web");
    // The languages are joined into one string, with the number 5 left out.
    EXPECT_EQ(architecture["language"], "C++, Go");
    // Engines go into the dependencies, while the framework checked below stays empty.
    EXPECT_EQ(architecture["dependencies"], Json::parse(R"(["Qt"])"));
    // Only the first of the brief's two databases is taken.
    EXPECT_EQ(architecture["database"], "SQLite");
    EXPECT_EQ(architecture["framework"], "");
    const Json& visual = made["visual"];
    // The palette was only blanks, so no sentence about it is composed.
    EXPECT_EQ(visual["identity"], "");
    EXPECT_EQ(visual["style"], "plano");
    EXPECT_EQ(visual["asset_sources"], Json::parse(R"(["iconos"])"));
    EXPECT_EQ(visual["references"], Json::parse(R"(["Mockup de referencia: Figma"])"));
    // Ids follow the position in the brief's list: the blank second entry is skipped but uses up
    // its number, so Qt is sf-3 and not sf-2.
    EXPECT_EQ(made["skills"], Json::parse(R"([
        {"id":"sf-1","name":"SQL","purpose":"","skill_id":"","when":"implementación"},
        {"id":"sf-3","name":"Qt","purpose":"","skill_id":"","when":"implementación"}])"));
    // Mockups are listed with the most recently updated first.
    ASSERT_EQ(made["mockups"].size(), 2u);
    EXPECT_EQ(made["mockups"][0]["name"], "Dos");
    EXPECT_EQ(made["mockups"][0]["mockup_id"], second);
    EXPECT_EQ(made["mockups"][1]["name"], "Uno");
    ASSERT_EQ(made["notes"].size(), 3u);
    // Notes are numbered differently from skills: the 7 is removed before counting, so ¿Pagos? is
    // n-3, and the empty string is kept as a note of its own.
    const std::vector<std::pair<std::string, std::string>> notes = {
        {"n-1", "¿Nube?"}, {"n-2", ""}, {"n-3", "¿Pagos?"}};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Json& note = made["notes"][i];
        EXPECT_EQ(note["id"], notes[i].first);
        EXPECT_EQ(note["text"], notes[i].second);
        EXPECT_EQ(note["kind"], "question");
        EXPECT_EQ(note["status"], "open");
        EXPECT_EQ(note["resolution"], "");
        // The time comes from the clock, so it can only be checked for being set.
        EXPECT_GT(note["created_at"].get<std::int64_t>(), 0);
    }
    // The title uses the project's name, not the blueprint's. Each node's kind becomes its group,
    // positions are reset to 0 and both connection kinds, data_flow and dependency, turn into
    // flow. A missing label becomes an empty string.
    EXPECT_EQ(made["diagrams"], Json::parse(R"([{"description":"Importado del Blueprint existente",
        "edges":[{"dashed":false,"from":"a","id":"k1","kind":"flow","label":"paga","to":"b"},
                 {"dashed":false,"from":"b","id":"k2","kind":"flow","label":"","to":"a"}],
        "id":"d-blueprint","kind":"architecture","layout":"layered",
        "nodes":[{"fill":"","group":"screen","h":0.0,"id":"a","label":"Portada","links":[],"shape":"rounded","w":0.0,
                  "x":0.0,"y":0.0},
                 {"fill":"","group":"process","h":0.0,"id":"b","label":"Cobro","links":[],"shape":"rounded","w":0.0,
                  "x":0.0,"y":0.0}],
        "title":"Arquitectura de Tienda"}])"));
    // These sections stay empty: nothing in the blueprint or the mockups is turned into them.
    for (const char* empty : {"requirements", "processes", "tasks", "components", "deliverables"})
        EXPECT_EQ(made[empty], Json::array()) << empty;

    // Once made, it is given back as it is and nothing is written.
    const Json again = data("promptproject.from_project", {{"project_id", project}});
    // Comparing the complete document also proves that the revision and timestamps did not move.
    EXPECT_EQ(again, (Json{{"created", false}, {"prompt_project", made}}));
    EXPECT_EQ(rows("SELECT count(*) FROM prompt_projects"), 1);
    // The single version row comes from the creation; the second call added none.
    EXPECT_EQ(rows("SELECT count(*) FROM prompt_project_versions"), 1);
}

TEST_F(PlanRequests, FromProjectPrecedenceAndPlainProjects) {
    // Metadata wins over the brief; a described blueprint keeps its
    // description as the problem and takes the intent only as a goal.
    const std::string project = data("project.create", {{"name", "P"}})["id"];
    // Platform, languages, engines and database are each given twice with different values, so the
    // result shows which source was used.
    const Json document = Json::parse(R"({"nodes":[],"connections":[],"metadata":{"platform":"escritorio",
        "languages":["C"],"engines":["SDL"],"database":"PG","palette":"azul","brief":{"intent":"Jugar",
        "platforms":["web"],"languages":["Go"],"engines":["Qt"],"databases":["SQLite"]}}})");
    data("blueprint.create",
         {{"project_id", project}, {"name", "BP"}, {"description", "Un juego"}, {"document", document}});
    const Json made = data("promptproject.from_project", {{"project_id", project}})["prompt_project"];
    EXPECT_EQ(made["identity"]["problem"], "Un juego");
    EXPECT_EQ(made["identity"]["goals"], Json::parse(R"(["Jugar"])"));
    EXPECT_EQ(made["architecture"]["platform"], "escritorio");
    EXPECT_EQ(made["architecture"]["language"], "C");
    EXPECT_EQ(made["architecture"]["dependencies"], Json::parse(R"(["SDL"])"));
    EXPECT_EQ(made["architecture"]["database"], "PG");
    // The palette is not stored as colours but worded into the visual identity.
    EXPECT_EQ(made["visual"]["identity"], "Paleta acordada: azul");
    // No nodes, no diagram.
    EXPECT_EQ(made["diagrams"], Json::array());

    // Without blueprint and mockups only the names are filled.
    const std::string plain = data("project.create", {{"name", "Sola"}, {"description", "d"}})["id"];
    const Json bare = data("promptproject.from_project", {{"project_id", plain}});
    EXPECT_EQ(bare["created"], true);
    // Importing a minimal document fills in the defaults, so the test can state the three
    // meaningful values without spelling out every empty section.
    Json expected = data("promptproject.import_document",
                         {{"document",
                           {{"project_id", plain},
                            {"name", "Sola"},
                            {"identity", {{"name", "Sola"}, {"description", "d"}}}}}})["document"];
    Json stamped = bare["prompt_project"];
    // These keys are assigned per record and would differ between the two documents. The null
    // check comes before the erase and also catches an absent key, because operator[] on a
    // non-const object inserts null for it.
    for (const char* key : {"id", "revision", "schema_version", "created_at", "updated_at"}) {
        EXPECT_FALSE(stamped[key].is_null()) << key;
        stamped.erase(key);
        expected.erase(key);
    }
    EXPECT_EQ(stamped, expected);
}

TEST_F(PlanRequests, FromProjectReturnsTheNewestExisting) {
    const std::string project = data("project.create", {{"name", "P"}})["id"];
    const std::string older = data("promptproject.create", {{"project_id", project}, {"name", "A"}})["id"];
    data("promptproject.create", {{"project_id", project}, {"name", "B"}});
    // Makes the first record the most recently updated, so that creation order and update order
    // disagree and the test can tell which one decides.
    sql("UPDATE prompt_projects SET updated_at = updated_at + 100000 WHERE id = '" + older + "'");
    const Json reply = data("promptproject.from_project", {{"project_id", project}});
    EXPECT_EQ(reply["created"], false);
    EXPECT_EQ(reply["prompt_project"]["id"], older);
    // Still the two created above: finding an existing one adds no third.
    EXPECT_EQ(rows("SELECT count(*) FROM prompt_projects"), 2);
}

TEST_F(PlanRequests, FromProjectFailures) {
    // Another project's prompt project is never the answer to an empty id.
    const std::string project = data("project.create", {{"name", "P"}})["id"];
    // Gives the database a prompt project that a lookup ignoring the empty id could wrongly
    // return.
    data("promptproject.from_project", {{"project_id", project}});
    // An empty id and an unknown one must give the same error, so neither is reported as a missing
    // field.
    const Json cases[] = {
        {{"project_id", ""}},
        {{"project_id", "nope"}},
    };
    for (const Json& payload : cases) {
        const Json error = failure("promptproject.from_project", payload);
        EXPECT_EQ(error, (Json{{"code", "not_found"}, {"message", "Project not found"}})) << payload.dump();
    }
    // A number, by contrast, counts as a missing field and not as an unknown project.
    EXPECT_EQ(failure("promptproject.from_project", {{"project_id", 5}})["message"],
              "Missing required field 'project_id'");
    // The one row is from the successful call at the start; the failed requests created nothing.
    EXPECT_EQ(rows("SELECT count(*) FROM prompt_projects"), 1);
}

}  // namespace
}  // namespace vx::test
