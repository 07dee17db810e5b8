// The pure readers of the skill discovery and of the online source index:
// repository addresses, GitHub's tree and folder listings, a SKILL.md front
// matter, licence texts and the index file. Everything here reads outside
// text and nothing here touches the network.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "common/core_exception.h"
#include "common/wire_enum.h"  // Json

namespace vx::app {

struct SkillSource;

// The discovery's own failures; its message is its text form.
class DiscoveryException : public AppException {
public:
    using AppException::AppException;
};

// At most this many skills come out of one repository.
inline constexpr int kMaxDiscoveredSkills = 300;
// At most this many first-level folders of a base folder are looked into.
inline constexpr int kMaxFirstLevelFolders = 40;

struct GitHubRepo {
    QString owner;
    QString name;

    QString origin() const { return owner + QLatin1Char('/') + name; }
};

struct DiscoveredSkillPath {
    QString folder;  // inside the repository, "/"-joined; empty for the root
    QString key;     // after "::" in the external id
    QString fallbackName;

    bool operator==(const DiscoveredSkillPath&) const = default;
};

namespace discovery {

// The owner and repository of a github.com address; DiscoveryException when
// the host is another or the path lacks either.
GitHubRepo parseRepo(const QString& address);

// Path segments percent-encoded, so no name can change the resource asked for.
QString encodedPath(const QString& path);
QString treePath(const GitHubRepo& repo);                             // API: the recursive tree
QString contentsPath(const GitHubRepo& repo, const QString& folder);  // API: one folder
QString rawPath(const GitHubRepo& repo, const QString& file);         // raw-file service
// {folder}/SKILL.md, or SKILL.md for the root.
QString skillFile(const QString& folder);

struct TreeRead {
    bool usable = false;  // an object whose `truncated` is exactly false
    QList<DiscoveredSkillPath> paths;
    bool capped = false;  // more skill folders stood past the cap
};
TreeRead readTree(const Json& tree, const GitHubRepo& repo);

struct ListingEntry {
    std::optional<QString> type;
    std::optional<QString> name;
};
// The object entries of a folder listing; none when the reply is not a list.
std::optional<QList<ListingEntry>> readListing(const Json& listing);
bool holdsSkillFile(const QList<ListingEntry>& entries);
struct FirstLevel {
    QStringList names;    // the children to look into
    bool capped = false;  // folders stood past the first 40
};
// The first 40 folders, without hidden ones and node_modules (which still count).
FirstLevel firstLevelFolders(const QList<ListingEntry>& entries);
// Every folder whose name does not begin with ".".
QStringList nestedFolders(const QList<ListingEntry>& entries);

// The front matter's keys and values (a later key replaces an earlier one).
QHash<QString, QString> parseFrontmatter(const QString& text);

// The licence a LICENSE file's text names: "Apache-2.0", "MIT", "GPL-3.0" or "".
QString licenseOf(const QString& text);

// One discovery item in the shape of the core's discovery item.
Json discoveryItem(const GitHubRepo& repo, const DiscoveredSkillPath& path, const QString& skillText,
                   const QString& license);

// The web address of a skill folder on github.com.
QString provenanceUrl(const GitHubRepo& repo, const QString& folder);

}  // namespace discovery

// One entry of the online source index, members in their text form.
struct IndexEntry {
    QString name;     // `nombre`
    QString url;      // `url`
    QString origin;   // `origen`
    QString license;  // `licencia`
};

namespace source_index {

// The text that tells whether an address is already registered: every "/"
// removed, lower-cased.
QString addressKey(const QString& address);
// The index's entries whose address is not among `registered`, in order.
// AppException for a body that is not UTF-8, not JSON or of another shape.
QList<IndexEntry> readCandidates(const QByteArray& body, const QList<SkillSource>& registered);

}  // namespace source_index

}  // namespace vx::app
