#include "domain/blueprint/blueprint_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "domain/blueprint/spec.h"
#include "domain/blueprint/stored_reply.h"
#include "domain/common/reply.h"
#include "domain/common/text.h"
#include "domain/project/project_store.h"
#include "domain/store/history.h"
#include "json/object.h"
#include "json/record.h"
#include "json/text_reader.h"

namespace vx {

// ---- records of the lists ----

Value blueprint_version_to_value(const BlueprintVersion& version) {
    // Its summary as a list carries it.
    return json::to_value(
        BlueprintVersion{version.revision, version.created_at, listed_text(version.summary)});
}

Value blueprint_versions_to_value(const std::vector<BlueprintVersion>& versions) {
    Value list = Value::array();
    for (const BlueprintVersion& version : versions)
        list.push_back(blueprint_version_to_value(version));
    return list;
}

Value blueprint_summary_to_value(const BlueprintSummary& summary) {
    // Its texts as a list carries them; blueprint.get gives them whole.
    const BlueprintSummary listed{summary.id,
                                  summary.project_id,
                                  listed_text(summary.name),
                                  listed_text(summary.description),
                                  summary.schema_version,
                                  summary.revision,
                                  summary.created_at,
                                  summary.updated_at};
    return json::to_value(listed);
}

Value blueprint_summaries_to_value(const std::vector<BlueprintSummary>& summaries) {
    Value list = Value::array();
    for (const BlueprintSummary& summary : summaries)
        list.push_back(blueprint_summary_to_value(summary));
    return list;
}

// The header columns "id,project_id,name,description,schema_version,revision,
// created_at,updated_at", shared by the summary and the full blueprint.
template <class T>
T read_blueprint_header(const Row& row) {
    T out;
    out.id = row.text(0);
    out.project_id = row.text(1);
    out.name = row.text(2);
    out.description = row.text(3);
    out.schema_version = row.int64(4);
    out.revision = row.int64(5);
    out.created_at = row.int64(6);
    out.updated_at = row.int64(7);
    return out;
}

std::vector<BlueprintSummary> list_project_blueprints(Storage& storage, std::string_view project_id) {
    return storage.query_all(
        "SELECT id,project_id,name,description,schema_version,revision,created_at,updated_at "
        "FROM blueprints WHERE project_id=?1 ORDER BY updated_at DESC",
        read_blueprint_header<BlueprintSummary>, project_id);
}

// ---- rows and loading ----

namespace {

// A stored object column: exactly one JSON object with blanks around it.
Value read_object_text(std::string_view text) {
    return serialization_guard([&] {
        json::TextReader reader(text);
        json::TextSource source(reader);
        Value value;
        json::ObjectCodec::read(source, value);
        reader.end();
        return value;
    });
}

std::string write_object_text(const Value& object) {
    return serialization_guard([&] { return json::write_compact_sorted(object); });
}

// The stored name of a kind, from the same table its JSON form is written by.
template <class Kind>
std::string_view kind_name(Kind kind) {
    for (const auto& entry : json::Enum<Kind>::names) {
        if (entry.value == kind) return entry.name;
    }
    throw CoreError::internal("kind without a name");
}

// The kind of that stored name; none for any other text.
template <class Kind>
std::optional<Kind> kind_named(std::string_view name) {
    for (const auto& entry : json::Enum<Kind>::names) {
        if (entry.name == name) return entry.value;
    }
    return std::nullopt;
}

// The kind a row stores: one of the table's own names, else whatever the JSON
// reader takes, whose error is the load's, after `error_prefix`.
template <class Kind>
Kind stored_kind(std::string_view name, Kind (*read_kind)(const Value&), std::string_view error_prefix) {
    if (const std::optional<Kind> kind = kind_named<Kind>(name)) return *kind;
    try {
        return read_kind(Value(std::string(name)));
    } catch (const json::DecodeError& error) {
        throw CoreError::internal(std::string(error_prefix) + error.message());
    }
}

// The stored columns that convert, each with its one reader: the loader, the
// reply writer and the save's check of the stored rows read them alike, with
// the same errors.
NodeKind stored_node_kind(std::string_view name) {
    return stored_kind<NodeKind>(name, read_node_kind, "invalid kind in DB: ");
}

ConnectionKind stored_connection_kind(std::string_view name) {
    return stored_kind<ConnectionKind>(name, read_connection_kind, "invalid connection kind in DB: ");
}

ComponentSpec read_spec_column_text(std::string_view text) {
    return serialization_guard([&] { return read_component_spec_column(text); });
}

struct RawNode {
    std::string id, kind, name, description, properties;
    double x = 0, y = 0;
    std::optional<std::string> parent_id, spec;
};

struct RawConnection {
    std::string id, source, target, kind;
    std::optional<std::string> label;
    std::string description;
};

Node node_from_raw(RawNode raw) {
    Node node;
    node.kind = stored_node_kind(raw.kind);
    node.properties = read_object_text(raw.properties);
    if (raw.spec) node.spec = read_spec_column_text(*raw.spec);
    node.id = std::move(raw.id);
    node.name = std::move(raw.name);
    node.description = std::move(raw.description);
    node.position = Position{raw.x, raw.y};
    node.parent_id = std::move(raw.parent_id);
    return node;
}

Connection connection_from_raw(RawConnection raw) {
    Connection connection;
    connection.kind = stored_connection_kind(raw.kind);
    connection.id = std::move(raw.id);
    connection.source = std::move(raw.source);
    connection.target = std::move(raw.target);
    connection.label = std::move(raw.label);
    connection.description = std::move(raw.description);
    return connection;
}

}  // namespace

// The reply form of a stored blueprint.
Value blueprint_value(const Blueprint& blueprint) {
    return serialization_guard([&] { return blueprint_reply_to_value(blueprint); });
}

// The same as reply text.
void write_blueprint_value(std::string& out, const Blueprint& blueprint) {
    serialization_guard([&] { write_blueprint_reply(out, blueprint); });
}

namespace {

constexpr std::string_view header_query =
    "SELECT id,project_id,name,description,schema_version,revision,created_at,updated_at "
    "FROM blueprints WHERE id=?1";
constexpr std::string_view metadata_query = "SELECT metadata_json FROM blueprints WHERE id=?1";

// The header and the metadata text; not found when there is no such row.
// Cached: the statements a get runs every time.
Blueprint read_header_rows(Storage& storage, std::string_view blueprint_id, std::string& metadata) {
    auto header = storage.query_optional_cached(header_query, read_blueprint_header<Blueprint>, blueprint_id);
    if (!header) throw CoreError::not_found("Blueprint not found");
    metadata = storage.query_row_cached(
        metadata_query, [](const Row& row) { return row.text(0); }, blueprint_id);
    return std::move(*header);
}

// A blueprint's rows of each table in rowid order, the lists' order: the
// rowids come from the key's index, and the rows are fetched by them in that
// order, so no copy of every row is sorted.
constexpr std::string_view node_rows_query =
    "SELECT id,kind,name,description,properties_json,x,y,parent_id,spec_json FROM nodes "
    "WHERE rowid IN (SELECT rowid FROM nodes WHERE blueprint_id=?1) ORDER BY rowid";
constexpr std::string_view connection_rows_query =
    "SELECT id,source_id,target_id,kind,label,description FROM connections "
    "WHERE rowid IN (SELECT rowid FROM connections WHERE blueprint_id=?1) ORDER BY rowid";

// Every row is read before any is converted, so a row of the wrong type is a
// storage error whatever the rows before it hold.
std::vector<RawNode> read_node_rows(Storage& storage, std::string_view blueprint_id) {
    return storage.query_all(
        node_rows_query,
        [](const Row& row) {
            return RawNode{row.text(0), row.text(1), row.text(2),          row.text(3),         row.text(4),
                           row.real(5), row.real(6), row.optional_text(7), row.optional_text(8)};
        },
        blueprint_id);
}

std::vector<Connection> read_connections(Storage& storage, std::string_view blueprint_id) {
    auto raw_connections = storage.query_all(
        connection_rows_query,
        [](const Row& row) {
            return RawConnection{row.text(0), row.text(1),          row.text(2),
                                 row.text(3), row.optional_text(4), row.text(5)};
        },
        blueprint_id);
    std::vector<Connection> connections;
    connections.reserve(raw_connections.size());
    for (RawConnection& raw : raw_connections)
        connections.push_back(connection_from_raw(std::move(raw)));
    return connections;
}

// ---- the reply written from the rows ----

// The columns of one row as SQLite holds them until its next step; an
// optional one is absent for NULL.
struct NodeRow {
    std::string_view id, kind, name, description, properties;
    double x = 0, y = 0;
    std::optional<std::string_view> parent_id, spec;
};

struct ConnectionRow {
    std::string_view id, source, target, kind;
    std::optional<std::string_view> label;
    std::string_view description;
};

std::optional<std::string_view> optional_text_view(const Row& row, int column) {
    if (row.is_null(column)) return std::nullopt;
    return row.text_view(column);
}

// A free object column in reply form: as it stands when the writer's own
// form, else read (whose error stands) and written.
void write_object_column(std::string& out, std::string_view text) {
    if (write_object_column_reply(text, out)) return;
    json::write_compact_sorted(out, read_object_text(text));
}

// The row writers below write into a text of their own, never the capped
// reply, so their strings are written with no cap to look up each time.
void write_text(std::string& out, std::string_view text) {
    json::write_string(out, text, SIZE_MAX);
}

// A literal of the source, its length known where it is written.
template <std::size_t N>
void write_literal(std::string& out, const char (&bytes)[N]) {
    out.append(bytes, N - 1);
}

void write_optional_text(std::string& out, const std::optional<std::string_view>& text) {
    if (text) {
        write_text(out, *text);
    } else {
        write_literal(out, "null");
    }
}

// One node row as Codec<Node>::write_sorted writes the node it reads as,
// checked in the order node_from_raw checks it.
void write_node_reply(std::string& out, const NodeRow& row) {
    const NodeKind kind = stored_node_kind(row.kind);
    write_literal(out, "{\"description\":");
    write_text(out, row.description);
    write_literal(out, ",\"id\":");
    write_text(out, row.id);
    write_literal(out, ",\"kind\":");
    write_text(out, kind_name(kind));
    write_literal(out, ",\"name\":");
    write_text(out, row.name);
    write_literal(out, ",\"parent_id\":");
    write_optional_text(out, row.parent_id);
    // Codec<Position>::write_sorted's members.
    write_literal(out, ",\"position\":{\"x\":");
    json::write_real(out, row.x);
    write_literal(out, ",\"y\":");
    json::write_real(out, row.y);
    write_literal(out, "},\"properties\":");
    write_object_column(out, row.properties);
    write_literal(out, ",\"spec\":");
    if (!row.spec) {
        write_literal(out, "null");
    } else if (!write_spec_column_reply(*row.spec, out)) {
        json::write_sorted(out, read_spec_column_text(*row.spec));
    }
    out.push_back('}');
}

// Every row of `sql` for the blueprint written by `write_row` as it is
// stepped, comma-separated, with no copy of its texts. Each row's columns are
// all taken (their types checked) first; once a row fails to write, the rest
// are only taken, and that failure is returned for the caller to raise. So a
// row of the wrong type is a storage error whatever the rows before it hold,
// as when every row is read before any is converted. The row functions are
// template arguments, so that they are called directly.
template <class RowType, RowType (*read_row)(const Row&), void (*write_row)(std::string&, const RowType&)>
std::exception_ptr write_rows_reply(std::string& out, Storage& storage, std::string_view sql,
                                    std::string_view blueprint_id) {
    std::exception_ptr failed;
    SqlStatement query = storage.prepare_cached(sql);
    query.bind_all(blueprint_id);
    bool first = true;
    while (query.step()) {
        const RowType row = read_row(query.row());
        if (failed) continue;
        if (!first) out.push_back(',');
        first = false;
        try {
            write_row(out, row);
        } catch (...) {
            failed = std::current_exception();
        }
    }
    return failed;
}

NodeRow read_node_row(const Row& row) {
    // Braced, so the columns are taken (and their types checked) in order.
    return NodeRow{row.text_view(0), row.text_view(1),           row.text_view(2),
                   row.text_view(3), row.text_view(4),           row.real(5),
                   row.real(6),      optional_text_view(row, 7), optional_text_view(row, 8)};
}

ConnectionRow read_connection_row(const Row& row) {
    return ConnectionRow{row.text_view(0), row.text_view(1),           row.text_view(2),
                         row.text_view(3), optional_text_view(row, 4), row.text_view(5)};
}

// One connection row as Codec<Connection>::write_sorted writes the connection
// it reads as, checked in the order connection_from_raw checks it.
void write_connection_reply(std::string& out, const ConnectionRow& row) {
    const ConnectionKind kind = stored_connection_kind(row.kind);
    write_literal(out, "{\"description\":");
    write_text(out, row.description);
    write_literal(out, ",\"id\":");
    write_text(out, row.id);
    write_literal(out, ",\"kind\":");
    write_text(out, kind_name(kind));
    write_literal(out, ",\"label\":");
    write_optional_text(out, row.label);
    write_literal(out, ",\"source\":");
    write_text(out, row.source);
    write_literal(out, ",\"target\":");
    write_text(out, row.target);
    out.push_back('}');
}

// The node rows in reply form, comma-separated; the failure to raise, if any.
std::exception_ptr write_node_rows_reply(std::string& nodes, Storage& storage,
                                         std::string_view blueprint_id) {
    return write_rows_reply<NodeRow, read_node_row, write_node_reply>(nodes, storage, node_rows_query,
                                                                      blueprint_id);
}

// The connection list in reply form; every failure, a row of the wrong type
// included, is returned rather than raised, since the nodes' come first.
std::exception_ptr write_connection_rows_reply(std::string& out, Storage& storage,
                                               std::string_view blueprint_id) {
    std::exception_ptr failed;
    out.push_back('[');
    try {
        failed = write_rows_reply<ConnectionRow, read_connection_row, write_connection_reply>(
            out, storage, connection_rows_query, blueprint_id);
    } catch (...) {
        failed = std::current_exception();
    }
    out.push_back(']');
    return failed;
}

}  // namespace

namespace {

// The stored header and metadata alone: what a save keeps of the blueprint it
// replaces the graph of.
Blueprint load_blueprint_header(Storage& storage, std::string_view blueprint_id) {
    std::string metadata;
    Blueprint blueprint = read_header_rows(storage, blueprint_id, metadata);
    blueprint.metadata = read_object_text(metadata);
    return blueprint;
}

}  // namespace

Blueprint load_blueprint(Storage& storage, std::string_view blueprint_id) {
    // The header, the nodes and the connections of one revision, whatever
    // another connection saves meanwhile.
    const ReadSnapshot snapshot(storage);
    Blueprint blueprint = load_blueprint_header(storage, blueprint_id);

    auto raw_nodes = read_node_rows(storage, blueprint_id);
    blueprint.nodes.reserve(raw_nodes.size());
    for (RawNode& raw : raw_nodes)
        blueprint.nodes.push_back(node_from_raw(std::move(raw)));
    blueprint.connections = read_connections(storage, blueprint_id);
    return blueprint;
}

void write_stored_blueprint_reply(Storage& storage, std::string_view blueprint_id, std::string& out) {
    // As load_blueprint: one revision's rows, in one read transaction.
    const ReadSnapshot snapshot(storage);
    std::string metadata;
    const Blueprint header = read_header_rows(storage, blueprint_id, metadata);
    std::string metadata_reply;
    write_object_column(metadata_reply, metadata);
    // The connections lead the reply, so they are written first, but any
    // failure of theirs is raised only after the nodes': the order in which
    // the full reading meets them.
    std::string connections;
    const std::exception_ptr connections_failed =
        write_connection_rows_reply(connections, storage, blueprint_id);
    // The node list is written into a buffer kept from the get before, so a
    // list of thousands of rows is not copied each time it outgrows its room;
    // one past the size worth keeping is let go.
    thread_local std::string nodes;
    constexpr std::size_t nodes_kept = std::size_t{16} << 20;
    const struct Release {
        ~Release() {
            if (nodes.capacity() > nodes_kept) std::string().swap(nodes);
        }
    } release;
    nodes.clear();
    if (const std::exception_ptr failed = write_node_rows_reply(nodes, storage, blueprint_id))
        std::rethrow_exception(failed);
    if (connections_failed) std::rethrow_exception(connections_failed);

    // The members of Codec<Blueprint>::write_sorted, in its key order.
    out.reserve(out.size() + 256 + header.id.size() + header.project_id.size() + header.name.size() +
                header.description.size() + metadata_reply.size() + nodes.size() + connections.size());
    out += "{\"connections\":";
    out += connections;
    out += ",\"created_at\":";
    json::write_sorted(out, header.created_at);
    out += ",\"description\":";
    json::write_string(out, header.description);
    out += ",\"id\":";
    json::write_string(out, header.id);
    out += ",\"metadata\":";
    out += metadata_reply;
    out += ",\"name\":";
    json::write_string(out, header.name);
    out += ",\"nodes\":[";
    out += nodes;
    out += "],\"project_id\":";
    json::write_string(out, header.project_id);
    out += ",\"revision\":";
    json::write_sorted(out, header.revision);
    out += ",\"schema_version\":";
    json::write_sorted(out, header.schema_version);
    out += ",\"updated_at\":";
    json::write_sorted(out, header.updated_at);
    out.push_back('}');
}

namespace {

std::optional<std::string_view> optional_view(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// The most the row writers can add to `saved`'s reply beside `metadata`: every
// string escaped at six bytes a byte, every stored text twice over, and room
// for the keys and numbers around them. The writers below pass no cap, so they
// are used only where the reply cannot reach it.
std::size_t saved_reply_bound(const SavedRevision& saved, std::string_view metadata) {
    const Blueprint& blueprint = saved.blueprint;
    std::size_t size = 1024 + 2 * metadata.size() +
                       6 * (blueprint.id.size() + blueprint.project_id.size() + blueprint.name.size() +
                            blueprint.description.size());
    for (std::size_t i = 0; i < blueprint.nodes.size(); ++i) {
        const Node& node = blueprint.nodes[i];
        size += 256 + 6 * (node.id.size() + node.name.size() + node.description.size() +
                           (node.parent_id ? node.parent_id->size() : 0) + saved.properties_texts[i].size());
        if (saved.spec_texts[i]) size += 2 * saved.spec_texts[i]->size();
    }
    for (const Connection& connection : blueprint.connections)
        size += 128 + 6 * (connection.id.size() + connection.source.size() + connection.target.size() +
                           connection.description.size() + (connection.label ? connection.label->size() : 0));
    return size;
}

}  // namespace

void write_saved_blueprint_reply(std::string& out, const SavedRevision& saved) {
    const Blueprint& blueprint = saved.blueprint;
    const std::size_t nodes = blueprint.nodes.size();
    if (saved.spec_texts.size() != nodes || saved.properties_texts.size() != nodes) {
        write_blueprint_value(out, blueprint);
        return;
    }
    const std::string metadata = write_object_text(blueprint.metadata);
    const std::size_t bound = saved_reply_bound(saved, metadata);
    const std::size_t room = json::output_room(out);
    // Near the cap the record writer stops where it always has.
    if (bound > room - std::min(room, out.size())) {
        write_blueprint_value(out, blueprint);
        return;
    }
    out.reserve(out.size() + bound);
    serialization_guard([&] {
        // The members of Codec<Blueprint>::write_sorted, in its key order, as
        // write_stored_blueprint_reply writes them.
        write_literal(out, "{\"connections\":[");
        bool first = true;
        for (const Connection& connection : blueprint.connections) {
            if (!first) out.push_back(',');
            first = false;
            write_connection_reply(
                out,
                ConnectionRow{connection.id, connection.source, connection.target, kind_name(connection.kind),
                              optional_view(connection.label), connection.description});
        }
        write_literal(out, "],\"created_at\":");
        json::write_sorted(out, blueprint.created_at);
        write_literal(out, ",\"description\":");
        write_text(out, blueprint.description);
        write_literal(out, ",\"id\":");
        write_text(out, blueprint.id);
        write_literal(out, ",\"metadata\":");
        write_object_column(out, metadata);
        write_literal(out, ",\"name\":");
        write_text(out, blueprint.name);
        write_literal(out, ",\"nodes\":[");
        for (std::size_t i = 0; i < nodes; ++i) {
            const Node& node = blueprint.nodes[i];
            if (i > 0) out.push_back(',');
            write_node_reply(out, NodeRow{node.id, kind_name(node.kind), node.name, node.description,
                                          saved.properties_texts[i], node.position.x, node.position.y,
                                          optional_view(node.parent_id), optional_view(saved.spec_texts[i])});
        }
        write_literal(out, "],\"project_id\":");
        write_text(out, blueprint.project_id);
        write_literal(out, ",\"revision\":");
        json::write_sorted(out, blueprint.revision);
        write_literal(out, ",\"schema_version\":");
        json::write_sorted(out, blueprint.schema_version);
        write_literal(out, ",\"updated_at\":");
        json::write_sorted(out, blueprint.updated_at);
        out.push_back('}');
    });
}

void replace_blueprint_graph(Storage& storage, std::string_view blueprint_id, const std::vector<Node>& nodes,
                             const std::vector<Connection>& connections) {
    const SpecTexts spec_texts = serialization_guard([&] { return write_node_spec_texts(nodes); });
    replace_blueprint_graph(storage, blueprint_id, nodes, spec_texts, connections);
}

std::vector<std::string> write_node_properties_texts(const std::vector<Node>& nodes) {
    std::vector<std::string> texts;
    texts.reserve(nodes.size());
    for (const Node& node : nodes)
        texts.push_back(write_object_text(node.properties));
    return texts;
}

void replace_blueprint_graph(Storage& storage, std::string_view blueprint_id, const std::vector<Node>& nodes,
                             const SpecTexts& spec_texts, const std::vector<Connection>& connections) {
    if (spec_texts.size() != nodes.size()) throw CoreError::internal("one spec text per node");
    replace_blueprint_graph(storage, blueprint_id, nodes, spec_texts, write_node_properties_texts(nodes),
                            connections);
}

namespace {

// The statements over one table's rows of a blueprint (?1). `select` reads
// the columns the table's loader reads, in its order, and then the rowid, in
// rowid order; `update` writes the columns of the row ?1 from ?2 on; `drop`
// deletes the rows from the rowid ?2 on; `insert` writes a row whose id is ?1
// and blueprint ?2, its columns from ?3 on in `update`'s order.
struct RowStatements {
    std::string_view select;
    int rowid_column;
    std::string_view update;
    std::string_view drop;
    std::string_view insert;
};

constexpr RowStatements node_row_statements{
    "SELECT id,kind,name,description,properties_json,x,y,parent_id,spec_json,rowid FROM nodes "
    "WHERE rowid IN (SELECT rowid FROM nodes WHERE blueprint_id=?1) ORDER BY rowid",
    9,
    "UPDATE nodes SET kind=?2,name=?3,description=?4,properties_json=?5,x=?6,y=?7,parent_id=?8,"
    "spec_json=?9 WHERE rowid=?1",
    "DELETE FROM nodes WHERE blueprint_id=?1 AND rowid>=?2",
    "INSERT INTO nodes(id,blueprint_id,kind,name,description,properties_json,x,y,parent_id,spec_json) "
    "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)"};

constexpr RowStatements connection_row_statements{
    "SELECT id,source_id,target_id,kind,label,description,rowid FROM connections "
    "WHERE rowid IN (SELECT rowid FROM connections WHERE blueprint_id=?1) ORDER BY rowid",
    6, "UPDATE connections SET source_id=?2,target_id=?3,kind=?4,label=?5,description=?6 WHERE rowid=?1",
    "DELETE FROM connections WHERE blueprint_id=?1 AND rowid>=?2",
    "INSERT INTO connections(id,blueprint_id,source_id,target_id,kind,label,description) "
    "VALUES(?1,?2,?3,?4,?5,?6,?7)"};

// What a write keeps, rewrites and drops of one table's stored rows.
struct RowPlan {
    std::vector<std::pair<std::int64_t, std::size_t>> rewritten;  // rowid, list position
    std::size_t kept = 0;
    std::optional<std::int64_t> dropped_from;
};

// Walks a blueprint's rows of one table in rowid order (the list's order)
// beside `items`: as long as the ids agree, a row stays where it is and is
// rewritten only if a column differs; from the first row whose id does not,
// every stored row goes and the rest of the list is inserted, after the kept
// rows in rowid order. A save that moves one node writes one row, and the
// rows end up as a delete of all and an insert of the list would leave them,
// rowids aside.
// Every row is also read as the loader reads it, since a write over rows that
// no longer load fails as the load would: `examine(row, item, i, failed)`
// takes the row's columns at once (a column of the wrong type fails here,
// whatever the rows before it hold), keeps the first row that does not
// convert in `failed`, raised once all rows are read, and tells whether the
// row holds item i unchanged; `item` is null for a row that goes.
template <class Item, class Examine>
RowPlan plan_rows(Storage& storage, const RowStatements& sql, std::string_view blueprint_id,
                  const std::vector<Item>& items, const Examine& examine) {
    RowPlan plan;
    std::exception_ptr unreadable;
    {
        SqlStatement query = storage.prepare_cached(sql.select);
        query.bind_all(blueprint_id);
        while (query.step()) {
            const Row row = query.row();
            const Item* item = nullptr;
            if (!plan.dropped_from) {
                if (plan.kept < items.size() && row.holds_text(0, items[plan.kept].id)) {
                    item = &items[plan.kept];
                } else {
                    // Every later row has a higher rowid and goes with this one.
                    plan.dropped_from = row.int64(sql.rowid_column);
                }
            }
            const bool same = examine(row, item, plan.kept, unreadable);
            if (item == nullptr) continue;
            if (!same) plan.rewritten.emplace_back(row.int64(sql.rowid_column), plan.kept);
            ++plan.kept;
        }
    }
    if (unreadable) std::rethrow_exception(unreadable);
    return plan;
}

// Writes what `plan` found to differ. `bind(statement, i, head...)` binds
// `head` and then item i's columns.
template <class Item, class Bind>
void write_planned_rows(Storage& storage, const RowStatements& sql, std::string_view blueprint_id,
                        const std::vector<Item>& items, const RowPlan& plan, const Bind& bind) {
    // One prepare for each statement over the whole list: a save of thousands
    // of nodes must not pay one per row. Ids never change in place, so a list
    // with one id twice fails at its insert as it always has.
    if (!plan.rewritten.empty()) {
        SqlStatement update(storage.handle(), sql.update);
        for (const auto& [rowid, i] : plan.rewritten) {
            bind(update, i, rowid);
            update.run();
            update.reset();
        }
    }
    if (plan.dropped_from) storage.execute(sql.drop, blueprint_id, *plan.dropped_from);
    if (plan.kept < items.size()) {
        SqlStatement insert(storage.handle(), sql.insert);
        for (std::size_t i = plan.kept; i < items.size(); ++i) {
            bind(insert, i, SqlStatement::Borrowed{items[i].id}, SqlStatement::Borrowed{blueprint_id});
            insert.run();
            insert.reset();
        }
    }
}

// A stored column as the loader reads it: the writer's own form reads back,
// any other is read the full way, whose error is the loader's.
void check_object_column(std::string_view text) {
    if (!object_column_in_writer_form(text)) read_object_text(text);
}

void check_spec_column(std::string_view text) {
    if (!spec_column_in_writer_form(text)) static_cast<void>(read_spec_column_text(text));
}

// Runs `check`, keeping its failure in `failed` unless one is kept already.
template <class Check>
void keep_first_failure(std::exception_ptr& failed, const Check& check) {
    if (failed) return;
    try {
        check();
    } catch (...) {
        failed = std::current_exception();
    }
}

// A node row beside the node that takes its place, whose columns are written
// from the texts given. A column that holds the node's own text is the
// writer's and loads; any other is converted as node_from_raw converts it.
struct NodeRowExamine {
    const SpecTexts& spec_texts;
    const std::vector<std::string>& properties_texts;

    bool operator()(const Row& row, const Node* node, std::size_t i, std::exception_ptr& failed) const {
        const NodeRow stored = read_node_row(row);
        const bool same_kind = node != nullptr && stored.kind == kind_name(node->kind);
        const bool same_properties = node != nullptr && stored.properties == properties_texts[i];
        const bool same_spec = node != nullptr && stored.spec == optional_view(spec_texts[i]);
        keep_first_failure(failed, [&] {
            if (!same_kind) stored_node_kind(stored.kind);
            if (!same_properties) check_object_column(stored.properties);
            if (!same_spec && stored.spec) check_spec_column(*stored.spec);
        });
        return node != nullptr && same_kind && same_properties && same_spec && stored.name == node->name &&
               stored.description == node->description && row.holds_real(5, node->position.x) &&
               row.holds_real(6, node->position.y) && stored.parent_id == optional_view(node->parent_id);
    }
};

struct ConnectionRowExamine {
    bool operator()(const Row& row, const Connection* connection, std::size_t,
                    std::exception_ptr& failed) const {
        const ConnectionRow stored = read_connection_row(row);
        const bool same_kind = connection != nullptr && stored.kind == kind_name(connection->kind);
        keep_first_failure(failed, [&] {
            if (!same_kind) stored_connection_kind(stored.kind);
        });
        return same_kind && stored.source == connection->source && stored.target == connection->target &&
               stored.label == optional_view(connection->label) &&
               stored.description == connection->description;
    }
};

// The stored graph read as a load reads it, with nothing built: the error of
// its first row that does not load, in the loader's order, or nothing.
void check_stored_graph(Storage& storage, std::string_view blueprint_id) {
    const SpecTexts no_specs;
    const std::vector<std::string> no_properties;
    plan_rows(storage, node_row_statements, blueprint_id, std::vector<Node>{},
              NodeRowExamine{no_specs, no_properties});
    plan_rows(storage, connection_row_statements, blueprint_id, std::vector<Connection>{},
              ConnectionRowExamine{});
}

}  // namespace

void replace_blueprint_graph(Storage& storage, std::string_view blueprint_id, const std::vector<Node>& nodes,
                             const SpecTexts& spec_texts, const std::vector<std::string>& properties_texts,
                             const std::vector<Connection>& connections) {
    if (spec_texts.size() != nodes.size()) throw CoreError::internal("one spec text per node");
    if (properties_texts.size() != nodes.size()) throw CoreError::internal("one properties text per node");
    using Borrowed = SqlStatement::Borrowed;
    const auto borrowed = [](const std::optional<std::string>& text) {
        return text ? std::optional<Borrowed>(Borrowed{*text}) : std::nullopt;
    };

    // Both tables are read before either is written, so rows that do not
    // load leave nothing written.
    const RowPlan node_plan = plan_rows(storage, node_row_statements, blueprint_id, nodes,
                                        NodeRowExamine{spec_texts, properties_texts});
    const RowPlan connection_plan =
        plan_rows(storage, connection_row_statements, blueprint_id, connections, ConnectionRowExamine{});

    // Every text bound below outlives its row's run. Every node row goes in
    // before the first connection row.
    write_planned_rows(storage, node_row_statements, blueprint_id, nodes, node_plan,
                       [&](SqlStatement& statement, std::size_t i, const auto&... head) {
                           const Node& node = nodes[i];
                           statement.bind_all(head..., Borrowed{kind_name(node.kind)}, Borrowed{node.name},
                                              Borrowed{node.description}, Borrowed{properties_texts[i]},
                                              node.position.x, node.position.y, borrowed(node.parent_id),
                                              borrowed(spec_texts[i]));
                       });
    write_planned_rows(storage, connection_row_statements, blueprint_id, connections, connection_plan,
                       [&](SqlStatement& statement, std::size_t i, const auto&... head) {
                           const Connection& connection = connections[i];
                           statement.bind_all(head..., Borrowed{connection.source},
                                              Borrowed{connection.target},
                                              Borrowed{kind_name(connection.kind)},
                                              borrowed(connection.label), Borrowed{connection.description});
                       });
}

// ---- revisions and lists ----

Blueprint load_blueprint_version(Storage& storage, std::string_view blueprint_id, std::int64_t revision) {
    auto document = storage.query_optional(
        "SELECT document_json FROM blueprint_revisions WHERE blueprint_id=?1 AND revision=?2",
        [](const Row& row) { return row.text(0); }, blueprint_id, revision);
    if (!document) throw CoreError::not_found("Revision not found");
    return serialization_guard([&] { return read_blueprint_snapshot(*document); });
}

std::vector<BlueprintVersion> list_blueprint_versions(Storage& storage, std::string_view blueprint_id) {
    // The list ends at the revision that was loaded.
    const ReadSnapshot snapshot(storage);
    // Only proves that the current blueprint exists and reads.
    load_blueprint(storage, blueprint_id);
    return storage.query_all(
        "SELECT revision,created_at,summary FROM blueprint_revisions WHERE blueprint_id=?1 ORDER BY revision "
        "DESC",
        [](const Row& row) {
            return BlueprintVersion{row.int64(0), row.int64(1), row.text(2)};
        },
        blueprint_id);
}

// ---- create, save, delete ----

namespace {

void require_valid_graph(const Blueprint& blueprint) {
    ValidationReport report = validate_blueprint(blueprint.nodes, blueprint.connections);
    if (!report.errors.empty()) throw CoreError::validation_failed(std::move(report.errors));
}

void insert_revision_row(Storage& storage, const Blueprint& blueprint, const SpecTexts& spec_texts,
                         const std::vector<std::string>& properties_texts, std::string_view summary) {
    const std::string document = serialization_guard(
        [&] { return write_blueprint_document(blueprint, spec_texts, properties_texts); });
    storage.execute(
        "INSERT INTO blueprint_revisions(blueprint_id,revision,document_json,summary,created_at) "
        "VALUES(?1,?2,?3,?4,?5)",
        // The copy outlives the statement's run, so SQLite need not copy it again.
        blueprint.id, blueprint.revision, SqlStatement::Borrowed{document}, summary, blueprint.updated_at);
}

}  // namespace

void insert_blueprint(Storage& storage, const Blueprint& blueprint, std::string_view summary) {
    const std::string metadata = write_object_text(blueprint.metadata);
    storage.execute(
        "INSERT INTO "
        "blueprints(id,project_id,name,description,schema_version,revision,metadata_json,created_at,"
        "updated_at) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)",
        blueprint.id, blueprint.project_id, blueprint.name, blueprint.description, blueprint.schema_version,
        blueprint.revision, metadata, blueprint.created_at, blueprint.updated_at);
    // Counted once the row is written: the write lock is held then, so no
    // other connection's blueprint slips in between, and a refusal rolls the
    // caller's transaction back.
    const std::int64_t held = storage.query_row(
        "SELECT COUNT(*) FROM blueprints WHERE project_id=?1", [](const Row& row) { return row.int64(0); },
        blueprint.project_id);
    if (held > kMaxProjectBlueprints) {
        throw CoreError::invalid_argument("A project holds at most " + std::to_string(kMaxProjectBlueprints) +
                                          " blueprints");
    }
    const SpecTexts spec_texts = serialization_guard([&] { return write_node_spec_texts(blueprint.nodes); });
    const std::vector<std::string> properties_texts = write_node_properties_texts(blueprint.nodes);
    replace_blueprint_graph(storage, blueprint.id, blueprint.nodes, spec_texts, properties_texts,
                            blueprint.connections);
    insert_revision_row(storage, blueprint, spec_texts, properties_texts, summary);
    record_history(storage, blueprint.project_id, blueprint.id, blueprint.revision, "blueprint.create",
                   summary);
}

void store_new_blueprint(Storage& storage, WriteLock& lock, Blueprint& blueprint, std::string_view summary) {
    blueprint.schema_version = 1;
    blueprint.revision = 1;
    require_valid_graph(blueprint);

    Transaction transaction(storage);
    insert_blueprint(storage, blueprint, summary);
    transaction.commit();
    lock.release();
}

Blueprint create_blueprint(Storage& storage, std::string_view project_id, std::string_view name,
                           std::string_view description, const std::optional<Document>& document) {
    WriteLock lock(storage);
    load_project(storage, project_id);
    if (is_blank_text(name)) throw CoreError::invalid_argument("The Blueprint name cannot be empty");

    Blueprint blueprint;
    if (document) {
        blueprint.nodes = document->nodes;
        blueprint.connections = document->connections;
        if (document->metadata) blueprint.metadata = *document->metadata;
    }
    blueprint.created_at = now_millis();
    blueprint.updated_at = blueprint.created_at;
    blueprint.id = new_id();
    blueprint.project_id = std::string(project_id);
    blueprint.name = std::string(name);
    blueprint.description = std::string(description);
    store_new_blueprint(storage, lock, blueprint, "Blueprint created");
    return blueprint;
}

SavedRevision save_blueprint_revision(Storage& storage, std::string_view blueprint_id, Document document,
                                      std::string_view summary, bool force) {
    WriteLock lock(storage);
    // The stored graph is replaced whole, so only the header is read as a
    // blueprint: the graph's rows are compared, column by column, with the
    // new ones as they are written, and a row that does not load fails the
    // save there with the loader's error.
    SavedRevision saved{load_blueprint_header(storage, blueprint_id), {}, {}, {}, {}};
    Blueprint& blueprint = saved.blueprint;
    if (document.name) blueprint.name = std::move(*document.name);
    if (document.description) blueprint.description = std::move(*document.description);
    blueprint.nodes = std::move(document.nodes);
    blueprint.connections = std::move(document.connections);
    if (document.metadata) blueprint.metadata = std::move(*document.metadata);

    ValidationReport report = validate_blueprint(blueprint.nodes, blueprint.connections);
    if (!force && !report.errors.empty()) {
        // The stored blueprint is loaded before the new one is validated.
        check_stored_graph(storage, blueprint.id);
        throw CoreError::validation_failed(std::move(report.errors));
    }
    saved.errors = std::move(report.errors);
    saved.warnings = std::move(report.warnings);

    blueprint.revision += 1;
    blueprint.updated_at = now_millis();
    const std::string_view chosen = is_blank_text(summary) ? std::string_view("Saved") : summary;

    // Nothing is written under the lock before these writes.
    Transaction transaction(storage, lock);
    const std::string metadata = write_object_text(blueprint.metadata);
    storage.execute(
        "UPDATE blueprints SET name=?2,description=?3,revision=?4,metadata_json=?5,updated_at=?6 WHERE id=?1",
        blueprint.id, blueprint.name, blueprint.description, blueprint.revision, metadata,
        blueprint.updated_at);
    saved.spec_texts = serialization_guard([&] { return write_node_spec_texts(blueprint.nodes); });
    saved.properties_texts = write_node_properties_texts(blueprint.nodes);
    replace_blueprint_graph(storage, blueprint.id, blueprint.nodes, saved.spec_texts, saved.properties_texts,
                            blueprint.connections);
    insert_revision_row(storage, blueprint, saved.spec_texts, saved.properties_texts, chosen);
    record_history(storage, blueprint.project_id, blueprint.id, blueprint.revision, "blueprint.save", chosen);
    transaction.commit();
    lock.release();
    return saved;
}

SavedRevision save_loaded_revision(Storage& storage, Blueprint blueprint, std::string_view summary,
                                   bool force) {
    Document document;
    document.nodes = std::move(blueprint.nodes);
    document.connections = std::move(blueprint.connections);
    document.metadata = std::move(blueprint.metadata);
    return save_blueprint_revision(storage, blueprint.id, std::move(document), summary, force);
}

Blueprint save_blueprint(Storage& storage, std::string_view blueprint_id, Document document,
                         std::string_view summary) {
    return std::move(
        save_blueprint_revision(storage, blueprint_id, std::move(document), summary, false).blueprint);
}

void delete_blueprint(Storage& storage, std::string_view blueprint_id) {
    WriteLock lock(storage);
    const Blueprint blueprint = load_blueprint(storage, blueprint_id);

    Transaction transaction(storage);
    storage.execute("DELETE FROM blueprints WHERE id=?1", blueprint.id);
    record_history(storage, blueprint.project_id, blueprint.id, std::nullopt, "blueprint.delete",
                   "Blueprint \"" + blueprint.name + "\" deleted");
    transaction.commit();
    lock.release();
}

}  // namespace vx
