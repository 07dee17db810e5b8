// promptproject.propose and promptproject.apply_proposal through the C
// interface: the payload readers, the preview, and one table per merge giving
// the proposal, what it changed in the document, its changes and its findings.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

#include "support/json_requests.h"

namespace vx::test {
namespace {

using Json = nlohmann::json;

// New record ids are random; they read as "<id>" in what the tests compare.
Json without_new_ids(Json value) {
    // Matches version 4 ids only: a "4" opens the third group, and 8, 9, a or b the fourth. It is
    // static so that the recursion compiles it once.
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    if (value.is_string()) {
        // The whole string has to be an id. Fixture ids such as "r1" and sent ids such as "mine"
        // stay readable, so an expected "<id>" proves that the core made a new one.
        if (std::regex_match(value.get<std::string>(), uuid)) return "<id>";
    } else if (value.is_structured()) {
        // Covers arrays and objects alike; for an object the loop visits the values and leaves the
        // keys alone.
        for (auto& item : value)
            item = without_new_ids(std::move(item));
    }
    return value;
}

// Where each module's merge writes.
Json::json_pointer section_of(const std::string& module) {
    // Only the entities are the section here. Relations, like the strategy and definition of done
    // in testing, therefore count as outside and have to stay as they were.
    if (module == "data_model") return Json::json_pointer("/data_model/entities");
    if (module == "testing") return Json::json_pointer("/testing/cases");
    return Json::json_pointer("/" + module);
}

// A list section's delta is its new or changed elements in order; an object
// section's, its changed members.
Json delta(const Json& before, const Json& after) {
    if (after.is_array()) {
        Json out = Json::array();
        // Elements are compared at the same index. An appended record shows up as the tail, and
        // one updated in place as a single element: changing r1, the only requirement in kBase,
        // gives a list of one.
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i >= before.size() || after[i] != before[i]) out.push_back(after[i]);
        }
        return out;
    }
    Json out = Json::object();
    for (const auto& [key, value] : after.items()) {
        // The contains test has to come first, because operator[] on a const object must not be
        // given a missing key.
        if (!before.contains(key) || before[key] != value) out[key] = value;
    }
    return out;
}

// The fixture the merges start from, in its reply value form once read.
const char* const kBase = R"~({"name":"Tienda",
  "identity":{"name":"Tienda","vision":"Vender","goals":["a","b"],"users":["u"]},
  "architecture":{"platform":"web"},
  "requirements":[{"id":"r1","code":"FR-003","kind":"functional","title":"Alta",
                   "statement":"El usuario se registra","priority":"must","status":"draft","acceptance":["ok"]}],
  "data_model":{"entities":[{"id":"e1","name":"Cliente"}],
                "relations":[{"id":"rel","kind":"1-n","from":"Cliente","to":"Pedido"}]},
  "processes":[{"id":"p0","name":"Previo"}],
  "testing":{"strategy":"TDD","cases":[{"id":"t1","title":"Previo"}],"definition_of_done":["verde"]},
  "mockups":[{"mockup_id":"m1","name":"Inicio"}],
  "notes":[{"id":"n0","kind":"idea","text":"Antes"}]})~";

// One row of a merge table, run by expect_merges. The JSON members are kept as text and parsed
// there, so the expected values do not depend on key order or spacing.
struct MergeCase {
    const char* name;
    const char* module;
    // The proposal's items (list modules) or fields (object modules).
    const char* proposed;
    // What the section gains, with new ids as "<id>". Where nothing changes, write "[]" for a list
    // section and "{}" for an object one, since the two are not equal.
    const char* delta;
    // [area, target, before, after] per change.
    const char* changes;
    // Compared in order and with repeats, so two ignored items of the same kind need the same text
    // twice.
    std::vector<std::string> findings;
    // A document of its own instead of kBase.
    const char* document = nullptr;
};

// Adds the merge runner to JsonRequests. The tests use data() where a request has to succeed and
// only its data matters, and call() where the whole reply is examined.
class AssistRequests : public JsonRequests {
protected:
    // The message of a failed reply to a request written as text.
    std::string error(const std::string& op, const std::string& payload) {
        // The payload is joined in as text because a Json value cannot hold a repeated key;
        // building it as a value would lose the very input that some of these requests are about.
        Json reply =
            Json::parse(execute(handle_.get(), R"~({"op":")~" + op + R"~(","payload":)~" + payload + "}"));
        EXPECT_FALSE(reply["ok"].get<bool>()) << reply.dump();
        return reply["error"]["message"].get<std::string>();
    }
    // The document as the core reads it.
    Json normalised(const Json& document) {
        // Import fills in the members a short fixture leaves out. Comparing with the raw fixture
        // would report those defaults as changes of the merge.
        return data("promptproject.import_document", {{"document", document}})["document"];
    }

    static Json proposal_of(const MergeCase& c) {
        // These four modules take their proposal in `fields`, as an object; the others take a list
        // in `items`. A new object module has to be added here, or its rows would be sent under
        // the wrong key.
        const bool object_module =
            std::string(c.module) == "identity" || std::string(c.module) == "architecture" ||
            std::string(c.module) == "visual" || std::string(c.module) == "instructions";
        Json proposal = {{"module", c.module}, {"summary", "s"}};
        proposal[object_module ? "fields" : "items"] = Json::parse(c.proposed);
        return proposal;
    }

    // For each row it applies the proposal, compares the section, the rest of the document, the
    // changes and the findings, then sends the same payload to the preview. The checks are EXPECT
    // ones, so a mismatch in one row does not stop the rows after it.
    void expect_merges(const std::vector<MergeCase>& cases) {
        for (const MergeCase& c : cases) {
            SCOPED_TRACE(c.name);
            const Json document = Json::parse(c.document != nullptr ? c.document : kBase);
            const Json proposal = proposal_of(c);
            const Json applied =
                data("promptproject.apply_proposal", {{"document", document}, {"proposal", proposal}});
            const Json before = normalised(document);
            // Ids are replaced on this side only: the fixtures' own ids are not UUIDs and would
            // read the same anyway.
            const Json after = without_new_ids(applied["document"]);
            const auto section = section_of(c.module);
            EXPECT_EQ(delta(before.at(section), after.at(section)), Json::parse(c.delta));
            // Nothing outside the module's section moves.
            Json rest = after;
            // Puts the old section back into the new document. Whatever still differs from
            // `before` was changed outside the section.
            rest[section] = before.at(section);
            EXPECT_EQ(rest, before);
            Json changes = Json::array();
            for (const Json& change : applied["changes"]) {
                // The next step copies four named members into an array, so a fifth one would go
                // unseen without this count.
                EXPECT_EQ(change.size(), 4u);
                changes.push_back({change["area"], change["target"], change["before"], change["after"]});
            }
            EXPECT_EQ(changes, Json::parse(c.changes));
            EXPECT_EQ(applied["findings"].get<std::vector<std::string>>(), c.findings);
            // The preview tells the same.
            const Json preview =
                data("promptproject.propose", {{"document", document}, {"proposal", proposal}});
            EXPECT_EQ(preview["valid"], true);
            // The two replies come from separate merges with different random ids. They can be
            // compared as they are because a change names its target by title, name, code or
            // field, not by id.
            EXPECT_EQ(preview["changes"], applied["changes"]);
            EXPECT_EQ(preview["findings"], applied["findings"]);
        }
    }
};

// Each bad payload is chosen so that the message tells which reader stopped first.
TEST_F(AssistRequests, PayloadIsReadDocumentFirst) {
    const std::string ops[] = {"promptproject.propose", "promptproject.apply_proposal"};
    for (const std::string& op : ops) {
        SCOPED_TRACE(op);
        EXPECT_EQ(error(op, "{}"), "Falta el campo 'document'");
        // The proposal is present and the document is not, and still the document is reported.
        EXPECT_EQ(error(op, R"~({"proposal":{}})~"), "Falta el campo 'document'");
        // Both are wrong here, a badly typed revision and no proposal at all. The document's
        // message wins, so the document is read in full before the proposal is looked for.
        EXPECT_EQ(error(op, R"~({"document":{"revision":"1"}})~"),
                  "invalid promptproject document: invalid type: string \"1\", expected i64");
        // An absent proposal has a message of its own; a null one, as in the next request, counts
        // as present and fails in the proposal reader.
        EXPECT_EQ(error(op, R"~({"document":{}})~"), "Missing 'proposal'");
        EXPECT_EQ(error(op, R"~({"document":{},"proposal":null})~"),
                  "invalid proposal: invalid type: null, expected struct Proposal");
        EXPECT_EQ(error(op, R"~({"document":{},"proposal":"identity"})~"),
                  "invalid proposal: invalid type: string \"identity\", expected struct Proposal");
        EXPECT_EQ(error(op, R"~({"document":{},"proposal":{"module":null}})~"),
                  "invalid proposal: invalid type: null, expected a string");
        EXPECT_EQ(error(op, R"~({"document":{},"proposal":{"module":"notes","items":{}}})~"),
                  "invalid proposal: invalid type: map, expected a sequence");
        EXPECT_EQ(error(op, R"~({"document":{},"proposal":{"module":"identity","fields":[]}})~"),
                  "invalid proposal: invalid type: sequence, expected a map");
        // By position a proposal is module, summary, items, fields. Four elements are the limit,
        // so the fifth is refused.
        EXPECT_EQ(error(op, R"~({"document":{},"proposal":["notes","",[],{},1]})~"),
                  "invalid proposal: invalid length 5, expected fewer elements in array");
        // A repeated key of the proposal is refused; one of the document or the
        // request around it, or inside its free values, is not.
        EXPECT_EQ(
            error(op, R"~({"document":{},"proposal":{"module":"notes","summary":"","module":"notes"}})~"),
            "invalid proposal: duplicate field `module`");
    }
    // `text` is repeated inside an item and `x` is a repeated key that the proposal does not know.
    // Neither is refused, and of the two texts the last one, "b", is stored.
    const std::string repeated_outside =
        R"~({"op":"promptproject.apply_proposal","payload":{"document":{},"proposal":{"module":"notes",)~"
        R"~("items":[{"text":"a","text":"b"}],"x":1,"x":2}}})~";
    const Json reply = Json::parse(execute(handle_.get(), repeated_outside));
    ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump();
    EXPECT_EQ(reply["data"]["document"]["notes"][0]["text"], "b");
}

TEST_F(AssistRequests, ProposalForms) {
    // Three elements by position read as the object with an empty `fields`;
    // unknown keys are skipped.
    const Json positional =
        data("promptproject.propose",
             {{"document", Json::object()},
              {"proposal", Json::array({"notes", "", Json::array({{{"kind", "idea"}, {"text", "t"}}})})}});
    // Leaves out the summary that the positional form sends as "" and adds question_id, which is
    // not read. Equal replies show that neither makes a difference.
    const Json by_key =
        data("promptproject.propose", {{"document", Json::object()},
                                       {"proposal",
                                        {{"module", "notes"},
                                         {"question_id", 4},
                                         {"items", Json::array({{{"kind", "idea"}, {"text", "t"}}})}}}});
    EXPECT_EQ(positional, by_key);
    // Compared as text as well, to fix the member names and the wording. The object keys come out
    // sorted, so "after" stands before "area".
    EXPECT_EQ(positional.dump(),
              R"~({"changes":[{"after":"nuevo nota","area":"notes","before":"","target":"t"}],)~"
              R"~("findings":[],"valid":true})~");
}

TEST_F(AssistRequests, PreviewOfAnUnknownModule) {
    // An empty proposal reads as a module named "", hence the empty «» in the finding. The preview
    // still answers ok:true and puts the refusal in `valid`; apply, below, turns the same finding
    // into an invalid_argument error.
    const std::string expected =
        R"~({"data":{"changes":[],"findings":["Módulo desconocido «». Válidos: identity, requirements, contexts, )~"
        R"~(architecture, data_model, processes, diagrams, visual, skills, testing, deliverables, instructions, )~"
        R"~(notes, mockups."],"valid":false},"ok":true})~";
    EXPECT_EQ(
        execute(handle_.get(), R"~({"op":"promptproject.propose","payload":{"document":{},"proposal":{}}})~"),
        expected);
    // Near misses: the module name is matched exactly, with no change of case and no trimming.
    for (const char* module : {"Identity", " identity", "tasks"}) {
        const Json reply = call("promptproject.apply_proposal",
                                {{"document", Json::object()}, {"proposal", {{"module", module}}}});
        EXPECT_EQ(reply["error"]["code"], "invalid_argument");
        EXPECT_TRUE(reply["error"]["message"].get<std::string>().starts_with(
            std::string("Módulo desconocido «") + module + "». Válidos: identity,"));
    }
}

// A process needs a name that is not blank once trimmed: " X " is stored as "X". It is appended
// with a new id whatever id it sends, even when a stored process has the same name. Summary and
// trigger stay as sent, blanks included, while the sent inputs do not reach the document. In a
// list of texts such as errors, other kinds are dropped without a finding but an empty text stays:
// ["a",1,""] becomes ["a",""].
TEST_F(AssistRequests, ProcessMerge) {
    // Pseudocode counts only as a list with elements. An empty list, or the stored form
    // {"statements":[...]}, leaves the process empty and adds a finding. The change counts
    // top-level statements: Z has `asignar` and a `si` holding three more, which makes 2. Items
    // that are not objects are skipped silently, so of the four unusable items only the blank name
    // and the missing name give a finding.
    expect_merges({
        {"no pseudocode",
         "processes",
         R"~([{"name":" X ","pseudocode":[],"id":"mine","inputs":["i"]}])~",
         R"~([{"errors":[],"id":"<id>","inputs":[],"links":[],"name":"X","outputs":[],
              "pseudocode":{"statements":[]},"rules":[],"summary":"","trigger":""}])~",
         R"~([["procesos","X","","0 sentencia(s)"]])~",
         {"El proceso «X» viene sin pseudocódigo."}},
        {"a program object counts as missing",
         "processes",
         R"~([{"name":"Y","pseudocode":{"statements":[{"op":"finalizar"}]}}])~",
         R"~([{"errors":[],"id":"<id>","inputs":[],"links":[],"name":"Y","outputs":[],
              "pseudocode":{"statements":[]},"rules":[],"summary":"","trigger":""}])~",
         R"~([["procesos","Y","","0 sentencia(s)"]])~",
         {"El proceso «Y» viene sin pseudocódigo."}},
        {"top-level statements counted",
         "processes",
         R"~([{"name":"Z","summary":" s ","trigger":"t","errors":["a",1,""],
              "pseudocode":[{"op":"asignar","variable":"x","expression":"1"},
                            {"op":"si","condition":"x","then_body":[{"op":"finalizar"},{"op":"finalizar"}],
                             "else_body":[{"op":"finalizar"}]}]}])~",
         R"~([{"errors":["a",""],"id":"<id>","inputs":[],"links":[],"name":"Z","outputs":[],
              "pseudocode":{"statements":[{"expression":"1","op":"asignar","variable":"x"},
                {"condition":"x","else_body":[{"op":"finalizar"}],"op":"si",
                 "then_body":[{"op":"finalizar"},{"op":"finalizar"}]}]},
              "rules":[],"summary":" s ","trigger":"t"}])~",
         R"~([["procesos","Z","","2 sentencia(s)"]])~",
         {}},
        {"unusable items",
         "processes",
         R"~(["texto",5,{"name":"  "},{"summary":"s"}])~",
         "[]",
         "[]",
         {"Un proceso propuesto sin nombre se ignoró.", "Un proceso propuesto sin nombre se ignoró."}},
        {"the same name twice, and a stored one",
         "processes",
         R"~([{"name":"Previo","pseudocode":[{"op":"finalizar"}]},{"name":"Previo","pseudocode":[{"op":"finalizar"}]}])~",
         R"~([{"errors":[],"id":"<id>","inputs":[],"links":[],"name":"Previo","outputs":[],
              "pseudocode":{"statements":[{"op":"finalizar"}]},"rules":[],"summary":"","trigger":""},
             {"errors":[],"id":"<id>","inputs":[],"links":[],"name":"Previo","outputs":[],
              "pseudocode":{"statements":[{"op":"finalizar"}]},"rules":[],"summary":"","trigger":""}])~",
         R"~([["procesos","Previo","","1 sentencia(s)"],["procesos","Previo","","1 sentencia(s)"]])~",
         {}},
        {"empty items", "processes", "[]", "[]", "[]", {}},
    });
}

TEST_F(AssistRequests, UnreadablePseudocodeFailsTheWholeApply) {
    const Json payload = {
        {"document", Json::parse(kBase)},
        {"proposal",
         {{"module", "processes"}, {"items", Json::parse(R"~([{"name":"A","pseudocode":[{"op":"finalizar"}]},
                                    {"name":"B","pseudocode":[{"op":"volar"}]}])~")}}}};
    // Process A is valid and comes first; the reply still has to be a failure because of B.
    const Json reply = call("promptproject.apply_proposal", payload);
    ASSERT_FALSE(reply["ok"].get<bool>());
    EXPECT_EQ(reply["error"]["code"], "invalid_argument");
    const std::string message = reply["error"]["message"];
    // Only the start is compared, since the rest of the message lists the accepted statement kinds
    // and grows with them.
    EXPECT_TRUE(
        message.starts_with("Pseudocódigo inválido en «B»: unknown variant `volar`, expected one of "))
        << message;
    // A failed apply hands back no document, not even one with A merged in.
    EXPECT_FALSE(reply.contains("data"));
    // The preview reports it as its one finding.
    const Json preview = data("promptproject.propose", payload);
    // The preview answers normally with the very same message, and lists no change for A either.
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(preview, (Json{{"changes", Json::array()}, {"findings", {message}}, {"valid", false}}));
}

// The title is trimmed and required; requirement, given, when and then are stored as sent. A case
// always gets a new id: the sent "x" is gone. The change joins "verifica " and the requirement, so
// it ends in a blank when there is none.
TEST_F(AssistRequests, TestCaseMerge) {
    // A default replaces only a value that is not text. Priority 3 becomes "should" and level 2
    // becomes "functional", while an empty text is kept as it is. The requirement finding follows
    // the same line: a missing one is reported, but "  " counts as given and shows up as "verifica
    // " plus two blanks. A number in the list is skipped silently; a blank title and a missing
    // title each give a finding.
    expect_merges({
        {"a case",
         "testing",
         R"~([{"title":" Login ","requirement":"FR-001","given":"g","when":"w","then":"t","id":"x"}])~",
         R"~([{"given":"g","id":"<id>","level":"functional","priority":"should","requirement":"FR-001","then":"t",
              "title":"Login","when":"w"}])~",
         R"~([["testing","Login","","verifica FR-001"]])~",
         {}},
        {"no requirement; level and priority as sent",
         "testing",
         R"~([{"title":"Sin req","level":"","priority":3},{"title":"Nivel","requirement":"  ","level":2,"priority":""}])~",
         R"~([{"given":"","id":"<id>","level":"","priority":"should","requirement":"","then":"","title":"Sin req","when":""},
             {"given":"","id":"<id>","level":"functional","priority":"","requirement":"  ","then":"","title":"Nivel",
              "when":""}])~",
         R"~([["testing","Sin req","","verifica "],["testing","Nivel","","verifica   "]])~",
         {"El caso «Sin req» no indica qué requerimiento verifica."}},
        {"unusable items",
         "testing",
         R"~([{"title":"  "},7,{"requirement":"FR-1"}])~",
         "[]",
         "[]",
         {"Un caso de prueba sin título se ignoró.", "Un caso de prueba sin título se ignoró."}},
        {"empty items", "testing", "[]", "[]", "[]", {}},
    });
}

// Members are handled in byte order of their names, whatever the order sent, so capitals come
// first: «Vision» is reported before «palette». Texts are compared trimmed. If they are equal,
// nothing is written; if not, the text is stored as sent and the change shows it trimmed: " nube "
// is stored with its blanks and reported as "nube". A value of the wrong kind, null included,
// gives a finding and leaves the stored value alone.
TEST_F(AssistRequests, FieldMerge) {
    // List elements are trimmed, and each blank or non-text one is dropped with a finding:
    // ["x",3,"  ","y "] becomes ["x","y"] with two findings. The result is compared without regard
    // to order, so ["b","a"] against the stored ["a","b"] changes nothing, but the number of texts
    // counts: ["a"] replaces that list, and ["u","u"] replaces ["u"]. An empty list is a real
    // value and clears the member. In the change the texts are joined with ", ".
    expect_merges({
        {"members in byte order",
         "identity",
         R"~({"vision":"Nueva","name":"Otra","goals":["x"]})~",
         R"~({"goals":["x"],"name":"Otra","vision":"Nueva"})~",
         R"~([["identity","goals","a, b","x"],["identity","name","Tienda","Otra"],["identity","vision","Vender","Nueva"]])~",
         {}},
        {"blanks at the ends are no change", "identity", R"~({"vision":"  Vender\n"})~", "{}", "[]", {}},
        {"trimmed in the change, stored as sent",
         "architecture",
         R"~({"platform":" nube "})~",
         R"~({"platform":" nube "})~",
         R"~([["architecture","platform","web","nube"]])~",
         {}},
        {"a blank text clears",
         "identity",
         R"~({"vision":"  "})~",
         R"~({"vision":"  "})~",
         R"~([["identity","vision","Vender",""]])~",
         {}},
        {"wrong kinds",
         "identity",
         R"~({"vision":5,"goals":"x","problem":null,"users":{}})~",
         "{}",
         "[]",
         {"«goals» se esperaba una lista y se ignoró.", "«problem» se esperaba texto y se ignoró.",
          "«users» se esperaba una lista y se ignoró.", "«vision» se esperaba texto y se ignoró."}},
        {"the same texts in another order", "identity", R"~({"goals":["b","a"]})~", "{}", "[]", {}},
        {"elements that are not texts",
         "identity",
         R"~({"goals":["x",3,"  ","y "]})~",
         R"~({"goals":["x","y"]})~",
         R"~([["identity","goals","a, b","x, y"]])~",
         {"«goals» contenía un elemento no textual que se ignoró.",
          "«goals» contenía un elemento no textual que se ignoró."}},
        {"fewer stored texts replace the list",
         "identity",
         R"~({"goals":["a"]})~",
         R"~({"goals":["a"]})~",
         R"~([["identity","goals","a, b","a"]])~",
         {}},
        {"an empty list empties it",
         "identity",
         R"~({"goals":[]})~",
         R"~({"goals":[]})~",
         R"~([["identity","goals","a, b",""]])~",
         {}},
        {"a repeated text stays",
         "identity",
         R"~({"users":["u","u"]})~",
         R"~({"users":["u","u"]})~",
         R"~([["identity","users","u","u, u"]])~",
         {}},
        {"members the module does not take",
         "visual",
         R"~({"palette":[],"Vision":"x","style":"claro"})~",
         R"~({"style":"claro"})~",
         R"~([["visual","style","","claro"]])~",
         {"Campo «Vision» no admitido en visual; se ignoró.",
          "Campo «palette» no admitido en visual; se ignoró."}},
        {"instructions",
         "instructions",
         R"~({"autonomy":"alta","workflow":["leer","probar"]})~",
         R"~({"autonomy":"alta","workflow":["leer","probar"]})~",
         R"~([["instructions","autonomy","","alta"],["instructions","workflow","","leer, probar"]])~",
         {}},
        {"an object module reads no items", "identity", "{}", "{}", "[]", {}},
    });
    // Items given to an object module change nothing.
    const Json applied = data("promptproject.apply_proposal",
                              {{"document", Json::parse(kBase)},
                               {"proposal", {{"module", "identity"}, {"items", {{{"name", "x"}}}}}}});
    EXPECT_EQ(applied["changes"], Json::array());
    // Compared without replacing ids, so not even a new id may appear in the document.
    EXPECT_EQ(applied["document"], normalised(Json::parse(kBase)));
}

// A diagram keeps its title (trimmed), kind and description, and its nodes keep their label,
// shape, group and id. Placement and styling are not taken over: layout "grid" becomes "layered",
// x 5 becomes 0.0, and fill and dashed are reset. Nodes without an id get a new one, and the
// diagram itself gets a new one in any case. A missing kind silently becomes "architecture"; an
// unknown one, "" and "Architecture" included, does so with a finding. A diagram left without
// labelled nodes is ignored.
TEST_F(AssistRequests, DiagramMerge) {
    // An edge's ends are looked up as node id or label and stored as ids, so "fin" becomes "n2".
    // In the first row one of five edges survives. "nada" matches no node, "" is no end, and "n1"
    // to "INICIO" joins a node to itself: those make the 3 counted in the finding. The string "x"
    // is not an object and is left out of the count. In the label row "pedido" goes to b, the
    // later of its two nodes, and "a" to the node with that id, not to d, which has it as label.
    expect_merges({
        {"nodes by label or id, connections dropped and counted",
         "diagrams",
         R"~([{"title":" Flujo ","kind":"process_flow","description":" d ","id":"x","layout":"grid",
              "nodes":[{"label":"Inicio","id":"n1","x":5,"fill":"#f00"},{"label":" Fin ","shape":"box","group":"g","id":"n2"},
                       {"label":"  "},3],
              "edges":[{"from":"n1","to":"fin","label":"l","kind":"weird","dashed":true,"id":"e"},
                       {"from":"inicio","to":"nada"},{"from":"","to":"n1"},{"from":"n1","to":"INICIO"},"x"]}])~",
         R"~([{"description":" d ","edges":[{"dashed":false,"from":"n1","id":"<id>","kind":"weird","label":"l","to":"n2"}],
              "id":"<id>","kind":"process_flow","layout":"layered",
              "nodes":[{"fill":"","group":"principal","h":0.0,"id":"n1","label":"Inicio","links":[],"shape":"rounded",
                        "w":0.0,"x":0.0,"y":0.0},
                       {"fill":"","group":"g","h":0.0,"id":"n2","label":"Fin","links":[],"shape":"box","w":0.0,"x":0.0,
                        "y":0.0}],
              "title":"Flujo"}])~",
         R"~([["diagramas","Flujo","","2 nodo(s), 1 conexión(es)"]])~",
         {"Un nodo del diagrama «Flujo» no tenía etiqueta y se ignoró.",
          "En «Flujo» se ignoraron 3 conexión(es) que no apuntaban a nodos del diagrama."}},
        {"no title, an empty kind",
         "diagrams",
         R"~([{"kind":"","nodes":[{"label":"A","shape":""}]}])~",
         R"~([{"description":"","edges":[],"id":"<id>","kind":"architecture","layout":"layered",
              "nodes":[{"fill":"","group":"principal","h":0.0,"id":"<id>","label":"A","links":[],"shape":"","w":0.0,
                        "x":0.0,"y":0.0}],
              "title":"Diagrama propuesto"}])~",
         R"~([["diagramas","Diagrama propuesto","","1 nodo(s), 0 conexión(es)"]])~",
         {"Tipo de diagrama «» no reconocido; se usó architecture."}},
        {"without nodes",
         "diagrams",
         R"~([{"title":"Vacío","kind":"Architecture"},{"title":"Otro","nodes":[]},"d"])~",
         "[]",
         "[]",
         {"Tipo de diagrama «Architecture» no reconocido; se usó architecture.",
          "El diagrama «Vacío» viene sin nodos y se ignoró.",
          "El diagrama «Otro» viene sin nodos y se ignoró."}},
        {"no node with a label",
         "diagrams",
         R"~([{"title":"T","nodes":[{"id":"a"},{"label":""},"n"]}])~",
         "[]",
         "[]",
         {"Un nodo del diagrama «T» no tenía etiqueta y se ignoró.",
          "Un nodo del diagrama «T» no tenía etiqueta y se ignoró.",
          "El diagrama «T» no tenía nodos con etiqueta y se ignoró."}},
        // Labels match in any letter case (final sigma included) and go to the
        // later node; an id wins over a label.
        {"label index",
         "diagrams",
         R"~([{"title":"L","nodes":[{"label":"Pedido","id":"a"},{"label":"PEDIDO","id":"b"},{"label":"ΟΔΟΣ","id":"c"},
                                   {"label":"a","id":"d"},{"label":"x","id":"a"}],
              "edges":[{"from":"pedido","to":"c"},{"from":"οδος","to":"a"},{"from":"a","to":"d"}]}])~",
         R"~([{"description":"","edges":[{"dashed":false,"from":"b","id":"<id>","kind":"flow","label":"","to":"c"},
                                       {"dashed":false,"from":"c","id":"<id>","kind":"flow","label":"","to":"a"},
                                       {"dashed":false,"from":"a","id":"<id>","kind":"flow","label":"","to":"d"}],
              "id":"<id>","kind":"architecture","layout":"layered",
              "nodes":[{"fill":"","group":"principal","h":0.0,"id":"a","label":"Pedido","links":[],"shape":"rounded","w":0.0,"x":0.0,"y":0.0},
                       {"fill":"","group":"principal","h":0.0,"id":"b","label":"PEDIDO","links":[],"shape":"rounded","w":0.0,"x":0.0,"y":0.0},
                       {"fill":"","group":"principal","h":0.0,"id":"c","label":"ΟΔΟΣ","links":[],"shape":"rounded","w":0.0,"x":0.0,"y":0.0},
                       {"fill":"","group":"principal","h":0.0,"id":"d","label":"a","links":[],"shape":"rounded","w":0.0,"x":0.0,"y":0.0},
                       {"fill":"","group":"principal","h":0.0,"id":"a","label":"x","links":[],"shape":"rounded","w":0.0,"x":0.0,"y":0.0}],
              "title":"L"}])~",
         R"~([["diagramas","L","","5 nodo(s), 3 conexión(es)"]])~",
         {}},
        {"empty items", "diagrams", "[]", "[]", "[]", {}},
    });
}

// Names are trimmed and then compared exactly: " Cliente " is a duplicate of the stored entity,
// "cliente" is a new one. The comparison includes entities added earlier by the same proposal, so
// the second "X" is refused. A duplicate is skipped whole, with nothing merged into the stored
// entity.
TEST_F(AssistRequests, EntityMerge) {
    // An entity needs a field whose key is exactly "primary". Without one, an `id` field of type
    // "entero" is put in front; "Primary" does not count, so Rol ends with two fields. The change
    // counts fields after that step, which is why an entity sent without fields reports 1. Sent
    // default values and constraints are not taken over. A missing data_type becomes "texto" while
    // an empty one stays, and nullable has to be a real boolean: the text "true" reads as false.
    expect_merges({
        {"duplicates by exact name",
         "data_model",
         R"~([{"name":" Cliente "},{"name":"cliente"},"txt",{"name":""}])~",
         R"~([{"description":"","fields":[{"constraints":[],"data_type":"entero","default_value":"","key":"primary",
                                          "name":"id","nullable":false,"references":""}],
              "id":"<id>","indexes":[],"name":"cliente","rules":[]}])~",
         R"~([["datos","cliente","","1 campo(s)"]])~",
         {"La entidad «Cliente» ya existe; no se duplicó.",
          "A «cliente» se le añadió una clave primaria «id» porque no traía una.",
          "Una entidad propuesta sin nombre se ignoró."}},
        {"an entity without fields gets its key",
         "data_model",
         R"~([{"name":"Pedido","id":"mine"}])~",
         R"~([{"description":"","fields":[{"constraints":[],"data_type":"entero","default_value":"","key":"primary",
                                          "name":"id","nullable":false,"references":""}],
              "id":"<id>","indexes":[],"name":"Pedido","rules":[]}])~",
         R"~([["datos","Pedido","","1 campo(s)"]])~",
         {"A «Pedido» se le añadió una clave primaria «id» porque no traía una."}},
        {"fields with defaults",
         "data_model",
         R"~([{"name":"Usuario","description":" d ","fields":[
               {"name":"id","key":"primary","data_type":"uuid","default_value":"x","constraints":["c"],"id":"f"},
               {"name":" email ","nullable":"true","references":5},{"name":" "},5]}])~",
         R"~([{"description":" d ","fields":[
               {"constraints":[],"data_type":"uuid","default_value":"","key":"primary","name":"id","nullable":false,"references":""},
               {"constraints":[],"data_type":"texto","default_value":"","key":"none","name":"email","nullable":false,"references":""}],
              "id":"<id>","indexes":[],"name":"Usuario","rules":[]}])~",
         R"~([["datos","Usuario","","2 campo(s)"]])~",
         {}},
        {"a key in another case is no key",
         "data_model",
         R"~([{"name":"Rol","fields":[{"name":"codigo","key":"Primary","data_type":"","nullable":true,"references":"Cliente"}]}])~",
         R"~([{"description":"","fields":[
               {"constraints":[],"data_type":"entero","default_value":"","key":"primary","name":"id","nullable":false,"references":""},
               {"constraints":[],"data_type":"","default_value":"","key":"Primary","name":"codigo","nullable":true,"references":"Cliente"}],
              "id":"<id>","indexes":[],"name":"Rol","rules":[]}])~",
         R"~([["datos","Rol","","2 campo(s)"]])~",
         {"A «Rol» se le añadió una clave primaria «id» porque no traía una."}},
        {"the same name twice",
         "data_model",
         R"~([{"name":"X"},{"name":"X"}])~",
         R"~([{"description":"","fields":[{"constraints":[],"data_type":"entero","default_value":"","key":"primary",
                                          "name":"id","nullable":false,"references":""}],
              "id":"<id>","indexes":[],"name":"X","rules":[]}])~",
         R"~([["datos","X","","1 campo(s)"]])~",
         {"A «X» se le añadió una clave primaria «id» porque no traía una.",
          "La entidad «X» ya existe; no se duplicó."}},
        {"empty items", "data_model", "[]", "[]", "[]", {}},
    });
}

// These sections append without trimming and without looking for duplicates, so the same context
// sent twice is stored twice. An item is kept when it has at least one usable text: a note with
// only a kind stays, while one with only a status, or with a number as its text, is dropped
// without a finding.
TEST_F(AssistRequests, ListSectionAppend) {
    // Some sent members are not taken over: a note's status, a skill's skill_id and a
    // deliverable's contents come out empty. The change names the record by its text, name or
    // title. If that was not sent as text, a general word stands in, such as "nota" or
    // "entregable"; an empty title that was sent is used as it is, so the first context has an
    // empty target.
    expect_merges({
        {"notes",
         "notes",
         R"~([{"kind":"risk","text":"Riesgo","status":"done","id":"mine"},{"kind":" solo "},
                               {"status":"x"},{"text":5},"n"])~",
         R"~([{"created_at":0,"id":"<id>","kind":"risk","resolution":"","status":"","text":"Riesgo"},
             {"created_at":0,"id":"<id>","kind":" solo ","resolution":"","status":"","text":""}])~",
         R"~([["notes","Riesgo","","nuevo nota"],["notes","nota","","nuevo nota"]])~",
         {}},
        {"skills",
         "skills",
         R"~([{"purpose":"p","skill_id":"s"},{"name":"SQL","when":"w"}])~",
         R"~([{"id":"<id>","name":"","purpose":"p","skill_id":"","when":""},
             {"id":"<id>","name":"SQL","purpose":"","skill_id":"","when":"w"}])~",
         R"~([["skills","skill","","nuevo skill"],["skills","SQL","","nuevo skill"]])~",
         {}},
        {"deliverables",
         "deliverables",
         R"~([{"title":5,"kind":" doc ","contents":["x"]}])~",
         R"~([{"audience":"","contents":[],"format":"","id":"<id>","kind":" doc ","title":""}])~",
         R"~([["deliverables","entregable","","nuevo entregable"]])~",
         {}},
        {"contexts, one twice",
         "contexts",
         R"~([{"title":""},{"title":"T","source_note":"n"},{"title":"T","source_note":"n"}])~",
         R"~([{"id":"<id>","kind":"","source_note":"","summary":"","title":""},
             {"id":"<id>","kind":"","source_note":"n","summary":"","title":"T"},
             {"id":"<id>","kind":"","source_note":"n","summary":"","title":"T"}])~",
         R"~([["contexts","","","nuevo contexto"],["contexts","T","","nuevo contexto"],["contexts","T","","nuevo contexto"]])~",
         {}},
        {"empty items", "notes", "[]", "[]", "[]", {}},
    });
}

TEST_F(AssistRequests, MockupReferenceMerge) {
    // An empty mockup_id marks a screen that is listed but not yet linked to a mockup.
    const char* const pending = R"~({"mockups":[{"mockup_id":"","name":"Perfil"}]})~";
    // Added last, and decided by the document rather than by the proposal: it appears whenever the
    // merged list holds a pending reference, even if nothing was proposed. kBase has only the
    // linked m1, so there it needs a new screen.
    const std::string closing =
        "Las pantallas propuestas quedan como pendientes: hay que dibujarlas en Mockups y vincularlas.";
    // Names are trimmed and compared exactly: " Inicio " is a duplicate, "inicio" is new, and the
    // second "Carrito" collides with the one just added. New references always start pending, so
    // the sent mockup_id "x" is dropped, while screen and notes are stored as sent. A string in
    // the list is skipped silently; a blank name gives a finding.
    expect_merges({
        {"every reference drawn, nothing proposed", "mockups", "[]", "[]", "[]", {}},
        {"a pending reference, nothing proposed", "mockups", "[]", "[]", "[]", {closing}, pending},
        {"new screens, duplicates and nameless items",
         "mockups",
         R"~([{"name":" Inicio "},{"name":"inicio","screen":" s ","notes":" n ","mockup_id":"x"},{"name":"Carrito"},
             {"name":"Carrito"},"x",{"name":" "}])~",
         R"~([{"mockup_id":"","name":"inicio","notes":" n ","screen":" s "},
             {"mockup_id":"","name":"Carrito","notes":"","screen":""}])~",
         R"~([["mockups","inicio","","pantalla pendiente de dibujar"],["mockups","Carrito","","pantalla pendiente de dibujar"]])~",
         {"La pantalla «Inicio» ya estaba en la lista; no se duplicó.",
          "La pantalla «Carrito» ya estaba en la lista; no se duplicó.",
          "Una pantalla propuesta sin nombre se ignoró.", closing}},
        {"only a duplicate of a drawn screen",
         "mockups",
         R"~([{"name":"Inicio"}])~",
         "[]",
         "[]",
         {"La pantalla «Inicio» ya estaba en la lista; no se duplicó."}},
    });
}

// A requirement without a code gets a prefix by kind and the next number, padded to three digits.
// After FR-003, two new ones become FR-004 and FR-005. PERM and HU run their own numbers, and a
// kind not matched exactly, such as "Functional", falls to FR. The statement is trimmed and serves
// as title when none is sent. Unlike the other lists, this one reports items that are not objects.
TEST_F(AssistRequests, RequirementMerge) {
    // A sent code is trimmed and looked up, and a match is updated in place, keeping its id. In
    // the FR-003 row title and acceptance change, but the sent priority and status do not.
    // Acceptance loses blanks and non-texts yet keeps " y " untrimmed; a list with nothing usable
    // leaves the old one, so XYZ-9 still has ["a"]. The change shows the stored statement against
    // the sent one, hence "" where none was sent, though the stored statement remains. An unknown
    // code is kept for the new requirement, and the next item can update it.
    expect_merges({
        {"codes follow the greatest",
         "requirements",
         R"~([{"title":"Pago"},{"statement":" Se paga con tarjeta "}])~",
         R"~([{"acceptance":[],"code":"FR-004","id":"<id>","kind":"functional","links":[],"priority":"must",
              "statement":"","status":"draft","title":"Pago"},
             {"acceptance":[],"code":"FR-005","id":"<id>","kind":"functional","links":[],"priority":"must",
              "statement":"Se paga con tarjeta","status":"draft","title":"Se paga con tarjeta"}])~",
         R"~([["requerimientos","FR-004 · Pago","",""],["requerimientos","FR-005 · Se paga con tarjeta","","Se paga con tarjeta"]])~",
         {}},
        {"prefixes by kind on an empty document",
         "requirements",
         R"~([{"title":"a","kind":"permission","priority":""},{"title":"b","kind":"user_story","priority":5},
             {"title":"c","kind":"Functional"}])~",
         R"~([{"acceptance":[],"code":"PERM-001","id":"<id>","kind":"permission","links":[],"priority":"",
              "statement":"","status":"draft","title":"a"},
             {"acceptance":[],"code":"HU-001","id":"<id>","kind":"user_story","links":[],"priority":"must",
              "statement":"","status":"draft","title":"b"},
             {"acceptance":[],"code":"FR-001","id":"<id>","kind":"Functional","links":[],"priority":"must",
              "statement":"","status":"draft","title":"c"}])~",
         R"~([["requerimientos","PERM-001 · a","",""],["requerimientos","HU-001 · b","",""],["requerimientos","FR-001 · c","",""]])~",
         {},
         "{}"},
        {"FR-999 is followed by FR-1000",
         "requirements",
         R"~([{"title":"n"}])~",
         R"~([{"acceptance":[],"code":"FR-1000","id":"<id>","kind":"functional","links":[],"priority":"must",
              "statement":"","status":"draft","title":"n"}])~",
         R"~([["requerimientos","FR-1000 · n","",""]])~",
         {},
         R"~({"requirements":[{"code":"FR-999"}]})~"},
        // The largest 64-bit number has no successor and is passed over.
        {"the largest number is passed over",
         "requirements",
         R"~([{"title":"n"}])~",
         R"~([{"acceptance":[],"code":"FR-003","id":"<id>","kind":"functional","links":[],"priority":"must",
              "statement":"","status":"draft","title":"n"}])~",
         R"~([["requerimientos","FR-003 · n","",""]])~",
         {},
         R"~({"requirements":[{"code":"FR-9223372036854775807"},{"code":"FR-002"}]})~"},
        {"update by code",
         "requirements",
         R"~([{"code":" FR-003 ","title":"Alta nueva","acceptance":["  ","x",5," y "],"priority":"should","status":"done"}])~",
         R"~([{"acceptance":["x"," y "],"code":"FR-003","id":"r1","kind":"functional","links":[],"priority":"must",
              "statement":"El usuario se registra","status":"draft","title":"Alta nueva"}])~",
         R"~([["requerimientos","FR-003","El usuario se registra",""]])~",
         {}},
        {"one new code twice adds then updates",
         "requirements",
         R"~([{"code":"XYZ-9","title":"uno","statement":"s1","acceptance":["a"]},
             {"code":"XYZ-9","statement":"s2","kind":"validation","acceptance":[" "]}])~",
         R"~([{"acceptance":["a"],"code":"XYZ-9","id":"<id>","kind":"validation","links":[],"priority":"must",
              "statement":"s2","status":"draft","title":"uno"}])~",
         R"~([["requerimientos","XYZ-9 · uno","","s1"],["requerimientos","XYZ-9","s1","s2"]])~",
         {}},
        {"unusable items",
         "requirements",
         R"~(["x",5,{"title":" ","statement":3}])~",
         "[]",
         "[]",
         {"Un requerimiento propuesto no era un objeto y se ignoró.",
          "Un requerimiento propuesto no era un objeto y se ignoró.",
          "Un requerimiento sin título ni enunciado se ignoró."}},
        {"empty items", "requirements", "[]", "[]", "[]", {}},
    });
}

TEST_F(AssistRequests, TwoAppliesDifferOnlyInNewIds) {
    // Nothing here sends an id, so the diagram, both nodes and the edge get new ones. The edge
    // also stores its ends as the nodes' new ids, which differ from run to run as well.
    const Json payload = {
        {"document", Json::parse(kBase)},
        {"proposal",
         {{"module", "diagrams"},
          {"items",
           Json::parse(
               R"~([{"title":"D","nodes":[{"label":"A"},{"label":"B"}],"edges":[{"from":"a","to":"b"}]}])~")}}}};
    const Json first = data("promptproject.apply_proposal", payload);
    const Json second = data("promptproject.apply_proposal", payload);
    // Without this check, the next one would also pass if the ids were fixed.
    EXPECT_NE(first, second);
    EXPECT_EQ(without_new_ids(first), without_new_ids(second));
}

}  // namespace
}  // namespace vx::test
