// plan.md's writer alone: an old plan.md it did not write is moved aside
// before the new one is written, whatever its size and whenever the process
// dies; its own earlier plan is replaced in place; the undo puts back what
// stood there, in the folder it wrote in, and only over the plan it wrote.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
constexpr qint64 kFourMiB = 4LL * 1024 * 1024;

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

// What a file is, known without reading a large one whole: a link's target,
// or a file's size and the hash of its first 64 KiB.
std::string identity(const QFileInfo& info) {
    if (info.isSymLink()) return (S("link ") + info.symLinkTarget()).toStdString();
    if (info.isDir()) return "folder";
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return "unreadable";
    const QByteArray head = file.read(qint64(64) * 1024);
    return (QString::number(info.size()) + S(" ") +
            QString::fromLatin1(QCryptographicHash::hash(head, QCryptographicHash::Sha256).toHex()))
        .toStdString();
}

// Every name in the folder with what it is.
std::map<std::string, std::string> listing(const QString& folder) {
    std::map<std::string, std::string> names;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        names[info.fileName().toStdString()] = identity(info);
    return names;
}

// The names a write that died before its rename leaves.
const QRegularExpression kLeftover(S("^\\.plan\\.md\\.[0-9a-f]{12}\\.tmp$"));

int leftovers(const QString& folder) {
    int count = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!info.isSymLink() && kLeftover.match(info.fileName()).hasMatch()) ++count;
    return count;
}

// A plan.md of someone else's in a folder of its own.
struct Foreign {
    const char* what;
    QByteArray bytes;
    qint64 size;  // sparse past the bytes; -1 for just the bytes
};
const Foreign kForeign[] = {
    {"a small foreign plan", "theirs\n", -1},
    {"a large foreign plan", "theirs", kLarge},
};

class PlanFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLocalizations::setCurrent(S("en"));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { AppLocalizations::setCurrent(S("en")); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString freshFolder() {
        QString folder = path(QString::number(++folders));
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    QTemporaryDir dir;
    PlanFile plans;
    int folders = 0;
    int asked = 0;
    PlanFile::ConfirmReplace yes = [this](const QString&) {
        ++asked;
        return true;
    };
};

TEST_F(PlanFileTest, AnOldPlanIsMovedAsideAndTheUndoPutsItBack) {
    const QString outside = path(S("outside.md"));
    makeFile(outside, "outside");
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> before;
        const char* aside;  // where the old plan.md goes, or "" when there was none
    };
    const Case cases[] = {
        {"nothing", [](const QString&) {}, ""},
        {"a small file", [](const QString& f) { makeFile(f + S("/plan.md"), "mine\n"); }, "plan.md.bak"},
        {"a 4 MiB file", [](const QString& f) { makeFile(f + S("/plan.md"), "mine", kFourMiB); },
         "plan.md.bak"},
        {"a file just past 4 MiB",
         [](const QString& f) { makeFile(f + S("/plan.md"), "mine", kFourMiB + 1); }, "plan.md.bak"},
        {"a 3 GiB file", [](const QString& f) { makeFile(f + S("/plan.md"), "mine", kLarge); },
         "plan.md.bak"},
        {"a small file beside taken names",
         [](const QString& f) {
             makeFile(f + S("/plan.md"), "mine");
             makeFile(f + S("/plan.md.bak"), "older");
             makeFile(f + S("/plan.md.bak-2"), "oldest");
         },
         "plan.md.bak-3"},
        {"a 3 GiB file beside taken names",
         [](const QString& f) {
             makeFile(f + S("/plan.md"), "mine", kLarge);
             makeFile(f + S("/plan.md.bak"), "older");
             makeFile(f + S("/plan.md.bak-2"), "oldest");
         },
         "plan.md.bak-3"},
        // The link itself goes aside; what it leads to is not touched.
        {"a link", [&](const QString& f) { ASSERT_TRUE(QFile::link(outside, f + S("/plan.md"))); },
         "plan.md.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = freshFolder();
        c.before(folder);
        const std::map<std::string, std::string> before = listing(folder);
        asked = 0;

        const std::optional<PlanFile::Write> write = plans.write(folder, S("# Plan\n"), yes);
        ASSERT_TRUE(write);
        EXPECT_EQ(bytesOf(folder + S("/plan.md")), QByteArray("# Plan\n"));
        EXPECT_FALSE(QFileInfo(folder + S("/plan.md")).isSymLink());
        const QString aside = QString::fromUtf8(c.aside);
        EXPECT_EQ(asked, aside.isEmpty() ? 0 : 1);
        EXPECT_EQ(write->asidePath.toStdString(),
                  (aside.isEmpty() ? QString() : folder + S("/") + aside).toStdString());
        // Moved aside whole, and nothing that stood beside it is touched.
        std::map<std::string, std::string> expected = before;
        expected.erase("plan.md");
        if (!aside.isEmpty()) expected[aside.toStdString()] = before.at("plan.md");
        std::map<std::string, std::string> now = listing(folder);
        now.erase("plan.md");
        EXPECT_EQ(now, expected);

        EXPECT_FALSE(plans.undo(*write));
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

TEST_F(PlanFileTest, ADeclinedOldPlanStaysAsItIs) {
    for (const Foreign& f : kForeign) {
        SCOPED_TRACE(f.what);
        const QString folder = freshFolder();
        makeFile(folder + S("/plan.md"), f.bytes, f.size);
        const std::map<std::string, std::string> before = listing(folder);
        EXPECT_FALSE(plans.write(folder, S("# Plan\n"), [](const QString&) { return false; }));
        EXPECT_EQ(listing(folder), before);
    }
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

// No name is free to move the old plan aside: told at once, in the language
// in force, before the user is asked.
TEST_F(PlanFileTest, NoFreeAsideNameIsToldBeforeAsking) {
    struct Case {
        const char* language;
        const char* opening;
    };
    const Case cases[] = {
        {"en", "no free name to move the earlier plan.md aside: "},
        {"es", "no hay nombre libre para apartar el plan.md anterior: "},
    };
    for (const Foreign& f : kForeign) {
        const QString folder = freshFolder();
        makeFile(folder + S("/plan.md"), f.bytes, f.size);
        for (int n = 1; n <= PlanFile::kAsideNames; ++n)
            makeFile(folder + S("/plan.md.bak") + (n == 1 ? QString() : S("-") + QString::number(n)), "old");
        const std::map<std::string, std::string> before = listing(folder);
        const QString expected = QDir::toNativeSeparators(folder + S("/plan.md"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.what) + " " + c.language);
            AppLocalizations::setCurrent(S(c.language));
            asked = 0;
            try {
                plans.write(folder, S("# Plan\n"), yes);
                ADD_FAILURE() << "not refused";
            } catch (const PlanFileError& refused) {
                EXPECT_EQ(QString::fromUtf8(refused.what()), S(c.opening) + expected);
                EXPECT_EQ(refused.text().en, S(cases[0].opening) + expected);
                EXPECT_EQ(refused.text().es, S(cases[1].opening) + expected);
            }
            EXPECT_EQ(asked, 0);
            EXPECT_EQ(listing(folder), before);
        }
    }
}

// The plan this writer wrote is replaced in place, never asked about nor
// kept beside: five saves leave one file, whatever its size, and the undo of
// the last puts back the one before.
TEST_F(PlanFileTest, ItsOwnPlanSavedFiveTimesLeavesOneFile) {
    struct Case {
        const char* what;
        qsizetype size;
    };
    const Case cases[] = {{"a small plan", 10}, {"a plan past 4 MiB", qsizetype(kFourMiB) + 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = freshFolder();
        asked = 0;
        std::optional<PlanFile::Write> last;
        for (char n = '1'; n <= '5'; ++n) {
            last = plans.write(folder, QString(c.size, QLatin1Char(n)), yes);
            ASSERT_TRUE(last);
            EXPECT_TRUE(last->asidePath.isEmpty());
        }
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{S("plan.md")});
        EXPECT_EQ(bytesOf(folder + S("/plan.md")), QByteArray(c.size, '5'));

        EXPECT_FALSE(plans.undo(*last));
        EXPECT_EQ(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{S("plan.md")});
        EXPECT_EQ(bytesOf(folder + S("/plan.md")), QByteArray(c.size, '4'));
        // What came back is still its own.
        ASSERT_TRUE(plans.write(folder, S("again"), yes));
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(PlanFileTest, ASameSizedPlanWithOtherBytesIsNotItsOwn) {
    const QString large(int(kFourMiB) + 10, QLatin1Char('a'));
    ASSERT_TRUE(plans.write(dir.path(), large, yes));
    makeFile(path(S("plan.md")), QByteArray(large.size(), 'b'));
    const std::map<std::string, std::string> before = listing(dir.path());
    EXPECT_FALSE(plans.write(dir.path(), S("# Plan\n"), [this](const QString&) {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(listing(dir.path()), before);
}

// The process dies (kill -9) at each step of the write: the old plan is on
// disk whole, and the next write in a new process finishes the job, removes
// the dead one's temporary and nothing else.
TEST_F(PlanFileTest, AForeignPlanOutlivesAKillAtEveryStep) {
    const QString outside = path(S("outside.md"));
    makeFile(outside, "outside");
    static const char* killedAt = nullptr;
    for (const Foreign& f : kForeign) {
        for (const char* step : {"checked", "aside", "written", "replaced"}) {
            SCOPED_TRACE(std::string(f.what) + " killed at " + step);
            const QString folder = freshFolder();
            makeFile(folder + S("/plan.md"), f.bytes, f.size);
            const std::string theirs = identity(QFileInfo(folder + S("/plan.md")));
            // The user's own files of like names.
            makeFile(folder + S("/.plan.md.notes.tmp"), "notes");
            makeFile(folder + S("/.plan.md.0123456789AB.tmp"), "upper");
            makeFile(folder + S("/.plan.md.0123456789ab.tmp.keep"), "keep");
            ASSERT_TRUE(QDir().mkpath(folder + S("/.plan.md.abcdefabcdef.tmp")));
            ASSERT_TRUE(QFile::link(outside, folder + S("/.plan.md.fedcbafedcba.tmp")));
            std::map<std::string, std::string> theirsBeside = listing(folder);
            theirsBeside.erase("plan.md");

            killedAt = step;
            EXPECT_EXIT(
                {
                    PlanFile dying;
                    dying.stepHook = [](const char* at) {
                        if (std::strcmp(at, killedAt) == 0) ::raise(SIGKILL);
                    };
                    dying.write(folder, S("# Dead\n"), [](const QString&) { return true; });
                    std::_Exit(0);
                },
                ::testing::KilledBySignal(SIGKILL), "");
            const std::map<std::string, std::string> dead = listing(folder);
            const int copies = int(dead.count("plan.md") && dead.at("plan.md") == theirs) +
                               int(dead.count("plan.md.bak") && dead.at("plan.md.bak") == theirs);
            EXPECT_EQ(copies, 1);
            EXPECT_EQ(leftovers(folder), std::strcmp(step, "written") == 0 ? 1 : 0);

            PlanFile next;
            ASSERT_TRUE(next.write(folder, S("# Plan\n"), [](const QString&) { return true; }));
            EXPECT_EQ(bytesOf(folder + S("/plan.md")), QByteArray("# Plan\n"));
            std::map<std::string, std::string> now = listing(folder);
            EXPECT_EQ(now["plan.md.bak"], theirs);
            EXPECT_EQ(leftovers(folder), 0);
            now.erase("plan.md");
            now.erase("plan.md.bak");
            // A plan the dead process put in place is someone else's now.
            if (std::strcmp(step, "replaced") == 0) {
                EXPECT_EQ(bytesOf(folder + S("/plan.md.bak-2")), QByteArray("# Dead\n"));
                now.erase("plan.md.bak-2");
            }
            EXPECT_EQ(now, theirsBeside);
        }
    }
    EXPECT_EQ(bytesOf(outside), QByteArray("outside"));
}

// What stood at plan.md before the write, for the undo to put back.
struct Before {
    const char* what;
    std::function<void(PlanFile& plans, const QString& folder)> make;
};
const Before kBefore[] = {
    {"nothing", [](PlanFile&, const QString&) {}},
    {"a foreign plan", [](PlanFile&, const QString& f) { makeFile(f + S("/plan.md"), "theirs"); }},
    {"its own earlier plan",
     [](PlanFile& p, const QString& f) { ASSERT_TRUE(p.write(f, S("earlier"), {})); }},
};

// Another program changes plan.md after the write: the undo leaves it, and
// what was moved aside, as they are, never writes where a link leads, and
// says so in both languages.
TEST_F(PlanFileTest, TheUndoLeavesAPlanMdItDidNotWrite) {
    const QString outside = path(S("outside.md"));
    const QString missing = path(S("missing.md"));
    makeFile(outside, "outside");
    struct After {
        const char* what;
        std::function<void(const QString& plan)> change;
    };
    const After afters[] = {
        {"rewritten in place",
         [](const QString& plan) {
             QFile file(plan);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("theirs now");
         }},
        // As editors save: a new file renamed over the old one.
        {"replaced by a file of the same bytes",
         [](const QString& plan) {
             makeFile(plan + S(".new"), "# Plan\n");
             ASSERT_TRUE(QFile::remove(plan));
             ASSERT_TRUE(QFile::rename(plan + S(".new"), plan));
         }},
        {"replaced by a file of its own",
         [](const QString& plan) {
             ASSERT_TRUE(QFile::remove(plan));
             makeFile(plan, "theirs now");
         }},
        {"swapped for a link to a file",
         [&](const QString& plan) {
             ASSERT_TRUE(QFile::remove(plan));
             ASSERT_TRUE(QFile::link(outside, plan));
         }},
        {"swapped for a link to nothing",
         [&](const QString& plan) {
             ASSERT_TRUE(QFile::remove(plan));
             ASSERT_TRUE(QFile::link(missing, plan));
         }},
    };
    for (const Before& before : kBefore) {
        for (const After& after : afters) {
            SCOPED_TRACE(std::string(before.what) + ", then " + after.what);
            const QString folder = freshFolder();
            before.make(plans, folder);
            const QString plan = folder + S("/plan.md");
            const std::optional<PlanFile::Write> write = plans.write(folder, S("# Plan\n"), yes);
            ASSERT_TRUE(write);
            after.change(plan);
            const std::map<std::string, std::string> changed = listing(folder);

            const std::optional<LocalizedText> left = plans.undo(*write);
            EXPECT_EQ(listing(folder), changed);
            EXPECT_EQ(bytesOf(outside), QByteArray("outside"));
            EXPECT_FALSE(QFileInfo::exists(missing));
            ASSERT_TRUE(left);
            const QString native = QDir::toNativeSeparators(plan);
            QString en = S("plan.md changed after it was written, so it was left as it is: ") + native;
            QString es = S("plan.md cambió después de escribirse y se dejó como está: ") + native;
            if (!write->asidePath.isEmpty()) {
                const QString aside = QDir::toNativeSeparators(write->asidePath);
                en += S(". The plan.md that was there before stays at ") + aside + S(".");
                es += S(". El plan.md que había antes sigue en ") + aside + S(".");
            }
            EXPECT_EQ(left->en.toStdString(), en.toStdString());
            EXPECT_EQ(left->es.toStdString(), es.toStdString());
        }
    }
}

// The plan's folder is swapped for a link after the write: the undo works in
// the folder it wrote in, wherever that is now, and touches nothing where the
// link leads, not even a plan.md of the very bytes it wrote.
TEST_F(PlanFileTest, TheUndoOfAFolderSwappedForALinkTouchesNothingOutside) {
    for (const Before& before : kBefore) {
        SCOPED_TRACE(before.what);
        const QString folder = freshFolder();
        before.make(plans, folder);
        const std::map<std::string, std::string> was = listing(folder);
        const std::optional<PlanFile::Write> write = plans.write(folder, S("# Plan\n"), yes);
        ASSERT_TRUE(write);

        const QString elsewhere = freshFolder();
        makeFile(elsewhere + S("/plan.md"), "# Plan\n");
        makeFile(elsewhere + S("/plan.md.bak"), "kept elsewhere");
        const std::map<std::string, std::string> theirs = listing(elsewhere);
        const QString moved = folder + S("-moved");
        ASSERT_TRUE(QDir().rename(folder, moved));
        ASSERT_TRUE(QFile::link(elsewhere, folder));

        EXPECT_FALSE(plans.undo(*write));
        EXPECT_EQ(listing(elsewhere), theirs);
        EXPECT_EQ(listing(moved), was);
    }

    // Of the folders the write made, none is removed through a link swapped
    // in on the way, not even an empty one of the same name.
    const QString made = path(S("made"));
    const std::optional<PlanFile::Write> write = plans.write(made + S("/deeper"), S("# Plan\n"), yes);
    ASSERT_TRUE(write);
    const QString elsewhere = path(S("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere + S("/deeper")));
    ASSERT_TRUE(QDir().rename(made, made + S("-moved")));
    ASSERT_TRUE(QFile::link(elsewhere, made));
    EXPECT_FALSE(plans.undo(*write));
    EXPECT_TRUE(QFileInfo(elsewhere + S("/deeper")).isDir());
    EXPECT_FALSE(QFileInfo::exists(made + S("-moved/deeper/plan.md")));
}

}  // namespace
}  // namespace vx::app
