// The confined access to a project's folder, on temporary folders: joining,
// the inside test with "..", links and letter case, the refused roots, the
// tree's order, skips and limit, and whole reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <functional>
#include <thread>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "common/core_exception.h"
#include "services/project_files.h"

namespace vx::app {
namespace {

class ProjectFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.filePath(QStringLiteral("p"));
        ASSERT_TRUE(QDir().mkpath(root));
    }

    void put(const QString& relative, const QByteArray& content = {}) {
        const QString path = root + QLatin1Char('/') + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir dir;
    QString root;
};

// The message of the state error that `call` raises, or "" when it raises none.
QString stateError(const std::function<void()>& call) {
    try {
        call();
    } catch (const StateError& error) {
        return error.message();
    }
    return {};
}

TEST_F(ProjectFilesTest, JoinsAndTellsInsideFromOutside) {
    const ProjectFiles files(root);
    EXPECT_EQ(files.join(QStringLiteral("/a\\b/c.md")), root + QStringLiteral("/a/b/c.md"));
    EXPECT_EQ(files.join(QStringLiteral("//x")), root + QStringLiteral("/x"));
    // The root is used as given, even with its own trailing separator.
    EXPECT_EQ(ProjectFiles(root + QLatin1Char('/')).join(QStringLiteral("x")), root + QStringLiteral("//x"));

    struct Case {
        const char* relative;
        bool inside;
    } cases[] = {
        {"/a\\b/c.md", true},    {"a\\..", true}, {"a/./b", true},    {"..\\q\\x.md", false},
        {"a\\..\\..\\q", false}, {"", false},     {"../p2/x", false},
    };
    for (const Case& c : cases) {
        const QString relative = QString::fromUtf8(c.relative);
        EXPECT_EQ(files.dentroDe(relative), c.inside) << c.relative;
        if (c.inside || relative.isEmpty()) continue;
        EXPECT_EQ(stateError([&] { files.leer(relative); }),
                  QStringLiteral("ruta fuera del proyecto: ") + relative);
        EXPECT_EQ(stateError([&] { files.escribir(relative, QStringLiteral("x")); }),
                  QStringLiteral("ruta fuera del proyecto: ") + relative);
        EXPECT_FALSE(files.existe(relative));
    }
    // A sibling whose name only starts like the root's is outside.
    EXPECT_FALSE(ProjectFiles(root).dentroDe(QStringLiteral("../p-other/x")));
}

TEST_F(ProjectFilesTest, ComparesLetterCaseExactly) {
    const QString upper = dir.filePath(QStringLiteral("Proj"));
    ASSERT_TRUE(QDir().mkpath(upper));
    EXPECT_FALSE(ProjectFiles(upper).dentroDe(QStringLiteral("../proj/x")));
    EXPECT_TRUE(ProjectFiles(upper).dentroDe(QStringLiteral("../Proj/x")));
}

TEST_F(ProjectFilesTest, ALinkInsideTheFolderCannotLeadOut) {
    const QString outside = dir.filePath(QStringLiteral("secret"));
    ASSERT_TRUE(QDir().mkpath(outside));
    {
        QFile file(outside + QStringLiteral("/key.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hidden");
    }
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/door")));
    const ProjectFiles files(root);
    EXPECT_FALSE(files.dentroDe(QStringLiteral("door/key.txt")));
    EXPECT_FALSE(files.existe(QStringLiteral("door/key.txt")));
    EXPECT_EQ(stateError([&] { files.leer(QStringLiteral("door/key.txt")); }),
              QStringLiteral("ruta fuera del proyecto: door/key.txt"));
    EXPECT_EQ(stateError([&] { files.escribir(QStringLiteral("door/new.txt"), QStringLiteral("x")); }),
              QStringLiteral("ruta fuera del proyecto: door/new.txt"));
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/new.txt")));
    // The walk does not follow the link either.
    EXPECT_TRUE(files.arbol().isEmpty());
}

// A link whose target does not exist yet resolves as a plain missing name, so
// only looking at each component itself keeps the write from following it.
TEST_F(ProjectFilesTest, WritesNeverPassThroughALink) {
    const QString outside = dir.filePath(QStringLiteral("elsewhere"));
    const QString inside = root + QStringLiteral("/real");
    ASSERT_TRUE(QDir().mkpath(inside));
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/planted.txt"), root + QStringLiteral("/dangling.txt")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/folder"), root + QStringLiteral("/gone")));
    ASSERT_TRUE(QFile::link(inside, root + QStringLiteral("/alias")));
    const ProjectFiles files(root);
    const struct {
        const char* relative;
        const char* planted;  // where a followed link would have written, below `dir`
    } cases[] = {
        {"dangling.txt", "elsewhere/planted.txt"},
        {"gone/x.txt", "elsewhere/folder/x.txt"},
        {"alias/x.txt", "p/real/x.txt"},
        {"real/../alias/x.txt", "p/real/x.txt"},
    };
    for (const auto& c : cases) {
        const QString relative = QString::fromLatin1(c.relative);
        EXPECT_EQ(stateError([&] { files.escribir(relative, QStringLiteral("x")); }),
                  QStringLiteral("la ruta pasa por un enlace: ") + relative);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.planted)))) << c.relative;
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    // Plain names, new folders included, are still written.
    files.escribir(QStringLiteral("real/new/x.txt"), QStringLiteral("y"));
    EXPECT_EQ(files.leer(QStringLiteral("real/new/x.txt")), QStringLiteral("y"));
}

// Another process that may write in the folder keeps trading a subfolder
// for a link out of it while the export writes: no write, and no temporary
// file, ever lands outside, and whatever is written lands inside.
TEST_F(ProjectFilesTest, ALinkSwappedInMidWriteLeadsNowhere) {
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/deeper")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/promptproject/sub/deeper")));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/promptproject/swap")));
    const QByteArray sub = QFile::encodeName(root + QStringLiteral("/promptproject/sub"));
    const QByteArray swap = QFile::encodeName(root + QStringLiteral("/promptproject/swap"));
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        // Each call trades the two names at once: "sub" is the folder or the link.
        while (!stop)
            ::renameat2(AT_FDCWD, sub.constData(), AT_FDCWD, swap.constData(), RENAME_EXCHANGE);
    });
    const ProjectFiles files(root);
    int written = 0;
    for (int i = 0; i < 1500; ++i) {
        const QString relative = i % 2 == 0 ? QStringLiteral("promptproject/sub/f%1.md").arg(i)
                                            : QStringLiteral("promptproject/sub/deeper/f%1.md").arg(i);
        try {
            files.escribir(relative, QStringLiteral("x"));
            ++written;
        } catch (const StateError&) {
            // Refused when the link stood in the path: as it should.
        }
    }
    stop = true;
    swapper.join();
    QStringList escaped;
    for (QDirIterator it(outside, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (!QFileInfo(path).isDir()) escaped << path;
    }
    EXPECT_EQ(escaped.join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_GT(written, 0);
    // Every write that was not refused is a whole file inside the folder, and
    // no temporary file is left beside them.
    int inside = 0;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u'f')) << path.toStdString();
        ++inside;
    }
    EXPECT_EQ(inside, written);
}

TEST_F(ProjectFilesTest, RefusesEmptyAndRelativeRoots) {
    for (const QString& bad : {QString(), QStringLiteral("relative/p")}) {
        const ProjectFiles files(bad);
        const QString message = QStringLiteral("carpeta de proyecto no válida: ") + bad;
        EXPECT_EQ(stateError([&] { files.leer(QStringLiteral("a.md")); }), message);
        EXPECT_EQ(stateError([&] { files.escribir(QStringLiteral("a.md"), QStringLiteral("x")); }), message);
        EXPECT_EQ(stateError([&] { files.arbol(); }), message);
        EXPECT_FALSE(files.existe(QStringLiteral("a.md")));
        EXPECT_FALSE(files.dentroDe(QStringLiteral("a.md")));
    }
}

TEST_F(ProjectFilesTest, TreeIsSortedAndSkipsToolFolders) {
    put(QStringLiteral("B.md"), "bb");
    put(QStringLiteral("a.md"), "a");
    put(QStringLiteral("node_modules/x.js"));
    put(QStringLiteral(".dart_tool_cache/y"));
    put(QStringLiteral("build_tools/run.sh"), "run");
    put(QStringLiteral("src/main.cpp"), "int");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/empty")));
    const QList<FileEntry> expected{
        {QStringLiteral("a.md"), false, 1},         {QStringLiteral("B.md"), false, 2},
        {QStringLiteral("build_tools"), true, 0},   {QStringLiteral("build_tools/run.sh"), false, 3},
        {QStringLiteral("empty"), true, 0},         {QStringLiteral("src"), true, 0},
        {QStringLiteral("src/main.cpp"), false, 3},
    };
    EXPECT_EQ(ProjectFiles(root).arbol(), expected);
    EXPECT_TRUE(ProjectFiles(dir.filePath(QStringLiteral("missing"))).arbol().isEmpty());
}

TEST_F(ProjectFilesTest, TreeStopsAtItsLimit) {
    for (int folder = 0; folder < 5; ++folder) {
        const QString path = root + QStringLiteral("/d%1").arg(folder);
        ASSERT_TRUE(QDir().mkpath(path));
        for (int i = 0; i < 1000; ++i) {
            QFile file(path + QStringLiteral("/f%1").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    const QList<FileEntry> entries = ProjectFiles(root).arbol();
    EXPECT_EQ(entries.size(), ProjectFiles::kMaxEntries);
    EXPECT_EQ(entries.first().path, QStringLiteral("d0"));
}

TEST_F(ProjectFilesTest, ReadsWholeFilesAndRefusesWhatItCannotDecode) {
    const ProjectFiles files(root);
    const QString accented = QStringLiteral("Añadir sesión — «ok»\n");
    files.escribir(QStringLiteral("docs\\nuevo/plan.md"), accented);
    EXPECT_TRUE(files.existe(QStringLiteral("docs/nuevo/plan.md")));
    EXPECT_FALSE(files.existe(QStringLiteral("docs")));
    EXPECT_EQ(files.leer(QStringLiteral("docs/nuevo/plan.md")), accented);
    // Writing again replaces the whole content.
    files.escribir(QStringLiteral("docs/nuevo/plan.md"), QStringLiteral("x"));
    EXPECT_EQ(files.leer(QStringLiteral("docs/nuevo/plan.md")), QStringLiteral("x"));

    const QByteArray big(300000, 'z');
    put(QStringLiteral("big.txt"), big);
    EXPECT_EQ(files.leer(QStringLiteral("big.txt")).size(), 300000);

    put(QStringLiteral("latin1.txt"), "caf\xe9");
    EXPECT_EQ(stateError([&] { files.leer(QStringLiteral("latin1.txt")); }),
              QStringLiteral("no es texto UTF-8 válido: latin1.txt"));
    EXPECT_EQ(stateError([&] { files.leer(QStringLiteral("none.md")); }),
              QStringLiteral("no existe: none.md"));
}

}  // namespace
}  // namespace vx::app
