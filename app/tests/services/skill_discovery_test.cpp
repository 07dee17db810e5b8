// The skill discovery: its readers of addresses, trees, listings, front
// matter, licences and the source index, then whole discoveries against a
// loopback HTTPS server that plays GitHub's API and raw-file hosts.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>
#include <optional>

#include "model/skill.h"
#include "services/remote_hosts.h"
#include "services/skill_discovery.h"
#include "support/https_fake.h"

namespace vx::app {
namespace {

using testing::HttpsFake;

// The repository handed to the direct reader tests; its name also turns up as the name of a skill
// at the root, where no folder can supply one.
const GitHubRepo kRepo{QStringLiteral("o"), QStringLiteral("r")};

// Runs the action and returns the message of what it throws, or a null string when it returns
// normally. Qt compares null and empty strings as equal, so expecting an empty string asserts
// success. Only exceptions derived from std::exception are caught; another type would escape into
// the test.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return errorMessage(error);
    }
    return QString();
}

TEST(SkillDiscoveryAddress, OwnerAndRepositoryOfGitHubAddresses) {
    const QString onlyGitHub =
        QStringLiteral("Only sources of the form https://github.com/owner/repo are supported");
    const QString ownerAndRepo = QStringLiteral("The address must be github.com/owner/repo");
    struct Case {
        const char* address;
        const char* owner;
        const char* name;
        QString error;
    };
    const Case cases[] = {
        {"https://github.com/o/r/tree/main/skills", "o", "r", {}},
        {"HTTPS://GITHUB.COM/o/r.git", "o", "r.git", {}},
        {"  https://github.com/o/r/  ", "o", "r", {}},
        {"http://github.com/o/r", "o", "r", {}},
        {"https://github.com/o", "", "", ownerAndRepo},
        {"https://github.com/", "", "", ownerAndRepo},
        {"https://github.com/./r", "", "", ownerAndRepo},
        {"https://github.com/o/..", "", "", ownerAndRepo},
        {"https://www.github.com/o/r", "", "", onlyGitHub},
        {"https://gitlab.com/o/r", "", "", onlyGitHub},
        {"github.com/o/r", "", "", onlyGitHub},
        {"", "", "", onlyGitHub},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        GitHubRepo repo;
        // When parseRepo throws, the assignment never happens and repo keeps its defaults, which
        // is why the failing rows expect an empty owner and name.
        EXPECT_EQ(messageOf([&] { repo = discovery::parseRepo(QString::fromUtf8(c.address)); }), c.error);
        EXPECT_EQ(repo.owner, QString::fromUtf8(c.owner));
        EXPECT_EQ(repo.name, QString::fromUtf8(c.name));
    }
}

TEST(SkillDiscoveryAddress, RequestPathsKeepEveryNameInItsSegment) {
    // Copied raw, "?" would start the query, "#" would cut the path off, and "%" would start an
    // escape. They must arrive as %3F, %23 and %25 so the request still names this repository.
    const GitHubRepo odd{QStringLiteral("a?b"), QStringLiteral("c#d%")};
    EXPECT_EQ(discovery::treePath(odd), QStringLiteral("/repos/a%3Fb/c%23d%25/git/trees/HEAD?recursive=1"));
    // The empty folder stands for the root and must not leave a slash after "contents".
    EXPECT_EQ(discovery::contentsPath(odd, QString()), QStringLiteral("/repos/a%3Fb/c%23d%25/contents"));
    EXPECT_EQ(discovery::contentsPath(kRepo, QStringLiteral(".claude/skills")),
              QStringLiteral("/repos/o/r/contents/.claude/skills"));
    EXPECT_EQ(discovery::rawPath(kRepo, QStringLiteral("sk ills/a?/SKILL.md")),
              QStringLiteral("/o/r/HEAD/sk%20ills/a%3F/SKILL.md"));
    EXPECT_EQ(discovery::provenanceUrl(kRepo, QStringLiteral("skills/a")),
              QStringLiteral("https://github.com/o/r/tree/HEAD/skills/a"));
    // A skill at the root links to the repository page itself, without the "/tree/HEAD" part.
    EXPECT_EQ(discovery::provenanceUrl(kRepo, QString()), QStringLiteral("https://github.com/o/r"));
}

TEST(SkillDiscoveryTree, WhichSkillFilesTheTreeGives) {
    // Entries with something to trip over: a hidden ".github" folder is dropped while ".claude" is
    // kept, "docs/skill.md" fails on case and "a/ASKILL.md" because the whole file name must
    // match. The node_modules entry passes although its type is "tree", so the path alone decides.
    // A number as path and a bare string are passed over without an error.
    const Json tree = Json::parse(R"({"truncated": false, "tree": [
        {"path": "skills/a/SKILL.md"}, {"path": ".claude/skills/y/SKILL.md"},
        {"path": ".github/skills/x/SKILL.md"}, {"path": "SKILL.md"}, {"path": "docs/skill.md"},
        {"path": "node_modules/p/SKILL.md", "type": "tree"}, {"path": 5}, "text", {"path": "a/ASKILL.md"}]})");
    const discovery::TreeRead read = discovery::readTree(tree, kRepo);
    ASSERT_TRUE(read.usable);
    EXPECT_FALSE(read.capped);
    // The three fields are the folder in the repository, the part of the id after "::", and the
    // name used when the front matter gives none. The root has an empty folder, "." as its id
    // part, and the repository's name.
    const QList<DiscoveredSkillPath> expected = {
        {"skills/a", "skills/a", "a"},
        {".claude/skills/y", ".claude/skills/y", "y"},
        {"", ".", "r"},
        {"node_modules/p", "node_modules/p", "p"},
    };
    EXPECT_EQ(read.paths, expected);

    // Only an explicit false for "truncated" makes a tree usable. True, a missing flag, the number
    // 0 and values that are no object are all refused, because a cut tree could hide skills.
    for (const char* text : {R"({"truncated": true, "tree": [{"path": "SKILL.md"}]})",
                             R"({"tree": [{"path": "SKILL.md"}]})", R"({"truncated": 0})", "[]", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(discovery::readTree(Json::parse(text), kRepo).usable);
    }
    // With the flag but no "tree" list, the read yields no paths instead of throwing.
    EXPECT_TRUE(discovery::readTree(Json::parse(R"({"truncated": false})"), kRepo).paths.isEmpty());

    Json many = Json::parse(R"({"truncated": false, "tree": []})");
    for (int i = 0; i < 300; ++i)
        many["tree"].push_back({{"path", "s/" + std::to_string(i) + "/SKILL.md"}});
    // Exactly 300 skills fill the limit without exceeding it, so the flag stays off.
    EXPECT_FALSE(discovery::readTree(many, kRepo).capped);
    // The 301st entry lies in a hidden folder. Skipped paths must not use up the limit, so the
    // result still counts as whole.
    many["tree"].push_back({{"path", ".git/x/SKILL.md"}});
    EXPECT_FALSE(discovery::readTree(many, kRepo).capped);
    // This is the 301st skill that counts: it is left out of the paths and sets the flag, which a
    // discovery reports as an incomplete result.
    many["tree"].push_back({{"path", "s/300/SKILL.md"}});
    const discovery::TreeRead capped = discovery::readTree(many, kRepo);
    EXPECT_EQ(capped.paths.size(), 300);
    EXPECT_TRUE(capped.capped);
}

TEST(SkillDiscoveryListing, FoldersOfAListing) {
    // GitHub answers a contents request for a file with an object instead of an array; that is no
    // listing, so the reader returns no value.
    EXPECT_FALSE(discovery::readListing(Json::parse(R"({"type": "file"})")));
    const auto entries = discovery::readListing(Json::parse(R"([
        {"type": "dir", "name": ".hidden"}, {"type": "dir", "name": "node_modules"},
        {"type": "dir", "name": "a"}, {"type": "file", "name": "SKILL.md"}, {"type": "dir", "name": 3},
        {"type": "dir"}, 7, {"type": "dir", "name": "b"}])"));
    ASSERT_TRUE(entries);
    // Eight elements go in and seven come out: only the bare 7 is dropped here. The folders with a
    // numeric or missing name survive this step and are left out by the two folder readers below.
    EXPECT_EQ(entries->size(), 7);
    EXPECT_TRUE(discovery::holdsSkillFile(*entries));
    EXPECT_EQ(discovery::firstLevelFolders(*entries).names, QStringList({"a", "b"}));
    // Both readers skip hidden folders, but only the first level also skips "node_modules"; one
    // level down it is kept.
    EXPECT_EQ(discovery::nestedFolders(*entries), QStringList({"node_modules", "a", "b"}));

    // Builds ".0", then "d1" to "d40", 41 folders in all. The first 40 reach "d39"; dropping ".0"
    // leaves 39 names, and "d40" beyond the limit sets the flag.
    Json wide = Json::array();
    for (int i = 0; i < 41; ++i)
        wide.push_back({{"type", "dir"}, {"name", (i == 0 ? "." : "d") + std::to_string(i)}});
    const auto wideEntries = *discovery::readListing(wide);
    const discovery::FirstLevel level = discovery::firstLevelFolders(wideEntries);
    // The hidden first folder counts among the 40.
    EXPECT_EQ(level.names.size(), 39);
    EXPECT_EQ(level.names.last(), QStringLiteral("d39"));
    EXPECT_TRUE(level.capped);
    // Without the hidden folder exactly 40 remain, which fits.
    EXPECT_FALSE(discovery::firstLevelFolders(wideEntries.mid(1)).capped);
}

TEST(SkillDiscoveryFrontMatter, KeysAndValues) {
    using Map = QHash<QString, QString>;
    struct Case {
        const char* text;
        Map expected;
    };
    const Case cases[] = {
        {"---\nname: \"my-skill\"\ndescription: it's fine\n---\nbody",
         {{"name", "my-skill"}, {"description", "its fine"}}},
        {"---\r\nname: a\r\ndescription: >\r\n  first line\r\n\r\n  second line\r\nversion: 2\r\n---\r\n",
         {{"name", "a"}, {"description", "first line second line"}, {"version", "2"}}},
        {"---\ndescription: |-\n  one\n  two\n---", {{"description", "one two"}}},
        {"---\nname: a\nname: b\n---", {{"name", "b"}}},
        {"---\nmeta:\n  author: x\n- item\n:lead\nurl: https://h/x\n---",
         {{"meta", ""}, {"author", "x"}, {"url", "https://h/x"}}},
        {"---\nname: unclosed\n", {}},
        {" ---\nname: a\n---", {}},
        {"name: a", {}},
        {"---\n---", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(discovery::parseFrontmatter(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(SkillDiscoveryLicense, TheTextsThatNameALicence) {
    struct Case {
        const char* text;
        const char* license;
    };
    // The phrases are matched with their case, so "mit license" names nothing, and "Lesser" breaks
    // up the phrase for the GPL. A text naming two licences takes Apache before MIT, whichever
    // comes first in it. The MIT grant sentence is enough without a title.
    const Case cases[] = {
        {"Apache License\nVersion 2.0", "Apache-2.0"},
        {"MIT License\n\nCopyright", "MIT"},
        {"Permission is hereby granted, free of charge, to any person", "MIT"},
        {"GNU General Public License version 2", "GPL-3.0"},
        {"GNU Lesser General Public License", ""},
        {"mit license", ""},
        {"MIT License, or the Apache License", "Apache-2.0"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(discovery::licenseOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.license)) << c.text;
}

TEST(SkillDiscoveryItem, TheCoreItemOfOneSkill) {
    const QString text = QStringLiteral("---\nname: my-skill\ndescription: Does x\n---\n# Body");
    // The fields differ on purpose: "skills/a" goes into the link, the first "a" into the id. The
    // name from the front matter wins over the second "a".
    const Json item = discovery::discoveryItem(kRepo, {"skills/a", "a", "a"}, text, QStringLiteral("MIT"));
    // Comparing the dumped text fixes the order of the keys as well as their values, so adding,
    // renaming or moving a field in the item breaks this test.
    EXPECT_EQ(item.dump(),
              R"({"external_id":"o/r::a","name":"my-skill","description":"Does x",)"
              R"("provenance_url":"https://github.com/o/r/tree/HEAD/skills/a","license":"MIT",)"
              R"("author":"o","origin":"o/r","version":"","content":"---\nname: my-skill\ndescription: )"
              R"(Does x\n---\n# Body"})");
    // No front matter and no licence: the name falls back to the path's third field and the
    // description is empty. The text itself is withheld, with a null content, because no licence
    // was recognised.
    const Json bare = discovery::discoveryItem(kRepo, {"", ".", "r"}, QStringLiteral("# x"), QString());
    EXPECT_EQ(bare.value("name", ""), "r");
    EXPECT_EQ(bare.value("description", "?"), "");
    EXPECT_EQ(bare.value("provenance_url", ""), "https://github.com/o/r");
    EXPECT_TRUE(bare.at("content").is_null());
}

TEST(SkillDiscoveryIndex, CandidatesOfTheSourceIndex) {
    SkillSource registered;
    registered.url = QStringLiteral("https://github.com/o/r");
    const QList<SkillSource> sources = {registered};
    // The first two entries are the registered source again, once case and repeated or trailing
    // slashes are evened out, so they are dropped along with the bare string. Three of six remain.
    // The numeric name is taken as the text "7" with an empty address, and the second "New" stays
    // because entries are compared with the registered sources, not with each other.
    const QByteArray index = R"({"fuentes": [
        {"nombre": "Same, other case", "url": "https://github.com/O/R/"},
        {"nombre": "Same, other slashes", "url": "https:/github.com//o/r"},
        {"nombre": "New", "url": "https://github.com/n/s", "origen": "vbc", "licencia": "MIT", "x": 1},
        "not an entry",
        {"nombre": 7},
        {"nombre": "New", "url": "https://github.com/n/s"}]})";
    const QList<IndexEntry> candidates = source_index::readCandidates(index, sources);
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_EQ(candidates[0].name, QStringLiteral("New"));
    EXPECT_EQ(candidates[0].origin, QStringLiteral("vbc"));
    EXPECT_EQ(candidates[0].license, QStringLiteral("MIT"));
    EXPECT_EQ(candidates[1].name, QStringLiteral("7"));
    EXPECT_EQ(candidates[1].url, QString());
    EXPECT_EQ(candidates[2].url, QStringLiteral("https://github.com/n/s"));

    // An index whose list is missing, null or empty is a valid answer without candidates.
    for (const char* empty : {"{}", R"({"fuentes": null})", R"({"fuentes": []})"})
        EXPECT_TRUE(source_index::readCandidates(empty, sources).isEmpty()) << empty;
    // A wrong shape must throw, so a broken download is not mistaken for an empty index. In the
    // last text the byte C3 opens a two-byte UTF-8 sequence that 28 cannot continue.
    for (const char* bad :
         {"<html>error</html>", "[]", R"({"fuentes": {}})", "\"x\"", "{\"a\": \"\xC3\x28\"}"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(messageOf([&] { source_index::readCandidates(bad, sources); }), QString());
    }
}

// ---- whole discoveries ----

class SkillDiscoveryRun : public ::testing::Test {
protected:
    // One server plays both hosts; their paths cannot clash, since API requests start with
    // "/repos/" and raw files with "/o/r/HEAD/". A failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_EQ(fake.error(), QString());
        RemoteHosts hosts;
        hosts.githubApi = fake.base();
        hosts.githubRaw = fake.base();
        setRemoteHosts(hosts);
    }
    // Hosts and limits are shared by the whole process, so they are put back after each test; a
    // 300 ms limit left behind could fail a later one.
    void TearDown() override {
        setRemoteHosts({});
        discoveryLimits() = DiscoveryLimits{};
    }

    // The tree of o/r holding these files.
    void tree(const QStringList& files, bool truncated = false) {
        Json body = {{"sha", "x"}, {"truncated", truncated}, {"tree", Json::array()}};
        for (const QString& file : files)
            body["tree"].push_back({{"path", file.toStdString()}, {"type", "blob"}});
        // The route includes the query, so a discovery that asked for the tree without
        // "recursive=1" would miss it.
        fake.route("/repos/o/r/git/trees/HEAD?recursive=1", {200, QByteArray::fromStdString(body.dump())});
    }
    // Lays out a contents answer, folders before files. An empty folder name means the root, and
    // the path then ends at "contents".
    void listing(const QString& folder, const QStringList& dirs, const QStringList& files = {}) {
        Json body = Json::array();
        for (const QString& dir : dirs)
            body.push_back({{"type", "dir"}, {"name", dir.toStdString()}});
        for (const QString& file : files)
            body.push_back({{"type", "file"}, {"name", file.toStdString()}});
        fake.route(("/repos/o/r/contents" + (folder.isEmpty() ? QString() : "/" + folder)).toUtf8(),
                   {200, QByteArray::fromStdString(body.dump())});
    }
    // The path goes into the route as given, without encoding. A name with characters that get
    // escaped needs its own call to route, as in the test of odd names.
    void file(const QString& path, const QByteArray& text, int status = 200) {
        fake.route(("/o/r/HEAD/" + path).toUtf8(), {status, text});
    }

    // Runs one discovery to its end. The service is a local that must outlive the wait, and
    // outcome is declared before it so that the captured reference stays valid while the service
    // is destroyed. The callback has to come from the event loop, never from within the call.
    // After a timeout the test is already marked as failed and a default outcome is returned.
    DiscoveryOutcome discover(const QString& address = QStringLiteral("https://github.com/o/r")) {
        std::optional<DiscoveryOutcome> outcome;
        SkillDiscovery service;
        service.discoverGitHub(address, [&](const DiscoveryOutcome& result) { outcome = result; });
        EXPECT_FALSE(outcome) << "called back inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 120000));
        return outcome.value_or(DiscoveryOutcome{});
    }
    // Gives an empty string on success, otherwise the message of the stored error, which has to be
    // rethrown to be read.
    static QString failure(const DiscoveryOutcome& outcome) {
        if (outcome.ok()) return QString();
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception& error) {
            return errorMessage(error);
        }
    }
    static QStringList ids(const DiscoveryOutcome& outcome) {
        QStringList out;
        for (const Json& item : outcome.result.items)
            out.append(QString::fromStdString(item.value("external_id", "")));
        return out;
    }
    // Compares the path exactly as it was sent, with its escapes and query. The record covers
    // every discovery of the current test, so a negative check holds for all that ran before it.
    bool requested(const QByteArray& path) const {
        return std::any_of(fake.requests().begin(), fake.requests().end(),
                           [&](const HttpsFake::Request& request) { return request.path == path; });
    }

    // GoogleTest builds a new fixture for each test, so no route or recorded request carries over.
    HttpsFake fake;
};

TEST_F(SkillDiscoveryRun, TheTreeRoad) {
    tree({"skills/a/SKILL.md", ".claude/skills/y/SKILL.md", ".github/skills/x/SKILL.md", "SKILL.md",
          "README.md"});
    file("skills/a/SKILL.md", "---\nname: \"my-skill\"\ndescription: >\n  Reads x\n  and y\n---\n# A");
    file("skills/a/LICENSE", "MIT License");
    file(".claude/skills/y/SKILL.md", "---\nname: y\n");
    file("SKILL.md", "no front matter");
    file("LICENSE", "Apache License");
    // The "/tree/main/skills" part does not narrow the search: the skills under ".claude" and at
    // the root are found too.
    const DiscoveryOutcome outcome = discover(QStringLiteral("https://github.com/o/r/tree/main/skills"));
    ASSERT_EQ(failure(outcome), QString());
    EXPECT_TRUE(outcome.result.complete);
    // The items follow the order of the tree, even though their files are fetched over the
    // network.
    EXPECT_EQ(ids(outcome), QStringList({"o/r::skills/a", "o/r::.claude/skills/y", "o/r::."}));
    const Json& a = outcome.result.items[0];
    EXPECT_EQ(a.value("name", ""), "my-skill");
    EXPECT_EQ(a.value("description", ""), "Reads x and y");
    EXPECT_EQ(a.value("provenance_url", ""), "https://github.com/o/r/tree/HEAD/skills/a");
    EXPECT_EQ(a.value("license", ""), "MIT");
    EXPECT_TRUE(a.at("content").is_string());
    // An unclosed front matter names nothing: the folder's name stands.
    EXPECT_EQ(outcome.result.items[1].value("name", ""), "y");
    // This folder has no licence file, so the one at the root applies.
    EXPECT_EQ(outcome.result.items[1].value("license", ""), "Apache-2.0");
    const Json& root = outcome.result.items[2];
    EXPECT_EQ(root.value("name", ""), "r");
    EXPECT_EQ(root.value("provenance_url", ""), "https://github.com/o/r");
    EXPECT_FALSE(requested("/o/r/HEAD/.github/skills/x/SKILL.md"));
    // A usable tree makes the folder listings needless.
    EXPECT_FALSE(requested("/repos/o/r/contents/skills"));
    // Both hosts must receive the same two headers; the loop covers API and raw requests alike.
    for (const HttpsFake::Request& request : fake.requests()) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Vermilux/0.1"));
        EXPECT_EQ(request.headers.value("accept"), QByteArray("application/vnd.github+json"));
    }
}

TEST_F(SkillDiscoveryRun, LicencesOfTheFolderThenOfTheRoot) {
    tree({"a/SKILL.md", "b/SKILL.md"});
    file("a/SKILL.md", "---\nname: a\n---");
    // This file exists but names no known licence. That ends the search within the folder, so
    // "LICENSE.md" is never asked for and the root decides: a gets GPL-3.0, not MIT.
    file("a/LICENSE", "All rights reserved");
    file("a/LICENSE.md", "MIT License");
    file("LICENSE.txt", "GNU General Public License v2");
    file("b/SKILL.md", "---\nname: b\n---");
    const DiscoveryOutcome withRoot = discover();
    ASSERT_EQ(failure(withRoot), QString());
    EXPECT_EQ(withRoot.result.items[0].value("license", ""), "GPL-3.0");
    EXPECT_FALSE(requested("/o/r/HEAD/a/LICENSE.md"));
    EXPECT_EQ(withRoot.result.items[1].value("license", ""), "GPL-3.0");

    // With the last licence gone both skills are still listed, but with an empty licence and
    // without their text.
    file("LICENSE.txt", "not found", 404);
    const DiscoveryOutcome none = discover();
    ASSERT_EQ(none.result.items.size(), 2);
    EXPECT_EQ(none.result.items[0].value("license", "?"), "");
    EXPECT_TRUE(none.result.items[0].at("content").is_null());
}

TEST_F(SkillDiscoveryRun, TheFolderRoad) {
    // The cut tree is discarded even though it names a skill, and the discovery walks the listings
    // instead.
    tree({"skills/a/SKILL.md"}, true);
    listing("skills", {"a", ".hidden", "node_modules", "group"});
    file("skills/a/SKILL.md", "---\nname: a\n---");
    // "group" has no SKILL.md of its own, so its listing is read and the folders inside it are
    // tried.
    listing("skills/group", {"inner", ".x"});
    file("skills/group/inner/SKILL.md", "---\ndescription: nested\n---");
    const DiscoveryOutcome outcome = discover();
    ASSERT_EQ(failure(outcome), QString());
    EXPECT_TRUE(outcome.result.complete);
    // On this road ids are relative to the base folder: "o/r::a", where the tree road would give
    // "o/r::skills/a". The links keep the full path.
    EXPECT_EQ(ids(outcome), QStringList({"o/r::a", "o/r::group/inner"}));
    EXPECT_EQ(outcome.result.items[1].value("name", ""), "inner");
    EXPECT_EQ(outcome.result.items[1].value("provenance_url", ""),
              "https://github.com/o/r/tree/HEAD/skills/group/inner");
    // Once "skills" has delivered, the next base folder is not asked for. The names skipped below
    // cost no request either.
    EXPECT_FALSE(requested("/repos/o/r/contents/.claude/skills"));
    EXPECT_FALSE(requested("/o/r/HEAD/skills/node_modules/SKILL.md"));
    EXPECT_FALSE(requested("/o/r/HEAD/skills/group/.x/SKILL.md"));
}

TEST_F(SkillDiscoveryRun, TheRootOnTheFolderRoad) {
    // No tree, no base folder but the root, which holds a skill of its own.
    listing(QString(), {"tool"}, {"SKILL.md"});
    file("SKILL.md", "---\nname: whole\n---");
    file("tool/SKILL.md", "# tool");
    const DiscoveryOutcome outcome = discover();
    ASSERT_EQ(failure(outcome), QString());
    // The root's own skill comes first with the id ".", then the folders beside it.
    EXPECT_EQ(ids(outcome), QStringList({"o/r::.", "o/r::tool"}));
    EXPECT_EQ(outcome.result.items[0].value("name", ""), "whole");
}

TEST_F(SkillDiscoveryRun, AtMostThreeHundredSkills) {
    QStringList files;
    for (int i = 0; i < 301; ++i) {
        files.append(QStringLiteral("s/%1/SKILL.md").arg(i));
        file(QStringLiteral("s/%1/SKILL.md").arg(i), "# x");
        // A licence in each folder keeps it to two requests a skill.
        file(QStringLiteral("s/%1/LICENSE").arg(i), "MIT License");
    }
    tree(files);
    const DiscoveryOutcome outcome = discover();
    ASSERT_EQ(failure(outcome), QString());
    EXPECT_EQ(outcome.result.items.size(), 300);
    EXPECT_FALSE(outcome.result.complete);
    // Counting starts at 0, so folder 299 holds the 300th skill and folder 300 is cut off before
    // it is fetched.
    EXPECT_TRUE(requested("/o/r/HEAD/s/299/SKILL.md"));
    EXPECT_FALSE(requested("/o/r/HEAD/s/300/SKILL.md"));
}

TEST_F(SkillDiscoveryRun, ASkillThatCannotBeReadIsSkipped) {
    tree({"a/SKILL.md", "b/SKILL.md", "gone/SKILL.md"});
    // These bytes are not valid UTF-8, so this skill cannot be read, and "gone" is in the tree but
    // has no file behind it. Neither stops b from being delivered.
    file("a/SKILL.md", "---\nname: \xC3\x28\n---");
    file("b/SKILL.md", "# b");
    const DiscoveryOutcome outcome = discover();
    ASSERT_EQ(failure(outcome), QString());
    EXPECT_EQ(ids(outcome), QStringList({"o/r::b"}));
    // Skipped by an error: the core must not take the list as the whole source.
    EXPECT_FALSE(outcome.result.complete);
}

TEST_F(SkillDiscoveryRun, FailuresThatEndTheDiscovery) {
    // A short wait keeps the stalled row quick. The size limit applies to raw files alone: the
    // tree answer is itself longer than 64 bytes and must still get through, while the 65 bytes of
    // the last row are one too many.
    discoveryLimits().api.responseMillis = 300;
    discoveryLimits().raw.maxBodyBytes = 64;
    struct Case {
        const char* name;
        QByteArray path;
        HttpsFake::Response response;
        QString message;
    };
    const QByteArray treePath = "/repos/o/r/git/trees/HEAD?recursive=1";
    // Unlike a missing file, which costs only its skill, a 403 or an oversized answer for a single
    // file ends the whole discovery. An empty expected message means that any error text will do.
    const Case cases[] = {
        {"rate limit on the tree", treePath, {403, "{}"}, "GitHub rate limit reached. Try again in a while."},
        {"rate limit on a file",
         "/o/r/HEAD/a/SKILL.md",
         {403, "{}"},
         "GitHub rate limit reached. Try again in a while."},
        {"server error", treePath, {500, "oops"}, "The source responded 500"},
        {"tree is not JSON", treePath, {200, "<html>"}, ""},
        {"stalled", treePath, {200, {}, {}, true, {}, -1, true}, "The source did not respond in time"},
        {"too large",
         "/o/r/HEAD/a/SKILL.md",
         {200, QByteArray(65, 'x')},
         "The source sent a response that is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree({"a/SKILL.md"});
        file("a/SKILL.md", "# a");
        // Must come after the good tree and file, because it replaces one of them. The next turn
        // lays both out again and so undoes it.
        fake.route(c.path, c.response);
        const QString message = failure(discover());
        if (c.message.isEmpty()) {
            EXPECT_NE(message, QString());
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST_F(SkillDiscoveryRun, MissingRepositoriesAndRefusedAddresses) {
    // Nothing is routed yet, so neither the tree nor a listing can be had, and the repository
    // counts as missing.
    EXPECT_EQ(failure(discover()), QStringLiteral("Repository not found: o/r"));
    // A repository that exists but holds no skill is an empty success.
    listing(QString(), {}, {"README.md"});
    const DiscoveryOutcome empty = discover();
    EXPECT_EQ(failure(empty), QString());
    EXPECT_TRUE(empty.result.items.isEmpty());

    // A refused address reports through the callback like other failures but must not cause a
    // single request.
    const qsizetype before = fake.requests().size();
    EXPECT_EQ(failure(discover(QStringLiteral("https://www.github.com/o/r"))),
              QStringLiteral("Only sources of the form https://github.com/owner/repo are supported"));
    EXPECT_EQ(fake.requests().size(), before);

    // Listening on port 0 lets the system choose a free port. It has to be read before close,
    // after which serverPort gives 0; connecting to it is then refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    RemoteHosts hosts;
    hosts.githubApi = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    setRemoteHosts(hosts);
    EXPECT_TRUE(failure(discover()).startsWith(QStringLiteral("No connection to the source: ")));
}

TEST_F(SkillDiscoveryRun, OddNamesStayInTheirSegment) {
    listing(QString(), {"a?b#c"});
    // Routed directly with the escaped name, because the file helper does not encode. The id below
    // keeps the plain name.
    fake.route("/o/r/HEAD/a%3Fb%23c/SKILL.md", {200, "# odd"});
    const DiscoveryOutcome outcome = discover();
    ASSERT_EQ(failure(outcome), QString());
    EXPECT_EQ(ids(outcome), QStringList({"o/r::a?b#c"}));
}

}  // namespace
}  // namespace vx::app
