// The records of the prompt-project document's sections: identity to
// components. Every member may be missing and then takes its empty value; keys
// the record does not declare are skipped; a value of another JSON kind, null
// included, is refused. Declaration order is the order of the array form and
// of the stored and exported texts.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/pseudocode/program.h"
#include "json/json.h"
#include "json/record.h"

namespace vx {

// An aggregate without constructors: a brace list fills members by position, so swapping two
// neighbouring strings such as problem and vision would compile and exchange their texts. The same
// holds for the document's other records below. The defaulted comparison goes member by member, so
// two values are equal only when each text and list matches.
struct Identity {
    std::string name;
    std::string description;
    std::string problem;
    std::string vision;
    TextList goals;
    TextList specific_goals;
    TextList users;
    TextList use_cases;
    TextList scope;
    TextList out_of_scope;
    TextList constraints;
    TextList success_metrics;
    bool operator==(const Identity&) const = default;
};

// id and code are separate texts, and nothing in this type ties them together or keeps them
// unique. kind, priority and status are plain strings as well, so the type accepts a word it has
// never seen, and comparison is case-sensitive: "Open" and "open" make two different records.
struct Requirement {
    std::string id;
    std::string code;
    std::string kind;
    std::string title;
    std::string statement;
    std::string priority;
    std::string status;
    TextList acceptance;
    TextList links;
    bool operator==(const Requirement&) const = default;
};

// Five strings and no list, so a default-constructed one is entirely empty and equals what reading
// a record with no members gives.
struct ContextDoc {
    std::string id;
    std::string kind;
    std::string title;
    std::string summary;
    std::string source_note;
    bool operator==(const ContextDoc&) const = default;
};

// Ten single texts come first, then three lists, then deploy_strategy as a single text again,
// which puts it at index 13 of the array form.
struct Architecture {
    std::string platform;
    std::string language;
    std::string framework;
    std::string style;
    std::string database;
    std::string data_access;
    std::string api_style;
    std::string auth;
    std::string infrastructure;
    std::string hosting;
    TextList external_services;
    TextList dependencies;
    TextList environments;
    std::string deploy_strategy;
    bool operator==(const Architecture&) const = default;
};

// choice is one text and alternatives a list beside it; the type does not relate them, so the
// chosen text may or may not appear among the alternatives.
struct TechDecision {
    std::string id;
    std::string topic;
    std::string choice;
    std::string rationale;
    TextList alternatives;
    std::string status;
    bool operator==(const TechDecision&) const = default;
};

// A column of an entity; it has no id of its own.
struct Field {
    // Without an id, a column is told from its siblings only by name or position, and the type
    // does not stop two columns from sharing a name.
    std::string name;
    std::string data_type;
    bool nullable = false;
    std::string key;
    std::string references;
    // Text whatever data_type says, so a default of 0 has to arrive as the string "0"; the bare
    // number is of another JSON kind and is refused.
    std::string default_value;
    TextList constraints;
    bool operator==(const Field&) const = default;
};

// Owns its columns by value: copying an entity copies them, and comparing two entities compares
// the columns in order, so columns a, b and columns b, a differ.
struct Entity {
    std::string id;
    std::string name;
    std::string description;
    std::vector<Field> fields;
    TextList indexes;
    TextList rules;
    bool operator==(const Entity&) const = default;
};

// from and to are texts, not pointers, so removing what they name leaves the relation in place
// with the old text. kind comes second here but fifth in DiagramEdge: the array form of a relation
// read as an edge would put kind into from, and as both are strings no kind mismatch would show it
// at that position.
struct Relation {
    std::string id;
    std::string kind;
    std::string from;
    std::string to;
    std::string label;
    bool operator==(const Relation&) const = default;
};

// Entities and relations lie side by side, not nested, so erasing an entity does not erase the
// relations that name it.
struct DataModel {
    std::vector<Entity> entities;
    std::vector<Relation> relations;
    TextList seed_data;
    TextList migrations;
    bool operator==(const DataModel&) const = default;
};

struct Process {
    std::string id;
    std::string name;
    std::string summary;
    std::string trigger;
    TextList inputs;
    TextList outputs;
    // Structured, unlike the texts around it. Equality of a Process depends on Program being
    // comparable; without that the defaulted operator above would be deleted.
    Program pseudocode;
    TextList errors;
    TextList rules;
    TextList links;
    bool operator==(const Process&) const = default;
};

// group is a text carried by the node, not a container that owns it: the nodes sit flat in
// Diagram::nodes.
struct DiagramNode {
    std::string id;
    std::string label;
    std::string shape;
    std::string group;
    // The initializer matters: strings start empty by themselves, but a double without one would
    // be indeterminate in a default-initialized node. A missing coordinate is therefore 0.0, the
    // same as an explicit 0. A NaN is unequal to itself, so a node holding one does not equal its
    // own copy.
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    std::string fill;
    TextList links;
    bool operator==(const DiagramNode&) const = default;
};

// The ends are texts, and nothing in this type checks them against the nodes of the diagram that
// holds the edge.
struct DiagramEdge {
    std::string id;
    std::string from;
    std::string to;
    std::string label;
    std::string kind;
    // Stored on its own; neither this flag nor kind is derived from the other here.
    bool dashed = false;
    bool operator==(const DiagramEdge&) const = default;
};

// Equality takes in coordinates and order: moving one node from x 10 to x 11, or exchanging two
// edges in the vector, makes the whole diagram unequal.
struct Diagram {
    std::string id;
    std::string kind;
    std::string title;
    std::string description;
    std::string layout;
    std::vector<DiagramNode> nodes;
    std::vector<DiagramEdge> edges;
    bool operator==(const Diagram&) const = default;
};

// hex is kept as a text, so "#fff", "#FFF" and "#ffffff" are three different values to the
// comparison.
struct PaletteColor {
    std::string name;
    std::string hex;
    std::string usage;
    bool operator==(const PaletteColor&) const = default;
};

// identity is a plain text here, not the Identity record, and components is a list of texts, not
// of Component records.
struct VisualDesign {
    std::string identity;
    std::string style;
    std::vector<PaletteColor> palette;
    TextList typography;
    TextList components;
    std::string navigation;
    std::string responsive_notes;
    TextList asset_sources;
    TextList references;
    bool operator==(const VisualDesign&) const = default;
};

// A screen and the stored mockup that draws it; refers to it by mockup_id.
struct MockupRef {
    // The sole id in this record; the type allows two entries to carry the same one.
    std::string mockup_id;
    std::string name;
    std::string screen;
    std::string notes;
    bool operator==(const MockupRef&) const = default;
};

// id and skill_id are neighbouring strings, so exchanging them in a brace list or in the array
// form would raise no type error.
struct SkillNeed {
    std::string id;
    std::string skill_id;
    std::string name;
    std::string purpose;
    std::string when;
    bool operator==(const SkillNeed&) const = default;
};

// Has no id. TestCase::level is a text that is not matched against these entries here.
struct TestLevel {
    std::string kind;
    std::string scope;
    TextList tools;
    std::string notes;
    bool operator==(const TestLevel&) const = default;
};

// Holds a single requirement text, unlike BuildTask, whose requirements member is a list.
struct TestCase {
    std::string id;
    std::string requirement;
    std::string title;
    std::string given;
    std::string when;
    std::string then;
    std::string level;
    std::string priority;
    bool operator==(const TestCase&) const = default;
};

// coverage_expected is a text, so the string "80" is taken while the bare number 80 is refused.
struct Testing {
    std::string strategy;
    std::vector<TestLevel> levels;
    std::vector<TestCase> cases;
    std::string coverage_expected;
    TextList definition_of_done;
    bool operator==(const Testing&) const = default;
};

// title comes before kind, whereas Requirement and ContextDoc put kind first. Both are strings, so
// an array in the wrong order would be accepted with the two exchanged.
struct Deliverable {
    std::string id;
    std::string title;
    std::string kind;
    std::string format;
    std::string audience;
    TextList contents;
    bool operator==(const Deliverable&) const = default;
};

// A single text at each end with four lists between them: in the array form the lists sit at
// indexes 1 to 4 and notes at 5.
struct AgentInstructions {
    std::string autonomy;
    TextList must_read_order;
    TextList forbidden;
    TextList workflow;
    TextList verification;
    std::string notes;
    bool operator==(const AgentInstructions&) const = default;
};

struct Note {
    std::string id;
    std::string kind;
    std::string text;
    std::string status;
    std::string resolution;
    // Needs 64 bits: a signed 32-bit count of milliseconds overflows after just under 25 days. A
    // missing value reads as 0, which cannot be told from a note stamped at the epoch itself.
    std::int64_t created_at = 0;  // milliseconds since the Unix epoch
    bool operator==(const Note&) const = default;
};

struct BuildTask {
    // Must be unique for the ordering to succeed: two tasks with the same id give fewer placed ids
    // than tasks, and order_build_tasks then returns ok as false. The empty string is an id like
    // any other there, so two tasks read without an id clash as well.
    std::string id;
    std::string title;
    std::string objective;
    std::string description;
    TextList requirements;
    TextList components;
    // Read as task ids by order_build_tasks and TaskReach: if task b lists a, then a is placed
    // before b. An id that matches no task is ignored by the ordering and is a dead end for
    // reachability, so a misspelt one loosens the order without an error.
    TextList depends_on;
    TextList files;
    TextList instructions;
    TextList constraints;
    TextList acceptance;
    TextList tests;
    TextList evidence;
    std::string status;
    TextList links;
    bool operator==(const BuildTask&) const = default;
};

// request and response are plain texts: a body given as a JSON object instead of a string is
// refused.
struct ApiSpec {
    std::string id;
    std::string method;
    std::string path;
    std::string summary;
    std::string request;
    std::string response;
    TextList links;
    bool operator==(const ApiSpec&) const = default;
};

// The ApiSpec entries are held by value, so they are copied, compared and destroyed together with
// the component.
struct Component {
    std::string id;
    std::string name;
    std::string kind;
    std::string layer;
    std::string tech;
    std::vector<ApiSpec> apis;
    TextList links;
    bool operator==(const Component&) const = default;
};

// What the compact and pretty writers refuse to store: such a coordinate
// would come back as null, which no reader takes.
inline constexpr std::string_view kNonFiniteCoordinate = "diagram coordinate is not a finite number";

// A diagram coordinate: any JSON number in, a real out; the reply value keeps
// null for a value that is not finite, the stored and exported texts refuse it.
struct CoordinateCodec : json::Codec<double> {
    // Hides the inherited write instead of overriding it, so the check applies only where a field
    // names CoordinateCodec as its codec. Everything else comes unchanged from the base, which is
    // why reading and the reply value behave as for any double.
    static void write(json::TextWriter& w, double v) {
        // NaN and both infinities fail isfinite. Testing before w.real keeps the bad value out of
        // the text, though members written earlier may already be in w, so the partial text must
        // not be used after the throw.
        if (!std::isfinite(v)) throw json::EncodeError(std::string(kNonFiniteCoordinate));
        w.real(v);
    }
};

}  // namespace vx

namespace vx::json {

// Ties JSON keys to members. Each key is a literal of its own: renaming the C++ member leaves the
// stored format alone, while changing the literal turns the key in older texts into an undeclared
// one, which is skipped and leaves the member empty. Order counts in the array form, so an entry
// inserted in the middle shifts the position of those after it.
template <>
struct Record<Identity> {
    // A separate literal, so renaming the struct does not change it.
    static constexpr std::string_view name = "Identity";
    // The entries hold pointers to members and no object, so this one compile-time table serves
    // every Identity.
    static constexpr auto fields = std::tuple{
        defaulted("name", &Identity::name),
        defaulted("description", &Identity::description),
        defaulted("problem", &Identity::problem),
        defaulted("vision", &Identity::vision),
        defaulted("goals", &Identity::goals),
        defaulted("specific_goals", &Identity::specific_goals),
        defaulted("users", &Identity::users),
        defaulted("use_cases", &Identity::use_cases),
        defaulted("scope", &Identity::scope),
        defaulted("out_of_scope", &Identity::out_of_scope),
        defaulted("constraints", &Identity::constraints),
        defaulted("success_metrics", &Identity::success_metrics),
    };
};

// Has to be kept in step with the struct by hand. A member added there but not here would still
// compile and count in equality, yet would not be declared to the JSON side, so its value would be
// lost on a round trip.
template <>
struct Record<Requirement> {
    static constexpr std::string_view name = "Requirement";
    static constexpr auto fields = std::tuple{
        defaulted("id", &Requirement::id),
        defaulted("code", &Requirement::code),
        defaulted("kind", &Requirement::kind),
        defaulted("title", &Requirement::title),
        defaulted("statement", &Requirement::statement),
        defaulted("priority", &Requirement::priority),
        defaulted("status", &Requirement::status),
        defaulted("acceptance", &Requirement::acceptance),
        defaulted("links", &Requirement::links),
    };
};

// The compiler does not compare a key with its member: "title" paired with &ContextDoc::summary
// would compile, since both are strings.
template <>
struct Record<ContextDoc> {
    static constexpr std::string_view name = "ContextDoc";
    static constexpr auto fields = std::tuple{
        defaulted("id", &ContextDoc::id),
        defaulted("kind", &ContextDoc::kind),
        defaulted("title", &ContextDoc::title),
        defaulted("summary", &ContextDoc::summary),
        defaulted("source_note", &ContextDoc::source_note),
    };
};

// With every entry defaulted, an empty object is accepted and gives an empty Architecture, whereas
// a null language is refused, null being another JSON kind than text.
template <>
struct Record<Architecture> {
    static constexpr std::string_view name = "Architecture";
    static constexpr auto fields = std::tuple{
        defaulted("platform", &Architecture::platform),
        defaulted("language", &Architecture::language),
        defaulted("framework", &Architecture::framework),
        defaulted("style", &Architecture::style),
        defaulted("database", &Architecture::database),
        defaulted("data_access", &Architecture::data_access),
        defaulted("api_style", &Architecture::api_style),
        defaulted("auth", &Architecture::auth),
        defaulted("infrastructure", &Architecture::infrastructure),
        defaulted("hosting", &Architecture::hosting),
        defaulted("external_services", &Architecture::external_services),
        defaulted("dependencies", &Architecture::dependencies),
        defaulted("environments", &Architecture::environments),
        defaulted("deploy_strategy", &Architecture::deploy_strategy),
    };
};

// In the array form a list is expected at index 4 and a text at index 5. Exchanging alternatives
// and status is refused, because their kinds differ, unlike an exchange of topic and choice.
template <>
struct Record<TechDecision> {
    static constexpr std::string_view name = "TechDecision";
    static constexpr auto fields = std::tuple{
        defaulted("id", &TechDecision::id),
        defaulted("topic", &TechDecision::topic),
        defaulted("choice", &TechDecision::choice),
        defaulted("rationale", &TechDecision::rationale),
        defaulted("alternatives", &TechDecision::alternatives),
        defaulted("status", &TechDecision::status),
    };
};

// vx::Field: the framework's own Field is the nearer name here.
template <>
struct Record<vx::Field> {
    // The literal stays the bare name; the vx:: qualifier serves only C++ name lookup inside this
    // namespace.
    static constexpr std::string_view name = "Field";
    static constexpr auto fields = std::tuple{
        defaulted("name", &vx::Field::name),
        defaulted("data_type", &vx::Field::data_type),
        defaulted("nullable", &vx::Field::nullable),
        defaulted("key", &vx::Field::key),
        defaulted("references", &vx::Field::references),
        defaulted("default_value", &vx::Field::default_value),
        defaulted("constraints", &vx::Field::constraints),
    };
};

// The fields member is a vector of vx::Field, whose specialization stands above: a specialization
// must be declared before anything instantiates the template for its type. Keep that order when
// moving records.
template <>
struct Record<Entity> {
    static constexpr std::string_view name = "Entity";
    // Not to be confused with the entity's own columns: &Entity::fields is the struct's vector,
    // while this static member is the key table.
    static constexpr auto fields = std::tuple{
        defaulted("id", &Entity::id),
        defaulted("name", &Entity::name),
        defaulted("description", &Entity::description),
        defaulted("fields", &Entity::fields),
        defaulted("indexes", &Entity::indexes),
        defaulted("rules", &Entity::rules),
    };
};

// Entries run left to right, then down. The array form "r1", "uses", "a", "b", "" gives kind
// "uses", from "a", to "b" and an empty label.
template <>
struct Record<Relation> {
    static constexpr std::string_view name = "Relation";
    static constexpr auto fields = std::tuple{
        defaulted("id", &Relation::id),       defaulted("kind", &Relation::kind),
        defaulted("from", &Relation::from),   defaulted("to", &Relation::to),
        defaulted("label", &Relation::label),
    };
};

// Leaving out entities gives the same empty vector as an explicit empty array, so the two cannot
// be told apart after reading.
template <>
struct Record<DataModel> {
    static constexpr std::string_view name = "DataModel";
    static constexpr auto fields = std::tuple{
        defaulted("entities", &DataModel::entities),
        defaulted("relations", &DataModel::relations),
        defaulted("seed_data", &DataModel::seed_data),
        defaulted("migrations", &DataModel::migrations),
    };
};

// The pseudocode entry needs a JSON mapping for Program. None is defined in this header, so it has
// to be visible through the includes.
template <>
struct Record<Process> {
    static constexpr std::string_view name = "Process";
    static constexpr auto fields = std::tuple{
        defaulted("id", &Process::id),
        defaulted("name", &Process::name),
        defaulted("summary", &Process::summary),
        defaulted("trigger", &Process::trigger),
        defaulted("inputs", &Process::inputs),
        defaulted("outputs", &Process::outputs),
        defaulted("pseudocode", &Process::pseudocode),
        defaulted("errors", &Process::errors),
        defaulted("rules", &Process::rules),
        defaulted("links", &Process::links),
    };
};

// The four coordinates name their codec explicitly. As plain defaulted entries they would still
// compile but take the ordinary handling of a double, without the finite check on stored and
// exported texts. A further coordinate needs the same template argument.
template <>
struct Record<DiagramNode> {
    static constexpr std::string_view name = "DiagramNode";
    static constexpr auto fields = std::tuple{
        defaulted("id", &DiagramNode::id),
        defaulted("label", &DiagramNode::label),
        defaulted("shape", &DiagramNode::shape),
        defaulted("group", &DiagramNode::group),
        defaulted<CoordinateCodec>("x", &DiagramNode::x),
        defaulted<CoordinateCodec>("y", &DiagramNode::y),
        defaulted<CoordinateCodec>("w", &DiagramNode::w),
        defaulted<CoordinateCodec>("h", &DiagramNode::h),
        defaulted("fill", &DiagramNode::fill),
        defaulted("links", &DiagramNode::links),
    };
};

// dashed takes only true or false; the number 1 and the string "true" are of other JSON kinds and
// are refused.
template <>
struct Record<DiagramEdge> {
    static constexpr std::string_view name = "DiagramEdge";
    static constexpr auto fields = std::tuple{
        defaulted("id", &DiagramEdge::id),     defaulted("from", &DiagramEdge::from),
        defaulted("to", &DiagramEdge::to),     defaulted("label", &DiagramEdge::label),
        defaulted("kind", &DiagramEdge::kind), defaulted("dashed", &DiagramEdge::dashed),
    };
};

// nodes and edges stand last, so in the stored text the short members describing the diagram come
// before its bulk.
template <>
struct Record<Diagram> {
    static constexpr std::string_view name = "Diagram";
    static constexpr auto fields = std::tuple{
        defaulted("id", &Diagram::id),         defaulted("kind", &Diagram::kind),
        defaulted("title", &Diagram::title),   defaulted("description", &Diagram::description),
        defaulted("layout", &Diagram::layout), defaulted("nodes", &Diagram::nodes),
        defaulted("edges", &Diagram::edges),
    };
};

// hex is declared like the other two texts, with no check of its format here: "red" is read as
// readily as "#ff0000".
template <>
struct Record<PaletteColor> {
    static constexpr std::string_view name = "PaletteColor";
    static constexpr auto fields = std::tuple{
        defaulted("name", &PaletteColor::name),
        defaulted("hex", &PaletteColor::hex),
        defaulted("usage", &PaletteColor::usage),
    };
};

// references is a list here but a single text in vx::Field. The member's type decides what a key
// accepts, so the same key may differ between records.
template <>
struct Record<VisualDesign> {
    static constexpr std::string_view name = "VisualDesign";
    static constexpr auto fields = std::tuple{
        defaulted("identity", &VisualDesign::identity),
        defaulted("style", &VisualDesign::style),
        defaulted("palette", &VisualDesign::palette),
        defaulted("typography", &VisualDesign::typography),
        defaulted("components", &VisualDesign::components),
        defaulted("navigation", &VisualDesign::navigation),
        defaulted("responsive_notes", &VisualDesign::responsive_notes),
        defaulted("asset_sources", &VisualDesign::asset_sources),
        defaulted("references", &VisualDesign::references),
    };
};

template <>
struct Record<MockupRef> {
    static constexpr std::string_view name = "MockupRef";
    static constexpr auto fields = std::tuple{
        defaulted("mockup_id", &MockupRef::mockup_id),
        defaulted("name", &MockupRef::name),
        defaulted("screen", &MockupRef::screen),
        defaulted("notes", &MockupRef::notes),
    };
};

// The key "when" is used by TestCase too; each table belongs to its own type, so the two do not
// interfere.
template <>
struct Record<SkillNeed> {
    static constexpr std::string_view name = "SkillNeed";
    static constexpr auto fields = std::tuple{
        defaulted("id", &SkillNeed::id),     defaulted("skill_id", &SkillNeed::skill_id),
        defaulted("name", &SkillNeed::name), defaulted("purpose", &SkillNeed::purpose),
        defaulted("when", &SkillNeed::when),
    };
};

template <>
struct Record<TestLevel> {
    static constexpr std::string_view name = "TestLevel";
    static constexpr auto fields = std::tuple{
        defaulted("kind", &TestLevel::kind),
        defaulted("scope", &TestLevel::scope),
        defaulted("tools", &TestLevel::tools),
        defaulted("notes", &TestLevel::notes),
    };
};

// Reads in rows, so given, when and then fall at indexes 3, 4 and 5 of the array form.
template <>
struct Record<TestCase> {
    static constexpr std::string_view name = "TestCase";
    static constexpr auto fields = std::tuple{
        defaulted("id", &TestCase::id),       defaulted("requirement", &TestCase::requirement),
        defaulted("title", &TestCase::title), defaulted("given", &TestCase::given),
        defaulted("when", &TestCase::when),   defaulted("then", &TestCase::then),
        defaulted("level", &TestCase::level), defaulted("priority", &TestCase::priority),
    };
};

// Either of levels and cases may be missing without affecting the other.
template <>
struct Record<Testing> {
    static constexpr std::string_view name = "Testing";
    static constexpr auto fields = std::tuple{
        defaulted("strategy", &Testing::strategy),
        defaulted("levels", &Testing::levels),
        defaulted("cases", &Testing::cases),
        defaulted("coverage_expected", &Testing::coverage_expected),
        defaulted("definition_of_done", &Testing::definition_of_done),
    };
};

template <>
struct Record<Deliverable> {
    static constexpr std::string_view name = "Deliverable";
    static constexpr auto fields = std::tuple{
        defaulted("id", &Deliverable::id),
        defaulted("title", &Deliverable::title),
        defaulted("kind", &Deliverable::kind),
        defaulted("format", &Deliverable::format),
        defaulted("audience", &Deliverable::audience),
        defaulted("contents", &Deliverable::contents),
    };
};

template <>
struct Record<AgentInstructions> {
    static constexpr std::string_view name = "AgentInstructions";
    static constexpr auto fields = std::tuple{
        defaulted("autonomy", &AgentInstructions::autonomy),
        defaulted("must_read_order", &AgentInstructions::must_read_order),
        defaulted("forbidden", &AgentInstructions::forbidden),
        defaulted("workflow", &AgentInstructions::workflow),
        defaulted("verification", &AgentInstructions::verification),
        defaulted("notes", &AgentInstructions::notes),
    };
};

// created_at follows its integer member, so a date written as text is refused.
template <>
struct Record<Note> {
    static constexpr std::string_view name = "Note";
    static constexpr auto fields = std::tuple{
        defaulted("id", &Note::id),
        defaulted("kind", &Note::kind),
        defaulted("text", &Note::text),
        defaulted("status", &Note::status),
        defaulted("resolution", &Note::resolution),
        defaulted("created_at", &Note::created_at),
    };
};

// Without a depends_on key a task has no dependencies and is ready at once in order_build_tasks,
// just as with an explicit empty list.
template <>
struct Record<BuildTask> {
    static constexpr std::string_view name = "BuildTask";
    static constexpr auto fields = std::tuple{
        defaulted("id", &BuildTask::id),
        defaulted("title", &BuildTask::title),
        defaulted("objective", &BuildTask::objective),
        defaulted("description", &BuildTask::description),
        defaulted("requirements", &BuildTask::requirements),
        defaulted("components", &BuildTask::components),
        defaulted("depends_on", &BuildTask::depends_on),
        defaulted("files", &BuildTask::files),
        defaulted("instructions", &BuildTask::instructions),
        defaulted("constraints", &BuildTask::constraints),
        defaulted("acceptance", &BuildTask::acceptance),
        defaulted("tests", &BuildTask::tests),
        defaulted("evidence", &BuildTask::evidence),
        defaulted("status", &BuildTask::status),
        defaulted("links", &BuildTask::links),
    };
};

// Stands ahead of Record<Component>, whose apis member holds elements of this type.
template <>
struct Record<ApiSpec> {
    static constexpr std::string_view name = "ApiSpec";
    static constexpr auto fields = std::tuple{
        defaulted("id", &ApiSpec::id),           defaulted("method", &ApiSpec::method),
        defaulted("path", &ApiSpec::path),       defaulted("summary", &ApiSpec::summary),
        defaulted("request", &ApiSpec::request), defaulted("response", &ApiSpec::response),
        defaulted("links", &ApiSpec::links),
    };
};

// A component without an apis key reads as one with an empty vector, so code that loops over the
// entries needs no separate case for a missing list.
template <>
struct Record<Component> {
    static constexpr std::string_view name = "Component";
    static constexpr auto fields = std::tuple{
        defaulted("id", &Component::id),       defaulted("name", &Component::name),
        defaulted("kind", &Component::kind),   defaulted("layer", &Component::layer),
        defaulted("tech", &Component::tech),   defaulted("apis", &Component::apis),
        defaulted("links", &Component::links),
    };
};

}  // namespace vx::json
