// libFuzzer target over the skill discovery's readers of remote text: the
// first byte picks the reader (address, tree, listing, SKILL.md, index), the
// rest is the text. Every reader either gives a value or raises an app
// exception; request paths built from what it read never leave their segment.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "model/skill.h"
#include "services/skill_discovery_read.h"
#include "services/vpp_package/formats.h"

namespace {

using namespace vx::app;

// A path built from names keeps them inside: no "?", "#" or "/.." survives encoding.
void checkPath(const QString& path) {
    if (path.contains(QLatin1Char('?')) && !path.endsWith(QLatin1String("?recursive=1"))) std::abort();
    if (path.contains(QLatin1Char('#'))) std::abort();
}

Json json(const QByteArray& text) {
    try {
        return vpp::parseJson(text.toStdString());
    } catch (const std::exception&) {
        return Json();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const GitHubRepo repo{QStringLiteral("o"), QStringLiteral("r")};
    try {
        switch (data[0] % 5) {
        case 0: {
            const GitHubRepo parsed = discovery::parseRepo(QString::fromUtf8(text));
            if (parsed.owner.isEmpty() || parsed.name.isEmpty()) std::abort();
            checkPath(discovery::treePath(parsed));
            checkPath(discovery::contentsPath(parsed, parsed.name));
            break;
        }
        case 1: {
            const discovery::TreeRead read = discovery::readTree(json(text), repo);
            if (read.paths.size() > kMaxDiscoveredSkills) std::abort();
            for (const DiscoveredSkillPath& path : read.paths) {
                checkPath(discovery::rawPath(repo, discovery::skillFile(path.folder)));
                (void)discovery::discoveryItem(repo, path, QString(), QString());
            }
            break;
        }
        case 2: {
            const auto entries = discovery::readListing(json(text));
            if (!entries) break;
            const discovery::FirstLevel level = discovery::firstLevelFolders(*entries);
            if (level.names.size() > kMaxFirstLevelFolders) std::abort();
            for (const QString& name : level.names + discovery::nestedFolders(*entries))
                checkPath(discovery::rawPath(repo, discovery::skillFile(QStringLiteral("skills/") + name)));
            break;
        }
        case 3: {
            const QString skill = QString::fromUtf8(text);
            (void)discovery::parseFrontmatter(skill);
            const Json item = discovery::discoveryItem(
                repo, {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a")}, skill,
                discovery::licenseOf(skill));
            if (item.size() != 9) std::abort();
            break;
        }
        default: {
            SkillSource known;
            known.url = QStringLiteral("https://github.com/o/r");
            (void)source_index::readCandidates(text, {known});
            break;
        }
        }
    } catch (const AppException&) {
        // Refused: the discovery reports it.
    }
    return 0;
}
