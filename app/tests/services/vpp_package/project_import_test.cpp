// A whole project recreated from a package through the real core on a
// temporary database: mockups under new ids with their references moved, a
// failed step undone, and a crashed import removed at the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/vermilux_core.h"
#include "services/vpp_package/project_io.h"
#include "support/test_support.h"
#include "vpp_fixture.h"

namespace vx::app {
namespace {

using testing::codesOf;
using testing::shippedSchemas;

class ProjectImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        core = VermiluxCore::loadFrom(testing::realCorePath());
        core->open(database());
    }
    void TearDown() override {
        if (core) core->close();
    }
    QString database() const { return folder.filePath(QStringLiteral("vermilux.db")); }
    // The import of `bytes` in a child killed when it reaches `step`; the
    // core is open again on the database it left.
    void importKilledAt(const char* step, const QByteArray& bytes) {
        static const char* killedAt = nullptr;
        killedAt = step;
        core->close();
        EXPECT_EXIT(
            {
                VppProjectIo::setStepHook([](const char* at) {
                    if (std::strcmp(at, killedAt) == 0) ::raise(SIGKILL);
                });
                core->open(database());
                VppProjectIo::importBytes(*core, bytes, shippedSchemas());
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        core->open(database());
    }
    // The lock files of imports, beside the database.
    QStringList importLocks() const {
        return QDir(folder.path())
            .entryList({QStringLiteral("vermilux.db-imports.json-*.lock")}, QDir::Files);
    }

    // The fixture design with two mockups whose documents still name the
    // prompt project they came from.
    static QByteArray package(int mockupCount = 2) {
        // A design the core's evaluation finds no fault in.
        QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/vpp_clean_design.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        Json design = Json::parse(file.readAll().toStdString());
        for (int i = 3; i <= mockupCount; ++i)
            design["mockups"].push_back(
                {{"mockup_id", QStringLiteral("m-%1").arg(i).toStdString()}, {"name", "Extra"}});
        Json documents = Json::object();
        for (int i = 1; i <= mockupCount; ++i) {
            const QString id = QStringLiteral("m-%1").arg(i);
            MockupDoc doc(id);
            doc.setPromptProjectId(QStringLiteral("pp-old"));
            documents[id.toStdString()] = {{"document", doc.toJson()}, {"resolved", Json::object()}};
        }
        VppBuildOptions options;
        options.includeProjectDocument = true;
        options.mockupDocuments = documents;
        options.description = QStringLiteral("Importada");
        const VppBuild build = Vpp::build(design, QStringLiteral("tienda"), QStringLiteral("Tienda"),
                                          QStringLiteral("web-app"), options);
        return Vpp::exportZip(build.files);
    }

    QTemporaryDir folder;
    std::unique_ptr<VermiluxCore> core;
};

TEST_F(ProjectImport, MockupsComeBackUnderNewIdsWithTheirLinks) {
    const VppProjectImport result = VppProjectIo::importBytes(*core, package(), shippedSchemas());
    ASSERT_FALSE(result.report.has_value()) << [&] {
        QStringList lines;
        for (const VppFinding& f : result.report->errors())
            lines << f.toString();
        return lines.join(QLatin1Char('\n')).toStdString();
    }();
    ASSERT_TRUE(result.projectId.has_value());
    EXPECT_EQ(result.mockups, 2);

    const QList<PromptProjectSummary> prompts = core->listPromptProjects(*result.projectId);
    ASSERT_EQ(prompts.size(), 1);
    const PromptProject prompt = core->getPromptProject(prompts.first().id);
    const Json& document = prompt.document;
    const QList<MockupSummary> mockups = core->listMockups(*result.projectId);
    ASSERT_EQ(mockups.size(), 2);
    QStringList newIds;
    for (const MockupSummary& m : mockups) {
        newIds << m.id;
        EXPECT_EQ(core->getMockup(m.id).document.promptProjectId(), prompt.id);
    }
    QStringList referenced;
    for (const Json& m : document["mockups"])
        referenced << QString::fromStdString(m["mockup_id"].get<std::string>());
    std::sort(newIds.begin(), newIds.end());
    std::sort(referenced.begin(), referenced.end());
    EXPECT_EQ(referenced, newIds);
    // The link to the first mockup follows it to its new id.
    const Json& links = document["requirements"][0]["links"];
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], "component:c-1");
    const QString linked = QString::fromStdString(links[1].get<std::string>());
    ASSERT_TRUE(linked.startsWith(QStringLiteral("mockup:")));
    EXPECT_EQ(core->getMockup(linked.mid(7)).document.name, QStringLiteral("m-1"));

    // The project is made as it stays: one entry in its history.
    const QList<HistoryEntry> history = core->listHistory(*result.projectId);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().action, QStringLiteral("project.create"));
    EXPECT_EQ(history.first().summary, QStringLiteral("Project \"Tienda\" created"));
    EXPECT_EQ(core->getProject(*result.projectId).project.path, QString());
}

TEST_F(ProjectImport, AFailedStepLeavesNothing) {
    // The store itself refuses the prompt project, after the project and both
    // mockups were written.
    QProcess sqlite;
    sqlite.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys\n"
                                 "c = sqlite3.connect(sys.argv[1])\n"
                                 "c.execute(\"CREATE TRIGGER refuse BEFORE INSERT ON prompt_projects "
                                 "BEGIN SELECT RAISE(ABORT, 'bloqueado'); END\")\n"
                                 "c.commit()\n"),
                  database()});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();

    const int before = core->listProjects().size();
    const VppProjectImport result = VppProjectIo::importBytes(*core, package(), shippedSchemas());
    ASSERT_TRUE(result.report.has_value());
    EXPECT_FALSE(result.projectId.has_value());
    EXPECT_EQ(result.mockups, 0);
    EXPECT_EQ(result.report->findings.last().code, QStringLiteral("import.failed"));
    EXPECT_TRUE(result.report->findings.last().message.startsWith(
        QStringLiteral("No se pudo recrear el proyecto: ")));
    EXPECT_EQ(core->listProjects().size(), before);
    EXPECT_TRUE(core->listMockups(QString()).isEmpty());
}

TEST_F(ProjectImport, ACrashedImportIsRemovedAtTheNextStart) {
    // What a crash in the middle of an import leaves: a project with a mockup,
    // still listed beside the database under a process that is gone.
    const QString crashed = core->createProject(QStringLiteral("Medio"), QString()).id;
    core->createMockup(MockupDoc(QStringLiteral("m")), crashed);
    const QString running = core->createProject(QStringLiteral("En curso"), QString()).id;
    const QString kept = core->createProject(QStringLiteral("Mío"), QString()).id;
    const QString journal = database() + QStringLiteral("-imports.json");
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(
            Json::array({{{"project_id", crashed.toStdString()}, {"pid", 2147483646}},
                         {{"project_id", running.toStdString()}, {"pid", qint64(getppid())}},
                         {{"project_id", "gone-already"}, {"pid", 2147483646}}})
                .dump()));
    }
    EXPECT_EQ(VppProjectIo::removeUnfinished(*core), 1);
    QStringList ids;
    for (const Project& p : core->listProjects())
        ids << p.id;
    EXPECT_FALSE(ids.contains(crashed));
    EXPECT_TRUE(ids.contains(running));
    EXPECT_TRUE(ids.contains(kept));
    EXPECT_TRUE(core->listMockups(crashed).isEmpty());
    // Only the import of the process still running stays listed.
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json left = Json::parse(file.readAll().toStdString());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["project_id"], running.toStdString());

    // A finished import leaves nothing listed.
    file.close();
    ASSERT_TRUE(QFile::remove(journal));
    const VppProjectImport result = VppProjectIo::importBytes(*core, package(), shippedSchemas());
    ASSERT_TRUE(result.projectId.has_value());
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(VppProjectIo::removeUnfinished(*core), 0);
}

TEST_F(ProjectImport, ImportsAreJudgedByTheLockTheyHold) {
    // The pid of a process that is alive and has nothing to do with the
    // import names the same process as a recycled one would.
    const qint64 unrelated = qint64(getppid());
    const QString journal = database() + QStringLiteral("-imports.json");
    const auto lockName = [](const char* id) {
        return std::string("vermilux.db-imports.json-") + id + ".lock";
    };
    const auto lockPath = [&](const char* id) {
        return folder.filePath(QString::fromStdString(lockName(id)));
    };
    struct Case {
        const char* id;
        Json lock;  // null: none named
        bool lockFile;
        bool holdLock;
        bool kept;
    } cases[] = {
        {"free-lock", lockName("a"), true, false, false},  // the importer crashed, its pid now another's
        {"no-lock-file", lockName("b"), false, false, false},
        {"held-lock", lockName("c"), true, true, true},  // still importing, whatever its pid
        {"no-lock-name", nullptr, false, false, true},   // an older entry: judged by its pid
        {"odd-lock-name", "../elsewhere.lock", false, false, true},
    };
    Json entries = Json::array();
    QStringList ids;
    std::vector<int> held;
    for (const Case& c : cases) {
        const QString id = core->createProject(QString::fromUtf8(c.id), QString()).id;
        ids << id;
        Json item = {{"project_id", id.toStdString()}, {"pid", c.holdLock ? 2147483646 : unrelated}};
        if (!c.lock.is_null()) item["lock"] = c.lock;
        entries.push_back(item);
        if (!c.lockFile) continue;
        const QString path = folder.filePath(QString::fromStdString(c.lock.get<std::string>()));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // Another open file description: its lock stands against this process's own tries.
        if (c.holdLock) {
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        }
        held.push_back(fd);
    }
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(entries.dump()));
    }
    EXPECT_EQ(VppProjectIo::removeUnfinished(*core), 2);
    QStringList left;
    for (const Project& p : core->listProjects())
        left << p.id;
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json listed = Json::parse(file.readAll().toStdString());
    std::vector<std::string> listedIds;
    for (const Json& item : listed)
        listedIds.push_back(item["project_id"].get<std::string>());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(left.contains(ids[qsizetype(i)]), cases[i].kept);
        EXPECT_EQ(std::count(listedIds.begin(), listedIds.end(), ids[qsizetype(i)].toStdString()),
                  cases[i].kept ? 1 : 0);
    }
    // The lock files of the imports removed go with them.
    EXPECT_FALSE(QFileInfo::exists(lockPath("a")));
    EXPECT_TRUE(QFileInfo::exists(lockPath("c")));
    for (const int fd : held)
        ::close(fd);

    // Released, the lock says the importer is gone.
    EXPECT_EQ(VppProjectIo::removeUnfinished(*core), 1);
    EXPECT_FALSE(QFileInfo::exists(lockPath("c")));
}

// The import process killed at each step after which a crash leaves
// something else: at the next start nothing it listed is left, and nothing
// stays listed. Killed between making the project and listing its id, it
// leaves an empty project that nothing tells apart from one made elsewhere:
// that one stays.
TEST_F(ProjectImport, AnImportKilledAtAnyStepIsRemovedAtTheNextStart) {
    // Forked without a new exec, so the child keeps this fixture's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        const char* step;
        int made;
        int removed;
    } steps[] = {{"listed", 0, 0}, {"created", 1, 0}, {"recorded", 1, 1}};
    const QString journal = database() + QStringLiteral("-imports.json");
    const QByteArray bytes = package();
    for (const auto& [step, made, removed] : steps) {
        SCOPED_TRACE(step);
        importKilledAt(step, bytes);
        EXPECT_EQ(core->listProjects().size(), made);
        EXPECT_TRUE(QFileInfo::exists(journal));
        // The user's alone from its first write.
        EXPECT_EQ(QFileInfo(journal).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(importLocks().size(), 1);

        EXPECT_EQ(VppProjectIo::removeUnfinished(*core), removed);
        EXPECT_EQ(core->listProjects().size(), made - removed);
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_TRUE(importLocks().isEmpty());
        for (const Project& project : core->listProjects())
            core->deleteProject(project.id);
    }

    // A finished import leaves no path on its project.
    const VppProjectImport result = VppProjectIo::importBytes(*core, bytes, shippedSchemas());
    ASSERT_TRUE(result.projectId.has_value());
    EXPECT_TRUE(importLocks().isEmpty());
    const QList<Project> projects = core->listProjects();
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects.first().path, QString());
    EXPECT_EQ(projects.first().description, QStringLiteral("Importada"));
}

// An entry without a project id names no project: the empty project of the
// same name and description that another window made in the same minute
// stays, whether the import died before making its own or just after. Only
// an entry of an older version whose mark a project carries as its path
// names that project.
TEST_F(ProjectImport, AnImportKilledBeforeItsIdIsListedRemovesNothing) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString journal = database() + QStringLiteral("-imports.json");
    const QByteArray bytes = package();
    for (const char* step : {"listed", "created"}) {
        SCOPED_TRACE(step);
        importKilledAt(step, bytes);
        // Another window's own project, empty as the import's would be.
        core->createProject(QStringLiteral("Tienda"), QStringLiteral("Importada"));
        QStringList before;
        for (const Project& project : core->listProjects())
            before << project.id;

        EXPECT_EQ(VppProjectIo::removeUnfinished(*core), 0);
        QStringList left;
        for (const Project& project : core->listProjects())
            left << project.id;
        EXPECT_EQ(left, before);
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_TRUE(importLocks().isEmpty());
        for (const QString& id : left)
            core->deleteProject(id);
    }

    const QString mark = QStringLiteral("vermilux-import:5d0c1e64-93a4-4f0c-9d8e-2f7c4c1b2a77");
    const QString marked = core->createProject(QStringLiteral("Tienda"), QString(), mark).id;
    const QString twin = core->createProject(QStringLiteral("Tienda"), QString()).id;
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(
            Json::array({{{"mark", mark.toStdString()}, {"pid", 2147483646}}}).dump()));
    }
    EXPECT_EQ(VppProjectIo::removeUnfinished(*core), 1);
    const QList<Project> left = core->listProjects();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().id, twin);
    EXPECT_NE(marked, twin);
}

TEST_F(ProjectImport, APackageOfTooManyMockupsWritesNothing) {
    const int before = core->listProjects().size();
    const VppProjectImport result =
        VppProjectIo::importBytes(*core, package(int(VppProjectIo::kMaxMockups) + 1), shippedSchemas());
    ASSERT_TRUE(result.report.has_value());
    EXPECT_FALSE(result.projectId.has_value());
    EXPECT_EQ(result.report->findings.last().code, QStringLiteral("import.failed"));
    EXPECT_EQ(result.report->findings.last().message,
              QStringLiteral("No se pudo recrear el proyecto: el paquete trae 1001 mockups (máximo 1000)"));
    EXPECT_EQ(core->listProjects().size(), before);
    EXPECT_TRUE(core->listMockups(QString()).isEmpty());
}

TEST_F(ProjectImport, RefusedPackagesWriteNothing) {
    const VppBuild bare =
        Vpp::build(Json::object(), QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("cli"));
    const VppProjectImport noProject =
        VppProjectIo::importBytes(*core, Vpp::exportZip(bare.files), shippedSchemas());
    ASSERT_TRUE(noProject.report.has_value());
    EXPECT_TRUE(codesOf(*noProject.report).contains(QStringLiteral("project.missing")));
    const int count = core->listProjects().size();

    // One changed byte of the project file: refused before anything is written.
    VppBuildOptions options;
    options.includeProjectDocument = true;
    VppBuild build = Vpp::build(testing::vppDesign(), QStringLiteral("t"), QStringLiteral("T"),
                                QStringLiteral("cli"), options);
    QString project = *build.files.find(QStringLiteral("vermilux/project.json"));
    project.replace(QStringLiteral("Tienda"), QStringLiteral("Tiendo"));
    build.files.set(QStringLiteral("vermilux/project.json"), project);
    const VppProjectImport tampered =
        VppProjectIo::importBytes(*core, Vpp::exportZip(build.files), shippedSchemas());
    ASSERT_TRUE(tampered.report.has_value());
    EXPECT_TRUE(codesOf(*tampered.report).contains(QStringLiteral("artifact.hash_mismatch")));
    EXPECT_EQ(core->listProjects().size(), count);

    EXPECT_EQ(codesOf(*VppProjectIo::importBytes(*core, QByteArray("nada"), shippedSchemas()).report),
              QStringList{QStringLiteral("zip.unreadable")});
}

TEST(VppRemapTest, OldMockupIdsFollowTheNewOnes) {
    const Json document = Json::parse(R"({"mockups": [{"mockup_id": "A", "name": "a"}, {"mockup_id": "Z"}],
        "requirements": [{"id": "A", "links": ["mockup:A", "mockup:Z", "A", "entity:A"]}], "n": "mockup:A"})");
    const Json out = VppProjectIo::_remapDocument(document, {{QStringLiteral("A"), QStringLiteral("B")}});
    EXPECT_EQ(out, Json::parse(R"({"mockups": [{"mockup_id": "B", "name": "a"}, {"mockup_id": "Z"}],
        "requirements": [{"id": "B", "links": ["mockup:B", "mockup:Z", "A", "entity:A"]}], "n": "mockup:B"})"));
    EXPECT_EQ(VppProjectIo::_remapDocument(document, {}), document);
}

}  // namespace
}  // namespace vx::app
