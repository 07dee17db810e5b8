/*
 * Folds proposed content into a prompt-project document held as JSON, changing it in place. Each
 * merge reads its section of the document, checks the proposed items one by one, and reports
 * through two lists: what was altered goes to the changes, what was ignored or adjusted goes to
 * the findings as Spanish sentences. A bad item normally costs only itself; a document of the
 * wrong shape or pseudocode that cannot be decoded throws. Records that join the document are
 * built member by member from known keys, so unknown members of a proposal never reach it.
 */
#include "domain/promptproject/promptproject_merge.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "domain/common/error.h"
#include "domain/common/payload.h"
#include "domain/common/text.h"
#include "domain/promptproject/promptproject_export_text.h"
#include "domain/promptproject/promptproject_text.h"
#include "domain/pseudocode/program.h"
#include "domain/store/storage.h"

namespace vx {

namespace {

using json::Value;

// ---- the working document ----

// A top-level list of the document, made a list when it is not one; the
// merge then rewrites it whole.
Value& list_section(Value& document, std::string_view key) {
    // Checked before the subscript, which is meant to add a missing key to an object and has no
    // meaning on another kind of value.
    if (!document.is_object()) throw CoreError::internal("El documento no es un objeto");
    Value& list = document[std::string(key)];
    if (!list.is_array()) list = Value::array();
    return list;
}

// Unlike `list_section`, this never creates the module: a missing one, or one that is not an
// object, is an internal error. The reference points into the document, so writing through it
// changes the document.
Value& object_section(Value& document, std::string_view key) {
    if (document.is_object()) {
        const auto found = document.find(key);
        if (found != document.end() && found->is_object()) return *found;
    }
    throw CoreError::internal(fill_template("El documento no tiene el módulo {}", {key}));
}

// The item's member when it is a text, else the empty text.
std::string text_of(const Value& item, std::string_view key) {
    return read_optional_string(item, key);
}

// The same, trimmed of White_Space.
std::string trimmed_of(const Value& item, std::string_view key) {
    return find_object_member(item, key);
}

// The member's text, or `fallback` when it is missing or not a text.
std::string text_or(const Value& item, std::string_view key, std::string_view fallback) {
    const Value* member = find_member(item, key);
    return member != nullptr && member->is_string() ? member->get<std::string>() : std::string(fallback);
}

// A missing member and one of the wrong type both give null, so callers treat them alike. An empty
// list is not null and needs its own check where it matters. The pointer is into `item` and lives
// no longer than it.
const Value* list_of(const Value& item, std::string_view key) {
    const Value* member = find_member(item, key);
    return member != nullptr && member->is_array() ? member : nullptr;
}

Value text_list(const std::vector<std::string>& texts) {
    Value list = Value::array();
    for (const std::string& text : texts)
        list.push_back(text);
    return list;
}

// The first object of `list` whose `key` is a text equal to `text`.
Value* find_by_text(Value& list, std::string_view key, std::string_view text) {
    // The comparison is exact, letter case and white space included. The result points into the
    // list, so it must be used before the list grows.
    for (Value& entry : list) {
        const Value* member = find_member(entry, key);
        if (member != nullptr && member->is_string() && member->get_ref<const std::string&>() == text)
            return &entry;
    }
    return nullptr;
}

// The trimmed name of an item that may join `list`: none, with its finding,
// when the name is empty or a record of the list has it already.
std::optional<std::string> new_name(const Value& item, Value& list, std::string_view nameless,
                                    std::string_view listed_pattern, FindingList& findings) {
    // The proposed name is trimmed but stored names are compared as they are: " Pedido " collides
    // with a stored "Pedido", while "pedido" does not. Callers append each accepted record at
    // once, so a name repeated within one proposal is caught here too.
    std::string name = trimmed_of(item, "name");
    if (name.empty()) {
        findings.emplace_back(nameless);
        return std::nullopt;
    }
    if (find_by_text(list, "name", name) != nullptr) {
        findings.push_back(fill_template(listed_pattern, {name}));
        return std::nullopt;
    }
    return name;
}

// Callers that add a record pass an empty `before`; those that alter a stored value pass an
// excerpt of the old one.
void add_change(ChangeList& changes, std::string area, std::string target, std::string before,
                std::string after) {
    changes.push_back({std::move(area), std::move(target), std::move(before), std::move(after)});
}

bool names(NameList list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// ---- object sections ----

void merge_proposed_fields(Value& document, std::string_view module, const Value& fields,
                           NameList text_fields, NameList list_fields, ChangeList& changes,
                           FindingList& findings) {
    // Looked up before `fields` is examined, so a document without the module is an error even
    // when there is nothing to merge.
    Value& section = object_section(document, module);
    if (!fields.is_object()) return;
    for (const auto& [name, value] : fields.items()) {
        // The two name lists are the only gate to the section: a name in neither is reported and
        // not written. They also decide the type expected of the value.
        if (names(text_fields, name)) {
            if (!value.is_string()) {
                findings.push_back(fill_template("«{}» se esperaba texto y se ignoró.", {name}));
                continue;
            }
            // A stored value that is not a text reads as empty here, so a proposed text replaces
            // it, and the change shows an empty old value.
            const std::string old_text = text_of(section, name);
            const std::string& proposed = value.get_ref<const std::string&>();
            // Differences in surrounding white space alone are no change. When the texts do
            // differ, the proposal is stored untrimmed, exactly as received. An empty proposal
            // against a filled text is a change too and clears it.
            if (trim_white_space(old_text) == trim_white_space(proposed)) continue;
            add_change(changes, std::string(module), name, change_excerpt(old_text),
                       change_excerpt(proposed));
            section[name] = proposed;
        } else if (names(list_fields, name)) {
            if (!value.is_array()) {
                findings.push_back(fill_template("«{}» se esperaba una lista y se ignoró.", {name}));
                continue;
            }
            // Elements are judged one by one: each that is blank or not a text is dropped with its
            // own finding, and the rest of the list is still used.
            std::vector<std::string> proposed;
            for (const Value& element : value) {
                std::string text = element.is_string()
                                       ? trim_white_space(element.get_ref<const std::string&>())
                                       : std::string();
                if (text.empty()) {
                    findings.push_back(
                        fill_template("«{}» contenía un elemento no textual que se ignoró.", {name}));
                    continue;
                }
                proposed.push_back(std::move(text));
            }
            const std::vector<std::string> stored = read_string_list_value(section, name);
            // Counts the proposed texts not stored yet. With [a, b] stored, [b, a] gives 0 at
            // equal length and is skipped; [a] gives 0 but is shorter, so it counts as a change;
            // [a, c] gives 1.
            const auto fresh = std::count_if(proposed.begin(), proposed.end(), [&](const std::string& text) {
                return std::find(stored.begin(), stored.end(), text) == stored.end();
            });
            // The same texts in another order are no change.
            if (fresh == 0 && proposed.size() == stored.size()) continue;
            add_change(changes, std::string(module), name, change_excerpt(join_texts(stored, ", ")),
                       change_excerpt(join_texts(proposed, ", ")));
            // The proposed list replaces the stored one whole, order included; it is not a union,
            // so stored texts absent from the proposal are gone.
            section[name] = text_list(proposed);
        } else {
            findings.push_back(fill_template("Campo «{}» no admitido en {}; se ignoró.", {name, module}));
        }
    }
}

// ---- processes and test cases ----

void merge_proposed_processes(Value& document, const std::vector<Value>& items, ChangeList& changes,
                              FindingList& findings) {
    // Names are not compared with the stored processes: every named item becomes a new record.
    Value& processes = list_section(document, "processes");
    // Appended at the end only when every item read, so a failure leaves the
    // list as it was for whoever looks at the document next.
    std::vector<Value> added;
    for (const Value& item : items) {
        if (!item.is_object()) continue;
        const std::string name = trimmed_of(item, "name");
        if (name.empty()) {
            findings.push_back("Un proceso propuesto sin nombre se ignoró.");
            continue;
        }
        const Value* statements = list_of(item, "pseudocode");
        // Only a finding: the process is still added, with an empty statement list, so its name
        // and summary are kept and the steps can be written later.
        if (statements == nullptr || statements->empty()) {
            findings.push_back(fill_template("El proceso «{}» viene sin pseudocódigo.", {name}));
        }
        Program program;
        // The decoder works on an object with a "statements" member, so the bare list is wrapped;
        // a missing one becomes an empty list. A decoding error is turned into an invalid-argument
        // error that names the process, since the decoder does not know which one it is reading.
        // It ends the whole merge, unlike the other faults of an item.
        try {
            program = read_statement_list_value(
                Value{{"statements", statements != nullptr ? *statements : Value::array()}});
        } catch (const json::DecodeError& error) {
            throw CoreError::invalid_argument(
                fill_template("Pseudocódigo inválido en «{}»: {}", {name, std::string_view(error.what())}));
        }
        Value process = Value::object();
        process["id"] = new_id();
        process["name"] = name;
        process["summary"] = text_of(item, "summary");
        process["trigger"] = text_of(item, "trigger");
        // Inputs, outputs, rules and links start empty whatever the item holds, because a proposal
        // is not read for them.
        process["inputs"] = Value::array();
        process["outputs"] = Value::array();
        // The statements are written from the decoded program and not copied from the item, so
        // only what the decoder understood is stored.
        program_member_to_value(process, program);
        process["errors"] = text_list(read_string_list_value(item, "errors"));
        process["rules"] = Value::array();
        process["links"] = Value::array();
        add_change(changes, "procesos", name, "",
                   fill_template("{} sentencia(s)", {std::to_string(program.statements.size())}));
        added.push_back(std::move(process));
    }
    // Nothing in the loop above touches the list, which is what keeps it intact when a later item
    // throws.
    for (Value& process : added)
        processes.push_back(std::move(process));
}

void merge_proposed_test_cases(Value& document, const std::vector<Value>& items, ChangeList& changes,
                               FindingList& findings) {
    Value& testing = object_section(document, "testing");
    // The "testing" module must exist already, but its list of cases is created, or replaced when
    // it is not a list.
    Value& cases = testing["cases"];
    if (!cases.is_array()) cases = Value::array();
    for (const Value& item : items) {
        if (!item.is_object()) continue;
        const std::string title = trimmed_of(item, "title");
        if (title.empty()) {
            findings.push_back("Un caso de prueba sin título se ignoró.");
            continue;
        }
        const std::string requirement = text_of(item, "requirement");
        // A case needs a title but not a requirement: without one it is still added, and the
        // finding points out the loose end. The requirement text is stored as given and not looked
        // up among the requirements.
        if (requirement.empty()) {
            findings.push_back(fill_template("El caso «{}» no indica qué requerimiento verifica.", {title}));
        }
        Value test_case = Value::object();
        test_case["id"] = new_id();
        test_case["requirement"] = requirement;
        test_case["title"] = title;
        test_case["given"] = text_of(item, "given");
        test_case["when"] = text_of(item, "when");
        test_case["then"] = text_of(item, "then");
        // The defaults here and below apply only when the member is missing or not a text; an
        // empty text is kept as it is.
        test_case["level"] = text_or(item, "level", "functional");
        test_case["priority"] = text_or(item, "priority", "should");
        add_change(changes, "testing", title, "", "verifica " + requirement);
        cases.push_back(std::move(test_case));
    }
}

// ---- diagrams ----

namespace {

// An accepted node in the form needed to resolve connections. The nodes are kept in the order
// proposed, which makes "the first such" well defined.
struct ProposedNode {
    std::string id;
    std::string label;
};

// A connection's end: a node of this diagram by its id (the first such), else
// by its label in any letter case (the last such); none for an empty text.
std::optional<std::string> resolve_edge_endpoint(std::string_view text,
                                                 const std::vector<ProposedNode>& nodes,
                                                 const std::unordered_map<std::string, std::string>& labels) {
    // With nodes n1 "API" and n2 "Base", "n2" gives n2 by id and " api " gives n1 by label. Ids go
    // first and are compared exactly, so a text that is one node's id and another's label means
    // the former.
    const std::string trimmed = trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    for (const ProposedNode& node : nodes) {
        if (node.id == trimmed) return node.id;
    }
    const auto found = labels.find(to_lower_full(trimmed));
    if (found == labels.end()) return std::nullopt;
    return found->second;
}

}  // namespace

void merge_proposed_diagrams(Value& document, const std::vector<Value>& items, ChangeList& changes,
                             FindingList& findings) {
    // Titles are not compared with stored diagrams, so each item that keeps at least one node
    // becomes a new diagram.
    Value& diagrams = list_section(document, "diagrams");
    for (const Value& item : items) {
        if (!item.is_object()) continue;
        std::string title = trimmed_of(item, "title");
        // A diagram without a title is worth keeping, so it gets a stock one where an unnamed
        // process or entity would be ignored.
        if (title.empty()) title = "Diagrama propuesto";
        // A missing kind becomes "architecture" silently; a kind outside `kDiagramKinds` becomes
        // the same but leaves a finding.
        std::string kind = text_or(item, "kind", "architecture");
        if (std::find(kDiagramKinds.begin(), kDiagramKinds.end(), kind) == kDiagramKinds.end()) {
            findings.push_back(
                fill_template("Tipo de diagrama «{}» no reconocido; se usó architecture.", {kind}));
            kind = "architecture";
        }
        const Value* proposed_nodes = list_of(item, "nodes");
        if (proposed_nodes == nullptr || proposed_nodes->empty()) {
            findings.push_back(fill_template("El diagrama «{}» viene sin nodos y se ignoró.", {title}));
            continue;
        }

        // `accepted` and `labels` serve only to resolve the connections; `nodes` is what gets
        // stored. All three are filled in the same pass, so a dropped node cannot be the end of a
        // connection.
        std::vector<ProposedNode> accepted;
        std::unordered_map<std::string, std::string> labels;
        Value nodes = Value::array();
        for (const Value& proposed : *proposed_nodes) {
            if (!proposed.is_object()) continue;
            std::string label = trimmed_of(proposed, "label");
            if (label.empty()) {
                findings.push_back(
                    fill_template("Un nodo del diagrama «{}» no tenía etiqueta y se ignoró.", {title}));
                continue;
            }
            std::string id = text_of(proposed, "id");
            // A proposed id is kept, since the connections may refer to it; an id is made up only
            // when there is none, and such a node can then be reached only by its label.
            if (id.empty()) id = new_id();
            // Assignment and not insertion, so that a repeated label points to its last node. It
            // has to come before `id` and `label` are moved away below.
            labels[to_lower_full(label)] = id;
            Value node = Value::object();
            node["id"] = id;
            node["label"] = label;
            node["shape"] = text_or(proposed, "shape", "rounded");
            node["group"] = text_or(proposed, "group", "principal");
            // Position and size in the proposal are not read. Every node starts at zero, and the
            // diagram is stored with the "layered" layout.
            node["x"] = 0.0;
            node["y"] = 0.0;
            node["w"] = 0.0;
            node["h"] = 0.0;
            node["fill"] = "";
            node["links"] = Value::array();
            nodes.push_back(std::move(node));
            accepted.push_back({std::move(id), std::move(label)});
        }
        // Reached when the proposed list was not empty but none of its elements was an object with
        // a label.
        if (accepted.empty()) {
            findings.push_back(
                fill_template("El diagrama «{}» no tenía nodos con etiqueta y se ignoró.", {title}));
            continue;
        }

        // Connections are read after all nodes, so they may name nodes in any order.
        Value edges = Value::array();
        std::size_t dropped = 0;
        if (const Value* proposed_edges = list_of(item, "edges")) {
            for (const Value& proposed : *proposed_edges) {
                if (!proposed.is_object()) continue;
                const auto from = resolve_edge_endpoint(text_of(proposed, "from"), accepted, labels);
                const auto to = resolve_edge_endpoint(text_of(proposed, "to"), accepted, labels);
                // A connection is dropped if either end is unresolved or both are the same node.
                // From "API" to "api" is such a case, as both labels lead to one id. Drops are
                // only counted here and reported once per diagram, not once per connection.
                if (!from || !to || *from == *to) {
                    ++dropped;
                    continue;
                }
                Value edge = Value::object();
                edge["id"] = new_id();
                edge["from"] = *from;
                edge["to"] = *to;
                edge["label"] = text_of(proposed, "label");
                edge["kind"] = text_or(proposed, "kind", "flow");
                edge["dashed"] = false;
                edges.push_back(std::move(edge));
            }
        }
        if (dropped > 0) {
            findings.push_back(
                fill_template("En «{}» se ignoraron {} conexión(es) que no apuntaban a nodos del diagrama.",
                              {title, std::to_string(dropped)}));
        }
        // Recorded before the record is built, because the counts and the title are needed here
        // and are moved into the diagram just below.
        add_change(changes, "diagramas", title, "",
                   fill_template("{} nodo(s), {} conexión(es)",
                                 {std::to_string(nodes.size()), std::to_string(edges.size())}));
        Value diagram = Value::object();
        diagram["id"] = new_id();
        diagram["kind"] = std::move(kind);
        diagram["title"] = std::move(title);
        diagram["description"] = text_of(item, "description");
        diagram["layout"] = "layered";
        diagram["nodes"] = std::move(nodes);
        diagram["edges"] = std::move(edges);
        diagrams.push_back(std::move(diagram));
    }
}

// ---- entities ----

namespace {

// Builds proposed fields and the added key alike, so both carry the same members. The initial
// value and the constraints start empty and are not taken from a proposal.
Value entity_field(std::string name, std::string data_type, bool nullable, std::string key,
                   std::string references) {
    Value field = Value::object();
    field["name"] = std::move(name);
    field["data_type"] = std::move(data_type);
    field["nullable"] = nullable;
    field["key"] = std::move(key);
    field["references"] = std::move(references);
    field["default_value"] = "";
    field["constraints"] = Value::array();
    return field;
}

}  // namespace

void merge_proposed_entities(Value& document, const std::vector<Value>& items, ChangeList& changes,
                             FindingList& findings) {
    Value& data_model = object_section(document, "data_model");
    Value& entities = data_model["entities"];
    if (!entities.is_array()) entities = Value::array();
    for (const Value& item : items) {
        if (!item.is_object()) continue;
        // An entity already stored is left untouched: the proposed one is ignored whole, and its
        // fields are not merged into the stored ones.
        const auto found = new_name(item, entities, "Una entidad propuesta sin nombre se ignoró.",
                                    "La entidad «{}» ya existe; no se duplicó.", findings);
        if (!found) continue;
        const std::string& name = *found;
        Value fields = Value::array();
        bool keyed = false;
        if (const Value* proposed = list_of(item, "fields")) {
            for (const Value& element : *proposed) {
                if (!element.is_object()) continue;
                std::string field_name = trimmed_of(element, "name");
                // A field without a name is passed over without a finding.
                if (field_name.empty()) continue;
                const Value* nullable = find_member(element, "nullable");
                std::string key = text_or(element, "key", "none");
                // Remembers whether any accepted field is the primary key. Only the exact word
                // "primary" counts, and the test must come before `key` is moved into the field.
                keyed = keyed || key == "primary";
                fields.push_back(
                    entity_field(std::move(field_name), text_or(element, "data_type", "texto"),
                                 nullable != nullptr && nullable->is_boolean() && nullable->get<bool>(),
                                 std::move(key), text_of(element, "references")));
            }
        }
        // Each new entity must have a primary key. Proposed fields "nombre" and "email" without
        // one become "id", "nombre", "email"; an entity without fields gets "id" alone.
        if (!keyed) {
            fields.insert(fields.begin(), entity_field("id", "entero", false, "primary", ""));
            findings.push_back(
                fill_template("A «{}» se le añadió una clave primaria «id» porque no traía una.", {name}));
        }
        // Counted after the key may have been added, so in the case of those two fields the change
        // says 3.
        add_change(changes, "datos", name, "", fill_template("{} campo(s)", {std::to_string(fields.size())}));
        Value entity = Value::object();
        entity["id"] = new_id();
        entity["name"] = name;
        entity["description"] = text_of(item, "description");
        entity["fields"] = std::move(fields);
        entity["indexes"] = Value::array();
        entity["rules"] = Value::array();
        entities.push_back(std::move(entity));
    }
}

// ---- contexts, skills, deliverables, notes ----

void append_proposed_items(Value& document, std::string_view section, const std::vector<Value>& items,
                           NameList members, std::string_view item_word, ChangeList& changes) {
    // One routine serves several simple sections; the caller says which members a record may have
    // and which word names the item in the changes.
    Value& list = list_section(document, section);
    for (const Value& item : items) {
        if (!item.is_object()) continue;
        Value record = Value::object();
        bool copied = false;
        for (std::string_view member : members) {
            const Value* value = find_member(item, member);
            // Only texts are copied. A listed member of another type is passed over without a
            // finding, as are members that are not listed.
            if (value == nullptr || !value->is_string()) continue;
            record[std::string(member)] = *value;
            copied = true;
        }
        // An item with none of the listed members as a text would become a record with nothing but
        // an id, so it is not added.
        if (!copied) continue;
        // Set after the copying, so a proposal can never choose the id, even if "id" were among
        // the members.
        record["id"] = new_id();
        std::string target(item_word);
        // The change is named after the first of these members that the record has, in this order,
        // or after the item word if it has none. Each of them was copied as a text, so reading it
        // as one cannot fail.
        for (std::string_view key : {"title", "name", "text"}) {
            const auto found = record.find(key);
            if (found != record.end()) {
                target = found->get<std::string>();
                break;
            }
        }
        add_change(changes, std::string(section), std::move(target), "", "nuevo " + std::string(item_word));
        list.push_back(std::move(record));
    }
}

// ---- mockup references ----

void merge_proposed_mockups(Value& document, const std::vector<Value>& items, ChangeList& changes,
                            FindingList& findings) {
    // A proposal can only list screens, not draw them: the record gets an empty `mockup_id`, which
    // the master prompt shows as still to be drawn.
    Value& mockups = list_section(document, "mockups");
    for (const Value& item : items) {
        if (!item.is_object()) continue;
        const auto found = new_name(item, mockups, "Una pantalla propuesta sin nombre se ignoró.",
                                    "La pantalla «{}» ya estaba en la lista; no se duplicó.", findings);
        if (!found) continue;
        const std::string& name = *found;
        Value reference = Value::object();
        reference["mockup_id"] = "";
        reference["name"] = name;
        reference["screen"] = text_of(item, "screen");
        reference["notes"] = text_of(item, "notes");
        mockups.push_back(std::move(reference));
        add_change(changes, "mockups", name, "", "pantalla pendiente de dibujar");
    }
    // Looks at the whole list and not only at the screens just added, so the reminder also appears
    // when an earlier screen is still unlinked and nothing new was accepted.
    const bool pending = std::any_of(mockups.begin(), mockups.end(), [](const Value& reference) {
        return text_of(reference, "mockup_id").empty();
    });
    if (pending) {
        findings.push_back(
            "Las pantallas propuestas quedan como pendientes: hay que dibujarlas en Mockups y vincularlas.");
    }
}

// ---- requirements ----

std::string_view requirement_code_prefix(std::string_view kind) {
    // The kind must match exactly: "validation" gives "VAL", while an unknown or empty kind is
    // numbered with the functional requirements under "FR".
    static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
        {"functional", "FR"}, {"non_functional", "RNF"}, {"business_rule", "RN"}, {"user_story", "HU"},
        {"use_case", "CU"},   {"validation", "VAL"},     {"exception", "EX"},     {"permission", "PERM"}};
    for (const auto& [word, prefix] : kPrefixes) {
        if (word == kind) return prefix;
    }
    return "FR";
}

std::optional<std::int64_t> counted_code_number(std::string_view code, std::string_view prefix) {
    const std::size_t hyphen = code.find('-');
    // The code is split at its first hyphen and the whole part before it must equal the prefix, so
    // "RNF-3" does not count for "RN" or "FR".
    if (hyphen == std::string_view::npos || code.substr(0, hyphen) != prefix) return std::nullopt;
    std::string_view digits = code.substr(hyphen + 1);
    // from_chars takes a "-" but no "+"; a "+" may stand only before digits.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    }
    std::int64_t number = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    // All of the rest must be one number that fits. With prefix "FR", "FR-012" gives 12; "FR-",
    // "FR-12b" and "FR-1-2" give none, and neither does a number beyond 64 bits.
    if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
    return number;
}

std::string next_requirement_code(const Value& requirements, std::string_view prefix) {
    // Starting at 1 makes the first code of a prefix end in 001, and as only larger values replace
    // it, a zero or negative number in a stored code cannot pull it down.
    std::int64_t next = 1;
    for (const Value& requirement : requirements) {
        const Value* code = find_member(requirement, "code");
        if (code == nullptr || !code->is_string()) continue;
        const auto number = counted_code_number(code->get_ref<const std::string&>(), prefix);
        // The largest number has no successor; it is passed over so the next
        // code never overflows.
        if (!number || *number == std::numeric_limits<std::int64_t>::max()) continue;
        // One past the largest, so gaps are not filled: with FR-001, FR-007 and RNF-020 stored,
        // the next "FR" code is FR-008.
        next = std::max(next, *number + 1);
    }
    std::string digits = std::to_string(next);
    // Pads to at least three digits: 8 becomes "008", while 1000 stays as it is. The size test
    // also keeps the subtraction from wrapping around.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return std::string(prefix) + "-" + digits;
}

void merge_proposed_requirements(Value& document, const std::vector<Value>& items, ChangeList& changes,
                                 FindingList& findings) {
    // Accepted items join this list at once. A later item of the same call is therefore numbered
    // after them, and one that repeats a new code updates that record.
    Value& requirements = list_section(document, "requirements");
    for (const Value& item : items) {
        if (!item.is_object()) {
            findings.push_back("Un requerimiento propuesto no era un objeto y se ignoró.");
            continue;
        }
        const std::string title = trimmed_of(item, "title");
        const std::string statement = trimmed_of(item, "statement");
        // Either text is enough. Unlike the other merges, this one also reports an item that is
        // not an object.
        if (title.empty() && statement.empty()) {
            findings.push_back("Un requerimiento sin título ni enunciado se ignoró.");
            continue;
        }
        const std::string kind = text_or(item, "kind", "functional");
        const std::string code = trimmed_of(item, "code");
        std::vector<std::string> acceptance;
        for (const std::string& text : read_string_list_value(item, "acceptance")) {
            // Blank criteria are dropped without a finding; the others keep their text as read.
            if (!is_blank_text(text)) acceptance.push_back(text);
        }

        // A code that is already stored turns the item into an update of that requirement. Title,
        // statement and acceptance are replaced only where the proposal has something to put
        // there; id, priority, status and links stay as they are.
        if (Value* matched = code.empty() ? nullptr : find_by_text(requirements, "code", code)) {
            // Copied before the statement is overwritten, since the change needs the old text.
            const std::string old_statement = text_of(*matched, "statement");
            if (!title.empty()) (*matched)["title"] = title;
            if (!statement.empty()) (*matched)["statement"] = statement;
            (*matched)["kind"] = kind;
            if (!acceptance.empty()) (*matched)["acceptance"] = text_list(acceptance);
            add_change(changes, "requerimientos", code, change_excerpt(old_statement),
                       change_excerpt(statement));
            continue;
        }

        // A proposed code that matches nothing is kept as written; a number is assigned only when
        // there is no code.
        std::string new_code =
            code.empty() ? next_requirement_code(requirements, requirement_code_prefix(kind)) : code;
        // The title is never left empty: the statement stands in for it, and one of the two is
        // known to be filled in.
        std::string new_title = title.empty() ? statement : title;
        // Built as "FR-008 · Exportar" while both parts are still in place; they are moved into
        // the record below.
        std::string label = new_code;
        label += " · ";
        label += new_title;
        add_change(changes, "requerimientos", std::move(label), "", change_excerpt(statement));
        Value requirement = Value::object();
        requirement["id"] = new_id();
        requirement["code"] = std::move(new_code);
        requirement["kind"] = kind;
        requirement["title"] = std::move(new_title);
        requirement["statement"] = statement;
        requirement["priority"] = text_or(item, "priority", "must");
        // Whatever status the item claims, a new requirement enters as a draft, which the master
        // prompt tells its reader to have confirmed before building.
        requirement["status"] = "draft";
        requirement["acceptance"] = text_list(acceptance);
        requirement["links"] = Value::array();
        requirements.push_back(std::move(requirement));
    }
}

}  // namespace vx
