// A whole project recreated from a package through the real core on a
// temporary database: mockups under new ids with their references moved, and
// a failed step undone.
#include <gtest/gtest.h>

#include <QFile>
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

    // The fixture design with two mockups whose documents still name the
    // prompt project they came from.
    static QByteArray package() {
        // A design the core's evaluation finds no fault in.
        QFile file(QStringLiteral(VX_APP_FIXTURES_DIR "/vpp_clean_design.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        const Json design = Json::parse(file.readAll().toStdString());
        Json documents = Json::object();
        for (const char* id : {"m-1", "m-2"}) {
            MockupDoc doc(QString::fromLatin1(id));
            doc.setPromptProjectId(QStringLiteral("pp-old"));
            documents[id] = {{"document", doc.toJson()}, {"resolved", Json::object()}};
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
