// The package format: the artefact tree a document becomes, its manifest,
// relations, element index and content hash, and the type and profile tables.
#include <QCryptographicHash>
#include <QHash>
#include <algorithm>

#include "common/json_reader.h"
#include "common/slug.h"
#include "services/vpp_package/vpp.h"

// GCC 12 warns about members left out of designated initializers, the form
// every artefact's options below are written in.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vx::app {
namespace vpp {

namespace {

// Turns a project document into a package: a tree of text files plus a manifest that describes
// them. Vpp::build walks the document folder by folder, from 01-intent to 08-resources, and passes
// each text to Builder::put, which files it and records its manifest entry. Relations and the
// element index are gathered from the same document, and the manifest comes last because it
// carries a hash over the other files. The tables and lookups before it hold the artefact types,
// profiles, schemas and relation prefixes. File names come from packageNames, whose id keys must
// match the ones build uses.
const QStringList kTypes{
    QStringLiteral("project-vision"),
    QStringLiteral("project-objectives"),
    QStringLiteral("project-scope"),
    QStringLiteral("stakeholders"),
    QStringLiteral("requirements"),
    QStringLiteral("business-rules"),
    QStringLiteral("architecture"),
    QStringLiteral("component-model"),
    QStringLiteral("workflow"),
    QStringLiteral("data-model"),
    QStringLiteral("design-system"),
    QStringLiteral("mockup"),
    QStringLiteral("wireframe"),
    QStringLiteral("visual-asset"),
    QStringLiteral("prompt"),
    QStringLiteral("agent-instructions"),
    QStringLiteral("agent-role"),
    QStringLiteral("agent-skill"),
    QStringLiteral("tool-definition"),
    QStringLiteral("tech-stack"),
    QStringLiteral("folder-structure"),
    QStringLiteral("pseudocode"),
    QStringLiteral("api-contract"),
    QStringLiteral("test-plan"),
    QStringLiteral("acceptance-criteria"),
    QStringLiteral("quality-gate"),
    QStringLiteral("documentation"),
    QStringLiteral("reference"),
    QStringLiteral("decision-record"),
    QStringLiteral("diagram"),
    QStringLiteral("vermilux-template"),
    QStringLiteral("vermilux-project"),
    QStringLiteral("mockup-document"),
};

// The names are read as Latin-1, so the literals passed here should stay plain ASCII.
QStringList types(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* name : names)
        out << QString::fromLatin1(name);
    return out;
}

// Built once, on the first call, and then shared; profileRule hands out pointers into it. The
// three lists of a row fill ProfileRule by position, so a change of its field order would silently
// swap their meaning.
const QHash<QString, ProfileRule>& profiles() {
    static const QHash<QString, ProfileRule> table = [] {
        const QStringList screens = types({"design-system", "mockup"});
        const QStringList noMockup = types({"mockup"});
        QHash<QString, ProfileRule> t;
        t.insert(QStringLiteral("web-app"), {screens, {}, types({"api-contract", "tech-stack"})});
        t.insert(QStringLiteral("mobile"), {screens, {}, types({"tech-stack"})});
        t.insert(QStringLiteral("desktop"), {screens, {}, types({"tech-stack"})});
        t.insert(QStringLiteral("game"), {screens, {}, types({"visual-asset", "tech-stack"})});
        t.insert(QStringLiteral("dashboard"), {screens, {}, types({"api-contract"})});
        t.insert(QStringLiteral("saas"), {screens, {}, types({"api-contract", "quality-gate"})});
        t.insert(QStringLiteral("e-commerce"), {screens, {}, types({"api-contract"})});
        t.insert(QStringLiteral("crm"), {screens, {}, types({"api-contract"})});
        t.insert(QStringLiteral("erp"), {screens, {}, types({"api-contract"})});
        t.insert(QStringLiteral("educational"), {screens, {}, types({"visual-asset"})});
        t.insert(QStringLiteral("api"), {{}, noMockup, types({"api-contract", "quality-gate"})});
        t.insert(QStringLiteral("backend"), {{}, noMockup, types({"api-contract", "quality-gate"})});
        t.insert(QStringLiteral("cli"), {{}, noMockup, types({"tech-stack"})});
        t.insert(QStringLiteral("automation"), {{}, noMockup, types({"quality-gate"})});
        t.insert(QStringLiteral("infrastructure"), {{}, noMockup, types({"quality-gate"})});
        t.insert(QStringLiteral("ai-agent"), {{}, {}, types({"agent-skill", "prompt", "quality-gate"})});
        return t;
    }();
    return table;
}

// Relation prefix -> element-index key, in the index's order.
const std::vector<std::pair<QString, QString>>& prefixMap() {
    // The second column must match the keys that build writes into element_index, since
    // knownEndpoint uses it to look there. A new kind of element needs a row here and a line in
    // build.
    static const std::vector<std::pair<QString, QString>> map{
        {QStringLiteral("requirement"), QStringLiteral("requirements")},
        {QStringLiteral("entity"), QStringLiteral("entities")},
        {QStringLiteral("process"), QStringLiteral("processes")},
        {QStringLiteral("mockup"), QStringLiteral("mockups")},
        {QStringLiteral("skill"), QStringLiteral("skills")},
        {QStringLiteral("test"), QStringLiteral("tests")},
        {QStringLiteral("diagram"), QStringLiteral("diagrams")},
        {QStringLiteral("decision"), QStringLiteral("decisions")},
        {QStringLiteral("deliverable"), QStringLiteral("deliverables")},
        {QStringLiteral("context"), QStringLiteral("contexts")},
        {QStringLiteral("role"), QStringLiteral("roles")},
        {QStringLiteral("component"), QStringLiteral("components")},
    };
    return map;
}

}  // namespace

// Exact and case-sensitive. A type that build passes to put has to be listed in kTypes as well, or
// it would be unknown here.
bool isKnownType(const QString& type) {
    return kTypes.contains(type);
}

// Null for an unknown profile. Otherwise the pointer stays valid for the whole run, as it leads
// into a static table that is not changed after it is built.
const ProfileRule* profileRule(const QString& profile) {
    const auto it = profiles().constFind(profile);
    return it == profiles().constEnd() ? nullptr : &*it;
}

// build writes an artefact of each of these types for any document, even an empty one, and marks
// it required. Making one of those files conditional would break that match.
const QStringList& commonRequiredTypes() {
    static const QStringList common =
        types({"project-vision", "requirements", "architecture", "data-model", "workflow", "test-plan",
               "acceptance-criteria", "agent-instructions"});
    return common;
}

// Names relative to the "schemas/" folder, both for the asset loader during an import and for the
// copies build places in a package.
const QStringList& schemaNames() {
    static const QStringList names = types({"manifest.schema.json", "artifact.schema.json",
                                            "requirements.schema.json", "architecture.schema.json"});
    return names;
}

// "entity" gives "entities"; an unknown prefix gives an empty text, which knownEndpoint takes as a
// failure.
QString indexKeyOfPrefix(const QString& prefix) {
    for (const auto& [p, key] : prefixMap()) {
        if (p == prefix) return key;
    }
    return {};
}

// Says whether an endpoint names an element of the index. "requirement:RF-01" splits into two
// parts, the prefix leads to the list "requirements", and "RF-01" is searched for there. badShape
// may be null; it is set only for a wrong number of parts, so "a:b:c" is badly shaped while
// "foo:1" is well shaped but unknown.
bool knownEndpoint(const QString& endpoint, const Json& elementIndex, bool* badShape) {
    const QStringList parts = endpoint.split(QLatin1Char(':'));
    if (badShape) *badShape = parts.size() != 2;
    if (parts.size() != 2) return false;
    const QString key = indexKeyOfPrefix(parts[0]);
    if (key.isEmpty()) return false;
    // The temporary UTF-8 bytes live until the end of this statement, long enough for the lookup;
    // the pointer must not be stored.
    const Json* list = member(elementIndex, key.toUtf8().constData());
    if (!list || !list->is_array()) return false;
    for (const Json& item : *list) {
        if (textForm(item) == parts[1]) return true;
    }
    return false;
}

// "01-intent/vision.md" becomes "01-intent-vision-md". The dependency lists in build spell such
// ids out by hand, so renaming a file means changing them too.
QString artifactId(const QString& path) {
    // Ids fold case only, not accents, unlike the file names: the ids of the
    // packages already written stay what they are.
    return slugOf(path, {.fold = SlugFold::caseOnly});
}

// The closing Z is a literal letter in the format, so the time must be converted to UTC first for
// it to be true.
QString isoMoment(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// The names returned by of() are dropped: the calls matter because they reserve names in document
// order. When two ids give the same slug, the first keeps it and the next gets "-2", so another
// order, or another choice of key than in build, would give other file names.
PackageNames packageNames(const Json& document) {
    PackageNames names;
    for (const Json& d : mapItems(document, "diagrams"))
        names.diagrams.of(textForm(member(d, "id")));
    for (const Json& m : mapItems(document, "mockups"))
        names.mockups.of(firstOf(m, {"mockup_id", "id", "name"}));
    for (const Json& s : mapItems(document, "skills"))
        names.skills.of(firstOf(s, {"skill_id", "id"}));
    for (const Json& p : mapItems(document, "processes")) {
        // A process without statements gets no pseudocode file, so it must not use up a name that
        // a later process could have.
        if (hasStatements(p)) names.pseudocode.of(textForm(member(p, "id")));
    }
    for (const Json& c : mapItems(mapMember(document, "testing"), "cases"))
        names.tests.of(textForm(member(c, "id")));
    for (const Json& c : mapItems(document, "contexts"))
        names.contexts.of(textForm(member(c, "id")));
    return names;
}

}  // namespace vpp

using namespace vpp;

namespace {

// Falls back from code to id to "null", the same way the element index does, so a relation that
// starts at a requirement finds it there.
QString reqKey(const Json& requirement) {
    const QString key = firstOf(requirement, {"code", "id"});
    return key.isEmpty() ? QStringLiteral("null") : key;
}

// A section counts only when one of its members holds something.
bool sectionPresent(const Json& section) {
    // A visual section such as {"style": "", "palette": []} has members but counts as absent.
    for (const Json& value : section) {
        if (present(&value)) return true;
    }
    return false;
}

// Keeps the key in the written file with an explicit null when the document lacks it, so the shape
// of the file does not vary.
Json valueOrNull(const Json& map, const char* key) {
    const Json* value = member(map, key);
    return value ? *value : Json();
}

// A value of the wrong type is replaced by an empty list, so readers of the file can rely on a
// list.
Json listOrEmpty(const Json& map, const char* key) {
    const Json* value = member(map, key);
    return value && value->is_array() ? *value : Json::array();
}

// Gathers the package while build runs: the texts by path, one manifest entry for each text put,
// and the ids of artefacts that are absent or partial.
struct Builder {
    VppPackage files;
    Json artifacts = Json::array();
    // Ends up as the manifest's "incomplete" list. put adds artefacts that exist but are partial;
    // build adds by hand the ids of files it did not write.
    QStringList incomplete;

    // The options of one artefact, written as designated initializers, which C++ requires in the
    // order the fields are declared here. Fields left out keep these defaults.
    struct Put {
        QStringList deps;
        QString desc;
        const char* format = "markdown";
        bool isIncomplete = false;
        bool required = false;
    };

    // Files one text and records its manifest entry, with the id derived from the path and the
    // digest from the text, so the entry and the file agree. A path should be put once: a second
    // put would replace the text but add another entry. The ids in deps are copied without being
    // looked up.
    void put(const QString& path, const char* type, const QString& content, const Put& o) {
        const QString id = artifactId(path);
        files.set(path, content);
        Json entry = Json::object();
        entry["id"] = id.toStdString();
        entry["type"] = type;
        entry["version"] = "1.0.0";
        entry["description"] = o.desc.toStdString();
        entry["path"] = path.toStdString();
        entry["format"] = o.format;
        entry["required"] = o.required;
        entry["depends_on"] = read::textListToJson(o.deps);
        entry["sha256"] = sha256Hex(content).toStdString();
        // "pending" means that nothing has been validated yet; building a package does not run the
        // check.
        entry["validation"] = {{"status", o.isIncomplete ? "incomplete" : "pending"},
                               {"validator", "vpp-1.1"}};
        artifacts.push_back(std::move(entry));
        if (o.isIncomplete) incomplete << id;
    }
};

}  // namespace

// Feeds path, line break, text, line break for each file: "a.md" holding "x" adds "a.md\nx\n".
// Sorting by path makes the result independent of the order in which files were set, so an archive
// read back in another order gives the same hash.
QString Vpp::contentHash(const VppPackage& files) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto* entry : files.sortedByPath()) {
        // The manifest stores this hash, so it cannot be part of what is hashed.
        if (entry->first == QLatin1String("manifest.json")) continue;
        hash.addData(entry->first.toUtf8());
        hash.addData(QByteArrayView("\n"));
        hash.addData(entry->second.toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Maps the type names of a project to a package profile. Names must match exactly, so "Web" with a
// capital is not found.
QString Vpp::profileForTypes(const QStringList& projectTypes) {
    static const std::vector<std::pair<QString, QString>> table{
        {QStringLiteral("juego 2d"), QStringLiteral("game")},
        {QStringLiteral("videojuegos"), QStringLiteral("game")},
        {QStringLiteral("web"), QStringLiteral("web-app")},
        {QStringLiteral("pwa"), QStringLiteral("web-app")},
        {QStringLiteral("móvil"), QStringLiteral("mobile")},
        {QStringLiteral("api"), QStringLiteral("api")},
        {QStringLiteral("backend"), QStringLiteral("backend")},
        {QStringLiteral("desktop"), QStringLiteral("desktop")},
        {QStringLiteral("finanzas"), QStringLiteral("dashboard")},
        {QStringLiteral("logística"), QStringLiteral("dashboard")},
        {QStringLiteral("gestión"), QStringLiteral("dashboard")},
    };
    // The project's own order decides, not the table's: {"api", "web"} gives "api" although "web"
    // stands earlier in the table.
    for (const QString& type : projectTypes) {
        for (const auto& [name, profile] : table) {
            if (name == type) return profile;
        }
    }
    // Reached with an empty list or when none of the types is in the table.
    return QStringLiteral("web-app");
}

// Builds the whole package in memory. Wrongly shaped sections are mostly read as empty, but a list
// field such as links or acceptance that holds some other value raises TypeError from textList,
// and no package is returned.
VppBuild Vpp::build(const Json& document, const QString& id, const QString& name, const QString& profile,
                    const VppBuildOptions& options) {
    // A caller that passes its own moment controls the only clock value read directly in this
    // method.
    const QDateTime now = options.now.value_or(QDateTime::currentDateTimeUtc());
    // mapMember turns a missing or wrongly typed section into an empty map, so the lookups below
    // need no tests of their own.
    const Json identity = mapMember(document, "identity");
    const Json architecture = mapMember(document, "architecture");
    const Json dataModel = mapMember(document, "data_model");
    const Json visual = mapMember(document, "visual");
    const Json testing = mapMember(document, "testing");
    const Json instructions = mapMember(document, "instructions");
    // Items that are not maps are dropped here, so each loop below can read members straight away.
    const std::vector<Json> requirements = mapItems(document, "requirements");
    const std::vector<Json> processes = mapItems(document, "processes");
    const std::vector<Json> diagrams = mapItems(document, "diagrams");
    const std::vector<Json> mockups = mapItems(document, "mockups");
    const std::vector<Json> skills = mapItems(document, "skills");
    const std::vector<Json> contexts = mapItems(document, "contexts");
    const std::vector<Json> decisions = mapItems(document, "decisions");
    const std::vector<Json> deliverables = mapItems(document, "deliverables");
    const std::vector<Json> notes = mapItems(document, "notes");
    const std::vector<Json> cases = mapItems(testing, "cases");
    // Filled before any file is written. The later calls to of() with the same keys then return
    // the names already reserved, and the order of the folders below has no effect on them.
    PackageNames names = packageNames(document);
    // Supplies the general context, build plan and tasks that the 05-agents files are made of.
    const VppAgentContext context = agentContext(document, name);

    Builder b;
    Json relations = Json::array();
    auto relation = [&relations](const QString& from, const QString& to, const char* kind) {
        // Both ends have the form "prefix:id", which knownEndpoint splits at the colon.
        relations.push_back({{"from", from.toStdString()}, {"to", to.toStdString()}, {"kind", kind}});
    };
    auto bullets = [](const Json& map, const char* key) { return _bullets(member(map, key)); };
    const QString nl = QStringLiteral("\n");

    // 01-intent
    b.put(QStringLiteral("01-intent/vision.md"), "project-vision",
          QStringLiteral("# Visión\n\n") + firstOf(identity, {"vision", "description"}) +
              QStringLiteral("\n\n## Problema\n\n") + orEmpty(identity, "problem") + nl,
          {.desc = QStringLiteral("Visión y problema del proyecto"), .required = true});
    // The dependency is the artifactId of the vision file put just above; the two have to change
    // together.
    b.put(QStringLiteral("01-intent/objectives.md"), "project-objectives",
          QStringLiteral("# Objetivos\n\n") + bullets(identity, "goals") +
              QStringLiteral("\n\n## Objetivos específicos\n\n") + bullets(identity, "specific_goals") +
              QStringLiteral("\n\n## Métricas de éxito\n\n") + bullets(identity, "success_metrics") + nl,
          {.deps = {QStringLiteral("01-intent-vision-md")}, .desc = QStringLiteral("Objetivos y métricas")});
    b.put(QStringLiteral("01-intent/scope.md"), "project-scope",
          QStringLiteral("# Alcance\n\n") + bullets(identity, "scope") +
              QStringLiteral("\n\n## Fuera de alcance\n\n") + bullets(identity, "out_of_scope") +
              QStringLiteral("\n\n## Restricciones\n\n") + bullets(identity, "constraints") + nl,
          {.desc = QStringLiteral("Alcance, exclusiones y restricciones")});
    b.put(QStringLiteral("01-intent/stakeholders.md"), "stakeholders",
          QStringLiteral("# Usuarios y stakeholders\n\n") + bullets(identity, "users") +
              QStringLiteral("\n\n## Casos de uso\n\n") + bullets(identity, "use_cases") + nl,
          {.desc = QStringLiteral("Usuarios declarados")});

    // 02-requirements
    auto group = [&](ReqGroup g) {
        Json items = Json::array();
        // Copies the matching items in document order, so the lists in the files follow the
        // document.
        for (const Json& r : requirements) {
            if (groupOf(r) == g) items.push_back(r);
        }
        return items;
    };
    auto requirementFile = [](const char* kind, const Json& items) {
        Json map = Json::object();
        map["kind"] = kind;
        map["items"] = items;
        return yamlEncode(map);
    };
    // Written even without functional requirements, since it is a required artefact and the
    // architecture and acceptance tests name its id as a dependency.
    b.put(requirementFilePath(ReqGroup::functional), "requirements",
          requirementFile("functional", group(ReqGroup::functional)),
          {.deps = {QStringLiteral("01-intent-vision-md")},
           .desc = QStringLiteral("Requerimientos funcionales"),
           .format = "yaml",
           .required = true});
    // Optional files: an empty group produces neither a file nor an entry in the incomplete list.
    if (const Json items = group(ReqGroup::nonFunctional); !items.empty()) {
        b.put(requirementFilePath(ReqGroup::nonFunctional), "requirements",
              requirementFile("non_functional", items),
              {.desc = QStringLiteral("Requerimientos no funcionales"), .format = "yaml"});
    }
    if (const Json items = group(ReqGroup::businessRule); !items.empty()) {
        b.put(requirementFilePath(ReqGroup::businessRule), "business-rules",
              requirementFile("business_rule", items),
              {.desc = QStringLiteral("Reglas de negocio"), .format = "yaml"});
    }
    {
        Json items = Json::array();
        // One item per requirement that has criteria. Code "RF-01" with the criteria "a" and "b"
        // gives the id "ac-rf-01", the statement "a; b" and the link "requirement:RF-01". Only the
        // id is put in lower case, because the link has to match the element index.
        for (const Json& r : requirements) {
            const QStringList acceptance = textList(r, "acceptance");
            if (acceptance.isEmpty()) continue;
            const QString key = reqKey(r);
            Json item = Json::object();
            item["id"] = (QStringLiteral("ac-") + key.toLower()).toStdString();
            item["title"] = (QStringLiteral("Aceptación de ") + key).toStdString();
            item["statement"] = acceptance.join(QStringLiteral("; ")).toStdString();
            item["links"] = Json::array({(QStringLiteral("requirement:") + key).toStdString()});
            items.push_back(std::move(item));
        }
        Json map = Json::object();
        map["kind"] = "acceptance";
        map["items"] = items;
        // Put outside the loop, so a document without any criteria still gets this required file,
        // with an empty item list.
        b.put(QStringLiteral("02-requirements/acceptance-criteria.yaml"), "acceptance-criteria",
              yamlEncode(map),
              {.desc = QStringLiteral("Criterios de aceptación por requerimiento"),
               .format = "yaml",
               .required = true});
    }

    // 03-blueprint
    b.put(QStringLiteral("03-blueprint/architecture.json"), "architecture", jsonText(architecture),
          {.deps = {QStringLiteral("02-requirements-functional-yaml")},
           .desc = QStringLiteral("Arquitectura y stack declarado"),
           .format = "json",
           .required = true});
    {
        // Takes the first diagram of this kind; further ones appear only under
        // 03-blueprint/diagrams, where the chosen one is written again as well.
        const auto components = std::find_if(diagrams.begin(), diagrams.end(), [](const Json& d) {
            return orEmpty(d, "kind") == QLatin1String("components");
        });
        if (components != diagrams.end()) {
            b.put(QStringLiteral("03-blueprint/components.json"), "component-model", jsonText(*components),
                  {.deps = {QStringLiteral("03-blueprint-architecture-json")},
                   .desc = QStringLiteral("Modelo de componentes derivado del diagrama de componentes"),
                   .format = "json"});
        } else {
            // Nothing is put in this case, so the id is spelled out by hand and must equal
            // artifactId of the path above.
            b.incomplete << QStringLiteral("03-blueprint-components-json");
        }
    }
    {
        Json list = Json::array();
        for (const Json& p : processes)
            list.push_back(p);
        // Depends on the data model, which is put after it. That works because dependencies are
        // plain ids and put does not resolve them.
        b.put(QStringLiteral("03-blueprint/workflows.json"), "workflow", jsonText(list),
              {.deps = {QStringLiteral("03-blueprint-data-model-json")},
               .desc = QStringLiteral("Flujos y procesos del negocio"),
               .format = "json",
               .required = true});
    }
    b.put(QStringLiteral("03-blueprint/data-model.json"), "data-model", jsonText(dataModel),
          {.deps = {QStringLiteral("03-blueprint-architecture-json")},
           .desc = QStringLiteral("Entidades, relaciones y migraciones"),
           .format = "json",
           .required = true});
    if (!decisions.empty()) {
        QStringList blocks;
        for (const Json& d : decisions) {
            // textForm writes "null" for an absent field, where orEmpty would leave a blank, so a
            // gap in a decision stays visible. Each block ends with a line break and the join adds
            // another, which leaves an empty line between blocks.
            blocks << QStringLiteral("## ") + textForm(member(d, "topic")) +
                          QStringLiteral("\n\n- Elección: ") + textForm(member(d, "choice")) +
                          QStringLiteral("\n- Razón: ") + textForm(member(d, "rationale")) +
                          QStringLiteral("\n- Alternativas: ") +
                          textList(d, "alternatives").join(QStringLiteral(", ")) +
                          QStringLiteral("\n- Estado: ") + textForm(member(d, "status")) + nl;
        }
        b.put(QStringLiteral("03-blueprint/decisions.md"), "decision-record",
              QStringLiteral("# Decisiones\n\n") + blocks.join(nl) + nl,
              {.desc = QStringLiteral("Decisiones arquitectónicas registradas")});
    }
    for (const Json& d : diagrams) {
        // Both files of a diagram share one stem: the .json holds the full diagram and the .mmd
        // its Mermaid text.
        const QString stem =
            QStringLiteral("03-blueprint/diagrams/") + names.diagrams.of(textForm(member(d, "id")));
        const QString title = textForm(member(d, "title"));
        b.put(stem + QStringLiteral(".json"), "diagram", jsonText(d), {.desc = title, .format = "json"});
        b.put(stem + QStringLiteral(".mmd"), "diagram", _mermaid(d),
              {.desc = title + QStringLiteral(" (Mermaid)"), .format = "text"});
    }

    // 04-design
    const bool designSystem = sectionPresent(visual);
    // When no member of the visual section holds anything, neither design file is written, and the
    // else branch lists the design system as incomplete.
    if (designSystem) {
        b.put(QStringLiteral("04-design/design-system.json"), "design-system", jsonText(visual),
              {.desc = QStringLiteral("Sistema de diseño: paleta, tipografía y componentes"),
               .format = "json"});
        b.put(QStringLiteral("04-design/ui-guidelines.md"), "documentation",
              QStringLiteral("# Guía visual\n\nEstilo: ") + orEmpty(visual, "style") +
                  QStringLiteral("\n\n## Navegación\n\n") + orEmpty(visual, "navigation") +
                  QStringLiteral("\n\n## Responsive\n\n") + orEmpty(visual, "responsive_notes") +
                  QStringLiteral("\n\n## Fuentes de assets\n\n") + bullets(visual, "asset_sources") + nl,
              {.desc = QStringLiteral("Guía de interfaz")});
    } else {
        b.incomplete << QStringLiteral("04-design-design-system-json");
    }
    // Mockups name the design system as a dependency only if it was written; otherwise they would
    // point to an id the package does not hold.
    const QStringList designDeps =
        designSystem ? QStringList{QStringLiteral("04-design-design-system-json")} : QStringList{};
    for (const Json& m : mockups) {
        // The same key order as in packageNames and the element index. Changing it here alone
        // would give the mockup another file name than other readers of the document expect.
        const QString key = firstOf(m, {"mockup_id", "id", "name"});
        const QString path =
            QStringLiteral("04-design/mockups/") + names.mockups.of(key) + QStringLiteral(".json");
        const QString shown = present(member(m, "name")) ? textForm(member(m, "name")) : key;
        // Supplied documents are found by the raw key, not by the slug used as the file name.
        const Json* supplied = member(options.mockupDocuments, key.toUtf8().constData());
        const Json* suppliedDocument = supplied ? member(*supplied, "document") : nullptr;
        // Only a document that is a map makes this a full mockup. A missing or badly shaped one
        // falls back to the reference below, without an error.
        if (suppliedDocument && suppliedDocument->is_object()) {
            // This layout is what readProjectBytes loads back as a mockup, so members renamed here
            // change what an import receives.
            Json full = Json::object();
            full["mockup_id"] = key.toStdString();
            full["name"] = valueOrNull(m, "name");
            full["screen"] = valueOrNull(m, "screen");
            full["notes"] = valueOrNull(m, "notes");
            full["document"] = *suppliedDocument;
            full["resolved"] = valueOrNull(*supplied, "resolved");
            b.put(path, "mockup-document", jsonText(full),
                  {.deps = designDeps,
                   .desc = QStringLiteral("Mockup completo ") + shown +
                           QStringLiteral(" (documento editable y layout resuelto)"),
                   .format = "json"});
        } else {
            // Writes the mockup's own record from the document and marks it incomplete. Its type
            // "mockup" keeps the project import from treating it as an editable document.
            b.put(path, "mockup", jsonText(m),
                  {.deps = designDeps,
                   .desc = QStringLiteral("Referencia de mockup ") + shown + QStringLiteral(" (pantalla ") +
                           orEmpty(m, "screen") + QLatin1Char(')'),
                   .format = "json",
                   .isIncomplete = true});
        }
    }

    // 05-agents
    b.incomplete << QStringLiteral("05-agents-agent-roles-yaml");
    // Later files in this folder name this one as "05-agents-agents-md", as artifactId folds the
    // capitals of the file name.
    b.put(QStringLiteral("05-agents/AGENTS.md"), "agent-instructions", _agentsMd(instructions, name),
          {.desc = QStringLiteral("Instrucciones maestras para agentes"), .required = true});
    for (const Json& s : skills) {
        const QString key = firstOf(s, {"skill_id", "id"});
        const QString shown = present(member(s, "name")) ? textForm(member(s, "name")) : key;
        // The front matter between the --- lines is YAML, so name and purpose pass through
        // _yamlScalar there, while the Markdown body below repeats them as they are.
        b.put(QStringLiteral("05-agents/skills/") + names.skills.of(key) + QStringLiteral("/SKILL.md"),
              "agent-skill",
              QStringLiteral("---\nname: ") + _yamlScalar(Json(shown.toStdString())) +
                  QStringLiteral("\ndescription: ") + _yamlScalar(Json(orEmpty(s, "purpose").toStdString())) +
                  QStringLiteral("\n---\n\n# ") + shown + QStringLiteral("\n\n") + orEmpty(s, "purpose") +
                  QStringLiteral("\n\n## Cuándo usarla\n\n") + orEmpty(s, "when") + nl,
              {.deps = {QStringLiteral("05-agents-agents-md")},
               .desc = QStringLiteral("Skill compatible con Agent Skills")});
    }
    {
        // Every step starts with "1. " because Markdown numbers the items of an ordered list by
        // itself; steps can be added without renumbering.
        QStringList plan;
        for (const QString& line : context.buildPlan)
            plan << QStringLiteral("1. ") + line;
        QStringList taskLines;
        for (const VppAgentTask& t : context.tasks) {
            // The link is relative to 05-agents, where the plan lies, and has to lead to the path
            // used for the task files below. A task without dependencies shows a dash.
            taskLines << QStringLiteral("- [") + t.id + QStringLiteral("](tasks/") + t.fileName +
                             QStringLiteral(".md) · ") + t.title + QStringLiteral(" · depende de: ") +
                             (t.dependsOn.isEmpty() ? QStringLiteral("—")
                                                    : t.dependsOn.join(QStringLiteral(", ")));
        }
        b.put(QStringLiteral("05-agents/build-plan.md"), "agent-instructions",
              context.generalContext + QStringLiteral("\n---\n\n") + context.agentsText +
                  QStringLiteral("\n---\n\n## Plan de construcción\n\n") + plan.join(nl) +
                  QStringLiteral("\n\n## Tareas\n\n") + taskLines.join(nl) + nl,
              {.deps = {QStringLiteral("05-agents-agents-md")},
               .desc = QStringLiteral(
                   "Contexto general, instrucciones maestras y plan de construcción ordenado")});
    }
    // One file per task, holding its own context followed by its artefacts and relations. File
    // names come from the agent context, the same ones the build plan links to.
    for (const VppAgentTask& t : context.tasks) {
        QStringList artifacts, references;
        for (const QString& a : t.artifacts)
            artifacts << QStringLiteral("- ") + a;
        for (const QString& r : t.references)
            references << QStringLiteral("- ") + r;
        // A task without references says so in words, whereas an empty artefact list leaves its
        // section blank.
        b.put(QStringLiteral("05-agents/tasks/") + t.fileName + QStringLiteral(".md"), "agent-instructions",
              t.content + QStringLiteral("\n## Artefactos pertinentes\n\n") + artifacts.join(nl) +
                  QStringLiteral("\n\n## Relaciones conservadas\n\n") +
                  (references.isEmpty() ? QStringLiteral("(sin relaciones)") : references.join(nl)) + nl,
              {.deps = {QStringLiteral("05-agents-build-plan-md")},
               .desc = QStringLiteral("Contexto específico de la tarea ") + t.id +
                       QStringLiteral(" (selección pertinente, no todo el paquete)")});
    }

    // 06-implementation
    {
        Json stack = Json::object();
        // All six keys are written, with null for those the architecture lacks, so the file lists
        // the undecided choices too.
        for (const char* key : {"platform", "language", "framework", "database", "data_access", "api_style"})
            stack[key] = valueOrNull(architecture, key);
        stack["dependencies"] = listOrEmpty(architecture, "dependencies");
        stack["environments"] = listOrEmpty(architecture, "environments");
        b.put(QStringLiteral("06-implementation/tech-stack.yaml"), "tech-stack", yamlEncode(stack),
              {.deps = {QStringLiteral("03-blueprint-architecture-json")},
               .desc = QStringLiteral("Stack tecnológico de esta implementación"),
               .format = "yaml"});
    }
    {
        // Derives a file tree from what the deliverables say they contain; deliverables whose
        // contents are missing or not a list add nothing.
        QStringList paths;
        for (const Json& d : deliverables) {
            const Json* contents = member(d, "contents");
            if (!contents || !contents->is_array()) continue;
            for (const Json& item : *contents) {
                // A slash marks a path: "src/main.cpp" is kept, while "Manual de usuario" is taken
                // as a description and skipped. is_string() must come first, because get_ref
                // throws on any other type.
                if (item.is_string() && item.get_ref<const std::string&>().find('/') != std::string::npos)
                    paths << textForm(item);
            }
        }
        if (!paths.isEmpty()) {
            b.put(
                QStringLiteral("06-implementation/folder-structure.json"), "folder-structure",
                jsonText(Json{{"paths", read::textListToJson(paths)}}),
                {.desc = QStringLiteral("Estructura de archivos derivada de entregables"), .format = "json"});
        } else {
            // Without a single path no file is written, and the id that artifactId would give is
            // reported instead.
            b.incomplete << QStringLiteral("06-implementation-folder-structure-json");
        }
    }
    for (const Json& p : processes) {
        // The same condition as in packageNames. It also guards the next line, which dereferences
        // both lookups without testing for null.
        if (!hasStatements(p)) continue;
        const Json& statements = *member(*member(p, "pseudocode"), "statements");
        const QString pid = textForm(member(p, "id"));
        // The closing fence is appended with no line break before it, so the encoded YAML has to
        // end with one of its own.
        b.put(QStringLiteral("06-implementation/pseudocode/") + names.pseudocode.of(pid) +
                  QStringLiteral(".md"),
              "pseudocode",
              QStringLiteral("# Pseudocódigo · ") + textForm(member(p, "name")) +
                  QStringLiteral("\n\n```yaml\n") + yamlEncode(statements) + QStringLiteral("```\n"),
              {.deps = {QStringLiteral("03-blueprint-workflows-json")},
               .desc = QStringLiteral("Pseudocódigo del proceso ") + pid});
    }
    b.put(QStringLiteral("06-implementation/implementation-rules.md"), "agent-instructions",
          QStringLiteral("# Reglas de implementación\n\n## Prohibido\n\n") +
              bullets(instructions, "forbidden") + QStringLiteral("\n\n## Verificación\n\n") +
              bullets(instructions, "verification") + QStringLiteral("\n\n") +
              orEmpty(instructions, "notes") + nl,
          {.desc = QStringLiteral("Restricciones y verificación de la construcción")});

    // 07-validation
    {
        // Written for any document; missing levels become an empty list, a missing strategy or
        // coverage becomes null.
        Json plan = Json::object();
        plan["strategy"] = valueOrNull(testing, "strategy");
        plan["levels"] = listOrEmpty(testing, "levels");
        plan["coverage_expected"] = valueOrNull(testing, "coverage_expected");
        b.put(QStringLiteral("07-validation/test-plan.yaml"), "test-plan", yamlEncode(plan),
              {.desc = QStringLiteral("Estrategia y niveles de prueba"), .format = "yaml", .required = true});
    }
    // Each test case becomes its own file, named through the tests table, while the description
    // and the relation keep the raw id.
    for (const Json& c : cases) {
        const QString cid = textForm(member(c, "id"));
        b.put(
            QStringLiteral("07-validation/acceptance-tests/") + names.tests.of(cid) + QStringLiteral(".yaml"),
            "acceptance-criteria", yamlEncode(c),
            {.deps = {QStringLiteral("02-requirements-functional-yaml")},
             .desc = QStringLiteral("Caso ") + cid + QStringLiteral(" · ") + textForm(member(c, "title")),
             .format = "yaml"});
        // Case "T1" for requirement "RF-01" gives a relation from "test:T1" to
        // "requirement:RF-01". A case without a requirement gives none, which avoids an endpoint
        // with an empty id.
        if (present(member(c, "requirement")))
            relation(QStringLiteral("test:") + cid,
                     QStringLiteral("requirement:") + textForm(member(c, "requirement")), "covered-by");
    }
    // The doubled braces matter: a list of pairs that start with a text becomes a JSON object with
    // that single member.
    b.put(QStringLiteral("07-validation/quality-gates.yaml"), "quality-gate",
          yamlEncode(Json{{"definition_of_done", listOrEmpty(testing, "definition_of_done")}}),
          {.desc = QStringLiteral("Puertas de calidad (definition of done)"), .format = "yaml"});

    // 08-resources
    for (const Json& c : contexts) {
        // The id goes through the contexts table, so an id that cannot stand in a path still gets
        // a usable file name.
        b.put(QStringLiteral("08-resources/references/") + names.contexts.of(textForm(member(c, "id"))) +
                  QStringLiteral(".md"),
              "reference",
              QStringLiteral("# ") + textForm(member(c, "title")) + QStringLiteral("\n\nTipo: ") +
                  textForm(member(c, "kind")) + QStringLiteral("\n\n") + orEmpty(c, "summary") +
                  QStringLiteral("\n\nFuente: ") + orEmpty(c, "source_note") + nl,
              {.desc = QStringLiteral("Contexto ") + textForm(member(c, "kind"))});
    }
    if (!notes.empty()) {
        QStringList lines;
        for (const Json& n : notes) {
            // A note with status "open" and text "Falta logo" reads "- [open] Falta logo"; the
            // arrow and the resolution follow only when there is one.
            QString line = QStringLiteral("- [") + textForm(member(n, "status")) + QStringLiteral("] ") +
                           textForm(member(n, "text"));
            if (present(member(n, "resolution")))
                line += QStringLiteral(" → ") + textForm(member(n, "resolution"));
            lines << line;
        }
        b.put(QStringLiteral("08-resources/documentation/notas.md"), "documentation",
              QStringLiteral("# Notas\n\n") + lines.join(nl) + nl,
              {.desc = QStringLiteral("Notas y aclaraciones del proyecto")});
    }

    // vermilux
    if (options.templateEntry) {
        // readTemplateBytes looks for the entry under this very path. The legacy import depends on
        // it to carry the original entry along inside the package.
        b.put(QStringLiteral("vermilux/template.json"), "vermilux-template", jsonText(*options.templateEntry),
              {.desc =
                   QStringLiteral("Entrada de catálogo Vermilux (documento + customización + asignaciones)"),
               .format = "json",
               .required = true});
    }
    // Embeds the complete source document, as the files above are renderings that cannot be turned
    // back into it. readProjectBytes reads this path and insists on the member "document" being a
    // map.
    if (options.includeProjectDocument) {
        Json project = Json::object();
        project["kind"] = "vermilux-project";
        project["schema_version"] = 1;
        project["project"] = {{"name", name.toStdString()},
                              {"description", options.description.toStdString()}};
        project["document"] = document;
        b.put(QStringLiteral("vermilux/project.json"), "vermilux-project", jsonText(project),
              {.desc = QStringLiteral(
                   "Documento de proyecto completo: identidad, requerimientos, blueprint y plan"),
               .format = "json",
               .required = true});
    }

    // Links are copied as the document gives them, without testing whether the target exists;
    // knownEndpoint can do that against the finished index.
    for (const Json& r : requirements) {
        for (const QString& link : textList(r, "links"))
            relation(QStringLiteral("requirement:") + reqKey(r), link, "links");
    }
    // Processes use their plain id as the endpoint, the same member the index takes for them.
    for (const Json& p : processes) {
        for (const QString& link : textList(p, "links"))
            relation(QStringLiteral("process:") + textForm(member(p, "id")), link, "links");
    }

    // Set directly instead of through put, so the schemas get no manifest entry, yet contentHash
    // covers them like any other file.
    if (options.schemaFiles) {
        for (const auto& [file, text] : *options.schemaFiles)
            b.files.set(QStringLiteral("schemas/") + file, text);
    }

    // Element index.
    auto ids = [](const std::vector<Json>& items, std::initializer_list<const char*> keys) {
        // Gives one entry per item in document order, duplicates included. An item without any of
        // the keys is listed as "null", the text reqKey uses as well.
        Json out = Json::array();
        for (const Json& item : items) {
            const QString key = firstOf(item, keys);
            out.push_back((key.isEmpty() ? QStringLiteral("null") : key).toStdString());
        }
        return out;
    };
    // The keys here are the second column of prefixMap; one spelled differently would make all
    // endpoints of its kind unknown.
    Json index = Json::object();
    index["requirements"] = ids(requirements, {"code", "id"});
    // Entities are identified by name and come from the data model, not from the top level of the
    // document.
    index["entities"] = ids(mapItems(dataModel, "entities"), {"name"});
    index["processes"] = ids(processes, {"id"});
    index["mockups"] = ids(mockups, {"mockup_id", "id", "name"});
    index["skills"] = ids(skills, {"skill_id", "id"});
    index["tests"] = ids(cases, {"id"});
    index["diagrams"] = ids(diagrams, {"id"});
    index["decisions"] = ids(decisions, {"id"});
    index["deliverables"] = ids(deliverables, {"id"});
    index["contexts"] = ids(contexts, {"id"});
    // Kept empty because no roles file is built, so no "role:" endpoint can match in a package
    // made here.
    index["roles"] = Json::array();
    index["components"] = ids(mapItems(document, "components"), {"id"});

    // One text serves both created_at and updated_at, so a new package shows equal moments.
    const QString moment = isoMoment(now);
    // Names the optional Vermilux files this package carries; both can be present when the options
    // ask for both.
    Json extensions = Json::array();
    if (options.templateEntry) extensions.push_back("vermilux-template");
    if (options.includeProjectDocument) extensions.push_back("vermilux-project");
    Json package = Json::object();
    package["id"] = id.toStdString();
    package["name"] = name.toStdString();
    package["description"] = options.description.toStdString();
    package["author"] = "Vermilux Studio";
    package["version"] = "1.0.0";
    package["created_at"] = moment.toStdString();
    package["updated_at"] = moment.toStdString();
    package["category"] = profile.toStdString();
    package["project_type"] = profile.toStdString();
    package["status"] = options.templateEntry ? "published" : "draft";
    package["tags"] = Json::array({profile.toStdString()});
    package["license"] = "CC-BY-4.0";
    package["dependencies"] = Json::array();
    package["compatibility"] = {{"agents", Json::array({"agentskills.io", "AGENTS.md"})},
                                {"tools", Json::array({"vermilux"})},
                                {"min_reader_version", options.includeProjectDocument ? "1.1" : "1.0"}};

    Json manifest = Json::object();
    manifest["vpp_version"] = "1.1";
    manifest["package"] = package;
    manifest["profile"] = profile.toStdString();
    // Copies the list as it is now, so every put has to come before this point, or its file would
    // lack an entry. The same goes for the relations and the incomplete ids below.
    manifest["artifacts"] = b.artifacts;
    manifest["relations"] = relations;
    manifest["element_index"] = index;
    manifest["extensions"] = extensions;
    manifest["incomplete"] = read::textListToJson(b.incomplete);
    manifest["security"] = {
        {"origin", options.origin.toStdString()}, {"executable_content", false}, {"trust", "trusted"}};
    // Taken once all other files are in place, since a file set or changed later would no longer
    // match the stored hash.
    manifest["security"]["sha256"] = contentHash(b.files).toStdString();
    // Set directly, so the manifest does not list itself as an artefact.
    b.files.set(QStringLiteral("manifest.json"), jsonText(manifest));
    // The manifest is returned as a value too, which spares callers from parsing the text just
    // written. The builder's contents are moved out, so b must not be used after this.
    return {std::move(b.files), std::move(manifest), std::move(b.incomplete)};
}

}  // namespace vx::app
