// Building a package from a document and writing it as a ZIP: the empty
// document's files and pending list, the fixture's files and relations, the
// content hash, the archive as Python's zipfile reads it back, and the check
// of a clean package and of a tampered one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/vpp_package/vpp.h"
#include "vpp_fixture.h"

namespace vx::app {
namespace {

using testing::codesOf;
using testing::runPython;
using testing::shippedSchemas;
using testing::vppDesign;

// Given in UTC so the expected created_at text does not depend on the machine's time zone, and
// with 250 ms so the test shows that the fraction is kept.
const QDateTime kAt(QDate(2026, 5, 1), QTime(10, 30, 0, 250), Qt::UTC);

QStringList pathsOf(const VppBuild& build) {
    return build.files.paths();
}

// Linear search that returns the first artefact with this path, or nullptr when none has it. The
// pointer leads into build.manifest, so it holds only while that build lives and its manifest is
// left unchanged.
const Json* artifactAt(const VppBuild& build, const char* path) {
    for (const Json& a : build.manifest["artifacts"]) {
        if (a["path"] == path) return &a;
    }
    return nullptr;
}

TEST(VppBuildTest, EmptyDocument) {
    VppBuildOptions options;
    options.now = kAt;
    const VppBuild build = Vpp::build(Json::object(), QStringLiteral("p"), QStringLiteral("P"),
                                      QStringLiteral("web-app"), options);
    // Pending entries are artefact ids, not paths: 03-blueprint/components.json becomes
    // 03-blueprint-components-json, with slash and dot turned into dashes.
    EXPECT_EQ(build.incomplete, (QStringList{QStringLiteral("03-blueprint-components-json"),
                                             QStringLiteral("04-design-design-system-json"),
                                             QStringLiteral("05-agents-agent-roles-yaml"),
                                             QStringLiteral("06-implementation-folder-structure-json")}));
    EXPECT_EQ(build.manifest["incomplete"].size(), 4u);
    // The whole list is compared, so an extra file or a changed order fails too. None of the
    // pending files is written here, and manifest.json comes last, after the files its hash
    // covers.
    EXPECT_EQ(
        pathsOf(build),
        (QStringList{"01-intent/vision.md", "01-intent/objectives.md", "01-intent/scope.md",
                     "01-intent/stakeholders.md", "02-requirements/functional.yaml",
                     "02-requirements/acceptance-criteria.yaml", "03-blueprint/architecture.json",
                     "03-blueprint/workflows.json", "03-blueprint/data-model.json", "05-agents/AGENTS.md",
                     "05-agents/build-plan.md", "05-agents/tasks/t-00-cimientos.md",
                     "05-agents/tasks/t-99-entrega.md", "06-implementation/tech-stack.yaml",
                     "06-implementation/implementation-rules.md", "07-validation/test-plan.yaml",
                     "07-validation/quality-gates.yaml", "manifest.json"}));
    // With no requirements the file is still written, with an explicit empty list, so a reader
    // finds valid YAML rather than a missing file.
    EXPECT_EQ(*build.files.find(QStringLiteral("02-requirements/functional.yaml")),
              QStringLiteral("kind: \"functional\"\nitems: []\n"));
    EXPECT_TRUE(build.files.find(QStringLiteral("01-intent/objectives.md"))
                    ->contains(QStringLiteral("# Objetivos\n\n- (pendiente de definir)\n\n")));
    const Json& package = build.manifest["package"];
    EXPECT_EQ(package["status"], "draft");
    EXPECT_EQ(package["created_at"], "2026-05-01T10:30:00.250Z");
    // A package with no extensions asks only for reader 1.0; the fixture below, which carries two,
    // asks for 1.1.
    EXPECT_EQ(package["compatibility"]["min_reader_version"], "1.0");
    EXPECT_TRUE(build.manifest["extensions"].empty());
    // Recomputing over the finished files gives the stored value even though manifest.json is now
    // among them, because contentHash leaves that file out.
    EXPECT_EQ(build.manifest["security"]["sha256"], Vpp::contentHash(build.files).toStdString());
    // The manifest exists twice, as a Json value and as file text; the two must match to the byte,
    // with an indent of 2 and no newline at the end.
    EXPECT_EQ(build.files.find(QStringLiteral("manifest.json"))->toStdString(), build.manifest.dump(2));
}

TEST(VppBuildTest, FixtureFilesRelationsAndIndex) {
    const Json design = vppDesign();
    VppBuildOptions options;
    options.includeProjectDocument = true;
    options.templateEntry = Json{{"id", "tpl"}};
    // Only m1 gets a document. m2 is left without one on purpose, so that the two mockups take
    // different artefact types further down.
    options.mockupDocuments =
        Json{{"m1", {{"document", {{"name", "Inicio"}}}, {"resolved", Json::object()}}}};
    options.now = kAt;
    const VppBuild build = Vpp::build(design, QStringLiteral("tienda"), QStringLiteral("Tienda"),
                                      QStringLiteral("web-app"), options);
    const QStringList paths = pathsOf(build);
    // Checks presence only, not order or the absence of other files; the streamed path tells which
    // one is missing when an expectation fails.
    for (const char* path : {"02-requirements/non-functional.yaml",
                             "02-requirements/business-rules.yaml",
                             "03-blueprint/components.json",
                             "03-blueprint/decisions.md",
                             "03-blueprint/diagrams/d1.json",
                             "03-blueprint/diagrams/d1.mmd",
                             "04-design/design-system.json",
                             "04-design/mockups/m1.json",
                             "04-design/mockups/m2.json",
                             "05-agents/skills/s1/SKILL.md",
                             "05-agents/skills/s2/SKILL.md",
                             "05-agents/tasks/t1.md",
                             "05-agents/tasks/t2.md",
                             "06-implementation/folder-structure.json",
                             "06-implementation/pseudocode/p1.md",
                             "07-validation/acceptance-tests/tc1.yaml",
                             "08-resources/references/ctx1.md",
                             "08-resources/documentation/notas.md",
                             "vermilux/template.json",
                             "vermilux/project.json"})
        EXPECT_TRUE(paths.contains(QString::fromUtf8(path))) << path;
    // An empty statement list writes no pseudocode file.
    EXPECT_FALSE(paths.contains(QStringLiteral("06-implementation/pseudocode/p2.md")));
    // A user story is functional; only "non_functional" goes apart.
    const QString functional = *build.files.find(QStringLiteral("02-requirements/functional.yaml"));
    // The quotes are part of the search text, so only the complete id matches and not a longer one
    // that contains it.
    EXPECT_TRUE(functional.contains(QStringLiteral("\"US-1\"")));
    EXPECT_FALSE(functional.contains(QStringLiteral("\"r2\"")));
    // The criterion's id is the requirement's id in lower case behind "ac-", so FR-001 gives
    // ac-fr-001, while the link keeps the original case because it has to match the requirement
    // itself.
    EXPECT_TRUE(build.files.find(QStringLiteral("02-requirements/acceptance-criteria.yaml"))
                    ->contains(QStringLiteral(
                        "  - id: \"ac-fr-001\"\n    title: \"Aceptación de FR-001\"\n"
                        "    statement: \"a; b\"\n    links:\n      - \"requirement:FR-001\"\n")));

    EXPECT_EQ((*artifactAt(build, "04-design/mockups/m1.json"))["type"], "mockup-document");
    EXPECT_EQ((*artifactAt(build, "04-design/mockups/m1.json"))["validation"]["status"], "pending");
    EXPECT_EQ((*artifactAt(build, "04-design/mockups/m2.json"))["type"], "mockup");
    // Dependencies name artefact ids as well: 04-design/design-system.json is referred to as
    // 04-design-design-system-json.
    EXPECT_EQ((*artifactAt(build, "04-design/mockups/m2.json"))["depends_on"],
              Json::array({"04-design-design-system-json"}));
    // Pending does not always mean absent: the file of m2 was found among the paths above, yet it
    // stays on the list because no document came with it.
    EXPECT_TRUE(build.incomplete.contains(QStringLiteral("04-design-mockups-m2-json")));
    // The id is lower-cased while the path keeps its case, so SKILL.md ends as skill-md.
    EXPECT_EQ((*artifactAt(build, "05-agents/skills/s1/SKILL.md"))["id"], "05-agents-skills-s1-skill-md");
    EXPECT_TRUE(build.files.find(QStringLiteral("05-agents/skills/s1/SKILL.md"))
                    ->startsWith(QStringLiteral(
                        "---\nname: \"Mi Skill\"\ndescription: \"Escribir pruebas\"\n---\n\n# Mi Skill\n")));

    const Json relations = build.manifest["relations"];
    // A fatal check, since the lines below index the array and call back(), which need elements to
    // be there.
    ASSERT_GE(relations.size(), 6u);
    // The order of relations is fixed: the test's coverage first, then the requirement's own
    // links, with the process links at the end. A covered-by relation runs from the test to the
    // requirement.
    EXPECT_EQ(relations[0],
              Json::parse(R"({"from": "test:tc1", "to": "requirement:FR-001", "kind": "covered-by"})"));
    EXPECT_EQ(relations[1],
              Json::parse(R"({"from": "requirement:FR-001", "to": "entity:Cliente", "kind": "links"})"));
    EXPECT_EQ(relations.back(),
              Json::parse(R"({"from": "process:p1", "to": "entity:Pedido", "kind": "links"})"));
    const Json& index = build.manifest["element_index"];
    // The index keeps one list for all requirements, although r2 is kept out of the functional
    // file.
    EXPECT_EQ(index["requirements"], Json::parse(R"(["FR-001", "r2", "BR-1", "US-1"])"));
    EXPECT_EQ(index["skills"], Json::parse(R"(["s1", "s2"])"));
    EXPECT_EQ(index["components"], Json::parse(R"(["c1"])"));
    // The status is published even with m2 still pending, so a pending artefact alone does not
    // make a package a draft.
    EXPECT_EQ(build.manifest["package"]["status"], "published");
    EXPECT_EQ(build.manifest["extensions"], Json::parse(R"(["vermilux-template", "vermilux-project"])"));
    EXPECT_EQ(build.manifest["package"]["compatibility"]["min_reader_version"], "1.1");
}

TEST(VppBuildTest, HostileKeysStayInsideThePackage) {
    // The keys try a climb to parent folders, an empty key, an absolute path, a Windows drive with
    // a backslash, and a climb in the middle of a path. The literal is raw, so the doubled
    // backslash is JSON's own escape for a single one.
    const Json design = Json::parse(R"({
        "skills": [{"skill_id": "../../x", "name": "Fuga"}, {"skill_id": "", "id": "", "name": "Sin clave"}],
        "diagrams": [{"id": "/etc/passwd", "title": "t"}],
        "mockups": [{"mockup_id": "C:\\win", "name": "m"}],
        "contexts": [{"id": "a/../../b"}]})");
    const VppBuild build =
        Vpp::build(design, QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("web-app"));
    for (const QString& path : build.files.paths()) {
        EXPECT_FALSE(path.startsWith(QLatin1Char('/'))) << path.toStdString();
        // Compared segment by segment, so a name that merely contains two dots would still be
        // allowed.
        EXPECT_FALSE(path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) << path.toStdString();
        EXPECT_FALSE(path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char(':')))
            << path.toStdString();
    }
    // The climbing parts are dropped and the rest is kept, so ../../x becomes x. A skill whose
    // keys are both empty goes to sin-nombre; its name is not used for the folder.
    EXPECT_TRUE(build.files.contains(QStringLiteral("05-agents/skills/x/SKILL.md")));
    EXPECT_TRUE(build.files.contains(QStringLiteral("05-agents/skills/sin-nombre/SKILL.md")));
    // Raw ids stay in the index.
    EXPECT_EQ(build.manifest["element_index"]["skills"], Json::parse(R"(["../../x", "null"])"));
    // Equal counts after reading back show that the archive's reader accepts the cleaned paths and
    // drops none of them.
    const VppPackage back = Vpp::readZip(Vpp::exportZip(build.files));
    EXPECT_EQ(back.paths().size(), build.files.paths().size());
}

TEST(VppBuildTest, ContentHashCoversFilesAndSchemaCopiesNotTheManifest) {
    VppBuild build =
        Vpp::build(Json::object(), QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("cli"));
    const QString hash = Vpp::contentHash(build.files);
    VppPackage edited = build.files;
    // The manifest stores this hash, so it cannot be part of what is hashed; replacing it whole
    // must change nothing.
    edited.set(QStringLiteral("manifest.json"), QStringLiteral("{}"));
    EXPECT_EQ(Vpp::contentHash(edited), hash);
    edited.set(QStringLiteral("01-intent/vision.md"),
               *build.files.find(QStringLiteral("01-intent/vision.md")) + QLatin1Char(' '));
    EXPECT_NE(Vpp::contentHash(edited), hash);
    // Starts again from the untouched files, so the added schema copy is the only difference that
    // can move the hash.
    VppPackage withSchema = build.files;
    withSchema.set(QStringLiteral("schemas/manifest.schema.json"), QStringLiteral("{}"));
    EXPECT_NE(Vpp::contentHash(withSchema), hash);
}

TEST(VppBuildTest, ProfileForTypes) {
    // The unknown otro is passed over and finanzas decides, ahead of web. An empty list falls back
    // to web-app.
    EXPECT_EQ(
        Vpp::profileForTypes({QStringLiteral("otro"), QStringLiteral("finanzas"), QStringLiteral("web")}),
        QStringLiteral("dashboard"));
    EXPECT_EQ(Vpp::profileForTypes({}), QStringLiteral("web-app"));
    EXPECT_EQ(Vpp::profileForTypes({QStringLiteral("Web")}), QStringLiteral("web-app"));
    EXPECT_EQ(Vpp::profileForTypes({QStringLiteral("móvil")}), QStringLiteral("mobile"));
    EXPECT_EQ(Vpp::profileForTypes({QStringLiteral("api")}), QStringLiteral("api"));
}

// The clean fixture through exportZip, readZip and validate, and the same
// archive as Python's zipfile and hashlib see it.
TEST(VppBuildTest, ArchiveRoundTripAndIndependentDigests) {
    VppBuildOptions options;
    options.schemaFiles = testing::schemaCopies();
    // Both mockups get a document here, unlike in the fixture test above.
    options.mockupDocuments =
        Json{{"m1", {{"document", {{"name", "Inicio"}}}, {"resolved", Json::object()}}},
             {"m2", {{"document", {{"name", "Carrito"}}}, {"resolved", Json::object()}}}};
    const VppBuild build = Vpp::build(vppDesign(), QStringLiteral("tienda"), QStringLiteral("Tienda"),
                                      QStringLiteral("web-app"), options);
    // The time given here goes to the archive's entries, and the script reads it back from the
    // entry of manifest.json.
    const QByteArray zip = Vpp::exportZip(build.files, kAt);
    const VppPackage back = Vpp::readZip(zip);
    // Equal counts together with the loop below prove that the archive holds the same paths and
    // texts, with nothing added.
    EXPECT_EQ(back.entries().size(), build.files.entries().size());
    for (const auto& [path, text] : build.files.entries())
        EXPECT_EQ(*back.find(path), text) << path.toStdString();
    const VppValidationReport report = Vpp::validate(back, shippedSchemas());
    EXPECT_TRUE(report.ok()) << report.errors().value(0).toString().toStdString();
    // The report is ok and still has a finding, so ok() must not be read as an empty list of
    // findings.
    EXPECT_EQ(report.findings.last().code, QStringLiteral("document.unchecked"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tienda.vpp"));
    {
        // The inner scope closes the file, which flushes it, before Python opens it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zip);
    }
    // Rebuilds the content hash without the C++ code: names sorted, manifest.json skipped, and for
    // each file its path, a newline, its bytes and another newline. A change to that layout in
    // contentHash has to be repeated here. Only the date is printed from the entry's time.
    const QString script = QStringLiteral(R"(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
print(names[0])
manifest = json.loads(z.read("manifest.json"))
bad = [a["path"] for a in manifest["artifacts"] if hashlib.sha256(z.read(a["path"])).hexdigest() != a["sha256"]]
print("bad:" + ",".join(bad))
whole = b"".join(n.encode() + b"\n" + z.read(n) + b"\n" for n in sorted(names) if n != "manifest.json")
print("security:" + str(hashlib.sha256(whole).hexdigest() == manifest["security"]["sha256"]))
print("deflate:" + str(all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist())))
print("time:" + "-".join(str(x) for x in z.getinfo("manifest.json").date_time[:3]))
)");
    const QStringList lines = runPython(script, {file}).split(QLatin1Char('\n'));
    // At least five, because the newline after the last print may leave an empty sixth element.
    ASSERT_GE(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
    // The archive's order differs from the build's: objectives.md comes first here, while paths()
    // begins with vision.md.
    EXPECT_EQ(lines[0], QStringLiteral("01-intent/objectives.md"));
    EXPECT_EQ(lines[1], QStringLiteral("bad:"));
    EXPECT_EQ(lines[2], QStringLiteral("security:True"));
    EXPECT_EQ(lines[3], QStringLiteral("deflate:True"));
    EXPECT_EQ(lines[4], QStringLiteral("time:2026-5-1"));

    // One changed byte of an artefact: its digest and the content hash fail.
    VppPackage tampered = back;
    QString vision = *tampered.find(QStringLiteral("01-intent/vision.md"));
    // Swaps one character and keeps the length, so only a digest can notice. The text needs at
    // least three characters, with something other than v in third place.
    vision[2] = QLatin1Char('v');
    tampered.set(QStringLiteral("01-intent/vision.md"), vision);
    // The manifest still holds the digests of the old text, so the single edit is reported twice:
    // for the artefact itself and for the package as a whole.
    const QStringList codes = codesOf(Vpp::validate(tampered, shippedSchemas()));
    EXPECT_TRUE(codes.contains(QStringLiteral("artifact.hash_mismatch")));
    EXPECT_TRUE(codes.contains(QStringLiteral("security.hash_mismatch")));
}

}  // namespace
}  // namespace vx::app
