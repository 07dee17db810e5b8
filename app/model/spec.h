// Component specs carried by blueprint nodes, their proposals, and the
// pseudocode program with its statements.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/wire_enum.h"

namespace vx::app {

enum class StatementOp {
    proceso,
    recibir,
    definir,
    asignar,
    consultar,
    guardar,
    si,
    paraCada,
    mientras,
    llamar,
    devolver,
    generarError,
    finalizar,
};

enum class SpecStatus { draft, accepted, validated };

template <>
struct WireEnumTraits<StatementOp> {
    static constexpr const char* typeName = "StatementOp";
    static constexpr std::array<WireEntry<StatementOp>, 13> entries{{
        {StatementOp::proceso, "proceso", "proceso"},
        {StatementOp::recibir, "recibir", "recibir"},
        {StatementOp::definir, "definir", "definir"},
        {StatementOp::asignar, "asignar", "asignar"},
        {StatementOp::consultar, "consultar", "consultar"},
        {StatementOp::guardar, "guardar", "guardar"},
        {StatementOp::si, "si", "si"},
        {StatementOp::paraCada, "paraCada", "para_cada"},
        {StatementOp::mientras, "mientras", "mientras"},
        {StatementOp::llamar, "llamar", "llamar"},
        {StatementOp::devolver, "devolver", "devolver"},
        {StatementOp::generarError, "generarError", "generar_error"},
        {StatementOp::finalizar, "finalizar", "finalizar"},
    }};
    [[noreturn]] static StatementOp unknown(const QString& text);
};

template <>
struct WireEnumTraits<SpecStatus> {
    static constexpr const char* typeName = "SpecStatus";
    static constexpr std::array<WireEntry<SpecStatus>, 3> entries{{
        {SpecStatus::draft, "draft", "draft"},
        {SpecStatus::accepted, "accepted", "accepted"},
        {SpecStatus::validated, "validated", "validated"},
    }};
    static SpecStatus unknown(const QString&) { return SpecStatus::draft; }
};

// One statement of any of the thirteen kinds. Every member is read whatever
// the kind; only the kind's own members are written back.
struct Statement {
    StatementOp op = StatementOp::finalizar;
    std::optional<QString> name;
    std::optional<QString> variable;
    std::optional<QString> source;
    std::optional<QString> dataType;
    std::optional<QString> value;
    std::optional<QString> expression;
    std::optional<QString> target;
    std::optional<QString> query;
    std::optional<QString> into;
    std::optional<QString> condition;
    std::optional<QString> collection;
    std::optional<QString> process;
    std::optional<QString> message;
    std::optional<QString> code;
    QStringList params;
    QStringList args;
    std::vector<Statement> body;
    std::vector<Statement> thenBody;
    std::vector<Statement> elseBody;

    static Statement fromJson(const Json& json);
    Json toJson() const;
};

struct Program {
    std::vector<Statement> statements;

    static Program fromJson(const Json& json);
    Json toJson() const;
};

struct DataPort {
    QString name;
    std::optional<QString> dataType;
    QString description;

    static DataPort fromJson(const Json& json);
    Json toJson() const;
};

struct VariableDecl {
    QString name;
    std::optional<QString> dataType;
    std::optional<QString> initialValue;

    static VariableDecl fromJson(const Json& json);
    Json toJson() const;
};

struct SpecContent {
    QString objective;
    Program pseudocode;
    QList<DataPort> inputs;
    QList<DataPort> outputs;
    QList<VariableDecl> variables;
    QStringList businessRules;
    QStringList constraints;
    QStringList acceptanceCriteria;
    QString implementationInstructions;
    QString miniPrompt;

    static SpecContent fromJson(const Json& json);
    // The ten content keys, added to `target` in their written order.
    void writeInto(Json& target) const;
    Json toJson() const;
};

// Proposed new content, pending until approved or rejected.
struct SpecProposal {
    QString author;
    QString rationale;
    SpecContent content;
    qint64 createdAt = 0;  // milliseconds since the epoch, kept as the number

    static SpecProposal fromJson(const Json& json);
    Json toJson() const;
};

// Read from the node's flat `spec` object: the content keys plus status and proposal.
struct ComponentSpec {
    SpecContent content;
    SpecStatus status = SpecStatus::draft;
    std::optional<SpecProposal> proposal;

    static ComponentSpec fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace vx::app
