/*
 * Turns a design document held as JSON into the context an agent works from: a general text, an
 * agents text and an ordered list of tasks, each with its own Markdown document. agentContext
 * first reads the sections and flattens their cross links into one list of relations. It then
 * builds the tasks in one of two ways: from the document's own build tasks, put in dependency
 * order, or, when it declares none, from a foundation task, one task per process and a closing
 * delivery task. Both ways gather requirements, cases and mockups before composing text, because
 * each step selects by what the previous one found. File names and the build plan are filled in
 * last, over the finished list, and the toJson methods export the structured part.
 */
#include "services/vpp_package/agent_context.h"

#include <algorithm>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "services/vpp_package/vpp.h"

namespace vx::app {

using namespace vpp;

namespace {

// An ordered set of texts.
struct OrderedSet {
    // Keeps first-insertion order and is read directly for joins and lists, while the hash set
    // answers membership. Write through add, because an item put into one container alone would
    // either be repeated later or be missed by contains.
    QStringList items;
    QSet<QString> seen;
    void add(const QString& item) {
        if (!seen.contains(item)) {
            seen.insert(item);
            items << item;
        }
    }
    // The prefix becomes part of the stored text, so addAll("process:", {"alta"}) makes
    // contains("process:alta") true and leaves contains("alta") false.
    void addAll(const QString& prefix, const QStringList& list) {
        for (const QString& item : list)
            add(prefix + item);
    }
    bool contains(const QString& item) const { return seen.contains(item); }
    bool isEmpty() const { return items.isEmpty(); }
};

// A directed edge between two design elements. Both ends are written as type and id, such as
// "task:t-1", except that a "links" edge takes its target exactly as the document wrote it, so a
// link without a prefix stays without one.
struct Relation {
    QString from, to, kind;
};

// The name a requirement goes by in relations, tests and tasks: its code when present, otherwise
// its id. With code "RF-1" and id "r7" it is matched as "RF-1", so every comparison has to go
// through this function and not through the id.
QString reqCode(const Json& requirement) {
    const Json* code = member(requirement, "code");
    return present(code) ? textForm(code) : textForm(member(requirement, "id"));
}

QStringList linksOf(const Json& record) {
    return textList(record, "links");
}

// Selects and strips in one pass: {"entity:Pedido", "process:alta"} with "entity:" gives
// {"Pedido"}. Links of other types are dropped, while order and duplicates are kept, so callers
// that need unique values put the result in an OrderedSet.
QStringList withoutPrefix(const QStringList& links, const QString& prefix) {
    QStringList out;
    for (const QString& link : links) {
        if (link.startsWith(prefix)) out << link.mid(prefix.size());
    }
    return out;
}

// Dereferences both lookups without a null check, so it may run only after hasStatements has
// returned true for the same process, as both callers ensure.
QString statementsYaml(const Json& process) {
    return Vpp::yamlEncode(*member(*member(process, "pseudocode"), "statements"));
}

// The closing fence is joined straight onto the YAML, so it lands on its own line only while
// yamlEncode ends its text with a newline.
QString processBlock(const Json& p) {
    QString out = QStringLiteral("### ") + firstOf(p, {"name", "id"}) + QStringLiteral("\n\nDisparador: ") +
                  orEmpty(p, "trigger");
    if (hasStatements(p)) out += QStringLiteral("\n\n```yaml\n") + statementsYaml(p) + QStringLiteral("```");
    return out;
}

QString requirementLine(const Json& r) {
    return QStringLiteral("- **") + reqCode(r) + QStringLiteral("** · ") + orEmpty(r, "title") +
           QStringLiteral(": ") + orEmpty(r, "statement");
}

// The purpose takes precedence over the description.
QString entityLine(const Json& e) {
    return QStringLiteral("- **") + textForm(member(e, "name")) + QStringLiteral("**: ") +
           firstOf(e, {"purpose", "description"});
}

// Shows the expected result taken from "then", not the whole case; the full case is reached
// through the path listed in the task's artifacts.
QString testLine(const Json& c) {
    return QStringLiteral("- **") + textForm(member(c, "id")) + QStringLiteral("** · ") +
           orEmpty(c, "title") + QStringLiteral(": ") + orEmpty(c, "then");
}

QString componentLine(const Json& c) {
    QString out = QStringLiteral("- **") + firstOf(c, {"name", "id"}) + QStringLiteral("** (") +
                  orEmpty(c, "kind") + QStringLiteral(", ") + orEmpty(c, "layer") + QLatin1Char(')');
    const Json* apis = member(c, "apis");
    // An absent or null list is accepted as having no APIs, but any other type is an error in the
    // document. The exception is not caught here or in agentContext, so no partial context is
    // returned.
    if (apis && !apis->is_null() && !apis->is_array())
        throw TypeError(QStringLiteral("'apis' debe ser una lista"));
    if (apis && apis->is_array()) {
        for (const Json& api : *apis) {
            // Entries that are not objects have no fields to read and are skipped, while the rest
            // of the list is still printed.
            if (!api.is_object()) continue;
            out += QStringLiteral("\n  - ") + orEmpty(api, "method") + QLatin1Char(' ') +
                   orEmpty(api, "path") + QStringLiteral(" · ") + orEmpty(api, "summary");
        }
    }
    return out;
}

QString deliverableLine(const Json& d) {
    return QStringLiteral("- **") + textForm(member(d, "id")) + QStringLiteral("** · ") +
           orEmpty(d, "title") + QStringLiteral(" (") + orEmpty(d, "kind") + QStringLiteral(", para ") +
           orEmpty(d, "audience") + QLatin1Char(')');
}

// _bullets takes a pointer to a JSON value, so the texts are wrapped in a local that lives until
// the call returns. Going through it gives computed lists the same formatting as lists read
// straight from the document, the empty case included.
QString bulletsOf(const QStringList& items) {
    const Json list = read::textListToJson(items);
    return Vpp::_bullets(&list);
}

// Gives one id per record in the same order, without removing duplicates.
QStringList idsOf(const std::vector<Json>& records) {
    QStringList out;
    for (const Json& r : records)
        out << textForm(member(r, "id"));
    return out;
}

// The mockups a task document points to, or "" when there are none.
QString mockupSection(const QStringList& mockups) {
    // Returning nothing also drops the heading. Otherwise the section ends in a blank line, so
    // callers can append it without adding a separator in either case.
    if (mockups.isEmpty()) return {};
    QStringList lines;
    for (const QString& m : mockups)
        lines << QStringLiteral("- ") + m;
    return QStringLiteral("## Mockups de referencia\n\n") + lines.join(QLatin1Char('\n')) +
           QStringLiteral("\n\n");
}

// The fallback depends on the number of lines, not on their content: a list holding one empty text
// is joined and gives an empty result.
QString joinedOr(const QStringList& lines, const QString& fallback,
                 const QString& separator = QStringLiteral("\n")) {
    return lines.isEmpty() ? fallback : lines.join(separator);
}

// Only the declared parts of the stack, so an unset one leaves no bare " / ".
QString stackLine(const Json& architecture) {
    QStringList parts;
    // The order of the keys is the order in the text. With platform "Web", a blank language, no
    // framework and database "PostgreSQL" the result is "Web / PostgreSQL".
    for (const char* key : {"platform", "language", "framework", "database"}) {
        const QString part = orEmpty(architecture, key);
        // Trimming serves only the blank test; the part itself is added with its spacing as
        // written.
        if (!part.trimmed().isEmpty()) parts << part;
    }
    return joinedOr(parts, QStringLiteral("(pendiente de definir)"), QStringLiteral(" / "));
}

}  // namespace

// Exports the structured fields only. The Markdown content and the file name are not included, so
// whoever needs them must read them from the task itself.
Json VppAgentTask::toJson() const {
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["title"] = title.toStdString();
    out["summary"] = summary.toStdString();
    out["depends_on"] = read::textListToJson(dependsOn);
    out["artifacts"] = read::textListToJson(artifacts);
    out["requirements"] = read::textListToJson(requirements);
    out["tests"] = read::textListToJson(tests);
    out["acceptance"] = read::textListToJson(acceptance);
    out["constraints"] = read::textListToJson(constraints);
    out["validation"] = read::textListToJson(validation);
    out["references"] = read::textListToJson(references);
    return out;
}

// The general and agents texts stay out of this JSON. Tasks keep the order agentContext gave them,
// which matches the lines of the build plan.
Json VppAgentContext::toJson() const {
    Json list = Json::array();
    for (const VppAgentTask& task : tasks)
        list.push_back(task.toJson());
    Json out = Json::object();
    out["build_plan"] = read::textListToJson(buildPlan);
    out["tasks"] = list;
    return out;
}

// Builds everything from the document without modifying it. The order of the steps matters:
// relations must be complete before a task asks for its references, and file names are assigned
// once every task exists.
VppAgentContext Vpp::agentContext(const Json& document, const QString& name) {
    const Json identity = mapMember(document, "identity");
    const Json architecture = mapMember(document, "architecture");
    const Json dataModel = mapMember(document, "data_model");
    const Json testing = mapMember(document, "testing");
    const Json instructions = mapMember(document, "instructions");
    const std::vector<Json> requirements = mapItems(document, "requirements");
    const std::vector<Json> processes = mapItems(document, "processes");
    const std::vector<Json> skills = mapItems(document, "skills");
    const std::vector<Json> deliverables = mapItems(document, "deliverables");
    const std::vector<Json> components = mapItems(document, "components");
    const std::vector<Json> buildTasks = mapItems(document, "tasks");
    const std::vector<Json> entities = mapItems(dataModel, "entities");
    const std::vector<Json> cases = mapItems(testing, "cases");
    const QStringList forbidden = textList(instructions, "forbidden");
    const QStringList verification = textList(instructions, "verification");
    // The path lambdas below capture this table by reference, and the last loop uses it for the
    // task files, so paths quoted in artifacts and file names come from one source.
    PackageNames names = packageNames(document);
    // Process inputs and outputs are free texts that may name things outside the data model; this
    // set picks out the ones that are declared entities.
    QSet<QString> entityNames;
    for (const Json& e : entities)
        entityNames.insert(textForm(member(e, "name")));

    // The design's relations, in their fixed order.
    std::vector<Relation> relations;
    // The sequence of these loops is the sequence in which references are printed: requirements,
    // processes, cases, then tasks. Reordering them changes the references of the generated tasks.
    for (const Json& r : requirements) {
        for (const QString& link : linksOf(r))
            relations.push_back({QStringLiteral("requirement:") + reqCode(r), link, QStringLiteral("links")});
    }
    for (const Json& p : processes) {
        for (const QString& link : linksOf(p))
            relations.push_back(
                {QStringLiteral("process:") + textForm(member(p, "id")), link, QStringLiteral("links")});
    }
    for (const Json& c : cases) {
        // A case without a requirement adds no edge, which avoids a relation pointing to a bare
        // "requirement:".
        if (present(member(c, "requirement")))
            relations.push_back({QStringLiteral("test:") + textForm(member(c, "id")),
                                 QStringLiteral("requirement:") + textForm(member(c, "requirement")),
                                 QStringLiteral("covered-by")});
    }
    for (const Json& t : buildTasks) {
        const QString from = QStringLiteral("task:") + textForm(member(t, "id"));
        for (const QString& d : textList(t, "depends_on"))
            relations.push_back({from, QStringLiteral("task:") + d, QStringLiteral("depends-on")});
        for (const QString& r : textList(t, "requirements"))
            relations.push_back({from, QStringLiteral("requirement:") + r, QStringLiteral("covers")});
        for (const QString& c : textList(t, "tests"))
            relations.push_back({from, QStringLiteral("test:") + c, QStringLiteral("tests")});
        for (const QString& link : linksOf(t))
            relations.push_back({from, link, QStringLiteral("links")});
    }
    // Keeps a relation when either end is in the set, so incoming and outgoing edges both appear.
    // A relation with both ends in the set still gives one line, such as "task:t-2 —depends-on→
    // task:t-1". The endpoints must carry their prefixes, since the full text is compared.
    auto refsFor = [&relations](const OrderedSet& endpoints) {
        QStringList lines;
        for (const Relation& r : relations) {
            if (endpoints.contains(r.from) || endpoints.contains(r.to))
                lines << r.from + QStringLiteral(" —") + r.kind + QStringLiteral("→ ") + r.to;
        }
        return lines;
    };
    // Finds the requirements linked to a process or to one of its entities, in document order. It
    // serves the tasks derived from processes; declared tasks have a wider test that also accepts
    // listed codes.
    auto reqsTouching = [&](const OrderedSet& entitySet, const QString& processId) {
        std::vector<Json> out;
        for (const Json& r : requirements) {
            for (const QString& link : linksOf(r)) {
                // The 7 is the length of "entity:", so the set holds bare names; the process link
                // is compared whole, with its prefix.
                if ((link.startsWith(QLatin1String("entity:")) && entitySet.contains(link.mid(7))) ||
                    link == QStringLiteral("process:") + processId) {
                    out.push_back(r);
                    // One matching link is enough; going on would add the same requirement again
                    // for each further match.
                    break;
                }
            }
        }
        return out;
    };
    auto pseudocodePath = [&names](const Json& p) {
        return QStringLiteral("06-implementation/pseudocode/") +
               names.pseudocode.of(textForm(member(p, "id"))) + QStringLiteral(".md");
    };
    auto mockupPath = [&names](const QString& id) {
        return QStringLiteral("04-design/mockups/") + names.mockups.of(id) + QStringLiteral(".json");
    };
    auto testPath = [&names](const Json& c) {
        return QStringLiteral("07-validation/acceptance-tests/") + names.tests.of(textForm(member(c, "id"))) +
               QStringLiteral(".yaml");
    };
    // Prefers the expected result and uses the title when there is none. The leading id lets a
    // reader trace the criterion back to its case.
    auto caseAcceptance = [](const Json& c) {
        return textForm(member(c, "id")) + QStringLiteral(": ") + firstOf(c, {"then", "title"});
    };

    VppAgentContext context;
    // A reference into the returned context, so whatever is added or changed through it is already
    // in the result.
    QList<VppAgentTask>& tasks = context.tasks;

    {
        QStringList skillLines;
        for (const Json& s : skills)
            skillLines << QStringLiteral("- ") + firstOf(s, {"skill_id", "id"}) + QStringLiteral(": ") +
                              orEmpty(s, "purpose");
        // Autonomy is optional; when it is not present the text says "guided".
        const Json* autonomy = member(instructions, "autonomy");
        context.generalContext =
            QStringLiteral("# Contexto general · ") + name + QStringLiteral("\n\n## Visión\n\n") +
            firstOf(identity, {"vision", "description"}) + QStringLiteral("\n\n## Problema\n\n") +
            orEmpty(identity, "problem") + QStringLiteral("\n\n## Objetivos\n\n") +
            _bullets(member(identity, "goals")) + QStringLiteral("\n\n## Alcance\n\n") +
            _bullets(member(identity, "scope")) + QStringLiteral("\n\n## Fuera de alcance\n\n") +
            _bullets(member(identity, "out_of_scope")) + QStringLiteral("\n\n## Arquitectura\n\n") +
            stackLine(architecture) + QStringLiteral("\n\n## Skills disponibles\n\n") +
            skillLines.join(QLatin1Char('\n')) + QStringLiteral("\n\nAutonomía: ") +
            (present(autonomy) ? textForm(autonomy) : QStringLiteral("guided")) + QLatin1Char('\n');
    }
    context.agentsText = _agentsMd(instructions, name);

    // A single declared task is enough to choose this branch, and then no foundation, process or
    // delivery task is added to the declared ones.
    if (!buildTasks.empty()) {
        // Layered order: each pass places, by id, every task whose known
        // dependencies are placed; what a cycle holds comes last.
        QSet<QString> allIds, placed;
        // All ids are collected before ordering so that a dependency on an id no task has can be
        // recognised and ignored instead of holding its task back for good.
        for (const Json& t : buildTasks)
            allIds.insert(textForm(member(t, "id")));
        std::vector<Json> remaining = buildTasks;
        std::vector<Json> ordered;
        while (!remaining.empty()) {
            // Makes the order within a layer independent of the document's order, except for equal
            // ids, which the stable sort leaves as they came. Ids compare as text, so "t-10" goes
            // before "t-2".
            std::stable_sort(remaining.begin(), remaining.end(), [](const Json& a, const Json& b) {
                return textForm(member(a, "id")) < textForm(member(b, "id"));
            });
            std::vector<Json> ready, waiting;
            for (const Json& t : remaining) {
                const QStringList deps = textList(t, "depends_on");
                // A task without dependencies is ready at once, because all_of is true for an
                // empty list. Since placed changes only after this loop, a task never shares a
                // layer with its own dependency. For t-a depending on t-c, with t-b and t-c free,
                // the first pass places t-b and t-c and the second places t-a.
                const bool isReady = std::all_of(deps.begin(), deps.end(), [&](const QString& d) {
                    return placed.contains(d) || !allIds.contains(d);
                });
                (isReady ? ready : waiting).push_back(t);
            }
            // Nothing is ready when every remaining task is in a cycle or waits behind one; a task
            // that depends on itself counts too. They are appended in id order so none is lost,
            // and the break is what ends the loop, as no later pass could place them.
            if (ready.empty()) {
                ordered.insert(ordered.end(), remaining.begin(), remaining.end());
                break;
            }
            for (const Json& t : ready) {
                placed.insert(textForm(member(t, "id")));
                ordered.push_back(t);
            }
            // At least one task was placed in this pass, so the list shrinks each time and the
            // loop ends.
            remaining = std::move(waiting);
        }

        for (const Json& t : ordered) {
            VppAgentTask task;
            task.id = textForm(member(t, "id"));
            const QStringList links = linksOf(t);
            const QStringList processIds = withoutPrefix(links, QStringLiteral("process:"));
            std::vector<Json> taskProcesses;
            // Walking the document's processes gives their order and silently drops linked ids
            // that do not exist. The unfiltered processIds are still used below for matching
            // requirements and references.
            for (const Json& p : processes) {
                if (processIds.contains(textForm(member(p, "id")))) taskProcesses.push_back(p);
            }
            const QStringList requirementSet = textList(t, "requirements");
            // Entities linked by the task come first and are taken as written. Those found through
            // its processes are added only when the data model declares them.
            OrderedSet taskEntities;
            for (const QString& e : withoutPrefix(links, QStringLiteral("entity:")))
                taskEntities.add(e);
            for (const Json& p : taskProcesses) {
                for (const char* key : {"inputs", "outputs"}) {
                    for (const QString& item : textList(p, key)) {
                        if (entityNames.contains(item)) taskEntities.add(item);
                    }
                }
            }
            std::vector<Json> taskRequirements;
            for (const Json& r : requirements) {
                // A requirement belongs when the task lists its code, or when it links to one of
                // the task's entities or processes. The entity set must therefore be complete
                // before this loop.
                bool belongs = requirementSet.contains(reqCode(r));
                for (const QString& link : linksOf(r)) {
                    // Stops at the first match, and also skips the links altogether when the code
                    // was already listed, so a later link cannot turn the answer back to false.
                    if (belongs) break;
                    belongs =
                        (link.startsWith(QLatin1String("entity:")) && taskEntities.contains(link.mid(7))) ||
                        (link.startsWith(QLatin1String("process:")) && processIds.contains(link.mid(8)));
                }
                if (belongs) taskRequirements.push_back(r);
            }
            // Matched requirements come first, then listed codes, including those with no
            // requirement record. If the task lists RF-2 and RF-9 and the document holds RF-1,
            // matched by an entity, and RF-2, the result is RF-1, RF-2, RF-9.
            OrderedSet covered;
            for (const Json& r : taskRequirements)
                covered.add(reqCode(r));
            for (const QString& code : requirementSet)
                covered.add(code);
            const QStringList testIds = textList(t, "tests");
            std::vector<Json> taskCases;
            for (const Json& c : cases) {
                // A case enters by its own id or through the requirement it checks, so a task gets
                // the cases of its requirements without listing them. This needs covered to be
                // complete.
                if (testIds.contains(textForm(member(c, "id"))) ||
                    covered.contains(textForm(member(c, "requirement"))))
                    taskCases.push_back(c);
            }
            // The task's own mockups precede those of its requirements, and a mockup shared by
            // several requirements appears once.
            OrderedSet taskMockups;
            for (const QString& m : withoutPrefix(links, QStringLiteral("mockup:")))
                taskMockups.add(m);
            for (const Json& r : taskRequirements) {
                for (const QString& m : withoutPrefix(linksOf(r), QStringLiteral("mockup:")))
                    taskMockups.add(m);
            }
            // Components can be named in the field or as links. Naming one both ways does no harm,
            // because the loop below visits each component once.
            QStringList componentIds = textList(t, "components");
            componentIds += withoutPrefix(links, QStringLiteral("component:"));
            std::vector<Json> taskComponents;
            for (const Json& c : components) {
                if (componentIds.contains(textForm(member(c, "id")))) taskComponents.push_back(c);
            }
            // Criteria written in the task replace the derived ones entirely; the two are not
            // merged. The fallback takes those of the requirements first and then one line per
            // case.
            QStringList acceptance = textList(t, "acceptance");
            if (acceptance.isEmpty()) {
                for (const Json& r : taskRequirements)
                    acceptance += textList(r, "acceptance");
                for (const Json& c : taskCases)
                    acceptance << caseAcceptance(c);
            }
            // As with acceptance, the document's general rules apply only when the task has none
            // of its own, so a task with one constraint does not receive the forbidden list.
            QStringList constraints = textList(t, "constraints");
            if (constraints.isEmpty()) constraints = forbidden;
            QStringList steps = textList(t, "instructions");
            if (steps.isEmpty()) steps = verification;
            const QStringList evidence = textList(t, "evidence");
            const QStringList files = textList(t, "files");

            // Writes directly into the task. The lines below fix the reading order: shared
            // blueprints, pseudocode, requirement files, mockups and finally test cases.
            QStringList& artifacts = task.artifacts;
            if (!taskProcesses.empty()) artifacts << QStringLiteral("03-blueprint/workflows.json");
            if (!taskEntities.isEmpty()) artifacts << QStringLiteral("03-blueprint/data-model.json");
            if (!taskComponents.empty()) artifacts << QStringLiteral("03-blueprint/architecture.json");
            for (const Json& p : taskProcesses) {
                // Only a process with statements gets a pseudocode path, the same test that
                // decides whether processBlock prints its YAML.
                if (hasStatements(p)) artifacts << pseudocodePath(p);
            }
            // Requirements are split into files by group, so each file is listed at most once, and
            // only if some requirement of the task falls in that group.
            for (const ReqGroup g : {ReqGroup::functional, ReqGroup::businessRule, ReqGroup::nonFunctional}) {
                if (std::any_of(taskRequirements.begin(), taskRequirements.end(),
                                [g](const Json& r) { return groupOf(r) == g; }))
                    artifacts << requirementFilePath(g);
            }
            if (!taskRequirements.empty())
                artifacts << QStringLiteral("02-requirements/acceptance-criteria.yaml");
            for (const QString& m : taskMockups.items)
                artifacts << mockupPath(m);
            for (const Json& c : taskCases)
                artifacts << testPath(c);

            // Everything the task touches, in the prefixed form the relations use. Including the
            // dependencies means their own relations are listed too: if t-2 depends on t-1, the
            // references of t-2 also show what t-1 covers.
            OrderedSet endpoints;
            endpoints.add(QStringLiteral("task:") + task.id);
            endpoints.addAll(QStringLiteral("task:"), textList(t, "depends_on"));
            endpoints.addAll(QStringLiteral("process:"), processIds);
            endpoints.addAll(QStringLiteral("entity:"), taskEntities.items);
            endpoints.addAll(QStringLiteral("requirement:"), covered.items);
            endpoints.addAll(QStringLiteral("test:"), idsOf(taskCases));
            endpoints.addAll(QStringLiteral("mockup:"), taskMockups.items);
            endpoints.addAll(QStringLiteral("component:"), idsOf(taskComponents));

            QString content = QStringLiteral("# Tarea · ") +
                              (present(member(t, "title")) ? orEmpty(t, "title") : task.id) +
                              QStringLiteral("\n\n## Objetivo\n\n") + orEmpty(t, "objective") +
                              QStringLiteral("\n\n") + orEmpty(t, "description") + QStringLiteral("\n\n");
            // Sections on processes, mockups, components, tests, files and evidence disappear when
            // empty, while requirements, acceptance, instructions and constraints keep their
            // heading in every task.
            if (!taskProcesses.empty()) {
                QStringList blocks;
                for (const Json& p : taskProcesses)
                    blocks << processBlock(p);
                content += QStringLiteral("## Procesos que implementa\n\n") +
                           blocks.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n");
            }
            QStringList reqLines;
            for (const Json& r : taskRequirements)
                reqLines << requirementLine(r);
            content += QStringLiteral("## Requerimientos que cubre\n\n") +
                       joinedOr(reqLines, QStringLiteral("(sin requerimientos vinculados)")) +
                       QStringLiteral("\n\n");
            content += mockupSection(taskMockups.items);
            if (!taskComponents.empty()) {
                QStringList lines;
                for (const Json& c : taskComponents)
                    lines << componentLine(c);
                content += QStringLiteral("## Componentes y APIs\n\n") + lines.join(QLatin1Char('\n')) +
                           QStringLiteral("\n\n");
            }
            content += QStringLiteral("## Criterios de aceptación\n\n") + bulletsOf(acceptance) +
                       QStringLiteral("\n\n");
            if (!taskCases.empty()) {
                QStringList lines;
                for (const Json& c : taskCases)
                    lines << testLine(c);
                content += QStringLiteral("## Pruebas exigidas\n\n") + lines.join(QLatin1Char('\n')) +
                           QStringLiteral("\n\n");
            }
            if (!files.isEmpty())
                content +=
                    QStringLiteral("## Archivos que toca\n\n") + bulletsOf(files) + QStringLiteral("\n\n");
            content += QStringLiteral("## Instrucciones\n\n") + bulletsOf(steps) +
                       QStringLiteral("\n\n## Restricciones\n\n") + bulletsOf(constraints) +
                       QStringLiteral("\n\n");
            if (!evidence.isEmpty())
                content +=
                    QStringLiteral("## Evidencia esperada\n\n") + bulletsOf(evidence) + QStringLiteral("\n");

            task.title = present(member(t, "title")) ? textForm(member(t, "title")) : task.id;
            task.summary = orEmpty(t, "objective");
            task.dependsOn = textList(t, "depends_on");
            // Holds the derived codes as well as the declared ones, so it can be longer than the
            // list in the document.
            task.requirements = covered.items;
            task.tests = idsOf(taskCases);
            task.acceptance = acceptance;
            task.constraints = constraints;
            // The same steps serve as the instructions in the text and as the validation list.
            task.validation = steps;
            task.references = refsFor(endpoints);
            task.content = content;
            tasks << task;
        }
    } else {
        // With no declared tasks the plan is derived. Its order is already valid by construction:
        // foundation, processes in document order, then delivery, so no sorting pass is needed.
        QStringList entityLines;
        for (const Json& e : entities)
            entityLines << entityLine(e);
        {
            VppAgentTask base;
            base.id = QStringLiteral("t-00-cimientos");
            base.title = QStringLiteral("Cimientos: arquitectura y modelo de datos");
            base.summary = QStringLiteral(
                "Preparar el stack, la estructura y el modelo de datos que sostienen todo lo demás.");
            base.artifacts = {QStringLiteral("03-blueprint/architecture.json"),
                              QStringLiteral("03-blueprint/data-model.json"),
                              QStringLiteral("06-implementation/tech-stack.yaml")};
            base.acceptance = {
                QStringLiteral("El modelo de datos y el stack coinciden con la arquitectura declarada.")};
            base.constraints = forbidden;
            base.validation = verification;
            // Selects the relations that touch any declared entity, since this task prepares the
            // whole data model.
            OrderedSet endpoints;
            for (const Json& e : entities)
                endpoints.add(QStringLiteral("entity:") + textForm(member(e, "name")));
            base.references = refsFor(endpoints);
            base.content = QStringLiteral("# Tarea · Cimientos\n\n## Arquitectura\n\n") +
                           orEmpty(architecture, "summary") + QStringLiteral("\n\nStack: ") +
                           stackLine(architecture) + QStringLiteral("\n\n## Modelo de datos\n\n") +
                           joinedOr(entityLines, QStringLiteral("(pendiente de definir)")) +
                           QStringLiteral("\n\n## Restricciones\n\n") + bulletsOf(forbidden) +
                           QLatin1Char('\n');
            tasks << base;
        }
        for (const Json& p : processes) {
            // The id is reused with the prefix "t-" for the task, so process "alta" becomes
            // "t-alta". The delivery task rebuilds the same text for its dependencies, so both
            // places must change together.
            const QString pid = textForm(member(p, "id"));
            OrderedSet processEntities;
            for (const char* key : {"inputs", "outputs"}) {
                for (const QString& item : textList(p, key)) {
                    if (entityNames.contains(item)) processEntities.add(item);
                }
            }
            // Needs the entities gathered just above. From here the selection narrows step by
            // step: requirements give codes, and codes give cases and mockups.
            const std::vector<Json> touching = reqsTouching(processEntities, pid);
            OrderedSet codes;
            for (const Json& r : touching)
                codes.add(reqCode(r));
            std::vector<Json> processCases;
            for (const Json& c : cases) {
                if (codes.contains(textForm(member(c, "requirement")))) processCases.push_back(c);
            }
            OrderedSet processMockups;
            for (const Json& r : touching) {
                for (const QString& m : withoutPrefix(linksOf(r), QStringLiteral("mockup:")))
                    processMockups.add(m);
            }
            QStringList acceptance;
            for (const Json& r : touching)
                acceptance += textList(r, "acceptance");
            for (const Json& c : processCases)
                acceptance << caseAcceptance(c);

            VppAgentTask task;
            task.id = QStringLiteral("t-") + pid;
            task.title = QStringLiteral("Implementar ") +
                         (present(member(p, "name")) ? textForm(member(p, "name")) : pid);
            task.summary = orEmpty(p, "summary");
            task.dependsOn = {QStringLiteral("t-00-cimientos")};
            // Both blueprints are listed for every process, even one without recognised entities,
            // unlike declared tasks, which list the data model only when they have some.
            task.artifacts = {QStringLiteral("03-blueprint/workflows.json"),
                              QStringLiteral("03-blueprint/data-model.json")};
            if (hasStatements(p)) task.artifacts << pseudocodePath(p);
            for (const QString& m : processMockups.items)
                task.artifacts << mockupPath(m);
            for (const Json& c : processCases)
                task.artifacts << testPath(c);
            task.requirements = codes.items;
            task.tests = idsOf(processCases);
            task.acceptance = acceptance;
            task.constraints = forbidden;
            task.validation = verification;
            // The foundation task is not among the endpoints, because the dependency on it is
            // created here and has no relation in the document.
            OrderedSet endpoints;
            endpoints.add(QStringLiteral("process:") + pid);
            endpoints.addAll(QStringLiteral("entity:"), processEntities.items);
            endpoints.addAll(QStringLiteral("requirement:"), codes.items);
            endpoints.addAll(QStringLiteral("test:"), idsOf(processCases));
            endpoints.addAll(QStringLiteral("mockup:"), processMockups.items);
            task.references = refsFor(endpoints);

            QStringList reqLines;
            for (const Json& r : touching)
                reqLines << requirementLine(r);
            QString content = QStringLiteral("# Tarea · ") + firstOf(p, {"name"});
            if (!present(member(p, "name"))) content += pid;
            content += QStringLiteral("\n\n") + orEmpty(p, "summary") + QStringLiteral("\n\nDisparador: ") +
                       orEmpty(p, "trigger") + QStringLiteral("\n\nEntidades implicadas: ") +
                       (processEntities.isEmpty() ? QStringLiteral("(ninguna declarada)")
                                                  : processEntities.items.join(QStringLiteral(", "))) +
                       QStringLiteral("\n\n");
            // The check protects statementsYaml, which cannot handle a process without statements.
            if (hasStatements(p))
                content += QStringLiteral("## Pseudocódigo\n\n```yaml\n") + statementsYaml(p) +
                           QStringLiteral("```\n\n");
            content += QStringLiteral("## Requerimientos que cubre\n\n") +
                       joinedOr(reqLines, QStringLiteral("(sin requerimientos vinculados)")) +
                       QStringLiteral("\n\n");
            content += mockupSection(processMockups.items);
            content += QStringLiteral("## Criterios de aceptación\n\n") + bulletsOf(acceptance) +
                       QStringLiteral("\n\n## Restricciones\n\n") + bulletsOf(forbidden) +
                       QStringLiteral("\n\n## Validación\n\n") + bulletsOf(verification) + QLatin1Char('\n');
            task.content = content;
            tasks << task;
        }
        {
            VppAgentTask last;
            last.id = QStringLiteral("t-99-entrega");
            last.title = QStringLiteral("Validación global y entrega");
            last.summary = QStringLiteral(
                "Ejecutar la estrategia de pruebas, cerrar las puertas de calidad y preparar los "
                "entregables.");
            // Waits for every process task, which places the delivery after all the implementation
            // work.
            for (const Json& p : processes)
                last.dependsOn << QStringLiteral("t-") + textForm(member(p, "id"));
            last.artifacts = {QStringLiteral("07-validation/test-plan.yaml"),
                              QStringLiteral("07-validation/quality-gates.yaml")};
            OrderedSet endpoints;
            // Takes all the cases, including those without a requirement that no process task
            // could pick up.
            for (const Json& c : cases) {
                last.tests << textForm(member(c, "id"));
                endpoints.add(QStringLiteral("test:") + textForm(member(c, "id")));
            }
            // The definition of done is used twice: as this task's acceptance list and as a
            // section of its text.
            const QStringList done = textList(testing, "definition_of_done");
            last.acceptance = done;
            last.constraints = forbidden;
            last.validation = verification;
            last.references = refsFor(endpoints);
            QStringList deliverableLines;
            for (const Json& d : deliverables)
                deliverableLines << deliverableLine(d);
            last.content = QStringLiteral("# Tarea · Validación y entrega\n\n## Estrategia de pruebas\n\n") +
                           orEmpty(testing, "strategy") + QStringLiteral("\n\n## Definition of done\n\n") +
                           bulletsOf(done) + QStringLiteral("\n\n## Entregables\n\n") +
                           joinedOr(deliverableLines, QStringLiteral("(pendiente de definir)")) +
                           QStringLiteral("\n\n## Verificación\n\n") + bulletsOf(verification) +
                           QLatin1Char('\n');
            tasks << last;
        }
    }

    // Runs after both branches, so declared and derived tasks are named alike. The plan gets one
    // line per task in final order, for instance "t-99-entrega · Validación global y entrega".
    for (VppAgentTask& task : tasks) {
        task.fileName = names.tasks.of(task.id);
        context.buildPlan << task.id + QStringLiteral(" · ") + task.title;
    }
    return context;
}

}  // namespace vx::app
