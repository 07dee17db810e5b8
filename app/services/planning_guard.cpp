// The app does not take an applied proposal on trust: the guard refuses any
// difference outside the authorised scope, and the applied check refuses a
// result where what was sent did not land as sent.
#include <QSet>

#include "common/json_reader.h"
#include "services/planning_assistant.h"

namespace vx::app {
namespace {

// What an operation may touch, as paths joined by "/", with list positions as steps. `append`
// names the one list that may gain a record and stays empty unless the operation is an add.
struct Scope {
    QSet<QString> allowed;
    QString append;
};

// Returns true when each difference between the two values lies within the scope. A null pointer
// means that the value is absent, which is kept apart from a stored null.
bool visit(const Scope& scope, const Json* before, const Json* after, const QString& path) {
    static const Json absent;
    const Json& b = before ? *before : absent;
    const Json& a = after ? *after : absent;
    if (before && after && _same(b, a)) return true;
    if (!before && !after) return true;
    // Below an authorised path any new content is accepted, except that an old list must survive:
    // its elements stay in order and others may be added around them. From a, b the result a, x, b
    // passes, while b alone is refused.
    if (scope.allowed.contains(path)) {
        if (!b.is_array()) return true;
        return after && a.is_array() && PlanningAssistant::_subsequence(b, a);
    }
    // Going from 2 records to 3 passes only if the first two are unchanged and the new one is
    // last. The test for an empty path keeps the document root from matching the empty `append` of
    // the other operations.
    if (!path.isEmpty() && path == scope.append && b.is_array() && a.is_array()) {
        if (a.size() != b.size() + 1) return false;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (!_same(b[i], a[i])) return false;
        return true;
    }
    if (b.is_object() && a.is_object()) {
        auto childPath = [&](const std::string& key) {
            const QString name = QString::fromStdString(key);
            return path.isEmpty() ? name : path + QLatin1Char('/') + name;
        };
        // A lost member is refused even when its own path is authorised, since the scope allows
        // changing a field but not removing it. It also guarantees that the lookup of the same key
        // in `a` further down finds something.
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) return false;
        // A member may appear only where it was authorised (a field absent before).
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) && !scope.allowed.contains(childPath(it.key()))) return false;
        // Only members that existed before are followed. New ones were admitted by path just
        // above, so their content is not compared with anything.
        for (auto it = b.begin(); it != b.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            const QString child = path.isEmpty() ? key : path + QLatin1Char('/') + key;
            if (!visit(scope, &*it, &a[it.key()], child)) return false;
        }
        return true;
    }
    // Elements are compared by position, which is why scope paths carry an index, as in
    // "requirements/2/title". A list of another length is refused unless one of the cases above
    // accepted it.
    if (b.is_array() && a.is_array() && b.size() == a.size()) {
        for (std::size_t i = 0; i < b.size(); ++i) {
            const QString child =
                path.isEmpty() ? QString::number(i) : path + QLatin1Char('/') + QString::number(i);
            if (!visit(scope, &b[i], &a[i], child)) return false;
        }
        return true;
    }
    return false;
}

}  // namespace

bool PlanningAssistant::_subsequence(const Json& before, const Json& after) {
    // `position` counts how many old elements have been found so far. Before a, c and after a, b,
    // c moves it 0, 1, 1, 2, which equals the old size. An element that occurs twice before needs
    // two matches after, and an empty old list passes with any new one.
    std::size_t position = 0;
    for (const Json& element : after)
        if (position < before.size() && _same(before[position], element)) ++position;
    return position == before.size();
}

void PlanningAssistant::_guard(const PlanningQuestion& question, const Json& before, const Json& after,
                               const QString& language) {
    Scope scope;
    switch (question.operation) {
    case PlanningOperation::fields:
        for (const QString& field : question.fields)
            scope.allowed.insert(question.module + QLatin1Char('/') + field);
        break;
    case PlanningOperation::update: {
        // Positions come from the document before the change, and the guard walks lists by those
        // same positions. If no record carries the target code, nothing is authorised and any
        // difference is refused.
        const QList<const Json*> records = _records(before, QStringLiteral("requirements"));
        // Positions among the object records; the document's own list
        // holds only records, so they are the list positions too.
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (planningText(read::find(*records[i], "code")) != question.target) continue;
            for (const QString& field : question.fields)
                scope.allowed.insert(QStringLiteral("requirements/") + QString::number(i) + QLatin1Char('/') +
                                     field);
        }
        break;
    }
    case PlanningOperation::add:
        scope.append = _recordPath(question.module).join(QLatin1Char('/'));
        break;
    }
    if (!visit(scope, &before, &after, QString())) _fail(language, QStringLiteral("preservation"));
}

// One-sided on purpose: `actual` may hold extra map members, such as ids given on storing, but
// each expected one must be there. Lists must have equal length. Expected {title: "A"} is
// contained in {id: "n1", title: "A"}, not the other way round.
bool PlanningAssistant::_containsValues(const Json& actual, const Json& expected) {
    if (actual.is_object() && expected.is_object()) {
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            auto found = actual.find(it.key());
            if (found == actual.end() || !_containsValues(*found, *it)) return false;
        }
        return true;
    }
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size()) return false;
        for (std::size_t i = 0; i < actual.size(); ++i)
            if (!_containsValues(actual[i], expected[i])) return false;
        return true;
    }
    return _same(actual, expected);
}

void PlanningAssistant::_checkApplied(const PlanningQuestion& question, const Json& prepared,
                                      const Json& after, const QString& language) {
    Json expected;
    const Json* actual = nullptr;
    if (question.operation == PlanningOperation::fields) {
        // Copied because it may be reshaped below. The dereference relies on `prepared` coming
        // from _prepare, which sets "fields" for each operation.
        expected = *read::find(prepared, "fields");
        actual = read::find(after, question.module.toStdString().c_str());
    } else {
        const Json* items = read::find(prepared, "items");
        if (!items || !items->is_array() || items->empty()) _fail(language, QStringLiteral("core"));
        expected = items->front();
        const QList<const Json*> records = _records(after, question.module);
        if (question.operation == PlanningOperation::update) {
            for (const Json* record : records)
                if (planningText(read::find(*record, "code")) == question.target) actual = record;
        } else if (!records.isEmpty()) {
            // An added record is looked for at the end of the list, in line with the guard's rule
            // that an add puts one record after the old ones.
            actual = records.last();
        }
    }
    // Must not return when `actual` is null, since the code below dereferences it.
    if (!actual) _fail(language, QStringLiteral("core"));
    // Pseudocode is sent as a plain list but compared as a map with that list under "statements",
    // so the expected value is wrapped before the comparison.
    if (question.module == QLatin1String("processes") && expected.contains("pseudocode")) {
        Json program = Json::object();
        program["statements"] = expected["pseudocode"];
        expected["pseudocode"] = std::move(program);
    }
    if (question.module == QLatin1String("diagrams") && question.operation == PlanningOperation::add) {
        // Sent edges name their nodes by label, stored ones by id. This maps the trimmed,
        // lower-case label of each stored node to its id, so " Login" in an edge finds the node
        // "Login" and is expected as, say, "n1".
        QMap<QString, Json> ids;
        if (const Json* nodes = read::find(*actual, "nodes"); nodes && nodes->is_array())
            for (const Json& node : *nodes) {
                const Json* label = read::find(node, "label");
                const Json* id = read::find(node, "id");
                ids[(label && label->is_string() ? planningText(label)
                                                 : QString::fromStdString(label ? label->dump() : "null"))
                        .trimmed()
                        .toLower()] = id ? *id : Json();
            }
        Json edges = Json::array();
        if (const Json* sent = read::find(expected, "edges"); sent && sent->is_array())
            for (const Json& edge : *sent) {
                Json copy = edge;
                for (const char* end : {"from", "to"}) {
                    const QString key = planningText(read::find(edge, end)).trimmed().toLower();
                    // An end without a matching node becomes null, which cannot equal a stored
                    // text id, so the check fails instead of passing over the edge.
                    copy[end] = ids.contains(key) ? ids.value(key) : Json();
                }
                edges.push_back(std::move(copy));
            }
        // Set even when no edges were sent: the stored diagram must then have an empty "edges"
        // list.
        expected["edges"] = std::move(edges);
    }
    if (!_containsValues(*actual, expected)) _fail(language, QStringLiteral("core"));
}

}  // namespace vx::app
