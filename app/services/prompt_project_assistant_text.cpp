// The assistant's fixed prompts and its reply readers: pure text work, shared
// with the planning assistant and read by the fuzz target of AI replies.
#include <algorithm>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "services/ai/ai_json_read.h"
#include "services/prompt_project_assistant.h"

namespace vx::app {
namespace {

// Markdown marker that parseProposal strips when a reply arrives wrapped in a code block despite
// the prompt.
const char* const kFence = "```";

// One row of the guidance table: the exact module name and the UTF-8 text that systemPrompt places
// as its rule 5.
struct Guidance {
    const char* module;
    const char* text;
};

// Each text tells the model whether to answer with items or with fields, and which member names to
// use. proposalFrom checks only that items is a list and fields an object, so what lies inside
// them is left to the core's preview.
const Guidance kGuidance[] = {
    {"requirements",
     "Propón requerimientos que falten y sean deducibles del contexto. items: "
     "[{\"kind\":\"functional|non_functional|business_rule|user_story|use_case|validation|exception|"
     "permission\",\"title\":\"...\",\"statement\":\"una frase verificable\",\"acceptance\":[\"criterio "
     "observable\"],\"priority\":\"must|should|could\"}]. No repitas los códigos existentes; el núcleo "
     "asigna el siguiente."},
    {"data_model",
     "Propón entidades que sostengan los requerimientos. items: "
     "[{\"name\":\"tabla\",\"description\":\"...\",\"fields\":[{\"name\":\"campo\",\"data_type\":\"entero|"
     "texto|decimal|fecha|booleano\",\"key\":\"primary|foreign|unique|none\",\"references\":\"entidad."
     "campo\"}]}]. No dupliques entidades existentes; toda entidad necesita clave primaria."},
    {"processes",
     "Propón procesos con pseudocódigo estructurado. items: "
     "[{\"name\":\"...\",\"summary\":\"...\",\"trigger\":\"...\",\"errors\":[\"...\"],\"pseudocode\":[{"
     "\"op\":\"recibir\",\"variable\":\"solicitud\",\"source\":\"usuario\"},{\"op\":\"guardar\",\"target\":"
     "\"ordenes\",\"value\":\"solicitud\"}]}]. Operaciones válidas: recibir, definir, asignar, consultar, "
     "guardar, si, para_cada, mientras, llamar, devolver, generar_error, finalizar."},
    {"testing",
     "Propón casos de prueba derivados de los requerimientos. items: "
     "[{\"requirement\":\"FR-001\",\"title\":\"...\",\"given\":\"...\",\"when\":\"...\",\"then\":\"...\","
     "\"level\":\"unit|integration|functional|ui|security|performance\"}]."},
    {"skills",
     "Propón capacidades especializadas. items: "
     "[{\"name\":\"...\",\"purpose\":\"...\",\"when\":\"diseño|implementación|pruebas|despliegue\"}]."},
    {"contexts",
     "Propón contextos que el agente debe conocer. items: "
     "[{\"kind\":\"empresarial|operativo|negocio|tecnologico|legal|integracion|referencia\",\"title\":"
     "\"...\",\"summary\":\"...\"}]."},
    {"deliverables",
     "Propón entregables documentales. items: "
     "[{\"title\":\"...\",\"kind\":\"funcional|tecnico|api|datos|despliegue|usuario\",\"format\":"
     "\"markdown|pdf\"}]."},
    {"notes",
     "Propón decisiones pendientes, preguntas o riesgos detectados. items: "
     "[{\"kind\":\"decision|question|risk|task\",\"text\":\"...\"}]."},
    {"mockups",
     "Propón qué pantallas necesitan mockup (referencias), no los dibujes. items: "
     "[{\"name\":\"...\",\"screen\":\"proceso o requerimiento que sirve\",\"notes\":\"qué debe "
     "mostrar\"}]. Máximo 5, sólo las pantallas que aportan algo; no repitas las ya listadas."},
    {"diagrams",
     "Propón UN diagrama que aclare la arquitectura del proyecto. items: "
     "[{\"title\":\"...\",\"kind\":\"architecture|components|process_flow|activity|sequence|navigation|"
     "entity_relation|infrastructure|auth_flow|business_process|integration\",\"description\":\"...\","
     "\"nodes\":[{\"label\":\"...\",\"group\":\"capa\",\"shape\":\"rounded\"}],\"edges\":[{\"from\":"
     "\"Etiqueta A\",\"to\":\"Etiqueta B\",\"label\":\"...\"}]}]. Las conexiones se resuelven por la "
     "etiqueta del nodo. No inventes entidades ni procesos que no estén en el contexto."},
    {"identity",
     "Este módulo se edita por campos. fields admite texto: problem, vision, description, name; y "
     "listas: goals, users, scope, out_of_scope, success_metrics, constraints, use_cases."},
    {"architecture",
     "Este módulo se edita por campos de texto: platform, language, framework, style, database, auth, "
     "hosting, deploy_strategy; y listas: dependencies, environments, external_services. Advierte en "
     "\"summary\" cualquier incompatibilidad que detectes."},
    {"visual",
     "Este módulo se edita por campos de texto: identity, style, navigation, responsive_notes; y listas: "
     "typography, components, asset_sources."},
};

// Used for a module name that has no row in the table above; it asks for an edit by fields.
const char* const kOtherGuidance =
    "Este módulo se edita por campos: autonomy (guided|autonomous_with_approval|autonomous), notes, y "
    "listas must_read_order, workflow, forbidden, verification.";

// The member names asked for here are the ones isAcceptableReview reads. Renaming findings or
// problem in this text alone would make replies that follow the prompt fail that check and be
// refused.
const char* const kReviewSystem =
    "Eres el revisor técnico del proyecto y tu trabajo es **cuestionar**, no aprobar.\n"
    "Recibes el plan completo (lo que un agente de IA implementará) y una lista de\n"
    "problemas detectados por reglas.\n"
    "\n"
    "Señala SOLO problemas reales y accionables:\n"
    "- Contradicciones entre partes (stack con plataforma, datos con procesos, alcance con pantallas).\n"
    "- Decisiones tecnológicas incoherentes, sobredimensionadas o caras para el objetivo.\n"
    "- Huecos que harían fracasar la implementación (faltan reglas, permisos, errores, datos, criterios).\n"
    "- Riesgos concretos del proyecto tal como está descrito.\n"
    "\n"
    "Reglas duras:\n"
    "1. Responde SOLO JSON: {\"findings\":[{\"severity\":\"critical|inconsistency|missing|warning|"
    "recommendation\",\n"
    "   \"area\":\"...\",\"problem\":\"qué está mal (1 frase)\",\"why\":\"por qué importa\",\"suggestion\":"
    "\"cambio concreto\"}]}\n"
    "2. Máximo 8 hallazgos, los más graves primero. No repitas los ya detectados por reglas.\n"
    "3. Si el plan está bien en un aspecto, NO inventes un problema para rellenar.\n"
    "4. Español, concreto, sin sermones. Cero relleno.\n";

// Lets the secondary members of a finding be null, while a number, list or object in their place
// still counts as malformed.
bool isTextOrNull(const Json& value) {
    return value.is_null() || value.is_string();
}

}  // namespace

// Gives an empty text when the summary is not a string. Proposals built by proposalFrom hold a
// string there, empty if the model gave none.
QString ProposalDraft::summary() const {
    const Json& value = read::member(proposal, "summary");
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Takes the text from the first opening brace to the last closing one, so words around the object
// do no harm: from 'Claro: {"a":1} listo' it reads {"a":1}. Two separate objects in one reply give
// a slice that spans both and is not one JSON value.
std::optional<Json> PromptProjectAssistant::parseProposal(const QString& reply) {
    QString text = reply.trimmed();
    // Only a reply that begins with a fence is unwrapped. Its first line goes as a whole, because
    // a language name such as json may follow the marker.
    if (text.startsWith(QLatin1String(kFence))) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        if (newline >= 0) text = text.mid(newline + 1);
        // Searching from the end finds the closing fence even when a JSON text inside the block
        // contains the same marker.
        const qsizetype close = text.lastIndexOf(QLatin1String(kFence));
        if (close >= 0) text = text.left(close);
    }
    const qsizetype first = text.indexOf(QLatin1Char('{'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('}'));
    // Also covers a closing brace that comes before the opening one, as in "} {", where first is 2
    // and last is 0 and the slice would have a negative length.
    if (first < 0 || last < 0 || first >= last) return std::nullopt;
    // The + 1 keeps the closing brace: with first 4 and last 10 the slice is 7 characters long.
    std::optional<Json> parsed = parseJson(text.mid(first, last - first + 1).toUtf8());
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

// Accepts or refuses the review as a whole: one bad finding refuses all of it. An empty findings
// list is accepted, since the prompt tells the model not to invent problems.
bool PromptProjectAssistant::isAcceptableReview(const QString& reply) {
    const std::optional<Json> object = parseProposal(reply);
    if (!object) return false;
    const Json& findings = read::member(*object, "findings");
    if (!findings.is_array()) return false;
    for (const Json& finding : findings) {
        if (!finding.is_object()) return false;
        const Json& problem = read::member(finding, "problem");
        // A problem made only of spaces is refused, as a finding without a description would show
        // the user nothing to act on.
        if (!problem.is_string() || QString::fromStdString(problem.get<std::string>()).trimmed().isEmpty())
            return false;
        // These may be null, but a value of another kind, such as "severity": 3, refuses the whole
        // review.
        for (const char* key : {"severity", "area", "why", "suggestion"})
            if (!isTextOrNull(read::member(finding, key))) return false;
    }
    return true;
}

// Reads leniently, unlike isAcceptableReview: findings it cannot use are left out and an
// unreadable reply gives an empty list. A caller that must tell "no findings" from "bad reply" has
// to run isAcceptableReview first, as reviewPlan does.
QList<Critique> PromptProjectAssistant::parseReview(const QString& reply) {
    QList<Critique> out;
    const std::optional<Json> object = parseProposal(reply);
    if (!object) return out;
    const Json& findings = read::member(*object, "findings");
    if (!findings.is_array()) return out;
    for (const Json& finding : findings) {
        if (!finding.is_object()) continue;
        try {
            Critique critique = Critique::fromJson(finding);
            if (!critique.problem.trimmed().isEmpty()) out.append(std::move(critique));
        } catch (const AppException&) {
            // A finding of the wrong shape is skipped here; reviewPlan refuses it first.
        }
    }
    // Orders by the position of each severity in FindingSeverity, so reordering that enum changes
    // the order of the list. The sort is stable, so findings of equal severity keep the order of
    // the reply, which the prompt asks to be gravest first.
    std::stable_sort(out.begin(), out.end(), [](const Critique& a, const Critique& b) {
        return static_cast<int>(fromWire<FindingSeverity>(a.severity)) <
               static_cast<int>(fromWire<FindingSeverity>(b.severity));
    });
    return out;
}

// Builds a proposal that has its four members with the right kinds, whatever the model left null.
// The module comes from the argument and not from the reply, so the result is bound to the module
// the user asked about.
Json PromptProjectAssistant::proposalFrom(const Json& reply, const QString& module) {
    const Json& replyModule = read::member(reply, "module");
    // A null module is tolerated, but a different one is refused, since its items would land in
    // the wrong part of the document. The comparison is exact, so "Notes" does not match "notes".
    if (!replyModule.is_null() && replyModule != Json(module.toStdString()))
        throw FormatError(QStringLiteral("La propuesta pertenece a otro módulo y no se puede aplicar."));
    const Json& summary = read::member(reply, "summary");
    const Json& items = read::member(reply, "items");
    const Json& fields = read::member(reply, "fields");
    // The kinds are checked before anything is built, because the fallbacks below would otherwise
    // turn a misplaced value, such as an object under items, into an empty list and hide the
    // mistake.
    if (!summary.is_null() && !summary.is_string())
        throw TypeError(QStringLiteral("\"summary\" de la propuesta no es un texto"));
    if (!items.is_null() && !items.is_array())
        throw TypeError(QStringLiteral("\"items\" de la propuesta no es una lista"));
    if (!fields.is_null() && !fields.is_object())
        throw TypeError(QStringLiteral("\"fields\" de la propuesta no es un objeto"));
    Json proposal = Json::object();
    proposal["module"] = module.toStdString();
    // After the checks above only null can reach the fallbacks, which become an empty text, list
    // or object.
    proposal["summary"] = summary.is_string() ? summary : Json("");
    proposal["items"] = items.is_array() ? items : Json::array();
    proposal["fields"] = fields.is_object() ? fields : Json::object();
    return proposal;
}

// Compares names exactly and in table order; an unknown module gets the general text and not an
// error.
QString PromptProjectAssistant::moduleGuidance(const QString& module) {
    for (const Guidance& g : kGuidance)
        if (module == QLatin1String(g.module)) return QString::fromUtf8(g.text);
    return QString::fromUtf8(kOtherGuidance);
}

QString PromptProjectAssistant::systemPrompt(const QString& module) {
    // The module name is put in before the guidance is appended, so a "%1" in a guidance text
    // would stay as written. The literal ends in "5. " because the guidance becomes the last rule;
    // new rules must go above it.
    return QStringLiteral(
               "Eres ingeniero de software senior acompañando a un programador en Vermilux Studio.\n"
               "Trabajas sobre el módulo \"%1\" de un PromptProject: NO implementas código, diseñas.\n"
               "\n"
               "Reglas duras:\n"
               "1. Responde SOLO con JSON, sin markdown:\n"
               "   {\"module\":\"%1\",\"summary\":\"qué propones y por qué (1 "
               "frase)\",\"items\":[...],\"fields\":{...}}\n"
               "2. Sólo propones lo que el contexto permite deducir. Si falta información, NO la inventes:\n"
               "   devuelve items/fields vacíos y dilo en \"summary\".\n"
               "3. No contradigas decisiones ya aceptadas (stack, base de datos, alcance).\n"
               "4. Español, concreto y verificable. Nada de relleno.\n"
               "5. ")
               .replace(QStringLiteral("%1"), module) +
           moduleGuidance(module) + QLatin1Char('\n');
}

QString PromptProjectAssistant::userPrompt(const Json& context, const QString& note) {
    QString text = QStringLiteral("CONTEXTO DEL PROYECTO (lo único que puedes asumir):\n");
    // Indents by 2 and leaves accented letters unescaped. The replace handler puts a substitution
    // character where a string is not valid UTF-8; the default handler would throw there.
    text += QString::fromStdString(context.dump(2, ' ', false, Json::error_handler_t::replace));
    text += QStringLiteral("\n\n");
    const QString trimmed = note.trimmed();
    // A note of blanks only leaves its heading out, so the model does not see an empty section.
    if (!trimmed.isEmpty())
        text += QStringLiteral("NOTA DEL PROGRAMADOR:\n") + trimmed + QStringLiteral("\n\n");
    text += QStringLiteral("Devuelve ahora el JSON de propuesta para este módulo.\n");
    return text;
}

QString PromptProjectAssistant::reviewSystemPrompt() {
    return QString::fromUtf8(kReviewSystem);
}

QString PromptProjectAssistant::reviewUserPrompt(const QString& plan) {
    // The plan is joined by concatenation and not through arg, so a "%1" inside the plan reaches
    // the model unchanged.
    return QStringLiteral("PLAN DEL PROYECTO (contrato que recibirá el agente):\n") + plan +
           QStringLiteral(
               "\n\n---\n"
               "El núcleo ya detectó 0 problema(s) por reglas. Céntrate en lo\n"
               "que las reglas NO pueden ver: coherencia entre partes, decisiones desproporcionadas\n"
               "y huecos que harían fracasar la implementación. Devuelve ahora el JSON.\n");
}

}  // namespace vx::app
