// The shared settings file and its owners: what each owner reads from damaged
// or partial files, and how a write keeps everything it does not own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "services/ai/ai_controller.h"
#include "services/environment_store.h"
#include "services/saved_file.h"
#include "services/settings_file.h"
#include "state/app_state.h"
#include "state/locale_controller.h"
#include "state/onboarding_store.h"

namespace vx::app {
namespace {

// Drives the owners of one JSON settings file (language, onboarding, AI, environments) against
// real files in a temporary folder. A typical test puts raw bytes at the path, loads an owner or
// calls writeSettingsMembers, then compares the resulting state and the exact bytes left on disk.
// The rule behind most cases is that a write replaces the top-level members it is given and leaves
// the others alone, while a file that does not parse stays untouched unless the caller asks for a
// backup first. The last test covers how the folder of that file is chosen from environment
// variables.
constexpr auto kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Two missing levels, as on a first run.
        path = root.filePath(QStringLiteral("data/Vermilux/settings.json"));
    }

    // The file object closes as it goes out of scope, so the bytes are on disk when this returns
    // and an owner loaded next sees them.
    void put(const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    std::optional<QByteArray> content() const {
        QFile file(path);
        // Keeps a missing file (no value) apart from an empty one (an empty array); the write
        // cases rely on that difference.
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    }

    QTemporaryDir root;
    QString path;
};

// One row of the write table: the file before, the members to merge as JSON text, the expected
// return value and the exact bytes afterwards.
struct WriteCase {
    const char* name;
    std::optional<QByteArray> before;  // none: no file
    const char* members;
    bool written;
    QByteArray after;  // when not written: the file must be as before
};

// Output is compared byte for byte, so the rows also fix the format: compact, members in their old
// order, new ones at the end. With ai_usage and x on disk, writing ai and ai_usage gives ai_usage,
// x, ai. Valid JSON that is not an object is replaced whole, whereas text that does not parse
// makes the write return false.
TEST_F(SettingsFile, ReadModifyWrite) {
    const WriteCase cases[] = {
        {"no file", std::nullopt, R"({"locale":"es"})", true, R"({"locale":"es"})"},
        {"key keeps its place, others survive",
         R"({"locale":"es", "ai":{"model":"m","x":1.5,"big":12345678901234}})", R"({"locale":"en"})", true,
         R"({"locale":"en","ai":{"model":"m","x":1.5,"big":12345678901234}})"},
        {"new key appended", R"({"zz":null,"entornos":[{"n":"é"},2],"aa":true})",
         R"({"onboarding":{"visto":true}})", true,
         R"({"zz":null,"entornos":[{"n":"é"},2],"aa":true,"onboarding":{"visto":true}})"},
        {"two keys at once", R"({"ai_usage":{},"x":0})", R"({"ai":{"k":1},"ai_usage":{"n":2}})", true,
         R"({"ai_usage":{"n":2},"x":0,"ai":{"k":1}})"},
        {"a list is replaced", "[1,2]", R"({"locale":"en"})", true, R"({"locale":"en"})"},
        {"a number is replaced", "5", R"({"locale":"en"})", true, R"({"locale":"en"})"},
        {"a text is replaced", R"("hola")", R"({"locale":"en"})", true, R"({"locale":"en"})"},
        {"invalid JSON left alone", R"({"locale":"es",)", R"({"locale":"en"})", false, {}},
        {"empty file left alone", "", R"({"locale":"en"})", false, {}},
        {"trailing garbage left alone", R"({"a":1} x)", R"({"locale":"en"})", false, {}},
        {"only quote, backslash and controls escaped", std::nullopt,
         "{\"s\":\"a\\\"b\\\\c\\nd\\u0001/ñ\xe2\x82\xac\"}", true, "{\"s\":\"a\\\"b\\\\c\\nd\\u0001/ñ€\"}"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left, so a row without a starting file really begins with
        // none.
        QFile::remove(path);
        if (c.before) put(*c.before);
        EXPECT_EQ(writeSettingsMembers(path, Json::parse(c.members)), c.written);
        // A refused write must leave the starting state exactly: the same bytes, or still no file.
        EXPECT_EQ(content(), c.written ? std::optional(c.after) : c.before);
    }
}

TEST_F(SettingsFile, FirstWriteCreatesPrivateFolders) {
    ASSERT_TRUE(writeSettingsMembers(path, Json{{"locale", "en"}}));
    for (const QString& folder :
         {root.filePath(QStringLiteral("data")), root.filePath(QStringLiteral("data/Vermilux"))}) {
        SCOPED_TRACE(folder.toStdString());
        const auto permissions = QFileInfo(folder).permissions();
        // Masked before comparing, because Qt also reports bits for the current user that are not
        // part of the owner's three.
        EXPECT_EQ(permissions & kPrivate, kPrivate);
        // One group or other bit is enough to fail, so together with the line above the folder
        // must be 0700.
        EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    }
    // Replaced through a temporary file that does not stay behind.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.json"});
}

// The data folder's files are the user's alone from their first write, not
// only after the next start closes the folder again: whatever the umask lets
// through, each writer creates its file 0600.
TEST_F(SettingsFile, EveryWriterCreatesItsFileOwnerOnly) {
    // The callback gets the path of settings.json; the file to inspect is named relative to the
    // same folder, since two of the writers create a different one.
    struct Case {
        const char* writer;
        std::function<void(const QString& settings)> write;
        const char* file;
    };
    const Case cases[] = {
        {"the language",
         [](const QString& s) { LocaleController::load(s)->setLanguage(QStringLiteral("es")); },
         "settings.json"},
        {"the onboarding flag", [](const QString& s) { OnboardingStore::load(s)->marcarVisto(); },
         "settings.json"},
        {"the AI settings", [](const QString& s) { AiController::load(s)->resetUsage(); }, "settings.json"},
        {"the environments",
         [](const QString& s) {
             EnvironmentConnection connection;
             connection.id = QStringLiteral("a");
             EnvironmentStore::load(s)->upsert(connection);
         },
         "settings.json"},
        {"the backup of an unreadable file",
         [](const QString& s) {
             // The broken content has to be closed, and so flushed, before the write below reads
             // it; otherwise it could find an empty file.
             QFile broken(s);
             ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
             broken.write("{broken");
             broken.close();
             ASSERT_TRUE(writeSettingsMembers(s, Json{{"ai", Json::object()}},
                                              UnparsableSettings::replaceKeepingBackup));
         },
         "settings.json.bak"},
        // As the list of imports in progress is written beside the database.
        {"a file of the app's own",
         [](const QString& s) {
             // The result is false on success here, hence the inverted assertion.
             ASSERT_FALSE(
                 replaceFileWith(QFileInfo(s).dir().filePath(QStringLiteral("vermilux.db-imports.json")),
                                 "[]", FileAccess::ownerOnly));
         },
         "vermilux.db-imports.json"},
    };
    // A umask that leaves files readable by all, as most desktops have.
    const mode_t umaskBefore = ::umask(022);
    // Numbers a new folder for each writer (fresh-1, fresh-2 and so on), so the mode seen is that
    // of a newly created file and not one kept from an earlier writer.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        const QString folder = root.filePath(QStringLiteral("fresh-%1/Vermilux").arg(++n));
        const QString settings = folder + QStringLiteral("/settings.json");
        ASSERT_TRUE(QDir().mkpath(folder));
        c.write(settings);
        struct stat info {};
        const QString written = folder + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_EQ(::lstat(QFile::encodeName(written).constData(), &info), 0) << written.toStdString();
        // The mask drops the file type and keeps the permission and special bits. Under umask 022
        // a plain 0666 creation would end as 0644, so 0600 shows that the writer asked for it.
        EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    }
    ::umask(umaskBefore);
    // A file the user asked for keeps the usual mode.
    const QString exported = root.filePath(QStringLiteral("export.json"));
    ::umask(022);
    // No access argument: the default follows the umask, 0666 without 022 being 0644, which others
    // can read.
    ASSERT_FALSE(replaceFileWith(exported, "{}"));
    ::umask(umaskBefore);
    EXPECT_EQ(QFileInfo(exported).permissions() & QFile::ReadOther, QFile::ReadOther);
}

TEST_F(SettingsFile, UnwritablePlaceAbandonsTheWrite) {
    // A file where the folder should be.
    QFile blocker(root.filePath(QStringLiteral("data")));
    // A regular file named data stops the folders below it from being created, whatever rights the
    // test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(writeSettingsMembers(path, Json{{"locale", "en"}}));
    // A folder where the file should be: unreadable.
    const QString dirPath = root.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(QDir().mkpath(dirPath));
    // An existing path that cannot be read as a file must not be taken for a missing one, or the
    // write would go ahead as on a first run.
    EXPECT_FALSE(writeSettingsMembers(dirPath, Json{{"locale", "en"}}));
    EXPECT_TRUE(QFileInfo(dirPath).isDir());
}

// The match is exact: another case, a region suffix, another type or a file that does not parse
// gives English. The last row lacks its closing brace, so its "es" does not count.
TEST_F(SettingsFile, LanguageReadsOnlyAnExactSpanishCode) {
    const std::pair<std::optional<QByteArray>, const char*> cases[] = {
        {std::nullopt, "en"},         {R"({"locale":"es"})", "es"}, {R"({"ai":{},"locale":"es"})", "es"},
        {R"({"locale":"en"})", "en"}, {R"({"locale":"ES"})", "en"}, {R"({"locale":"es-MX"})", "en"},
        {R"({"locale":"fr"})", "en"}, {R"({"locale":5})", "en"},    {R"({"locale":null})", "en"},
        {R"(["es"])", "en"},          {R"({"locale":"es")", "en"},
    };
    for (const auto& [before, expected] : cases) {
        SCOPED_TRACE(before.value_or("no file").toStdString());
        QFile::remove(path);
        if (before) put(*before);
        EXPECT_EQ(LocaleController::load(path)->languageCode(), QString::fromLatin1(expected));
    }
}

TEST_F(SettingsFile, SetLanguagePersistsAndNotifiesOnlyOnChange) {
    put(R"({"locale":"es","ai":{"k":"v"}})");
    auto locale = LocaleController::load(path);
    QSignalSpy spy(locale.get(), &LocaleController::changed);

    // Already the current language, so this adds nothing to the signal count; the one signal
    // expected below comes from the next call.
    locale->setLanguage(QStringLiteral("es"));
    locale->setLanguage(QStringLiteral("es-ES"));  // normalises to "en": a change
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(locale->languageCode(), QStringLiteral("en"));
    EXPECT_EQ(content(), QByteArray(R"({"locale":"en","ai":{"k":"v"}})"));

    // No write when nothing changes: a removed file stays removed.
    QFile::remove(path);
    // An unknown code also normalises to "en", which is current by now, so there is neither a
    // signal nor a write.
    locale->setLanguage(QStringLiteral("xx"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SettingsFile, LanguageChangeOnAnInvalidFileLastsTheRun) {
    put("{not json");
    auto locale = LocaleController::load(path);
    QSignalSpy spy(locale.get(), &LocaleController::changed);
    // The write is refused because the file does not parse, yet the value in memory changes and
    // the signal is still sent.
    locale->setLanguage(QStringLiteral("es"));
    EXPECT_EQ(locale->languageCode(), QStringLiteral("es"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(content(), QByteArray("{not json"));
}

TEST_F(SettingsFile, OnboardingSeenFlag) {
    // Unseen needs a missing file, or an object whose onboarding member is absent, null or an
    // object without a visto of boolean true. Other shapes count as seen, so a damaged file does
    // not bring the onboarding back; the text "true" inside the object is still unseen.
    const std::pair<std::optional<QByteArray>, bool> cases[] = {
        {std::nullopt, false},
        {"{}", false},
        {R"({"onboarding":null})", false},
        {R"({"onboarding":{}})", false},
        {R"({"onboarding":{"visto":false}})", false},
        {R"({"onboarding":{"visto":"true"}})", false},
        {R"({"onboarding":{"visto":true}})", true},
        {R"({"onboarding":"visto"})", true},
        {R"({"onboarding":1})", true},
        {"[]", true},
        {"nope", true},
        {"", true},
    };
    for (const auto& [before, seen] : cases) {
        SCOPED_TRACE(before.value_or("no file").toStdString());
        QFile::remove(path);
        if (before) put(*before);
        EXPECT_EQ(OnboardingStore::load(path)->seen(), seen);
    }
    // A settings path that cannot be read counts as seen.
    EXPECT_TRUE(OnboardingStore::load(root.path())->seen());
}

TEST_F(SettingsFile, MarcarVisto) {
    put(R"({"locale":"es","onboarding":{"visto":false,"extra":1}})");
    auto store = OnboardingStore::load(path);
    ASSERT_FALSE(store->seen());
    store->marcarVisto();
    EXPECT_TRUE(store->seen());
    // The onboarding member is replaced as a whole, so extra is gone, while locale, which belongs
    // to another owner, stays.
    EXPECT_EQ(content(), QByteArray(R"({"locale":"es","onboarding":{"visto":true}})"));

    put("{broken");
    // Built directly as unseen, because load would already report a broken file as seen and the
    // call would have nothing to change.
    auto damaged = OnboardingStore(path, false);
    damaged.marcarVisto();
    EXPECT_TRUE(damaged.seen());
    EXPECT_EQ(content(), QByteArray("{broken"));
}

TEST_F(SettingsFile, AiAndEnvironmentsKeepWhatTheyOwn) {
    // Members are judged one by one: the usage list is not an object and gives an empty ledger
    // without harming the AI settings beside it. From the environments only the two objects
    // survive, so b moves from index 4 to index 1.
    put(R"({"ai":{"provider":"custom","n":[1,2]},"ai_usage":[1],"entornos":[{"id":"a"},2,"x",null,{"id":"b"}]})");
    const auto ai = AiController::load(path);
    EXPECT_EQ(ai->settings().providerId, QStringLiteral("custom"));
    EXPECT_EQ(ai->ledger().toJson(), AiUsageLedger().toJson());
    const auto environments = EnvironmentStore::load(path);
    ASSERT_EQ(environments->connections().size(), 2);
    EXPECT_EQ(environments->connections()[1].id, QStringLiteral("b"));

    // The reverse mix: a text for the AI settings leaves the provider empty, but the usage total
    // is still read. An object in place of the environment list gives no connections.
    put(R"({"ai":"x","ai_usage":{"total":3},"entornos":{"id":"a"}})");
    EXPECT_TRUE(AiController::load(path)->settings().providerId.isEmpty());
    EXPECT_EQ(AiController::load(path)->ledger().total(), 3);
    EXPECT_TRUE(EnvironmentStore::load(path)->connections().isEmpty());

    QFile::remove(path);
    EXPECT_TRUE(EnvironmentStore::load(path)->connections().isEmpty());
    EXPECT_TRUE(AiController::load(path)->settings().providerId.isEmpty());
}

TEST_F(SettingsFile, AnUnparsableFileIsReplacedOnlyAfterItsBackup) {
    const QByteArray broken = R"({"locale":"es",)";
    put(broken);
    ASSERT_TRUE(
        writeSettingsMembers(path, Json::parse(R"({"ai":{}})"), UnparsableSettings::replaceKeepingBackup));
    // Nothing is rescued from the broken text: the new file holds just the members passed in, and
    // the old locale lives on in the backup alone.
    EXPECT_EQ(content(), QByteArray(R"({"ai":{}})"));
    QFile backup(path + QStringLiteral(".bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), broken);

    // Without a place for the backup nothing is replaced.
    put(broken);
    QFile::remove(backup.fileName());
    // A folder under the backup's name blocks the copy. The earlier backup file had to go first,
    // since a folder cannot be made over it.
    ASSERT_TRUE(QDir().mkpath(backup.fileName()));
    EXPECT_FALSE(
        writeSettingsMembers(path, Json::parse(R"({"ai":{}})"), UnparsableSettings::replaceKeepingBackup));
    EXPECT_EQ(content(), broken);
}

// Sets or clears environment variables for one scope.
class EnvironmentGuard {
public:
    void set(const char* name, const std::optional<QByteArray>& value) {
        // The old value is saved before the change, with no value meaning unset, which is not the
        // same as set to empty. The name is kept as a pointer and must outlive the guard; the
        // callers pass literals.
        saved_.push_back(
            {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentGuard() {
        // Undone newest first, so a variable set twice ends with its oldest saved value: from A to
        // B to C, the restore gives B, then A.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

TEST(AppPaths, DataFolderByEnvironment) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray homePath = home.path().toUtf8();
    struct Case {
        std::optional<QByteArray> appData, xdg, home;
        QString expected;
    };
    // The order of choice is APPDATA, XDG_DATA_HOME, HOME, then the temporary folder. Empty counts
    // as unset, so row three falls through to /x/data. A relative XDG_DATA_HOME is passed over,
    // and a HOME that does not exist leads to the temporary folder.
    const Case cases[] = {
        {"/w/AppData", "/x/data", homePath, "/w/AppData/Vermilux"},
        {std::nullopt, "/x/data", homePath, "/x/data/Vermilux"},
        {"", "/x/data", homePath, "/x/data/Vermilux"},
        {std::nullopt, std::nullopt, homePath, home.path() + "/.local/share/Vermilux"},
        {std::nullopt, "", homePath, home.path() + "/.local/share/Vermilux"},
        {std::nullopt, "relative/data", homePath, home.path() + "/.local/share/Vermilux"},
        {std::nullopt, std::nullopt, std::nullopt, QDir::tempPath() + "/Vermilux"},
        {std::nullopt, std::nullopt, "/no/such/home", QDir::tempPath() + "/Vermilux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Lives for one pass of the loop, so the real environment is back before the next row sets
        // its own.
        EnvironmentGuard guard;
        guard.set("APPDATA", c.appData);
        guard.set("XDG_DATA_HOME", c.xdg);
        guard.set("HOME", c.home);
        EXPECT_EQ(_appDir(), c.expected);
        EXPECT_EQ(_dbPath(), c.expected + "/vermilux.db");
        EXPECT_EQ(_settingsPath(), c.expected + "/settings.json");
    }
}

}  // namespace
}  // namespace vx::app
