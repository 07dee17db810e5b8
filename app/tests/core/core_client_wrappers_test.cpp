// What every op wrapper sends (op name, payload keys in order, defaults) and
// how it reads the reply, against the scripted stand-in core library.
#include <gtest/gtest.h>

#include <functional>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "support/fake_core_driver.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::FakeCore;
using testing::fixture;

// Json::parse throws on malformed text. wrapperCases() calls this while it builds the table, so a
// typo in one of the replies there ends the test before the first case has run, instead of failing
// a single row.
Json parse(const char* text) {
    return Json::parse(text);
}

// A complete project record. It must stay complete: the end of CompositeReplies shows that a
// record holding nothing but an id is refused with TypeError. The name is also read back there, as
// "Tienda".
const char* const kProject = R"({"id":"p-1","name":"Tienda","created_at":1,"updated_at":2})";
// A blueprint as it stands inside other replies, without its document: an element of the
// "blueprints" list of project.get and the "blueprint" of demo.seed. Replies that are a whole
// blueprint use the fixture file instead.
const char* const kSummary =
    R"({"id":"bp-1","project_id":"p-1","name":"Main","schema_version":1,"revision":1,"created_at":1,"updated_at":1})";
// Reply to both functionset.get and functionset.create. It holds one node while the create case
// sends two, which is fine, because the replies are canned and the table never compares them with
// what was sent.
const char* const kFunctionSet =
    R"({"id":"fs-1","blueprint_id":"bp-1","name":"Set","node_ids":["a"],"created_at":1,"updated_at":1})";
// Nothing but id and name, so the skill cases also check that a record without its other fields is
// read and not refused.
const char* const kSkill = R"({"id":"sk-1","name":"Skill"})";
// Reply for the source cases. It leaves out kind and origin, which source.create sends, so reading
// a source must not depend on them being there.
const char* const kSource = R"({"id":"s-1","name":"Repo","url":"https://example.invalid/r"})";
const char* const kCollection = R"({"id":"c-1","name":"Calidad"})";
// Reply for both usage cases. It carries no agent_role, skill_ids or status, though the requests
// send them, so these too must be optional when a usage is read.
const char* const kUsage = R"({"id":"u-1","task":"t","brief":"b"})";

// One wrapper call and what must come of it. A row stands alone: its reply is set just before its
// action runs, so rows can be added, moved or removed without touching the others.
struct WrapperCase {
    // Shown through SCOPED_TRACE when the row fails. Wrappers with several rows add the variant,
    // such as "updateProject path only", to tell them apart.
    const char* name;
    Json data;  // the reply's data
    // Runs after wrapperCases() has returned, so a lambda must capture locals by value. The result
    // of the call is dropped: a row proves that the reply can be read, and CompositeReplies checks
    // some of the values read.
    std::function<void(VermiluxCore&)> action;
    // Not owned. The text must outlive the row, which string literals do, and which is why the
    // computed mockup requests are kept in static storage.
    const char* request;  // the exact request text sent
};

// A small document that is easy to recognise in the request text. Wrappers that take a document as
// Json must pass it on as it is, so it shows up as {"name":"Doc"} in the expected payloads. Some
// replies reuse it as their "document" member.
Json doc() {
    return parse(R"({"name":"Doc"})");
}

// Builds the table, with the expected requests written out by hand so that key order and defaults
// are pinned. A default the call leaves out still appears in the text: listHistory("p-1") must
// send "limit":50, and createProject("Tienda", "d") must send "path":"". Changing a default in a
// wrapper therefore means changing its row here.
std::vector<WrapperCase> wrapperCases() {
    // The four fixtures are full records and serve as replies only. No expected request is made
    // from them, so editing a fixture file cannot change what a row expects to be sent.
    const Json blueprint = fixture("blueprint.json");
    const Json mockup = fixture("mockup.json");
    const Json promptProject = fixture("prompt_project.json");
    const Json proposal = fixture("functionset_proposal.json");
    // Sent by both the preview and the apply case. Their lambdas capture a copy, since this local
    // is gone by the time they run.
    const Json changeset = parse(R"({"changes":[],"rationale":"r"})");
    // The mockup wrappers take a typed MockupDoc and not Json, so the document in their requests
    // is whatever toJson() gives for this one.
    const MockupDoc mockupDoc(QStringLiteral("Login"));
    // The expected text is computed with the document's own toJson(). The three mockup rows that
    // use it therefore check the op, the keys around the document and the defaults, but not how a
    // mockup document itself is written; a change in toJson() moves both sides together.
    const QString mockupDocText = toQString(mockupDoc.toJson().dump());
    // Static because the rows keep bare c_str() pointers that are read after this function has
    // returned. Each call assigns the strings again, which may move their buffers, so rows of an
    // earlier call must not be used after a later one. Index 0 is create, 1 is save and 2 is
    // validate.
    static std::string mockupRequests[3];
    // createMockup is called without a blueprint, and the key is still sent, as an empty string
    // ahead of the document. The closing "}}" ends the payload and then the request.
    mockupRequests[0] =
        (R"({"op":"mockup.create","payload":{"project_id":"p-1","blueprint_id":"","document":)" +
         mockupDocText + "}}")
            .toStdString();
    // The summary left out of the saveMockup call is sent as an empty string after the document,
    // so here the text goes on behind the document before the two closing braces.
    mockupRequests[1] = (R"({"op":"mockup.save","payload":{"mockup_id":"m-1","document":)" + mockupDocText +
                         R"(,"summary":""}})")
                            .toStdString();
    mockupRequests[2] =
        (R"({"op":"mockup.validate","payload":{"document":)" + mockupDocText + "}}").toStdString();

    // Each row gives the name, the reply, the call and the request. In the replies, Json{{"key",
    // value}, ...} becomes an object because every element is a pair that starts with a string;
    // lists are spelled Json::array() so that they cannot be taken for objects. The delete rows
    // reply with nullptr, which is JSON null, so those wrappers must accept a reply without data.
    return {
        // Projects, blueprints, history, core information.
        {"listProjects", Json::array({parse(kProject)}), [](VermiluxCore& c) { c.listProjects(); },
         R"({"op":"project.list","payload":{}})"},
        {"getProject", Json{{"blueprints", Json::array({parse(kSummary)})}, {"project", parse(kProject)}},
         [](VermiluxCore& c) { c.getProject("p-1"); },
         R"({"op":"project.get","payload":{"project_id":"p-1"}})"},
        {"createProject", parse(kProject), [](VermiluxCore& c) { c.createProject("Tienda", "d"); },
         R"({"op":"project.create","payload":{"name":"Tienda","description":"d","path":""}})"},
        {"updateProject without changes", parse(kProject), [](VermiluxCore& c) { c.updateProject("p-1"); },
         R"({"op":"project.update","payload":{"project_id":"p-1"}})"},
        {"updateProject path only", parse(kProject),
         [](VermiluxCore& c) { c.updateProject("p-1", std::nullopt, QString()); },
         R"({"op":"project.update","payload":{"project_id":"p-1","path":""}})"},
        {"updateProject both", parse(kProject), [](VermiluxCore& c) { c.updateProject("p-1", "N", "/x"); },
         R"({"op":"project.update","payload":{"project_id":"p-1","name":"N","path":"/x"}})"},
        {"deleteProject", nullptr, [](VermiluxCore& c) { c.deleteProject("p-1"); },
         R"({"op":"project.delete","payload":{"project_id":"p-1"}})"},
        {"getBlueprint", blueprint, [](VermiluxCore& c) { c.getBlueprint("bp-1"); },
         R"({"op":"blueprint.get","payload":{"blueprint_id":"bp-1"}})"},
        {"createBlueprint without document", blueprint,
         [](VermiluxCore& c) { c.createBlueprint("p-1", "Main"); },
         R"({"op":"blueprint.create","payload":{"project_id":"p-1","name":"Main","description":""}})"},
        {"createBlueprint with document", blueprint,
         [](VermiluxCore& c) { c.createBlueprint("p-1", "Main", "d", doc()); },
         R"({"op":"blueprint.create","payload":{"project_id":"p-1","name":"Main","description":"d","document":{"name":"Doc"}}})"},
        {"saveBlueprint", blueprint, [](VermiluxCore& c) { c.saveBlueprint("bp-1", doc(), "Saved"); },
         R"({"op":"blueprint.save","payload":{"blueprint_id":"bp-1","document":{"name":"Doc"},"summary":"Saved"}})"},
        {"exportBlueprint", parse(R"({"format":"vermilux.blueprint"})"),
         [](VermiluxCore& c) { c.exportBlueprint("bp-1"); },
         R"({"op":"blueprint.export","payload":{"blueprint_id":"bp-1"}})"},
        {"importBlueprint", blueprint, [](VermiluxCore& c) { c.importBlueprint("p-1", doc()); },
         R"({"op":"blueprint.import","payload":{"project_id":"p-1","file":{"name":"Doc"}}})"},
        {"validate", parse(R"({"errors":[],"warnings":[]})"), [](VermiluxCore& c) { c.validate(doc()); },
         R"({"op":"blueprint.validate","payload":{"document":{"name":"Doc"}}})"},
        {"validateChangesetPreview", parse(R"({"ok":true})"),
         [changeset](VermiluxCore& c) { c.validateChangesetPreview("bp-1", changeset); },
         R"({"op":"changeset.preview","payload":{"blueprint_id":"bp-1","changeset":{"changes":[],"rationale":"r"}}})"},
        {"applyChangesetRaw", blueprint,
         [changeset](VermiluxCore& c) { c.applyChangesetRaw("bp-1", changeset); },
         R"({"op":"blueprint.apply_changeset","payload":{"blueprint_id":"bp-1","changeset":{"changes":[],"rationale":"r"},"summary":"resolución determinista del modelo"}})"},
        {"autofixPlan", parse(R"({"changeset":{}})"), [](VermiluxCore& c) { c.autofixPlan(doc()); },
         R"({"op":"blueprint.autofix_plan","payload":{"document":{"name":"Doc"}}})"},
        {"listHistory", Json::array(), [](VermiluxCore& c) { c.listHistory("p-1"); },
         R"({"op":"history.list","payload":{"project_id":"p-1","limit":50}})"},
        {"coreInfo", parse(R"({"abi_version":1,"core_version":"0.1.0","schema_version":1})"),
         [](VermiluxCore& c) { c.coreInfo(); }, R"({"op":"core.info","payload":{}})"},
        {"agentRoles", Json::array(), [](VermiluxCore& c) { c.agentRoles(); },
         R"({"op":"agent.roles","payload":{}})"},
        {"demoSeed", Json{{"project", parse(kProject)}, {"blueprint", parse(kSummary)}, {"seeded", true}},
         [](VermiluxCore& c) { c.demoSeed(); }, R"({"op":"demo.seed","payload":{}})"},

        // Specs and pseudocode.
        {"approveProposal", blueprint, [](VermiluxCore& c) { c.approveProposal("bp-1", "n-1"); },
         R"({"op":"component.approve_proposal","payload":{"blueprint_id":"bp-1","node_id":"n-1"}})"},
        {"rejectProposal", blueprint, [](VermiluxCore& c) { c.rejectProposal("bp-1", "n-1"); },
         R"({"op":"component.reject_proposal","payload":{"blueprint_id":"bp-1","node_id":"n-1"}})"},
        {"componentContext", Json::object(), [](VermiluxCore& c) { c.componentContext("bp-1", "n-1"); },
         R"({"op":"component.context","payload":{"blueprint_id":"bp-1","node_id":"n-1"}})"},
        {"parsePseudocode", parse(R"({"ok":true})"), [](VermiluxCore& c) { c.parsePseudocode("FINALIZAR"); },
         R"({"op":"pseudocode.parse","payload":{"text":"FINALIZAR"}})"},
        {"renderPseudocode", parse(R"({"text":"FINALIZAR"})"),
         [](VermiluxCore& c) { c.renderPseudocode(Program{{Statement{}}}, "es"); },
         R"({"op":"pseudocode.render","payload":{"program":{"statements":[{"op":"finalizar"}]},"locale":"es"}})"},
        {"simulatePseudocode", parse(R"({"ok":true})"),
         [](VermiluxCore& c) {
             // The empty inputs and data must go out as {} and not be dropped, and the step limit
             // given here must arrive unchanged as max_steps.
             c.simulatePseudocode(parse(R"({"statements":[]})"), Json::object(), Json::object(), 20000);
         },
         R"({"op":"pseudocode.simulate","payload":{"program":{"statements":[]},"inputs":{},"data":{},"max_steps":20000}})"},

        // Function sets.
        {"getFunctionSet", parse(kFunctionSet), [](VermiluxCore& c) { c.getFunctionSet("fs-1"); },
         R"({"op":"functionset.get","payload":{"functionset_id":"fs-1"}})"},
        {"listFunctionSets", Json::array(), [](VermiluxCore& c) { c.listFunctionSets("bp-1"); },
         R"({"op":"functionset.list","payload":{"blueprint_id":"bp-1"}})"},
        {"createFunctionSet", parse(kFunctionSet),
         [](VermiluxCore& c) {
             // The node ids keep the order given, and the description left out of the call is sent
             // as an empty string between the name and the ids.
             c.createFunctionSet("bp-1", "Set", {"a", "b"});
         },
         R"({"op":"functionset.create","payload":{"blueprint_id":"bp-1","name":"Set","description":"","node_ids":["a","b"]}})"},
        {"deleteFunctionSet", nullptr, [](VermiluxCore& c) { c.deleteFunctionSet("fs-1"); },
         R"({"op":"functionset.delete","payload":{"functionset_id":"fs-1"}})"},
        {"listFunctionSetProposals", Json::array({proposal}),
         [](VermiluxCore& c) { c.listFunctionSetProposals("fs-1"); },
         R"({"op":"functionset.list_proposals","payload":{"functionset_id":"fs-1","limit":50}})"},
        {"proposeFunctionSet with only a change set", proposal,
         [](VermiluxCore& c) {
             // A null author is treated like a missing one: neither it nor the absent instruction
             // and rationale appear in the payload. Only the set's id and the change set are sent.
             c.proposeFunctionSet("fs-1", parse(R"({"author":null,"changeset":{"changes":[]}})"));
         },
         R"({"op":"functionset.propose","payload":{"functionset_id":"fs-1","changeset":{"changes":[]}}})"},
        {"proposeFunctionSet in full", proposal,
         [](VermiluxCore& c) {
             // The reverse of the row above. The three texts are sent in the wrapper's order
             // (instruction, author, rationale), not in the order of this object, and the change
             // set that is missing here goes out as an explicit null instead of being left out.
             c.proposeFunctionSet("fs-1", parse(R"({"rationale":"r","author":"a","instruction":"i"})"));
         },
         R"({"op":"functionset.propose","payload":{"functionset_id":"fs-1","instruction":"i","author":"a","rationale":"r","changeset":null}})"},
        {"approveFunctionSetProposal", Json{{"blueprint", blueprint}, {"proposal", proposal}},
         [](VermiluxCore& c) { c.approveFunctionSetProposal("fp-1"); },
         R"({"op":"functionset.approve_proposal","payload":{"proposal_id":"fp-1"}})"},
        {"rejectFunctionSetProposal", proposal, [](VermiluxCore& c) { c.rejectFunctionSetProposal("fp-1"); },
         R"({"op":"functionset.reject_proposal","payload":{"proposal_id":"fp-1"}})"},
        {"functionSetContext", Json::object(), [](VermiluxCore& c) { c.functionSetContext("fs-1"); },
         R"({"op":"functionset.context","payload":{"functionset_id":"fs-1"}})"},

        // Mockups.
        {"getMockup", mockup, [](VermiluxCore& c) { c.getMockup("m-1"); },
         R"({"op":"mockup.get","payload":{"mockup_id":"m-1"}})"},
        {"listMockups", Json::array(), [](VermiluxCore& c) { c.listMockups("p-1"); },
         R"({"op":"mockup.list","payload":{"project_id":"p-1"}})"},
        {"createMockup without blueprint", mockup,
         [mockupDoc](VermiluxCore& c) { c.createMockup(mockupDoc, "p-1"); }, mockupRequests[0].c_str()},
        {"saveMockup without summary", mockup,
         [mockupDoc](VermiluxCore& c) { c.saveMockup("m-1", mockupDoc); }, mockupRequests[1].c_str()},
        {"deleteMockup", nullptr, [](VermiluxCore& c) { c.deleteMockup("m-1"); },
         R"({"op":"mockup.delete","payload":{"mockup_id":"m-1"}})"},
        {"validateMockup", parse(R"({"valid":true})"),
         [mockupDoc](VermiluxCore& c) { c.validateMockup(mockupDoc); }, mockupRequests[2].c_str()},
        {"seedLoginMockup", Json{{"created", true}, {"mockup", mockup}},
         [](VermiluxCore& c) { c.seedLoginMockup("p-1"); },
         R"({"op":"mockup.seed_login","payload":{"project_id":"p-1"}})"},

        // Prompt projects.
        {"listPromptProjects", Json::array(), [](VermiluxCore& c) { c.listPromptProjects("p-1"); },
         R"({"op":"promptproject.list","payload":{"project_id":"p-1"}})"},
        {"createPromptProject without document", promptProject,
         [](VermiluxCore& c) { c.createPromptProject("Plan", "p-1"); },
         R"({"op":"promptproject.create","payload":{"project_id":"p-1","name":"Plan"}})"},
        {"createPromptProject with document", promptProject,
         [](VermiluxCore& c) { c.createPromptProject("Plan", "p-1", doc()); },
         R"({"op":"promptproject.create","payload":{"project_id":"p-1","name":"Plan","document":{"name":"Doc"}}})"},
        {"getPromptProject", promptProject, [](VermiluxCore& c) { c.getPromptProject("pp-1"); },
         R"({"op":"promptproject.get","payload":{"prompt_project_id":"pp-1"}})"},
        {"savePromptProject", promptProject, [](VermiluxCore& c) { c.savePromptProject("pp-1", doc(), ""); },
         R"({"op":"promptproject.save","payload":{"prompt_project_id":"pp-1","document":{"name":"Doc"},"summary":""}})"},
        {"deletePromptProject", nullptr, [](VermiluxCore& c) { c.deletePromptProject("pp-1"); },
         R"({"op":"promptproject.delete","payload":{"prompt_project_id":"pp-1"}})"},
        {"evaluatePromptProject", Json::object(), [](VermiluxCore& c) { c.evaluatePromptProject(doc()); },
         R"({"op":"promptproject.evaluate","payload":{"document":{"name":"Doc"}}})"},
        {"exportPromptProject", Json::object(), [](VermiluxCore& c) { c.exportPromptProject("pp-1"); },
         R"({"op":"promptproject.export","payload":{"prompt_project_id":"pp-1"}})"},
        {"promptProjectMasterPrompt", Json::object(),
         [](VermiluxCore& c) { c.promptProjectMasterPrompt(doc()); },
         R"({"op":"promptproject.master_prompt","payload":{"document":{"name":"Doc"}}})"},
        {"promptProjectImpact", Json::object(),
         [](VermiluxCore& c) { c.promptProjectImpact(doc(), "requirement:r-1"); },
         R"({"op":"promptproject.impact","payload":{"document":{"name":"Doc"},"target":"requirement:r-1"}})"},
        {"promptProjectLayoutDiagram without id", Json{{"document", doc()}},
         [](VermiluxCore& c) { c.promptProjectLayoutDiagram(doc(), ""); },
         R"({"op":"promptproject.layout_diagram","payload":{"document":{"name":"Doc"}}})"},
        {"promptProjectLayoutDiagram with id", Json{{"document", doc()}},
         [](VermiluxCore& c) { c.promptProjectLayoutDiagram(doc(), "d-1"); },
         R"({"op":"promptproject.layout_diagram","payload":{"document":{"name":"Doc"},"diagram_id":"d-1"}})"},
        {"promptProjectFromProject", Json{{"created", false}, {"prompt_project", promptProject}},
         [](VermiluxCore& c) { c.promptProjectFromProject("p-1"); },
         R"({"op":"promptproject.from_project","payload":{"project_id":"p-1"}})"},
        {"promptProjectDeriveComponents", Json::object(),
         [](VermiluxCore& c) { c.promptProjectDeriveComponents(doc()); },
         R"({"op":"promptproject.derive_components","payload":{"document":{"name":"Doc"}}})"},
        {"promptProjectSeedTasks", Json::object(), [](VermiluxCore& c) { c.promptProjectSeedTasks(doc()); },
         R"({"op":"promptproject.seed_tasks","payload":{"document":{"name":"Doc"}}})"},
        {"proposePromptProject", Json::object(),
         [](VermiluxCore& c) { c.proposePromptProject(doc(), parse(R"({"module":"identity"})")); },
         R"({"op":"promptproject.propose","payload":{"document":{"name":"Doc"},"proposal":{"module":"identity"}}})"},
        {"applyPromptProjectProposal", Json{{"document", doc()}},
         [](VermiluxCore& c) { c.applyPromptProjectProposal(doc(), Json::object()); },
         R"({"op":"promptproject.apply_proposal","payload":{"document":{"name":"Doc"},"proposal":{}}})"},
        {"promptProjectContext", Json::object(),
         [](VermiluxCore& c) { c.promptProjectContext(doc(), "identity"); },
         R"({"op":"promptproject.context","payload":{"document":{"name":"Doc"},"module":"identity"}})"},
        {"promptProjectImportDocument", Json{{"document", doc()}},
         [](VermiluxCore& c) { c.promptProjectImportDocument(doc()); },
         R"({"op":"promptproject.import_document","payload":{"document":{"name":"Doc"}}})"},

        // Skill catalogue.
        {"listSkills without filters", Json::array({parse(kSkill)}), [](VermiluxCore& c) { c.listSkills(); },
         R"({"op":"skill.list","payload":{"query":"","specialty":"","technology":"","tag":"","category":"","collection_id":"","license":"","status":"","source_id":""}})"},
        {"listSkills with filters", Json::array(),
         [](VermiluxCore& c) {
             // Fields not set here stay empty but are still sent: both skill.list rows carry the
             // same nine text keys. The two lists differ, as the row without filters shows: an
             // empty list leaves its key out of the payload.
             SkillListFilter filter;
             filter.query = "api";
             filter.license = "permissive";
             // Set before the technologies, yet expected after them, so the payload order is the
             // wrapper's and does not follow the caller. The single "tag" key is separate and
             // stays empty.
             filter.tags = {"rest"};
             // Sent under "technologies" in the order given, first "qt" and then "c++". The single
             // "technology" key is not filled from this list and stays empty.
             filter.technologies = {"qt", "c++"};
             c.listSkills(filter);
         },
         R"({"op":"skill.list","payload":{"query":"api","specialty":"","technology":"","tag":"","category":"","collection_id":"","license":"permissive","status":"","source_id":"","technologies":["qt","c++"],"tags":["rest"]}})"},
        {"getSkill", parse(kSkill), [](VermiluxCore& c) { c.getSkill("sk-1"); },
         R"({"op":"skill.get","payload":{"skill_id":"sk-1"}})"},
        {"recommendSkills", Json::array(), [](VermiluxCore& c) { c.recommendSkills("login"); },
         R"({"op":"skill.recommend","payload":{"task":"login","limit":10}})"},
        {"skillFacets", Json::object(), [](VermiluxCore& c) { c.skillFacets(); },
         R"({"op":"skill.facets","payload":{}})"},
        {"listSkillActivity", Json::array(), [](VermiluxCore& c) { c.listSkillActivity(); },
         R"({"op":"skill.activity","payload":{"limit":120,"kind":"","skill_id":""}})"},
        {"skillSeed", parse(R"({"created":3,"existing":0})"), [](VermiluxCore& c) { c.skillSeed(); },
         R"({"op":"skill.seed","payload":{}})"},
        {"setSkillStatus", parse(kSkill), [](VermiluxCore& c) { c.setSkillStatus("sk-1", "selected"); },
         R"({"op":"skill.set_status","payload":{"skill_id":"sk-1","status":"selected"}})"},
        {"deleteSkill", nullptr, [](VermiluxCore& c) { c.deleteSkill("sk-1"); },
         R"({"op":"skill.delete","payload":{"skill_id":"sk-1"}})"},
        {"evaluateSkill", parse(kSkill),
         [](VermiluxCore& c) { c.evaluateSkill("sk-1", "validated", "ok", 4); },
         R"({"op":"skill.evaluate","payload":{"skill_id":"sk-1","score":4,"notes":"ok","decision":"validated"}})"},
        {"skillDiscover", Json::object(),
         [](VermiluxCore& c) { c.skillDiscover("s-1", {parse(R"({"path":"a"})")}); },
         R"({"op":"skill.discover","payload":{"source_id":"s-1","items":[{"path":"a"}],"complete":true}})"},
        {"listSkillSources", Json::array({parse(kSource)}), [](VermiluxCore& c) { c.listSkillSources(); },
         R"({"op":"source.list","payload":{}})"},
        {"createSkillSource", parse(kSource),
         [](VermiluxCore& c) { c.createSkillSource("Repo", "https://example.invalid/r"); },
         R"({"op":"source.create","payload":{"name":"Repo","url":"https://example.invalid/r","kind":"github_repo","origin":""}})"},
        {"deleteSkillSource", nullptr, [](VermiluxCore& c) { c.deleteSkillSource("s-1"); },
         R"({"op":"source.delete","payload":{"source_id":"s-1"}})"},
        {"checkSkillSource", parse(kSource), [](VermiluxCore& c) { c.checkSkillSource("s-1", false); },
         R"({"op":"source.check","payload":{"source_id":"s-1","ok":false}})"},
        {"listSkillCollections", Json::array({parse(kCollection)}),
         [](VermiluxCore& c) { c.listSkillCollections(); }, R"({"op":"collection.list","payload":{}})"},
        {"createSkillCollection", parse(kCollection),
         [](VermiluxCore& c) { c.createSkillCollection("Calidad", "d"); },
         R"({"op":"collection.create","payload":{"name":"Calidad","description":"d"}})"},
        {"updateSkillCollection", parse(kCollection),
         [](VermiluxCore& c) { c.updateSkillCollection("c-1", "Calidad", ""); },
         R"({"op":"collection.update","payload":{"collection_id":"c-1","name":"Calidad","description":""}})"},
        {"deleteSkillCollection", nullptr, [](VermiluxCore& c) { c.deleteSkillCollection("c-1"); },
         R"({"op":"collection.delete","payload":{"collection_id":"c-1"}})"},
        {"collectionAddSkill", nullptr, [](VermiluxCore& c) { c.collectionAddSkill("c-1", "sk-1"); },
         R"({"op":"collection.add_skill","payload":{"collection_id":"c-1","skill_id":"sk-1"}})"},
        {"collectionRemoveSkill", nullptr, [](VermiluxCore& c) { c.collectionRemoveSkill("c-1", "sk-1"); },
         R"({"op":"collection.remove_skill","payload":{"collection_id":"c-1","skill_id":"sk-1"}})"},
        {"createSkillUsage", parse(kUsage),
         [](VermiluxCore& c) { c.createSkillUsage("t", "plan", {"sk-1"}); },
         R"({"op":"usage.create","payload":{"task":"t","agent_role":"plan","skill_ids":["sk-1"]}})"},
        {"setSkillUsageStatus", parse(kUsage),
         [](VermiluxCore& c) { c.setSkillUsageStatus("u-1", "prepared"); },
         R"({"op":"usage.set_status","payload":{"usage_id":"u-1","status":"prepared"}})"},
    };
}

// Compares requests as exact text, so a key that is moved, added or left out fails the row even
// where the JSON would mean the same. One client serves the whole table.
TEST(CoreWrappers, SendTheirOpAndPayloadAndReadTheReply) {
    // Declared before the client so that it is destroyed after it; keep this order in both tests.
    FakeCore fake;
    auto core = fake.openClient();
    // The table is a temporary that lives until the loop ends, so the row reference and its
    // request pointer stay valid throughout the body.
    for (const WrapperCase& c : wrapperCases()) {
        SCOPED_TRACE(c.name);
        // Must come before the action: the wrapper reads its reply within the call, and would
        // otherwise be given the one of the row before.
        fake.replyData(c.data);
        try {
            // The return value is ignored on purpose; what counts here is that reading the reply
            // does not throw.
            c.action(*core);
        } catch (const AppException& error) {
            // Adds a failure without leaving the loop, so the request of this row is still
            // compared and the rows after it still run. An exception of another type is not caught
            // here and would end the test.
            ADD_FAILURE() << error.what();
        }
        // Looks at the last request only, so a wrapper that sent a second one would be compared by
        // that second text.
        EXPECT_EQ(fake.lastRequestText().toStdString(), c.request);
    }
}

// Pairs and records read out of one reply object.
TEST(CoreWrappers, CompositeReplies) {
    // In this test the replies matter and the requests do not, so many calls below pass empty
    // objects as arguments.
    FakeCore fake;
    auto core = fake.openClient();

    // Here the values are checked, where the table only made sure that the same reply can be read:
    // the project comes from one member and the summaries from the other.
    fake.replyData(Json{{"blueprints", Json::array({parse(kSummary)})}, {"project", parse(kProject)}});
    const ProjectDetail detail = core->getProject("p-1");
    EXPECT_EQ(detail.project.name, QStringLiteral("Tienda"));
    // An ASSERT, since the next line reads element 0 and must not run on an empty list. The same
    // holds for the other size checks that are followed by an index.
    ASSERT_EQ(detail.blueprints.size(), 1);
    EXPECT_EQ(detail.blueprints[0].id, QStringLiteral("bp-1"));

    // The project and the blueprint are valid, so the text "yes" in place of a boolean is what
    // must raise the TypeError.
    fake.replyData(Json{{"project", parse(kProject)}, {"blueprint", parse(kSummary)}, {"seeded", "yes"}});
    EXPECT_THROW(core->demoSeed(), TypeError);

    // In contrast to demoSeed above, a "created" of the wrong type is no error: the number 1 is
    // read as false and the mockup is still returned.
    fake.replyData(Json{{"created", 1}, {"mockup", fixture("mockup.json")}});
    const LoginMockupSeed seed = core->seedLoginMockup("p-1");
    EXPECT_FALSE(seed.created);  // only JSON true counts
    EXPECT_EQ(seed.mockup.id, QStringLiteral("m-1"));

    // The flag alone is not enough: without the "prompt_project" member there is no record to
    // return, so the call must throw and not give back an empty one.
    fake.replyData(Json{{"created", true}});
    EXPECT_THROW(core->promptProjectFromProject("p-1"), TypeError);

    // Entries of the wrong type are skipped one by one. Of the two changes the text "x" is
    // dropped, leaving one; of the three findings the number and the null are dropped, leaving
    // "f".
    fake.replyData(
        parse(R"({"document":{"a":1},"changes":[{"area":"identity"},"x"],"findings":["f",1,null]})"));
    const AppliedProposal applied = core->applyPromptProjectProposal(Json::object(), Json::object());
    EXPECT_EQ(applied.document, parse(R"({"a":1})"));
    ASSERT_EQ(applied.changes.size(), 1);
    EXPECT_EQ(applied.changes[0].area, QStringLiteral("identity"));
    EXPECT_EQ(applied.findings, QStringList{QStringLiteral("f")});

    // The text "stray" is not a file object and is passed over, so the one file left is README.md
    // at index 0.
    fake.replyData(parse(R"({"files":["stray",{"path":"README.md","content":"# Plan"}]})"));
    const QList<ExportFile> files = core->exportPromptProject("pp-1");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, QStringLiteral("README.md"));
    // A reply without "files" gives an empty list and no exception.
    fake.replyData(Json::object());
    EXPECT_TRUE(core->exportPromptProject("pp-1").isEmpty());

    // A missing text and a null one must read alike. QString compares a null string equal to an
    // empty one, so this check does not tell the two apart.
    for (const char* reply : {R"({})", R"({"text":null})"}) {
        fake.replyData(parse(reply));
        EXPECT_EQ(core->promptProjectMasterPrompt(Json::object()), QString());
    }
    // The program sent is empty; the text returned comes from the reply alone.
    fake.replyData(parse(R"({"text":"FINALIZAR"})"));
    EXPECT_EQ(core->renderPseudocode(Program{}, "es"), QStringLiteral("FINALIZAR"));

    // The same skipping as for files: the number 2 is no task, so one of two entries remains.
    fake.replyData(parse(R"({"tasks":[{"id":"t-1"},2]})"));
    EXPECT_EQ(core->promptProjectSeedTasks(Json::object()).size(), 1);

    // Set once for both calls below, which each need a "document" member and must throw when the
    // reply has none.
    fake.replyData(parse(R"({"other":{}})"));
    EXPECT_THROW(core->promptProjectImportDocument(Json::object()), TypeError);
    EXPECT_THROW(core->promptProjectLayoutDiagram(Json::object(), ""), TypeError);

    // Both counts are required: "created" alone is refused, and the same reply with "existing"
    // added is accepted.
    fake.replyData(parse(R"({"created":2})"));
    EXPECT_THROW(core->skillSeed(), TypeError);
    fake.replyData(parse(R"({"created":2,"existing":5})"));
    EXPECT_EQ(core->skillSeed().existing, 5);

    // The first project is complete and the second has only an id. Unlike the changes, files and
    // tasks above, where odd entries are skipped, one bad project here makes the whole call throw.
    fake.replyData(Json::array({parse(kProject), parse(R"({"id":"p-2"})")}));
    EXPECT_THROW(core->listProjects(), TypeError);  // no partial list
}

}  // namespace
}  // namespace vx::app
