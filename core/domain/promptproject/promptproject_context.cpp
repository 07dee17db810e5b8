/*
 * Builds the JSON context an assistant gets before it proposes content for one module of a
 * prompt-project document. Each reply carries a shared core taken from the identity and
 * architecture, then the members that matter to the named module, then the record the caller
 * pointed at, if one is found. Lists are cut down to short summaries, such as names, codes and
 * counts, while a target is given in full. The document is only read, and an unknown module or
 * target is not an error.
 */
#include "domain/promptproject/promptproject_context.h"

#include <utility>
#include <vector>

#include "domain/common/list_routines.h"
#include "domain/common/reply.h"
#include "domain/promptproject/promptproject_assist.h"
#include "domain/promptproject/promptproject_evaluation.h"

namespace vx {

namespace {

using json::Value;

// Maps a list to a JSON array in the same order. It works for the document's vectors and for the
// fixed `constexpr` arrays alike, and an empty list yields an empty array, so the key is still
// present in the reply.
template <class List, class Make>
Value each(const List& records, Make make) {
    Value out = Value::array();
    for (const auto& record : records)
        out.push_back(make(record));
    return out;
}

// Every process name, empty ones too.
Value process_names(const PromptProject& document) {
    return each(document.processes, [](const Process& process) { return Value(process.name); });
}

Value entity_names(const PromptProject& document) {
    // Unlike the process names, these come from the shared collector, so its rules decide which
    // names appear.
    return string_list_to_value(collect_entity_names(document));
}

Value requirement_codes(const PromptProject& document) {
    return string_list_to_value(collect_requirement_codes(document));
}

// The module's own members of `data`; a module without any adds nothing.
void add_module_members(const PromptProject& d, std::string_view module, Value& data) {
    // "identity", "instructions" and "notes" have no branch here, so their context is the shared
    // core alone; a name that is no module at all falls through in the same way. The keys added
    // must stay clear of "identity", "architecture" and "target", which the caller sets in the
    // same object.
    if (module == "requirements") {
        data["requirements"] = each(d.requirements, [](const Requirement& r) {
            return Value{{"code", r.code},
                         {"kind", r.kind},
                         {"title", r.title},
                         {"statement", r.statement},
                         {"acceptance", r.acceptance},
                         {"status", r.status}};
        });
        data["entities"] = entity_names(d);
        data["processes"] = process_names(d);
    } else if (module == "contexts") {
        data["existing_contexts"] = each(d.contexts, [](const ContextDoc& c) {
            return Value{{"title", c.title}, {"kind", c.kind}};
        });
    } else if (module == "architecture") {
        // The decisions get a key of their own beside the "architecture" object the caller has
        // already filled, which assigning to that key would replace.
        data["decisions"] = each(d.decisions, [](const TechDecision& t) {
            return Value{{"topic", t.topic}, {"choice", t.choice}, {"status", t.status}};
        });
    } else if (module == "data_model") {
        // Here "entities" holds objects with their fields, whereas for requirements, processes and
        // diagrams the same key holds plain names. A reader of the reply has to know the module to
        // know the shape.
        data["entities"] = each(d.data_model.entities, [](const Entity& e) {
            return Value{{"name", e.name}, {"fields", each(e.fields, [](const Field& f) {
                                                return Value{{"name", f.name},
                                                             {"data_type", f.data_type},
                                                             {"key", f.key},
                                                             {"references", f.references}};
                                            })}};
        });
        data["requirement_codes"] = requirement_codes(d);
        data["database"] = d.architecture.database;
    } else if (module == "processes") {
        data["processes"] = each(d.processes, [](const Process& p) {
            // The pseudocode is reduced to its number of statements: a process with 12 of them
            // shows "statements": 12. The full text is available by naming the process as the
            // target.
            return Value{{"name", p.name},       {"summary", p.summary},
                         {"trigger", p.trigger}, {"errors", p.errors},
                         {"links", p.links},     {"statements", p.pseudocode.statements.size()}};
        });
        data["entities"] = entity_names(d);
        data["requirement_codes"] = requirement_codes(d);
    } else if (module == "diagrams") {
        data["existing_diagrams"] = each(d.diagrams, [](const Diagram& g) {
            // Nodes and edges are given as counts, so a diagram's size is visible without its
            // content.
            return Value{
                {"title", g.title}, {"kind", g.kind}, {"nodes", g.nodes.size()}, {"edges", g.edges.size()}};
        });
        data["entities"] = entity_names(d);
        data["processes"] = process_names(d);
        // This list comes from the fixed table, not the document, so it is the same even when the
        // document has no diagrams.
        data["diagram_kinds"] = each(kDiagramKinds, [](std::string_view kind) { return Value(kind); });
    } else if (module == "visual") {
        data["palette"] = palette_to_value(d.visual.palette);
        data["mockups"] = each(d.mockups, [](const MockupRef& m) { return Value(m.name); });
    } else if (module == "skills") {
        // The scope is also inside "identity"; for this module it is repeated at the top level of
        // the data.
        data["scope"] = d.identity.scope;
        data["existing_skills"] = each(d.skills, [](const SkillNeed& s) { return Value(s.name); });
    } else if (module == "testing") {
        data["requirement_codes"] = requirement_codes(d);
        // The acceptance is included and the statement left out, the reverse of a plain listing by
        // code and title; the "requirements" key thus has a different set of members under
        // "requirements", "testing" and "mockups".
        data["requirements"] = each(d.requirements, [](const Requirement& r) {
            return Value{{"code", r.code}, {"title", r.title}, {"acceptance", r.acceptance}};
        });
        data["existing_cases"] = each(d.testing.cases, [](const TestCase& c) {
            return Value{{"title", c.title}, {"requirement", c.requirement}};
        });
    } else if (module == "deliverables") {
        data["existing"] = string_list_to_value(collect_item_refs(d.deliverables));
    } else if (module == "mockups") {
        data["existing_mockups"] = each(d.mockups, [](const MockupRef& m) {
            return Value{{"name", m.name}, {"screen", m.screen}};
        });
        data["requirements"] = each(d.requirements, [](const Requirement& r) {
            return Value{{"code", r.code}, {"title", r.title}};
        });
        data["visual_style"] = d.visual.style;
        data["platform"] = d.architecture.platform;
    }
}

// The record a target names: a requirement by id or code, else an entity by
// id or name, else a process by id; the first match wins.
std::optional<Value> find_target(const PromptProject& d, const std::string& target) {
    // The order of the three loops settles clashes: if "Order" is both a requirement's code and an
    // entity's name, the requirement is returned. The "kind" beside the value tells the reader
    // which record shape follows.
    for (const Requirement& requirement : d.requirements) {
        if (requirement.id == target || requirement.code == target) {
            return Value{{"kind", "requirement"}, {"value", requirement_to_value(requirement)}};
        }
    }
    for (const Entity& entity : d.data_model.entities) {
        if (entity.id == target || entity.name == target) {
            return Value{{"kind", "entity"}, {"value", entity_to_value(entity)}};
        }
    }
    for (const Process& process : d.processes) {
        // Processes are matched by id alone, so a process name finds nothing here, although
        // entities can be found by name.
        if (process.id == target) return Value{{"kind", "process"}, {"value", process_to_value(process)}};
    }
    return std::nullopt;
}

}  // namespace

Value build_assistant_context(const PromptProject& d, std::string_view module,
                              const std::optional<std::string>& target_id) {
    const Identity& identity = d.identity;
    const Architecture& architecture = d.architecture;
    Value data = Value::object();
    // A chosen part of the identity, sent for every module; goals, constraints and success metrics
    // are not among it.
    data["identity"] = Value{{"name", identity.name},
                             {"description", identity.description},
                             {"problem", identity.problem},
                             {"vision", identity.vision},
                             {"users", identity.users},
                             {"scope", identity.scope},
                             {"out_of_scope", identity.out_of_scope}};
    data["architecture"] = Value{{"platform", architecture.platform},   {"language", architecture.language},
                                 {"framework", architecture.framework}, {"style", architecture.style},
                                 {"database", architecture.database},   {"auth", architecture.auth}};
    // Runs after the shared members are in place and adds its own keys to the same object.
    add_module_members(d, module, data);
    if (target_id) {
        // When nothing matches, the "target" key is simply absent, the same reply as when no
        // target was asked for.
        if (auto target = find_target(d, *target_id)) data["target"] = std::move(*target);
    }
    Value reply = Value::object();
    // The name is echoed as given, without a check; "known_modules" next to it lets the reader see
    // which names a proposal may use.
    reply["module"] = module;
    reply["known_modules"] = each(kAssistModules, [](std::string_view name) { return Value(name); });
    // `data` is moved from here, so any further member has to be added before this line.
    reply["data"] = std::move(data);
    return reply;
}

}  // namespace vx
