/*
 * Answers what to show for a module, a step group, an evaluation area or a severity by looking its
 * key up in fixed tables. Functions that return Text leave the choice of language to the caller,
 * while those that return QString for a hint or an area have already passed the pair through tx().
 * Unknown input still gets an answer: modules fall back to "notes", step numbers are clamped and
 * areas return their own key. The tables are constant once built, so references into them stay
 * valid.
 */
#include "ui/promptproject/module_texts.h"

#include <QMap>

#include "ui/promptproject/pp_widgets.h"

namespace vx::app::pp {
namespace {

// The members are filled by position in the table below: label, icon name, hint. The pages without
// a hint carry an empty pair.
struct ModuleInfo {
    Text label;
    QString icon;
    Text hint;
};

// The table is a local static, built at the first call and constant from then on, which also makes
// it independent of the order in which other globals are initialised. The "notes" entry must stay:
// infoOf() reads it without checking that it was found.
const QMap<QString, ModuleInfo>& modules() {
    // Neighbouring string literals join into one, so the pieces of the build hint read as a single
    // sentence. The space inside each piece is what separates the words.
    static const QMap<QString, ModuleInfo> table{
        {"overview", {{"Overview", "Resumen"}, "dashboard", {"", ""}}},
        {"review", {{"Consistency", "Coherencia"}, "fact_check", {"", ""}}},
        {"megaprompt", {{"Megaprompt", "Megaprompt"}, "article", {"", ""}}},
        {"identity",
         {{"Identity and vision", "Identidad y visión"},
          "flag",
          {"What is built, for whom, why, and what stays out.",
           "Qué se construye, para quién, por qué y qué queda fuera."}}},
        {"requirements",
         {{"Requirements", "Requerimientos"},
          "checklist",
          {"Every requirement with its code, type, acceptance criteria and traceability.",
           "Cada requerimiento con su código, tipo, criterios de aceptación y trazabilidad."}}},
        {"contexts",
         {{"Contexts", "Contextos"},
          "public",
          {"Information the agent needs to understand the business and its constraints.",
           "Información que el agente necesita para entender el negocio y sus restricciones."}}},
        {"architecture",
         {{"Architecture and technology", "Arquitectura y tecnologías"},
          "account_tree",
          {"The decided stack and why; decisions without a reason cannot be reviewed.",
           "Stack decidido y por qué; las decisiones sin razón no se pueden revisar."}}},
        {"data_model",
         {{"Data model", "Modelo de datos"},
          "storage",
          {"Entities, fields, keys and relations that sustain the requirements.",
           "Entidades, campos, claves y relaciones que sostienen los requerimientos."}}},
        {"processes",
         {{"Processes and pseudocode", "Procesos y pseudocódigo"},
          "code",
          {"The logic in structured pseudocode, ready to implement and simulate.",
           "La lógica en pseudocódigo estructurado, lista para implementar y simular."}}},
        {"diagrams",
         {{"Diagrams", "Diagramas"},
          "schema",
          {"Architecture, flows and navigation as visual support, not bureaucracy.",
           "Arquitectura, flujos y navegación como apoyo visual, no como burocracia."}}},
        {"visual",
         {{"Visual design and assets", "Diseño visual y recursos"},
          "palette",
          {"Visual identity, palette, typography and graphic assets.",
           "Identidad visual, paleta, tipografía y recursos gráficos."}}},
        {"mockups",
         {{"Mockups and prototypes", "Mockups y prototipos"},
          "smartphone",
          {"Visual references linked to screens of the design.",
           "Referencias visuales vinculadas a pantallas del diseño."}}},
        {"skills",
         {{"Skills and capabilities", "Skills y capacidades"},
          "extension",
          {"Specialized capabilities the agent must apply and when.",
           "Capacidades especializadas que el agente debe aplicar y cuándo."}}},
        {"testing",
         {{"Testing and quality", "Testing y calidad"},
          "science",
          {"How it will be verified and when it counts as done.",
           "Cómo se comprobará que está bien y cuándo se considera terminado."}}},
        {"deliverables",
         {{"Deliverables", "Entregables"},
          "description",
          {"Documents that ship with the code.", "Documentos que acompañan al código en la entrega."}}},
        {"instructions",
         {{"Agent instructions", "Instrucciones al agente"},
          "format_list_bulleted",
          {"How the agent must work: reading order, workflow and prohibitions.",
           "Cómo debe trabajar el agente: orden de lectura, flujo y prohibiciones."}}},
        {"build",
         {{"Build", "Construcción"},
          "construction",
          {"Traceable build tasks: seed from processes, dependency order, impact of each change and per-task "
           "VPP "
           "export.",
           "Tareas de construcción trazables: semilla desde los procesos, orden por dependencias, impacto de "
           "cada "
           "cambio y export VPP por tarea."}}},
        {"notes",
         {{"Decisions and risks", "Decisiones y riesgos"},
          "help_outline",
          {"Open questions, risks and decisions still to resolve.",
           "Preguntas abiertas, riesgos y decisiones pendientes de resolver."}}},
    };
    return table;
}

// Returns a reference into the static table, so nothing is copied and the caller may keep it. A
// key such as "unknown" ends at the entry for "notes".
const ModuleInfo& infoOf(const QString& module) {
    auto it = modules().find(module);
    return it != modules().end() ? it.value() : modules().find(QStringLiteral("notes")).value();
}

// One row per step group, with the label in column 0 and the hint in column 1: kSteps[2][0] is
// "Screens". The upper bound of 5 in _stepLabel() and _stepHint() is the last row here, so a row
// added or removed changes both bounds.
const Text kSteps[6][2] = {
    {{"Idea and scope", "Idea y alcance"},
     {"What you need, for whom and how far.", "Qué necesita, para quién y hasta dónde."}},
    {{"Structure and logic", "Estructura y lógica"},
     {"How it works, its data and decisions.", "Cómo funciona, sus datos y decisiones."}},
    {{"Screens", "Pantallas"},
     {"Mockups and the look of the experience.", "Mockups y apariencia de la experiencia."}},
    {{"Project skills", "Skills del proyecto"},
     {"Capabilities that will help build it.", "Capacidades que ayudarán a construirlo."}},
    {{"Review", "Revisión"},
     {"Resolve gaps and check consistency.", "Resolver huecos y comprobar coherencia."}},
    {{"Delivery", "Entrega"},
     {"The megaprompt for the AI that will build it.", "El megaprompt para la IA que lo construirá."}},
};

}  // namespace

// Returns the pair in both languages; the caller passes it through tx(), as the page title does.
Text _moduleLabel(const QString& module) {
    return infoOf(module).label;
}

// An unknown module is turned into "notes" before the test for pages without a hint, so it gets
// the notes hint, in line with the label and icon that infoOf() gives it. The result is already in
// one language, unlike the label.
QString _moduleHint(const QString& module) {
    const QString key = modules().contains(module) ? module : QStringLiteral("notes");
    if (key == QLatin1String("overview") || key == QLatin1String("review") ||
        key == QLatin1String("megaprompt"))
        return {};
    return tx(infoOf(key).hint);
}

// The value is an icon's name and not an image: "identity" gives "flag", and an unknown module
// gives "help_outline" from the notes entry.
QString _moduleIcon(const QString& module) {
    return infoOf(module).icon;
}

// Group numbers outside 0 to 5 are clamped and cannot read past the table: -1 gives "Idea and
// scope" and 9 gives "Delivery".
Text _stepLabel(int group) {
    return kSteps[qBound(0, group, 5)][0];
}

// Clamped exactly like the label, so that both come from the same row for every number.
Text _stepHint(int group) {
    return kSteps[qBound(0, group, 5)][1];
}

// The area keys are Spanish words and form a separate set from the module keys: the data model is
// "datos" here and "data_model" in modules(). A module key passed by mistake may therefore come
// back untranslated.
QString _areaLabel(const QString& area) {
    static const QMap<QString, Text> labels{
        {"identidad", {"Identity", "Identidad"}},
        {"requerimientos", {"Requirements", "Requerimientos"}},
        {"contextos", {"Contexts", "Contextos"}},
        {"arquitectura", {"Architecture", "Arquitectura"}},
        {"datos", {"Data model", "Modelo de datos"}},
        {"procesos", {"Processes", "Procesos"}},
        {"diagramas", {"Diagrams", "Diagramas"}},
        {"diseno", {"Visual design", "Diseño visual"}},
        {"mockups", {"Mockups", "Mockups"}},
        {"skills", {"Skills", "Skills"}},
        {"testing", {"Testing", "Testing"}},
        {"entregables", {"Deliverables", "Entregables"}},
        {"instrucciones", {"Instructions", "Instrucciones"}},
        {"trazabilidad", {"Traceability", "Trazabilidad"}},
        {"construccion", {"Build", "Construcción"}},
        {"riesgos", {"Risks", "Riesgos"}},
    };
    auto it = labels.find(area);
    return it == labels.end() ? area : tx(it.value());
}

// The switch has no default branch, so a compiler that checks enumerations can warn when a
// severity is added without a text. The Spanish forms carry an optional plural ending, as in
// "faltante(s)", and so fit beside any count.
Text severityText(FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::critical:
        return {"critical", "crítico(s)"};
    case FindingSeverity::inconsistency:
        return {"inconsistency", "inconsistencia(s)"};
    case FindingSeverity::missing:
        return {"missing", "faltante(s)"};
    case FindingSeverity::warning:
        return {"warning", "advertencia(s)"};
    case FindingSeverity::recommendation:
        return {"recommendation", "recomendación(es)"};
    // Leaves the switch and ends at the empty pair below, which callers can take as the sign that
    // there is nothing to show.
    case FindingSeverity::optional:
        break;
    }
    // A value outside the listed severities also ends here, so the function returns on every path.
    return {"", ""};
}

}  // namespace vx::app::pp
