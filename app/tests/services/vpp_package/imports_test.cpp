// Reading packages back: hostile archives made by Python's zipfile are
// refused as unreadable without inflating them, the template import takes
// packages and older template files, and a project package read on a worker
// is judged by the document check on the caller's thread.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include "services/vpp_package/vpp.h"
#include "vpp_fixture.h"

namespace vx::app {
namespace {

using testing::codesOf;
using testing::runPython;
using testing::shippedSchemas;

// A file that cannot be opened gives an empty array, which looks like an empty file; callers have
// to check for it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(VppReadZipTest, HostileArchivesAreUnreadable) {
    QTemporaryDir dir;
    // Each archive breaks one rule: names that climb, are absolute or hold control characters, a
    // Unix symbolic link, 30,000 entries, 1 GiB of zeros that deflates to very little, content
    // that is not UTF-8, names that clash, 80 entries of 1 MiB, and 66 MiB of random bytes. The
    // patched helper swaps bytes for others of equal length throughout the finished file, so both
    // copies of the name change, offsets stay right and the checksums, which cover only the data,
    // still match.
    const QString script = QStringLiteral(R"(
import os, stat, sys, warnings, zipfile
warnings.simplefilter("ignore")
out = sys.argv[1]
def plain(name, entries):
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in entries:
            z.writestr(n, data)
plain("dotdot.zip", [("manifest.json", "{}"), ("../x", "x")])
plain("absolute.zip", [("/x", "x")])
plain("drive.zip", [("C:/x", "x")])
plain("backslash.zip", [("a\\..\\x", "x")])
plain("control.zip", [("a\x01b", "x")])
link = zipfile.ZipInfo("door")
link.create_system = 3
link.external_attr = (stat.S_IFLNK | 0o777) << 16
with zipfile.ZipFile(os.path.join(out, "link.zip"), "w") as z:
    z.writestr(link, "/etc/passwd")
with zipfile.ZipFile(os.path.join(out, "many.zip"), "w", zipfile.ZIP_STORED) as z:
    for i in range(30000):
        z.writestr("f%d" % i, "")
with zipfile.ZipFile(os.path.join(out, "zeros.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("zeros", "w", force_zip64=True) as f:
        chunk = bytes(1 << 20)
        for _ in range(1024):
            f.write(chunk)
plain("latin1.zip", [("a.txt", b"\xe9")])
with open(os.path.join(out, "garbage.zip"), "wb") as f:
    f.write(b"PK\x03\x04 not really")
# Names two readers see differently.
plain("twice.zip", [("a.json", "1"), ("a.json", "2")])
plain("case.zip", [("vermilux/project.json", "{}"), ("VERMILUX/PROJECT.JSON", "{}")])
plain("bidi.zip", [("a\u202eb.json", "x")])
plain("c1.zip", [("a\u0085b", "x")])
plain("dot.zip", [("./x", "x")])
plain("empty.zip", [("a//x", "x")])
def patched(name, entries, old, new):
    plain(name, entries)
    path = os.path.join(out, name)
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data.replace(old, new))
patched("nul.zip", [("aQb.json", "x")], b"aQb", b"a\x00b")
patched("badutf8.zip", [("aQb.json", "x")], b"aQb", b"a\xffb")
# Small entries, each under the ratio floor, and a whole under the old cap.
with zipfile.ZipFile(os.path.join(out, "smallbombs.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    chunk = bytes(1 << 20)
    for i in range(80):
        z.writestr("z%d" % i, chunk)
with zipfile.ZipFile(os.path.join(out, "large.zip"), "w", zipfile.ZIP_STORED) as z:
    for i in range(3):
        z.writestr("r%d" % i, os.urandom(22 << 20))
print("ok")
)");
    // The script prints this as its last step, so a half-written set of archives stops the test
    // here.
    ASSERT_EQ(runPython(script, {dir.path()}), QStringLiteral("ok\n"));
    for (const char* name : {"dotdot.zip", "absolute.zip", "drive.zip",   "backslash.zip",  "control.zip",
                             "link.zip",   "many.zip",     "zeros.zip",   "latin1.zip",     "garbage.zip",
                             "twice.zip",  "case.zip",     "bidi.zip",    "c1.zip",         "dot.zip",
                             "empty.zip",  "nul.zip",      "badutf8.zip", "smallbombs.zip", "large.zip"}) {
        const QByteArray bytes = readFile(dir.filePath(QString::fromLatin1(name)));
        // Empty input is no archive either and would be refused for the wrong reason, hiding a
        // file that was never made.
        ASSERT_FALSE(bytes.isEmpty()) << name;
        // Each archive goes through all three entrances. readZip throws, while the two imports
        // catch that and report a single finding, so nothing after the failed reading adds
        // findings of its own.
        EXPECT_THROW(Vpp::readZip(bytes), std::runtime_error) << name;
        const VppProjectImportResult project = Vpp::importProjectBytes(bytes, {}, shippedSchemas());
        EXPECT_EQ(codesOf(project.report), QStringList{QStringLiteral("zip.unreadable")}) << name;
        EXPECT_FALSE(project.project.has_value());
        const VppImportResult templ =
            Vpp::importBytes(bytes, QString::fromLatin1(name), {}, shippedSchemas());
        EXPECT_EQ(codesOf(templ.report), QStringList{QStringLiteral("zip.unreadable")}) << name;
        EXPECT_TRUE(templ.report.findings[0].message.startsWith(QStringLiteral("ZIP ilegible: ")));
    }
}

// Two names clash when they are equal after Unicode normalization and full case folding, as some
// file systems would treat them: a composed é and an e with a combining accent, ß and SS, the fi
// ligature and FI. The refusal names the entry as it is spelled in the archive. Names ending in a
// dot or space are refused even alone, and in a folder part too, because Windows drops those
// endings.
TEST(VppReadZipTest, NamesOneFileOnOtherSystemsAreRefused) {
    // The archive holds its entries sorted: the later of two twins is refused.
    struct Case {
        QStringList names;
        const char* refusal;  // readZip's message; null: read
    } cases[] = {
        {{QStringLiteral("caf\u00e9.md"), QStringLiteral("cafe\u0301.md")},
         "nombre de entrada repetido: caf\u00e9.md"},
        {{QStringLiteral("stra\u00dfe.md"), QStringLiteral("STRASSE.md")},
         "nombre de entrada repetido: stra\u00dfe.md"},
        {{QStringLiteral("ss.md"), QStringLiteral("\u1e9e.md")}, "nombre de entrada repetido: \u1e9e.md"},
        {{QStringLiteral("\ufb01le.md"), QStringLiteral("FILE.md")},
         "nombre de entrada repetido: \ufb01le.md"},
        {{QStringLiteral("\u0130.md"), QStringLiteral("i\u0307.md")},
         "nombre de entrada repetido: \u0130.md"},
        {{QStringLiteral("Caf\u00c9/a.md"), QStringLiteral("cafe\u0301/A.md")},
         "nombre de entrada repetido: cafe\u0301/A.md"},
        {{QStringLiteral("a.md"), QStringLiteral("a.md.")}, "nombre de entrada no admitido: a.md."},
        {{QStringLiteral("b.md ")}, "nombre de entrada no admitido: b.md "},
        {{QStringLiteral("dir./a.md")}, "nombre de entrada no admitido: dir./a.md"},
        {{QStringLiteral("dir /a.md")}, "nombre de entrada no admitido: dir /a.md"},
        // Told apart by every system.
        {{QStringLiteral("stra\u00dfe.md"), QStringLiteral("strase.md"), QStringLiteral("\u0131.md"),
          QStringLiteral("i.md"), QStringLiteral(" a.md"), QStringLiteral(".a"), QStringLiteral("a..b")},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(u'|').toStdString());
        VppPackage files;
        for (const QString& name : c.names)
            files.set(name, QStringLiteral("x"));
        // The export writes the clashing names as given, so the refusal under test comes from
        // reading.
        const QByteArray zip = Vpp::exportZip(files);
        try {
            QStringList read = Vpp::readZip(zip).paths();
            QStringList names = c.names;
            // Sorted on both sides, because the archive's order is not the order of the table.
            read.sort();
            names.sort();
            EXPECT_EQ(read, names);
            // Fails for a case that should have been refused but was read.
            EXPECT_EQ(c.refusal, nullptr);
        } catch (const std::runtime_error& error) {
            // In a case that should have been read the expected text is empty, so an exception
            // shows up as a mismatch carrying its message.
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(c.refusal ? c.refusal : ""));
        }
    }
}

TEST(VppReadZipTest, DirectoriesSkippedInArchiveOrder) {
    QTemporaryDir dir;
    ASSERT_EQ(runPython(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("a/", "")
    z.writestr("a/b.json", "1")
    z.writestr("c d.json", "2")
    z.writestr("a/\u00e9.json", "3")
print("ok")
)"),
                        {dir.filePath(QStringLiteral("d.zip"))}),
              QStringLiteral("ok\n"));
    const VppPackage files = Vpp::readZip(readFile(dir.filePath(QStringLiteral("d.zip"))));
    // The folder entry a/ is gone and the rest keep the order in which they were written, which is
    // not alphabetical: c d.json stands between two files of a.
    EXPECT_EQ(files.paths(), (QStringList{"a/b.json", "c d.json", QStringLiteral("a/\u00e9.json")}));
    EXPECT_EQ(*files.find(QStringLiteral("a/b.json")), QStringLiteral("1"));
}

TEST(VppImportTemplateTest, PackagesAndLegacyFiles) {
    // The number among the types is there on purpose: the entry has to come back exactly as it
    // went in, including parts that are not of the usual kind.
    const Json entry = Json::parse(R"({"id": "tpl", "name_es": "Plantilla", "types": ["api", 3],
        "document": {"identity": {"name": "X"}}})");
    VppBuildOptions options;
    options.templateEntry = entry;
    options.schemaFiles = testing::schemaCopies();
    const VppBuild build = Vpp::build(entry["document"], QStringLiteral("tpl"), QStringLiteral("Plantilla"),
                                      QStringLiteral("cli"), options);
    const QByteArray zip = Vpp::exportZip(build.files);
    // The extension is in capitals, which must not keep the file from being taken as a package.
    const VppImportResult fromPackage =
        Vpp::importBytes(zip, QStringLiteral("Plantilla.ZIP"), {}, shippedSchemas());
    ASSERT_TRUE(fromPackage.templateEntry.has_value())
        << codesOf(fromPackage.report).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(*fromPackage.templateEntry, entry);

    // A package without a template entry, and one whose entry is a list.
    const VppBuild bare =
        Vpp::build(Json::object(), QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("cli"));
    // Only the last code is compared, since other findings about the package may come before it.
    EXPECT_EQ(
        codesOf(Vpp::importBytes(Vpp::exportZip(bare.files), QStringLiteral("x.vpp"), {}, shippedSchemas())
                    .report)
            .last(),
        QStringLiteral("import.no_template"));
    // A copy with one file replaced. The entry is valid JSON but not an object, so it is reported
    // as unreadable first and then as missing.
    VppPackage listEntry = bare.files;
    listEntry.set(QStringLiteral("vermilux/template.json"), QStringLiteral("[]"));
    const QStringList codes = codesOf(
        Vpp::importBytes(Vpp::exportZip(listEntry), QStringLiteral("x.vpp"), {}, shippedSchemas()).report);
    EXPECT_EQ(codes.mid(codes.size() - 2), (QStringList{"template.unreadable", "import.no_template"}));

    // The older format: one JSON entry, wrapped in a package and checked.
    const QByteArray legacy = QByteArray::fromStdString(Json{{"document", Json::object()}}.dump());
    const VppImportResult wrapped =
        Vpp::importBytes(legacy, QStringLiteral("plantilla.json"), {}, shippedSchemas());
    EXPECT_EQ(wrapped.report.findings.first().code, QStringLiteral("import.migrated"));
    // web-app by default, and an empty document lacks the screens it requires.
    EXPECT_TRUE(codesOf(wrapped.report).contains(QStringLiteral("profile.missing_required")));
    // A finding of this kind withholds the template, although the file itself could be read.
    EXPECT_FALSE(wrapped.templateEntry.has_value());
    const QByteArray apiLegacy = QByteArray::fromStdString(entry.dump());
    // The name has no extension, so the content has to show that this is JSON. The entry lists api
    // among its types and passes with a document that holds nothing but an identity.
    const VppImportResult api =
        Vpp::importBytes(apiLegacy, QStringLiteral("sin-extension"), {}, shippedSchemas());
    ASSERT_TRUE(api.templateEntry.has_value()) << codesOf(api.report).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(*api.templateEntry, entry);

    // Three stages of refusal, each with a single code: bytes that are not UTF-8, a list where an
    // object is expected, and an entry whose document is a number.
    struct Case {
        QByteArray bytes;
        const char* code;
    } cases[] = {
        {QByteArray("[1]"), "import.bad_json"},
        {QByteArray("{\"document\": 1}"), "import.no_document"},
        {QByteArray("\xff\xfe"), "file.unreadable"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codesOf(Vpp::importBytes(c.bytes, QStringLiteral("t.json"), {}, shippedSchemas()).report),
                  QStringList{QString::fromLatin1(c.code)});
}

// Reading is split in two so that the heavy part can run on a worker: readProjectBytes does not
// call the document check, and finishProjectRead calls it on the thread it runs on and puts the
// findings where the one-call import would.
TEST(VppProjectReadTest, TheDocumentCheckRunsOnTheCallersThreadInItsPlace) {
    // A template package: its design is judged, and the project file it
    // lacks is reported after the judgement.
    VppBuildOptions options;
    options.templateEntry = Json{{"id", "t"}, {"document", testing::vppDesign()}};
    const VppBuild build = Vpp::build(testing::vppDesign(), QStringLiteral("t"), QStringLiteral("T"),
                                      QStringLiteral("cli"), options);
    const QByteArray bytes = Vpp::exportZip(build.files);
    QThread* caller = QThread::currentThread();
    // One entry for each call of the check, so the list shows both how often it ran and on which
    // thread.
    QList<QThread*> judgedOn;
    // Always answers with the same made-up warning, whose code can then be found again in the
    // report.
    const VppDocumentCheck check = [&judgedOn](const Json&) {
        judgedOn << QThread::currentThread();
        return QList<VppFinding>{{QStringLiteral("warning"), QStringLiteral("core.x"), QStringLiteral("x")}};
    };

    // result() blocks until the worker is done, so the reference to bytes stays valid for as long
    // as it is used.
    VppProjectRead read =
        QtConcurrent::run([&bytes] { return Vpp::readProjectBytes(bytes, shippedSchemas(), true); }).result();
    EXPECT_TRUE(judgedOn.isEmpty());
    const VppProjectImportResult split = Vpp::finishProjectRead(std::move(read), check);
    // Called exactly once, and on this thread.
    EXPECT_EQ(judgedOn, QList<QThread*>{caller});

    const QStringList codes = codesOf(split.report);
    // The order is the point: the judgement of the design comes before the finding about the
    // missing project file.
    EXPECT_EQ(codes.mid(codes.size() - 2),
              (QStringList{QStringLiteral("core.x"), QStringLiteral("project.missing")}));
    // Both routes must give the same findings in the same order. This runs the check a second
    // time, which is why judgedOn is compared earlier.
    EXPECT_EQ(split.report.findings, Vpp::importProjectBytes(bytes, check, shippedSchemas()).report.findings);
    EXPECT_FALSE(split.project.has_value());
}

}  // namespace
}  // namespace vx::app
