// Small routines that pick, map or count entries of a record list for the
// function-set checks, the prompt-project rules, evaluation, graph and build
// plan, and the skill catalogue.
// They are templates over the record types so that every caller shares them;
// each needs only the members it names.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vx {

using IdSet = std::unordered_set<std::string>;

// The ids of the nodes whose id is in `ids`, in the blueprint's node order.
template <class NodeList>
std::vector<std::string> filter_set_node_ids(const NodeList& nodes, const IdSet& ids) {
    std::vector<std::string> out;
    if (ids.empty()) return out;
    for (const auto& node : nodes) {
        if (ids.count(node.id) != 0) out.push_back(node.id);
    }
    return out;
}

// The connections with both ends in `ids` (the internal connections of a set),
// in the blueprint's connection order.
template <class ConnectionList>
auto filter_strings_next(const ConnectionList& connections, const IdSet& ids)
    -> std::vector<typename ConnectionList::value_type> {
    std::vector<typename ConnectionList::value_type> out;
    if (ids.empty()) return out;
    for (const auto& connection : connections) {
        if (ids.count(connection.source) != 0 && ids.count(connection.target) != 0) {
            out.push_back(connection);
        }
    }
    return out;
}

// Whether the entity has a field keyed exactly "primary".
template <class Entity>
bool has_primary_field(const Entity& entity) {
    for (const auto& field : entity.fields) {
        if (field.key == "primary") return true;
    }
    return false;
}

// Entities with at least one field keyed exactly "primary".
template <class EntityList>
std::size_t count_primary_entries(const EntityList& entities) {
    std::size_t keyed = 0;
    for (const auto& entity : entities) {
        if (has_primary_field(entity)) ++keyed;
    }
    return keyed;
}

// The process inputs, then outputs, found in `names` (the entity names), as
// often as the process lists them: views of the process's own entries.
template <class Process, class NameSet>
std::vector<std::string_view> find_listed_id_next(const Process& process, const NameSet& names) {
    std::vector<std::string_view> out;
    for (const auto* list : {&process.inputs, &process.outputs}) {
        for (const auto& entry : *list) {
            if (names.contains(entry)) out.push_back(entry);
        }
    }
    return out;
}

// The titles of the deliverables, in document order.
template <class DeliverableList>
std::vector<std::string> collect_item_refs(const DeliverableList& deliverables) {
    std::vector<std::string> out;
    out.reserve(deliverables.size());
    for (const auto& deliverable : deliverables)
        out.push_back(deliverable.title);
    return out;
}

// The parts of a version text split at ".", each read as an unsigned decimal
// number (a leading "+" allowed); 0 for a part that is empty, not a number or
// too large for 64 bits.
inline std::vector<std::uint64_t> split_text_next(std::string_view version) {
    std::vector<std::uint64_t> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        std::string_view part =
            version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!part.empty() && part.front() == '+') part.remove_prefix(1);
        std::uint64_t value = 0;
        const auto* end = part.data() + part.size();
        const auto result = std::from_chars(part.data(), end, value);
        if (part.empty() || result.ec != std::errc() || result.ptr != end) value = 0;
        parts.push_back(value);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace vx
