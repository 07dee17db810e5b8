// The blueprint store: the header, node and connection rows and their strict
// loading, the revision copies and lists, create, save and delete. The export
// file and its import are in blueprint_export.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/blueprint/blueprint.h"
#include "domain/common/error.h"
#include "domain/store/storage.h"
#include "domain/store/version_row.h"
#include "json/record.h"

namespace vx {

// One entry of a blueprint's revision list.
using BlueprintVersion = VersionRow;

// A blueprint's header without its graph and metadata.
struct BlueprintSummary {
    std::string id;
    std::string project_id;
    std::string name;
    std::string description;
    std::int64_t schema_version = 0;
    std::int64_t revision = 0;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
    bool operator==(const BlueprintSummary&) const = default;
};

// The summary as a list carries it (listed_text).
Value blueprint_version_to_value(const BlueprintVersion& version);
Value blueprint_versions_to_value(const std::vector<BlueprintVersion>& versions);
// The name and description as a list carries them (listed_text).
Value blueprint_summary_to_value(const BlueprintSummary& summary);
Value blueprint_summaries_to_value(const std::vector<BlueprintSummary>& summaries);

// Runs `read`, a reader or writer of the blueprint's JSON forms; its
// json::DecodeError becomes a SerializationError with the reader's own text.
template <class F>
auto serialization_guard(F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const json::DecodeError& error) {
        throw CoreError::serialization(error.what());
    }
}

// ---- rows and loading ----

// The one reader of a stored blueprint. Strict: a stored value that does not
// read back fails the whole load. Reads only.
Blueprint load_blueprint(Storage& storage, std::string_view blueprint_id);
// The reply text of write_blueprint_value(load_blueprint(...)), and the same
// error for a row that does not read, with no blueprint built between: the
// stored texts in the core's own form are moved into the reply as they stand.
void write_stored_blueprint_reply(Storage& storage, std::string_view blueprint_id, std::string& out);

// The one writer of the node and connection rows: leaves the blueprint's rows
// holding the lists in order, writing only the rows that differ from the
// stored ones (see plan_rows). Stored rows that do not load fail it, before
// anything is written, with the error load_blueprint gives for them. Runs
// inside the caller's transaction.
void replace_blueprint_graph(Storage& storage, std::string_view blueprint_id, const std::vector<Node>& nodes,
                             const std::vector<Connection>& connections);
// The same with the nodes' spec texts already written (write_node_spec_texts).
void replace_blueprint_graph(Storage& storage, std::string_view blueprint_id, const std::vector<Node>& nodes,
                             const SpecTexts& spec_texts, const std::vector<Connection>& connections);
// The same with their properties texts written too (write_node_properties_texts).
void replace_blueprint_graph(Storage& storage, std::string_view blueprint_id, const std::vector<Node>& nodes,
                             const SpecTexts& spec_texts, const std::vector<std::string>& properties_texts,
                             const std::vector<Connection>& connections);
// Each node's properties as their column stores them.
std::vector<std::string> write_node_properties_texts(const std::vector<Node>& nodes);

// The reply form of a stored blueprint, as value or as reply text; a member
// that does not write is a SerializationError.
Value blueprint_value(const Blueprint& blueprint);
void write_blueprint_value(std::string& out, const Blueprint& blueprint);

// ---- revisions and lists ----

// The copy stored for one revision, as it was: NotFound "Revision not found".
Blueprint load_blueprint_version(Storage& storage, std::string_view blueprint_id, std::int64_t revision);

// Highest revision first; the current blueprint must load.
std::vector<BlueprintVersion> list_blueprint_versions(Storage& storage, std::string_view blueprint_id);

// Latest update first; an unknown project lists nothing.
std::vector<BlueprintSummary> list_project_blueprints(Storage& storage, std::string_view project_id);

// ---- create, save, delete ----

Blueprint create_blueprint(Storage& storage, std::string_view project_id, std::string_view name,
                           std::string_view description, const std::optional<Document>& document);

// The most blueprints a project holds: with each summary's texts bounded, the
// project and its blueprint list always fit one reply.
inline constexpr std::int64_t kMaxProjectBlueprints = 5000;

// Writes the header, the graph, revision row and "blueprint.create" entry inside
// the caller's transaction; refuses a blueprint past kMaxProjectBlueprints.
void insert_blueprint(Storage& storage, const Blueprint& blueprint, std::string_view summary);

// A new blueprint (created or imported) at schema version 1 and revision 1:
// refused with ValidationFailed when its graph has errors, else inserted in a
// transaction of its own; `lock` is released once that is committed.
void store_new_blueprint(Storage& storage, WriteLock& lock, Blueprint& blueprint, std::string_view summary);

struct SavedRevision {
    Blueprint blueprint;
    std::vector<ValidationIssue> errors;
    std::vector<ValidationIssue> warnings;
    // The texts the node rows were given, one per node, for the reply.
    SpecTexts spec_texts;
    std::vector<std::string> properties_texts;
};

// The one path to a new revision. Without `force` a graph with errors is not
// stored (ValidationFailed); with it the errors come back beside the blueprint.
SavedRevision save_blueprint_revision(Storage& storage, std::string_view blueprint_id, Document document,
                                      std::string_view summary, bool force);
// The same for a loaded blueprint changed in place: its graph and metadata
// become the next revision, its name and description stay as stored.
SavedRevision save_loaded_revision(Storage& storage, Blueprint blueprint, std::string_view summary,
                                   bool force);

Blueprint save_blueprint(Storage& storage, std::string_view blueprint_id, Document document,
                         std::string_view summary);
// The reply text of write_blueprint_value(saved.blueprint), its nodes written
// from the texts their rows were given, as a get writes them from the rows.
void write_saved_blueprint_reply(std::string& out, const SavedRevision& saved);

void delete_blueprint(Storage& storage, std::string_view blueprint_id);

}  // namespace vx

namespace vx::json {

template <>
struct Record<BlueprintSummary> {
    static constexpr std::string_view name = "BlueprintSummary";
    static constexpr auto fields = std::tuple{
        required("id", &BlueprintSummary::id),
        required("project_id", &BlueprintSummary::project_id),
        required("name", &BlueprintSummary::name),
        required("description", &BlueprintSummary::description),
        required("schema_version", &BlueprintSummary::schema_version),
        required("revision", &BlueprintSummary::revision),
        required("created_at", &BlueprintSummary::created_at),
        required("updated_at", &BlueprintSummary::updated_at),
    };
};

}  // namespace vx::json
