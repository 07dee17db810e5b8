/*
 * Reads component specs from JSON and writes them back, including the pseudocode program nested
 * inside. ComponentSpec reads its content from its own flat object, while a proposal holds its
 * content under a separate key. Statements are recursive: fromJson and statementList call each
 * other on the way in, toJson and statementsToJson on the way out. Reading takes in every
 * statement member, but writing emits only those that belong to the statement's op, so a round
 * trip drops stray members.
 */
#include "model/spec.h"

#include "common/core_exception.h"
#include "common/json_reader.h"

namespace vx::app {

// Statement kinds have no fallback: this throws instead of returning, whereas the SpecStatus
// counterpart returns draft. A guessed kind would make toJson write the wrong set of members.
StatementOp WireEnumTraits<StatementOp>::unknown(const QString& text) {
    throw FormatError(QStringLiteral("Instrucción desconocida: ") + text);
}

namespace {

// For members that are written as text even when none. A none and an empty text both come out as
// "", so the difference is lost once written.
Json textOrBlank(const std::optional<QString>& text) {
    return Json(text ? toStdString(*text) : std::string());
}

// Copies the QList from the reader into the std::vector that Statement needs, since a struct can
// hold a vector of its own, still incomplete, type. Recursion goes as deep as the JSON is nested.
std::vector<Statement> statementList(const Json& json, std::string_view key) {
    const QList<Statement> list =
        read::objectList<Statement>(json, key, read::ListRule::orEmpty, Statement::fromJson);
    return std::vector<Statement>(list.begin(), list.end());
}

// Keeps the order of the statements; an empty list is written as an empty array, not left out.
Json statementsToJson(const std::vector<Statement>& statements) {
    Json list = Json::array();
    for (const Statement& statement : statements)
        list.push_back(statement.toJson());
    return list;
}

// Works for any type with a static fromJson taking a Json, such as DataPort or VariableDecl.
template <class T>
QList<T> objects(const Json& json, std::string_view key) {
    return read::objectList<T>(json, key, read::ListRule::orEmpty, T::fromJson);
}

// Counterpart of objects(): needs a const toJson on T and yields an array even when there are no
// items.
template <class T>
Json listToJson(const QList<T>& items) {
    Json list = Json::array();
    for (const T& item : items)
        list.push_back(item.toJson());
    return list;
}

}  // namespace

Statement Statement::fromJson(const Json& json) {
    read::requireObject(json, "la instrucción");
    Statement s;
    // The op is settled before anything else is read; it is the one member every statement must
    // have.
    s.op = fromWire<StatementOp>(read::requiredText(json, "op"));
    // The members from here on are read regardless of op. A "recibir" that also carries an
    // "expression" holds it in memory, but toJson will not write it.
    s.name = read::textOrNone(json, "name");
    s.variable = read::textOrNone(json, "variable");
    s.source = read::textOrNone(json, "source");
    s.dataType = read::textOrNone(json, "data_type");
    s.value = read::textOrNone(json, "value");
    s.expression = read::textOrNone(json, "expression");
    s.target = read::textOrNone(json, "target");
    s.query = read::textOrNone(json, "query");
    s.into = read::textOrNone(json, "into");
    s.condition = read::textOrNone(json, "condition");
    s.collection = read::textOrNone(json, "collection");
    s.process = read::textOrNone(json, "process");
    s.message = read::textOrNone(json, "message");
    s.code = read::textOrNone(json, "code");
    s.params = read::textListOrEmpty(json, "params");
    s.args = read::textListOrEmpty(json, "args");
    // The nested lists recurse through statementList; a statement without them ends the recursion
    // with empty vectors.
    s.body = statementList(json, "body");
    s.thenBody = statementList(json, "then_body");
    s.elseBody = statementList(json, "else_body");
    return s;
}

// Each case writes the full key set of its kind, set or not. For example, an "asignar" with
// variable "x" and no expression becomes {"op": "asignar", "variable": "x", "expression": ""}.
Json Statement::toJson() const {
    Json j = Json::object();
    j["op"] = toStdString(wireValue(op));
    // There is no default case, so a new StatementOp without a case of its own would be written
    // with just its op and lose its members.
    switch (op) {
    case StatementOp::proceso:
        j["name"] = textOrBlank(name);
        j["params"] = read::textListToJson(params);
        j["body"] = statementsToJson(body);
        break;
    case StatementOp::recibir:
        j["variable"] = textOrBlank(variable);
        j["source"] = textOrNull(source);
        break;
    case StatementOp::definir:
        j["variable"] = textOrBlank(variable);
        j["data_type"] = textOrNull(dataType);
        j["value"] = textOrNull(value);
        break;
    case StatementOp::asignar:
        j["variable"] = textOrBlank(variable);
        j["expression"] = textOrBlank(expression);
        break;
    case StatementOp::consultar:
        j["target"] = textOrBlank(target);
        j["query"] = textOrBlank(query);
        j["into"] = textOrNull(into);
        break;
    case StatementOp::guardar:
        j["target"] = textOrBlank(target);
        j["value"] = textOrNull(value);
        break;
    case StatementOp::si:
        j["condition"] = textOrBlank(condition);
        j["then_body"] = statementsToJson(thenBody);
        j["else_body"] = statementsToJson(elseBody);
        break;
    case StatementOp::paraCada:
        j["variable"] = textOrBlank(variable);
        j["collection"] = textOrBlank(collection);
        j["body"] = statementsToJson(body);
        break;
    case StatementOp::mientras:
        j["condition"] = textOrBlank(condition);
        j["body"] = statementsToJson(body);
        break;
    case StatementOp::llamar:
        j["process"] = textOrBlank(process);
        j["args"] = read::textListToJson(args);
        j["into"] = textOrNull(into);
        break;
    case StatementOp::devolver:
        j["value"] = textOrNull(value);
        break;
    case StatementOp::generarError:
        j["message"] = textOrBlank(message);
        j["code"] = textOrNull(code);
        break;
    // Has no members of its own, so the op written above is the whole statement.
    case StatementOp::finalizar:
        break;
    }
    return j;
}

Program Program::fromJson(const Json& json) {
    read::requireObject(json, "el programa");
    return Program{statementList(json, "statements")};
}

Json Program::toJson() const {
    Json j = Json::object();
    j["statements"] = statementsToJson(statements);
    return j;
}

DataPort DataPort::fromJson(const Json& json) {
    // Fills the struct by position, so the order here must follow the order of the members in the
    // header.
    return DataPort{read::requiredText(json, "name"), read::textOrNone(json, "data_type"),
                    read::textOrEmpty(json, "description")};
}

Json DataPort::toJson() const {
    Json j = Json::object();
    j["name"] = toStdString(name);
    j["data_type"] = textOrNull(dataType);
    j["description"] = toStdString(description);
    return j;
}

VariableDecl VariableDecl::fromJson(const Json& json) {
    // Also positional. The last two members have the same type, so swapping them in the header
    // would still compile but exchange data type and initial value.
    return VariableDecl{read::requiredText(json, "name"), read::textOrNone(json, "data_type"),
                        read::textOrNone(json, "initial_value")};
}

Json VariableDecl::toJson() const {
    Json j = Json::object();
    j["name"] = toStdString(name);
    j["data_type"] = textOrNull(dataType);
    j["initial_value"] = textOrNull(initialValue);
    return j;
}

SpecContent SpecContent::fromJson(const Json& json) {
    read::requireObject(json, "el contenido de la especificación");
    SpecContent c;
    c.objective = read::textOrEmpty(json, "objective");
    // A missing pseudocode becomes an empty object, which Program reads as a program without
    // statements, so the content can exist before any pseudocode is written.
    c.pseudocode = Program::fromJson(read::objectOrEmpty(json, "pseudocode"));
    c.inputs = objects<DataPort>(json, "inputs");
    c.outputs = objects<DataPort>(json, "outputs");
    c.variables = objects<VariableDecl>(json, "variables");
    c.businessRules = read::textListOrEmpty(json, "business_rules");
    c.constraints = read::textListOrEmpty(json, "constraints");
    c.acceptanceCriteria = read::textListOrEmpty(json, "acceptance_criteria");
    c.implementationInstructions = read::textOrEmpty(json, "implementation_instructions");
    c.miniPrompt = read::textOrEmpty(json, "mini_prompt");
    return c;
}

// Adds keys to an object the caller already made instead of returning one, which lets
// ComponentSpec lay the content flat beside its own status and proposal. A key already present in
// j under the same name is overwritten.
void SpecContent::writeInto(Json& j) const {
    j["objective"] = toStdString(objective);
    j["pseudocode"] = pseudocode.toJson();
    j["inputs"] = listToJson(inputs);
    j["outputs"] = listToJson(outputs);
    j["variables"] = listToJson(variables);
    j["business_rules"] = read::textListToJson(businessRules);
    j["constraints"] = read::textListToJson(constraints);
    j["acceptance_criteria"] = read::textListToJson(acceptanceCriteria);
    j["implementation_instructions"] = toStdString(implementationInstructions);
    j["mini_prompt"] = toStdString(miniPrompt);
}

Json SpecContent::toJson() const {
    Json j = Json::object();
    writeInto(j);
    return j;
}

SpecProposal SpecProposal::fromJson(const Json& json) {
    read::requireObject(json, "la propuesta");
    SpecProposal p;
    p.author = read::requiredText(json, "author");
    p.rationale = read::textOrEmpty(json, "rationale");
    // Required, unlike the optional proposal of a spec: a proposal without content would have
    // nothing to approve.
    p.content = SpecContent::fromJson(read::requiredObject(json, "content"));
    p.createdAt = read::numberOr(json, "created_at", 0);
    return p;
}

Json SpecProposal::toJson() const {
    Json j = Json::object();
    j["author"] = toStdString(author);
    j["rationale"] = toStdString(rationale);
    j["content"] = content.toJson();
    // Written as the plain number it was read as, with no conversion to a date text.
    j["created_at"] = createdAt;
    return j;
}

ComponentSpec ComponentSpec::fromJson(const Json& json) {
    read::requireObject(json, "la especificación");
    ComponentSpec spec;
    // Passes the whole object, because the content keys sit next to status and proposal.
    // SpecContent simply does not look at those two.
    spec.content = SpecContent::fromJson(json);
    spec.status = fromWire<SpecStatus>(read::textOr(json, "status", QStringLiteral("draft")));
    // A spec without a proposal leaves the optional empty; one that is present is read in full,
    // including its required author and content.
    if (auto proposal = read::objectOrNone(json, "proposal"))
        spec.proposal = SpecProposal::fromJson(*proposal);
    return spec;
}

Json ComponentSpec::toJson() const {
    Json j = Json::object();
    content.writeInto(j);
    j["status"] = toStdString(wireValue(status));
    // The key is written even with no proposal pending, as an explicit null.
    j["proposal"] = proposal ? proposal->toJson() : Json(nullptr);
    return j;
}

}  // namespace vx::app
