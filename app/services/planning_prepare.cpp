// Before a planning proposal reaches the core it is held to its question:
// only the authorised fields or the one authorised record survive, shapes and
// references are checked, and every canonical value becomes its token.
#include <QRegularExpression>
#include <QSet>

#include "common/json_reader.h"
#include "services/planning_assistant.h"

namespace vx::app {
namespace {

Json trimmedText(const Json& value) {
    return Json(planningText(&value).trimmed().toStdString());
}

// A non-empty list of non-blank texts, trimmed as the core stores them.
bool trimTextList(Json& list) {
    if (!list.is_array() || list.empty()) return false;
    for (Json& element : list) {
        // Stops at the first blank or non-text element, with earlier ones already trimmed in
        // place. The callers reject the proposal on false, so a half-trimmed list goes no further.
        if (!PlanningAssistant::_text(element)) return false;
        element = trimmedText(element);
    }
    return true;
}

// Unlike trimTextList this accepts an empty list and changes nothing.
bool allNonBlankTexts(const Json& list) {
    if (!list.is_array()) return false;
    for (const Json& element : list)
        if (!PlanningAssistant::_text(element)) return false;
    return true;
}

QString folded(const QString& value) {
    // Lower-casing comes first, so the fold table needs only small letters. "Autónomo " becomes
    // "autonomo", which lets Spanish wording typed with or without accents match the same rules.
    QString out = value.trimmed().toLower();
    static const std::pair<QChar, QChar> kFolds[] = {
        {QChar(0xE1), QLatin1Char('a')}, {QChar(0xE9), QLatin1Char('e')}, {QChar(0xED), QLatin1Char('i')},
        {QChar(0xF3), QLatin1Char('o')}, {QChar(0xFA), QLatin1Char('u')}, {QChar(0xFC), QLatin1Char('u')},
        {QChar(0xF1), QLatin1Char('n')},
    };
    for (const auto& [from, to] : kFolds)
        out.replace(from, to);
    return out;
}

}  // namespace

// Tries three steps from strict to loose: the token itself, the wording rules for autonomy, then a
// single token mentioned somewhere in the text. Returns nothing when the text fits no token or
// more than one.
std::optional<QString> PlanningAssistant::_normalizeToken(const QString& value, TokenSet set) {
    const QString text = folded(value);
    const QStringList& tokens = planningTokens(set);
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    // Each blank becomes one underscore, so "Autonomous with approval" turns into
    // "autonomous_with_approval" and matches without the looser steps.
    QString underscored = text;
    underscored.replace(blanks, QStringLiteral("_"));
    for (const QString& token : tokens)
        if (text == token || underscored == token) return token;
    // Autonomy needs its own rules because one token begins with another: a text about approval
    // also contains "autonom". The stems cover Spanish and English alike, so "autónomo con
    // aprobación" gives autonomous_with_approval.
    if (set == TokenSet::autonomy) {
        const bool approval =
            text.contains(QLatin1String("autonomous_with_approval")) ||
            (text.contains(QLatin1String("autonom")) &&
             (text.contains(QLatin1String("aprob")) || text.contains(QLatin1String("approval"))));
        const bool guided = text.contains(QLatin1String("guided")) || text.contains(QLatin1String("guiad"));
        const bool autonomous = text.contains(QLatin1String("autonom"));
        // Approval is tested first because it implies `autonomous` as well. A text that mentions
        // both guided and autonomous, without approval, is left for the general search below.
        if (approval) return QStringLiteral("autonomous_with_approval");
        if (guided && !autonomous) return QStringLiteral("guided");
        if (autonomous && !guided) return QStringLiteral("autonomous");
    }
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    std::optional<QString> found;
    int candidates = 0;
    for (const QString& token : tokens) {
        // A one-word token must appear as a whole word, so it is not found inside a longer one. A
        // token with underscores is searched as a phrase with spaces, on a copy because replace
        // edits in place.
        const bool candidate = token.contains(QLatin1Char('_'))
                                   ? text.contains(QString(token).replace(QLatin1Char('_'), QLatin1Char(' ')))
                                   : words.contains(token);
        if (candidate) {
            ++candidates;
            found = token;
        }
    }
    // Exactly one mention decides. A text naming two tokens is ambiguous, and picking either would
    // be a guess.
    return candidates == 1 ? found : std::nullopt;
}

// Rewrites the member in place to its canonical token. A missing member is accepted, so callers
// that require one must check that themselves; a present value that is not text, or fits no single
// token, fails.
void PlanningAssistant::_token(Json& map, const char* key, TokenSet set, const QString& language) {
    auto it = map.find(key);
    if (it == map.end()) return;
    if (it->is_string()) {
        const QString value = planningText(&*it);
        if (planningTokens(set).contains(value)) return;
        if (const std::optional<QString> token = _normalizeToken(value, set)) {
            *it = token->toStdString();
            return;
        }
    }
    _fail(language, QStringLiteral("token"));
}

// Checks a new record and rewrites it in place, trimming texts and replacing tokens. It expects
// _prepare to have dropped foreign members and set the name already; `working` is the document
// that references are looked up in.
void PlanningAssistant::_validateItem(const QString& module, Json& item, const Json& working,
                                      const QString& language) {
    auto fail = [&](const char* kind) { _fail(language, QString::fromLatin1(kind)); };
    static const QSet<QString> structured{QStringLiteral("fields"), QStringLiteral("nodes"),
                                          QStringLiteral("edges"), QStringLiteral("pseudocode")};
    for (auto it = item.begin(); it != item.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        // At this point these four only need to be lists; their elements are checked in the module
        // branches below. Other members must be lists of non-blank texts or plain text, depending
        // on their name.
        if (structured.contains(name)) {
            if (!it->is_array()) fail("batch");
        } else if (listValuedNames().contains(name)) {
            if (!allNonBlankTexts(*it)) fail("response");
        } else if (!it->is_string()) {
            fail("batch");
        }
    }
    // Runs for each module, since a record without a priority passes through _token untouched.
    _token(item, "priority", TokenSet::priority, language);
    if (module == QLatin1String("requirements")) {
        _token(item, "kind", TokenSet::requirementKind, language);
        const Json* statement = read::find(item, "statement");
        if (!statement || !_text(*statement)) fail("batch");
        item["statement"] = trimmedText(*statement);
        if (const Json* title = read::find(item, "title")) item["title"] = trimmedText(*title);
    } else if (module == QLatin1String("contexts")) {
        _token(item, "kind", TokenSet::contextKind, language);
    } else if (module == QLatin1String("deliverables")) {
        _token(item, "kind", TokenSet::deliverableKind, language);
        _token(item, "format", TokenSet::deliverableFormat, language);
    } else if (module == QLatin1String("notes")) {
        _token(item, "kind", TokenSet::noteKind, language);
    } else if (module == QLatin1String("testing")) {
        _token(item, "level", TokenSet::testLevel, language);
        const Json* requirement = read::find(item, "requirement");
        bool known = false;
        // A test must cite a requirement already in the working document. The code has to match
        // exactly, with no trimming or change of case.
        for (const Json* record : _records(working, QStringLiteral("requirements"))) {
            const Json* code = read::find(*record, "code");
            if (requirement && code && code->is_string() && *code == *requirement) known = true;
        }
        if (!known) fail("batch");
        for (const char* key : {"given", "when", "then"}) {
            const Json* value = read::find(item, key);
            if (!value || !_text(*value)) fail("batch");
        }
    } else if (module == QLatin1String("data_model")) {
        // Indexing adds a null member when "fields" is missing, and the next line then rejects it
        // along with empty lists.
        Json* fields = &item["fields"];
        if (!fields->is_array() || fields->empty()) fail("batch");
        static const QStringList fieldKeys{QStringLiteral("name"), QStringLiteral("data_type"),
                                           QStringLiteral("nullable"), QStringLiteral("key"),
                                           QStringLiteral("references")};
        QSet<QString> names;
        for (Json& field : *fields) {
            field = _map(&field, language);
            _keys(field, fieldKeys, language);
            const Json* name = read::find(field, "name");
            if (!name || !_text(*name)) fail("batch");
            // Names are compared trimmed and in lower case, so "Id" and " id" count as the same
            // field and the second is refused.
            const QString key = planningText(name).trimmed().toLower();
            if (names.contains(key)) fail("batch");
            names.insert(key);
            field["name"] = trimmedText(*name);
            const Json* dataType = read::find(field, "data_type");
            if (!dataType || !_text(*dataType)) fail("batch");
            const Json* nullable = read::find(field, "nullable");
            if (nullable && !nullable->is_boolean()) fail("batch");
            const Json* references = read::find(field, "references");
            if (references && !references->is_string()) fail("batch");
            _token(field, "key", TokenSet::fieldKey, language);
        }
        // References need a second pass: a field may point to a later field of the same entity,
        // and by now each name is trimmed and each key is a canonical token that can be compared
        // with "primary" and "foreign".
        bool primary = false;
        const QString newName = planningText(read::find(item, "name"));
        for (const Json& field : *fields) {
            const QString references = planningText(read::find(field, "references"));
            const QString key = planningText(read::find(field, "key"));
            if (key == QLatin1String("primary")) primary = true;
            // A field without a reference is fine unless it claims to be a foreign key, which must
            // point somewhere.
            if (references.isEmpty()) {
                if (key == QLatin1String("foreign")) fail("batch");
                continue;
            }
            // A reference has the form entity.field: "Orders.id" splits into "Orders" and "id",
            // while "id" or "a.b.c" has the wrong number of parts and fails.
            const QStringList parts = references.split(QLatin1Char('.'));
            if (parts.size() != 2) fail("batch");
            auto holds = [&](const Json& entity) {
                const Json* entityFields = read::find(entity, "fields");
                if (!entityFields || !entityFields->is_array()) return false;
                for (const Json& candidate : *entityFields)
                    if (planningText(read::find(candidate, "name")) == parts[1]) return true;
                return false;
            };
            // The new entity is tried first, which allows it to refer to itself even though it is
            // not in the working document yet. After that the existing entities are searched, by
            // exact name.
            bool found = newName == parts[0] && holds(item);
            for (const Json* entity : _records(working, QStringLiteral("data_model")))
                if (!found && planningText(read::find(*entity, "name")) == parts[0] && holds(*entity))
                    found = true;
            if (!found) fail("batch");
        }
        // At least one field must be a primary key; several are accepted.
        if (!primary) fail("batch");
    } else if (module == QLatin1String("processes")) {
        const Json* pseudocode = read::find(item, "pseudocode");
        if (!pseudocode || !pseudocode->is_array() || pseudocode->empty()) fail("batch");
    } else if (module == QLatin1String("diagrams")) {
        _token(item, "kind", TokenSet::diagramKind, language);
        Json* nodes = &item["nodes"];
        if (!nodes->is_array() || nodes->empty()) fail("batch");
        static const QStringList nodeKeys{QStringLiteral("label"), QStringLiteral("group"),
                                          QStringLiteral("shape")};
        // Nodes come without ids, so the label is what edges refer to and must be unique
        // regardless of case and outer blanks. _checkApplied relies on this when it maps labels
        // back to stored ids.
        QSet<QString> labels;
        for (Json& node : *nodes) {
            node = _map(&node, language);
            _keys(node, nodeKeys, language);
            const Json* label = read::find(node, "label");
            if (!label || !_text(*label)) fail("batch");
            const QString key = planningText(label).trimmed().toLower();
            if (labels.contains(key)) fail("batch");
            for (auto it = node.begin(); it != node.end(); ++it)
                if (!it->is_string()) fail("batch");
            labels.insert(key);
            node["label"] = trimmedText(*label);
            _token(node, "shape", TokenSet::nodeShape, language);
        }
        // Edges are optional. If present, the loop at the top of the function has already made
        // sure that they form a list.
        if (item.contains("edges")) {
            static const QStringList edgeKeys{QStringLiteral("from"), QStringLiteral("to"),
                                              QStringLiteral("label"), QStringLiteral("kind")};
            Json& edges = item["edges"];
            for (Json& edge : edges) {
                edge = _map(&edge, language);
                _keys(edge, edgeKeys, language);
                for (auto it = edge.begin(); it != edge.end(); ++it)
                    if (!it->is_string()) fail("batch");
                const QString from = planningText(read::find(edge, "from")).trimmed().toLower();
                const QString to = planningText(read::find(edge, "to")).trimmed().toLower();
                // Both ends must name a node of this same diagram, compared in the folded form the
                // labels were stored in. An edge from a node to itself is refused, so "Login" to
                // "login " fails.
                if (!labels.contains(from) || !labels.contains(to) || from == to) fail("batch");
                _token(edge, "kind", TokenSet::edgeKind, language);
            }
        }
    }
}

// Builds a new object instead of passing the proposal on. The result has module, summary, fields
// and items in each case; an operation on fields leaves "items" empty, an operation on a record
// leaves "fields" empty.
Json PlanningAssistant::_prepare(const PlanningQuestion& question, const Json& proposal, const Json& working,
                                 const QString& language) {
    auto fail = [&](const char* kind) { _fail(language, QString::fromLatin1(kind)); };
    Json fields = _map(read::find(proposal, "fields"), language);
    const Json* itemsValue = read::find(proposal, "items");
    if (!itemsValue || !itemsValue->is_array()) fail("batch");
    Json prepared = Json::object();
    prepared["module"] = question.module.toStdString();
    const Json* summary = read::find(proposal, "summary");
    prepared["summary"] = summary ? *summary : Json("");
    prepared["fields"] = Json::object();
    prepared["items"] = Json::array();
    if (question.operation != PlanningOperation::fields) {
        // An add or update covers exactly one record. Loose fields, no record or a second record
        // go beyond what was asked, so they fail and are not silently dropped.
        if (!fields.empty() || itemsValue->size() != 1) fail("scope");
        Json item = _map(&itemsValue->front(), language);
        if (question.operation == PlanningOperation::update) {
            // The code is taken from the question, replacing whatever the proposal had, so the
            // update stays on the record that was asked about.
            item["code"] = question.target.toStdString();
            Json kept = Json::object();
            for (auto it = item.begin(); it != item.end(); ++it) {
                const QString name = QString::fromStdString(it.key());
                if (name == QLatin1String("code") || question.fields.contains(name)) kept[it.key()] = *it;
            }
            item = std::move(kept);
            // Extra members were dropped quietly above, but a field that was asked for and not
            // delivered is an error.
            for (const QString& field : question.fields)
                if (!item.contains(field.toStdString())) fail("batch");
            const Json* requirement = nullptr;
            int holders = 0;
            for (const Json* record : _records(working, QStringLiteral("requirements"))) {
                const Json* code = read::find(*record, "code");
                if (code && code->is_string() && planningText(code) == question.target) {
                    requirement = record;
                    ++holders;
                }
            }
            // This concerns the working document and not the proposal, so it is thrown as a
            // runtime error instead of going through _fail. From here on `requirement` points to
            // the one matching record.
            if (holders != 1) throw std::runtime_error("the requirement to update is not there");
            for (const QString& field : question.fields) {
                Json& value = item[field.toStdString()];
                // Acceptance is the list among the fields handled here; the others must be
                // non-blank text. The kind is not trimmed because _token folds it into its
                // canonical form below.
                if (field == QLatin1String("acceptance")) {
                    if (!trimTextList(value)) fail("response");
                } else {
                    if (!_text(value)) fail("batch");
                    // The core stores a requirement's title and statement trimmed.
                    if (field != QLatin1String("kind")) value = trimmedText(value);
                }
            }
            if (item.contains("kind")) {
                _token(item, "kind", TokenSet::requirementKind, language);
            } else if (const Json* kind = read::find(*requirement, "kind")) {
                // When the kind was not up for change, the stored one is sent along as it stands,
                // which adds no change of its own.
                item["kind"] = *kind;
            }
            // The sent record needs a title or a statement. If the question covers only
            // acceptance, the item goes out with the code, the new acceptance, the stored kind and
            // the stored title, or the stored statement when the title is blank.
            if (!item.contains("title") && !item.contains("statement")) {
                const Json* title = read::find(*requirement, "title");
                const Json* statement = read::find(*requirement, "statement");
                if (title && _text(*title))
                    item["title"] = *title;
                else if (statement && _text(*statement))
                    item["statement"] = *statement;
                else
                    throw std::runtime_error("the requirement has neither title nor statement");
            }
        } else {
            // Stays null for a module that takes no new records; no member of the proposal is then
            // kept.
            const QStringList* allowed = nullptr;
            for (const auto& row : appendModules())
                if (row.first == question.module) allowed = &row.second;
            Json kept = Json::object();
            for (auto it = item.begin(); it != item.end(); ++it)
                if (allowed && allowed->contains(QString::fromStdString(it.key()))) kept[it.key()] = *it;
            item = std::move(kept);
            const std::string nameKey = _nameKey(question.module).toStdString();
            // The name comes from the question, overriding any in the proposal. It must be set
            // before _validateItem, which reads it to resolve references to the entity itself.
            item[nameKey] = question.target.toStdString();
            // Wrapped as Json so that the wanted name and the stored names go through the same
            // _normalized and compare on equal terms. A name already taken in the module fails,
            // since an add must not duplicate a record.
            const Json target(question.target.toStdString());
            const QString wanted = _normalized(&target);
            for (const Json* record : _records(working, question.module))
                if (_normalized(read::find(*record, nameKey.c_str())) == wanted) fail("scope");
            _validateItem(question.module, item, working, language);
        }
        prepared["items"].push_back(std::move(item));
        return prepared;
    }
    // For an operation on fields, a record in the proposal is outside the question.
    if (!itemsValue->empty()) fail("scope");
    Json kept = Json::object();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (question.fields.contains(QString::fromStdString(it.key()))) kept[it.key()] = *it;
    // Each field asked for must be there; together with the filter above, the result holds exactly
    // the fields of the question.
    for (const QString& field : question.fields)
        if (!kept.contains(field.toStdString())) fail("batch");
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        // The core compares and stores these trimmed; sending them so keeps
        // the applied check exact.
        if (listValuedNames().contains(QString::fromStdString(it.key()))) {
            if (!trimTextList(*it)) fail("response");
        } else {
            if (!_text(*it)) fail("batch");
            *it = trimmedText(*it);
        }
    }
    // Runs on the filtered fields, so it does nothing when the question did not include autonomy.
    if (question.module == QLatin1String("instructions"))
        _token(kept, "autonomy", TokenSet::autonomy, language);
    prepared["fields"] = std::move(kept);
    return prepared;
}

}  // namespace vx::app
