// The core client against the real core library on a temporary database.
// Cases whose ops the core does not answer yet skip until it does.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/vermilux_core.h"
#include "support/test_support.h"

namespace vx::app {
namespace {

using testing::realCorePath;

// GoogleTest makes a new fixture object for each test, so each one starts on its own empty
// database and may count rows or expect the first seed without regard to the others.
class RealCore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(realCorePath());
        core->open(folder.filePath(QStringLiteral("vermilux.db")));
    }
    void TearDown() override {
        // TearDown also runs when SetUp stops early, and then there may be no client. A test may
        // also have closed it already, which makes this close a no-op.
        if (core) core->close();
    }

    // A small valid document: an application holding one screen.
    static Json document(const QString& name) {
        // The screen is the child of the application and the flow connection joins the two, so
        // each id used is also defined. The Blueprints test relies on this order: the screen is
        // node 1 and the connection is number 0.
        Blueprint b;
        b.name = name;
        b.nodes = {
            BlueprintNode(QStringLiteral("n-app"), NodeKind::application, QStringLiteral("App"), std::nullopt,
                          {0, 0}),
            BlueprintNode(QStringLiteral("n-home"), NodeKind::screen, QStringLiteral("Inicio"),
                          QStringLiteral("n-app"), {120, 40}),
        };
        b.connections = {BlueprintConnection(QStringLiteral("c-1"), QStringLiteral("n-app"),
                                             QStringLiteral("n-home"), ConnectionKind::flow)};
        return b.documentPayload();
    }

    // Declared before the client, so destroyed after it: the connection is gone before the folder
    // with its database is removed.
    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
};

TEST_F(RealCore, OpenCallClose) {
    const CoreInfo info = core->coreInfo();
    EXPECT_EQ(info.abiVersion, 1);
    EXPECT_EQ(info.coreVersion, QStringLiteral("0.1.0"));

    const QList<AgentRole> roles = core->agentRoles();
    ASSERT_EQ(roles.size(), 3);
    for (const AgentRole& role : roles)
        EXPECT_FALSE(role.id.isEmpty());

    // An unknown project id is not an error for the history; the other tests use this call as a
    // harmless read.
    EXPECT_NO_THROW(core->listHistory(QStringLiteral("no-such-project")));

    core->close();
    EXPECT_FALSE(core->isOpen());
    EXPECT_THROW(core->coreInfo(), StateError);

    core->open(folder.filePath(QStringLiteral("vermilux.db")));  // opens again after closing
    EXPECT_EQ(core->coreInfo().abiVersion, 1);
}

// A connection let go without a close (a worker's, ended by an exception or
// simply dropped) is closed with it: once the last one goes, the database
// is checkpointed and its journal files are gone.
TEST_F(RealCore, AConnectionLetGoIsClosedWithIt) {
    const QString database = folder.filePath(QStringLiteral("vermilux.db"));
    {
        // A second connection to the same database, made from where the first one is open. The
        // read makes it do some work before it is dropped at the end of the block without a close.
        const std::unique_ptr<VermiluxCore> worker = VermiluxCore::connectTo(core->place());
        EXPECT_NO_THROW(worker->listHistory(QStringLiteral("no-such-project")));
    }
    // The first connection is still open, so the write-ahead log must still be there.
    EXPECT_TRUE(QFile::exists(database + QStringLiteral("-wal")));
    // SQLite removes the journal files when the last connection closes. If the worker's connection
    // had outlived its object, this close would not be the last one and the files would remain, so
    // their absence proves the point.
    core->close();
    EXPECT_TRUE(QFile::exists(database));
    for (const char* journal : {"-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(database + QLatin1String(journal))) << journal;
}

// SetUp has already opened a good database. The failed open must not leave the client on it:
// afterwards the client is closed and calls raise the state error.
TEST_F(RealCore, FailedOpenLeavesTheClientClosed) {
    try {
        // A regular file where a folder should be: no database can be made there.
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        core->open(folder.filePath(QStringLiteral("blocker/vermilux.db")));
        FAIL() << "opened";
    } catch (const CoreException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("open_failed"));
        EXPECT_FALSE(error.message().isEmpty());
    }
    EXPECT_FALSE(core->isOpen());
    EXPECT_THROW(core->coreInfo(), StateError);
}

TEST_F(RealCore, UnknownOpIsACoreException) {
    try {
        core->call(QStringLiteral("no.such_op"));
        FAIL() << "answered";
    } catch (const CoreException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("unknown_op"));
        EXPECT_EQ(error.message(), QStringLiteral("Unknown operation: no.such_op"));
    }
}

TEST_F(RealCore, Projects) {
    Project created;
    created =
        core->createProject(QStringLiteral("Tienda"), QStringLiteral("Vende"), QStringLiteral("/tmp/tienda"));
    EXPECT_EQ(created.name, QStringLiteral("Tienda"));
    EXPECT_EQ(created.path, QStringLiteral("/tmp/tienda"));

    QList<Project> projects;
    projects = core->listProjects();
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0].id, created.id);
    EXPECT_EQ(projects[0].createdAt, created.createdAt);

    Project renamed;
    // Only the name is passed. A field that is not given must keep its stored value, which the
    // path below confirms.
    renamed = core->updateProject(created.id, QStringLiteral("Tienda 2"));
    EXPECT_EQ(renamed.name, QStringLiteral("Tienda 2"));
    EXPECT_EQ(renamed.path, QStringLiteral("/tmp/tienda"));  // not sent, not changed

    ProjectDetail detail;
    detail = core->getProject(created.id);
    EXPECT_EQ(detail.project.name, QStringLiteral("Tienda 2"));
    EXPECT_TRUE(detail.blueprints.isEmpty());

    // Creating and renaming the project must have left entries in its history; their number is
    // left open.
    EXPECT_FALSE(core->listHistory(created.id).isEmpty());

    core->deleteProject(created.id);
    // The deletion is proved by asking again: the core must answer with its own "not_found" error,
    // not with an empty project.
    try {
        core->getProject(created.id);
        FAIL() << "still there";
    } catch (const CoreException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("not_found"));
    }
}

TEST_F(RealCore, Blueprints) {
    Project project;
    project = core->createProject(QStringLiteral("Tienda"), QString());
    Blueprint blueprint;
    // The document goes in as JSON and comes back as a typed blueprint, so the ids and the parent
    // link below have passed through the core both ways.
    blueprint = core->createBlueprint(project.id, QStringLiteral("Main"), QString(),
                                      document(QStringLiteral("Main")));
    ASSERT_EQ(blueprint.nodes.size(), 2);
    ASSERT_NE(blueprint.nodeById(QStringLiteral("n-home")), nullptr);
    EXPECT_EQ(blueprint.nodeById(QStringLiteral("n-home"))->parentId, QStringLiteral("n-app"));

    ValidationReport report;
    report = core->validate(blueprint.documentPayload());
    EXPECT_TRUE(report.errors.isEmpty());

    // Index 1 is the screen, and the size asserted above makes it valid. The change is local until
    // the document is saved.
    blueprint.nodes[1].name = QStringLiteral("Portada");
    Blueprint saved;
    saved = core->saveBlueprint(blueprint.id, blueprint.documentPayload(),
                                QStringLiteral("Renombrada la portada"));
    // A save raises the revision by exactly one. The name is then read through a new request, so
    // it comes from the core and not from the copy changed here.
    EXPECT_EQ(saved.revision, blueprint.revision + 1);
    EXPECT_EQ(core->getBlueprint(blueprint.id).nodeById(QStringLiteral("n-home"))->name,
              QStringLiteral("Portada"));

    // A connection to a node that does not exist is refused with its issues.
    Json broken = saved.documentPayload();
    // Starts from the document that was just accepted and changes one end of its connection, so
    // nothing else can be the cause of the refusal.
    broken["connections"][0]["target"] = "n-missing";
    try {
        core->saveBlueprint(blueprint.id, broken, QStringLiteral("roto"));
        FAIL() << "saved";
    } catch (const CoreException& error) {
        EXPECT_TRUE(error.isValidation()) << error.what();
        EXPECT_FALSE(error.issues().isEmpty());
    }

    Json file;
    // The export is fed back into the same project. The import must become a blueprint of its own
    // with a new id, not overwrite the one it came from, and must bring both nodes along.
    file = core->exportBlueprint(blueprint.id);
    Blueprint imported;
    imported = core->importBlueprint(project.id, file);
    EXPECT_NE(imported.id, blueprint.id);
    EXPECT_EQ(imported.nodes.size(), 2);
}

// The second call adds nothing and says so in `seeded`, but still returns the project and
// blueprint of the first, so a caller can use the result either way.
TEST_F(RealCore, DemoSeedRunsOnce) {
    DemoSeed first;
    first = core->demoSeed();
    EXPECT_TRUE(first.seeded);
    const DemoSeed second = core->demoSeed();
    EXPECT_FALSE(second.seeded);
    EXPECT_EQ(second.project.id, first.project.id);
    EXPECT_EQ(second.blueprint.id, first.blueprint.id);
}

// Takes one program round the whole way: text is parsed to JSON, read into a `Program`, rendered
// back to text, and then turned into JSON again for the simulation.
TEST_F(RealCore, Pseudocode) {
    Json parsed;

    parsed = core->parsePseudocode(QStringLiteral("PROCESO saludar()\n  FINALIZAR\nFIN PROCESO"));
    // This "ok" is a member of the returned data, separate from the envelope's "ok" that `call`
    // checks. A missing one reads as false and stops the test before the program is read.
    ASSERT_TRUE(parsed.value("ok", false)) << parsed.dump();
    const Program program = Program::fromJson(parsed["program"]);
    ASSERT_FALSE(program.statements.empty());
    EXPECT_EQ(program.statements[0].op, StatementOp::proceso);

    QString text;
    text = core->renderPseudocode(program, QStringLiteral("es"));
    EXPECT_TRUE(text.contains(QStringLiteral("PROCESO"))) << text.toStdString();

    Json simulated;

    simulated = core->simulatePseudocode(program.toJson(), Json::object(), Json::object(), 20000);
    // Only the presence of the steps is checked, not what they hold.
    EXPECT_TRUE(simulated.contains("steps")) << simulated.dump();
}

}  // namespace
}  // namespace vx::app
