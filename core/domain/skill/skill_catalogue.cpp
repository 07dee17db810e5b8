/*
 * Turns the compiled-in skill texts and their JSON descriptions into one flat list of seeds. The
 * loader pairs each outside document with the manifest row of the same folder, takes licence and
 * origin texts from that row and the classification from a fixed table keyed by folder. It then
 * appends the own skills, whose seeds are read almost wholly from their catalogue objects. A
 * manifest that cannot be read stops the load with an error, while a catalogue that cannot be read
 * just leaves the own skills out. Members that are missing or of the wrong type fall back to
 * defaults and do not fail the load.
 */
#include "domain/skill/skill_catalogue.h"

#include <initializer_list>
#include <optional>

#include "domain/common/error.h"
#include "json/json.h"

namespace vx {

namespace {

using json::Value;

// One line of the classification table for outside skills. The rows are filled by position and the
// last five members have the same type, so swapping two lists in a row still compiles and silently
// files the values under the wrong heading. The views refer to string literals, which live as long
// as the program.
struct FolderRow {
    // The lookup key, compared byte for byte with the folder name of the document.
    std::string_view folder;
    std::string_view specialty;
    std::string_view sub_specialty;
    // May be empty: a skill that is about a method and not a tool names no technology.
    std::vector<std::string_view> technologies;
    std::vector<std::string_view> categories;
    std::vector<std::string_view> capabilities;
    // Becomes tags_en of the seed; the table holds no Spanish tags.
    std::vector<std::string_view> tags;
    // Each row names at least one collection; xlsx is the one that names two.
    std::vector<std::string_view> collections;
};

// Collection names shared by the rows below, kept as constants so that the spelling, accents
// included, is the same in each row that uses them.
constexpr std::string_view kDev = "Vermilux Dev";
constexpr std::string_view kEducation = "Vermilux Educación";
constexpr std::string_view kBusiness = "Vermilux Negocios";

// The table is built on the first call and kept until the program ends. Initialisation of a local
// static is thread-safe, and since the vector is const and never rebuilt, pointers to its rows
// stay valid.
const std::vector<FolderRow>& folder_rows() {
    static const std::vector<FolderRow> rows = {
        {"skill-creator",
         "Ingeniería de skills",
         "Creación y evaluación",
         {},
         {"Agentes", "Metodología"},
         {"Create and edit skills", "Run skill evals and benchmarks"},
         {"skills", "evals", "prompting"},
         {kDev}},
        {"mcp-builder",
         "MCP e integraciones",
         "Servidores MCP",
         {"TypeScript", "Python"},
         {"MCP", "APIs"},
         {"Design MCP server tools", "Integrate external services"},
         {"mcp", "integration", "sdk"},
         {kDev}},
        {"webapp-testing",
         "Pruebas y calidad",
         "Pruebas de aplicaciones web",
         {"Playwright", "JavaScript"},
         {"Pruebas", "Web"},
         {"Test local web apps", "Capture screenshots and logs"},
         {"testing", "playwright", "browser"},
         {kDev}},
        {"frontend-design",
         "Diseño e interfaces",
         "Diseño visual",
         {"HTML", "CSS"},
         {"Diseño", "Frontend"},
         {"Direction for distinctive UI", "Typography and aesthetics"},
         {"design", "ui", "typography"},
         {kDev}},
        {"web-artifacts-builder",
         "Diseño e interfaces",
         "Aplicaciones web front-end",
         {"React", "Tailwind CSS", "TypeScript"},
         {"Frontend", "Web"},
         {"Build multi-component artifacts", "State management and routing"},
         {"react", "artifacts", "frontend"},
         {kDev}},
        {"claude-api",
         "Desarrollo de APIs",
         "API de IA",
         {"Python", "TypeScript"},
         {"APIs", "Agentes"},
         {"Reference models, params and streaming", "Tool use and agents"},
         {"api", "llm", "anthropic"},
         {kDev}},
        {"docx",
         "Documentos",
         "Word",
         {"Python"},
         {"Documentos", "Oficina"},
         {"Create and edit Word documents", "Read and extract content"},
         {"docx", "word", "documents"},
         {kEducation}},
        {"pdf",
         "Documentos",
         "PDF",
         {"Python"},
         {"Documentos", "Oficina"},
         {"Extract text and tables", "Merge, split and fill forms"},
         {"pdf", "documents", "ocr"},
         {kEducation}},
        {"pptx",
         "Documentos",
         "PowerPoint",
         {"Python"},
         {"Documentos", "Presentaciones"},
         {"Create slide decks", "Read and edit presentations"},
         {"pptx", "presentations", "slides"},
         {kEducation}},
        {"xlsx",
         "Documentos",
         "Hojas de cálculo",
         {"Python"},
         {"Documentos", "Datos"},
         {"Create and edit spreadsheets", "Formulas, charts and cleaning"},
         {"xlsx", "excel", "spreadsheets"},
         {kEducation, kBusiness}},
        {"internal-comms",
         "Comunicación",
         "Comunicación interna",
         {},
         {"Comunicación", "Negocios"},
         {"Status reports and updates", "Newsletters and FAQs"},
         {"communication", "reports", "business"},
         {kBusiness}},
        {"brand-guidelines",
         "Diseño e interfaces",
         "Identidad de marca",
         {},
         {"Diseño", "Marca"},
         {"Apply brand colors and typography", "Company design standards"},
         {"brand", "design", "style"},
         {kBusiness}},
        {"canvas-design",
         "Diseño e interfaces",
         "Arte y diseño gráfico",
         {},
         {"Diseño", "Arte"},
         {"Design posters and visual art", "PNG and PDF output"},
         {"design", "art", "visual"},
         {kBusiness}},
        {"brainstorming",
         "Planificación y arquitectura",
         "Ideación",
         {},
         {"Metodología", "Planificación"},
         {"Explore requirements before building", "Refine ideas into specs"},
         {"planning", "requirements", "ideation"},
         {kDev}},
        {"writing-plans",
         "Planificación y arquitectura",
         "Planes de implementación",
         {},
         {"Metodología", "Planificación"},
         {"Write step-by-step implementation plans", "Break specs into tasks"},
         {"planning", "tasks", "methodology"},
         {kDev}},
        {"executing-plans",
         "Metodología de desarrollo",
         "Ejecución",
         {},
         {"Metodología", "Planificación"},
         {"Execute implementation plans", "Track task completion"},
         {"execution", "methodology"},
         {kDev}},
        {"systematic-debugging",
         "Depuración",
         "Depuración sistemática",
         {},
         {"Depuración", "Metodología"},
         {"Root-cause before fixing", "Form and test hypotheses"},
         {"debugging", "methodology"},
         {kDev}},
        {"test-driven-development",
         "Pruebas y calidad",
         "TDD",
         {},
         {"Pruebas", "Metodología"},
         {"Red-green-refactor cycle", "Write tests before code"},
         {"tdd", "testing", "methodology"},
         {kDev}},
        {"verification-before-completion",
         "Pruebas y calidad",
         "Verificación",
         {},
         {"Pruebas", "Metodología"},
         {"Evidence before success claims", "Run verification commands"},
         {"verification", "testing"},
         {kDev}},
        {"requesting-code-review",
         "Revisión de código",
         "Revisión solicitada",
         {},
         {"Revisión", "Metodología"},
         {"Verify work meets requirements", "Review before merging"},
         {"code review", "quality"},
         {kDev}},
        {"receiving-code-review",
         "Revisión de código",
         "Feedback recibido",
         {},
         {"Revisión", "Metodología"},
         {"Evaluate feedback with rigor", "Verify before implementing"},
         {"code review", "feedback"},
         {kDev}},
        {"using-git-worktrees",
         "DevOps y herramientas",
         "Git",
         {"Git"},
         {"Herramientas", "Metodología"},
         {"Isolated workspaces with worktrees", "Parallel feature work"},
         {"git", "worktrees"},
         {kDev}},
        {"subagent-driven-development",
         "Metodología de desarrollo",
         "Subagentes",
         {},
         {"Metodología", "Agentes"},
         {"Coordinate implementation subagents", "Review each task"},
         {"agents", "methodology"},
         {kDev}},
        {"dispatching-parallel-agents",
         "Metodología de desarrollo",
         "Paralelismo",
         {},
         {"Metodología", "Agentes"},
         {"Dispatch independent tasks", "Avoid shared state"},
         {"agents", "parallel"},
         {kDev}},
        {"writing-skills",
         "Ingeniería de skills",
         "Autoría",
         {},
         {"Agentes", "Metodología"},
         {"Author new skills", "Verify skills before deployment"},
         {"skills", "authoring"},
         {kDev}},
        {"finishing-a-development-branch",
         "DevOps y herramientas",
         "Integración",
         {"Git"},
         {"Herramientas", "Metodología"},
         {"Integrate completed branches", "Decide merge strategy"},
         {"git", "merge"},
         {kDev}},
    };
    return rows;
}

// Linear search through the table; the result points into it and must not be freed. The comparison
// respects case, so "pdf" finds its row and "PDF" gives null, which callers must test before use.
// Should a folder ever be listed twice, the first row wins.
const FolderRow* folder_row(std::string_view folder) {
    for (const FolderRow& row : folder_rows()) {
        if (row.folder == folder) return &row;
    }
    return nullptr;
}

// Copies the views into strings that own their text, as the seeds and profiles hold std::string
// members.
std::vector<std::string> texts(std::vector<std::string_view> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

// ---- lenient member reading ----

std::optional<std::string> string_member(const Value& row, std::string_view key) {
    // A row that is not an object, such as a bare number in the list, counts as having no members,
    // so one odd row cannot stop the load.
    if (!row.is_object()) return std::nullopt;
    const auto found = row.find(key);
    // A member of another type is treated like a missing one: null or 5 is not converted to text.
    if (found == row.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// The fallback replaces a missing or non-string member only. A string that is present but empty is
// kept, so "license": "" stays empty and does not become "unknown".
std::string string_or(const Value& row, std::string_view key, std::string_view fallback) {
    auto value = string_member(row, key);
    return value ? std::move(*value) : std::string(fallback);
}

// Gives an empty list for a row that is not an object and for a member that is missing or not an
// array, so callers cannot tell these cases from a list that is really empty.
std::vector<std::string> list_member(const Value& row, std::string_view key) {
    std::vector<std::string> out;
    if (!row.is_object()) return out;
    const auto found = row.find(key);
    if (found == row.end() || !found->is_array()) return out;
    for (const Value& item : *found) {
        // Items that are not strings are skipped and the rest keep their order: ["a", 3, "b"]
        // gives "a" and "b".
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

// Builds a seed from three places: the document gives folder and content, the manifest row gives
// the descriptive and licence texts, and the folder table gives the classification and
// collections. Nothing fills tags_es here, so it stays empty for outside skills.
BuiltinSkillSeed outside_seed(const BuiltinSkillDocument& document, const Value& row) {
    BuiltinSkillSeed seed;
    seed.repo = string_or(row, "repo", "");
    seed.folder = std::string(document.folder);
    // Without a name in the manifest the skill goes by its folder.
    seed.name = string_or(row, "name", document.folder);
    seed.description = string_or(row, "description", "");
    seed.license = string_or(row, "license", "unknown");
    seed.license_url = string_or(row, "license_url", "");
    seed.origin = string_or(row, "origin", "");
    seed.url = string_or(row, "url", "");
    seed.content = std::string(document.text);
    // The profile is a fresh copy, not a reference into the table, which is why its members can be
    // moved out below.
    BuiltinSkillProfile profile = builtin_skill_profile(document.folder);
    seed.specialty = std::move(profile.specialty);
    seed.sub_specialty = std::move(profile.sub_specialty);
    seed.technologies = std::move(profile.technologies);
    seed.categories = std::move(profile.categories);
    seed.capabilities = std::move(profile.capabilities);
    seed.tags_en = std::move(profile.tags);
    // Looked up apart from the profile; a folder outside the table gets the general profile but no
    // collection.
    seed.collections = builtin_skill_collection(document.folder);
    return seed;
}

// Builds a seed from one object of the own catalogue. Repository, licence and origin are fixed
// here and a row cannot override them; the other members are read leniently. The caller has
// already made sure that the id is not empty.
BuiltinSkillSeed own_seed(const Value& row, std::string id) {
    BuiltinSkillSeed seed;
    seed.repo = std::string(kOwnSkillRepo);
    // The id serves as both folder and name. It must be copied into the folder before it is moved
    // into the name, as the move leaves it without a dependable value. A "name" member in the row
    // is not read.
    seed.folder = id;
    seed.name = std::move(id);
    seed.description = string_or(row, "description", "");
    seed.license = "MIT";
    seed.license_url = std::string(kMitLicenseUrl);
    seed.origin = std::string(kOwnSkillOrigin);
    seed.url = string_or(row, "url", "");
    seed.content = string_or(row, "content", "");
    seed.specialty = string_or(row, "specialty", "Desarrollo de software");
    seed.sub_specialty = string_or(row, "sub_specialty", "");
    seed.technologies = list_member(row, "technologies");
    seed.categories = list_member(row, "categories");
    seed.capabilities = list_member(row, "capabilities");
    seed.tags_en = list_member(row, "tags_en");
    seed.tags_es = list_member(row, "tags_es");
    seed.collections = list_member(row, "collections");
    // Reached when the list is missing, not an array, empty or without a single string, so that
    // each own seed belongs to at least one collection.
    if (seed.collections.empty()) seed.collections.push_back("Borradores Vermilux");
    return seed;
}

}  // namespace

// Copies the table row into owned strings. Both returns fill the profile by position, in the order
// specialty, sub-specialty, technologies, categories, capabilities, tags, so reordering the struct
// means changing both.
BuiltinSkillProfile builtin_skill_profile(std::string_view folder) {
    const FolderRow* row = folder_row(folder);
    if (row == nullptr) return BuiltinSkillProfile{"Desarrollo de software", "", {}, {"Desarrollo"}, {}, {}};
    return BuiltinSkillProfile{std::string(row->specialty), std::string(row->sub_specialty),
                               texts(row->technologies),    texts(row->categories),
                               texts(row->capabilities),    texts(row->tags)};
}

// Has no general fallback, unlike the profile: an unknown folder gives an empty list.
std::vector<std::string> builtin_skill_collection(std::string_view folder) {
    const FolderRow* row = folder_row(folder);
    return row == nullptr ? std::vector<std::string>() : texts(row->collections);
}

// Runs the loader on the compiled-in data; the other overload takes its input as arguments, so it
// can be run on any texts.
std::vector<BuiltinSkillSeed> load_builtin_skill_catalogue() {
    return load_builtin_skill_catalogue(builtin_skill_documents(), skill_seed_manifest(),
                                        builtin_skill_catalogue());
}

std::vector<BuiltinSkillSeed> load_builtin_skill_catalogue(std::span<const BuiltinSkillDocument> documents,
                                                           std::string_view manifest,
                                                           std::string_view catalogue) {
    Value rows;
    try {
        // The decode error is rethrown as an internal error, with its text kept behind a prefix
        // that says which input failed.
        rows = json::parse_text(manifest);
    } catch (const json::DecodeError& error) {
        throw CoreError::internal("skill seed manifest: " + std::string(error.what()));
    }
    // Valid JSON of another shape, such as an object, is refused as well, since the loop below
    // expects a list of rows.
    if (!rows.is_array()) throw CoreError::internal("skill seed manifest: not a list");

    std::vector<BuiltinSkillSeed> seeds;
    // The documents drive the outer loop, which gives the seeds document order whatever the order
    // of the manifest. A document without a row yields no seed, and a row without a document is
    // ignored.
    for (const BuiltinSkillDocument& document : documents) {
        for (const Value& row : rows) {
            // Both sides are optionals: a row without a folder gives nullopt, which never equals a
            // value, so it cannot match even a document with an empty folder name.
            if (string_member(row, "folder") == std::optional<std::string>(std::string(document.folder))) {
                seeds.push_back(outside_seed(document, row));
                // The first matching row wins, so a folder repeated in the manifest does not give
                // a second seed.
                break;
            }
        }
    }

    Value own;
    try {
        own = json::parse_text(catalogue);
    } catch (const json::DecodeError&) {
        // The outside seeds collected so far are still returned; an unreadable own catalogue is
        // not an error here.
        return seeds;
    }
    if (!own.is_array()) return seeds;
    for (const Value& row : own) {
        std::optional<std::string> id = string_member(row, "id");
        // The id becomes folder and name of the seed, so a row without a usable one is skipped.
        // Ids are not compared with each other: two rows with the same id give two seeds.
        if (!id || id->empty()) continue;
        seeds.push_back(own_seed(row, std::move(*id)));
    }
    return seeds;
}

}  // namespace vx
