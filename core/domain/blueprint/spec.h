// The component spec a node may carry: its content (ports, variables, program,
// rule lists, texts), its status and an optional pending proposal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/pseudocode/program.h"
#include "json/content.h"
#include "json/json.h"
#include "json/record.h"
#include "json/text_reader.h"

namespace vx {

struct DataPort {
    std::string name;
    std::optional<std::string> data_type;
    std::string description;
    bool operator==(const DataPort&) const = default;
};

struct VariableDecl {
    std::string name;
    std::optional<std::string> data_type;
    std::optional<std::string> initial_value;
    bool operator==(const VariableDecl&) const = default;
};

struct SpecContent {
    std::string objective;
    Program pseudocode;
    std::vector<DataPort> inputs;
    std::vector<DataPort> outputs;
    std::vector<VariableDecl> variables;
    std::vector<std::string> business_rules;
    std::vector<std::string> constraints;
    std::vector<std::string> acceptance_criteria;
    std::string implementation_instructions;
    std::string mini_prompt;
    bool operator==(const SpecContent&) const = default;
};

enum class SpecStatus { Draft, Accepted, Validated };

struct SpecProposal {
    std::string author;
    std::string rationale;
    SpecContent content;
    std::int64_t created_at = 0;
    bool operator==(const SpecProposal&) const = default;
};

// In every JSON form the content members stand at the spec's own top level.
struct ComponentSpec {
    SpecContent content;
    SpecStatus status = SpecStatus::Draft;
    std::optional<SpecProposal> proposal;
    bool operator==(const ComponentSpec&) const = default;
};

// Readers throw json::DecodeError; the text readers position the message.

// A node's "spec" member: null gives none; anything but an object is refused
// with "expected struct ComponentSpec".
std::optional<ComponentSpec> read_component_spec_value(const json::Value& value);
// One spec at the reader's position (null refused).
ComponentSpec read_component_spec_text(json::TextReader& reader);
// A whole `spec_json` column: one spec with only blanks around it.
ComponentSpec read_component_spec_column(std::string_view text);
// The stored text of a spec: compact, members in declaration order.
void write_component_spec(json::TextWriter& writer, const ComponentSpec& spec);
std::string write_component_spec(const ComponentSpec& spec);
// Adds "spec" (null when none) to a node object under construction.
void component_spec_to_value(json::Value& node, const std::optional<ComponentSpec>& spec);
json::Value component_spec_value(const ComponentSpec& spec);
json::Value spec_proposal_to_value(const std::optional<SpecProposal>& proposal);
json::Value spec_status_to_value(SpecStatus status);

SpecContent read_spec_content_value(const json::Value& value);
SpecContent read_spec_content_text(json::TextReader& reader);
// The content members among those a spec reader set aside, in the order met.
SpecContent read_spec_content_members(const std::vector<json::ContentMember>& members);
json::Value spec_content_to_value(const SpecContent& content);
// Adds "variables" to an object under construction.
void variables_to_value(json::Value& object, const std::vector<VariableDecl>& variables);
json::Value data_ports_to_value(const std::vector<DataPort>& ports);

}  // namespace vx

namespace vx::json {

template <>
struct Record<DataPort> {
    static constexpr std::string_view name = "DataPort";
    static constexpr auto fields =
        std::tuple{required("name", &DataPort::name), defaulted("data_type", &DataPort::data_type),
                   defaulted("description", &DataPort::description)};
};

template <>
struct Record<VariableDecl> {
    static constexpr std::string_view name = "VariableDecl";
    static constexpr auto fields =
        std::tuple{required("name", &VariableDecl::name), defaulted("data_type", &VariableDecl::data_type),
                   defaulted("initial_value", &VariableDecl::initial_value)};
};

template <>
struct Record<SpecContent> {
    static constexpr std::string_view name = "SpecContent";
    static constexpr auto fields = std::tuple{
        defaulted("objective", &SpecContent::objective),
        defaulted("pseudocode", &SpecContent::pseudocode),
        defaulted("inputs", &SpecContent::inputs),
        defaulted("outputs", &SpecContent::outputs),
        defaulted("variables", &SpecContent::variables),
        defaulted("business_rules", &SpecContent::business_rules),
        defaulted("constraints", &SpecContent::constraints),
        defaulted("acceptance_criteria", &SpecContent::acceptance_criteria),
        defaulted("implementation_instructions", &SpecContent::implementation_instructions),
        defaulted("mini_prompt", &SpecContent::mini_prompt),
    };
};

template <>
struct Enum<SpecStatus> {
    static constexpr std::array<EnumName<SpecStatus>, 3> names = {{
        {"draft", SpecStatus::Draft},
        {"accepted", SpecStatus::Accepted},
        {"validated", SpecStatus::Validated},
    }};
};

template <>
struct Record<SpecProposal> {
    static constexpr std::string_view name = "SpecProposal";
    static constexpr auto fields = std::tuple{
        required("author", &SpecProposal::author), defaulted("rationale", &SpecProposal::rationale),
        required("content", &SpecProposal::content), required("created_at", &SpecProposal::created_at)};
};

// The spec object holds the content members at its own level beside "status"
// and "proposal"; it has no positional form.
template <>
struct Codec<ComponentSpec> {
    static void read(const ValueSource& src, ComponentSpec& out);
    static void read(const TextSource& src, ComponentSpec& out);
    static void read(const ContentSource& src, ComponentSpec& out);
    static Value to_value(const ComponentSpec& v) { return component_spec_value(v); }
    static void write(TextWriter& w, const ComponentSpec& v) { write_component_spec(w, v); }
    static void write_sorted(std::string& out, const ComponentSpec& v);
};

}  // namespace vx::json
