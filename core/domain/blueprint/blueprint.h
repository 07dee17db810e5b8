// The blueprint graph records (blueprint, payload document, node, connection,
// position), their JSON forms and structural validation.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "domain/blueprint/spec.h"
#include "domain/common/error.h"
#include "json/json.h"
#include "json/object.h"
#include "json/record.h"
#include "json/text_reader.h"

namespace vx {

// Declaration order is the order of the unknown-kind message.
enum class NodeKind {
    Application,
    System,
    Subsystem,
    Module,
    Component,
    Screen,
    Process,
    Operation,
    Decision,
    Input,
    Output,
    Data,
};

enum class ConnectionKind { Flow, DataFlow, Dependency };

struct Position {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Position&) const = default;
};

struct Node {
    std::string id;
    NodeKind kind = NodeKind::Application;
    std::string name;
    std::string description;
    json::Value properties = json::Value::object();
    Position position;
    std::optional<std::string> parent_id;
    std::optional<ComponentSpec> spec;
    bool operator==(const Node&) const = default;
};

struct Connection {
    std::string id;
    std::string source;
    std::string target;
    ConnectionKind kind = ConnectionKind::Flow;
    // No label and the empty label are different values.
    std::optional<std::string> label;
    std::string description;
    bool operator==(const Connection&) const = default;
};

struct Blueprint {
    std::string id;
    std::string project_id;
    std::string name;
    std::string description;
    std::int64_t schema_version = 1;
    std::int64_t revision = 1;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
    std::vector<Node> nodes;
    std::vector<Connection> connections;
    json::Value metadata = json::Value::object();
    bool operator==(const Blueprint&) const = default;
};

// The first node with the id, or null; as const as the blueprint.
template <class B>
requires std::same_as<std::remove_const_t<B>, Blueprint>
auto find_node(B& blueprint, std::string_view id) noexcept -> decltype(blueprint.nodes.data()) {
    for (auto& node : blueprint.nodes) {
        if (node.id == id) return &node;
    }
    return nullptr;
}

// The error of an id that names no node of the blueprint.
CoreError node_not_found(std::string_view id);

// The editable part of a blueprint sent as the payload member "document". An
// absent name, description or metadata keeps the stored one; the lists always
// replace the stored ones whole.
struct Document {
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::vector<Node> nodes;
    std::vector<Connection> connections;
    std::optional<json::Value> metadata;
    bool operator==(const Document&) const = default;
};

struct ValidationReport {
    std::vector<ValidationIssue> errors;
    std::vector<ValidationIssue> warnings;
};

// Structural checks of a graph, in a fixed pass order; never fails.
ValidationReport validate_blueprint(const std::vector<Node>& nodes,
                                    const std::vector<Connection>& connections);

// Readers throw json::DecodeError with the reader's message; the text readers
// end it with the position. Callers wrap it in their own error.
Blueprint read_blueprint_value(const json::Value& value);
// One blueprint at the reader's position.
Blueprint read_blueprint_text(json::TextReader& reader);
// A whole revision snapshot: one blueprint with only blanks around it.
Blueprint read_blueprint_snapshot(std::string_view text);
Document read_blueprint_document_value(const json::Value& value);

// Reply form: eleven members, sorted by key.
json::Value blueprint_to_value(const Blueprint& blueprint);
json::Value blueprint_reply_to_value(const Blueprint& blueprint);
// The reply form as text, without the value: the bytes of
// write_compact_sorted(blueprint_to_value(blueprint)).
void write_blueprint_reply(std::string& out, const Blueprint& blueprint);
// The stored revision snapshot: compact, members in declaration order.
std::string write_blueprint_document(const Blueprint& blueprint);
// Each node's spec as stored text (write_component_spec), none for a node
// without one; a save writes them once for the node rows and the snapshot.
using SpecTexts = std::vector<std::optional<std::string>>;
SpecTexts write_node_spec_texts(const std::vector<Node>& nodes);
// The same snapshot with the nodes' spec texts already written.
std::string write_blueprint_document(const Blueprint& blueprint, const SpecTexts& spec_texts);
// The same again with each node's properties text too (write_compact_sorted of
// its properties), as a save writes them once for the rows, the snapshot and
// its reply.
std::string write_blueprint_document(const Blueprint& blueprint, const SpecTexts& spec_texts,
                                     const std::vector<std::string>& properties_texts);

Node read_node_value(const json::Value& value);
std::vector<Node> read_node_text(json::TextReader& reader);
NodeKind read_node_kind(const json::Value& value);
Position read_position_value(const json::Value& value);
Position read_position_text(json::TextReader& reader);
json::Value node_to_value(const Node& node);
json::Value node_kind_to_value(NodeKind kind);
// Adds "position" ({"x","y"}) to a node object under construction.
void position_to_value(json::Value& node, const Position& position);

Connection read_connection_value(const json::Value& value);
ConnectionKind read_connection_kind(const json::Value& value);
std::vector<Connection> read_connection_text(json::TextReader& reader);
ConnectionKind read_connection_kind_text(json::TextReader& reader);
json::Value connection_to_value(const Connection& connection);
json::Value connection_kind_to_value(ConnectionKind kind);

// {"error_count", "errors", "warning_count", "warnings"}: the whole reply of
// blueprint.validate. The lists hold the first issues (listed_issues_to_value),
// the counts all of them.
json::Value validation_report_to_value(const ValidationReport& report);

}  // namespace vx

namespace vx::json {

template <>
struct Enum<NodeKind> {
    static constexpr std::array<EnumName<NodeKind>, 12> names = {{
        {"application", NodeKind::Application},
        {"system", NodeKind::System},
        {"subsystem", NodeKind::Subsystem},
        {"module", NodeKind::Module},
        {"component", NodeKind::Component},
        {"screen", NodeKind::Screen},
        {"process", NodeKind::Process},
        {"operation", NodeKind::Operation},
        {"decision", NodeKind::Decision},
        {"input", NodeKind::Input},
        {"output", NodeKind::Output},
        {"data", NodeKind::Data},
    }};
};

template <>
struct Enum<ConnectionKind> {
    static constexpr std::array<EnumName<ConnectionKind>, 3> names = {{
        {"flow", ConnectionKind::Flow},
        {"data_flow", ConnectionKind::DataFlow},
        {"dependency", ConnectionKind::Dependency},
    }};
};

template <>
struct Record<Position> {
    static constexpr std::string_view name = "Position";
    static constexpr auto fields = std::tuple{required("x", &Position::x), required("y", &Position::y)};
};

template <>
struct Record<Node> {
    static constexpr std::string_view name = "Node";
    static constexpr auto fields = std::tuple{
        required("id", &Node::id),
        required("kind", &Node::kind),
        required("name", &Node::name),
        defaulted("description", &Node::description),
        defaulted<ObjectCodec>("properties", &Node::properties),
        required("position", &Node::position),
        defaulted("parent_id", &Node::parent_id),
        defaulted("spec", &Node::spec),
    };
};

template <>
struct Record<Connection> {
    static constexpr std::string_view name = "Connection";
    static constexpr auto fields = std::tuple{
        required("id", &Connection::id),         required("source", &Connection::source),
        required("target", &Connection::target), required("kind", &Connection::kind),
        defaulted("label", &Connection::label),  defaulted("description", &Connection::description),
    };
};

template <>
struct Record<Blueprint> {
    static constexpr std::string_view name = "Blueprint";
    static constexpr auto fields = std::tuple{
        required("id", &Blueprint::id),
        defaulted("project_id", &Blueprint::project_id),
        required("name", &Blueprint::name),
        defaulted("description", &Blueprint::description),
        required("schema_version", &Blueprint::schema_version),
        required("revision", &Blueprint::revision),
        required("created_at", &Blueprint::created_at),
        required("updated_at", &Blueprint::updated_at),
        defaulted("nodes", &Blueprint::nodes),
        defaulted("connections", &Blueprint::connections),
        defaulted<ObjectCodec>("metadata", &Blueprint::metadata),
    };
};

template <>
struct Record<Document> {
    static constexpr std::string_view name = "Document";
    static constexpr auto fields = std::tuple{
        defaulted("name", &Document::name),
        defaulted("description", &Document::description),
        defaulted("nodes", &Document::nodes),
        defaulted("connections", &Document::connections),
        defaulted<OptionalCodec<ObjectCodec>>("metadata", &Document::metadata),
    };
};

}  // namespace vx::json
