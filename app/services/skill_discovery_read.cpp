/*
 * Turns outside text into the values that the discovery and the source index work with, without
 * any requests. parseRepo() splits an address into owner and name, from which the path builders
 * make encoded request paths. The listing and tree readers reduce GitHub's JSON to candidate
 * folders, and discoveryItem() joins a SKILL.md's front matter with a licence and the folder's
 * path into one item. Entries of an unexpected shape are mostly skipped, while an unusable address
 * or index body throws.
 */
#include "services/skill_discovery_read.h"

#include <QByteArrayView>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

#include "model/skill.h"
#include "services/vpp_package/formats.h"

namespace vx::app {
namespace discovery {
namespace {

const QString kWebHost = QStringLiteral("github.com");
const QString kOnlyGitHub =
    QStringLiteral("Only sources of the form https://github.com/owner/repo are supported");
const QString kOwnerAndRepo = QStringLiteral("The address must be github.com/owner/repo");

// Keeps skills in folders such as ".github" out of the tree road, yet lets through the two dotted
// folders that are also base folders of the folder road.
bool isHiddenOnTree(const QString& segment) {
    return segment.startsWith(QLatin1Char('.')) && segment != QLatin1String(".claude") &&
           segment != QLatin1String(".gemini");
}

// Gives null, with out untouched, when the member is missing or not a string. Otherwise it returns
// the address of out, so callers can use the result as a plain yes or no.
const QString* textMember(const Json& object, const char* key, QString& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return nullptr;
    out = QString::fromStdString(it->get<std::string>());
    return &out;
}

}  // namespace

GitHubRepo parseRepo(const QString& address) {
    // An address without a scheme, such as "github.com/o/r", parses as a bare path with an empty
    // host, and the host check below refuses it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // QUrl gives the host in lower case; a subdomain is another host.
    if (!url.isValid() || url.host() != kWebHost) throw DiscoveryException(kOnlyGitHub);
    QStringList segments;
    for (const QString& raw : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(raw.toUtf8()));
    if (segments.size() < 2) throw DiscoveryException(kOwnerAndRepo);
    for (int i = 0; i < 2; ++i) {
        // "." and ".." would climb out of the repository in every request path.
        if (segments[i] == QLatin1String(".") || segments[i] == QLatin1String("..") || segments[i].isEmpty())
            throw DiscoveryException(kOwnerAndRepo);
    }
    return {segments[0], segments[1]};
}

// Encodes each segment by itself so that the slashes between them survive: "my skills/a#b" becomes
// "my%20skills/a%23b". Left as it is, the "#" would cut the path short and start a fragment.
QString encodedPath(const QString& path) {
    QStringList out;
    for (const QString& segment : path.split(QLatin1Char('/')))
        out.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return out.join(QLatin1Char('/'));
}

// HEAD stands for the default branch, so the branch name need not be known or asked for first.
QString treePath(const GitHubRepo& repo) {
    return QStringLiteral("/repos/") + encodedPath(repo.owner) + QLatin1Char('/') + encodedPath(repo.name) +
           QStringLiteral("/git/trees/HEAD?recursive=1");
}

QString contentsPath(const GitHubRepo& repo, const QString& folder) {
    QString path = QStringLiteral("/repos/") + encodedPath(repo.owner) + QLatin1Char('/') +
                   encodedPath(repo.name) + QStringLiteral("/contents");
    // The root gets no trailing part: an empty folder leaves the path ending in "/contents".
    if (!folder.isEmpty()) path += QLatin1Char('/') + encodedPath(folder);
    return path;
}

QString rawPath(const GitHubRepo& repo, const QString& file) {
    return QLatin1Char('/') + encodedPath(repo.owner) + QLatin1Char('/') + encodedPath(repo.name) +
           QStringLiteral("/HEAD/") + encodedPath(file);
}

QString skillFile(const QString& folder) {
    return folder.isEmpty() ? QStringLiteral("SKILL.md") : folder + QStringLiteral("/SKILL.md");
}

TreeRead readTree(const Json& tree, const GitHubRepo& repo) {
    TreeRead read;
    if (!tree.is_object()) return read;
    const auto truncated = tree.find("truncated");
    // A truncated tree may lack skill folders, so it is refused as a whole, and a missing or
    // non-boolean flag counts as truncated. The caller then goes by the folder listings.
    if (truncated == tree.end() || !truncated->is_boolean() || truncated->get<bool>()) return read;
    read.usable = true;
    const auto entries = tree.find("tree");
    if (entries == tree.end() || !entries->is_array()) return read;
    for (const Json& entry : *entries) {
        if (!entry.is_object()) continue;
        QString path;
        if (!textMember(entry, "path", path)) continue;
        QString folder;
        if (path == QLatin1String("SKILL.md")) {
            folder.clear();
        } else if (path.endsWith(QLatin1String("/SKILL.md"))) {
            // Nine is the length of "/SKILL.md": "skills/pdf/SKILL.md" has 19 characters, and the
            // first 10 leave "skills/pdf".
            folder = path.left(path.size() - 9);
        } else {
            continue;
        }
        const QStringList segments = folder.split(QLatin1Char('/'));
        // One hidden segment at any depth rules the folder out. The root passes, as splitting an
        // empty text gives a single empty segment.
        if (std::any_of(segments.begin(), segments.end(), isHiddenOnTree)) continue;
        // Tested just before an append, so capped is set by the 301st suitable folder; a
        // repository with exactly 300 is not marked.
        if (read.paths.size() >= kMaxDiscoveredSkills) {
            read.capped = true;
            break;
        }
        if (folder.isEmpty()) {
            read.paths.append({QString(), QStringLiteral("."), repo.name});
        } else {
            QString last;
            // Walks back to the last segment that is not empty, so "skills/pdf" gets the fallback
            // name "pdf".
            for (auto it = segments.crbegin(); it != segments.crend() && last.isEmpty(); ++it)
                last = *it;
            read.paths.append({folder, folder, last});
        }
    }
    return read;
}

// Tells a reply that is no list, which gives no value, from an empty folder, which gives an empty
// list. Entries keep their place even if type or name is missing; the filters below have to allow
// for that.
std::optional<QList<ListingEntry>> readListing(const Json& listing) {
    if (!listing.is_array()) return std::nullopt;
    QList<ListingEntry> entries;
    for (const Json& entry : listing) {
        if (!entry.is_object()) continue;
        ListingEntry read;
        QString text;
        if (textMember(entry, "type", text)) read.type = text;
        if (textMember(entry, "name", text)) read.name = text;
        entries.append(std::move(read));
    }
    return entries;
}

bool holdsSkillFile(const QList<ListingEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [](const ListingEntry& entry) { return entry.name == QStringLiteral("SKILL.md"); });
}

FirstLevel firstLevelFolders(const QList<ListingEntry>& entries) {
    FirstLevel level;
    int taken = 0;
    for (const ListingEntry& entry : entries) {
        if (entry.type != QStringLiteral("dir") || !entry.name) continue;
        // Folders are counted before the filter that follows. With 40 folders of which 3 are
        // hidden, 37 names come out and capped stays false; a 41st folder sets it.
        if (taken == kMaxFirstLevelFolders) {
            level.capped = true;
            break;
        }
        ++taken;
        if (entry.name->startsWith(QLatin1Char('.')) || *entry.name == QLatin1String("node_modules"))
            continue;
        level.names.append(*entry.name);
    }
    return level;
}

// Sets no limit of its own and does not filter node_modules; the cap on recorded skills is what
// bounds the walk over these names.
QStringList nestedFolders(const QList<ListingEntry>& entries) {
    QStringList names;
    for (const ListingEntry& entry : entries) {
        if (entry.type == QStringLiteral("dir") && entry.name && !entry.name->startsWith(QLatin1Char('.')))
            names.append(*entry.name);
    }
    return names;
}

QHash<QString, QString> parseFrontmatter(const QString& text) {
    QHash<QString, QString> map;
    if (!text.startsWith(QLatin1String("---"))) return map;
    // The search starts after the opening marker. In "---\nname: x\n---" the closing one is found
    // at 11, and the text between gives an empty line, which has no colon and is skipped, and
    // "name: x". Without a closing marker the map stays empty.
    const qsizetype end = text.indexOf(QLatin1String("\n---"), 3);
    if (end < 0) return map;
    const QStringList lines = text.mid(3, end - 3).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Only the first colon divides the line, so "description: Use: fast" keeps "Use: fast" as
        // its value.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) continue;
        const QString key = line.left(colon).trimmed();
        QString value = line.mid(colon + 1).trimmed();
        if (value == QLatin1String(">") || value == QLatin1String(">-") || value == QLatin1String("|") ||
            value == QLatin1String("|-")) {
            QStringList block;
            // Takes in lines indented by two spaces and blank ones, moving i along so that a colon
            // inside the block does not start a new key. The parts are joined by spaces for all
            // four markers: "Reads PDF" and "files" become "Reads PDF files".
            while (i + 1 < lines.size() &&
                   (lines[i + 1].startsWith(QLatin1String("  ")) || lines[i + 1].trimmed().isEmpty())) {
                ++i;
                const QString part = lines[i].trimmed();
                if (!part.isEmpty()) block.append(part);
            }
            value = block.join(QLatin1Char(' '));
        } else {
            value.remove(QLatin1Char('"'));
            value.remove(QLatin1Char('\''));
        }
        map.insert(key, value);
    }
    return map;
}

QString licenseOf(const QString& text) {
    // The match is case-sensitive and the first hit decides, so a text that contains both "Apache
    // License" and "MIT License" gives "Apache-2.0".
    if (text.contains(QLatin1String("Apache License"))) return QStringLiteral("Apache-2.0");
    if (text.contains(QLatin1String("MIT License")) ||
        text.contains(QLatin1String("Permission is hereby granted, free of charge")))
        return QStringLiteral("MIT");
    if (text.contains(QLatin1String("GNU General Public License"))) return QStringLiteral("GPL-3.0");
    return QString();
}

QString provenanceUrl(const GitHubRepo& repo, const QString& folder) {
    QString url = QStringLiteral("https://") + kWebHost + QLatin1Char('/') + encodedPath(repo.owner) +
                  QLatin1Char('/') + encodedPath(repo.name);
    // The root has no tree part, so its address is that of the repository page.
    if (!folder.isEmpty()) url += QStringLiteral("/tree/HEAD/") + encodedPath(folder);
    return url;
}

Json discoveryItem(const GitHubRepo& repo, const DiscoveredSkillPath& path, const QString& skillText,
                   const QString& license) {
    const QHash<QString, QString> front = parseFrontmatter(skillText);
    const QString name = front.value(QStringLiteral("name"));
    Json item = Json::object();
    // For repository "o/r" the key "skills/pdf" gives "o/r::skills/pdf", and a root skill gives
    // "o/r::.".
    item["external_id"] = (repo.origin() + QStringLiteral("::") + path.key).toStdString();
    // A missing name and an empty one are treated alike, as value() returns an empty text for an
    // absent key; both fall back to the name taken from the path.
    item["name"] = (name.isEmpty() ? path.fallbackName : name).toStdString();
    item["description"] = front.value(QStringLiteral("description")).toStdString();
    item["provenance_url"] = provenanceUrl(repo, path.folder).toStdString();
    item["license"] = license.toStdString();
    item["author"] = repo.owner.toStdString();
    item["origin"] = repo.origin().toStdString();
    item["version"] = "";
    // Without a recognised licence the text is not ours to keep.
    item["content"] = license.isEmpty() ? Json(nullptr) : Json(skillText.toStdString());
    return item;
}

}  // namespace discovery

namespace source_index {
namespace {

// Lets an entry with odd member types through instead of failing: the number 5 becomes "5", and a
// missing or null member becomes an empty text.
QString textForm(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return QString();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

}  // namespace

QString addressKey(const QString& address) {
    return QString(address).remove(QLatin1Char('/')).toLower();
}

QList<IndexEntry> readCandidates(const QByteArray& body, const QList<SkillSource>& registered) {
    if (!QByteArrayView(body).isValidUtf8()) throw FormatError(QStringLiteral("The index is not UTF-8 text"));
    Json index;
    try {
        index = vpp::parseJson(body.toStdString());
    } catch (const std::exception& error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
    if (!index.is_object()) throw TypeError(QStringLiteral("The index is not a JSON object"));
    QSet<QString> known;
    for (const SkillSource& source : registered)
        known.insert(addressKey(source.url));
    QList<IndexEntry> candidates;
    const auto sources = index.find("fuentes");
    // An absent or null list means an index without entries and is no error; any other type that
    // is not an array throws.
    if (sources == index.end() || sources->is_null()) return candidates;
    if (!sources->is_array()) throw TypeError(QStringLiteral("The index's \"fuentes\" is not a list"));
    for (const Json& entry : *sources) {
        if (!entry.is_object()) continue;
        IndexEntry candidate{textForm(entry, "nombre"), textForm(entry, "url"), textForm(entry, "origen"),
                             textForm(entry, "licencia")};
        // Compares with the registered sources alone. candidates are not added to known, so two
        // index entries with the same address both come through.
        if (known.contains(addressKey(candidate.url))) continue;
        candidates.append(std::move(candidate));
    }
    return candidates;
}

}  // namespace source_index
}  // namespace vx::app
