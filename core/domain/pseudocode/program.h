// Pseudocode programs: the thirteen statement kinds and the program that holds
// them, with their JSON forms. The records form a tree; nothing is shared.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/content.h"
#include "json/json.h"
#include "json/record.h"
#include "json/text_reader.h"

namespace vx {

struct Statement;
using StatementList = std::vector<Statement>;
using TextList = std::vector<std::string>;
using OptionalText = std::optional<std::string>;

// Kind index order: the order of the tag table and of the unknown-kind message.
enum class StatementOp {
    Proceso,
    Recibir,
    Definir,
    Asignar,
    Consultar,
    Guardar,
    Si,
    ParaCada,
    Mientras,
    Llamar,
    Devolver,
    GenerarError,
    Finalizar,
};

inline constexpr std::size_t statement_op_count = 13;

struct Proceso {
    std::string name;
    TextList params;
    StatementList body;
    bool operator==(const Proceso&) const = default;
};

struct Recibir {
    std::string variable;
    OptionalText source;
    bool operator==(const Recibir&) const = default;
};

struct Definir {
    std::string variable;
    OptionalText data_type;
    OptionalText value;
    bool operator==(const Definir&) const = default;
};

struct Asignar {
    std::string variable;
    std::string expression;
    bool operator==(const Asignar&) const = default;
};

struct Consultar {
    std::string target;
    std::string query;
    OptionalText into;
    bool operator==(const Consultar&) const = default;
};

struct Guardar {
    std::string target;
    OptionalText value;
    bool operator==(const Guardar&) const = default;
};

struct Si {
    std::string condition;
    StatementList then_body;
    StatementList else_body;
    bool operator==(const Si&) const = default;
};

struct ParaCada {
    std::string variable;
    std::string collection;
    StatementList body;
    bool operator==(const ParaCada&) const = default;
};

struct Mientras {
    std::string condition;
    StatementList body;
    bool operator==(const Mientras&) const = default;
};

struct Llamar {
    std::string process;
    TextList args;
    OptionalText into;
    bool operator==(const Llamar&) const = default;
};

struct Devolver {
    OptionalText value;
    bool operator==(const Devolver&) const = default;
};

struct GenerarError {
    std::string message;
    OptionalText code;
    bool operator==(const GenerarError&) const = default;
};

struct Finalizar {
    bool operator==(const Finalizar&) const = default;
};

// The alternatives stand in StatementOp order, so node.index() is the kind index.
using StatementNode = std::variant<Proceso, Recibir, Definir, Asignar, Consultar, Guardar, Si, ParaCada,
                                   Mientras, Llamar, Devolver, GenerarError, Finalizar>;

struct Statement {
    StatementNode node;

    Statement() : node(Finalizar{}) {}
    // Implicit so that a body reads as a list of kinds: {Asignar{"x", "1"}, Finalizar{}}.
    // The constraint keeps Statement itself out, so the copy and the move stay
    // as they are.
    // NOLINTBEGIN(bugprone-forwarding-reference-overload)
    template <class Kind>
    requires(!std::is_same_v<std::remove_cvref_t<Kind>, Statement> &&
             std::is_constructible_v<StatementNode, Kind&&>) Statement(Kind&& kind)
        : node(std::forward<Kind>(kind)) {}
    // NOLINTEND(bugprone-forwarding-reference-overload)

    StatementOp op() const noexcept { return static_cast<StatementOp>(node.index()); }
    template <class Kind>
    const Kind* as() const noexcept {
        return std::get_if<Kind>(&node);
    }
    template <class Kind>
    Kind* as() noexcept {
        return std::get_if<Kind>(&node);
    }
    bool operator==(const Statement&) const = default;
};

struct Program {
    StatementList statements;
    bool operator==(const Program&) const = default;
};

// The tag text of a kind ("proceso", "para_cada", ...).
std::string_view statement_op_name(StatementOp op) noexcept;
// The kind named by a tag text, exactly (case-sensitive, untrimmed).
std::optional<StatementOp> find_statement_op(std::string_view name) noexcept;
// The same, refusing an unknown text with the unknown-variant message that
// lists the thirteen names (json::DecodeError).
StatementOp match_op_name(std::string_view name);

// Readers. Each throws json::DecodeError with the reader's message; text
// readers position it. A program is an object with "statements" (absent:
// empty) or an array whose first element is the statement list.
Program read_statement_list_value(const json::Value& value);
Program read_statement_list_text(json::TextReader& reader);
StatementList read_statements_value(const json::Value& value);
StatementList read_statements_text(json::TextReader& reader);
// From a buffered sequence: tags may also be kind numbers 0 to 12.
StatementList read_statement_content(const json::Content& content);

// Value writers: every member of the kind, absent optional texts as null.
json::Value statement_to_value(const Statement& statement);
json::Value statement_list_to_value(const StatementList& statements);
// Adds "pseudocode": {"statements": [...]} to an object under construction.
void program_member_to_value(json::Value& object, const Program& program);

// Text writers of the member `key` holding a statement list: "op" first, then
// the kind's members in declaration order. The writer's layout decides
// between the compact (stored) and the indented (export) form.
void write_statement_compact(json::TextWriter& writer, std::string_view key, const StatementList& statements);
void write_statement_pretty(json::TextWriter& writer, std::string_view key, const StatementList& statements);

}  // namespace vx

namespace vx::json {

template <>
struct Record<Proceso> {
    static constexpr std::string_view name = "Proceso";
    static constexpr std::string_view expecting = "struct variant Statement::Proceso";
    static constexpr auto fields =
        std::tuple{required("name", &Proceso::name), defaulted("params", &Proceso::params),
                   defaulted("body", &Proceso::body)};
};
template <>
struct Record<Recibir> {
    static constexpr std::string_view name = "Recibir";
    static constexpr std::string_view expecting = "struct variant Statement::Recibir";
    static constexpr auto fields =
        std::tuple{required("variable", &Recibir::variable), defaulted("source", &Recibir::source)};
};
template <>
struct Record<Definir> {
    static constexpr std::string_view name = "Definir";
    static constexpr std::string_view expecting = "struct variant Statement::Definir";
    static constexpr auto fields =
        std::tuple{required("variable", &Definir::variable), defaulted("data_type", &Definir::data_type),
                   defaulted("value", &Definir::value)};
};
template <>
struct Record<Asignar> {
    static constexpr std::string_view name = "Asignar";
    static constexpr std::string_view expecting = "struct variant Statement::Asignar";
    static constexpr auto fields =
        std::tuple{required("variable", &Asignar::variable), required("expression", &Asignar::expression)};
};
template <>
struct Record<Consultar> {
    static constexpr std::string_view name = "Consultar";
    static constexpr std::string_view expecting = "struct variant Statement::Consultar";
    static constexpr auto fields =
        std::tuple{required("target", &Consultar::target), required("query", &Consultar::query),
                   defaulted("into", &Consultar::into)};
};
template <>
struct Record<Guardar> {
    static constexpr std::string_view name = "Guardar";
    static constexpr std::string_view expecting = "struct variant Statement::Guardar";
    static constexpr auto fields =
        std::tuple{required("target", &Guardar::target), defaulted("value", &Guardar::value)};
};
template <>
struct Record<Si> {
    static constexpr std::string_view name = "Si";
    static constexpr std::string_view expecting = "struct variant Statement::Si";
    static constexpr auto fields =
        std::tuple{required("condition", &Si::condition), defaulted("then_body", &Si::then_body),
                   defaulted("else_body", &Si::else_body)};
};
template <>
struct Record<ParaCada> {
    static constexpr std::string_view name = "ParaCada";
    static constexpr std::string_view expecting = "struct variant Statement::ParaCada";
    static constexpr auto fields =
        std::tuple{required("variable", &ParaCada::variable), required("collection", &ParaCada::collection),
                   defaulted("body", &ParaCada::body)};
};
template <>
struct Record<Mientras> {
    static constexpr std::string_view name = "Mientras";
    static constexpr std::string_view expecting = "struct variant Statement::Mientras";
    static constexpr auto fields =
        std::tuple{required("condition", &Mientras::condition), defaulted("body", &Mientras::body)};
};
template <>
struct Record<Llamar> {
    static constexpr std::string_view name = "Llamar";
    static constexpr std::string_view expecting = "struct variant Statement::Llamar";
    static constexpr auto fields =
        std::tuple{required("process", &Llamar::process), defaulted("args", &Llamar::args),
                   defaulted("into", &Llamar::into)};
};
template <>
struct Record<Devolver> {
    static constexpr std::string_view name = "Devolver";
    static constexpr std::string_view expecting = "struct variant Statement::Devolver";
    static constexpr auto fields = std::tuple{defaulted("value", &Devolver::value)};
};
template <>
struct Record<GenerarError> {
    static constexpr std::string_view name = "GenerarError";
    static constexpr std::string_view expecting = "struct variant Statement::GenerarError";
    static constexpr auto fields =
        std::tuple{required("message", &GenerarError::message), defaulted("code", &GenerarError::code)};
};
template <>
struct Record<Finalizar> {
    static constexpr std::string_view name = "Finalizar";
    static constexpr auto fields = std::tuple{};
};

// A statement: an object tagged by "op" beside the kind's members, or an array
// whose first element is the tag. The kind's members wait in buffered content
// until the tag is known, so nested bodies are always read from content.
template <>
struct Codec<Statement> {
    static void read(const ValueSource& src, Statement& out);
    static void read(const TextSource& src, Statement& out);
    static void read(const ContentSource& src, Statement& out);
    static Value to_value(const Statement& v) { return statement_to_value(v); }
    static void write(TextWriter& w, const Statement& v);
    // The bytes of write_compact_sorted(to_value(v)), with no value built.
    static void write_sorted(std::string& out, const Statement& v);
};

template <>
struct Record<Program> {
    static constexpr std::string_view name = "Program";
    static constexpr auto fields = std::tuple{defaulted("statements", &Program::statements)};
};

}  // namespace vx::json
