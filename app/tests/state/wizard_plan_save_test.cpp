// The wizard's "Save plan.md" and the finish's save as the user meets them:
// an old plan.md the wizard did not write is moved aside and the notice says
// where, every failure reads in the language in force, and a failed save's
// error line goes with the next successful save.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include "l10n/app_localizations.h"
#include "state/new_project_wizard_state.h"
#include "wizard_state_fixture.h"

namespace vx::app {
namespace {

// A failed ASSERT here leaves only this helper, since it returns void, and the calling test goes
// on. The parent folders are made first; a size of 0 or more then cuts or stretches the file to
// that length.
void writeFile(const QString& path, const QByteArray& bytes, qint64 size = -1) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    if (size >= 0) {
        ASSERT_TRUE(file.resize(size));  // sparse: no disk is used
    }
}

// Reads at most 64 bytes, so looking at a multi-gigabyte file stays cheap. A file that cannot be
// opened gives an empty array, which then fails the caller's comparison.
QByteArray headOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

// The two languages, each with its expected text.
struct Worded {
    const char* language;
    QString expected;
};

class WizardPlanSaveTest : public WizardStateTest {
protected:
    // The loops end on "es" and the language is set through a static call, so it would outlive the
    // fixture if it were not put back.
    void TearDown() override {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        WizardStateTest::TearDown();
    }
    // A folder of its own under the home folder, holding someone else's plan.md.
    QString folderWithForeignPlan(const QString& name, qint64 size) {
        QString folder = home() + U("/") + name;
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(QDir().mkpath(folder));
        // These are six bytes, a length the size and head checks of the first test count on.
        writeFile(folder + U("/plan.md"), "theirs", size);
        return folder;
    }
};

TEST_F(WizardPlanSaveTest, AForeignPlanIsMovedAsideAndTheNoticeSaysWhere) {
    struct Case {
        const char* what;
        qint64 size;  // -1: just its bytes
        bool finish;
    };
    // The large size is 3221225472 bytes, past what a signed 32-bit integer holds; the LL makes
    // the product 64-bit. Both sizes go through both routes, Save and finish.
    const Case cases[] = {
        {"a small plan on Save", -1, false},
        {"a large plan on Save", 3LL * 1024 * 1024 * 1024, false},
        {"a small plan at the finish", -1, true},
        {"a large plan at the finish", 3LL * 1024 * 1024 * 1024, true},
    };
    // Numbers the folders. The home folder lasts for the whole test, so without a new name each
    // round would meet the plan.md and plan.md.bak of the round before.
    int n = 0;
    for (const Case& c : cases) {
        for (const char* language : {"en", "es"}) {
            SCOPED_TRACE(std::string(c.what) + " " + language);
            AppLocalizations::setCurrent(U(language));
            NewProjectWizardState& w = toDelivery();
            const QString folder = folderWithForeignPlan(QString::number(++n), c.size);
            w._folderCtrl.setText(folder);
            // The host outlives the wizard that toDelivery() rebuilds, so its records are emptied
            // for the exact list compared below.
            host.asked.clear();
            host.messages.clear();
            host.replaceAnswer = true;
            if (c.finish) {
                // The finish is judged by its error line, while _savePlan() reports success by its
                // return value.
                w._finish();
                ASSERT_FALSE(w._error) << (w._error ? w._error->en.toStdString() : "");
            } else {
                ASSERT_TRUE(w._savePlan());
            }
            // One question and no more, naming the full path of the plan about to be moved.
            EXPECT_EQ(host.asked, QStringList{folder + U("/plan.md")});
            EXPECT_EQ(QFileInfo(folder + U("/plan.md.bak")).size(), c.size < 0 ? 6 : c.size);
            // Growing the file filled it with zero bytes, so the head of a large one is "theirs"
            // and 58 zeros, 64 bytes in all. A small one is compared as its bare 6 bytes.
            EXPECT_EQ(headOf(folder + U("/plan.md.bak")),
                      QByteArray("theirs").leftJustified(c.size < 0 ? 6 : 64, '\0'));
            const Worded words[] = {
                {"en", (c.finish ? U("Plan delivered at ") : U("plan.md saved at ")) + folder +
                           U("/plan.md. The plan.md that was there was moved to ") + folder +
                           U("/plan.md.bak.")},
                {"es", (c.finish ? U("Plan entregado en ") : U("plan.md guardado en ")) + folder +
                           U("/plan.md. El plan.md que había se movió a ") + folder + U("/plan.md.bak.")},
            };
            ASSERT_FALSE(host.messages.isEmpty());
            // Making one side a std::string compares the text; two plain char pointers would
            // compare addresses.
            EXPECT_EQ(host.messages.last(), (language == std::string("en") ? words[0] : words[1]).expected);
            if (c.finish) continue;

            // Its own plan next: replaced in place, no question, no note.
            ASSERT_TRUE(w._savePlan());
            // The list was not emptied after the first save, so a size still at 1 means the second
            // save asked nothing.
            EXPECT_EQ(host.asked.size(), 1);
            EXPECT_EQ(host.messages.last(),
                      (language == std::string("en") ? U("plan.md saved at ") : U("plan.md guardado en ")) +
                          folder + U("/plan.md"));
            // Hidden entries are listed too, so a leftover temporary file or a second backup would
            // show. QDir sorts by name by default, which puts plan.md first.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{U("plan.md"), U("plan.md.bak")}));
        }
    }
}

// Each failure of a save reads, whole, in the language in force; only the
// system's own reason stays as the system gives it.
TEST_F(WizardPlanSaveTest, SaveFailuresReadInTheLanguageInForce) {
    struct Case {
        const char* what;
        // Sets the wizard up to fail; gives the path the texts name.
        std::function<QString(NewProjectWizardState& w)> arrange;
        // Both texts are only the opening; what arrange returns is appended to make the full line
        // expected.
        const char* en;
        const char* es;
        bool limitFileSize = false;
    };
    // Declared ahead of the cases because their lambdas capture it by reference. Each arrange call
    // that uses it takes the next number, so the rounds get file1, file2, full3, full4, gone5 and
    // so on, and no round finds what another left.
    int n = 0;
    const Case cases[] = {
        {"a relative folder",
         [](NewProjectWizardState& w) {
             w._folderCtrl.setText(U("relative/place"));
             return U("relative/place");
         },
         "Could not save plan.md: invalid project folder: ",
         "No se pudo guardar plan.md: carpeta de proyecto no válida: "},
        {"a folder below a file",
         [&](NewProjectWizardState& w) {
             // A regular file stands where a parent folder would have to be, so creating the
             // folder fails whatever the permissions.
             const QString file = home() + U("/file") + QString::number(++n);
             writeFile(file, "x");
             w._folderCtrl.setText(file + U("/sub"));
             return file + U("/sub");
         },
         "Could not save plan.md: could not create the folder: ",
         "No se pudo guardar plan.md: no se pudo crear la carpeta: "},
        {"no free name to move the old plan aside",
         [&](NewProjectWizardState& w) {
             const QString folder = folderWithForeignPlan(U("full") + QString::number(++n), -1);
             // Takes every name the move could use: plan.md.bak for 1, then plan.md.bak-2,
             // plan.md.bak-3 and on up to kAsideNames. One name left free would let the save
             // succeed.
             for (int i = 1; i <= PlanFile::kAsideNames; ++i)
                 writeFile(folder + U("/plan.md.bak") + (i == 1 ? QString() : U("-") + QString::number(i)),
                           "o");
             w._folderCtrl.setText(folder);
             return folder + U("/plan.md");
         },
         "Could not save plan.md: no free name to move the earlier plan.md aside: ",
         "No se pudo guardar plan.md: no hay nombre libre para apartar el plan.md anterior: "},
        {"the old plan gone while asked",
         [&](NewProjectWizardState& w) {
             const QString folder = folderWithForeignPlan(U("gone") + QString::number(++n), -1);
             // The hook runs inside the question, so the plan is there when the wizard asks and
             // gone once it hears yes. The folder is captured by copy, as the hook runs after
             // arrange has returned.
             host.whileAsked = [folder] { QFile::remove(folder + U("/plan.md")); };
             w._folderCtrl.setText(folder);
             // Here and in the next case the text ends with the system's reason, not with a path.
             return QString::fromLocal8Bit(std::strerror(ENOENT));
         },
         "Could not save plan.md: could not move the earlier plan.md aside: ",
         "No se pudo guardar plan.md: no se pudo apartar el plan.md anterior: "},
        {"a write the system refuses",
         [&](NewProjectWizardState& w) {
             w._folderCtrl.setText(home() + U("/limited") + QString::number(++n));
             return QString::fromLocal8Bit(std::strerror(EFBIG));
         },
         "Could not save plan.md: could not write plan.md: ",
         "No se pudo guardar plan.md: no se pudo escribir plan.md: ", true},
    };
    for (const Case& c : cases) {
        for (const char* language : {"en", "es"}) {
            SCOPED_TRACE(std::string(c.what) + " " + language);
            AppLocalizations::setCurrent(U(language));
            NewProjectWizardState& w = toDelivery();
            // Answering yes makes sure a failure comes from the arranged cause and not from a
            // declined question.
            host.replaceAnswer = true;
            host.whileAsked = nullptr;
            const QString named = c.arrange(w);
            bool saved = true;
            if (c.limitFileSize) {
                // Any write past a few bytes fails as on a full quota.
                rlimit previous{};
                ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
                // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit
                // return EFBIG, the reason this case expects.
                const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
                rlimit limited = previous;
                // Only the soft limit is lowered. The hard one stays, so the process may raise the
                // soft limit again afterwards without privileges.
                limited.rlim_cur = 4;
                ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
                // The limit holds for the whole process, so it spans nothing but the save.
                saved = w._savePlan();
                ::setrlimit(RLIMIT_FSIZE, &previous);
                // The signal comes back after the limit is lifted; the other way round, a write in
                // between could end the process.
                std::signal(SIGXFSZ, previousSignal);
            } else {
                saved = w._savePlan();
            }
            host.whileAsked = nullptr;
            EXPECT_FALSE(saved);
            EXPECT_FALSE(w._planSaved);
            // The checks below dereference the error. Going on to the next round, where an ASSERT
            // would end the test, lets the remaining cases still run.
            if (!w._error) {
                ADD_FAILURE() << "no error line";
                continue;
            }
            // Both languages are checked whichever is in force, as the error carries the two texts
            // and in() picks one when it is shown.
            EXPECT_EQ(w._error->en, U(c.en) + named);
            EXPECT_EQ(w._error->es, U(c.es) + named);
            EXPECT_EQ(w._error->in(AppLocalizations::of()),
                      U(language == std::string("en") ? c.en : c.es) + named);
        }
    }
    // A relative path resolves against the working directory, so this shows that the refused save
    // created nothing there.
    EXPECT_FALSE(QFileInfo::exists(U("relative/place")));
}

// The error line of a failed save stays through folder changes and goes
// with the next save that succeeds; another action's error line stays.
TEST_F(WizardPlanSaveTest, ASaveErrorGoesWithTheNextSuccessfulSave) {
    for (const char* language : {"en", "es"}) {
        SCOPED_TRACE(language);
        AppLocalizations::setCurrent(U(language));
        NewProjectWizardState& w = toDelivery();
        const QString blocked = home() + U("/blocked-") + U(language);
        writeFile(blocked, "x");
        w._folderCtrl.setText(blocked + U("/sub"));
        ASSERT_FALSE(w._savePlan());
        ASSERT_TRUE(w._error);
        const Worded opening[] = {{"en", U("Could not save plan.md: ")},
                                  {"es", U("No se pudo guardar plan.md: ")}};
        // Only the opening is compared, since the test above covers the full texts.
        EXPECT_TRUE(w._error->in(AppLocalizations::of())
                        .startsWith((language == std::string("en") ? opening[0] : opening[1]).expected));

        // Two picks in a row show that no folder change clears the error. They also lead away from
        // the blocked path, which the save below needs in order to succeed.
        for (const char* name : {"/a-", "/b-"}) {
            host.folder = home() + U(name) + U(language);
            w._pickFolder();
            EXPECT_TRUE(w._error);  // not the save's success yet
        }
        ASSERT_TRUE(w._savePlan());
        EXPECT_TRUE(w._planSaved);
        EXPECT_FALSE(w._error) << (w._error ? w._error->en.toStdString() : "");
        ASSERT_TRUE(w._savePlan());
        EXPECT_FALSE(w._error);

        // The finish's own refusal is not the save's, and stays.
        host.replaceAnswer = false;
        // Someone else's plan makes the finish ask, and the host's no turns into the error line.
        w._folderCtrl.setText(folderWithForeignPlan(U("declined-") + U(language), -1));
        w._finish();
        ASSERT_TRUE(w._error);
        // A copy, because the save that follows could change the error it is compared with.
        const LocalizedText refused = *w._error;
        host.replaceAnswer = true;
        // Same folder, but the answer is now yes, so the save itself succeeds while the finish's
        // error must stay as it was.
        ASSERT_TRUE(w._savePlan());
        ASSERT_TRUE(w._error);
        EXPECT_EQ(*w._error, refused);
    }
}

}  // namespace
}  // namespace vx::app
