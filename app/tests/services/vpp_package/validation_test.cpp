// The package check, one fault per case on a small package built by hand:
// the manifest steps that stop early, versions, artefacts, dependencies and
// cycles, profile rules, relations, security, pending elements, the artefact
// schemas and the document check.
#include <gtest/gtest.h>

#include <functional>

#include "services/vpp_package/vpp.h"
#include "vpp_fixture.h"

namespace vx::app {
namespace {

using testing::codesOf;
using testing::shippedSchemas;

// A package of one artefact per common required type, valid under "cli".
struct Fixture {
    // The files without manifest.json. The manifest stays a Json value that a test can alter, and
    // validate() writes it into the package at the end.
    VppPackage files;
    Json manifest;

    // The order of the add calls fixes the index that artifact(i) takes: 0 vision, 1 functional
    // requirements, 2 architecture, 3 data model, 4 workflows, 5 test plan, 6 acceptance criteria,
    // 7 AGENTS.md, 8 tech stack. The tests below use these numbers directly, so a new artefact
    // belongs at the end.
    Fixture() {
        // Stores the text and its manifest entry in one go, so that id and sha256 agree with the
        // file. A test that replaces the text afterwards has to deal with the recorded hash
        // itself.
        auto add = [this](const char* path, const char* type, const char* format, const QString& text) {
            files.set(QString::fromUtf8(path), text);
            manifest["artifacts"].push_back({{"id", vpp::artifactId(QString::fromUtf8(path)).toStdString()},
                                             {"type", type},
                                             {"path", path},
                                             {"format", format},
                                             {"depends_on", Json::array()},
                                             {"sha256", vpp::sha256Hex(text).toStdString()},
                                             {"validation", {{"status", "pending"}}}});
        };
        // Assigned before the first add, since the assignment replaces the whole manifest and
        // would drop entries pushed earlier. The index knows only FR-1 and p1, the two elements
        // the relation cases can point to.
        manifest =
            Json::parse(R"({"vpp_version": "1.1", "package": {"id": "p", "name": "P"}, "profile": "cli",
            "artifacts": [], "relations": [], "element_index": {"requirements": ["FR-1"], "processes": ["p1"]},
            "extensions": [], "incomplete": [], "security": {"origin": "vermilux", "executable_content": false}})");
        add("01-intent/vision.md", "project-vision", "markdown", QStringLiteral("# Visión\n"));
        add("02-requirements/functional.yaml", "requirements", "yaml",
            QStringLiteral("kind: \"functional\"\nitems:\n  - code: \"FR-1\"\n"));
        add("03-blueprint/architecture.json", "architecture", "json",
            QStringLiteral("{\"platform\": \"cli\"}"));
        add("03-blueprint/data-model.json", "data-model", "json", QStringLiteral("{}"));
        add("03-blueprint/workflows.json", "workflow", "json", QStringLiteral("[]"));
        add("07-validation/test-plan.yaml", "test-plan", "yaml", QStringLiteral("strategy: null\n"));
        add("02-requirements/acceptance-criteria.yaml", "acceptance-criteria", "yaml",
            QStringLiteral("items: []\n"));
        add("05-agents/AGENTS.md", "agent-instructions", "markdown", QStringLiteral("# AGENTS.md\n"));
        add("06-implementation/tech-stack.yaml", "tech-stack", "yaml", QStringLiteral("platform: \"cli\"\n"));
    }

    // A reference into the manifest, so what a test changes through it is what the next validate()
    // serialises.
    Json& artifact(int i) { return manifest["artifacts"][size_t(i)]; }

    // Works on a copy of the files, so manifest.json does not stay in the fixture. The computed
    // security hash does stay in the manifest: a second call on the same fixture sends the hash of
    // the first, even if files were added in between. Tests that call it repeatedly therefore look
    // at one chosen finding and not at the full list.
    VppValidationReport validate(const VppDocumentCheck& check = {}) {
        VppPackage package = files;
        // The hash is filled in only where the test has not interfered: a sha256 already set is
        // kept, a removed block stays removed, and another origin leaves the hash missing. The
        // cases "security hash", "no block" and "no hash" depend on this. It is taken before
        // manifest.json is added, since the manifest carries the hash.
        if (manifest.contains("security") && !manifest["security"].contains("sha256") &&
            manifest["security"].value("origin", "") == "vermilux")
            manifest["security"]["sha256"] = Vpp::contentHash(files).toStdString();
        package.set(QStringLiteral("manifest.json"), QString::fromStdString(manifest.dump(2)));
        return Vpp::validate(package, shippedSchemas(), check);
    }
};

// Returns the first finding with the code, or null. The pointer leads into the report, so the
// report has to be kept in a variable for as long as the finding is used.
const VppFinding* find(const VppValidationReport& report, const char* code) {
    for (const VppFinding& f : report.findings) {
        if (f.code == QLatin1String(code)) return &f;
    }
    return nullptr;
}

// The baseline for the other tests: without a document check the untouched fixture gives exactly
// one finding, and that one does not make the report fail. Whatever else a later case reports
// comes from its own change.
TEST(VppValidateTest, TheCleanFixturePasses) {
    Fixture f;
    const VppValidationReport report = f.validate();
    EXPECT_EQ(codesOf(report), QStringList{QStringLiteral("document.unchecked")});
    EXPECT_TRUE(report.ok());
}

// Compares whole code lists, because the point is that nothing follows: after a manifest that is
// missing, unreadable or against its schema, the later steps must not run on it.
TEST(VppValidateTest, ManifestStepsStopEarly) {
    EXPECT_EQ(codesOf(Vpp::validate({}, shippedSchemas())), QStringList{QStringLiteral("manifest.missing")});
    VppPackage list;
    // Valid JSON, but an array where the manifest has to be an object.
    list.set(QStringLiteral("manifest.json"), QStringLiteral("[1]"));
    EXPECT_EQ(codesOf(Vpp::validate(list, shippedSchemas())),
              QStringList{QStringLiteral("manifest.unreadable")});
    VppPackage deep;
    // 500 brackets opened and none closed. The result has to be an ordinary finding, however deep
    // the nesting goes.
    deep.set(QStringLiteral("manifest.json"), QString(500, QLatin1Char('[')));
    EXPECT_EQ(codesOf(Vpp::validate(deep, shippedSchemas())),
              QStringList{QStringLiteral("manifest.unreadable")});

    Fixture f;
    // Two separate breaches, one in an artefact and one in the package block. All findings must
    // carry the schema code, and there must be at least two, so the schema step reports on past
    // the first breach.
    f.manifest["artifacts"] = Json::parse(R"([{"id": 3, "path": "x"}])");
    f.manifest["package"] = "p";
    const VppValidationReport report = f.validate();
    ASSERT_FALSE(report.findings.isEmpty());
    for (const VppFinding& finding : report.findings)
        EXPECT_EQ(finding.code, QStringLiteral("manifest.schema")) << finding.toString().toStdString();
    EXPECT_TRUE(codesOf(report).size() >= 2);
    // The message starts with the place in the manifest, here the first artefact.
    EXPECT_TRUE(std::any_of(report.findings.begin(), report.findings.end(), [](const VppFinding& x) {
        return x.message.startsWith(QStringLiteral("/artifacts/0"));
    }));

    Fixture noSchema;
    // Put together by hand because Fixture::validate() passes the shipped schemas, while this case
    // needs a loader that throws. The exception must become a finding that ends with its text.
    VppPackage package = noSchema.files;
    package.set(QStringLiteral("manifest.json"), QString::fromStdString(noSchema.manifest.dump()));
    const VppValidationReport missing =
        Vpp::validate(package, [](const QString&) -> QString { throw std::runtime_error("sin asset"); });
    EXPECT_EQ(codesOf(missing), QStringList{QStringLiteral("manifest.schema_unavailable")});
    EXPECT_EQ(missing.findings[0].message,
              QStringLiteral("No se pudo cargar el esquema del manifiesto: sin asset"));
}

// Each row makes one change to a new fixture and names the code it must cause. Only that code is
// looked for, since a change may bring other findings along.
TEST(VppValidateTest, FindingsOneFaultAtATime) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> fault;
        const char* code;
        const char* message;  // "" when only the code is checked
    } cases[] = {
        {"version 2.0", [](Fixture& f) { f.manifest["vpp_version"] = "2.0"; }, "version.unsupported",
         "Versión del estándar no soportada: 2.0"},
        {"version 1", [](Fixture& f) { f.manifest["vpp_version"] = 1; }, "version.unsupported",
         "Versión del estándar no soportada: 1"},
        {"profile", [](Fixture& f) { f.manifest["profile"] = "nave"; }, "profile.unknown",
         "Perfil fuera del registro: nave (se aplican sólo obligatorios comunes)"},
        {"duplicate id", [](Fixture& f) { f.artifact(1)["id"] = "01-intent-vision-md"; },
         "artifact.duplicate_id", "Id de artefacto duplicado: 01-intent-vision-md"},
        {"duplicate path", [](Fixture& f) { f.artifact(8)["path"] = "01-intent/vision.md"; },
         "artifact.duplicate_path", "Path de artefacto duplicado: 01-intent/vision.md"},
        {"missing file", [](Fixture& f) { f.artifact(8)["path"] = "nada.md"; }, "artifact.missing_file",
         "El manifiesto referencia un archivo inexistente: nada.md"},
        {"unknown type", [](Fixture& f) { f.artifact(8)["type"] = "rareza"; }, "artifact.unknown_type",
         "Tipo fuera del registro: rareza (artefacto 06-implementation-tech-stack-yaml)"},
        {"bad json",
         [](Fixture& f) {
             // An object that is opened and not closed.
             f.files.set(QStringLiteral("03-blueprint/data-model.json"), QStringLiteral("{"));
             f.artifact(3)["sha256"] = "";
         },
         "artifact.bad_json", ""},
        {"bad yaml",
         [](Fixture& f) {
             // A list that is opened and not closed.
             f.files.set(QStringLiteral("06-implementation/tech-stack.yaml"), QStringLiteral("a: [\n"));
             // The recorded hash belongs to the former text; without it the YAML problem is not
             // mixed with a hash mismatch.
             f.artifact(8).erase("sha256");
         },
         "artifact.bad_yaml", ""},
        {"two yaml documents",
         [](Fixture& f) {
             // The "---" line starts a second document, and an artefact has to be a single one,
             // even though each part is readable alone.
             f.files.set(QStringLiteral("06-implementation/tech-stack.yaml"),
                         QStringLiteral("a: 1\n---\nb: 2\n"));
             f.artifact(8).erase("sha256");
         },
         "artifact.bad_yaml", ""},
        {"hash", [](Fixture& f) { f.artifact(0)["sha256"] = std::string(64, '0'); }, "artifact.hash_mismatch",
         "El sha256 del artefacto no coincide con su contenido: 01-intent/vision.md"},
        {"incomplete", [](Fixture& f) { f.artifact(8)["validation"]["status"] = "incomplete"; },
         "artifact.incomplete", "Artefacto incompleto sujeto a revisión: 06-implementation-tech-stack-yaml"},
        {"unknown dependency", [](Fixture& f) { f.artifact(0)["depends_on"] = {"fantasma"}; },
         "artifact.unknown_dependency", "01-intent-vision-md depende de un artefacto inexistente: fantasma"},
        {"cycle",
         [](Fixture& f) {
             // Artefact 0 depends on 1 and 1 on 0. The message lists the path and repeats the
             // first id at its end to show where the loop closes.
             f.artifact(0)["depends_on"] = {"02-requirements-functional-yaml"};
             f.artifact(1)["depends_on"] = {"01-intent-vision-md"};
         },
         "artifact.cycle",
         "Dependencia circular: 01-intent-vision-md → 02-requirements-functional-yaml → 01-intent-vision-md"},
        {"missing required", [](Fixture& f) { f.artifact(5)["type"] = "quality-gate"; },
         "profile.missing_required", "El perfil cli exige un artefacto de tipo test-plan"},
        {"forbidden",
         [](Fixture& f) {
             // The change of profile brings in the rule. The message names the type mockup
             // although the artefact is a mockup-document, so the rule reaches further than an
             // exact match of the name.
             f.manifest["profile"] = "api";
             f.artifact(8)["type"] = "mockup-document";
         },
         "profile.forbidden", "El perfil api no admite artefactos de tipo mockup"},
        {"recommended", [](Fixture& f) { f.artifact(8)["type"] = "prompt"; }, "profile.recommended",
         "Artefacto recomendado ausente para cli: tech-stack"},
        {"three parts",
         [](Fixture& f) {
             // Split at the colons, requirement:FR:1 has three parts where prefix and id make two,
             // so the form is refused with its own code and not as an unknown element.
             f.manifest["relations"] = {
                 {{"from", "requirement:FR:1"}, {"to", "process:p1"}, {"kind", "links"}}};
         },
         "relations.bad_endpoint", "Extremo de relación sin prefijo: requirement:FR:1"},
        {"unknown prefix",
         [](Fixture& f) {
             // The form is right, but "entidad" is not a known prefix, so this is reported as an
             // unknown element. The other end, process:p1, exists and adds nothing.
             f.manifest["relations"] = {
                 {{"from", "entidad:Cliente"}, {"to", "process:p1"}, {"kind", "links"}}};
         },
         "relations.unknown_endpoint", "La relación referencia un elemento inexistente: entidad:Cliente"},
        {"unknown id",
         [](Fixture& f) {
             // Known prefix, unknown id: the index of the fixture lists only p1 among the
             // processes.
             f.manifest["relations"] = {
                 {{"from", "requirement:FR-1"}, {"to", "process:p9"}, {"kind", "links"}}};
         },
         "relations.unknown_endpoint", "La relación referencia un elemento inexistente: process:p9"},
        {"security hash", [](Fixture& f) { f.manifest["security"]["sha256"] = "0"; },
         "security.hash_mismatch", "El hash de integridad no coincide con el contenido"},
        {"no hash", [](Fixture& f) { f.manifest["security"]["origin"] = "otra"; }, "security.hash",
         "Declarar sha256 de integridad del contenido"},
        {"no block", [](Fixture& f) { f.manifest.erase("security"); }, "security.hash",
         "Declarar bloque security con sha256 y procedencia"},
        {"executable", [](Fixture& f) { f.manifest["security"]["executable_content"] = true; },
         "security.executable", "El paquete declara contenido ejecutable: no se ejecuta al importar"},
        {"pending", [](Fixture& f) { f.manifest["incomplete"] = {"roles"}; }, "package.incomplete",
         "Elemento pendiente de completar: roles"},
        {"requirements schema",
         [](Fixture& f) {
             // Readable YAML of the wrong shape: a number for kind and a map for items, where the
             // fixture has a string and a list. With two breaches, the row checks the code only.
             f.files.set(QStringLiteral("02-requirements/functional.yaml"),
                         QStringLiteral("kind: 3\nitems: {}\n"));
             f.artifact(1).erase("sha256");
         },
         "artifact.schema", ""},
        {"architecture schema",
         [](Fixture& f) {
             // The expected text stops after the path and the place inside the file, /platform;
             // the wording that follows is left open.
             f.files.set(QStringLiteral("03-blueprint/architecture.json"),
                         QStringLiteral("{\"platform\": 4}"));
             f.artifact(2).erase("sha256");
         },
         "artifact.schema", "03-blueprint/architecture.json /platform: "},
    };
    for (Case& c : cases) {
        // A new fixture per row, so no change reaches the next one.
        Fixture f;
        c.fault(f);
        const VppValidationReport report = f.validate();
        const VppFinding* finding = find(report, c.code);
        // On failure this prints the codes that did appear, which tells a renamed code from a
        // check that did not run.
        ASSERT_NE(finding, nullptr) << c.name << ": " << codesOf(report).join(QLatin1Char(' ')).toStdString();
        // Compares the beginning only, so a row may leave out the tail of a message. An empty
        // expected text skips the comparison.
        if (*c.message) {
            EXPECT_TRUE(finding->message.startsWith(QString::fromUtf8(c.message)))
                << c.name << ": " << finding->message.toStdString();
        }
    }
}

// Texts on which yaml-cpp alone would add empty documents until memory runs
// out: an unreadable file for the artefact check and no schema check.
TEST(VppValidateTest, YamlTheReaderCannotTakeIsUnreadable) {
    const struct {
        const char* path;
        int artifact;
        const char* text;
        const char* problem;
    } cases[] = {
        {"06-implementation/tech-stack.yaml", 8, ",", "símbolo «,» inesperado en la línea 1, columna 1"},
        {"06-implementation/tech-stack.yaml", 8, "platform: \"cli\"\n...\n,\n",
         "símbolo «,» inesperado en la línea 3, columna 1"},
        {"02-requirements/functional.yaml", 1, "!t |\n? \n",
         "símbolo «?» inesperado en la línea 2, columna 1"},
    };
    for (const auto& c : cases) {
        Fixture f;
        const QString path = QString::fromUtf8(c.path);
        f.files.set(path, QString::fromUtf8(c.text));
        // The new text no longer fits the recorded hash, so the hash is dropped.
        f.artifact(c.artifact).erase("sha256");
        const VppValidationReport report = f.validate();
        const VppFinding* unreadable = find(report, "artifact.bad_yaml");
        ASSERT_NE(unreadable, nullptr)
            << c.text << ": " << codesOf(report).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(unreadable->message,
                  path + QStringLiteral(" no es YAML legible: ") + QString::fromUtf8(c.problem));
        const VppFinding* unchecked = find(report, "artifact.schema_unavailable");
        // The requirements file is also checked against a content schema. That step cannot run on
        // an unreadable text and has to say so with the same problem at the end. For the tech
        // stack nothing is asserted about this step.
        if (c.artifact == 1) {
            ASSERT_NE(unchecked, nullptr) << c.text;
            EXPECT_TRUE(unchecked->message.endsWith(QString::fromUtf8(c.problem)))
                << unchecked->message.toStdString();
        }
    }
}

// Short texts whose aliases stand for more nodes than any reader should
// build: a hostile artefact, reported once, never merely unverifiable.
TEST(VppValidateTest, YamlAliasBombsAreUnreadable) {
    // The first line holds 9 values and every further line holds 9 aliases of the line before it:
    // 81 values for l1, 729 for l2, and 9 to the 10th, about 3.5 thousand million, for l9. Ten
    // short lines therefore pass any limit on file size and can be stopped only by counting
    // expanded nodes.
    QString laughs = QStringLiteral("l0: &l0 [x, x, x, x, x, x, x, x, x]\n");
    for (int i = 1; i <= 9; ++i)
        laughs += QStringLiteral("l%1: &l%1 [").arg(i) +
                  QStringList(9, QStringLiteral("*l%1").arg(i - 1)).join(QStringLiteral(", ")) +
                  QStringLiteral("]\n");
    // Two limits are tried. The chained aliases grow in number while staying shallow, so they meet
    // the size limit. The last two texts put an alias inside its own anchor, which nests without
    // end and meets the depth limit.
    const struct {
        const char* path;
        int artifact;
        QString text;
        const char* problem;
    } cases[] = {
        {"02-requirements/functional.yaml", 1, laughs, "YAML demasiado grande"},
        {"06-implementation/tech-stack.yaml", 8, laughs, "YAML demasiado grande"},
        {"02-requirements/functional.yaml", 1, QStringLiteral("&a [*a]\n"), "anidamiento demasiado profundo"},
        {"02-requirements/functional.yaml", 1, QStringLiteral("kind: &k {items: *k}\n"),
         "anidamiento demasiado profundo"},
    };
    for (const auto& c : cases) {
        Fixture f;
        const QString path = QString::fromUtf8(c.path);
        f.files.set(path, c.text);
        f.artifact(c.artifact).erase("sha256");
        const VppValidationReport report = f.validate();
        // Must count as an error and not as a mere warning.
        EXPECT_FALSE(report.ok()) << c.path;
        const QStringList codes = codesOf(report);
        // Exactly one finding for the file. Unlike the unreadable requirements text of the
        // previous test, the schema step must stay silent here, since "could not be checked" would
        // understate the problem.
        EXPECT_EQ(codes.count(QStringLiteral("artifact.bad_yaml")), 1)
            << codes.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(codes.contains(QStringLiteral("artifact.schema_unavailable"))) << c.path;
        const VppFinding* unreadable = find(report, "artifact.bad_yaml");
        ASSERT_NE(unreadable, nullptr);
        EXPECT_EQ(unreadable->message,
                  path + QStringLiteral(" no es YAML legible: ") + QString::fromUtf8(c.problem));
    }
}

TEST(VppValidateTest, ALongDependencyChainIsWalkedWithoutRecursion) {
    Fixture f;
    // Entry n0 depends on n1, n1 on n2 and so on, so a recursive walk would go 20000 calls deep.
    // The entries share one path, which is why the test counts cycle findings and does not compare
    // the whole list.
    for (int i = 0; i < 20000; ++i) {
        f.manifest["artifacts"].push_back({{"id", "n" + std::to_string(i)},
                                           {"type", "documentation"},
                                           {"path", "01-intent/vision.md"},
                                           {"format", "text"},
                                           {"depends_on", {"n" + std::to_string(i + 1)}}});
    }
    // The last entry, n19999, was made to depend on n20000, which does not exist. Pointing it at
    // n0 closes the loop, and that loop must be reported once, not once per member.
    f.manifest["artifacts"].back()["depends_on"] = {"n0"};
    const VppValidationReport report = f.validate();
    EXPECT_EQ(codesOf(report).count(QStringLiteral("artifact.cycle")), 1);
}

TEST(VppValidateTest, DocumentCheck) {
    // Returns the name of the document it is given as its message, so the finding shows which part
    // of the file reached the check.
    const VppDocumentCheck check = [](const Json& document) {
        return QList<VppFinding>{{QStringLiteral("warning"), QStringLiteral("core.x"),
                                  QString::fromStdString(document.value("name", ""))}};
    };
    // With a check supplied but neither a project nor a template file, there is nothing to check
    // and the report is empty; document.unchecked belongs to the case without a check.
    Fixture neither;
    EXPECT_TRUE(neither.validate(check).findings.isEmpty());

    Fixture project;
    // The check must receive the value under "document" and not the whole file, which has no name
    // at its top level.
    project.files.set(QStringLiteral("vermilux/project.json"),
                      QStringLiteral("{\"document\": {\"name\": \"doc\"}}"));
    // The document is checked after everything else, so its finding is the last one. The rest of
    // this test relies on that position.
    EXPECT_EQ(project.validate(check).findings.last(),
              (VppFinding{QStringLiteral("warning"), QStringLiteral("core.x"), QStringLiteral("doc")}));
    // Readable JSON whose document is not an object: reported with its own message, before the
    // check could fail on it.
    project.files.set(QStringLiteral("vermilux/project.json"), QStringLiteral("{\"document\": 1}"));
    EXPECT_EQ(project.validate(check).findings.last().message,
              QStringLiteral("vermilux/project.json no trae document de proyecto"));
    // Text that is not JSON at all gives the unreadable code instead.
    project.files.set(QStringLiteral("vermilux/project.json"), QStringLiteral("{"));
    EXPECT_EQ(project.validate(check).findings.last().code, QStringLiteral("project.unreadable"));

    Fixture templ;
    templ.files.set(QStringLiteral("vermilux/template.json"), QStringLiteral("nope"));
    EXPECT_EQ(templ.validate(check).findings.last().code, QStringLiteral("template.unreadable"));
    // The same unreadable template, now without a check: the last finding only says that the
    // document was not checked.
    EXPECT_EQ(templ.validate().findings.last().code, QStringLiteral("document.unchecked"));

    // A check that fails (the core refusing the document) reads as the file
    // it was given being unreadable.
    const VppDocumentCheck failing = [](const Json&) -> QList<VppFinding> {
        // The exception must not leave Vpp::validate; its text ends up after the file name in an
        // error finding.
        throw std::runtime_error("núcleo caído");
    };
    // The file is well formed this time, so the failure can come only from the check.
    project.files.set(QStringLiteral("vermilux/project.json"), QStringLiteral("{\"document\": {}}"));
    EXPECT_EQ(project.validate(failing).findings.last(),
              (VppFinding{QStringLiteral("error"), QStringLiteral("project.unreadable"),
                          QStringLiteral("vermilux/project.json ilegible: núcleo caído")}));
    templ.files.set(QStringLiteral("vermilux/template.json"), QStringLiteral("{\"document\": {}}"));
    EXPECT_EQ(templ.validate(failing).findings.last(),
              (VppFinding{QStringLiteral("error"), QStringLiteral("template.unreadable"),
                          QStringLiteral("vermilux/template.json ilegible: núcleo caído")}));
}

TEST(VppValidateTest, EmptyBuildUnderWebAppWithTheCoreStandIn) {
    VppBuildOptions options;
    // Puts the project document into the package. Without a document to look at, the check below
    // would not run and its finding would be absent.
    options.includeProjectDocument = true;
    const VppBuild build = Vpp::build(Json::object(), QStringLiteral("p"), QStringLiteral("P"),
                                      QStringLiteral("web-app"), options);
    // Stands in for the core with one fixed error, whatever the document holds.
    const VppDocumentCheck check = [](const Json&) {
        return QList<VppFinding>{
            {QStringLiteral("error"), QStringLiteral("identity.name.missing"), QStringLiteral("x")}};
    };
    const QStringList codes = codesOf(Vpp::validate(build.files, shippedSchemas(), check));
    // The full sequence is pinned: profile rules first, then the pending elements, then the
    // document check. The list has no artefact, relation or security codes, so even a package
    // built from an empty design must agree with itself on those points.
    EXPECT_EQ(codes, (QStringList{"profile.missing_required", "profile.missing_required",
                                  "profile.recommended", "package.incomplete", "package.incomplete",
                                  "package.incomplete", "package.incomplete", "identity.name.missing"}))
        << codes.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace vx::app
