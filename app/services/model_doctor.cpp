/*
 * Turns validation problems into AI requests and the replies into repair proposals. A single or a
 * batch request is serialised as compact JSON and sent with the shared system text through the
 * injected completion function; its callback parses the reply and hands a success or a failure to
 * the caller's done. Checking a proposal is a separate, synchronous step that the caller starts:
 * it wraps the changes in a change set and lets the core preview it. No request state is kept in
 * the object, so the caller must pass earlier answers again with the next request.
 */
#include "services/model_doctor.h"

#include <exception>
#include <utility>

#include "core/vermilux_core.h"

namespace vx::app {
namespace {

// Spanish whatever the interface language: the provider is told the
// project's own vocabulary.
const char* const kSystemText =
    "Eres el resolvedor de modelos de Vermilux Studio (Convención Vermilux, VBC).\n"
    "Recibirás un blueprint en JSON y UN problema de validación. Devuelve SOLO un\n"
    "objeto JSON, sin prosa fuera de él, con esta forma exacta:\n"
    "\n"
    "{\n"
    "  \"explicacion\": \"una o dos frases en español sobre la causa y el arreglo\",\n"
    "  \"cambios\": [ ...cambios de ChangeSet válidos... ],\n"
    "  \"preguntas\": [ ...preguntas cortas si falta información... ]\n"
    "}\n"
    "\n"
    "Tipos de cambio válidos (únicos; el campo de acción se llama \"op\"):\n"
    "  "
    "{\"op\":\"add_node\",\"node\":{\"id\":\"...\",\"kind\":\"screen|process|operation|decision|input|output|"
    "data|application|system|subsystem|module|component\",\"name\":\"...\",\"description\":\"...\","
    "\"position\":{\"x\":0,\"y\":0},\"parent_id\":null,\"properties\":{}}}\n"
    "  {\"op\":\"update_node\",\"node_id\":\"...\",\"name\":\"...\",\"description\":\"...\",\"kind\":\"...\","
    "\"properties\":{...}}\n"
    "  {\"op\":\"remove_node\",\"node_id\":\"...\"}\n"
    "  {\"op\":\"add_connection\",\"connection\":{\"id\":\"...\",\"source\":\"...\",\"target\":\"...\","
    "\"kind\":\"flow|data_flow|dependency\",\"label\":\"...\"}}\n"
    "  {\"op\":\"update_connection\",\"connection_id\":\"...\",\"label\":\"...\",\"kind\":\"...\"}\n"
    "  {\"op\":\"remove_connection\",\"connection_id\":\"...\"}\n"
    "\n"
    "Reglas:\n"
    "1. Usa SIEMPRE ids existentes del documento para conexiones y actualizaciones;\n"
    "   los ids nuevos deben ser únicos y no colisionar con ningún id existente.\n"
    "2. Si el problema es una decisión sin ramas: añade los nodos operation/output\n"
    "   que hagan falta y sus conexiones flow etiquetadas (\"Sí\"/\"No\" o las que la\n"
    "   spec del nodo sugiera).\n"
    "3. Si falta un destino de LLAMAR: propón el nodo proceso con nombre coherente.\n"
    "4. Si NO puedes resolver con seguridad (el nombre real del destino, el negocio\n"
    "   de la rama, qué nodo duplicado conservar): deja \"cambios\":[] y haz de 1 a 3\n"
    "   preguntas concretas en \"preguntas\". Preguntar vale más que adivinar.\n"
    "5. Nunca cambies datos de negocio sin base en la spec; nunca inventes campos.\n";

const char* const kBatchInstruction =
    "Propón cambios para TODOS los problemas que puedas resolver con seguridad y pregunta solo por los que "
    "requieran decisión del programador.";

// Answers are sent next to their questions because the AI gets no other record of the earlier
// exchange from this class.
Json clarificationList(const QList<Clarification>& clarifications) {
    Json list = Json::array();
    for (const Clarification& pair : clarifications)
        list.push_back(
            Json{{"pregunta", pair.question.toStdString()}, {"respuesta", pair.answer.toStdString()}});
    return list;
}

// Compact, key order kept, non-ASCII as it is.
QString compact(const Json& value) {
    // With the replace handler, invalid UTF-8 inside a document becomes replacement characters
    // instead of an exception while the request is being built.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

// A null core is accepted: requests never touch it and aplicable then answers false.
ModelDoctor::ModelDoctor(VermiluxCore* core, AiCompletionFn complete)
    : core_(core), complete_(std::move(complete)) {}

const QString& ModelDoctor::systemText() {
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QString text = QString::fromUtf8(kSystemText);
    return text;
}

QString ModelDoctor::singleRequest(const Json& document, const Json& problem,
                                   const QList<Clarification>& clarifications) {
    Json request = Json::object();
    request["blueprint"] = document;
    request["problema"] = problem;
    // Without earlier answers the key is left out altogether, not sent as an empty list.
    if (!clarifications.isEmpty()) request["aclaraciones_previas"] = clarificationList(clarifications);
    return compact(request);
}

QString ModelDoctor::batchRequest(const Json& document, const Json& problems,
                                  const QList<Clarification>& clarifications) {
    Json request = Json::object();
    request["blueprint"] = document;
    request["problemas"] = problems;
    // The system text speaks of one problem, so the batch carries its own instruction to cover
    // them all.
    request["instruccion"] = kBatchInstruction;
    // Answers typed on the global card travel with the next batch.
    if (!clarifications.isEmpty()) request["aclaraciones_previas"] = clarificationList(clarifications);
    return compact(request);
}

void ModelDoctor::proponer(const Json& document, const Json& problem,
                           const QList<Clarification>& clarifications, DoctorDone done) const {
    ask(singleRequest(document, problem, clarifications), kSingleTokens, std::move(done));
}

void ModelDoctor::proponerLote(const Json& document, const Json& problems,
                               const QList<Clarification>& clarifications, DoctorDone done) const {
    // A batch may need changes for several problems in one reply, hence its larger budget of 2400
    // tokens against 1600 for a single problem.
    ask(batchRequest(document, problems, clarifications), kBatchTokens, std::move(done));
}

void ModelDoctor::ask(const QString& user, int maxTokens, DoctorDone done) const {
    // The callback captures done but not this, so a reply that arrives after the doctor is
    // destroyed can still be handled. Parsing is static for the same reason.
    complete_(systemText(), user, maxTokens, true,
              [done = std::move(done)](const AiOutcome<QString>& outcome) {
                  if (!outcome.ok()) {
                      // A failed completion is passed on with its original error, and no parsing
                      // is tried.
                      done(AiOutcome<DoctorProposal>::failure(outcome.error()));
                      return;
                  }
                  std::optional<DoctorProposal> proposal;
                  std::exception_ptr failure;
                  // Only the parsing is guarded. Were done called inside the try, an exception
                  // thrown by the caller's own code would be taken for a bad reply and done would
                  // run a second time.
                  try {
                      proposal = parse(outcome.value());
                  } catch (...) {
                      // Keeps the exception with its type, so the caller receives the FormatError
                      // itself and not a generic failure.
                      failure = std::current_exception();
                  }
                  // An unreadable reply still arrives here as a success, with rawReply set; the
                  // failure branch is for replies whose parsing threw.
                  done(proposal ? AiOutcome<DoctorProposal>::success(std::move(*proposal))
                                : AiOutcome<DoctorProposal>::failure(failure));
              });
}

bool ModelDoctor::aplicable(const QString& blueprintId, const DoctorProposal& proposal) const {
    // Checked first so that a proposal with questions alone costs no call to the core.
    if (!proposal.hasChanges() || !core_) return false;
    Json changes = Json::array();
    for (const Json& change : proposal.changes)
        changes.push_back(change);
    // The AI may leave the explanation out or null, which parse stores as an empty text; a fixed
    // rationale then takes its place.
    const Json changeset{{"rationale", proposal.explanation.isEmpty() ? std::string("propuesta de IA")
                                                                      : proposal.explanation.toStdString()},
                         {"changes", std::move(changes)}};
    try {
        const Json reply = core_->validateChangesetPreview(blueprintId, changeset);
        const auto ok = reply.find("ok");
        // Acceptance needs a real boolean true. A reply without "ok", or with the text "true",
        // counts as a refusal, and the type test keeps get from throwing.
        return ok != reply.end() && ok->is_boolean() && ok->get<bool>();
    } catch (...) {
        // An exception from the core or from building the change set means not applicable, so
        // callers need no handler of their own.
        return false;
    }
}

}  // namespace vx::app
