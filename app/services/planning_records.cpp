// What every planning step shares: the records, the bilingual messages, the
// planning tables and the small routines over document maps.
#include "services/planning_assistant.h"

namespace vx::app {
namespace {

// Both texts are UTF-8 literals held as plain pointers, so the table costs nothing to build and
// has nothing to free. They become a QString only when _message picks one.
struct Message {
    const char* kind;
    const char* es;
    const char* en;
};

// Looked up by kind in _message. A kind spelled differently here than at the call that raises it
// isn't reported: the lookup falls through to kMalformed and the user sees the malformed-response
// text instead.
const Message kMessages[] = {
    {"questions",
     "La respuesta no contiene preguntas válidas y autorizaciones inequívocas. Reintenta; no se ha "
     "confirmado que el plan esté completo.",
     "The response does not contain valid questions and unambiguous scopes. Retry; the plan has not been "
     "confirmed complete."},
    {"answers", "Hay respuestas u opciones desconocidas. No se aplicó nada.",
     "Unknown answers or options. Nothing was applied."},
    {"scope", "La propuesta excede las decisiones autorizadas.",
     "The proposal exceeds the authorized decisions."},
    {"preservation",
     "El núcleo alteraría datos, referencias o metadatos fuera del alcance, o eliminaría decisiones "
     "existentes.",
     "The core would alter out-of-scope data, references or metadata, or remove existing decisions."},
    {"core",
     "El núcleo rechazó o ignoró parte de la propuesta. Este cambio puede requerir edición manual; no se "
     "aplicó nada.",
     "The core rejected or ignored part of the proposal. This change may require manual editing; nothing "
     "was applied."},
    {"unchanged", "La propuesta no produce cambios verificables. No se dio ninguna decisión por resuelta.",
     "The proposal produces no verifiable changes. No decision was marked resolved."},
    {"token", "La propuesta contiene un valor canónico no válido.",
     "The proposal contains an invalid canonical token."},
};

// Starting value of the lookup in _message, so it answers for every kind absent from kMessages.
// "response", which _map raises, is one of those and relies on this.
const Message kMalformed{"response",
                         "Respuesta incompleta o malformada. Reintenta; no se aplicó ningún cambio.",
                         "Incomplete or malformed response. Retry; no changes were applied."};

// Keeps the order given, so the tables below list their entries as written.
QStringList words(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* w : list)
        out.append(QString::fromUtf8(w));
    return out;
}

}  // namespace

// A null pointer and a value of another type both give an empty text, so a caller can pass a
// lookup result straight in but can't tell the two cases apart.
QString planningText(const Json* value) {
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

QString planningOperationName(PlanningOperation operation) {
    switch (operation) {
    case PlanningOperation::fields:
        return QStringLiteral("fields");
    case PlanningOperation::add:
        return QStringLiteral("add");
    case PlanningOperation::update:
        return QStringLiteral("update");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new operation is left without a name.
    return QString();
}

// Compares against planningOperationName, so the two directions share one spelling. A new
// operation must also join this list or its name won't be read back. The match is exact: "add" is
// found, "Add" gives nullopt.
std::optional<PlanningOperation> planningOperationFrom(const QString& name) {
    for (PlanningOperation op :
         {PlanningOperation::fields, PlanningOperation::add, PlanningOperation::update})
        if (planningOperationName(op) == name) return op;
    return std::nullopt;
}

Json PlanningOption::toJson() const {
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["label"] = label.toStdString();
    out["reason"] = reason.toStdString();
    out["recommended"] = recommended;
    return out;
}

Json PlanningQuestion::toJson() const {
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["module"] = module.toStdString();
    out["question"] = question.toStdString();
    out["reason"] = reason.toStdString();
    out["operation"] = planningOperationName(operation).toStdString();
    out["target"] = target.toStdString();
    // Started as an array so that a question without fields is written as [] and not as null; the
    // options below do the same.
    Json list = Json::array();
    for (const QString& field : fields)
        list.push_back(field.toStdString());
    out["fields"] = std::move(list);
    // The trailing underscore matters: a local called options would hide the member that the loop
    // below reads.
    Json options_ = Json::array();
    for (const PlanningOption& option : options)
        options_.push_back(option.toJson());
    out["options"] = std::move(options_);
    return out;
}

// Skipping wins over anything else that was filled in. A chosen option is enough without text,
// while text counts only if something is left after trimming: "  " with no option is unanswered.
bool PlanningAnswer::answered() const {
    return !skipped && (optionId.has_value() || !text.trimmed().isEmpty());
}

// The lists are built together on the first call, whichever set is asked for, and live until the
// program ends, so the returned reference can be kept. The spellings are data values, some Spanish
// and some English, and must not be translated or tidied.
const QStringList& planningTokens(TokenSet set) {
    static const QStringList autonomy = words({"guided", "autonomous_with_approval", "autonomous"});
    static const QStringList priority = words({"must", "should", "could", "wont"});
    static const QStringList requirementKind =
        words({"functional", "non_functional", "business_rule", "user_story", "use_case", "validation",
               "exception", "permission", "flow"});
    static const QStringList contextKind =
        words({"empresarial", "operativo", "negocio", "tecnologico", "legal", "integracion", "referencia"});
    static const QStringList deliverableKind =
        words({"funcional", "tecnico", "arquitectura", "instalacion", "usuario", "api", "datos", "despliegue",
               "mantenimiento", "readme", "desarrollador"});
    static const QStringList deliverableFormat = words({"markdown", "pdf"});
    static const QStringList noteKind = words({"decision", "question", "risk", "task"});
    static const QStringList testLevel =
        words({"unit", "integration", "functional", "ui", "security", "performance", "acceptance"});
    static const QStringList fieldKey = words({"none", "primary", "foreign", "unique"});
    static const QStringList diagramKind =
        words({"architecture", "components", "process_flow", "activity", "sequence", "navigation",
               "entity_relation", "infrastructure", "auth_flow", "business_process", "integration"});
    static const QStringList nodeShape = words({"box", "rounded", "cylinder", "person", "note", "group"});
    static const QStringList edgeKind = words({"flow", "data_flow", "dependency", "async"});
    switch (set) {
    case TokenSet::autonomy:
        return autonomy;
    case TokenSet::priority:
        return priority;
    case TokenSet::requirementKind:
        return requirementKind;
    case TokenSet::contextKind:
        return contextKind;
    case TokenSet::deliverableKind:
        return deliverableKind;
    case TokenSet::deliverableFormat:
        return deliverableFormat;
    case TokenSet::noteKind:
        return noteKind;
    case TokenSet::testLevel:
        return testLevel;
    case TokenSet::fieldKey:
        return fieldKey;
    case TokenSet::diagramKind:
        return diagramKind;
    case TokenSet::nodeShape:
        return nodeShape;
    case TokenSet::edgeKind:
        return edgeKind;
    }
    // A reference has to be returned even for a value outside the enumerators; no listed set gets
    // here.
    return autonomy;
}

// Pairs each module with its field names, in a fixed order. A field name alone doesn't identify a
// field: "style" belongs to both architecture and visual, so keep the module beside it.
const QList<std::pair<QString, QStringList>>& PlanningAssistant::fieldModules() {
    static const QList<std::pair<QString, QStringList>> table{
        {QStringLiteral("identity"),
         words({"name", "description", "problem", "vision", "goals", "specific_goals", "users", "use_cases",
                "scope", "out_of_scope", "constraints", "success_metrics"})},
        {QStringLiteral("architecture"),
         words({"platform", "language", "framework", "style", "database", "data_access", "api_style", "auth",
                "infrastructure", "hosting", "deploy_strategy", "external_services", "dependencies",
                "environments"})},
        {QStringLiteral("visual"), words({"identity", "style", "navigation", "responsive_notes", "typography",
                                          "components", "asset_sources", "references"})},
        {QStringLiteral("instructions"),
         words({"autonomy", "notes", "must_read_order", "forbidden", "workflow", "verification"})},
    };
    return table;
}

// Modules that hold a list of records, with the fields of one record. _recordPath tells where each
// list sits in the document, and _nameKey names a field that is present in the module's row here.
// A new module has to fit both of those.
const QList<std::pair<QString, QStringList>>& PlanningAssistant::appendModules() {
    static const QList<std::pair<QString, QStringList>> table{
        {QStringLiteral("requirements"), words({"kind", "title", "statement", "acceptance", "priority"})},
        {QStringLiteral("contexts"), words({"kind", "title", "summary", "source_note"})},
        {QStringLiteral("skills"), words({"name", "purpose", "when"})},
        {QStringLiteral("deliverables"), words({"title", "kind", "format", "audience"})},
        {QStringLiteral("notes"), words({"kind", "text"})},
        {QStringLiteral("testing"),
         words({"requirement", "title", "given", "when", "then", "level", "priority"})},
        {QStringLiteral("data_model"), words({"name", "description", "fields"})},
        {QStringLiteral("processes"), words({"name", "summary", "trigger", "errors", "pseudocode"})},
        {QStringLiteral("diagrams"), words({"title", "kind", "description", "nodes", "edges"})},
        {QStringLiteral("mockups"), words({"name", "screen", "notes"})},
    };
    return table;
}

// Bare field names without their module. Each one occurs in a single row of the two tables above,
// so there is no ambiguity now; a new field that reuses a name such as "scope" in another module
// would be covered by the same entry.
const QStringList& PlanningAssistant::listValuedNames() {
    static const QStringList names =
        words({"goals",           "specific_goals", "users",           "use_cases",         "scope",
               "out_of_scope",    "constraints",    "success_metrics", "external_services", "dependencies",
               "environments",    "typography",     "components",      "asset_sources",     "references",
               "must_read_order", "forbidden",      "workflow",        "verification",      "acceptance",
               "errors"});
    return names;
}

// Any language other than "es" gets the English text. Nothing is rejected here; that is the job of
// _language.
QString PlanningAssistant::_message(const QString& language, const QString& kind) {
    const bool es = language == QLatin1String("es");
    const Message* found = &kMalformed;
    for (const Message& m : kMessages)
        if (kind == QLatin1String(m.kind)) found = &m;
    return QString::fromUtf8(es ? found->es : found->en);
}

// Never returns. _map depends on this, since it dereferences its pointer right after the check
// that calls here. The kind travels in the exception along with the translated text.
void PlanningAssistant::_fail(const QString& language, const QString& kind) {
    throw PlanningException(kind, _message(language, kind));
}

// Exact match only, so "ES" or "en_US" is refused. This throws an argument error, unlike _fail,
// because no message language can be chosen yet.
void PlanningAssistant::_language(const QString& language) {
    if (language != QLatin1String("es") && language != QLatin1String("en"))
        throw PlanningArgumentError(QStringLiteral("language"), QStringLiteral("es|en"), language);
}

// The lenient counterpart of _map: anything but an object becomes an empty object instead of an
// exception. The result is a deep copy, so changing it leaves the source alone.
Json PlanningAssistant::_copy(const Json& map) {
    return map.is_object() ? map : Json::object();
}

bool PlanningAssistant::_text(const Json& value) {
    return value.is_string() && !QString::fromStdString(value.get<std::string>()).trimmed().isEmpty();
}

// Gives values a common form for comparison: " Must " and "must" become equal. Types are flattened
// too, so the number 3 matches the text "3", and a missing value matches a JSON null, whose dump
// is also "null".
QString PlanningAssistant::_normalized(const Json* value) {
    if (!value) return QStringLiteral("null");
    const QString text = value->is_string() ? QString::fromStdString(value->get<std::string>())
                                            : QString::fromStdString(value->dump());
    return text.trimmed().toLower();
}

Json PlanningAssistant::_map(const Json* value, const QString& language) {
    // ordered_json keys are always texts; an object is all this asks.
    if (!value || !value->is_object()) _fail(language, QStringLiteral("response"));
    return *value;
}

// Checks the top level only; values and nested objects aren't looked at, and an empty object
// passes. The argument must be an object, as key() throws on array elements.
void PlanningAssistant::_keys(const Json& map, const QStringList& allowed, const QString& language) {
    for (auto it = map.begin(); it != map.end(); ++it)
        if (!allowed.contains(QString::fromStdString(it.key()))) _fail(language, QStringLiteral("scope"));
}

QStringList PlanningAssistant::_recordPath(const QString& module) {
    if (module == QLatin1String("data_model"))
        return {QStringLiteral("data_model"), QStringLiteral("entities")};
    if (module == QLatin1String("testing")) return {QStringLiteral("testing"), QStringLiteral("cases")};
    return {module};
}

// The pointers lead into the document itself, so they hold only while it lives and its arrays
// aren't changed. Elements that aren't objects are left out, which shifts positions: for [{..}, 5,
// {..}] the second result is array index 2. A missing step or a wrong shape gives an empty list.
QList<const Json*> PlanningAssistant::_records(const Json& document, const QString& module) {
    QList<const Json*> out;
    const Json* at = &document;
    for (const QString& step : _recordPath(module)) {
        if (!at->is_object()) return out;
        auto it = at->find(step.toStdString());
        if (it == at->end()) return out;
        at = &*it;
    }
    if (!at->is_array()) return out;
    for (const Json& element : *at)
        if (element.is_object()) out.append(&element);
    return out;
}

// Modules not named here, unknown ones included, fall back to "title".
QString PlanningAssistant::_nameKey(const QString& module) {
    static const QStringList byName = words({"data_model", "processes", "skills", "mockups"});
    if (byName.contains(module)) return QStringLiteral("name");
    if (module == QLatin1String("notes")) return QStringLiteral("text");
    return QStringLiteral("title");
}

}  // namespace vx::app

namespace vx::app {

PlanningAssistant::PlanningAssistant(AiCompletionFn completion, VermiluxCore* core, int questionBudget,
                                     int proposalBudget)
    : completion_(std::move(completion)),
      core_(core),
      questionBudget_(questionBudget),
      proposalBudget_(proposalBudget) {
    // Both ends are allowed: 256 and 32768 pass, 255 throws. Either budget is reported as
    // "maxTokens", so only the number in the error tells which one was wrong.
    for (const int budget : {questionBudget, proposalBudget})
        if (budget < 256 || budget > 32768)
            throw PlanningArgumentError(QStringLiteral("maxTokens"), QStringLiteral("256..32768"),
                                        QString::number(budget));
}

}  // namespace vx::app
