// The skills screen's state against the real core on a temporary database and
// a loopback HTTPS server standing for GitHub and the catalogue server, with
// a host whose dialogs the tests answer.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/remote_hosts.h"
#include "services/skill_discovery.h"
#include "state/app_state.h"
#include "state/skill_detail_state.h"
#include "state/skills_view_state.h"
#include "support/https_fake.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::HttpsFake;
using testing::realCorePath;

// Plays the part of the screen. Its dialogs return at once with an answer the test has set
// beforehand, and what they were shown is recorded. An optional answer left unset stands for a
// cancelled dialog, while confirmations are accepted unless a test says otherwise.
class SkillsScriptedHost : public SkillsHost {
public:
    void showMessage(const QString& message) override { messages.append(message); }
    // Skill ids and collection ids go into the same list, in the order they were opened.
    void showSkillDetail(const QString& skillId) override { opened.append(skillId); }
    void showCollection(const SkillCollectionInfo& collection) override { opened.append(collection.id); }
    bool confirmDelete(const QString& message) override {
        confirmations.append(message);
        return confirmAnswer;
    }
    std::optional<std::pair<QString, QString>> askSource() override { return sourceAnswer; }
    std::optional<std::pair<QString, QString>> askCollection(
        const std::optional<SkillCollectionInfo>& editing) override {
        // Records which collection the dialog was opened on; the name is empty when a new one is
        // being created.
        editedName = editing ? editing->name : QString();
        return collectionAnswer;
    }
    // The answer is a list of indexes into the candidates just offered, in the order the user
    // ticked them.
    std::optional<QList<int>> chooseSources(const QList<IndexEntry>& candidates) override {
        offered = candidates;
        return rowsAnswer;
    }

    QStringList messages;
    QStringList opened;
    QStringList confirmations;
    bool confirmAnswer = true;
    std::optional<std::pair<QString, QString>> sourceAnswer;
    std::optional<std::pair<QString, QString>> collectionAnswer;
    QString editedName;
    std::optional<QList<int>> rowsAnswer;
    QList<IndexEntry> offered;
};

class SkillsViewStateTest : public ::testing::Test {
protected:
    // The hosts are redirected before the view state exists, so its requests go to the loopback
    // server. The language is fixed because the tests compare whole messages.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(fake.error(), QString());
        RemoteHosts hosts;
        hosts.githubApi = fake.base();
        hosts.githubRaw = fake.base();
        hosts.catalogueServer = fake.base();
        setRemoteHosts(hosts);
        AppLocalizations::setCurrent(QStringLiteral("en"));
        // A core and a database of its own for the test, so sources and skills of one test do not
        // show up in the next.
        core = VermiluxCore::loadFrom(realCorePath());
        app = std::make_unique<AppState>(core.get(), nullptr, nullptr, nullptr);
        app->init(folder.filePath(QStringLiteral("vermilux.db")));
        ASSERT_FALSE(app->startupError());
        state = std::make_unique<SkillsViewState>(app.get(), &host);
    }
    // Remote hosts and language are global to the process and would carry over into later tests.
    // This runs before the members are destroyed.
    void TearDown() override {
        setRemoteHosts({});
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    // o/r holding two skills.
    void serveRepository() {
        // The tree listing names two SKILL.md paths, and the routes below serve their contents and
        // the licence. The second skill has no description in its front matter and still has to be
        // discovered.
        fake.route("/repos/o/r/git/trees/HEAD?recursive=1",
                   {200, R"({"truncated": false, "tree": [{"path": "skills/a/SKILL.md"},
                             {"path": "skills/b/SKILL.md"}]})"});
        fake.route("/o/r/HEAD/skills/a/SKILL.md", {200, "---\nname: alpha\ndescription: First\n---\n# A"});
        fake.route("/o/r/HEAD/skills/b/SKILL.md", {200, "---\nname: beta\n---\n# B"});
        fake.route("/o/r/HEAD/LICENSE", {200, "MIT License"});
    }
    // Creates the source directly in the core, so the state does not know of it until _reload().
    // Taking last() relies on a new source being listed at the end.
    SkillSource source(const QString& url = QStringLiteral("https://github.com/o/r")) {
        core->createSkillSource(QStringLiteral("Repo"), url);
        state->_reload();
        return state->sources().last();
    }
    // Waiting runs the event loop, which the check needs to make progress. A timeout fails the
    // test without ending it, so the checks that follow still run.
    void waitIdle() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state->busy(); }, 60000));
    }

    // Members are destroyed in reverse order: the view state goes before the host and the app it
    // points to, the app before its core, and the temporary folder last.
    QTemporaryDir folder;
    HttpsFake fake;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<AppState> app;
    SkillsScriptedHost host;
    std::unique_ptr<SkillsViewState> state;
};

TEST_F(SkillsViewStateTest, TheBuiltInCatalogueInBothLanguages) {
    EXPECT_TRUE(state->catalogEmpty());
    state->_seed();
    // Seeding is synchronous: its message and the new skills are there on return, so no wait is
    // needed.
    EXPECT_FALSE(state->busy());
    EXPECT_EQ(host.messages.value(0), QStringLiteral("Catalog loaded: 86 new, 0 already present"));
    EXPECT_EQ(state->skills().size(), 86);
    EXPECT_FALSE(state->catalogEmpty());
    // Seeding again adds nothing: the 86 entries are recognised as present.
    state->_seed();
    EXPECT_EQ(host.messages.value(1), QStringLiteral("Catalog loaded: 0 new, 86 already present"));
    // A change of language translates the message but does not make the entries count as new, so
    // the Spanish seed adds no second copy.
    AppLocalizations::setCurrent(QStringLiteral("es"));
    state->_seed();
    EXPECT_EQ(host.messages.value(2), QStringLiteral("Catálogo cargado: 0 nuevas, 86 ya presentes"));
}

TEST_F(SkillsViewStateTest, FiltersNarrowTheListAndItsSpecialties) {
    state->_seed();
    const QStringList all = state->specialtyOptions();
    // With a single specialty the narrowing below could not be seen.
    ASSERT_GT(all.size(), 1);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    state->setSpecialty(all.first());
    // The options come from the filtered list, so choosing one leaves it as the sole option; an
    // empty string lifts the filter and brings the rest back.
    EXPECT_EQ(state->specialtyOptions(), QStringList{all.first()});
    for (const SkillSummary& skill : state->skills())
        EXPECT_EQ(skill.specialty, all.first());
    state->setSpecialty(QString());
    EXPECT_EQ(state->specialtyOptions(), all);

    state->setQuery(QStringLiteral("zzzq"));
    EXPECT_TRUE(state->skills().isEmpty());
    EXPECT_FALSE(state->catalogEmpty());  // the filter row stays
    // Leaving the tab and coming back keeps the query.
    state->setTab(3);
    state->setTab(0);
    EXPECT_EQ(state->query(), QStringLiteral("zzzq"));
    state->setQuery(QString());
    state->setLicense(QStringLiteral("permissive"));
    for (const SkillSummary& skill : state->skills())
        EXPECT_EQ(skill.licenseCode, QStringLiteral("permissive"));
    EXPECT_TRUE(host.messages.size() == 1);  // only the seed's
}

TEST_F(SkillsViewStateTest, ACheckHandsTheRepositoryToTheCore) {
    serveRepository();
    const SkillSource repo = source();
    EXPECT_FALSE(repo.lastCheckedAt);
    // The check returns before the network work is done; busy() marks the time until its result
    // has been handled.
    state->_checkSource(repo);
    EXPECT_TRUE(state->busy());
    waitIdle();
    // Two paths in the tree were both unknown to the core: 2 examined and 2 new.
    EXPECT_EQ(host.messages.value(0), QStringLiteral("Discovery: 2 new, 0 updated, 0 retired, 2 examined"));
    ASSERT_EQ(state->skills().size(), 2);
    EXPECT_EQ(state->sources().last().status, QStringLiteral("active"));
    EXPECT_TRUE(state->sources().last().lastCheckedAt);

    // The same repository again: nothing new.
    state->_checkSource(state->sources().last());
    waitIdle();
    // The same two files are read again, so they count as examined, but their unchanged contents
    // make them neither new nor updated.
    EXPECT_EQ(host.messages.value(1), QStringLiteral("Discovery: 0 new, 0 updated, 0 retired, 2 examined"));
}

TEST_F(SkillsViewStateTest, AFailedCheckMarksTheSource) {
    // A 403 for the tree listing is reported as the rate limit, whatever its body says.
    fake.route("/repos/o/r/git/trees/HEAD?recursive=1", {403, "{}"});
    state->_checkSource(source());
    waitIdle();
    EXPECT_EQ(host.messages.value(0),
              QStringLiteral("Could not check the source: GitHub rate limit reached. Try again in a while."));
    EXPECT_NE(state->sources().last().status, QStringLiteral("active"));
    // The time is stamped on failure as well. It tells when a check ended, and the status tells
    // how it went.
    EXPECT_TRUE(state->sources().last().lastCheckedAt);

    // A second source, refused for the form of its address; the outcome comes through the same
    // message path as a network failure.
    state->_checkSource(source(QStringLiteral("https://gitlab.com/o/r")));
    waitIdle();
    EXPECT_EQ(host.messages.value(1), QStringLiteral("Could not check the source: Only sources of the form "
                                                     "https://github.com/owner/repo are supported"));
}

TEST_F(SkillsViewStateTest, ACheckOutlivesTheScreen) {
    serveRepository();
    const SkillSource repo = source();
    state->_checkSource(repo);
    // Destroys the view state while its check is running. The core, app and host are still there,
    // so the check can finish its writes.
    state.reset();
    // There is no state left to ask about busy(), so the core itself is polled for the two skills.
    EXPECT_TRUE(QTest::qWaitFor([&] { return core->listSkills().size() == 2; }, 60000));
    // Waited for separately, because the source's timestamp need not be written at the same moment
    // as the skills.
    EXPECT_TRUE(QTest::qWaitFor([&] { return core->listSkillSources().last().lastCheckedAt.has_value(); }));
    // With the screen gone, the result is stored but nobody is told.
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(SkillsViewStateTest, ImportFromTheIndex) {
    source();
    fake.route("/datos/market.json", {200, R"({"fuentes": [
        {"nombre": "Known", "url": "https://github.com/O/R/"},
        {"nombre": "First", "url": "https://github.com/a/one", "origen": "vbc", "licencia": "MIT"},
        {"nombre": "Second", "url": "https://github.com/b/two"}]})"});
    // Second row first, then the first, to tell ticking order from index order.
    host.rowsAnswer = QList<int>{1, 0};
    state->_importarDelIndice();
    EXPECT_TRUE(state->busy());
    waitIdle();
    // Three index entries less the known repository leave two to offer.
    ASSERT_EQ(host.offered.size(), 2);
    EXPECT_EQ(host.offered[0].name, QStringLiteral("First"));
    ASSERT_EQ(state->sources().size(), 3);
    // Registered in the order the rows were ticked.
    EXPECT_EQ(state->sources()[1].url, QStringLiteral("https://github.com/b/two"));
    EXPECT_EQ(state->sources()[2].url, QStringLiteral("https://github.com/a/one"));
    EXPECT_EQ(fake.requests().last().headers.value("user-agent"), QByteArray("Vermilux-Studio/0.3"));
    // A successful import says nothing; the new rows in the source list are the result.
    EXPECT_TRUE(host.messages.isEmpty());

    // One row: the body served as the index and the beginning of the expected message. A prefix is
    // enough because the parser's own wording may follow it.
    struct Case {
        const char* name;
        QByteArray body;
        QString message;
    };
    const Case cases[] = {
        {"HTML", "<html>error</html>", "Could not read the index: "},
        {"no fuentes", "{}", "The index has no new sources: all are already registered."},
        {"all known", R"({"fuentes": [{"url": "https://github.com/a/one"}]})",
         "The index has no new sources: all are already registered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.route("/datos/market.json", {200, c.body});
        // Cleared for the round, so that exactly one message can be required for it.
        host.messages.clear();
        state->_importarDelIndice();
        waitIdle();
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].startsWith(c.message)) << host.messages[0].toStdString();
    }
    // None of the three rounds registered anything: still the first source and the two imported
    // ones.
    EXPECT_EQ(state->sources().size(), 3);
}

TEST_F(SkillsViewStateTest, SourcesAndCollectionsByHand) {
    // A name of blanks is empty once trimmed, so the answer is dropped without a message or a call
    // that would add a source.
    host.sourceAnswer = std::pair{QStringLiteral("  "), QStringLiteral("https://github.com/x/y")};
    state->_addSourceDialog();
    EXPECT_TRUE(state->sources().isEmpty());
    host.sourceAnswer = std::pair{QStringLiteral(" Mine "), QStringLiteral(" https://github.com/x/y ")};
    state->_addSourceDialog();
    ASSERT_EQ(state->sources().size(), 1);
    EXPECT_EQ(state->sources()[0].name, QStringLiteral("Mine"));
    EXPECT_EQ(state->sources()[0].url, QStringLiteral("https://github.com/x/y"));

    // A refused confirmation keeps the source; the same call with a yes removes it.
    host.confirmAnswer = false;
    state->deleteSource(state->sources()[0]);
    EXPECT_EQ(host.confirmations.value(0),
              QStringLiteral("Remove source “Mine”? Skills already discovered are kept."));
    EXPECT_EQ(state->sources().size(), 1);
    host.confirmAnswer = true;
    state->deleteSource(state->sources()[0]);
    EXPECT_TRUE(state->sources().isEmpty());

    // Counts are compared with this starting number, as the database may already hold collections.
    const qsizetype before = state->collections().size();
    host.collectionAnswer = std::pair{QStringLiteral(" "), QStringLiteral("d")};
    state->_collectionDialog(std::nullopt);
    EXPECT_EQ(state->collections().size(), before);
    host.collectionAnswer = std::pair{QStringLiteral(" Web "), QStringLiteral(" For the web ")};
    state->_collectionDialog(std::nullopt);
    ASSERT_EQ(state->collections().size(), before + 1);
    // Found by name so that the test does not depend on list order. If it were missing, this would
    // stay empty and the description check would fail.
    SkillCollectionInfo web;
    for (const SkillCollectionInfo& c : state->collections())
        if (c.name == QLatin1String("Web")) web = c;
    EXPECT_EQ(web.description, QStringLiteral("For the web"));
    host.collectionAnswer = std::pair{QStringLiteral("Web 2"), QString()};
    state->_collectionDialog(web);
    EXPECT_EQ(host.editedName, QStringLiteral("Web"));
    // Deletes through the copy taken before the rename. The question shows the copy's old name,
    // “Web”, while the count shows that the renamed collection was removed, so the id is what
    // identifies it.
    state->deleteCollection(web);
    EXPECT_EQ(host.confirmations.last(), QStringLiteral("Delete collection “Web”? Skills are not deleted."));
    EXPECT_EQ(state->collections().size(), before);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(SkillsViewStateTest, RefusedEditsSayWhyAndKeepTheLists) {
    // Built by hand with an id the core does not have. The host confirms by default, so the
    // deletion reaches the core and is refused there.
    SkillSource ghost;
    ghost.id = QStringLiteral("no-such-source");
    ghost.name = QStringLiteral("Ghost");
    state->deleteSource(ghost);
    ASSERT_EQ(host.messages.size(), 1);
    // The text begins with the exception's own name, so the core's reason is shown rather than a
    // general phrase.
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("CoreException(")))
        << host.messages[0].toStdString();

    SkillCollectionInfo gone;
    gone.id = QStringLiteral("no-such-collection");
    host.collectionAnswer = std::pair{QStringLiteral("Name"), QString()};
    // Passing a collection makes this an edit rather than a creation, and an edit of an unknown id
    // gives the second message.
    state->_collectionDialog(gone);
    EXPECT_EQ(host.messages.size(), 2);

    // The id is handed to the host as it is, without a lookup: no skill s-1 exists here.
    state->openSkill(QStringLiteral("s-1"));
    EXPECT_EQ(host.opened, QStringList{"s-1"});
}

TEST_F(SkillsViewStateTest, TheDetailDialogsActions) {
    state->_seed();
    const SkillSummary first = state->skills().first();
    // Built on the core and an id alone; it does not go through the view state.
    SkillDetailState detail(core.get(), first.id);
    EXPECT_EQ(detail.detail().summary.id, first.id);

    // An untouched review.
    detail._evaluate(SkillReview{});
    // An empty review is enough to mark the skill as validated.
    EXPECT_EQ(detail.detail().summary.validation, QStringLiteral("validated"));
    detail._setStatus(QStringLiteral("selected"));
    EXPECT_EQ(detail.detail().summary.status, QStringLiteral("selected"));

    bool offered = false;
    QString collection;
    // The action is given a chooser: it receives the collections and returns an id, or nothing for
    // a cancelled dialog. Here it picks the first, relying on the collections present after the
    // seed.
    EXPECT_TRUE(detail._addToCollection([&](const QList<SkillCollectionInfo>& all) -> std::optional<QString> {
        offered = true;
        collection = all.first().id;
        return collection;
    }));
    EXPECT_TRUE(offered);
    CollectionMembersState members(core.get(), state->collections().first());
    EXPECT_FALSE(members.members().isEmpty());
    const qsizetype count = members.members().size();
    members.removeMember(first.id);
    // At most the old count: removing a skill that is not a member of this collection would leave
    // the number as it was.
    EXPECT_LE(members.members().size(), count);
    EXPECT_TRUE(members._addMember(
        [&](const QList<SkillSummary>& others) -> std::optional<QString> { return others.first().id; }));
    // Choosing nothing gives false, which tells a cancelled dialog from an added member.
    EXPECT_FALSE(members._addMember([](const QList<SkillSummary>&) { return std::nullopt; }));

    detail._remove();
    // The constructor reads the skill from the core, so for a removed id it throws instead of
    // giving an empty detail.
    EXPECT_THROW(SkillDetailState(core.get(), first.id), CoreException);
}

TEST_F(SkillsViewStateTest, MembersOfACollection) {
    const SkillSource repo = source();
    // A discovery item made directly from text and handed to the core, so one skill exists without
    // a network check.
    const Json item = discovery::discoveryItem(
        {QStringLiteral("o"), QStringLiteral("r")},
        {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a")}, QStringLiteral("# a"), QString());
    core->skillDiscover(repo.id, {item});
    const SkillCollectionInfo mine = core->createSkillCollection(QStringLiteral("Mine"), QString());
    CollectionMembersState members(core.get(), mine);
    EXPECT_TRUE(members.members().isEmpty());
    QStringList offered;
    // The chooser is offered the skills that are not yet members: here the single discovered one.
    EXPECT_TRUE(members._addMember([&](const QList<SkillSummary>& others) -> std::optional<QString> {
        for (const SkillSummary& other : others)
            offered.append(other.name);
        return others.first().id;
    }));
    EXPECT_EQ(offered, QStringList{"a"});
    ASSERT_EQ(members.members().size(), 1);
    // Every skill is a member: nothing is offered.
    bool asked = false;
    // False again, but without a question. The asked flag tells this case from a chooser that was
    // called and cancelled.
    EXPECT_FALSE(members._addMember([&](const QList<SkillSummary>&) -> std::optional<QString> {
        asked = true;
        return std::nullopt;
    }));
    EXPECT_FALSE(asked);
    members.removeMember(members.members().first().id);
    EXPECT_TRUE(members.members().isEmpty());
}

TEST(SkillDetailStatusButton, FromStatusAndContent) {
    using Kind = SkillStatusAction::Kind;
    // One row: a skill's status, whether its content is stored, and the button's kind with the
    // status it will set.
    struct Case {
        const char* status;
        bool content;
        Kind kind;
        const char* sets;
    };
    // Stored content that is not installed yet gives install. Without content, “removed” and
    // “available” give select. The remaining rows lead back to available, an unknown status
    // without content among them.
    const Case cases[] = {
        {"removed", false, Kind::select, "selected"},
        {"available", false, Kind::select, "selected"},
        {"available", true, Kind::install, "installed"},
        {"selected", true, Kind::install, "installed"},
        {"removed", true, Kind::install, "installed"},
        {"installed", true, Kind::makeAvailable, "available"},
        {"selected", false, Kind::makeAvailable, "available"},
        {"odd", false, Kind::makeAvailable, "available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const SkillStatusAction action =
            SkillDetailState::statusActionFor(QString::fromUtf8(c.status), c.content);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.status, QString::fromUtf8(c.sets));
        // The button is filled for install alone; the other two kinds stay plain.
        EXPECT_EQ(action.filled, c.kind == Kind::install);
    }
}

TEST(SkillContentLines, EachLineByItsFirstMatch) {
    using Kind = SkillContentLine::Kind;
    // One entry for each input line below. “- [x] y” is no checkbox, as the box has to be empty,
    // and so it falls through to a bullet. “### z” and “##z” fit neither heading form, which needs
    // a space right after its marks.
    const QList<SkillContentLine> expected = {
        {Kind::section, "x"},
        {Kind::title, "x"},
        {Kind::checkbox, "x"},
        {Kind::bullet, "[x] y"},
        {Kind::paragraph, "### z"},
        {Kind::paragraph, "##z"},
        {Kind::gap, ""},
        {Kind::bullet, "item"},
        {Kind::paragraph, "-no space"},
        {Kind::paragraph, "**b**"},
    };
    // The input also has a CRLF ending, a line of blanks that becomes a gap, and an indented
    // bullet whose outer spaces are dropped.
    EXPECT_EQ(skillContentLines(QStringLiteral("## x\n# x\r\n- [ ] x\n- [x] y\n### z\n##z\n   \n  - item  \n"
                                               "-no space\n**b**")),
              expected);
}

}  // namespace
}  // namespace vx::app
