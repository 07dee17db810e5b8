/*
 * Writes the prompts for four model tasks (blueprint, team analysis, mockup, review) and turns the
 * replies into documents and lists. Each parse method first cuts one JSON object out of the reply
 * with `_jsonObject`, then copies known members into a fresh object, so extra members a model adds
 * do not get through. Entries that cannot be used are mostly dropped or given defaults. A member
 * read as text that holds another type fails the whole reply with an exception, as does a
 * blueprint or mockup left without nodes. Prompts and parsers share their vocabulary through the
 * constant tables below, and no state is kept between calls.
 */
#include "services/room_engine.h"

#include <array>
#include <cmath>
#include <limits>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "services/ai/ai_exception.h"
#include "services/ai/ai_json_read.h"

namespace vx::app {
namespace {

// Read twice: `blueprintSystemPrompt` prints this table into the prompt and `parseBlueprint`
// checks replies against it, so a kind added here is both offered and accepted.
constexpr std::array<const char*, 12> kNodeKinds{"application", "system", "subsystem", "module",
                                                 "component",   "screen", "process",   "operation",
                                                 "decision",    "input",  "output",    "data"};
// The blueprint prompt spells these out by hand, so a change here needs the same change in that
// text. The same goes for `kVisualKinds` with the mockup prompt and `kSeverities` with the review
// prompt.
constexpr std::array<const char*, 3> kConnectionKinds{"flow", "data_flow", "dependency"};
constexpr std::array<const char*, 11> kVisualKinds{
    "screen", "frame", "panel", "text", "button", "input", "image", "icon", "divider", "checkbox", "link"};
constexpr std::array<const char*, 3> kSeverities{"info", "warning", "error"};

// Why a reply cannot be used, as the user reads it.
constexpr Text kNoJson{"The model did not return JSON", "El modelo no devolvió JSON"};
constexpr Text kJsonNotAnObject{"The model returned JSON that is not an object",
                                "El modelo devolvió un JSON que no es un objeto"};
constexpr Text kNoBlueprintNodes{"The model did not return nodes", "El modelo no devolvió nodos"};
// Differs from the message above in when it is thrown: that one when "nodes" is absent, empty or
// not a list, this one when the list had entries but none could be kept. The two mockup messages
// split the same way.
constexpr Text kNoValidNodes{"The model returned no valid nodes", "El modelo no devolvió ningún nodo válido"};
constexpr Text kNoMockupNodes{"The model did not return mockup nodes",
                              "El modelo no devolvió nodos de mockup"};
constexpr Text kNoValidMockupNodes{"The model returned no valid mockup nodes",
                                   "El modelo no devolvió ningún nodo de mockup válido"};

// Exact and case-sensitive: "Screen" or " screen" does not match "screen", and the callers then
// use their default kind. The template parameter lets tables of different lengths share the one
// function.
template <std::size_t N>
bool oneOf(const std::array<const char*, N>& names, const QString& text) {
    for (const char* name : names)
        if (text == QLatin1String(name)) return true;
    return false;
}

// JSON strings are held as UTF-8 `std::string`, so a QString has to be converted before it goes
// into a document.
Json text(const QString& value) {
    return toStdString(value);
}

// The placeholder keeps the skills line of a prompt from ending in nothing when no skill is given.
QString skillList(const QStringList& names) {
    return names.isEmpty() ? QStringLiteral("(none)") : names.join(QStringLiteral(", "));
}

// A member read as text: absent and null give none, any other type fails.
std::optional<QString> textMember(const Json& object, std::string_view key) {
    return read::textOrNone(object, key);
}

// A member that must be a list when present and not null.
const Json* listMember(const Json& object, std::string_view key) {
    const Json* value = read::find(object, key);
    if (read::isMissing(value)) return nullptr;
    if (!value->is_array()) read::fail(key, "una lista");
    return value;
}

// Blank and absent come out the same, as an empty string, so callers need only one test. A value
// that is not text still fails, through `textMember`.
QString trimmedOrEmpty(const Json& object, std::string_view key) {
    return textMember(object, key).value_or(QString()).trimmed();
}

// A number truncated toward zero, held at the 64-bit limits.
qint64 saturatedInteger(double value) {
    // NaN compares false with everything, so it would slip past both limit tests below and reach a
    // cast that is undefined for it.
    if (std::isnan(value)) return 0;
    // 2^63 is exact as a double while the largest qint64, 2^63 - 1, is not. That is why the upper
    // test is `>=` against 2^63, and the lower one a strict `<`, since -2^63 itself fits. Thus
    // 450.9 gives 450 and 1e300 gives the maximum.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const double whole = std::trunc(value);
    if (whole >= kTwoTo63) return std::numeric_limits<qint64>::max();
    if (whole < -kTwoTo63) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

// Shared by the root screen and the nodes below it, so that both carry the same four anchor
// members.
Json emptyAnchors() {
    return Json{{"left", false}, {"right", false}, {"top", false}, {"bottom", false}};
}

// `fill`, `border` and `color` keep only hex colours.
Json hexColour(const Json& object, std::string_view key) {
    // Unlike `textMember`, a value of the wrong type gives null here instead of failing the reply:
    // a bad colour costs only the colour.
    const Json* value = read::find(object, key);
    if (!value || !value->is_string()) return nullptr;
    const std::string& colour = value->get_ref<const std::string&>();
    // The lengths count the "#": "#1E2128" has 7 characters and the form with two more digits has
    // 9. "#FFF" (4) and "red" become null.
    if (colour.empty() || colour.front() != '#' || (colour.size() != 7 && colour.size() != 9)) return nullptr;
    return colour;
}

// The statement members after `op`, by kind.
enum class Member { text, optional, body, list };
// `fallback` is read only for `Member::text`. The other kinds have their own empty value: null for
// `optional`, an empty list for `body` and `list`.
struct MemberRule {
    const char* name;
    Member type;
    const char* fallback;
};
// `count` says how many of the three slots are filled. The unused slots hold a null `name`, so a
// loop over `members` must stop at `count`.
struct OpRule {
    const char* op;
    std::array<MemberRule, 3> members;
    int count;
};

// The whole grammar of the pseudocode: `_sanitizeStatements` has no code for a single op, so a new
// op is a new row with its `count`. The field names must agree with the list in
// `blueprintSystemPrompt`. `para_cada`, `mientras` and `proceso` are accepted too, though that
// prompt does not list them.
constexpr std::array<OpRule, 13> kStatementRules{{
    {"recibir", {{{"variable", Member::text, "entrada"}, {"source", Member::optional, ""}}}, 2},
    {"definir",
     {{{"variable", Member::text, "dato"},
       {"data_type", Member::optional, ""},
       {"value", Member::optional, ""}}},
     3},
    {"asignar", {{{"variable", Member::text, "dato"}, {"expression", Member::text, ""}}}, 2},
    {"consultar",
     {{{"target", Member::text, "repositorio"}, {"query", Member::text, ""}, {"into", Member::optional, ""}}},
     3},
    {"guardar", {{{"target", Member::text, "repositorio"}, {"value", Member::optional, ""}}}, 2},
    {"si",
     {{{"condition", Member::text, "condición"},
       {"then_body", Member::body, ""},
       {"else_body", Member::body, ""}}},
     3},
    {"para_cada",
     {{{"variable", Member::text, "elemento"},
       {"collection", Member::text, "lista"},
       {"body", Member::body, ""}}},
     3},
    {"mientras", {{{"condition", Member::text, "condición"}, {"body", Member::body, ""}}}, 2},
    {"proceso",
     {{{"name", Member::text, "proceso"}, {"params", Member::list, ""}, {"body", Member::body, ""}}},
     3},
    {"llamar",
     {{{"process", Member::text, "proceso"}, {"args", Member::list, ""}, {"into", Member::optional, ""}}},
     3},
    {"devolver", {{{"value", Member::optional, ""}}}, 1},
    {"generar_error", {{{"message", Member::text, "Error"}, {"code", Member::optional, ""}}}, 2},
    {"finalizar", {}, 0},
}};

// Gives a pointer into the constant table, valid for the whole run, or null for an op that is not
// in it. An absent op arrives as an empty string, which matches no row.
const OpRule* statementRule(const QString& op) {
    for (const OpRule& rule : kStatementRules)
        if (op == QLatin1String(rule.op)) return &rule;
    return nullptr;
}

}  // namespace

// ---- shared steps -----------------------------------------------------------

Json RoomEngine::_jsonObject(const QString& reply) {
    // Finds the object in three steps: trim, take off a Markdown code fence, then cut from the
    // first "{" to the last "}". So `Here it is: {"a":1} Done.` is read as `{"a":1}`.
    QString body = reply.trimmed();
    const QString fence = QStringLiteral("```");
    if (body.startsWith(fence)) {
        // The first line goes as a whole because the opening fence may carry a language name, as
        // in "```json".
        const qsizetype lineEnd = body.indexOf(QLatin1Char('\n'));
        if (lineEnd >= 0) body = body.mid(lineEnd + 1);
        // Searched from the end, so that backticks inside a JSON string do not cut the body short
        // when a closing fence follows it.
        const qsizetype closing = body.lastIndexOf(fence);
        if (closing >= 0) body.truncate(closing);
    }
    const qsizetype first = body.indexOf(QLatin1Char('{'));
    const qsizetype last = body.lastIndexOf(QLatin1Char('}'));
    // Covers a missing brace of either sort and also a "}" that comes before the first "{", where
    // the slice below would have no valid length.
    if (first < 0 || last < 0 || first >= last) throw Worded<FormatError>(kNoJson);
    // The AI connection's reader: its depth limit keeps hostile nesting off the stack.
    Json value = parseJsonText(body.mid(first, last - first + 1).toUtf8());
    if (!value.is_object()) throw Worded<FormatError>(kJsonNotAnObject);
    return value;
}

// Reads any JSON value as text, so a model that answers 42 where "42" was wanted loses nothing.
// The fallback stands in for absent and null only; an empty string is a given value and stays
// empty.
QString RoomEngine::_str(const Json* value, const QString& fallback) {
    if (!value || value->is_null()) return fallback;
    if (value->is_string()) return toQString(value->get_ref<const std::string&>());
    // Spanish words, since the pseudocode these values end up in is asked for in Spanish.
    if (value->is_boolean())
        return value->get<bool>() ? QStringLiteral("verdadero") : QStringLiteral("falso");
    // Numbers, lists and objects become compact JSON text, for instance `[1,2]`. With the
    // `replace` handler, invalid UTF-8 inside gives replacement characters; the default handler
    // would throw.
    return toQString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}

// For members where null means "not given": absent, null and the empty string all come out as
// null. Text made only of spaces is kept, because nothing is trimmed here.
Json RoomEngine::_strOpt(const Json* value) {
    if (!value || value->is_null()) return nullptr;
    const QString result = _str(value);
    if (result.isEmpty()) return nullptr;
    return text(result);
}

// Rebuilds a statement list from `kStatementRules`. Entries that are not objects or have an
// unknown op are dropped, and a kept statement has all the members of its rule, even those the
// model left out. For example
// `{"op":"si","condition":"x>0","then_body":[{"op":"devolver","value":1}]}` keeps its condition,
// gets "1" as the inner value and an empty `else_body`.
Json RoomEngine::_sanitizeStatements(const Json* value) {
    Json result = Json::array();
    // Anything but a list counts as no statements. The recursion relies on this: an absent
    // `else_body` becomes an empty list with no special case.
    if (!value || !value->is_array()) return result;
    for (const Json& entry : *value) {
        if (!entry.is_object()) continue;
        const OpRule* rule = statementRule(textMember(entry, "op").value_or(QString()));
        if (!rule) continue;
        Json statement = Json::object();
        // Taken from the table and not from the reply; the two are equal after the exact match.
        statement["op"] = rule->op;
        for (int i = 0; i < rule->count; ++i) {
            const MemberRule& member = rule->members[static_cast<std::size_t>(i)];
            const Json* given = read::find(entry, member.name);
            switch (member.type) {
            case Member::text:
                statement[member.name] = text(_str(given, QString::fromUtf8(member.fallback)));
                break;
            case Member::optional:
                statement[member.name] = _strOpt(given);
                break;
            case Member::body:
                // Nested bodies follow the same rules at any depth. The recursion goes no deeper
                // than the parsed document, whose nesting the reader in `_jsonObject` has already
                // limited.
                statement[member.name] = _sanitizeStatements(given);
                break;
            case Member::list: {
                Json items = Json::array();
                // Stricter than a body: a value that is present, not null and not a list fails the
                // reply. Items of any type are turned into text, so `[1,true]` becomes
                // `["1","verdadero"]`.
                if (const Json* list = listMember(entry, member.name))
                    for (const Json& item : *list)
                        items.push_back(text(_str(&item)));
                statement[member.name] = std::move(items);
                break;
            }
            }
        }
        result.push_back(std::move(statement));
    }
    return result;
}

// ---- blueprint --------------------------------------------------------------

QString RoomEngine::blueprintSystemPrompt() {
    // Built from the table so that the prompt and the check in `parseBlueprint` cannot drift
    // apart. The member names in the JSON sample below are the ones that method looks up, so both
    // have to change together.
    QStringList kinds;
    for (const char* kind : kNodeKinds)
        kinds.append(QString::fromLatin1(kind));
    const QStringList lines{
        QStringLiteral("You are the chief architect of Vermilux. Turn the user idea into a Blueprint: an"),
        QStringLiteral("architecture graph plus structured pseudocode per node. Answer ONLY with JSON:"),
        QString(),
        QStringLiteral(R"({"title":"...","summary":"...",)"),
        QStringLiteral(
            R"( "nodes":[{"id":"n1","kind":"application","name":"...","description":"...","x":0,"y":80,"parent_id":null}],)"),
        QStringLiteral(
            R"( "connections":[{"id":"c1","source":"n1","target":"n2","kind":"flow","label":null}],)"),
        QStringLiteral(
            R"( "specs":[{"node_id":"n1","objective":"...","statements":[{"op":"recibir","variable":"solicitud","source":"usuario"}]}]})"),
        QString(),
        QStringLiteral("NODE KINDS allowed: ") + kinds.join(QStringLiteral(", ")) + QStringLiteral("."),
        QStringLiteral("CONNECTION KINDS: flow, data_flow, dependency. Every source/target must exist."),
        QStringLiteral("PSEDOCODE ops (only these fields):"),
        QStringLiteral("- recibir {variable, source}"),
        QStringLiteral("- definir {variable, data_type, value}"),
        QStringLiteral("- asignar {variable, expression}"),
        QStringLiteral("- consultar {target, query, into}"),
        QStringLiteral("- guardar {target, value}"),
        QStringLiteral("- si {condition, then_body:[...], else_body:[...]}"),
        QStringLiteral("- llamar {process, args:[...], into}"),
        QStringLiteral("- devolver {value}"),
        QStringLiteral("- generar_error {message, code}"),
        QStringLiteral("- finalizar {}"),
        QStringLiteral("RULES: 6 to 14 nodes; start with one application node and components below it;"),
        QStringLiteral("include screens for user-facing flows; ids are short (n1, n2...); layout x/y on a"),
        QStringLiteral("grid (x: 0..1200, y: 0..900); pseudocode in Spanish, short and concrete; every"),
        QStringLiteral("non-trivial node should have a spec. No markdown, no comments, JSON only."),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The idea is inserted as written. The heading for refined requirements appears only when there
// are some, so the model never sees an empty section.
QString RoomEngine::blueprintUserPrompt(const QString& idea, const QStringList& skillNames,
                                        const QString& refinedRequirements) {
    QString result = QStringLiteral("IDEA:\n") + idea + QLatin1Char('\n');
    if (!refinedRequirements.isEmpty())
        result += QStringLiteral("\nREFINED REQUIREMENTS:\n") + refinedRequirements + QLatin1Char('\n');
    result += QStringLiteral("\nEXPERT SKILLS ON THE TEAM: ") + skillList(skillNames) +
              QStringLiteral("\nProduce the Blueprint JSON now.\n");
    return result;
}

// Works in a fixed order: nodes first, then specs and connections, because those two refer to
// nodes by id and are checked against the set of accepted ids. Only the absence of usable nodes is
// an error of its own; a bad spec or connection entry is normally left out.
RoomBlueprint RoomEngine::parseBlueprint(const QString& reply) {
    const Json root = _jsonObject(reply);
    const std::optional<QString> title = textMember(root, "title");
    // Absent and blank are kept apart on purpose of the output: with no title the document's
    // "name" is null, with a blank one it is an empty string. `result.title` treats both alike.
    const std::optional<QString> trimmedTitle =
        title ? std::optional<QString>(title->trimmed()) : std::nullopt;
    const QString summary = textMember(root, "summary").value_or(QString());

    const Json* nodesIn = read::find(root, "nodes");
    if (!nodesIn || !nodesIn->is_array() || nodesIn->empty()) throw Worded<FormatError>(kNoBlueprintNodes);

    // `accepted` answers "is this id known" quickly, while `order` and `nodes` grow in step, so
    // that the position of an id in `order` is the position of its node in `nodes`. Add to all of
    // them or to none.
    QSet<QString> accepted;
    QList<QString> order;
    QList<Json> nodes;
    for (const Json& entry : *nodesIn) {
        if (!entry.is_object()) continue;
        const QString id = trimmedOrEmpty(entry, "id");
        // The first entry with an id wins and later ones with the same id are dropped, since specs
        // and connections could not tell them apart.
        if (id.isEmpty() || accepted.contains(id)) continue;
        accepted.insert(id);
        order.append(id);
        // Taken after the insert, so it counts this node too and starts at 1. It drives the
        // default grid of four columns, 280 apart, with rows 180 apart: the first node falls on
        // (280, 0), the third on (840, 0) and the fourth on (0, 180).
        const qint64 n = accepted.size();

        const std::optional<QString> kindText = textMember(entry, "kind");
        const QString kind =
            kindText && oneOf(kNodeKinds, *kindText) ? *kindText : QStringLiteral("component");
        const Json* nameValue = read::find(entry, "name");
        // Only an absent or null name is replaced by the id. A name of another type is turned into
        // text and not refused.
        const QString name = read::isMissing(nameValue) ? id : _str(nameValue);
        const double x = read::realOr(entry, "x", double((n % 4) * 280));
        const auto row = n / 4;
        const double y = read::realOr(entry, "y", double(row * 180));
        // A parent counts only if its id has been accepted by now, so a node listed before its
        // parent gets a null "parent_id". The prompt asks for the application node first, which
        // suits this order.
        const Json* parentValue = read::find(entry, "parent_id");
        Json parent = nullptr;
        if (parentValue && parentValue->is_string()) {
            const QString parentId = toQString(parentValue->get_ref<const std::string&>());
            if (accepted.contains(parentId)) parent = text(parentId);
        }

        Json node = Json::object();
        node["id"] = text(id);
        node["kind"] = text(kind);
        node["name"] = text(name);
        node["description"] = text(_str(read::find(entry, "description")));
        node["properties"] = Json::object();
        node["position"] = Json{{"x", x}, {"y", y}};
        node["parent_id"] = std::move(parent);
        // Stays null unless the specs pass below finds usable statements for this node.
        node["spec"] = nullptr;
        nodes.append(std::move(node));
    }
    if (nodes.isEmpty()) throw Worded<FormatError>(kNoValidNodes);

    if (const Json* specs = read::find(root, "specs"); specs && specs->is_array()) {
        for (const Json& entry : *specs) {
            if (!entry.is_object()) continue;
            const std::optional<QString> nodeId = textMember(entry, "node_id");
            // Ids were trimmed when accepted but the reference is compared as written, so it has
            // to equal the trimmed id exactly.
            if (!nodeId || !accepted.contains(*nodeId)) continue;
            Json statements = _sanitizeStatements(read::find(entry, "statements"));
            // A spec whose statements were all dropped is not worth attaching; the node keeps its
            // null spec, or one set by an earlier entry.
            if (statements.empty()) continue;
            Json spec = Json::object();
            spec["objective"] = text(textMember(entry, "objective").value_or(QString()));
            spec["pseudocode"] = Json{{"statements", std::move(statements)}};
            // The prompt asks for none of these lists or the texts after them; they are filled in
            // empty so that a spec has the same members whatever the reply held.
            for (const char* list :
                 {"inputs", "outputs", "variables", "business_rules", "constraints", "acceptance_criteria"})
                spec[list] = Json::array();
            spec["implementation_instructions"] = "";
            spec["mini_prompt"] = "";
            spec["status"] = "draft";
            spec["proposal"] = nullptr;
            // `indexOf` cannot miss, because an accepted id was added to `order` in the same step.
            // When two entries name the same node, the later one replaces the spec.
            nodes[order.indexOf(*nodeId)]["spec"] = std::move(spec);
        }
    }

    Json connections = Json::array();
    if (const Json* list = read::find(root, "connections"); list && list->is_array()) {
        int counter = 1;
        for (const Json& entry : *list) {
            if (!entry.is_object()) continue;
            const std::optional<QString> source = textMember(entry, "source");
            const std::optional<QString> target = textMember(entry, "target");
            // Drops a connection with an end missing, from a node to itself, or to an id that was
            // not accepted. With n1 and n2 accepted, n1 to n9 and n1 to n1 both go.
            if (!source || !target || *source == *target || !accepted.contains(*source) ||
                !accepted.contains(*target))
                continue;
            const std::optional<QString> kindText = textMember(entry, "kind");
            const QString kind =
                kindText && oneOf(kConnectionKinds, *kindText) ? *kindText : QStringLiteral("flow");
            const std::optional<QString> given = textMember(entry, "id");
            // The counter moves only when an id has to be made, so the made ids run c1, c2, c3
            // however many connections brought their own.
            const QString id =
                given && !given->trimmed().isEmpty() ? *given : QStringLiteral("c%1").arg(counter++);
            Json connection = Json::object();
            connection["id"] = text(id);
            connection["source"] = text(*source);
            connection["target"] = text(*target);
            connection["kind"] = text(kind);
            connection["label"] = _strOpt(read::find(entry, "label"));
            connection["description"] = "";
            connections.push_back(std::move(connection));
        }
    }

    Json document = Json::object();
    document["name"] = trimmedTitle ? text(*trimmedTitle) : Json(nullptr);
    document["description"] = text(summary);
    document["nodes"] = Json::array();
    // Moves the nodes out in their accepted order. `nodes` holds only moved-from values
    // afterwards, so the specs have to be attached before this point.
    for (Json& node : nodes)
        document["nodes"].push_back(std::move(node));
    document["connections"] = std::move(connections);
    document["metadata"] = Json{{"generated_by", "room"}, {"schema_note", "Sala de ingeniería"}};

    RoomBlueprint result;
    // The title shown to the user is never empty, unlike the "name" in the document.
    result.title =
        trimmedTitle && !trimmedTitle->isEmpty() ? *trimmedTitle : QStringLiteral("Proyecto sin título");
    result.summary = summary;
    result.document = std::move(document);
    return result;
}

// ---- analysis ---------------------------------------------------------------

QString RoomEngine::analysisSystemPrompt() {
    // The JSON sample names the members that `expertsOf` and `questionsOf` read. The asked-for
    // numbers of experts and questions are left to the model; the parsers do not count them.
    const QStringList lines{
        QStringLiteral("You are the chief of engineering of Vermilux. The user writes a software idea."),
        QStringLiteral("1) Recommend a team of experts. Each expert is a human-like role backed ONLY by"),
        QStringLiteral("   the skills in the catalog excerpt (use their ids). Do not invent skills."),
        QStringLiteral("2) Ask 2 or 3 short clarifying questions about the idea. Each question offers"),
        QStringLiteral("   2 or 3 options; exactly one option is recommended."),
        QStringLiteral("Answer ONLY with JSON:"),
        QStringLiteral(R"({"experts":[{"role_name":"...","mission":"one sentence","skill_ids":["..."]}],)"),
        QStringLiteral(
            R"( "questions":[{"question":"...","options":[{"label":"...","recommended":true}]}]})"),
        QStringLiteral("Rules: 2 to 5 experts; every skill_id must exist in the excerpt; role_name is a"),
        QStringLiteral("short personality title in Spanish; questions and options in Spanish."),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The heading announces "id | name | description", so `skillLines` must come with its columns in
// that order. The ids are what the model has to send back in "skill_ids".
QString RoomEngine::analysisUserPrompt(const QString& idea, const QString& skillLines) {
    return QStringLiteral("IDEA:\n") + idea +
           QStringLiteral("\n\nAVAILABLE SKILLS (id | name | description):\n") + skillLines +
           QLatin1Char('\n');
}

namespace {

// Keeps only experts backed by the catalogue. With "skill_ids" of `["a","zz"]` and only "a" known,
// the expert stays with one skill; with none known it is dropped. A missing "experts" list gives
// an empty result and no exception.
QList<RoomExpert> expertsOf(const Json& root, const RoomCatalogue& catalogue) {
    QList<RoomExpert> result;
    const Json* experts = read::find(root, "experts");
    if (!experts || !experts->is_array()) return result;
    for (const Json& entry : *experts) {
        if (!entry.is_object()) continue;
        RoomExpert expert;
        if (const Json* ids = listMember(entry, "skill_ids")) {
            for (const Json& id : *ids) {
                if (!id.is_string()) continue;
                const QString skillId = toQString(id.get_ref<const std::string&>());
                if (catalogue.contains(skillId)) expert.skillIds.append(skillId);
            }
        }
        // Also what makes `first()` below valid, since that call needs a list with something in
        // it.
        if (expert.skillIds.isEmpty()) continue;
        const QString roleName = textMember(entry, "role_name").value_or(QString());
        expert.roleName = roleName.trimmed().isEmpty() ? QStringLiteral("Especialista") : roleName;
        expert.mission = textMember(entry, "mission").value_or(QString());
        // Names are looked up in the order of the ids, so `skillIds[i]` and `skillNames[i]` belong
        // together. `std::as_const` keeps the range loop from detaching the shared list.
        for (const QString& id : std::as_const(expert.skillIds))
            expert.skillNames.append(catalogue.value(id).name);
        // The first skill that was kept decides the specialty, so the order the model gave
        // matters.
        expert.specialty = catalogue.value(expert.skillIds.first()).specialty;
        result.append(std::move(expert));
    }
    return result;
}

// Keeps questions with a text and at least two labelled options, and sees to it that one of them
// is recommended. A missing list gives an empty result, as in `expertsOf`.
QList<RoomQuestion> questionsOf(const Json& root) {
    QList<RoomQuestion> result;
    const Json* questions = read::find(root, "questions");
    if (!questions || !questions->is_array()) return result;
    for (const Json& entry : *questions) {
        if (!entry.is_object()) continue;
        const QString question = trimmedOrEmpty(entry, "question");
        if (question.isEmpty()) continue;
        RoomQuestion item{question, {}};
        if (const Json* options = read::find(entry, "options"); options && options->is_array()) {
            for (const Json& option : *options) {
                if (!option.is_object()) continue;
                const QString label = trimmedOrEmpty(option, "label");
                if (label.isEmpty()) continue;
                item.options.append(RoomOption{label, read::exactlyTrue(option, "recommended")});
            }
        }
        // Counted after blank labels and entries that are not objects were dropped: three options
        // of which two are blank leave one, and the question goes, as it offers no choice.
        if (item.options.size() < 2) continue;
        bool anyRecommended = false;
        for (const RoomOption& option : std::as_const(item.options))
            anyRecommended = anyRecommended || option.recommended;
        // When the model marked none, the first option takes the mark. `first()` is valid here
        // because of the size test above.
        if (!anyRecommended) item.options.first().recommended = true;
        result.append(std::move(item));
    }
    return result;
}

}  // namespace

// A reply without a JSON object throws, while an object without usable experts gives an empty
// list, so callers have to handle the two cases separately.
QList<RoomExpert> RoomEngine::parseExperts(const QString& reply, const RoomCatalogue& catalogue) {
    return expertsOf(_jsonObject(reply), catalogue);
}

// Fails and comes back empty under the same conditions as `parseExperts`, for the questions half
// of the same reply format.
QList<RoomQuestion> RoomEngine::parseQuestionsObject(const QString& reply) {
    return questionsOf(_jsonObject(reply));
}

// Both lists from one reading of the reply.
std::pair<QList<RoomExpert>, QList<RoomQuestion>> RoomEngine::parseAnalysis(const QString& reply,
                                                                            const RoomCatalogue& catalogue) {
    // Parsed once and read twice. A member of the wrong type in either half throws, and then
    // neither list is returned.
    const Json root = _jsonObject(reply);
    return {expertsOf(root, catalogue), questionsOf(root)};
}

// Builds a team without a model reply: one expert for each specialty among the records.
// Specialties A, none, A give two experts, A with two skills and "Desarrollo de software" with
// one.
QList<RoomExpert> RoomEngine::expertsFromRecommendations(const QList<RoomRecommendation>& records) {
    // A QHash has no stable order, so the keys are also listed in order of first appearance. That
    // makes the resulting team follow the order of the records.
    QList<QString> keys;
    QHash<QString, QList<const RoomRecommendation*>> groups;
    for (const RoomRecommendation& record : records) {
        const QString key =
            record.specialty.isEmpty() ? QStringLiteral("Desarrollo de software") : record.specialty;
        if (!groups.contains(key)) keys.append(key);
        // The groups hold pointers into `records`, which the caller keeps unchanged for the length
        // of the call; they must not outlive it.
        groups[key].append(&record);
    }
    QList<RoomExpert> result;
    for (const QString& key : std::as_const(keys)) {
        const QList<const RoomRecommendation*>& group = groups[key];
        RoomExpert expert;
        expert.roleName = QStringLiteral("Especialista en ") + key.toLower();
        for (const RoomRecommendation* record : group) {
            expert.skillIds.append(record->id);
            expert.skillNames.append(record->name);
        }
        // The mission comes from the first record of the group alone. If that one has no
        // description, the sentence is made from the names of all the group's skills.
        expert.mission = !group.first()->description.isEmpty()
                             ? group.first()->description
                             : QStringLiteral("Aporta ") + expert.skillNames.join(QStringLiteral(", ")) +
                                   QStringLiteral(" al proyecto.");
        // Keeps the original capitals; only the role name above uses the lower-case form, to read
        // as part of a phrase.
        expert.specialty = key;
        result.append(std::move(expert));
    }
    return result;
}

QList<RoomQuestion> RoomEngine::fallbackQuestions() {
    // The first option is always the recommended one, which keeps the rule `questionsOf` sets for
    // model replies. The literals hold accented letters, hence `fromUtf8`.
    const auto question = [](const char* text, const char* a, const char* b, const char* c) {
        return RoomQuestion{QString::fromUtf8(text),
                            {RoomOption{QString::fromUtf8(a), true}, RoomOption{QString::fromUtf8(b), false},
                             RoomOption{QString::fromUtf8(c), false}}};
    };
    return {
        question("¿Dónde vivirá la aplicación?", "Web", "Escritorio", "Móvil"),
        question("¿Quién la usará?", "Equipo interno", "Clientes públicos", "Ambos"),
        question("¿Alcance inicial?", "MVP funcional", "Prototipo visual", "Sistema completo"),
    };
}

// ---- mockup -----------------------------------------------------------------

QString RoomEngine::mockupSystemPrompt() {
    // The 960x600 viewport and the background #16181D named here are the size and fill
    // `parseMockup` gives the root screen, so the three must change together. The kinds repeat
    // `kVisualKinds` by hand.
    const QStringList lines{
        QStringLiteral("You are the product designer of Vermilux. Design the main screen of the user idea"),
        QStringLiteral("as a mockup tree. Answer ONLY with JSON:"),
        QStringLiteral(R"({"name":"Screen name",)"),
        QStringLiteral(
            R"( "nodes":[{"id":"m1","kind":"panel","name":"Card","x":300,"y":96,"w":360,"h":408,)"),
        QStringLiteral(R"(           "fill":"#1E2128","border":"#313641","radius":16,)"),
        QStringLiteral(R"(           "text":null,"size":14,"weight":400,"color":null,"children":[...]}]})"),
        QStringLiteral(
            "KINDS: screen, frame, panel, text, button, input, image, icon, divider, checkbox, link."),
        QStringLiteral(
            "The viewport is 960x600; nodes at top level are placed on the screen. Colors are hex"),
        QStringLiteral(
            "strings (#RRGGBB) or null. Every child must fit inside its parent bounds. Use the dark"),
        QStringLiteral(
            "Vermilux palette: background #16181D, surface #1E2128, border #313641, text #E6E8EC,"),
        QStringLiteral("muted #9AA3AF, primary #2DD4BF, primary text #06251F, accent #3E7CA6."),
        QStringLiteral("RULES: between 10 and 24 nodes; containers (frame/panel) may nest children; text,"),
        QStringLiteral(
            R"(button and link REQUIRE non-empty "text"; use short Spanish copy; realistic product)"),
        QStringLiteral("layout (header, form, cards, actions); no markdown."),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Ends with the instruction, after the idea and the skills, as the blueprint prompt does.
QString RoomEngine::mockupUserPrompt(const QString& idea, const QStringList& skillNames) {
    return QStringLiteral("IDEA:\n") + idea + QStringLiteral("\n\nEXPERT SKILLS ON THE TEAM: ") +
           skillList(skillNames) + QStringLiteral("\nProduce the mockup JSON now.\n");
}

// Turns one entry and its descendants into a full mockup node, or gives null for an entry that is
// not an object, which the callers skip. `usedIds` is one set for the whole tree, so ids are
// unique across levels and not just among siblings.
Json RoomEngine::_sanitizeVisual(const Json& entry, QSet<QString>& usedIds, quint64 index) {
    if (!entry.is_object()) return nullptr;
    QString id = trimmedOrEmpty(entry, "id");
    if (id.isEmpty()) id = QStringLiteral("v-n%1").arg(index);
    // Handles both a repeated id and a made one that is taken. At index 3 an entry without an id
    // tries "v-n3", then "v-n4"; a second "m1" goes straight to "v-n4". The loop ends because the
    // set is finite.
    for (quint64 step = 1; usedIds.contains(id); ++step)
        id = QStringLiteral("v-n%1").arg(index + step);
    // Claimed before the children are visited, so a child that repeats its parent's id is the one
    // renamed.
    usedIds.insert(id);

    const std::optional<QString> kindText = textMember(entry, "kind");
    const QString kind = kindText && oneOf(kVisualKinds, *kindText) ? *kindText : QStringLiteral("panel");
    const QString nameText = textMember(entry, "name").value_or(QString());
    QString textValue = trimmedOrEmpty(entry, "text");
    // The prompt requires text for these three kinds. If it is missing, the node's name is used,
    // then "Texto", so that they do not end up blank. Other kinds, such as `input`, may stay
    // without text.
    if (textValue.isEmpty() &&
        (kind == QLatin1String("text") || kind == QLatin1String("button") || kind == QLatin1String("link")))
        textValue = nameText.trimmed().isEmpty() ? QStringLiteral("Texto") : nameText;

    double w = read::realOr(entry, "w", 200);
    double h = read::realOr(entry, "h", 40);
    // Written as a negated comparison so that NaN is replaced along with zero and negative sizes.
    if (!(w > 0)) w = 200;
    if (!(h > 0)) h = 40;
    const double x = read::realOr(entry, "x", 40);
    const double y = read::realOr(entry, "y", 40);
    const double radius = read::realOr(entry, "radius", 0);
    const double size = read::realOr(entry, "size", 14);
    // Weight is stored as an integer, and the model may send any number; the saturating step
    // avoids an undefined cast for a huge one.
    const qint64 weight = saturatedInteger(read::realOr(entry, "weight", 400));

    Json children = Json::array();
    // Children under any other kind, such as a button, are dropped with everything below them.
    const bool container =
        kind == QLatin1String("frame") || kind == QLatin1String("panel") || kind == QLatin1String("screen");
    if (const Json* list = read::find(entry, "children"); container && list && list->is_array()) {
        // Entries that get skipped use up a number as well. The children of node 2 get the indices
        // 200, 201 and so on, and those of 201 start at 20100. Node 0's children start again at 0,
        // like the top level, and there the set resolves the clash.
        quint64 i = 0;
        for (const Json& child : *list) {
            // Deep trees wrap the index instead of overflowing; ids stay unique through the set.
            Json kept = _sanitizeVisual(child, usedIds, index * 100u + i++);
            if (!kept.is_null()) children.push_back(std::move(kept));
        }
    }

    const Json* border = read::find(entry, "border");
    Json node = Json::object();
    node["id"] = text(id);
    node["kind"] = text(kind);
    node["name"] = nameText.trimmed().isEmpty() ? Json("Elemento") : text(nameText);
    node["visible"] = true;
    node["layout"] = Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}, {"anchors", emptyAnchors()}};
    node["style"] = Json{{"fill", hexColour(entry, "fill")},
                         {"border", hexColour(entry, "border")},
                         {"border_width", border && !border->is_null() ? 1 : 0},
                         {"radius", radius},
                         {"opacity", 1}};
    // A node without text gets null for the whole block, so its size, weight and colour are not
    // kept either.
    if (textValue.isEmpty()) {
        node["text"] = nullptr;
    } else {
        node["text"] = Json{{"value", text(textValue)},           {"size", size},    {"weight", weight},
                            {"color", hexColour(entry, "color")}, {"align", "left"}, {"max_lines", 0}};
    }
    node["props"] = Json::object();
    node["functional"] = nullptr;
    node["children"] = std::move(children);
    return node;
}

// Reads the top-level nodes and hangs them under one screen node made here, so the document has a
// single root whatever the reply held. An entry of any kind may stand at the top level, even
// another "screen".
RoomMockup RoomEngine::parseMockup(const QString& reply) {
    const Json root = _jsonObject(reply);
    QString name = trimmedOrEmpty(root, "name");
    const Json* nodes = read::find(root, "nodes");
    if (!nodes || !nodes->is_array() || nodes->empty()) throw Worded<FormatError>(kNoMockupNodes);
    QSet<QString> used;
    Json children = Json::array();
    quint64 index = 0;
    for (const Json& entry : *nodes) {
        Json kept = _sanitizeVisual(entry, used, index++);
        if (!kept.is_null()) children.push_back(std::move(kept));
    }
    // Reached when the list had entries but none was an object, as in `[1,"a"]`.
    if (children.empty()) throw Worded<FormatError>(kNoValidMockupNodes);
    if (name.isEmpty()) name = QStringLiteral("Pantalla principal");

    Json screen = Json::object();
    screen["id"] = "v-screen";
    screen["kind"] = "screen";
    screen["name"] = text(name);
    screen["visible"] = true;
    // Same size as the "viewport" member below, with its corner at the origin, so the top-level
    // coordinates the model gives are screen coordinates.
    screen["layout"] = Json{{"x", 0}, {"y", 0}, {"w", 960}, {"h", 600}, {"anchors", emptyAnchors()}};
    screen["style"] =
        Json{{"fill", "#16181D"}, {"border", nullptr}, {"border_width", 0}, {"radius", 0}, {"opacity", 1}};
    screen["text"] = nullptr;
    screen["props"] = Json::object();
    screen["functional"] = nullptr;
    screen["children"] = std::move(children);

    Json document = Json::object();
    document["name"] = text(name);
    document["screen_node_id"] = nullptr;
    document["viewport"] = Json{{"width", 960}, {"height", 600}};
    document["tokens"] = Json::object();
    document["root"] = std::move(screen);
    return RoomMockup{std::move(document), name};
}

// ---- review -----------------------------------------------------------------

QString RoomEngine::reviewSystemPrompt() {
    // The four member names in the sample are those `parseReview` reads, and the severities repeat
    // `kSeverities`.
    const QStringList lines{
        QStringLiteral("You are the engineering room of Vermilux reviewing a Blueprint. The experts are"),
        QStringLiteral("backed by the given skills. Find real structural or requirement problems."),
        QStringLiteral("Answer ONLY with JSON:"),
        QStringLiteral(
            R"({"findings":[{"severity":"info|warning|error","node_id":"n1 or null","statement":"...","recommendation":"..."}]})"),
        QStringLiteral("Rules: 3 to 10 findings; be concrete; Spanish; no markdown."),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// `listing` goes in as the caller wrote it. It has to show node ids, since the model is asked to
// name them in "node_id".
QString RoomEngine::reviewUserPrompt(const QString& listing, const QStringList& skillNames) {
    return QStringLiteral("BLUEPRINT (nodes and connections):\n") + listing +
           QStringLiteral("\n\nEXPERT SKILLS: ") + skillList(skillNames) + QLatin1Char('\n');
}

// Finding no problems is a valid outcome, so a missing "findings" list gives an empty result,
// where a blueprint without nodes would throw. Each finding that is returned has all four members.
QList<Json> RoomEngine::parseReview(const QString& reply) {
    const Json root = _jsonObject(reply);
    QList<Json> result;
    const Json* findings = read::find(root, "findings");
    if (!findings || !findings->is_array()) return result;
    for (const Json& entry : *findings) {
        if (!entry.is_object()) continue;
        const std::optional<QString> severity = textMember(entry, "severity");
        const Json* nodeId = read::find(entry, "node_id");
        Json finding = Json::object();
        // A severity that is absent or unknown, "critical" for instance, counts as "info" and does
        // not discard the finding.
        finding["severity"] = severity && oneOf(kSeverities, *severity) ? text(*severity) : Json("info");
        // Copied with whatever type it has and not compared with the blueprint, which this method
        // does not receive. Callers have to look the node up themselves.
        finding["node_id"] = nodeId ? *nodeId : Json(nullptr);
        finding["statement"] = text(textMember(entry, "statement").value_or(QString()));
        finding["recommendation"] = text(textMember(entry, "recommendation").value_or(QString()));
        result.append(std::move(finding));
    }
    return result;
}

// Missing or blank members give empty texts and no exception, so the caller has to test for them
// before replacing what the user wrote.
RoomIntent RoomEngine::parseIntentImprovement(const QString& reply) {
    const Json root = _jsonObject(reply);
    return RoomIntent{trimmedOrEmpty(root, "intencion"), trimmedOrEmpty(root, "descripcion")};
}

}  // namespace vx::app
