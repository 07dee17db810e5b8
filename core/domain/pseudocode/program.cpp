/*
 * Converts pseudocode statements between their typed form and JSON. Reading takes the "op" tag and
 * buffers the other members or elements, then picks the kind by the tag and lets that kind's codec
 * read the buffer. Writing visits the held kind and puts its members beside the tag text. The
 * enum, the tag table and the variant share one index order, which the casts between them depend
 * on.
 */
#include "domain/pseudocode/program.h"

#include <array>

namespace vx {

namespace {

// Indexed by StatementOp, so a new kind goes at the same place here, in the enum and in
// StatementNode. An entry too few would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, statement_op_count> op_names = {
    "proceso",   "recibir",  "definir", "asignar",  "consultar",     "guardar",   "si",
    "para_cada", "mientras", "llamar",  "devolver", "generar_error", "finalizar",
};

}  // namespace

// Plain table lookup without a range check: op must be one of the declared kinds.
std::string_view statement_op_name(StatementOp op) noexcept {
    return op_names[static_cast<std::size_t>(op)];
}

// The position of the match becomes the kind, so "si", at index 6, gives StatementOp::Si, while
// "Si" matches nothing.
std::optional<StatementOp> find_statement_op(std::string_view name) noexcept {
    for (std::size_t i = 0; i < op_names.size(); ++i) {
        if (op_names[i] == name) return static_cast<StatementOp>(i);
    }
    return std::nullopt;
}

StatementOp match_op_name(std::string_view name) {
    if (auto op = find_statement_op(name)) return *op;
    throw json::DecodeError(json::unknown_variant_message(name, op_names.data(), op_names.size()));
}

}  // namespace vx

namespace vx::json {

namespace {

// The tag of a statement. Read from a value or from text it must be a name; a
// buffered tag may also be the kind's number.
struct OpTag {
    // Only a placeholder: each read below sets it or throws.
    StatementOp op = StatementOp::Finalizar;
};

const Expected tag_expected{"variant identifier"};

}  // namespace

// Three sources, three rules: a value and a text must hold a string, while buffered content also
// takes a number. Because bodies are buffered, the tag of a nested statement goes through the
// content overload even when the outer statement came from text.
template <>
struct Codec<OpTag> {
    static void read(const ValueSource& src, OpTag& out) {
        if (!src.value().is_string()) src.fail_invalid_type(tag_expected);
        out.op = match_op_name(src.value().get_ref<const Value::string_t&>());
    }
    static void read(const TextSource& src, OpTag& out) {
        // Looks at the next character before reading, so a tag that is not a string fails as a
        // wrong type and not as a broken string.
        if (src.reader().peek_blank() != '"') src.fail_invalid_type(tag_expected);
        std::string name;
        src.read_string(name);
        // An unknown name stands where the name ends, not where the statement does.
        try {
            out.op = match_op_name(name);
        } catch (const DecodeError& error) {
            src.fail(error.message());
        }
    }
    static void read(const ContentSource& src, OpTag& out) {
        const Content& tag = src.content();
        if (tag.kind == Content::Kind::String) {
            out.op = match_op_name(tag.text);
            return;
        }
        if (tag.kind != Content::Kind::Unsigned) src.fail_invalid_type(tag_expected);
        // The range check must come before the cast below, since op_names is later indexed with
        // the result without a check. Number 3 gives Asignar and 13 is refused. The 13 in the
        // message is written by hand and has to follow statement_op_count.
        if (tag.number.u >= statement_op_count) {
            src.fail(invalid_value_message(describe_content(tag), "variant index 0 <= i < 13"));
        }
        out.op = static_cast<StatementOp>(tag.number.u);
    }
};

namespace {

// Reads into a local first and moves it into the node at the end, so a read that throws leaves the
// statement's earlier node in place.
template <class Kind>
void read_kind(const Content& rest, Statement& out) {
    Kind kind;
    ContentSource source(rest);
    Codec<Kind>::read(source, kind);
    out.node = std::move(kind);
}

// Turns the run-time tag into the compile-time kind that read_kind needs. There is no default
// case, so a compiler that warns about unhandled enumerators can point out a kind added without a
// reader.
void read_fields(StatementOp op, const Content& rest, Statement& out) {
    switch (op) {
    case StatementOp::Proceso:
        return read_kind<Proceso>(rest, out);
    case StatementOp::Recibir:
        return read_kind<Recibir>(rest, out);
    case StatementOp::Definir:
        return read_kind<Definir>(rest, out);
    case StatementOp::Asignar:
        return read_kind<Asignar>(rest, out);
    case StatementOp::Consultar:
        return read_kind<Consultar>(rest, out);
    case StatementOp::Guardar:
        return read_kind<Guardar>(rest, out);
    case StatementOp::Si:
        return read_kind<Si>(rest, out);
    case StatementOp::ParaCada:
        return read_kind<ParaCada>(rest, out);
    case StatementOp::Mientras:
        return read_kind<Mientras>(rest, out);
    case StatementOp::Llamar:
        return read_kind<Llamar>(rest, out);
    case StatementOp::Devolver:
        return read_kind<Devolver>(rest, out);
    case StatementOp::GenerarError:
        return read_kind<GenerarError>(rest, out);
    case StatementOp::Finalizar:
        return read_kind<Finalizar>(rest, out);
    }
}

// Serves all three sources. Both forms end in read_fields with the tag removed, so the codecs of
// the kinds never meet "op".
struct StatementVisitor {
    Statement& out;

    template <class Map>
    void visit_map(Map& map) {
        // Stays empty until the tag is met, which allows "op" at any position in the object and
        // lets a second one be detected.
        std::optional<StatementOp> op;
        Content rest = Content::map();
        std::string_view key;
        while (map.next_key(key)) {
            if (key == "op") {
                if (op) throw DecodeError(duplicate_field_message("op"));
                OpTag tag;
                map.next_value(tag);
                op = tag.op;
                continue;
            }
            // The key is copied into the buffer before its value is read straight into the new
            // entry. Unknown or repeated keys other than "op" are not judged here; they go on to
            // the codec of the kind.
            rest.members.push_back({std::string(key), Content{}});
            map.next_value(rest.members.back().value);
        }
        // Can be decided only after the last key, as the tag may come last.
        if (!op) throw DecodeError(missing_field_message("op"));
        read_fields(*op, rest, out);
    }

    template <class Seq>
    void visit_seq(Seq& seq) {
        OpTag tag;
        // An empty array has no tag and gets the same message as an object without "op".
        if (!seq.next_element(tag)) throw DecodeError(missing_field_message("op"));
        Content rest;
        rest.kind = Content::Kind::Seq;
        for (;;) {
            // The slot is added before it is known whether an element follows, and the unused last
            // one is removed. For ["asignar", "x", "1"] the buffer ends as "x" and "1".
            rest.items.emplace_back();
            if (!seq.next_element(rest.items.back())) {
                rest.items.pop_back();
                break;
            }
        }
        read_fields(tag.op, rest, out);
    }
};

const Expected statement_expected{"internally tagged enum Statement"};

}  // namespace

void Codec<Statement>::read(const ValueSource& src, Statement& out) {
    src.read_struct(statement_expected, StatementVisitor{out});
}
void Codec<Statement>::read(const TextSource& src, Statement& out) {
    src.read_struct(statement_expected, StatementVisitor{out});
}
void Codec<Statement>::read(const ContentSource& src, Statement& out) {
    src.read_struct(statement_expected, StatementVisitor{out});
}

void Codec<Statement>::write(TextWriter& w, const Statement& v) {
    w.begin_object();
    w.key("op");
    w.string(statement_op_name(v.op()));
    // The members follow the tag in the order of the kind's Record, not in key order; write_sorted
    // is the one that sorts.
    std::visit([&](const auto& kind) { write_record_members(w, kind); }, v.node);
    w.end_object();
}

namespace {

// A kind's members and "op" (the member without a writer) in key order.
template <class Kind>
constexpr auto sorted_statement_members() {
    // The extra slot holds "op", whose null writer tells write_sorted to print the tag text. For
    // Asignar the order becomes expression, op, variable.
    constexpr auto fields = record_members<Kind>();
    std::array<SortedMember<Kind>, fields.size() + 1> members{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        members[i] = fields[i];
    members[fields.size()] = {"op", nullptr};
    return sort_members(members);
}

}  // namespace

void Codec<Statement>::write_sorted(std::string& out, const Statement& v) {
    std::visit(
        [&](const auto& kind) {
            // Built at compile time, once for each kind, so writing a statement does no sorting.
            static constexpr auto members = sorted_statement_members<std::remove_cvref_t<decltype(kind)>>();
            out.push_back('{');
            bool first = true;
            for (const auto& member : members) {
                if (!first) out.push_back(',');
                first = false;
                write_string(out, member.key);
                out.push_back(':');
                if (member.write != nullptr) {
                    member.write(out, kind);
                } else {
                    write_string(out, statement_op_name(v.op()));
                }
                check_output(out);
            }
            out.push_back('}');
        },
        v.node);
}

}  // namespace vx::json

namespace vx {

Program read_statement_list_value(const json::Value& value) {
    return json::from_value<Program>(value);
}

Program read_statement_list_text(json::TextReader& reader) {
    return json::read_text<Program>(reader);
}

StatementList read_statements_value(const json::Value& value) {
    return json::from_value<StatementList>(value);
}

StatementList read_statements_text(json::TextReader& reader) {
    return json::read_text<StatementList>(reader);
}

// Calls the codec directly on the buffered content, so the top-level tags here may be numbers too.
StatementList read_statement_content(const json::Content& content) {
    StatementList statements;
    json::ContentSource source(content);
    json::Codec<StatementList>::read(source, statements);
    return statements;
}

json::Value statement_to_value(const Statement& statement) {
    json::Value out = json::Value::object();
    // No kind has a member named "op", so setting the tag afterwards overwrites nothing.
    std::visit([&](const auto& kind) { json::add_record_members(out, kind); }, statement.node);
    out["op"] = std::string(statement_op_name(statement.op()));
    return out;
}

json::Value statement_list_to_value(const StatementList& statements) {
    json::Value out = json::Value::array();
    for (const auto& statement : statements)
        out.push_back(statement_to_value(statement));
    return out;
}

// Replaces a "pseudocode" member that the object already has.
void program_member_to_value(json::Value& object, const Program& program) {
    object["pseudocode"] = json::to_value(program);
}

// Writes a key and its value only; the caller must have opened the object and must close it.
void write_statement_compact(json::TextWriter& writer, std::string_view key,
                             const StatementList& statements) {
    writer.key(key);
    json::Codec<StatementList>::write(writer, statements);
}

void write_statement_pretty(json::TextWriter& writer, std::string_view key, const StatementList& statements) {
    write_statement_compact(writer, key, statements);
}

}  // namespace vx
