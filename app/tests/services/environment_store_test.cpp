// The saved connections: what the settings file keeps through every change,
// the db password kept out of it, and each kind's real test against fake
// programs and a loopback server.
#include "services/environment_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "services/child_run.h"
#include "services/secret_store_memory.h"
#include "support/fake_programs.h"

namespace vx::app {
namespace {

using testing::FakePrograms;

// Upper bound in milliseconds for waits on an asynchronous answer. It is reached only when a test
// is failing.
constexpr int kWait = 20'000;

// Gives each test its own settings file in a temporary folder and a fresh in-memory secret store,
// so neither real settings nor a real keychain are touched.
class Environments : public ::testing::Test {
protected:
    void SetUp() override {
        auto store = std::make_unique<MemorySecretStore>();
        // Ownership moves to the installed store on the next line, so the plain pointer is taken
        // first. The tests use it to look at the entries and to make the store refuse.
        secrets = store.get();
        installSecretStore(std::move(store));
        path = dir.filePath("settings.json");
        ChildLimits limits;
        // Short limits keep the connection tests quick, above all the one against a server that
        // stays silent.
        limits.dbTestMillis = 400;
        limits.sshTestMillis = 3000;
        setChildLimits(limits);
    }
    // The limits are set through a free function and would otherwise carry over into tests that
    // run later in the same process.
    void TearDown() override { setChildLimits({}); }

    // Replaces the whole file, since WriteOnly truncates it. Call it before
    // EnvironmentStore::load, which takes its state from the file.
    void put(const QByteArray& text) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    QByteArray file() const {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    Json fileJson() const { return Json::parse(file().toStdString()); }

    struct Outcome {
        EnvironmentConnection tested;
        bool passed = false;
        QString message;
    };
    // Runs one connection test to its end and returns what the callback got. The store and the
    // outcome are locals that the pending work refers to, so the function waits here before it
    // lets them go. On a timeout the expectation fails and a default, not passed Outcome comes
    // back.
    Outcome test(const EnvironmentConnection& connection) {
        EnvironmentStore store(path, Json::array());
        std::optional<Outcome> outcome;
        store.test(connection, &owner,
                   [&](const EnvironmentConnection& c, bool passed, const QString& message) {
                       outcome = {c, passed, message};
                   });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWait));
        return outcome.value_or(Outcome{});
    }

    QTemporaryDir dir;
    QString path;
    MemorySecretStore* secrets = nullptr;
    QObject owner;
};

// The smallest usable connection: id, type and name. Fields a test does not set keep their
// defaults, which is what the tests of default user, host and port rely on.
EnvironmentConnection make(const char* tipo, const char* id = "env-1") {
    EnvironmentConnection c;
    c.id = id;
    c.tipo = tipo;
    c.nombre = "n";
    return c;
}

TEST_F(Environments, OtherKeysAndUnreadableMembersSurviveEveryChange) {
    put(R"({"locale":"es","ai":{"provider":"x"},"entornos":[{"id":"a","tipo":"exe"},{"id":5},{"id":"b","puerto":22.7}]})");
    auto store = EnvironmentStore::load(path);
    // Of the three members only "a" and "b" load, because the id 5 is a number and not text.
    // Indexes in connections() therefore differ from those in the file.
    ASSERT_EQ(store->connections().size(), 2);
    // A fractional port is cut, not rounded: 22.7 becomes 22.
    EXPECT_EQ(store->connections()[1].puerto, 22);

    // Three changes in a row, each of which rewrites the file: "c" is appended, "a" gets its test
    // result, and "b" goes. That leaves "a", the unreadable member and "c".
    store->upsert(make("vps", "c"));
    store->registrarPrueba(store->connections()[0], true, "ok");
    store->remove("b");
    const Json saved = fileJson();
    EXPECT_EQ(saved["locale"], "es");
    EXPECT_EQ(saved["ai"], Json::parse(R"({"provider":"x"})"));
    ASSERT_EQ(saved["entornos"].size(), 3u);
    EXPECT_EQ(saved["entornos"][0]["id"], "a");
    EXPECT_EQ(saved["entornos"][0]["verificado"], true);
    EXPECT_EQ(saved["entornos"][1], Json::parse(R"({"id":5})"));  // kept in its place
    EXPECT_EQ(saved["entornos"][2]["id"], "c");

    // A result that arrives after its connection was removed is dropped.
    store->remove("c");
    // Had the late result been stored, "c" would be back and the count would be 3. The two left
    // are "a" and the unreadable member.
    store->registrarPrueba(make("vps", "c"), true, "late");
    EXPECT_EQ(fileJson()["entornos"].size(), 2u);
}

// Text that cannot be parsed may still hold the user's data, so loading gives an empty list and
// later changes must not write over it.
TEST_F(Environments, FileThatIsNotJsonStaysUntouched) {
    put("{not json");
    auto store = EnvironmentStore::load(path);
    EXPECT_TRUE(store->connections().isEmpty());
    store->upsert(make("exe"));
    store->remove("env-1");
    EXPECT_EQ(file(), QByteArray("{not json"));
}

TEST_F(Environments, DbPasswordLivesOnlyInTheCredentialStore) {
    auto store = EnvironmentStore::load(path);
    std::optional<bool> saved;
    // The password goes in as a separate argument and the answer comes later, through the
    // callback, once the secret store has replied.
    store->add(make("db", "env-7"), "s3cret-pw", &owner, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, kWait));
    EXPECT_TRUE(*saved);
    // The entry's key is "entornos/" plus the connection id. The settings file holds only the
    // reference, that key behind "keychain:".
    EXPECT_EQ(secrets->entries().value("entornos/env-7"), QStringLiteral("s3cret-pw"));
    EXPECT_FALSE(file().contains("s3cret-pw"));
    EXPECT_EQ(store->connections()[0].secreto, QStringLiteral("keychain:entornos/env-7"));

    store->remove("env-7");
    // The entry is erased asynchronously after remove() returns, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !secrets->entries().contains("entornos/env-7"); }, kWait));

    // A refusal saves nothing.
    secrets->setRefusing(true);
    // Without the reset the wait below would end at once on the first add's answer.
    saved.reset();
    store->add(make("db", "env-8"), "other-pw", &owner, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, kWait));
    EXPECT_FALSE(*saved);
    // The connection is dropped along with its password, so no entry is left pointing at a secret
    // that was never stored.
    EXPECT_TRUE(store->connections().isEmpty());
    EXPECT_FALSE(file().contains("other-pw"));
}

TEST_F(Environments, OldClearPasswordMovesToTheCredentialStore) {
    put(R"({"entornos":[{"id":"d","tipo":"db","secreto":"old-clear"},{"id":"v","tipo":"vps","secreto":"/k"}]})");
    auto store = EnvironmentStore::load(path);
    // Loading alone starts the move, with no call to save. The file is rewritten once the secret
    // store has taken the password, so the test waits for the clear text to disappear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !file().contains("old-clear"); }, kWait));
    EXPECT_EQ(secrets->entries().value("entornos/d"), QStringLiteral("old-clear"));
    EXPECT_EQ(fileJson()["entornos"][0]["secreto"], "keychain:entornos/d");
    EXPECT_EQ(fileJson()["entornos"][1]["secreto"], "/k");  // a key path is no secret
}

TEST_F(Environments, ReadingAndDisplay) {
    EXPECT_EQ(portFromText(" 22 "), 22);
    // The whole text must be a number once blanks around it are trimmed. Anything else gives 0,
    // which stands for "no port set".
    EXPECT_EQ(portFromText("22a"), 0);
    EXPECT_EQ(portFromText(""), 0);
    EnvironmentConnection db = make("db");
    db.usuario = "u";
    db.host = "h";
    db.basedatos = "shop";
    // An unset port is shown as a dash, not as 0.
    EXPECT_EQ(db.destino(), QStringLiteral("u@h:—/shop"));
    // With no port set the default depends on the database name: 3306, the MySQL port, unless the
    // name points to PostgreSQL, whose port is 5432. A port that is set wins over both, as 3307
    // does below.
    EXPECT_EQ(databasePort(db), 3306);
    db.basedatos = "PostgreSQL_main";
    EXPECT_EQ(databasePort(db), 5432);
    db.basedatos = "shop";
    db.puerto = 3307;
    EXPECT_EQ(databasePort(db), 3307);
    EXPECT_EQ(db.destino(), QStringLiteral("u@h:3307/shop"));
    // Compares the JSON forms, so a field lost or changed on the way through fromJson shows up
    // here.
    const auto read = EnvironmentConnection::fromJson(db.toJson());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toJson(), db.toJson());
    // One wrong field is enough to refuse the member: an id that is absent or a number, a port
    // given as text, a flag given as a number, a null host.
    for (const char* bad : {R"({"tipo":"db"})", R"({"id":1})", R"({"id":"a","puerto":"22"})",
                            R"({"id":"a","verificado":1})", R"({"id":"a","host":null})"})
        EXPECT_FALSE(EnvironmentConnection::fromJson(Json::parse(bad))) << bad;
}

// What the program prints decides more than its exit code: printed text passes even with exit code
// 1, while silence with code 2 fails and the code becomes the message.
TEST_F(Environments, ExecutableTest) {
    FakePrograms fakes;
    struct Case {
        const char* name;
        QByteArray body;
        bool passed;
        QString message;
        QString version;
    };
    // A line of 120 characters is still shown as the message, but it is too long to be kept as a
    // version.
    const QByteArray longLine(120, 'v');
    const Case cases[] = {
        {"version and 1", "echo 'tool 1.2.3'; exit 1", true, "tool 1.2.3", "tool 1.2.3"},
        {"silent 2", "exit 2", false, "salida 2", ""},
        {"error output only", "echo 'v 9' >&2; exit 0", true, "v 9", "v 9"},
        {"long line", "echo " + longLine, true, QString::fromLatin1(longLine), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentConnection exe = make("exe");
        exe.exe = fakes.add("tool", c.body);
        const Outcome outcome = test(exe);
        EXPECT_EQ(outcome.passed, c.passed);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.tested.version, c.version);
        // The moment of the test is recorded for failures as well as passes.
        EXPECT_FALSE(outcome.tested.ultimaPrueba.isEmpty());
        EXPECT_EQ(fakes.arguments("tool"), QStringList{"--version"});
    }
    EnvironmentConnection silent = make("exe");
    silent.exe = fakes.add("quiet", "exit 0");
    // With exit code 0 and no output there is nothing to quote, so the message falls back to the
    // program's path.
    EXPECT_EQ(test(silent).message, silent.exe);
    silent.exe = fakes.filePath("absent");
    EXPECT_EQ(test(silent).message, QStringLiteral("no se pudo ejecutar: ") + silent.exe);
    EXPECT_EQ(test(make("zzz")).message, QStringLiteral("tipo desconocido"));
}

TEST_F(Environments, SshTestArgumentsAndRefusals) {
    FakePrograms fakes;
    fakes.add("ssh", "echo vermilux-ok");
    EnvironmentConnection vps = make("vps");
    vps.host = "127.0.0.1";
    Outcome outcome = test(vps);
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.message, QStringLiteral("ssh operativo"));
    // An empty user becomes root, and with no key or port set neither -i nor -p is passed.
    // BatchMode keeps ssh from stopping at a password prompt, and "--" ends the options so the
    // destination cannot be read as one.
    EXPECT_EQ(fakes.arguments("ssh"), (QStringList{"-o", "BatchMode=yes", "-o", "ConnectTimeout=8", "--",
                                                   "root@127.0.0.1", "echo vermilux-ok"}));

    vps.usuario = "u";
    vps.host = "h";
    vps.secreto = "/k";
    vps.puerto = 2222;
    test(vps);
    EXPECT_EQ(fakes.arguments("ssh"), (QStringList{"-o", "BatchMode=yes", "-o", "ConnectTimeout=8", "-i",
                                                   "/k", "-p", "2222", "--", "u@h", "echo vermilux-ok"}));

    // Exit code 0 is not enough: the remote echo has to come back. Here the output is "hi", so the
    // test fails and the error output supplies the message.
    fakes.add("ssh", "echo 'Permission denied' >&2; echo hi; exit 0");
    outcome = test(vps);
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.message, QStringLiteral("Permission denied"));

    struct Refused {
        const char* user;
        const char* host;
        qint64 port;
        const char* message;
    };
    // A user or host starting with '-' could be read by ssh as an option, so it is refused along
    // with an empty host, a host with a blank, and ports outside the valid range.
    const Refused refused[] = {
        {"-oProxyCommand=touch x", "h", 0, "usuario o host no válido"},
        {"u", "", 0, "usuario o host no válido"},
        {"u", "-oProxyCommand=x", 0, "usuario o host no válido"},
        {"u", "h o", 0, "usuario o host no válido"},
        {"u", "h", 70000, "puerto no válido: 70000"},
        {"u", "h", -1, "puerto no válido: -1"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.message);
        // Removes the record of earlier calls, so the last check shows that ssh was not started
        // for this case.
        QFile::remove(fakes.filePath("ssh.args"));
        vps.usuario = r.user;
        vps.host = r.host;
        vps.puerto = r.port;
        outcome = test(vps);
        EXPECT_FALSE(outcome.passed);
        EXPECT_EQ(outcome.message, QString::fromUtf8(r.message));
        EXPECT_FALSE(fakes.ran("ssh"));
    }
}

TEST_F(Environments, DatabaseTestOnALoopbackServer) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The handler below captures this by reference, so assigning a new value changes what the next
    // connection receives. An empty greeting means the server accepts and stays silent.
    QByteArray greeting;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        if (!greeting.isEmpty()) socket->write(greeting);
    });
    EnvironmentConnection db = make("db");
    db.puerto = server.serverPort();  // the empty host is 127.0.0.1

    // 100 bytes are sent and only the first 64 count: the 0x0a is dropped as unprintable, which
    // leaves 63 letters.
    greeting = QByteArray("\x0a") + QByteArray(99, 'a');
    Outcome outcome = test(db);
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.message, QString(63, QLatin1Char('a')));  // 64 bytes, the first unprintable

    greeting.clear();
    // A server that sends nothing still passes, since the open port is itself the proof, and a
    // fixed text takes the greeting's place.
    outcome = test(db);
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.message, QStringLiteral("puerto abierto"));

    server.close();
    outcome = test(db);
    EXPECT_FALSE(outcome.passed);
    // The wording of a refused connection is not fixed here, so only its presence is checked.
    EXPECT_FALSE(outcome.message.isEmpty());

    // 65535 is the highest TCP port, so this is the first value past the range.
    db.puerto = 65536;
    EXPECT_EQ(test(db).message, QStringLiteral("puerto no válido: 65536"));
}

}  // namespace
}  // namespace vx::app
