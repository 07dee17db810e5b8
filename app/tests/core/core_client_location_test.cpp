// Where the app looks for the core library, checked on temporary folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/core_exception.h"
#include "core/dll_locator.h"

namespace vx::app {
namespace {

// A temporary tree: repo/build-debug/tests holds the executable, and a library
// can be placed beside it or in any of the development build folders.
class LocatorTree : public ::testing::Test {
protected:
    // Makes folders only; each test places its own library files. FirstExistingCandidateWins also
    // calls this by hand to rebuild the tree, so it must work on a root that has been deleted:
    // `mkpath` makes the missing parents again.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("repo/build-debug/tests/build")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("repo/build-debug/build")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("repo/build")));
    }

    // Cleaned so that expected paths compare equal as text to the ones the locator returns, with
    // no doubled slashes or ".." left in.
    QString path(const QString& relative) const {
        return QDir::cleanPath(root.path() + QLatin1Char('/') + relative);
    }
    QString exeDir() const { return path(QStringLiteral("repo/build-debug/tests")); }

    // An empty file is enough, since the locator only looks for the file and does not load it. The
    // folder must already exist, because opening a `QFile` for writing creates the file but not
    // its folder.
    QString place(const QString& folder) const {
        QString file = path(folder) + QLatin1Char('/') + coreLibraryFileName();
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        return file;
    }

    QTemporaryDir root;
};

// The order under test is the executable's own folder, then, for development builds only,
// ../build, build and the parent folder. Each row drops the earlier winners to show which
// candidate is next.
TEST_F(LocatorTree, FirstExistingCandidateWins) {
    const QString sibling = QStringLiteral("repo/build-debug/build");       // ../build
    const QString inside = QStringLiteral("repo/build-debug/tests/build");  // build
    const QString parent = QStringLiteral("repo/build-debug");              // ..
    const QString beside = QStringLiteral("repo/build-debug/tests");

    struct Case {
        const char* name;
        QStringList placed;
        bool development;
        QString expected;  // folder of the chosen file
    };
    const Case cases[] = {
        {"beside the executable", {beside}, false, beside},
        {"beside wins over development builds", {beside, sibling, inside, parent}, true, beside},
        {"development builds in table order", {sibling, inside, parent}, true, sibling},
        {"second development folder", {inside, parent}, true, inside},
        {"third development folder", {parent}, true, parent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files from the row before would win again: the library left beside the executable by the
        // second row would hide the development folders of the third. The root itself goes too,
        // and SetUp makes it anew.
        ASSERT_TRUE(QDir(root.path()).removeRecursively());
        SetUp();
        for (const QString& folder : c.placed)
            place(folder);
        const QString found = locateCoreLibrary({std::nullopt, exeDir(), c.development});
        EXPECT_EQ(found, path(c.expected) + QLatin1Char('/') + coreLibraryFileName());
        EXPECT_TRUE(QDir::isAbsolutePath(found));
    }
}

// The library sits in two folders that a development build would search; with the flag off,
// neither counts and the search ends in an error.
TEST_F(LocatorTree, ReleaseBuildsIgnoreDevelopmentFolders) {
    place(QStringLiteral("repo/build-debug/build"));
    place(QStringLiteral("repo/build-debug"));
    EXPECT_THROW(locateCoreLibrary({std::nullopt, exeDir(), false}), StateError);
}

TEST_F(LocatorTree, EnvironmentVariable) {
    const QString beside = place(QStringLiteral("repo/build-debug/tests"));
    // The variable names a file, not a folder, and the file need not have the library's usual
    // name.
    const QString named = path(QStringLiteral("repo/custom.so"));
    QFile(named).open(QIODevice::WriteOnly);

    // The named file wins although a library also lies beside the executable.
    EXPECT_EQ(locateCoreLibrary({named, exeDir(), false}), named);
    // Empty, missing or a folder: passed over for the next candidate.
    for (const QString& value :
         {QString(), path(QStringLiteral("repo/none.so")), path(QStringLiteral("repo"))}) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(locateCoreLibrary({value, exeDir(), false}), beside);
    }
}

TEST_F(LocatorTree, RelativeEnvironmentValueIsReturnedUnchanged) {
    place(QStringLiteral("repo/build"));
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked, and later tests start from where they expect.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("repo"))));
    const QString relative = QStringLiteral("build/") + coreLibraryFileName();
    // Development folders are off and nothing lies beside the executable, so only the variable can
    // lead to the file. It is found relative to the current folder, yet comes back as given, not
    // made absolute.
    const QString found = locateCoreLibrary({relative, exeDir(), false});
    QDir::setCurrent(previous);
    EXPECT_EQ(found, relative);
}

TEST_F(LocatorTree, CurrentFolderIsNeverSearched) {
    // A library that sits in the development folders of the current folder
    // (but not of the executable's) must not be picked up.
    place(QStringLiteral("repo/build"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("repo"))));
    // Seen from other/bin, the development folders are other/build, other/bin/build and other, and
    // none holds a library. The only one lies in the current folder's build, so finding it would
    // mean that the current folder had been searched.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("other/bin")));
    const QString elsewhere = path(QStringLiteral("other/bin"));
    EXPECT_THROW(locateCoreLibrary({std::nullopt, elsewhere, true}), StateError);
    QDir::setCurrent(previous);
}

TEST_F(LocatorTree, NoneFoundNamesTheBuildCommand) {
    try {
        // The folders exist but are empty, and development is on, so every candidate is tried
        // before the error.
        locateCoreLibrary({std::nullopt, exeDir(), true});
        FAIL() << "expected a state error";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("No se encontró ") + coreLibraryFileName() +
                      QStringLiteral(". Compila el núcleo C++ (make run) o define VERMILUX_CORE_DLL."));
    }
}

}  // namespace
}  // namespace vx::app
