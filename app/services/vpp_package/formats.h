// The package's own text forms: the text form of a JSON value, the YAML
// emitter, Mermaid flowcharts, AGENTS.md, bullet lists, plain data from parsed
// YAML; the ordered package map, digests, bounded JSON reading and the mapping
// of design ids to file names.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/json_reader.h"
#include "common/wire_enum.h"

namespace YAML {
class Node;
}

namespace vx::app::vpp {

// Path to text, in insertion order; setting a path again replaces its text
// and keeps its place.
class PackageMap {
public:
    void set(const QString& path, QString text);
    const QString* find(const QString& path) const;
    bool contains(const QString& path) const { return index_.contains(path); }
    QStringList paths() const;
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }
    // The entries ordered by path, the order digests and archives use.
    std::vector<const std::pair<QString, QString>*> sortedByPath() const;

private:
    std::vector<std::pair<QString, QString>> entries_;
    QHash<QString, qsizetype> index_;
};

// Nesting that package JSON and YAML may reach before they are refused.
inline constexpr int kMaxNesting = 128;
// yaml-cpp spends up to about 500 bytes of memory per byte of YAML text (a
// flow list of empty entries), so package YAML is refused past these sizes.
inline constexpr qsizetype kMaxYamlBytes = qsizetype(2) * 1024 * 1024;
inline constexpr long kMaxYamlNodes = 500'000;

// The value's text form: texts as they are, "null" for absent or null,
// numbers and booleans as JSON writes them, anything else as compact JSON.
QString textForm(const Json* value);
QString textForm(const Json& value);
// The member, or null when `map` is not an object or lacks it.
inline const Json* member(const Json& map, const char* key) {
    return read::find(map, key);
}
// An empty text, an empty list or null counts as absent.
bool present(const Json* value);
// The text form of the first present member, else "".
QString firstOf(const Json& map, std::initializer_list<const char*> keys);
// The member's text form, "" when absent ("or empty").
QString orEmpty(const Json& map, const char* key);
// A section that must be a map: anything else is an empty map.
Json mapMember(const Json& map, const char* key);
// A list section: its map items only; absent or not a list gives none.
std::vector<Json> mapItems(const Json& map, const char* key);
// A list-valued member of a record: absent or null is empty, a list gives the
// text forms of its items, anything else raises TypeError.
QStringList textList(const Json& record, const char* key);

// A process whose pseudocode holds a non-empty list of statements. Any other
// shape (no pseudocode, statements absent, null or not a list) counts as none
// rather than failing, so the package and the agent context agree on one
// document.
bool hasStatements(const Json& process);

// The requirement groups, as the package files them.
enum class ReqGroup { functional, nonFunctional, businessRule };
// By "kind": "non_functional", "business_rule", anything else functional.
ReqGroup groupOf(const Json& requirement);
// The package file of a group ("02-requirements/functional.yaml", …).
QString requirementFilePath(ReqGroup group);

// SHA-256 of the bytes, 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray& bytes);
QString sha256Hex(const QString& text);

// JSON text decoded, refused (std::runtime_error with the reason) when it is
// not JSON or nests deeper than kMaxNesting.
Json parseJson(const QString& text);
Json parseJson(const std::string& utf8);
// A YAML text read as exactly one document with yaml-cpp, refused
// (std::runtime_error with the reason) when it is not that, is larger than
// kMaxYamlBytes or kMaxYamlNodes, or holds a token no document can take.
YAML::Node readYamlDocument(const QString& text);
// Two-space indented JSON text, members in the map's order.
QString jsonText(const Json& value);

// YAML whose aliases would expand past the node budget or nest past
// kMaxNesting when read as plain data (a "billion laughs", an alias to its
// own node): the text is hostile, not merely unverifiable.
class YamlExpansionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that may stand as one path segment as it is.
bool isSafeSegment(const QString& text);

// The file names of one folder's design elements: a safe id stands as it is,
// any other as its slug (at most 60 characters, "sin-nombre" when nothing is
// left), with "-2", "-3"… while that is taken.
class SegmentNames {
public:
    QString of(const QString& id);

private:
    QHash<QString, QString> names_;
    QSet<QString> taken_;
};

// The file names that the package gives to design ids, one table per folder,
// filled in document order so every reader of a document agrees.
struct PackageNames {
    SegmentNames diagrams, mockups, skills, pseudocode, tasks, tests, contexts;
};

}  // namespace vx::app::vpp
