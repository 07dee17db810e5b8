#include "domain/blueprint/spec.h"

namespace vx::json {

namespace {

const Expected spec_expected{"struct ComponentSpec"};

// "status" and "proposal", which both readings take themselves; false for any
// other key.
struct SpecOwnMembers {
    bool status_seen = false;
    bool proposal_seen = false;

    template <class Map>
    bool read(std::string_view key, Map& map, ComponentSpec& out) {
        if (key == "status") {
            if (status_seen) throw DecodeError(duplicate_field_message("status"));
            status_seen = true;
            map.next_value(out.status);
            return true;
        }
        if (key == "proposal") {
            if (proposal_seen) throw DecodeError(duplicate_field_message("proposal"));
            proposal_seen = true;
            map.next_value(out.proposal);
            return true;
        }
        return false;
    }
};

// Takes "status" and "proposal" itself and sets every other member aside for
// the content, which is read from them once the object is done.
struct ComponentSpecVisitor {
    ComponentSpec& out;

    template <class Map>
    void visit_map(Map& map) {
        SpecOwnMembers own;
        std::vector<ContentMember> aside;
        std::string_view key;
        while (map.next_key(key)) {
            if (!own.read(key, map, out)) {
                aside.push_back({std::string(key), Content{}});
                map.next_value(aside.back().value);
            }
        }
        read_record_members(std::move(aside), out.content);
    }

    // Never reached: read_map_only refuses arrays first.
    template <class Seq>
    void visit_seq(Seq&) {
        throw DecodeError(invalid_type_message("sequence", spec_expected.text()));
    }
};

// The quick reading: the content members are read where they stand, with no
// buffer. It accepts only what ComponentSpecVisitor accepts and then reads the
// same spec, but it meets errors in another order; so on any failure the spec
// is read again the exact way, whose message is the one given.
struct DirectSpecVisitor {
    ComponentSpec& out;

    template <class Map>
    void visit_map(Map& map) {
        using ContentReader = RecordVisitor<SpecContent>;
        ContentReader content{out.content, record_expected<SpecContent>()};
        ContentReader::Seen seen{};
        SpecOwnMembers own;
        std::string_view key;
        while (map.next_key(key)) {
            if (own.read(key, map, out)) continue;
            if (const std::size_t index = ContentReader::find_key(key); index != ContentReader::count) {
                content.read_member(index, map, seen);
            } else {
                // Parsed as the exact reading would buffer it.
                Content ignored;
                map.next_value(ignored);
            }
        }
        content.finish(seen);
    }

    template <class Seq>
    void visit_seq(Seq&) {
        throw DecodeError(invalid_type_message("sequence", spec_expected.text()));
    }
};

}  // namespace

// Both readings fill the default-constructed target; the exact one starts
// again from a fresh one.
void Codec<ComponentSpec>::read(const ValueSource& src, ComponentSpec& out) {
    try {
        read_map_only(src, spec_expected, DirectSpecVisitor{out});
        return;
    } catch (const DecodeError&) {
        out = ComponentSpec{};
    }
    read_map_only(src, spec_expected, ComponentSpecVisitor{out});
}
void Codec<ComponentSpec>::read(const TextSource& src, ComponentSpec& out) {
    TextReader& reader = src.reader();
    const TextReader::Mark start = reader.mark();
    try {
        TextSource strict(reader, true);
        read_map_only(strict, spec_expected, DirectSpecVisitor{out});
        return;
    } catch (const DecodeError&) {
        reader.restore(start);
        out = ComponentSpec{};
    }
    read_map_only(src, spec_expected, ComponentSpecVisitor{out});
}
void Codec<ComponentSpec>::read(const ContentSource& src, ComponentSpec& out) {
    read_map_only(src, spec_expected, ComponentSpecVisitor{out});
}

void Codec<ComponentSpec>::write_sorted(std::string& out, const ComponentSpec& v) {
    // The content members stand beside "status" and "proposal", all in one order.
    static constexpr auto members = [] {
        constexpr auto content = record_members<SpecContent, ComponentSpec, &ComponentSpec::content>();
        std::array<SortedMember<ComponentSpec>, content.size() + 2> all{};
        for (std::size_t i = 0; i < content.size(); ++i)
            all[i] = content[i];
        all[content.size()] = {"status", [](std::string& text, const ComponentSpec& spec) {
                                   write_sorted_with<Codec<SpecStatus>>(text, spec.status);
                               }};
        all[content.size() + 1] = {"proposal", [](std::string& text, const ComponentSpec& spec) {
                                       write_sorted_with<Codec<std::optional<SpecProposal>>>(text,
                                                                                             spec.proposal);
                                   }};
        return sort_members(all);
    }();
    write_sorted_object(out, v, members);
}

}  // namespace vx::json

namespace vx {

std::optional<ComponentSpec> read_component_spec_value(const json::Value& value) {
    return json::from_value<std::optional<ComponentSpec>>(value);
}

ComponentSpec read_component_spec_text(json::TextReader& reader) {
    return json::read_text<ComponentSpec>(reader);
}

ComponentSpec read_component_spec_column(std::string_view text) {
    return json::from_text<ComponentSpec>(text);
}

void write_component_spec(json::TextWriter& writer, const ComponentSpec& spec) {
    writer.begin_object();
    json::write_record_members(writer, spec.content);
    writer.quoted_key(",\"status\":");
    json::Codec<SpecStatus>::write(writer, spec.status);
    writer.quoted_key(",\"proposal\":");
    json::Codec<std::optional<SpecProposal>>::write(writer, spec.proposal);
    writer.end_object();
}

namespace {

// About the length of a spec's stored text: its texts and the keys around
// them, so that the text is not copied each time it outgrows its buffer.
std::size_t spec_text_size(const ComponentSpec& spec) {
    const SpecContent& content = spec.content;
    std::size_t size = 320 + content.objective.size() + content.implementation_instructions.size() +
                       content.mini_prompt.size();
    for (const auto* list : {&content.business_rules, &content.constraints, &content.acceptance_criteria})
        for (const std::string& item : *list)
            size += 3 + item.size();
    for (const auto* ports : {&content.inputs, &content.outputs})
        for (const DataPort& port : *ports)
            size += 48 + port.name.size() + (port.data_type ? port.data_type->size() : 0) +
                    port.description.size();
    size += 64 * (content.variables.size() + content.pseudocode.statements.size());
    if (spec.proposal) size += 256;
    return size;
}

}  // namespace

std::string write_component_spec(const ComponentSpec& spec) {
    std::string out;
    out.reserve(spec_text_size(spec));
    json::TextWriter writer(out);
    write_component_spec(writer, spec);
    return out;
}

json::Value component_spec_value(const ComponentSpec& spec) {
    json::Value out = json::Value::object();
    json::add_record_members(out, spec.content);
    out["status"] = spec_status_to_value(spec.status);
    out["proposal"] = spec_proposal_to_value(spec.proposal);
    return out;
}

void component_spec_to_value(json::Value& node, const std::optional<ComponentSpec>& spec) {
    node["spec"] = spec ? component_spec_value(*spec) : json::Value(nullptr);
}

json::Value spec_proposal_to_value(const std::optional<SpecProposal>& proposal) {
    return json::to_value(proposal);
}

json::Value spec_status_to_value(SpecStatus status) {
    return json::to_value(status);
}

SpecContent read_spec_content_value(const json::Value& value) {
    return json::from_value<SpecContent>(value);
}

SpecContent read_spec_content_text(json::TextReader& reader) {
    return json::read_text<SpecContent>(reader);
}

SpecContent read_spec_content_members(const std::vector<json::ContentMember>& members) {
    SpecContent content;
    json::read_record_members(members, content);
    return content;
}

json::Value spec_content_to_value(const SpecContent& content) {
    return json::to_value(content);
}

void variables_to_value(json::Value& object, const std::vector<VariableDecl>& variables) {
    object["variables"] = json::to_value(variables);
}

json::Value data_ports_to_value(const std::vector<DataPort>& ports) {
    return json::to_value(ports);
}

}  // namespace vx
