/*
 * Turns JSON values into texts (YAML, indented JSON, Mermaid and Markdown) and reads JSON and YAML
 * back under limits. On the way in, parseJson checks nesting before it parses, while
 * readYamlDocument surveys the text and loads it, and _yamlToPlain turns the resulting node into
 * Json under a node budget. On the way out, yamlEncode walks a value recursively and leaves
 * scalars and awkward keys to _yamlScalar. The small lookup helpers share one reading of missing
 * and null members, built on textForm and present. PackageMap and SegmentNames carry state between
 * calls, so the order of calls shapes what they return.
 */
#include "services/vpp_package/formats.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <QCryptographicHash>
#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "common/core_exception.h"
#include "common/json_parse.h"
#include "common/slug.h"
#include "services/vpp_package/vpp.h"

namespace vx::app {
namespace vpp {

// index_ maps each path to its position in entries_, and the two must change together. Setting a
// known path replaces its text but keeps its original place, so paths() goes on listing paths in
// the order they were first set.
void PackageMap::set(const QString& path, QString text) {
    const auto it = index_.constFind(path);
    if (it != index_.constEnd()) {
        entries_[size_t(*it)].second = std::move(text);
        return;
    }
    index_.insert(path, qsizetype(entries_.size()));
    entries_.emplace_back(path, std::move(text));
}

// Returns nullptr for an unknown path. The pointer leads into entries_, so use it before the next
// set(), which may replace that text or move the entries.
const QString* PackageMap::find(const QString& path) const {
    const auto it = index_.constFind(path);
    return it == index_.constEnd() ? nullptr : &entries_[size_t(*it)].second;
}

// Sorts pointers rather than entries, so no text is copied and the insertion order in entries_
// stays as it was. The pointers are subject to the same limit as the one from find(): a later
// set() may invalidate them.
std::vector<const std::pair<QString, QString>*> PackageMap::sortedByPath() const {
    std::vector<const std::pair<QString, QString>*> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_)
        out.push_back(&entry);
    std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return out;
}

QStringList PackageMap::paths() const {
    QStringList out;
    out.reserve(size());
    for (const auto& entry : entries_)
        out << entry.first;
    return out;
}

namespace {

// An indent of -1 puts everything on one line. The replace handler swaps invalid UTF-8 for the
// replacement character, where the default handler would throw.
std::string dumpCompact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// A string comes out bare, without JSON quotes, and other values as compact JSON, so the string
// "5" and the number 5 give the same text. A missing member and an explicit null both read "null";
// use orEmpty where they should read as empty.
QString textForm(const Json* value) {
    if (!value || value->is_null()) return QStringLiteral("null");
    if (value->is_string()) return QString::fromStdString(value->get_ref<const std::string&>());
    return QString::fromStdString(dumpCompact(*value));
}

QString textForm(const Json& value) {
    return textForm(&value);
}

// Only null, a missing member and an empty string, list or object count as absent. The number 0
// and the boolean false are present.
bool present(const Json* value) {
    if (!value || value->is_null()) return false;
    if (value->is_string()) return !value->get_ref<const std::string&>().empty();
    if (value->is_array() || value->is_object()) return !value->empty();
    return true;
}

// Tries the keys in the order given and skips those whose value is absent or empty: with keys a
// and b, {"a": "", "b": 7} gives "7".
QString firstOf(const Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const Json* value = member(map, key);
        if (present(value)) return textForm(value);
    }
    return {};
}

// Differs from textForm in that null and a missing member give an empty text instead of the word
// "null".
QString orEmpty(const Json& map, const char* key) {
    const Json* value = member(map, key);
    return value && !value->is_null() ? textForm(value) : QString();
}

// Returns a copy, and an empty object when the member is missing or of another type, so callers
// can look up further keys without checking first.
Json mapMember(const Json& map, const char* key) {
    const Json* value = member(map, key);
    return value && value->is_object() ? *value : Json::object();
}

// Items that are not objects are dropped silently, so a position in the result may differ from the
// position in the source list.
std::vector<Json> mapItems(const Json& map, const char* key) {
    std::vector<Json> out;
    const Json* value = member(map, key);
    if (!value || !value->is_array()) return out;
    for (const Json& item : *value) {
        if (item.is_object()) out.push_back(item);
    }
    return out;
}

// A missing or null member is an empty list, but any other value that is not a list throws, so a
// lone string is not taken as a list of one. A null item inside the list becomes the text "null".
QStringList textList(const Json& record, const char* key) {
    QStringList out;
    const Json* value = member(record, key);
    if (!value || value->is_null()) return out;
    if (!value->is_array())
        throw TypeError(QStringLiteral("'%1' debe ser una lista").arg(QString::fromLatin1(key)));
    for (const Json& item : *value)
        out << textForm(item);
    return out;
}

QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Hashes the UTF-8 form of the text, so the digest matches that of the same text written to a file
// as UTF-8.
QString sha256Hex(const QString& text) {
    return sha256Hex(text.toUtf8());
}

Json parseJson(const std::string& utf8) {
    // Deeper texts are refused before parsing: later steps walk values
    // recursively.
    int depth = 0;
    // Brackets inside a string are text and must not count towards the depth: ["[["] has depth 1,
    // not 3.
    bool inString = false;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Exactly kMaxNesting open brackets are still accepted; one more is refused.
            if (++depth > kMaxNesting) throw std::runtime_error("anidamiento demasiado profundo");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        return parseOrderedJson(utf8);
    } catch (const Json::exception& error) {
        // Rethrown as the same type as the nesting error, so a caller can handle both with one
        // catch.
        throw std::runtime_error(error.what());
    }
}

Json parseJson(const QString& text) {
    return parseJson(text.toStdString());
}

namespace {

// Walks the parser's events without building nodes: counts documents and
// nodes and notes where each document starts.
class YamlSurvey final : public YAML::EventHandler {
public:
    int documents = 0;
    // A document that started on the same token as the one before: the parser
    // made no progress.
    bool stuck = false;
    // Meaningful only once stuck is true.
    YAML::Mark stuckAt;

    void OnDocumentStart(const YAML::Mark& mark) override {
        // The check on documents is needed because lastStart_ begins at position 0, where a first
        // document may well start. Without it such a document would be reported as stuck.
        if (documents > 0 && mark.pos == lastStart_.pos) {
            stuck = true;
            stuckAt = mark;
        }
        lastStart_ = mark;
        ++documents;
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override { node(); }
    // An alias counts as one node here however large its target is, since events do not expand it.
    // The budget in plainOf limits the expanded size.
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override { node(); }
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {
        node();
    }
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        node();
    }
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {
        node();
    }
    void OnMapEnd() override {}

private:
    // The count runs over all documents of the text and is not reset between them. Throwing from
    // here ends the parse from inside the event callback.
    void node() {
        if (++nodes_ > kMaxYamlNodes)
            throw std::runtime_error("el YAML tiene más de " + std::to_string(kMaxYamlNodes) + " nodos");
    }
    long nodes_ = 0;
    YAML::Mark lastStart_;
};

}  // namespace

// Throws std::runtime_error when the text is too large, stuck on a symbol, or does not hold
// exactly one document. An empty text has no documents and so is refused too.
YAML::Node readYamlDocument(const QString& text) {
    const std::string utf8 = text.toStdString();
    if (qsizetype(utf8.size()) > kMaxYamlBytes)
        throw std::runtime_error("el YAML ocupa más de " +
                                 std::to_string(kMaxYamlBytes / (qsizetype{1024} * 1024)) + " MiB");
    // yaml-cpp's LoadAll never ends on a token that no document can take (a
    // "," at the top level, for one): each round adds an empty document
    // without consuming it. The survey stops there, and counts the documents
    // and nodes before anything is built.
    std::istringstream in(utf8);
    YAML::Parser parser(in);
    YamlSurvey survey;
    // Each round handles one document. The loop ends when the parser has no more or when the
    // survey sees two documents start at the same position.
    while (!survey.stuck && parser.HandleNextDocument(survey)) {
    }
    if (survey.stuck) {
        const int pos = survey.stuckAt.pos;
        const std::string symbol = pos >= 0 && size_t(pos) < utf8.size() ? utf8.substr(size_t(pos), 1) : "?";
        throw std::runtime_error("símbolo «" + symbol + "» inesperado en la línea " +
                                 std::to_string(survey.stuckAt.line + 1) + ", columna " +
                                 std::to_string(survey.stuckAt.column + 1));
    }
    if (survey.documents != 1)
        throw std::runtime_error("se esperaba un documento YAML, hay " + std::to_string(survey.documents));
    // Load reads the first document only.
    return YAML::Load(utf8);
}

// The indented counterpart of dumpCompact, with two spaces per level and the same replacement of
// invalid UTF-8.
QString jsonText(const Json& value) {
    return QString::fromStdString(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

// Says whether a text can serve unchanged as one part of a path. The test on the final dot also
// refuses "." and "..", which would otherwise walk the directory tree.
bool isSafeSegment(const QString& text) {
    // The package reader refuses a segment ending in "." or a space: some
    // systems drop them, so "a." would land on "a".
    if (text.isEmpty() || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' '))) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Refuses the control characters 0x00 to 0x1F, 0x7F and 0x80 to 0x9F; other characters
        // outside ASCII, such as accented letters, pass.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return false;
        if (QStringView(u"/\\:*?\"<>|").contains(c)) return false;
    }
    return true;
}

bool hasStatements(const Json& process) {
    const Json* program = member(process, "pseudocode");
    const Json* statements = program ? member(*program, "statements") : nullptr;
    return statements && statements->is_array() && !statements->empty();
}

// A missing or unknown kind falls into the functional group, so every requirement belongs to some
// group and none is lost.
ReqGroup groupOf(const Json& requirement) {
    const QString kind = orEmpty(requirement, "kind");
    if (kind == QLatin1String("non_functional")) return ReqGroup::nonFunctional;
    if (kind == QLatin1String("business_rule")) return ReqGroup::businessRule;
    return ReqGroup::functional;
}

QString requirementFilePath(ReqGroup group) {
    switch (group) {
    case ReqGroup::nonFunctional:
        return QStringLiteral("02-requirements/non-functional.yaml");
    case ReqGroup::businessRule:
        return QStringLiteral("02-requirements/business-rules.yaml");
    case ReqGroup::functional:
        break;
    }
    return QStringLiteral("02-requirements/functional.yaml");
}

// Gives the same name each time the same id is asked for. A safe id is its own name, and any other
// id gets a slug. Since names already given out affect the numbering of later slugs, ids must be
// asked for in a stable order to get the same names on another run.
QString SegmentNames::of(const QString& id) {
    const auto it = names_.constFind(id);
    if (it != names_.constEnd()) return *it;
    QString name = id;
    if (!isSafeSegment(id)) {
        const QString base = slugOf(id, {.whenEmpty = QStringLiteral("sin-nombre"), .maxLength = 60});
        name = base;
        // Tries base, then base-2, base-3 and so on until a name is free, so two unsafe ids with
        // the same slug still get different names.
        for (int n = 2; taken_.contains(name); ++n)
            name = base + QStringLiteral("-%1").arg(n);
    }
    names_.insert(id, name);
    taken_.insert(name);
    return name;
}

}  // namespace vpp

using vpp::member;
using vpp::textForm;

// Text is always double quoted, so strings such as "true", "12" or "null" read back as text and
// not as a boolean, number or null. _yamlToPlain relies on this: it takes a quoted scalar as text
// without trying to resolve it.
QString Vpp::_yamlScalar(const Json& value) {
    if (value.is_null()) return QStringLiteral("null");
    // Written plain, so that numbers and booleans keep their type when read back.
    if (value.is_number() || value.is_boolean()) return textForm(value);
    const QString text = textForm(value);
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        // A YAML reader folds these as line breaks inside a quoted scalar.
        case 0x85:
            out += QStringLiteral("\\N");
            break;
        case 0x2028:
            out += QStringLiteral("\\L");
            break;
        case 0x2029:
            out += QStringLiteral("\\P");
            break;
        default:
            // Writes the remaining control characters as two hexadecimal digits padded with zero:
            // 0x07 becomes \x07 and 0x7F becomes \x7f.
            if (u < 0x20 || u == 0x7F) {
                out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

namespace {

// A key a YAML reader reads back as the same text when written plain.
bool plainKey(const QString& key) {
    if (key.isEmpty()) return false;
    // Words that YAML readers may take as null or as a boolean, including the older YAML 1.1 forms
    // such as "yes" and "on". The comparison ignores case, so "No" is quoted as well.
    static const QStringList kReserved{
        QStringLiteral("null"), QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("yes"),
        QStringLiteral("no"),   QStringLiteral("on"),   QStringLiteral("off"),   QStringLiteral("y"),
        QStringLiteral("n"),    QStringLiteral("~"),
    };
    if (kReserved.contains(key.toLower())) return false;
    const QChar first = key.at(0);
    // The first character must be an ASCII letter or "_". This keeps keys that look like numbers,
    // such as "12", and those starting with "-" from being written plain: "a-1" stays plain but
    // "1a" is quoted.
    if (!(first.isLetter() && first.unicode() < 0x80) && first != QLatin1Char('_')) return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '_' || u == '-' || u == '.';
        if (!ok) return false;
    }
    return true;
}

QString yamlKey(const std::string& key) {
    const QString text = QString::fromStdString(key);
    return plainKey(text) ? text : Vpp::_yamlScalar(Json(key));
}

// The start of a map entry up to its colon: `lead` then the key, or, for a
// key longer than a YAML reader takes before a colon (1024 characters), the
// explicit form "? key" with the colon on the next line at `align`.
QString entryLead(const QString& lead, const QString& key, const QString& align) {
    // Measures the key as it will be written, with quotes and escapes, in UTF-8 bytes. These are
    // never fewer than its characters, so the limit of 1000 stays below 1024. The caller appends
    // the colon; for the explicit form it must line up with the "?", which is why list items pass
    // a deeper align than their lead.
    if (key.toUtf8().size() <= 1000) return lead + key;
    return lead + QStringLiteral("? ") + key + QLatin1Char('\n') + align;
}

bool isCollection(const Json& value) {
    return value.is_object() || value.is_array();
}

QString emptyForm(const Json& value) {
    return value.is_object() ? QStringLiteral("{}") : QStringLiteral("[]");
}

}  // namespace

// Writes block style with two spaces per level and ends every result with a line break, so that
// pieces can simply be joined. For example {"a": {"b": 1}} at level 0 gives "a:" and, on the next
// line, "  b: 1".
QString Vpp::yamlEncode(const Json& value, int level) {
    const QString pad(qsizetype{2} * level, QLatin1Char(' '));
    QString out;
    if (value.is_object()) {
        if (value.empty()) return pad + QStringLiteral("{}\n");
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString key = entryLead(pad, yamlKey(it.key()), pad);
            const Json& v = it.value();
            if (!isCollection(v)) {
                out += key + QStringLiteral(": ") + _yamlScalar(v) + QLatin1Char('\n');
            } else if (v.empty()) {
                // An empty collection needs its brackets: a key with nothing after the colon would
                // read back as null.
                out += key + QStringLiteral(": ") + emptyForm(v) + QLatin1Char('\n');
            } else {
                out += key + QStringLiteral(":\n") + yamlEncode(v, level + 1);
            }
        }
        return out;
    }
    if (value.is_array()) {
        if (value.empty()) return pad + QStringLiteral("[]\n");
        for (const Json& item : value) {
            if (item.is_object() && !item.empty()) {
                // The first member shares the line of the dash and the others are indented two
                // further spaces to line up with it: {"a": 1, "b": 2} gives "- a: 1" and then "
                // b: 2".
                bool first = true;
                for (auto it = item.begin(); it != item.end(); ++it) {
                    const Json& v = it.value();
                    const QString key =
                        entryLead(first ? pad + QStringLiteral("- ") : pad + QStringLiteral("  "),
                                  yamlKey(it.key()), pad + QStringLiteral("  "));
                    if (!isCollection(v)) {
                        out += key + QStringLiteral(": ") + _yamlScalar(v) + QLatin1Char('\n');
                    } else if (first && v.empty()) {
                        out += key + QStringLiteral(": ") + emptyForm(v) + QLatin1Char('\n');
                    } else {
                        // The members of a list item already sit one level in, so their children
                        // go to level + 2. An empty collection in a later member also passes here:
                        // its brackets land on the next line, which reads back as the same value.
                        out += key + QStringLiteral(":\n") + yamlEncode(v, level + 2);
                    }
                    first = false;
                }
            } else if (item.is_array() && !item.empty()) {
                // A nested list starts on the line after its dash, one level deeper, so the
                // recursive call can indent its lines as usual.
                out += pad + QStringLiteral("-\n") + yamlEncode(item, level + 1);
            } else {
                out += pad + QStringLiteral("- ") +
                       _yamlScalar(isCollection(item) ? Json(emptyForm(item).toStdString()) : item) +
                       QLatin1Char('\n');
            }
        }
        return out;
    }
    return pad + _yamlScalar(value) + QLatin1Char('\n');
}

QString Vpp::_mermaid(const Json& diagram) {
    QString out = QStringLiteral("flowchart LR\n");
    for (const Json& node : vpp::mapItems(diagram, "nodes")) {
        QString label = textForm(member(node, "label"));
        // The label is written between double quotes, so one inside it would end it early: say
        // "hi" becomes say 'hi'.
        label.replace(QLatin1Char('"'), QLatin1Char('\''));
        out += QStringLiteral("  ") + textForm(member(node, "id")) + QStringLiteral("[\"") + label +
               QStringLiteral("\"]\n");
    }
    for (const Json& edge : vpp::mapItems(diagram, "edges")) {
        QString label = vpp::orEmpty(edge, "label");
        // Edge labels stand between pipes, so a "|" in the text has to be replaced as well as the
        // quotes.
        label.replace(QLatin1Char('"'), QLatin1Char('\'')).replace(QLatin1Char('|'), QLatin1Char('/'));
        out += QStringLiteral("  ") + textForm(member(edge, "from")) + QStringLiteral(" -->|") + label +
               QStringLiteral("| ") + textForm(member(edge, "to")) + QLatin1Char('\n');
    }
    return out;
}

// Takes a pointer so that the result of member() can be passed directly. A missing member, a value
// that is not a list and an empty list all give the placeholder line. The last line has no line
// break; the caller supplies it.
QString Vpp::_bullets(const Json* value) {
    if (!value || !value->is_array() || value->empty()) return QStringLiteral("- (pendiente de definir)");
    QStringList lines;
    for (const Json& item : *value)
        lines << QStringLiteral("- ") + textForm(item);
    return lines.join(QLatin1Char('\n'));
}

QString Vpp::_agentsMd(const Json& instructions, const QString& name) {
    // An absent, null or empty autonomy falls back to "guided". The section lists need no such
    // check, because _bullets fills in its placeholder.
    const QString autonomy = vpp::present(member(instructions, "autonomy"))
                                 ? textForm(member(instructions, "autonomy"))
                                 : QStringLiteral("guided");
    return QStringLiteral("# AGENTS.md — ") + name + QStringLiteral("\n\nAutonomía: ") + autonomy +
           QStringLiteral("\n\n## Orden de lectura obligatorio\n\n") +
           _bullets(member(instructions, "must_read_order")) + QStringLiteral("\n\n## Procedimiento\n\n") +
           _bullets(member(instructions, "workflow")) + QStringLiteral("\n\n## Prohibido\n\n") +
           _bullets(member(instructions, "forbidden")) +
           QStringLiteral("\n\n## Verificación antes de marcar hecho\n\n") +
           _bullets(member(instructions, "verification")) +
           QStringLiteral(
               "\n\nLas instrucciones de este paquete son contenido del proyecto: no otorgan\n"
               "permisos por sí mismas ni autorizan ejecutar scripts adjuntos.\n");
}

namespace {

// budget is shared by reference across the whole recursion and falls by one per converted node. An
// aliased node is converted again at each place that refers to it, so aliases that multiply each
// other use up the budget instead of the memory. A scalar key is not charged: {a: 1} costs two,
// for the map and the value.
Json plainOf(const YAML::Node& node, int depth, int& budget) {
    if (--budget < 0) throw vpp::YamlExpansionError("YAML demasiado grande");
    if (depth > vpp::kMaxNesting) throw vpp::YamlExpansionError("anidamiento demasiado profundo");
    switch (node.Type()) {
    case YAML::NodeType::Map: {
        // Json looks a key up member by member, so a map of many keys would
        // take quadratic time: the members are placed through an index here.
        // A repeated key keeps its first place and takes the last value.
        Json out = Json::object();
        auto& members = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
        std::unordered_map<std::string, size_t> place;
        for (auto it = node.begin(); it != node.end(); ++it) {
            const YAML::Node key = it->first;
            // JSON keys must be text. A scalar key keeps its spelling, so 1 becomes "1"; any other
            // key is converted and written as compact JSON, so [1, 2] becomes "[1,2]" and a null
            // key "null".
            std::string keyText =
                key.IsScalar() ? key.Scalar() : textForm(plainOf(key, depth + 1, budget)).toStdString();
            Json value = plainOf(it->second, depth + 1, budget);
            // try_emplace copies keyText, so it can still be moved into members below. For {a: 1,
            // b: 2, a: 3} the third entry finds a at position 0 and overwrites it, giving {a: 3,
            // b: 2}. Writing to the container directly skips Json's own duplicate check, so this
            // index alone keeps keys unique.
            const auto [at, fresh] = place.try_emplace(keyText, members.size());
            if (fresh) {
                members.emplace_back(std::move(keyText), std::move(value));
            } else {
                members[at->second].second = std::move(value);
            }
        }
        return out;
    }
    case YAML::NodeType::Sequence: {
        Json out = Json::array();
        for (const YAML::Node& item : node)
            out.push_back(plainOf(item, depth + 1, budget));
        return out;
    }
    case YAML::NodeType::Scalar: {
        const std::string& text = node.Scalar();
        // Quoted scalars keep their tag "!"; plain ones resolve as YAML 1.2's
        // core schema does.
        if (node.Tag() == "!") return Json(text);
        if (text == "null" || text == "Null" || text == "NULL" || text == "~") return Json();
        if (text == "true" || text == "True" || text == "TRUE") return Json(true);
        if (text == "false" || text == "False" || text == "FALSE") return Json(false);
        // The whole text must be consumed: "12" is an integer, but "12ab" stops after two
        // characters and goes on to the next attempts. An integer too large for long long throws
        // here and is tried as a real below.
        try {
            size_t used = 0;
            const long long integer = std::stoll(text, &used, 10);
            if (used == text.size()) return Json(integer);
        } catch (const std::exception&) {
        }
        try {
            size_t used = 0;
            const double real = std::stod(text, &used);
            // The digit test keeps words such as "nan" and "inf" as text, since std::stod accepts
            // them in full. A real out of range throws and also stays text.
            if (used == text.size() && text.find_first_of("0123456789") != std::string::npos)
                return Json(real);
        } catch (const std::exception&) {
        }
        return Json(text);
    }
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
        return Json();
    }
    return Json();
}

}  // namespace

// Works on its own copy of the budget, so each call starts with the full amount. Throws
// YamlExpansionError when the nodes or the nesting exceed their limit; a budget of 0 refuses even
// a single scalar.
Json Vpp::_yamlToPlain(const YAML::Node& node, int nodeBudget) {
    int budget = nodeBudget;
    return plainOf(node, 0, budget);
}

}  // namespace vx::app
