/*
 * Edits one design document held as a JSON tree in doc_, and notes in changed_ when an edit stores
 * something. Edits find their target by dotted section, list name, element id or position;
 * storeMember and storeList skip a value equal to the one already there. Data-model fields without
 * a usable id get a local one when a document is taken in, and snapshot takes these out again.
 * rebaseDocument merges a newer document with the edits made here. Pointers handed out aim into
 * doc_ and hold only until their list changes or the document is replaced.
 */
#include "services/prompt_project_editor.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "common/core_exception.h"

namespace vx::app {
namespace {

// One clock for the whole process, shared by all editors and created on first use. While it is
// empty, nowMicros reads the system clock.
std::function<qint64()>& clockFn() {
    static std::function<qint64()> clock;
    return clock;
}

qint64 nowMicros() {
    if (clockFn()) return clockFn()();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Takes digits from the low end and puts each in front: 71 gives 71 % 36 = 35, "z", then 1, so the
// result is "1z".
QString base36(qint64 value) {
    // Zero would leave the loop with an empty text, and a negative value would turn into a huge
    // one in the unsigned cast below.
    if (value <= 0) return QStringLiteral("0");
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString out;
    auto v = static_cast<quint64>(value);
    while (v > 0) {
        out.prepend(QLatin1Char(digits[v % 36]));
        v /= 36;
    }
    return out;
}

// Member names and texts are kept in the JSON tree as UTF-8 std::string, so names pass through
// here before a lookup.
std::string key(const QString& text) {
    return text.toStdString();
}

// Only a text id can match: a stored number 7 is not the id "7". Elements that are not objects
// never match, so the searches below can run over lists of mixed content.
bool idEquals(const Json& map, const QString& id) {
    if (!map.is_object()) return false;
    auto it = map.find("id");
    return it != map.end() && it->is_string() && it->get<std::string>() == id.toStdString();
}

// Returns a pointer into the list, not a copy, so writing through it edits the document. With
// duplicate ids the first element wins; a value that is not a list gives null, which spares
// callers the check.
Json* firstWithId(Json& list, const QString& id) {
    if (!list.is_array()) return nullptr;
    for (Json& element : list)
        if (idEquals(element, id)) return &element;
    return nullptr;
}

// The same search for const methods such as mapStrings and processProgram.
const Json* firstWithId(const Json& list, const QString& id) {
    if (!list.is_array()) return nullptr;
    for (const Json& element : list)
        if (idEquals(element, id)) return &element;
    return nullptr;
}

// Removes every map element with that id; true when one went.
bool removeWithId(Json& list, const QString& id) {
    if (!list.is_array()) return false;
    // Taken before the elements are moved out, because the result compares it with the size of the
    // rebuilt list.
    const std::size_t before = list.size();
    Json kept = Json::array();
    for (Json& element : list)
        if (!idEquals(element, id)) kept.push_back(std::move(element));
    // The list is replaced even when nothing matched, so pointers into it must not be used after
    // this call.
    list = std::move(kept);
    return list.size() < before;
}

// Trims each value and drops the empty ones: " a ", "" and "b" become ["a", "b"].
Json cleanedList(const QStringList& values) {
    Json list = Json::array();
    for (const QString& value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty()) list.push_back(trimmed.toStdString());
    }
    return list;
}

// Position counts: ["a", "b"] and ["b", "a"] differ. A stored value that is not a list also
// differs, so storeList replaces it.
bool sameList(const Json& stored, const Json& list) {
    if (!stored.is_array() || stored.size() != list.size()) return false;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!PromptProjectEditor::valueEquals(stored[i], list[i])) return false;
    return true;
}

// Elements that are not text are skipped, so a position in the result may differ from the one in
// the document.
QStringList textsOf(const Json& list) {
    QStringList out;
    if (!list.is_array()) return out;
    for (const Json& element : list)
        if (element.is_string()) out.append(QString::fromStdString(element.get<std::string>()));
    return out;
}

// An empty section gives no segments, which the walkers below take as the document root. Skipping
// empty parts also makes "a..b" mean the same as "a.b".
QStringList segments(const QString& section) {
    return section.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

// The map with `first` as its first member, then the members of `rest`.
Json withFirst(const char* name, Json value, const Json& rest) {
    Json out = Json::object();
    out[name] = std::move(value);
    // A member of rest with the same name replaces the value set above but keeps first place.
    // _giveFieldIds therefore erases the old id before calling.
    for (auto it = rest.begin(); it != rest.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

// Marks ids that exist only inside the editor. Ids made by newId for a field begin with "f-", so
// they are not taken for local ones and stay in the snapshot.
const char* const kLocalFieldPrefix = "local-f";

// Calls visit on every data-model field object of the document.
template <typename Visit>
void forEachField(Json& document, Visit visit) {
    // Walks data_model, entities and fields and steps over a level that is missing or of another
    // kind, without creating it.
    auto dm = document.find("data_model");
    if (dm == document.end() || !dm->is_object()) return;
    auto entities = dm->find("entities");
    if (entities == dm->end() || !entities->is_array()) return;
    for (Json& entity : *entities) {
        if (!entity.is_object()) continue;
        auto fields = entity.find("fields");
        if (fields == entity.end() || !fields->is_array()) continue;
        for (Json& field : *fields)
            if (field.is_object()) visit(field);
    }
}

// The document without the local field ids.
void stripFieldIds(Json& document) {
    forEachField(document, [](Json& field) {
        auto id = field.find("id");
        // Ids that came with the document or from newId stay; only those with the local prefix go.
        if (id != field.end() && PromptProjectEditor::isLocalFieldId(*id)) field.erase(id);
    });
}

double numberOr0(const Json& value) {
    return value.is_number() ? value.get<double>() : 0.0;
}

// The three-way merge at `path` (see rebaseDocument).
Json merge(const Json& base, const Json& mine, const Json& theirs, const std::string& path) {
    // A side equal to the base gives way to the other: with base 1, mine 1 and theirs 2 the result
    // is 2, and with mine 3 and theirs 1 it is 3. When both made the same change, either will do.
    if (PromptProjectEditor::same(mine, base)) return theirs;
    if (PromptProjectEditor::same(theirs, base)) return mine;
    if (PromptProjectEditor::same(mine, theirs)) return mine;
    // Only objects are merged member by member. A list counts as one value, so two sides that
    // changed the same list differently conflict even if they touched different elements.
    if (base.is_object() && mine.is_object() && theirs.is_object()) {
        Json result = Json::object();
        std::vector<std::string> keys;
        auto visit = [&keys](const Json& map) {
            for (auto it = map.begin(); it != map.end(); ++it)
                if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) keys.push_back(it.key());
        };
        // Collecting in this order keeps the base's member order in the result, followed by
        // members new in mine and then those new in theirs.
        visit(base);
        visit(mine);
        visit(theirs);
        // Stands for a member one side lacks, so additions and deletions follow the same rules as
        // changes.
        static const Json null;
        for (const std::string& k : keys) {
            auto get = [&k](const Json& map) -> const Json& {
                auto it = map.find(k);
                return it == map.end() ? null : *it;
            };
            std::string child = path;
            child += '.';
            child += k;
            Json merged = merge(get(base), get(mine), get(theirs), child);
            // A null counts as a deletion when either side lacks the member. With base 1, theirs 1
            // and the member gone from mine, the merge gives null and the member is left out; a
            // null held by both sides stays.
            if (merged.is_null() && (!mine.contains(k) || !theirs.contains(k))) continue;
            result[k] = std::move(merged);
        }
        return result;
    }
    // Both sides changed the value in different ways. The path names the place, for example
    // "design.data_model.entities".
    throw StateError(QStringLiteral("Concurrent edits: ") + QString::fromStdString(path));
}

}  // namespace

// Input that is not an object starts an empty document, so the methods below can count on an
// object at the root. Giving local ids does not touch changed_.
PromptProjectEditor::PromptProjectEditor(const Json& document)
    : doc_(document.is_object() ? document : Json::object()) {
    _giveFieldIds(doc_);
}

// Affects the ids of all editors in the process, not just one. An empty function brings the system
// clock back.
void PromptProjectEditor::setClock(std::function<qint64()> clock) {
    clockFn() = std::move(clock);
}

// Compares single values only: two lists or objects are reported as different even when they
// match, so storing one through storeMember counts as a change each time. same does the deep
// comparison.
bool PromptProjectEditor::valueEquals(const Json& a, const Json& b) {
    if (a.is_structured() || b.is_structured()) return false;
    if (a.is_number() && b.is_number()) {
        // Makes 1 and 1.0 equal, so a coordinate that comes back as a floating number is not taken
        // for an edit. Two integers are compared exactly, without a detour through double.
        if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
        return a == b;
    }
    return a == b;
}

namespace {

// Stores value under field unless an equal value is there; true when stored.
bool storeMember(Json& record, const QString& field, const Json& value) {
    auto it = record.find(key(field));
    // A missing member differs from a null value, so storing null under a new name still adds the
    // member.
    if (it != record.end() && PromptProjectEditor::valueEquals(*it, value)) return false;
    record[key(field)] = value;
    return true;
}

// Stores the trimmed, non-empty values as a list under field unless the same
// list is there; true when stored.
bool storeList(Json& record, const QString& field, const QStringList& values) {
    // Cleaning comes before the comparison, so input that differs only in blanks or empty lines
    // does not count as a change.
    Json list = cleanedList(values);
    auto it = record.find(key(field));
    if (it != record.end() && sameList(*it, list)) return false;
    record[key(field)] = std::move(list);
    return true;
}

// The map elements of the owner's list named listKey, live.
QList<Json*> mapsIn(Json& owner, const std::string& listKey) {
    // Elements that are not objects are left out, so callers may use find and value on each
    // pointer without testing it.
    QList<Json*> out;
    auto it = owner.find(listKey);
    if (it == owner.end() || !it->is_array()) return out;
    for (Json& element : *it)
        if (element.is_object()) out.append(&element);
    return out;
}

// The element with that id in the owner's list named listKey, if both exist.
Json* childWithId(Json* owner, const char* listKey, const QString& id) {
    // Accepts a null owner, so the result of a failed search for a diagram or entity can be passed
    // straight in.
    if (!owner || !owner->is_object()) return nullptr;
    auto list = owner->find(listKey);
    return list == owner->end() ? nullptr : firstWithId(*list, id);
}

}  // namespace

// Deep comparison used by the merge: member order in objects does not matter, element order in
// lists does.
bool PromptProjectEditor::same(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each member of a in b is enough; b cannot hold an extra one.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !same(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i])) return false;
        return true;
    }
    // Reached by single values and by pairs of different kinds; an object against a list or a text
    // ends up as different.
    return valueEquals(a, b);
}

bool PromptProjectEditor::isLocalFieldId(const Json& id) {
    // rfind from position 0 tests only the start of the text, so the prefix in the middle of an id
    // does not count.
    return id.is_string() && id.get<std::string>().rfind(kLocalFieldPrefix, 0) == 0;
}

// Gives each field an id by which updateField and removeField can find it. The counter goes on
// across documents, so a later document does not get the local numbers of an earlier one.
void PromptProjectEditor::_giveFieldIds(Json& document) {
    forEachField(document, [this](Json& field) {
        auto id = field.find("id");
        if (id != field.end() && id->is_string() && !id->get<std::string>().empty()) return;
        // Works on a copy without the unusable id, because withFirst would let that old id replace
        // the new one.
        Json rest = field;
        rest.erase("id");
        field = withFirst("id", kLocalFieldPrefix + std::to_string(localFieldCounter_++), rest);
    });
}

// The document as it should leave the editor. The ids are stripped from a copy, so the live
// document keeps them and the screens' field ids go on working.
Json PromptProjectEditor::snapshot() const {
    Json copy = doc_;
    stripFieldIds(copy);
    return copy;
}

QString PromptProjectEditor::snapshotText() const {
    return QString::fromStdString(snapshot().dump());
}

// Walks to a section for writing and creates what is missing on the way. A value that is not an
// object is replaced by an empty one and lost; use _findMap to look without altering the document.
Json& PromptProjectEditor::_mapAt(const QString& section) {
    Json* current = &doc_;
    for (const QString& segment : segments(section)) {
        Json& next = (*current)[key(segment)];
        if (!next.is_object()) next = Json::object();
        current = &next;
    }
    return *current;
}

// Read-only walk: null when a part is missing or not an object, and the root itself for an empty
// section.
const Json* PromptProjectEditor::_findMap(const QString& section) const {
    const Json* current = &doc_;
    for (const QString& segment : segments(section)) {
        auto it = current->find(key(segment));
        if (it == current->end() || !it->is_object()) return nullptr;
        current = &*it;
    }
    return current;
}

// Replaces a missing or wrong-kind value with an empty list, so callers can push to the result at
// once.
Json& PromptProjectEditor::_listAt(const QString& section, const QString& listKey) {
    Json& list = _mapAt(section)[key(listKey)];
    if (!list.is_array()) list = Json::array();
    return list;
}

QList<Json*> PromptProjectEditor::mapsAt(const QString& section, const QString& listKey) {
    const Json* found = _findMap(section);
    // Looks up through the const walk so that reading a list does not create its section. The cast
    // is allowed because doc_ is not const in this method.
    return found ? mapsIn(const_cast<Json&>(*found), key(listKey)) : QList<Json*>();
}

QStringList PromptProjectEditor::stringsAt(const QString& section, const QString& listKey) const {
    const Json* map = _findMap(section);
    if (!map) return {};
    auto it = map->find(key(listKey));
    return it == map->end() ? QStringList() : textsOf(*it);
}

// Reaches lists at the document root only; there is no section argument as in stringsAt.
QStringList PromptProjectEditor::mapStrings(const QString& listKey, const QString& id,
                                            const QString& innerKey) const {
    auto list = doc_.find(key(listKey));
    if (list == doc_.end()) return {};
    const Json* item = firstWithId(*list, id);
    if (!item) return {};
    auto inner = item->find(key(innerKey));
    return inner == item->end() ? QStringList() : textsOf(*inner);
}

void PromptProjectEditor::updateMap(const QString& section, const QString& listKey, const QString& id,
                                    const QString& field, const Json& value) {
    // An unknown id gives null and the call changes no element and raises no flag.
    Json* item = firstWithId(_listAt(section, listKey), id);
    if (item && storeMember(*item, field, value)) changed_ = true;
}

void PromptProjectEditor::removeMap(const QString& section, const QString& listKey, const QString& id) {
    if (removeWithId(_listAt(section, listKey), id)) changed_ = true;
}

// Like updateMap for a list of texts, but only for lists at the root: the empty section stands for
// the document itself.
void PromptProjectEditor::setMapList(const QString& listKey, const QString& id, const QString& field,
                                     const QStringList& values) {
    Json* item = firstWithId(_listAt(QString(), listKey), id);
    if (item && storeList(*item, field, values)) changed_ = true;
}

// Appends a record and returns a pointer to it inside the document. A later append to the same
// list may move its elements, so the pointer should be used at once and not kept.
Json* PromptProjectEditor::addMap(const QString& section, const QString& listKey, const Json& fields,
                                  const QString& prefix) {
    const QString id = newId(prefix);
    // An id already present in fields takes the place of the generated one; the adders below pass
    // none.
    Json record = withFirst("id", id.toStdString(), fields.is_object() ? fields : Json::object());
    Json& list = _listAt(section, listKey);
    list.push_back(std::move(record));
    changed_ = true;
    return &list.back();
}

void PromptProjectEditor::setString(const QString& section, const QString& field, const QString& text) {
    if (storeMember(_mapAt(section), field, Json(text.toStdString()))) changed_ = true;
}

void PromptProjectEditor::setStrings(const QString& section, const QString& field,
                                     const QStringList& values) {
    // The section is created if needed, and the flag is raised only when the cleaned list differs
    // from the stored one.
    if (storeList(_mapAt(section), field, values)) changed_ = true;
}

// Counts as an edit by the user, unlike placeDocument, which leaves changed_ as it was.
void PromptProjectEditor::replaceDocument(const Json& document) {
    placeDocument(document);
    changed_ = true;
}

void PromptProjectEditor::placeDocument(const Json& document) {
    // Copied before doc_ is emptied, so a reference into the current document may be passed in.
    Json copy = document.is_object() ? document : Json::object();
    doc_ = Json::object();
    for (auto it = copy.begin(); it != copy.end(); ++it)
        doc_[it.key()] = std::move(it.value());
    _giveFieldIds(doc_);
}

QString PromptProjectEditor::newId(const QString& prefix) {
    // The counter sets apart ids made within the same microsecond. With the clock at 71 and the
    // counter at 0, prefix "r" gives "r-1z0".
    return prefix + QLatin1Char('-') + base36(nowMicros()) + QString::number(idCounter_++);
}

// One more than the highest number in use, whatever the letters before it: with "FR-002" and
// "NFR-012" the result is "FR-013". Gaps left by removed requirements below the highest number are
// not filled.
QString PromptProjectEditor::nextRequirementCode() const {
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]+-(\\d+)$"));
    qint64 highest = 0;
    auto list = doc_.find("requirements");
    if (list != doc_.end() && list->is_array()) {
        for (const Json& requirement : *list) {
            if (!requirement.is_object()) continue;
            auto code = requirement.find("code");
            if (code == requirement.end() || !code->is_string()) continue;
            const auto match = pattern.match(QString::fromStdString(code->get<std::string>()).trimmed());
            if (!match.hasMatch()) continue;
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            // A run too long for 64 bits counts as 0; the largest value has no
            // successor, so it is skipped too.
            if (!ok || number == std::numeric_limits<qint64>::max()) continue;
            highest = std::max(highest, number);
        }
    }
    // Pads to at least three digits: 7 becomes "007", while 1000 stays "1000".
    return QStringLiteral("FR-") + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

// The code for people and the id for lookups are separate: the code is worked out from the present
// list, and addMap then adds the id. The other adders follow the same pattern with their own
// starting values.
Json* PromptProjectEditor::addRequirement() {
    Json fields = Json::object();
    fields["code"] = nextRequirementCode().toStdString();
    fields["kind"] = "functional";
    fields["title"] = "Requerimiento nuevo";
    fields["statement"] = "";
    fields["priority"] = "must";
    fields["status"] = "draft";
    fields["acceptance"] = Json::array();
    fields["links"] = Json::array();
    return addMap(QString(), QStringLiteral("requirements"), fields, QStringLiteral("r"));
}

Json* PromptProjectEditor::addContext() {
    Json fields = Json::object();
    fields["kind"] = "negocio";
    fields["title"] = "Contexto nuevo";
    fields["summary"] = "";
    fields["source_note"] = "";
    return addMap(QString(), QStringLiteral("contexts"), fields, QStringLiteral("c"));
}

Json* PromptProjectEditor::addDecision() {
    Json fields = Json::object();
    fields["topic"] = "Tema";
    fields["choice"] = "";
    fields["rationale"] = "";
    fields["alternatives"] = Json::array();
    fields["status"] = "proposed";
    return addMap(QString(), QStringLiteral("decisions"), fields, QStringLiteral("d"));
}

Json* PromptProjectEditor::addEntity() {
    Json field = Json::object();
    // The field is nested inside the new record, where addMap does not reach, so its id is made
    // here. Coming from newId, it is permanent and stays in snapshots.
    field["id"] = newId(QStringLiteral("f")).toStdString();
    field["name"] = "id";
    field["data_type"] = "entero";
    field["key"] = "primary";
    field["nullable"] = false;
    field["references"] = "";
    Json fields = Json::object();
    fields["name"] = "entidad_nueva";
    fields["description"] = "";
    fields["fields"] = Json::array({field});
    fields["indexes"] = Json::array();
    fields["rules"] = Json::array();
    return addMap(QStringLiteral("data_model"), QStringLiteral("entities"), fields, QStringLiteral("e"));
}

Json* PromptProjectEditor::addProcess() {
    Json fields = Json::object();
    fields["name"] = "Proceso nuevo";
    fields["summary"] = "";
    fields["trigger"] = "";
    fields["inputs"] = Json::array();
    fields["outputs"] = Json::array();
    // An object with an empty statement list and not a bare list, since processProgram accepts
    // only an object.
    fields["pseudocode"] = Json{{"statements", Json::array()}};
    fields["errors"] = Json::array();
    fields["rules"] = Json::array();
    fields["links"] = Json::array();
    return addMap(QString(), QStringLiteral("processes"), fields, QStringLiteral("p"));
}

Json* PromptProjectEditor::addDiagram() {
    Json fields = Json::object();
    fields["kind"] = "architecture";
    fields["title"] = "Diagrama nuevo";
    fields["description"] = "";
    fields["layout"] = "layered";
    fields["nodes"] = Json::array();
    fields["edges"] = Json::array();
    return addMap(QString(), QStringLiteral("diagrams"), fields, QStringLiteral("g"));
}

Json* PromptProjectEditor::addSkill(const QString& name) {
    Json fields = Json::object();
    fields["name"] = name.toStdString();
    fields["purpose"] = "";
    fields["when"] = "implementación";
    return addMap(QString(), QStringLiteral("skills"), fields, QStringLiteral("s"));
}

Json* PromptProjectEditor::addTestCase() {
    Json fields = Json::object();
    fields["requirement"] = "";
    fields["title"] = "Caso nuevo";
    fields["given"] = "";
    fields["when"] = "";
    fields["then"] = "";
    fields["level"] = "functional";
    fields["priority"] = "should";
    // Test cases live one level down, in the testing section, so updates and removals must name
    // that section too.
    return addMap(QStringLiteral("testing"), QStringLiteral("cases"), fields, QStringLiteral("t"));
}

Json* PromptProjectEditor::addDeliverable() {
    Json fields = Json::object();
    fields["title"] = "Entregable nuevo";
    fields["kind"] = "funcional";
    fields["format"] = "markdown";
    fields["audience"] = "";
    fields["contents"] = Json::array();
    return addMap(QString(), QStringLiteral("deliverables"), fields, QStringLiteral("k"));
}

Json* PromptProjectEditor::addNote() {
    Json fields = Json::object();
    fields["kind"] = "question";
    fields["text"] = "Nota nueva";
    fields["status"] = "open";
    fields["resolution"] = "";
    fields["created_at"] = 0;
    return addMap(QString(), QStringLiteral("notes"), fields, QStringLiteral("n"));
}

// Palette colours carry no id, unlike the other records, so the two methods below address them by
// position.
void PromptProjectEditor::addPaletteColor() {
    Json color = Json::object();
    color["name"] = "nuevo";
    color["hex"] = "#2DD4BF";
    color["usage"] = "";
    _listAt(QStringLiteral("visual"), QStringLiteral("palette")).push_back(std::move(color));
    changed_ = true;
}

void PromptProjectEditor::updatePaletteColor(int index, const QString& field, const QString& text) {
    Json& list = _listAt(QStringLiteral("visual"), QStringLiteral("palette"));
    // The range test covers an empty or newly created list too, and it must come before the index
    // is cast to an unsigned type.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    Json& color = list[static_cast<std::size_t>(index)];
    if (color.is_object() && storeMember(color, field, Json(text.toStdString()))) changed_ = true;
}

void PromptProjectEditor::removePaletteColor(int index) {
    Json& list = _listAt(QStringLiteral("visual"), QStringLiteral("palette"));
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    // Later colours move down by one: after removing index 1 of three, the former index 2 is at 1,
    // so positions held by a caller are out of date.
    list.erase(list.begin() + index);
    changed_ = true;
}

// The diagram methods below start here. It returns null for an unknown id or a missing list and
// creates nothing.
Json* PromptProjectEditor::diagram(const QString& diagramId) {
    auto list = doc_.find("diagrams");
    return list == doc_.end() ? nullptr : firstWithId(*list, diagramId);
}

QList<Json*> PromptProjectEditor::diagramNodes(const QString& diagramId) {
    Json* d = diagram(diagramId);
    return d ? mapsIn(*d, "nodes") : QList<Json*>();
}

QList<Json*> PromptProjectEditor::diagramEdges(const QString& diagramId) {
    Json* d = diagram(diagramId);
    return d ? mapsIn(*d, "edges") : QList<Json*>();
}

Json* PromptProjectEditor::addDiagramNode(const QString& diagramId) {
    Json* d = diagram(diagramId);
    if (!d) return nullptr;
    Json node = Json::object();
    node["id"] = newId(QStringLiteral("n")).toStdString();
    node["label"] = "Nodo";
    node["shape"] = "rounded";
    node["group"] = "principal";
    node["x"] = 0;
    node["y"] = 0;
    node["w"] = 0;
    node["h"] = 0;
    node["fill"] = "";
    node["links"] = Json::array();
    // Created only once the diagram is known to exist. The pointer returned at the end leads into
    // this list and is stale once the list grows or is rebuilt.
    Json& nodes = (*d)["nodes"];
    if (!nodes.is_array()) nodes = Json::array();
    nodes.push_back(std::move(node));
    changed_ = true;
    return &nodes.back();
}

Json* PromptProjectEditor::addDiagramEdge(const QString& diagramId, const QString& from, const QString& to) {
    // An edge needs two different, named ends; a refused one returns null and leaves the document
    // unchanged.
    if (from.isEmpty() || to.isEmpty() || from == to) return nullptr;
    Json* d = diagram(diagramId);
    if (!d) return nullptr;
    // Refuses a second edge with the same ends in the same direction. With "a" to "b" present, "b"
    // to "a" is still allowed.
    for (const Json* edge : diagramEdges(diagramId)) {
        const Json f = edge->value("from", Json());
        const Json t = edge->value("to", Json());
        if (f.is_string() && t.is_string() && f.get<std::string>() == from.toStdString() &&
            t.get<std::string>() == to.toStdString())
            return nullptr;
    }
    Json edge = Json::object();
    // Made only after the checks, so a refused edge uses up no id.
    edge["id"] = newId(QStringLiteral("e")).toStdString();
    edge["from"] = from.toStdString();
    edge["to"] = to.toStdString();
    edge["label"] = "";
    edge["kind"] = "flow";
    edge["dashed"] = false;
    Json& edges = (*d)["edges"];
    if (!edges.is_array()) edges = Json::array();
    edges.push_back(std::move(edge));
    changed_ = true;
    return &edges.back();
}

// Takes any JSON value, since a node holds numbers as well as texts; the edge version below stores
// text only.
void PromptProjectEditor::updateDiagramNode(const QString& diagramId, const QString& nodeId,
                                            const QString& field, const Json& value) {
    Json* node = childWithId(diagram(diagramId), "nodes", nodeId);
    if (node && storeMember(*node, field, value)) changed_ = true;
}

void PromptProjectEditor::updateDiagramEdge(const QString& diagramId, const QString& edgeId,
                                            const QString& field, const QString& text) {
    Json* edge = childWithId(diagram(diagramId), "edges", edgeId);
    if (edge && storeMember(*edge, field, Json(text.toStdString()))) changed_ = true;
}

void PromptProjectEditor::moveDiagramNode(const QString& diagramId, const QString& nodeId, double dx,
                                          double dy) {
    // A move by zero must stop here: for a node without coordinates it would otherwise store 0 and
    // mark the document as changed. Infinite or undefined values have no form in JSON.
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return;
    const Json* node = childWithId(diagram(diagramId), "nodes", nodeId);
    if (!node) return;
    // A missing or non-numeric coordinate counts as 0, so moving such a node by 5 puts it at 5.
    const double x = numberOr0(node->value("x", Json())) + dx;
    const double y = numberOr0(node->value("y", Json())) + dy;
    // Two finite numbers can still add up to infinity. Both sums are tested before either is
    // stored, so a refused move does not shift the node along one axis only.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    updateDiagramNode(diagramId, nodeId, QStringLiteral("x"), x);
    updateDiagramNode(diagramId, nodeId, QStringLiteral("y"), y);
}

void PromptProjectEditor::removeDiagramEdge(const QString& diagramId, const QString& edgeId) {
    Json* d = diagram(diagramId);
    if (!d) return;
    auto edges = d->find("edges");
    if (edges != d->end() && removeWithId(*edges, edgeId)) changed_ = true;
}

// Takes the node's edges with it, since an edge left behind would name a node that is gone.
void PromptProjectEditor::removeDiagramNode(const QString& diagramId, const QString& nodeId) {
    Json* d = diagram(diagramId);
    if (!d) return;
    auto nodes = d->find("nodes");
    if (nodes != d->end()) removeWithId(*nodes, nodeId);
    auto edges = d->find("edges");
    if (edges != d->end() && edges->is_array()) {
        Json kept = Json::array();
        const std::string id = nodeId.toStdString();
        for (Json& edge : *edges) {
            // Either end is enough to drop the edge. The object test must come first, because
            // value throws on anything else; elements that are not objects are kept.
            const bool touches = edge.is_object() && ((edge.value("from", Json()) == Json(id)) ||
                                                      (edge.value("to", Json()) == Json(id)));
            if (!touches) kept.push_back(std::move(edge));
        }
        *edges = std::move(kept);
    }
    changed_ = true;
}

Json PromptProjectEditor::processProgram(const QString& processId) const {
    auto list = doc_.find("processes");
    if (list != doc_.end()) {
        if (const Json* process = firstWithId(*list, processId)) {
            auto program = process->find("pseudocode");
            if (program != process->end() && program->is_object()) return *program;
        }
    }
    // An unknown process, or one whose program is missing or not an object, yields an empty
    // program of the same shape as the one addProcess stores.
    return Json{{"statements", Json::array()}};
}

void PromptProjectEditor::setProcessProgram(const QString& processId, const Json& program) {
    // A program is an object, which valueEquals never reports as equal, so each call for a known
    // process marks the document as changed, even with the same program.
    updateMap(QString(), QStringLiteral("processes"), processId, QStringLiteral("pseudocode"), program);
}

Json* PromptProjectEditor::_entity(const QString& entityId) {
    // Searches through mapsAt, so asking for an entity does not create the data_model section.
    for (Json* entity : mapsAt(QStringLiteral("data_model"), QStringLiteral("entities")))
        if (idEquals(*entity, entityId)) return entity;
    return nullptr;
}

void PromptProjectEditor::updateField(const QString& entityId, const QString& fieldId, const QString& field,
                                      const Json& value) {
    // The field id may be a local one, which is how a field stored without an id can still be
    // edited.
    Json* target = childWithId(_entity(entityId), "fields", fieldId);
    if (target && storeMember(*target, field, value)) changed_ = true;
}

void PromptProjectEditor::removeField(const QString& entityId, const QString& fieldId) {
    Json* entity = _entity(entityId);
    if (!entity) return;
    auto fields = entity->find("fields");
    // Local ids work here too. An entity without a field list is left as it is.
    if (fields != entity->end() && removeWithId(*fields, fieldId)) changed_ = true;
}

Json* PromptProjectEditor::addField(const QString& entityId) {
    Json* entity = _entity(entityId);
    if (!entity) return nullptr;
    Json field = Json::object();
    // A permanent id, unlike those of _giveFieldIds, so the new field can be recognised again
    // after saving and loading.
    field["id"] = newId(QStringLiteral("f")).toStdString();
    field["name"] = "campo_nuevo";
    field["data_type"] = "texto";
    field["key"] = "none";
    field["nullable"] = true;
    field["references"] = "";
    Json& fields = (*entity)["fields"];
    if (!fields.is_array()) fields = Json::array();
    fields.push_back(std::move(field));
    changed_ = true;
    return &fields.back();
}

// Brings in the newer document while keeping the edits made since base. Edits to different members
// combine; clashing ones throw StateError. changed_ is left as it was, and pointers obtained
// earlier no longer hold.
void PromptProjectEditor::rebaseDocument(const Json& base, const Json& newer) {
    // The local field ids are the editor's own, not part of the document.
    Json mine = snapshot();
    // Runs on copies and before doc_ is emptied, so a conflict thrown here leaves the editor's
    // document as it was. Had the local ids stayed in mine, each would look like an edit of the
    // entities list.
    Json result = merge(base, mine, newer, "design");
    if (!result.is_object()) result = Json::object();
    doc_ = Json::object();
    for (auto it = result.begin(); it != result.end(); ++it)
        doc_[it.key()] = std::move(it.value());
    // Fields that carry no id of their own get fresh local ids here, so ids a screen held for them
    // before the merge no longer match.
    _giveFieldIds(doc_);
}

}  // namespace vx::app
