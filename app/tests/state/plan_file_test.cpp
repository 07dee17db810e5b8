// plan.md's writer alone: what stood at the path before a write comes back
// with the undo, an old file too large to keep in memory is moved aside
// unread, and a plan.md this writer wrote is known again without being kept.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <string>

#include "l10n/app_localizations.h"
#include "state/plan_file.h"

namespace vx::app {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

constexpr qint64 kLarge = 3LL * 1024 * 1024 * 1024;

void makeFile(const QString& path, const QByteArray& bytes, qint64 size = -1) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    // Sparse past the bytes: no disk is used.
    if (size >= 0) {
        ASSERT_TRUE(file.resize(size));
    }
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in the folder with what it is: a link's target, or a file's size
// and, for a small one, its bytes' hash (a large one is known by its size).
std::map<std::string, std::string> listing(const QString& folder) {
    std::map<std::string, std::string> names;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QString what = info.isSymLink() ? S("link ") + info.symLinkTarget() : QString::number(info.size());
        if (!info.isSymLink() && info.size() <= PlanFile::kMaxUndoBytes)
            what +=
                S(" ") +
                QString::fromLatin1(
                    QCryptographicHash::hash(bytesOf(info.filePath()), QCryptographicHash::Sha256).toHex());
        names[info.fileName().toStdString()] = what.toStdString();
    }
    return names;
}

class PlanFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLocalizations::setCurrent(S("en"));
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    PlanFile plans;
    int asked = 0;
    PlanFile::ConfirmReplace yes = [this](const QString&) {
        ++asked;
        return true;
    };
};

TEST_F(PlanFileTest, TheUndoPutsBackWhatStoodThere) {
    const QString outside = path(S("outside.md"));
    makeFile(outside, "outside");
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> before;
        const char* aside;  // where the old file goes, or "" when its bytes are kept
    };
    const Case cases[] = {
        {"nothing", [](const QString&) {}, ""},
        {"a small file", [](const QString& f) { makeFile(f + S("/plan.md"), "mine\n"); }, ""},
        {"a file at the bound",
         [](const QString& f) { makeFile(f + S("/plan.md"), "mine", PlanFile::kMaxUndoBytes); }, ""},
        {"a file just past the bound",
         [](const QString& f) { makeFile(f + S("/plan.md"), "mine", PlanFile::kMaxUndoBytes + 1); },
         "plan.md.bak"},
        {"a 3 GiB file", [](const QString& f) { makeFile(f + S("/plan.md"), "mine", kLarge); },
         "plan.md.bak"},
        {"a 3 GiB file beside taken names",
         [](const QString& f) {
             makeFile(f + S("/plan.md"), "mine", kLarge);
             makeFile(f + S("/plan.md.bak"), "older");
             makeFile(f + S("/plan.md.bak-2"), "oldest");
         },
         "plan.md.bak-3"},
        {"a link", [&](const QString& f) { ASSERT_TRUE(QFile::link(outside, f + S("/plan.md"))); }, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = path(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        c.before(folder);
        const std::map<std::string, std::string> before = listing(folder);

        const std::optional<PlanFile::Write> write = plans.write(folder, S("# Plan\n"), yes);
        ASSERT_TRUE(write);
        EXPECT_EQ(bytesOf(folder + S("/plan.md")), QByteArray("# Plan\n"));
        EXPECT_FALSE(QFileInfo(folder + S("/plan.md")).isSymLink());
        const QString aside = QString::fromUtf8(c.aside);
        EXPECT_EQ(write->asidePath.toStdString(),
                  (aside.isEmpty() ? QString() : folder + S("/") + aside).toStdString());
        // Moved aside whole, and nothing that stood beside it is touched.
        std::map<std::string, std::string> expected = before;
        expected.erase("plan.md");
        if (!aside.isEmpty()) expected[aside.toStdString()] = before.at("plan.md");
        std::map<std::string, std::string> now = listing(folder);
        now.erase("plan.md");
        EXPECT_EQ(now, expected);

        plans.undo(*write);
        EXPECT_EQ(listing(folder), before);
    }
    EXPECT_EQ(bytesOf(outside), QByteArray("outside"));

    // Folders the write made go with the undo.
    const QString deep = path(S("new/deeper"));
    const std::optional<PlanFile::Write> write = plans.write(deep, S("x"), yes);
    ASSERT_TRUE(write);
    plans.undo(*write);
    EXPECT_FALSE(QFileInfo::exists(path(S("new"))));
}

TEST_F(PlanFileTest, ALargeOldFileDeclinedStaysAsItIs) {
    makeFile(path(S("plan.md")), "mine", kLarge);
    const std::map<std::string, std::string> before = listing(dir.path());
    EXPECT_FALSE(plans.write(dir.path(), S("# Plan\n"), [](const QString&) { return false; }));
    EXPECT_EQ(listing(dir.path()), before);
}

TEST_F(PlanFileTest, AFolderNamedPlanMdIsRefusedWithoutAsking) {
    ASSERT_TRUE(QDir().mkpath(path(S("plan.md/inside"))));
    try {
        plans.write(dir.path(), S("# Plan\n"), yes);
        ADD_FAILURE() << "not refused";
    } catch (const PlanNotRegularError& refused) {
        EXPECT_TRUE(
            refused.text().en.startsWith(S("the plan.md found in the chosen folder is not a regular file")));
        EXPECT_TRUE(
            refused.text().es.startsWith(S("el plan.md que hay en la carpeta elegida no es un archivo")));
        EXPECT_TRUE(refused.text().en.endsWith(QDir::toNativeSeparators(path(S("plan.md")))));
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(QFileInfo(path(S("plan.md/inside"))).isDir());
}

TEST_F(PlanFileTest, ItsOwnLargePlanIsReplacedWithoutAsking) {
    const QString large(int(PlanFile::kMaxUndoBytes) + 10, QLatin1Char('a'));
    ASSERT_TRUE(plans.write(dir.path(), large, yes));
    // Written here: not asked, and kept beside as it is too large to hold.
    const std::optional<PlanFile::Write> again = plans.write(dir.path(), S("# Plan\n"), yes);
    ASSERT_TRUE(again);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(QFileInfo(again->asidePath).size(), large.size());
    plans.undo(*again);
    EXPECT_EQ(bytesOf(path(S("plan.md"))), large.toUtf8());
    EXPECT_FALSE(QFileInfo::exists(again->asidePath));

    // The same size with other bytes is someone else's.
    const QString other = path(S("other"));
    ASSERT_TRUE(plans.write(other, large, yes));
    makeFile(other + S("/plan.md"), QByteArray(large.size(), 'b'));
    const std::map<std::string, std::string> before = listing(other);
    EXPECT_FALSE(plans.write(other, S("# Plan\n"), [this](const QString&) {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(listing(other), before);
}

}  // namespace
}  // namespace vx::app
