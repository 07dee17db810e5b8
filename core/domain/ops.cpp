/*
 * Answers named operations: a request's op name is looked up in a sorted table, and the handler of
 * the matching row runs on the storage and the JSON payload. Handlers pull their arguments out
 * through the shared payload readers, which either fall back quietly on a bad member or throw a
 * CoreError, and they build replies with the shared writers. The three dispatch functions go
 * through the same lookup, so name checks and the fault hook apply equally to value replies, text
 * replies and saves with an already decoded document. The table is constant and checked at compile
 * time; the hook pointer is the one piece of mutable state shared between requests.
 */
#include "domain/ops.h"

#include "domain/autofix.h"
#include "domain/blueprint.h"
#include "domain/changeset.h"
#include "domain/demo.h"
#include "domain/functionset.h"
#include "domain/inspect.h"
#include "domain/pseudocode.h"
#include "domain/pseudocode_parser.h"
#include "domain/runtime.h"
#include "domain/spec_ops.h"
#include "domain/storage_blueprints.h"
#include "domain/storage_functionsets.h"
#include "domain/storage_projects.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>

namespace vx {

// ---- payload readers ----

namespace {

// Members are found only in objects; any other payload has none.
const Value* find_member(const Value& payload, std::string_view key) {
    // A null result stands for both a payload that is not an object and a key that is absent, so
    // callers need a single test.
    if (!payload.is_object()) return nullptr;
    const auto found = payload.find(key);
    // The pointer refers into the payload itself, so it must not outlive the payload or be kept
    // across a change to it. A member that is present with a JSON null still gives a non-null
    // pointer; the type checks in the readers are what turn it away.
    return found != payload.end() ? &*found : nullptr;
}

// Accepts only integers that a signed 64-bit value can hold and reports everything else as
// nullopt, leaving each caller to choose between a fallback and an error.
std::optional<std::int64_t> as_int64(const Value& value) {
    // The unsigned case is handled first, so that a large value is range-checked before any signed
    // read could wrap it to a negative number.
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        // 9223372036854775807 passes and is returned as it is, while 9223372036854775808 is one
        // above the signed maximum and gives nullopt.
        if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(unsigned_value);
    }
    // Negative integers arrive here. A number stored as floating point matches neither test and is
    // refused rather than rounded.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

// Items that are not strings are dropped without an error, so ["a", 1, "b"] gives a and b.
// Positions in the result can therefore differ from positions in the JSON array. Duplicates and
// empty strings are kept.
std::vector<std::string> string_items(const Value::array_t& items) {
    std::vector<std::string> out;
    for (const Value& item : items) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

std::vector<std::string> string_items_of(const Value* member) {
    // A missing member, a member of another type and an empty array all come out as an empty list;
    // a caller that must tell them apart has to look at the payload itself.
    if (member == nullptr || !member->is_array()) return {};
    return string_items(member->get_ref<const Value::array_t&>());
}

// Lowers the text as a whole through UTF-16 rather than byte by byte, because case mapping can
// depend on neighbouring letters and can change the length of the text.
std::string to_lower_unicode(const std::string& text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// Trims White_Space code points at both ends of valid UTF-8.
std::string trim_unicode(std::string_view text) {
    // ICU's U8 macros work on unsigned bytes with signed 32-bit offsets, hence the cast and the
    // type of the indices below.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        // The macro moves its index past the code point it reads, so it gets a copy; begin
        // advances only once that code point is known to be white space.
        std::int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // A negative code point marks malformed UTF-8. Trimming stops there, so malformed bytes
        // stay in the result.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    // The backward scan is bounded by begin, not by zero, so the two scans cannot cross. For text
    // made only of white space, begin already equals length, this loop never runs and the result
    // is empty.
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    // Worked case: a no-break space, then ab, then a space is the five bytes C2 A0 61 62 20. The
    // first loop moves begin to 2, the second moves end to 4, and the two bytes from offset 2 are
    // returned.
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

}  // namespace

std::string read_required_string(const Value& payload, std::string_view key) {
    const Value* member = find_member(payload, key);
    // A member of the wrong type gets the same message as a missing one. An empty string is
    // accepted, so an op that needs real text must check for that itself.
    if (member == nullptr || !member->is_string()) {
        throw CoreError::invalid_argument("Missing required field '" + std::string(key) + "'");
    }
    return member->get<std::string>();
}

// Absent and empty look the same to the caller here; read_string_or_absent is the reader to use
// where the difference matters.
std::string read_optional_string(const Value& payload, std::string_view key) {
    const Value* member = find_member(payload, key);
    return member != nullptr && member->is_string() ? member->get<std::string>() : std::string();
}

std::optional<std::string> read_string_or_absent(const Value& payload, std::string_view key) {
    const Value* member = find_member(payload, key);
    if (member == nullptr || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

// Falls back both when the member is missing and when as_int64 refuses it, so bad input is never
// reported. The value is not clamped: zero and negative numbers are passed on as given.
std::int64_t read_integer_param(const Value& payload, std::string_view key, std::int64_t fallback) {
    const Value* member = find_member(payload, key);
    if (member == nullptr) return fallback;
    return as_int64(*member).value_or(fallback);
}

// Unlike read_integer_param this has no fallback: a missing, non-integer or out-of-range revision
// stops the request with one and the same error instead of continuing with an assumed number.
std::int64_t read_revision_param(const Value& payload) {
    const Value* member = find_member(payload, "revision");
    const auto revision = member != nullptr ? as_int64(*member) : std::nullopt;
    if (!revision) throw CoreError::invalid_argument("Missing integer field 'revision'");
    return *revision;
}

std::vector<std::string> read_string_list(const Value& payload, std::string_view key) {
    return string_items_of(find_member(payload, key));
}

std::vector<std::string> read_optional_string_list(const Value& payload, std::string_view key) {
    std::vector<std::string> items = string_items_of(find_member(payload, key));
    // Lowering happens after the list is built and nothing is merged, so "A" and "a" come back as
    // two equal items. Items are not trimmed either.
    for (std::string& item : items)
        item = to_lower_unicode(item);
    return items;
}

std::vector<std::string> read_id_list(const Value::array_t& items) {
    return string_items(items);
}

// Duplicates collapse and the input order is lost. An array without any string gives an empty set,
// which validate_mockup takes as the signal to leave out its check of functional links.
std::set<std::string> read_known_ids(const Value::array_t& items) {
    std::set<std::string> ids;
    for (const Value& item : items) {
        if (item.is_string()) ids.insert(item.get<std::string>());
    }
    return ids;
}

std::string find_object_member(const Value& object, std::string_view key) {
    const Value* member = find_member(object, key);
    if (member == nullptr || !member->is_string()) return std::string();
    // Reads the stored string by reference, so only the trimmed part is copied. A member holding
    // nothing but white space ends up the same as a missing one.
    return trim_unicode(member->get_ref<const std::string&>());
}

std::vector<std::string> read_string_list_value(const Value& value, std::string_view key) {
    return string_items_of(find_member(value, key));
}

// Takes the bare member map of an object already unpacked by the caller, so the object test in
// find_member has no place here; the handling of the found member is shared with the other list
// readers.
std::vector<std::string> read_string_list_object(const Value::object_t& members, std::string_view key) {
    const auto found = members.find(key);
    return string_items_of(found != members.end() ? &found->second : nullptr);
}

// ---- error makers ----

namespace {

// Joins the two parts as they are, so each prefix has to bring its own colon and space. Like the
// public makers below, it returns the error and does not throw it; the caller must write the
// throw.
CoreError invalid(std::string_view prefix, std::string_view description) {
    std::string message(prefix);
    message += description;
    return CoreError::invalid_argument(std::move(message));
}

}  // namespace

CoreError missing_proposal_error() {
    return CoreError::invalid_argument("Missing 'proposal'");
}
CoreError invalid_proposal_error(std::string_view description) {
    return invalid("invalid proposal: ", description);
}
CoreError invalid_document_error(std::string_view description) {
    return invalid("invalid document: ", description);
}
Document read_blueprint_document_param(const Value& payload) {
    const Value* document = find_member(payload, "document");
    // Absence is tested before decoding so that it gets its own message. A document that is
    // present but null goes on to the decoder instead.
    if (document == nullptr) throw CoreError::invalid_argument("Falta el campo 'document'");
    try {
        return read_blueprint_document_value(*document);
    } catch (const json::DecodeError& error) {
        throw invalid_document_error(error.what());
    }
}
CoreError missing_changeset_error() {
    return CoreError::invalid_argument("Missing 'changeset'");
}
CoreError invalid_changeset_error(std::string_view description) {
    return invalid("invalid changeset: ", description);
}
CoreError missing_file_error() {
    return CoreError::invalid_argument("Falta el campo 'file'");
}
CoreError missing_items_error() {
    return CoreError::invalid_argument("Missing 'items'");
}
CoreError invalid_items_error(std::string_view description) {
    return invalid("invalid items: ", description);
}
CoreError missing_document_error() {
    return CoreError::invalid_argument("Missing 'document'");
}
CoreError invalid_mockup_document_error(std::string_view description) {
    return invalid("invalid mockup document: ", description);
}
CoreError invalid_prompt_project_error(std::string_view description) {
    return invalid("invalid promptproject document: ", description);
}
CoreError missing_program_error() {
    return CoreError::invalid_argument("Missing 'program'");
}
CoreError invalid_program_error(std::string_view description) {
    return invalid("invalid program: ", description);
}
// The text differs from that of missing_proposal_error, so exchanging one maker for the other
// changes the message that clients receive.
CoreError missing_spec_proposal_error() {
    return CoreError::invalid_argument("Falta 'proposal'");
}
CoreError invalid_content_error(std::string_view description) {
    return invalid("invalid content: ", description);
}
// The one maker in this group that reports not_found; the others report invalid_argument.
CoreError no_diagrams_error() {
    return CoreError::not_found("No hay diagramas que reordenar");
}

// ---- reply writers ----

std::vector<AgentRole> agent_roles() {
    // Entries are initialised by position: id, name, level, scope, responsibility. All five are
    // strings, so two swapped entries would still compile. Adjacent literals are joined with
    // nothing between them, which is why each broken piece ends in its own space.
    return {
        {"arquitecto", "1 \u00b7 Map the whole system", "sistema",
         "Use when the question is about the entire product: what exists, how it relates, what is missing at "
         "the "
         "top level.",
         "Reads and proposes systems, subsystems and their connections. Answers like: 'your app has 3 "
         "subsystems "
         "and the payment one has no error path'."},
        {"ingeniero", "2 \u00b7 Plan one piece", "subsistema",
         "Use when designing or reviewing a single part: a screen, a process, a module \u2014 before any "
         "code "
         "exists.",
         "Designs components and processes, writes the pseudocode and the local spec with acceptance "
         "criteria. "
         "Answers like: 'this decision needs a third branch and these two fields'."},
        {"implementador", "3 \u00b7 Build the approved code", "componente",
         "Use when the piece is already approved and what remains is writing or fixing its real code.",
         "Implements exactly the bounded context unit: respects the interfaces, constraints and acceptance "
         "criteria of the spec; never redesigns on its own."},
    };
}

Value core_info_to_value(const CoreInfo& info) {
    Value value = Value::object();
    value["abi_version"] = info.abi_version;
    value["core_version"] = info.core_version;
    value["schema_version"] = info.schema_version;
    return value;
}

Value agent_role_to_value(const std::vector<AgentRole>& roles) {
    Value list = Value::array();
    for (const AgentRole& role : roles) {
        list.push_back(Value{{"id", role.id},
                             {"name", role.name},
                             {"level", role.level},
                             {"scope", role.scope},
                             {"responsibility", role.responsibility}});
    }
    return list;
}

Value string_list_to_value(const std::vector<std::string>& items) {
    // Starting from an explicit array makes an empty input come out as [] and not as null.
    Value list = Value::array();
    for (const std::string& item : items)
        list.push_back(item);
    return list;
}

// Takes the vector by value and moves each element out, so a caller that moves its vector in pays
// for no deep copy of the JSON trees.
Value values_to_array(std::vector<Value> values) {
    Value list = Value::array();
    for (Value& value : values)
        list.push_back(std::move(value));
    return list;
}

std::string write_string_list_json(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The comma goes in front of each item except the first, so one item gets none, three
        // items get two, and an empty list leaves just the brackets.
        if (i != 0) out += ',';
        json::write_string(out, items[i]);
    }
    out += ']';
    return out;
}

// ---- op handlers, one small function per op, grouped by area ----

namespace {

// Ops whose module is not built yet answer this until it is.
CoreError not_implemented(std::string_view op) {
    // Builds the error for the caller to throw. The op name is typed by hand in each handler and
    // nothing compares it with the table, so the two must be changed together.
    return CoreError::internal("not implemented: " + std::string(op));
}

// The view borrows the characters of the string it is given. That optional must stay alive and
// unchanged while the view is in use, so pass a named variable rather than a temporary whose view
// is kept.
std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

// ---- agent ----

Value op_agent_roles(Storage&, const Value&) {
    return agent_role_to_value(agent_roles());
}

// ---- core ----

Value op_core_info(Storage&, const Value&) {
    // The reply comes from the default member values of CoreInfo; changing those defaults changes
    // what this op reports.
    return core_info_to_value(CoreInfo{});
}

// ---- history ----

Value op_history_list(Storage& storage, const Value& payload) {
    // Both ids are read as optional values so that list_history can tell an absent id from an
    // empty string. They are held in named locals because the views passed below point into them.
    const auto project_id = read_string_or_absent(payload, "project_id");
    const auto blueprint_id = read_string_or_absent(payload, "blueprint_id");
    // A limit of 20 is used as 20, but "20" as a string falls back to 100 without an error. A
    // negative limit reaches list_history unchanged.
    const std::int64_t limit = read_integer_param(payload, "limit", 100);
    Value list = Value::array();
    for (const HistoryEntry& entry :
         list_history(storage, view_of(project_id), view_of(blueprint_id), limit)) {
        list.push_back(history_entry_to_value(entry));
    }
    return list;
}

// ---- blueprint ----
Value op_blueprint_validate(Storage&, const Value& payload) {
    const Document document = read_blueprint_document_param(payload);
    // What validate_blueprint finds is returned as reply data, so a blueprint with problems still
    // gets a normal answer; a document that is missing or cannot be decoded has already thrown in
    // the line above.
    return validation_report_to_value(validate_blueprint(document.nodes, document.connections));
}

// ---- changeset ----

// ---- collection ----
Value op_collection_add_skill(Storage&, const Value&) {
    // The op has a row in the table, so a request for it passes the lookup and ends in this
    // internal error, where an unknown name would get NoSuchOp. The other handlers of this form
    // behave the same way and read neither payload nor storage.
    throw not_implemented("collection.add_skill");
}
Value op_collection_create(Storage&, const Value&) {
    throw not_implemented("collection.create");
}
Value op_collection_delete(Storage&, const Value&) {
    throw not_implemented("collection.delete");
}
Value op_collection_list(Storage&, const Value&) {
    throw not_implemented("collection.list");
}
Value op_collection_remove_skill(Storage&, const Value&) {
    throw not_implemented("collection.remove_skill");
}
Value op_collection_update(Storage&, const Value&) {
    throw not_implemented("collection.update");
}

// ---- component ----

// ---- core ----

// ---- demo ----

// ---- functionset ----

// ---- mockup ----
Value op_mockup_create(Storage&, const Value&) {
    throw not_implemented("mockup.create");
}
Value op_mockup_delete(Storage&, const Value&) {
    throw not_implemented("mockup.delete");
}
Value op_mockup_get(Storage&, const Value&) {
    throw not_implemented("mockup.get");
}
Value op_mockup_list(Storage&, const Value&) {
    throw not_implemented("mockup.list");
}
Value op_mockup_resolve(Storage&, const Value&) {
    throw not_implemented("mockup.resolve");
}
Value op_mockup_save(Storage&, const Value&) {
    throw not_implemented("mockup.save");
}
Value op_mockup_seed_login(Storage&, const Value&) {
    throw not_implemented("mockup.seed_login");
}
Value op_mockup_validate(Storage&, const Value&) {
    throw not_implemented("mockup.validate");
}
Value op_mockup_versions(Storage&, const Value&) {
    throw not_implemented("mockup.versions");
}

// ---- project ----

// ---- promptproject ----
Value op_promptproject_apply_proposal(Storage&, const Value&) {
    throw not_implemented("promptproject.apply_proposal");
}
Value op_promptproject_context(Storage&, const Value&) {
    throw not_implemented("promptproject.context");
}
Value op_promptproject_create(Storage&, const Value&) {
    throw not_implemented("promptproject.create");
}
Value op_promptproject_delete(Storage&, const Value&) {
    throw not_implemented("promptproject.delete");
}
Value op_promptproject_derive_components(Storage&, const Value&) {
    throw not_implemented("promptproject.derive_components");
}
Value op_promptproject_evaluate(Storage&, const Value&) {
    throw not_implemented("promptproject.evaluate");
}
Value op_promptproject_export(Storage&, const Value&) {
    throw not_implemented("promptproject.export");
}
Value op_promptproject_from_project(Storage&, const Value&) {
    throw not_implemented("promptproject.from_project");
}
Value op_promptproject_get(Storage&, const Value&) {
    throw not_implemented("promptproject.get");
}
Value op_promptproject_graph(Storage&, const Value&) {
    throw not_implemented("promptproject.graph");
}
Value op_promptproject_impact(Storage&, const Value&) {
    throw not_implemented("promptproject.impact");
}
Value op_promptproject_import_document(Storage&, const Value&) {
    throw not_implemented("promptproject.import_document");
}
Value op_promptproject_layout_diagram(Storage&, const Value&) {
    throw not_implemented("promptproject.layout_diagram");
}
Value op_promptproject_list(Storage&, const Value&) {
    throw not_implemented("promptproject.list");
}
Value op_promptproject_master_prompt(Storage&, const Value&) {
    throw not_implemented("promptproject.master_prompt");
}
Value op_promptproject_propose(Storage&, const Value&) {
    throw not_implemented("promptproject.propose");
}
Value op_promptproject_restore(Storage&, const Value&) {
    throw not_implemented("promptproject.restore");
}
Value op_promptproject_save(Storage&, const Value&) {
    throw not_implemented("promptproject.save");
}
Value op_promptproject_seed_tasks(Storage&, const Value&) {
    throw not_implemented("promptproject.seed_tasks");
}
Value op_promptproject_versions(Storage&, const Value&) {
    throw not_implemented("promptproject.versions");
}

// ---- pseudocode ----
Value op_pseudocode_parse(Storage&, const Value& payload) {
    // The three pseudocode ops work on the payload alone; these wrappers only give them the
    // signature the table requires.
    return pseudocode_parse_op(payload);
}
Value op_pseudocode_render(Storage&, const Value& payload) {
    return pseudocode_render_op(payload);
}
Value op_pseudocode_simulate(Storage&, const Value& payload) {
    return pseudocode_simulate_op(payload);
}

// ---- skill ----
Value op_skill_activity(Storage&, const Value&) {
    throw not_implemented("skill.activity");
}
Value op_skill_delete(Storage&, const Value&) {
    throw not_implemented("skill.delete");
}
Value op_skill_discover(Storage&, const Value&) {
    throw not_implemented("skill.discover");
}
Value op_skill_evaluate(Storage&, const Value&) {
    throw not_implemented("skill.evaluate");
}
Value op_skill_facets(Storage&, const Value&) {
    throw not_implemented("skill.facets");
}
Value op_skill_get(Storage&, const Value&) {
    throw not_implemented("skill.get");
}
Value op_skill_list(Storage&, const Value&) {
    throw not_implemented("skill.list");
}
Value op_skill_recommend(Storage&, const Value&) {
    throw not_implemented("skill.recommend");
}
Value op_skill_seed(Storage&, const Value&) {
    throw not_implemented("skill.seed");
}
Value op_skill_set_status(Storage&, const Value&) {
    throw not_implemented("skill.set_status");
}
Value op_skill_upsert(Storage&, const Value&) {
    throw not_implemented("skill.upsert");
}

// ---- source ----
Value op_source_check(Storage&, const Value&) {
    throw not_implemented("source.check");
}
Value op_source_create(Storage&, const Value&) {
    throw not_implemented("source.create");
}
Value op_source_delete(Storage&, const Value&) {
    throw not_implemented("source.delete");
}
Value op_source_list(Storage&, const Value&) {
    throw not_implemented("source.list");
}

// ---- usage ----
Value op_usage_create(Storage&, const Value&) {
    throw not_implemented("usage.create");
}
Value op_usage_get(Storage&, const Value&) {
    throw not_implemented("usage.get");
}
Value op_usage_list(Storage&, const Value&) {
    throw not_implemented("usage.list");
}
Value op_usage_set_status(Storage&, const Value&) {
    throw not_implemented("usage.set_status");
}

// Sorted by name (byte order) so that lookup is a binary search.
constexpr OpEntry kOps[] = {
    {"agent.roles", op_agent_roles},
    {"blueprint.apply_changeset", op_blueprint_apply_changeset},
    {"blueprint.autofix_plan", op_blueprint_autofix_plan},
    {"blueprint.create", op_blueprint_create, op_blueprint_create_text},
    {"blueprint.delete", op_blueprint_delete},
    {"blueprint.export", op_blueprint_export},
    {"blueprint.get", op_blueprint_get, op_blueprint_get_text},
    {"blueprint.get_version", op_blueprint_get_version, op_blueprint_get_version_text},
    {"blueprint.import", op_blueprint_import, op_blueprint_import_text},
    {"blueprint.list_versions", op_blueprint_list_versions},
    {"blueprint.save", op_blueprint_save, op_blueprint_save_text},
    {"blueprint.validate", op_blueprint_validate},
    {"changeset.preview", op_changeset_preview},
    {"collection.add_skill", op_collection_add_skill},
    {"collection.create", op_collection_create},
    {"collection.delete", op_collection_delete},
    {"collection.list", op_collection_list},
    {"collection.remove_skill", op_collection_remove_skill},
    {"collection.update", op_collection_update},
    {"component.approve_proposal", op_component_approve_proposal},
    {"component.context", op_component_context},
    {"component.propose", op_component_propose},
    {"component.reject_proposal", op_component_reject_proposal},
    {"core.info", op_core_info},
    {"core.inspect", op_core_inspect},
    {"demo.seed", op_demo_seed},
    {"functionset.approve_proposal", op_functionset_approve_proposal},
    {"functionset.context", op_functionset_context},
    {"functionset.create", op_functionset_create},
    {"functionset.delete", op_functionset_delete},
    {"functionset.get", op_functionset_get},
    {"functionset.list", op_functionset_list},
    {"functionset.list_proposals", op_functionset_list_proposals},
    {"functionset.propose", op_functionset_propose},
    {"functionset.reject_proposal", op_functionset_reject_proposal},
    {"functionset.update", op_functionset_update},
    {"history.list", op_history_list},
    {"mockup.create", op_mockup_create},
    {"mockup.delete", op_mockup_delete},
    {"mockup.get", op_mockup_get},
    {"mockup.list", op_mockup_list},
    {"mockup.resolve", op_mockup_resolve},
    {"mockup.save", op_mockup_save},
    {"mockup.seed_login", op_mockup_seed_login},
    {"mockup.validate", op_mockup_validate},
    {"mockup.versions", op_mockup_versions},
    {"project.create", op_project_create},
    {"project.delete", op_project_delete},
    {"project.get", op_project_get},
    {"project.list", op_project_list},
    {"project.update", op_project_update},
    {"promptproject.apply_proposal", op_promptproject_apply_proposal},
    {"promptproject.context", op_promptproject_context},
    {"promptproject.create", op_promptproject_create},
    {"promptproject.delete", op_promptproject_delete},
    {"promptproject.derive_components", op_promptproject_derive_components},
    {"promptproject.evaluate", op_promptproject_evaluate},
    {"promptproject.export", op_promptproject_export},
    {"promptproject.from_project", op_promptproject_from_project},
    {"promptproject.get", op_promptproject_get},
    {"promptproject.graph", op_promptproject_graph},
    {"promptproject.impact", op_promptproject_impact},
    {"promptproject.import_document", op_promptproject_import_document},
    {"promptproject.layout_diagram", op_promptproject_layout_diagram},
    {"promptproject.list", op_promptproject_list},
    {"promptproject.master_prompt", op_promptproject_master_prompt},
    {"promptproject.propose", op_promptproject_propose},
    {"promptproject.restore", op_promptproject_restore},
    {"promptproject.save", op_promptproject_save},
    {"promptproject.seed_tasks", op_promptproject_seed_tasks},
    {"promptproject.versions", op_promptproject_versions},
    {"pseudocode.parse", op_pseudocode_parse},
    {"pseudocode.render", op_pseudocode_render},
    {"pseudocode.simulate", op_pseudocode_simulate},
    {"skill.activity", op_skill_activity},
    {"skill.delete", op_skill_delete},
    {"skill.discover", op_skill_discover},
    {"skill.evaluate", op_skill_evaluate},
    {"skill.facets", op_skill_facets},
    {"skill.get", op_skill_get},
    {"skill.list", op_skill_list},
    {"skill.recommend", op_skill_recommend},
    {"skill.seed", op_skill_seed},
    {"skill.set_status", op_skill_set_status},
    {"skill.upsert", op_skill_upsert},
    {"source.check", op_source_check},
    {"source.create", op_source_create},
    {"source.delete", op_source_delete},
    {"source.list", op_source_list},
    {"usage.create", op_usage_create},
    {"usage.get", op_usage_get},
    {"usage.list", op_usage_list},
    {"usage.set_status", op_usage_set_status},
};

// Adding or removing a row fails to compile until this number is changed too, which catches a row
// dropped by accident.
static_assert(std::size(kOps) == 93);
// find_op relies on this order. A name sorts before any longer name that begins with it, so
// blueprint.get comes before blueprint.get_version.
static_assert(std::ranges::is_sorted(kOps, {}, &OpEntry::name));
// The sort check alone lets equal names through. In a sorted table they would be neighbours, and
// the binary search would only ever reach the first of them.
static_assert(std::ranges::adjacent_find(kOps, {}, &OpEntry::name) == std::end(kOps));

// Op names are 9 to 31 bytes; anything else cannot match.
constexpr std::size_t kShortestOp = 9;
// The bounds come from the table: core.info has 9 bytes and promptproject.derive_components has
// 31. No compile-time check ties them to it, so a new name outside this range needs the bounds
// widened, or find_op turns it away before searching.
constexpr std::size_t kLongestOp = 31;

// Null means no hook. It is atomic so that it can be set on one thread while requests are being
// dispatched on another.
std::atomic<DispatchFaultHook> fault_hook{nullptr};

}  // namespace

std::span<const OpEntry> op_table() noexcept {
    // The span refers to the constant table itself, so it stays valid for the life of the program
    // and the caller owns nothing.
    return kOps;
}

void set_dispatch_fault_hook(DispatchFaultHook hook) noexcept {
    // Passing null removes the hook. A request that has already loaded the old pointer still calls
    // it.
    fault_hook.store(hook);
}

namespace {

// Looks up the row for a name and runs the fault hook for it. It either returns a row or throws
// NoSuchOp, so callers use the result without a check.
const OpEntry& find_op(Storage& storage, std::string_view op) {
    if (op.size() < kShortestOp || op.size() > kLongestOp) throw CoreError::no_such_op(op);
    // Finds the first row whose name is not less than op, which need not be a match:
    // blueprint.gets lands on blueprint.import, and the comparison below rejects it.
    const auto* found = std::ranges::lower_bound(kOps, op, {}, &OpEntry::name);
    // The end test has to come first. A name such as usage.zzz sorts after the last row, and there
    // would be no entry to compare with.
    if (found == std::end(kOps) || found->name != op) throw CoreError::no_such_op(op);
    // The pointer is loaded once into a local, so clearing the hook from another thread between
    // the test and the call cannot lead to a null call. Unknown names have thrown by now, so the
    // hook sees only matched ops, and if it throws, the handler does not run.
    if (const DispatchFaultHook hook = fault_hook.load()) hook(storage, op);
    return *found;
}

}  // namespace

Value dispatch_op(Storage& storage, std::string_view op, const Value& payload) {
    // Uses the value handler even for rows that also have a text handler.
    return find_op(storage, op).handler(storage, payload);
}

void dispatch_save_text(Storage& storage, const Value& payload, Document document, std::string& out) {
    // The returned row is not needed, since the function to run is known. The call is kept for its
    // side effect: the fault hook fires for this route as it does for a save through the table.
    find_op(storage, "blueprint.save");
    // The document is moved on to the save and does not pass through the payload, which spares a
    // second decoding of it.
    op_blueprint_save_document_text(storage, payload, std::move(document), out);
}

void dispatch_op_text(Storage& storage, std::string_view op, const Value& payload, std::string& out) {
    const OpEntry& entry = find_op(storage, op);
    // Rows without a text handler hold null here and have their value serialised instead. Both
    // branches must give the same text for the same reply, so a change to an op with two handlers
    // has to be made in both.
    if (entry.text_handler != nullptr) {
        entry.text_handler(storage, payload, out);
    } else {
        // The handler runs to completion before the writer is called, so if it throws, nothing has
        // been added to out on this branch.
        json::write_compact_sorted(out, entry.handler(storage, payload));
    }
}

}  // namespace vx
