/*
 * Compares two JSON documents and reports where they differ as readable text. diffPromptProjects
 * takes the top-level members of both documents, and the recursive diff descends from there
 * through maps and lists of records until it meets a pair it cannot split further, where it
 * appends one PlanningChange. On the way down the path is kept as raw member and record names;
 * planningLabel turns its steps into labels only when a change is written. _human renders the two
 * values of that change, and _same ends the descent early on equal branches. The walk reads a
 * missing member and a stored null alike, because memberOf gives null for both.
 */
#include "services/planning_diff.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "services/prompt_project_editor.h"

namespace vx::app {
namespace {

// One row of the label table: the raw member name and its two translations. The texts hold
// accented letters in UTF-8, so they must be read with fromUtf8 and not as Latin-1.
struct Label {
    const char* name;
    const char* es;
    const char* en;
};

// Rows are found by name alone, whatever module the member sits in, so one name has one label
// across the document. The lookup table is filled with insert, which means that a second row with
// the same name would replace the first.
const Label kLabels[] = {
    {"identity", "Identidad", "Identity"},
    {"architecture", "Arquitectura", "Architecture"},
    {"requirements", "Requerimientos", "Requirements"},
    {"contexts", "Contextos", "Contexts"},
    {"data_model", "Modelo de datos", "Data model"},
    {"processes", "Procesos", "Processes"},
    {"diagrams", "Diagramas", "Diagrams"},
    {"visual", "Diseño visual", "Visual design"},
    {"skills", "Necesidades de skills", "Skill needs"},
    {"testing", "Pruebas", "Testing"},
    {"deliverables", "Entregables", "Deliverables"},
    {"instructions", "Instrucciones", "Instructions"},
    {"notes", "Notas", "Notes"},
    {"mockups", "Referencias de pantallas", "Screen references"},
    {"name", "Nombre", "Name"},
    {"title", "Título", "Title"},
    {"description", "Descripción", "Description"},
    {"problem", "Problema", "Problem"},
    {"vision", "Visión", "Vision"},
    {"goals", "Objetivos", "Goals"},
    {"specific_goals", "Objetivos específicos", "Specific goals"},
    {"users", "Usuarios", "Users"},
    {"scope", "Alcance", "Scope"},
    {"out_of_scope", "Fuera de alcance", "Out of scope"},
    {"use_cases", "Casos de uso", "Use cases"},
    {"constraints", "Restricciones", "Constraints"},
    {"success_metrics", "Métricas de éxito", "Success metrics"},
    {"platform", "Plataforma", "Platform"},
    {"language", "Lenguaje", "Language"},
    {"framework", "Framework", "Framework"},
    {"style", "Estilo", "Style"},
    {"database", "Base de datos", "Database"},
    {"data_access", "Acceso a datos", "Data access"},
    {"api_style", "Estilo de API", "API style"},
    {"auth", "Autenticación", "Authentication"},
    {"infrastructure", "Infraestructura", "Infrastructure"},
    {"hosting", "Alojamiento", "Hosting"},
    {"deploy_strategy", "Estrategia de despliegue", "Deployment strategy"},
    {"dependencies", "Dependencias", "Dependencies"},
    {"external_services", "Servicios externos", "External services"},
    {"environments", "Entornos", "Environments"},
    {"navigation", "Navegación", "Navigation"},
    {"responsive_notes", "Adaptación de pantalla", "Responsive notes"},
    {"typography", "Tipografía", "Typography"},
    {"components", "Componentes", "Components"},
    {"asset_sources", "Fuentes de recursos", "Asset sources"},
    {"references", "Referencias", "References"},
    {"autonomy", "Autonomía", "Autonomy"},
    {"must_read_order", "Orden de lectura", "Reading order"},
    {"forbidden", "Prohibiciones", "Forbidden actions"},
    {"workflow", "Flujo de trabajo", "Workflow"},
    {"verification", "Verificación", "Verification"},
    {"statement", "Enunciado", "Statement"},
    {"acceptance", "Criterios de aceptación", "Acceptance criteria"},
    {"kind", "Tipo", "Kind"},
    {"priority", "Prioridad", "Priority"},
    {"status", "Estado", "Status"},
    {"code", "Código", "Code"},
    {"summary", "Resumen", "Summary"},
    {"source_note", "Procedencia", "Source"},
    {"purpose", "Propósito", "Purpose"},
    {"when", "Cuándo", "When"},
    {"format", "Formato", "Format"},
    {"audience", "Audiencia", "Audience"},
    {"text", "Texto", "Text"},
    {"requirement", "Requerimiento", "Requirement"},
    {"given", "Dado", "Given"},
    {"then", "Entonces", "Then"},
    {"level", "Nivel", "Level"},
    {"fields", "Campos", "Fields"},
    {"data_type", "Tipo de dato", "Data type"},
    {"nullable", "Permite nulos", "Nullable"},
    {"key", "Clave", "Key"},
    {"default_value", "Valor predeterminado", "Default value"},
    {"indexes", "Índices", "Indexes"},
    {"rules", "Reglas", "Rules"},
    {"trigger", "Disparador", "Trigger"},
    {"errors", "Errores", "Errors"},
    {"pseudocode", "Pseudocódigo", "Pseudocode"},
    {"statements", "Instrucciones", "Statements"},
    {"op", "Operación", "Operation"},
    {"nodes", "Nodos", "Nodes"},
    {"edges", "Conexiones", "Connections"},
    {"label", "Etiqueta", "Label"},
    {"group", "Grupo", "Group"},
    {"shape", "Forma", "Shape"},
    {"from", "Desde", "From"},
    {"to", "Hasta", "To"},
    {"screen", "Pantalla", "Screen"},
    {"mockup_id", "Mockup vinculado", "Linked mockup"},
    {"skill_id", "Skill del catálogo", "Catalog skill"},
    {"id", "Identificador", "Identifier"},
    {"links", "Vínculos", "Links"},
    {"entities", "Entidades", "Entities"},
    {"cases", "Casos", "Cases"},
    {"inputs", "Entradas", "Inputs"},
    {"outputs", "Salidas", "Outputs"},
};

// Matches the exact code only: "ES" or "es-MX" gets the English texts.
bool spanish(const QString& language) {
    return language == QLatin1String("es");
}

// One shared null that lives as long as the program, so functions returning a reference can hand
// it out for "nothing here" without pointing at a temporary.
const Json& nullJson() {
    static const Json null;
    return null;
}

// The result refers into `map` when the key is found, so `map` must outlive it. A value that is
// not a map is treated as having no members, which lets callers pass list elements of any kind.
const Json& memberOf(const Json& map, const std::string& key) {
    if (!map.is_object()) return nullJson();
    auto it = map.find(key);
    return it == map.end() ? nullJson() : *it;
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The keys of `a` in order, then those only `b` has, in b's order.
std::vector<std::string> unionKeys(const Json& a, const Json& b) {
    std::vector<std::string> keys;
    QSet<QString> seen;
    for (const Json* map : {&a, &b}) {
        // A side that is not a map adds no keys. With keys x, y on one side and y, z on the other
        // the result is x, y, z.
        if (!map->is_object()) continue;
        for (auto it = map->begin(); it != map->end(); ++it) {
            if (seen.contains(q(it.key()))) continue;
            seen.insert(q(it.key()));
            keys.push_back(it.key());
        }
    }
    return keys;
}

// "id", else "code", when a non-empty text.
std::optional<QString> keyOf(const Json& element) {
    const Json& id = memberOf(element, "id");
    // Only a missing or null id gives way to the code. With id "" or 7 and code "R1" the element
    // has no key at all, since the chosen id is not a non-empty text.
    const Json& chosen = id.is_null() ? memberOf(element, "code") : id;
    if (chosen.is_string() && !chosen.get<std::string>().empty()) return q(chosen.get<std::string>());
    return std::nullopt;
}

QString plainText(const Json& value) {
    if (value.is_string()) return q(value.get<std::string>());
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // 17 significant digits are enough to restore any double, so this is the fallback if no
        // shorter form matches. NaN never equals itself, so it leaves the loop below unmatched and
        // keeps this text.
        QString text = QString::number(v, 'g', 17);
        // The shortest form that reads back as the same value.
        for (int digits = 1; digits <= 17; ++digits) {
            const QString candidate = QString::number(v, 'g', digits);
            if (candidate.toDouble() == v) {
                text = candidate;
                break;
            }
        }
        // Marks a whole float as a float: 2.0 comes out of the loop as "2" and becomes "2.0".
        // Forms with an exponent, and inf or nan, are left alone because ".0" would spoil them.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
            !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan")))
            text += QStringLiteral(".0");
        return text;
    }
    return q(value.dump());
}

// The record's name: code, title or name (present, not null), else `fallback`.
QString recordName(const Json& element, const QString& fallback) {
    for (const char* key : {"code", "title", "name"}) {
        const Json& value = memberOf(element, key);
        if (!value.is_null()) return value.is_string() ? q(value.get<std::string>()) : plainText(value);
    }
    return fallback;
}

QString childPath(const QString& path, const QString& step) {
    return path.isEmpty() ? step : path + QStringLiteral(" / ") + step;
}

// True for an empty list, so a list that goes from empty to filled is still compared record by
// record.
bool allMaps(const Json& list) {
    for (const Json& element : list)
        if (!element.is_object()) return false;
    return true;
}

// Every element keyed and no key twice within the list.
bool keyedList(const Json& list) {
    // An empty list passes, so records added to an empty list are still matched by key. One
    // element without a key, or one repeated key, makes the whole list unfit for matching by key.
    QSet<QString> keys;
    for (const Json& element : list) {
        const auto key = keyOf(element);
        if (!key || keys.contains(*key)) return false;
        keys.insert(*key);
    }
    return true;
}

// The pointer refers into `list` and lasts only as long as the list is unchanged. Elements without
// a key never match, since an empty optional is not equal to any text.
const Json* elementWithKey(const Json& list, const QString& key) {
    for (const Json& element : list)
        if (keyOf(element) == key) return &element;
    return nullptr;
}

// Mind the order: `b` is the value before and `a` the value after. `section` is passed down
// unchanged, while `path` grows by one step for each level below the section.
void diff(const Json& b, const Json& a, const QString& section, const QString& path, const QString& language,
          QList<PlanningChange>& output) {
    if (_same(b, a)) return;
    // Both sides must be maps. When a map is added or removed as a whole, the other side is null,
    // so it falls through to the end and becomes one change showing the whole map instead of one
    // change per member.
    if (b.is_object() && a.is_object()) {
        for (const std::string& key : unionKeys(b, a))
            diff(memberOf(b, key), memberOf(a, key), section, childPath(path, q(key)), language, output);
        return;
    }
    // Lists of plain texts, and lists mixing maps with other values, skip this block and are
    // reported as a single change with both full lists.
    if (b.is_array() && a.is_array() && allMaps(b) && allMaps(a)) {
        if (keyedList(b) && keyedList(a)) {
            // Keys of the new list come first in their order, then the removed ones. Before R1, R2
            // and after R2, R3 gives R2, R3, R1. Pairing by key means that a record which merely
            // moved is compared with itself and yields no change.
            QStringList keys;
            for (const Json& element : a)
                keys.append(*keyOf(element));
            for (const Json& element : b)
                if (!keys.contains(*keyOf(element))) keys.append(*keyOf(element));
            for (const QString& key : keys) {
                const Json* newer = elementWithKey(a, key);
                const Json* older = elementWithKey(b, key);
                // Each key came from one of the two lists, so one of them holds it.
                const QString name = recordName(newer ? *newer : (older ? *older : nullJson()), key);
                diff(older ? *older : nullJson(), newer ? *newer : nullJson(), section, childPath(path, name),
                     language, output);
            }
            return;
        }
        // Without usable keys records are paired by position, and unnamed ones are shown counting
        // from 1. Before x, y and after n, x, y compares x with n, y with x, and nothing with y,
        // so the last one appears as added.
        for (std::size_t k = 0; k < a.size(); ++k) {
            const QString name = recordName(a[k], QString::number(k + 1));
            diff(k < b.size() ? b[k] : nullJson(), a[k], section, childPath(path, name), language, output);
        }
        // Old elements past the end of the new list were removed.
        for (std::size_t k = a.size(); k < b.size(); ++k) {
            const QString name = recordName(b[k], QString::number(k + 1));
            diff(b[k], nullJson(), section, childPath(path, name), language, output);
        }
        return;
    }
    // Reached by plain values, by lists that are not purely records, and by values present on one
    // side only. In section "requirements" the path "REQ-1 / priority" becomes the label "REQ-1 /
    // Priority" in English.
    QStringList labels;
    if (!path.isEmpty())
        for (const QString& segment : path.split(QStringLiteral(" / ")))
            labels.append(planningLabel(segment, language));
    output.append({section, labels.join(QStringLiteral(" / ")), _human(b, language), _human(a, language)});
}

}  // namespace

QString planningLabel(const QString& name, const QString& language) {
    // Built once, on the first call. It stores pointers into kLabels, which stay valid because
    // that array has static storage.
    static const QHash<QString, const Label*> table = [] {
        QHash<QString, const Label*> map;
        for (const Label& label : kLabels)
            map.insert(QString::fromUtf8(label.name), &label);
        return map;
    }();
    if (const Label* label = table.value(name, nullptr))
        return QString::fromUtf8(spanish(language) ? label->es : label->en);
    // replace changes the string it is called on, hence the copy: a name outside the table such as
    // "risk_level" gives "risk level".
    QString plain = name;
    return plain.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The guard and the applied check call this too, so what counts as unchanged is the same in the
// report and in those checks.
bool _same(const Json& a, const Json& b) {
    return PromptProjectEditor::same(a, b);
}

QString _human(const Json& value, const QString& language, int depth) {
    // Null, an empty text, an empty list and an empty map all read the same to the user. This must
    // come before the branches below, which would render an empty list or map as an empty string.
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty()) ||
        (value.is_structured() && value.empty()))
        return spanish(language) ? QStringLiteral("Sin contenido") : QStringLiteral("No content");
    if (value.is_boolean()) {
        if (!value.get<bool>()) return QStringLiteral("No");
        return spanish(language) ? QStringLiteral("Sí") : QStringLiteral("Yes");
    }
    const QString indent(qsizetype(depth) * 2, QLatin1Char(' '));
    if (value.is_object()) {
        // A copy, so the edges can be rewritten for display. `nodes` and `edges` refer into the
        // untouched `value`, which keeps them valid when shown["edges"] is replaced.
        Json shown = value;
        const Json& nodes = memberOf(value, "nodes");
        const Json& edges = memberOf(value, "edges");
        // A map holding both lists is shown as a graph: edge ends are replaced by node labels, so
        // a reader sees names instead of ids.
        if (nodes.is_array() && edges.is_array()) {
            QHash<QString, Json> labels;
            for (const Json& node : nodes) {
                if (!node.is_object()) continue;
                const Json& id = memberOf(node, "id");
                // A node without a label gets no entry, so edges pointing at it keep showing the
                // raw id.
                if (memberOf(node, "label").is_null()) continue;
                labels.insert(id.is_string() ? q(id.get<std::string>()) : q(id.dump()),
                              memberOf(node, "label"));
            }
            Json renamed = Json::array();
            for (const Json& edge : edges) {
                if (!edge.is_object()) continue;
                Json copy = edge;
                // With a node of id "n1" and label "Login", an edge from "n1" is shown as from
                // "Login". Ends that are not text are looked up by their JSON text, in the same
                // way as the ids were stored above.
                for (const char* end : {"from", "to"}) {
                    const Json& ref = memberOf(edge, end);
                    const QString refText = ref.is_string() ? q(ref.get<std::string>()) : q(ref.dump());
                    if (labels.contains(refText)) copy[end] = labels.value(refText);
                }
                renamed.push_back(std::move(copy));
            }
            shown["edges"] = std::move(renamed);
        }
        QStringList lines;
        for (auto it = shown.begin(); it != shown.end(); ++it)
            lines.append(indent + planningLabel(q(it.key()), language) + QStringLiteral(": ") +
                         _human(it.value(), language, depth + 1));
        return lines.join(QLatin1Char('\n'));
    }
    if (value.is_array()) {
        QStringList lines;
        for (const Json& element : value)
            lines.append(indent + QStringLiteral("• ") + _human(element, language, depth + 1));
        return lines.join(QLatin1Char('\n'));
    }
    return plainText(value);
}

QList<PlanningChange> diffPromptProjects(const Json& before, const Json& after, const QString& language) {
    QList<PlanningChange> output;
    // The path starts empty because the key already goes out as the section. A plain top-level
    // member that changed therefore gets an empty label.
    for (const std::string& key : unionKeys(before, after))
        diff(memberOf(before, key), memberOf(after, key), q(key), QString(), language, output);
    return output;
}

}  // namespace vx::app
