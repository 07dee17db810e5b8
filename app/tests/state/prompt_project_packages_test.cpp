// The design document's two package exports against the real core on a
// temporary database with the demo project: the project package and one build
// task's package are written where the save dialog says, read back and pass
// the package check; a refused package, a cancelled dialog and a failed write
// leave no file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "model/mockup.h"
#include "services/vpp_package/project_io.h"
#include "services/vpp_package/vpp.h"
#include "services/vpp_package/vpp_fixture.h"
#include "state/app_state.h"
#include "state/build_tasks_state.h"
#include "state/prompt_project_view_state.h"
#include "support/demo_editor.h"
#include "support/qtest_registry.h"
#include "support/stored_design.h"
#include "ui/common/unsaved_guard.h"

using namespace vx::app;
namespace fixture = vx::app::testing;

namespace {

// Answers the save dialog with `location` (none: cancelled) and keeps what it
// was asked.
struct SavingDialogs : PromptProjectDialogs {
    // Stays unset after init() unless a slot assigns it, so a slot that says nothing about a
    // location runs the cancelled path.
    std::optional<QString> location;
    // Counts over the whole slot and is reset by init(). A slot that exports several times
    // compares it with a value read beforehand or with a worked-out total.
    int asked = 0;
    FileTypeGroup type;
    QString confirmText;
    QString suggestedName;

    bool confirmReimport() override { return false; }
    void showPackage(const QList<ExportFile>&, qint64, bool) override {}
    // The request is recorded before the answer is given, so a cancelled dialog leaves its type,
    // button text and suggested name to check too. A later call overwrites them; the counter alone
    // remembers earlier ones.
    std::optional<QString> savePackageLocation(const FileTypeGroup& group, const QString& confirm,
                                               const QString& suggested) override {
        ++asked;
        type = group;
        confirmText = confirm;
        suggestedName = suggested;
        return location;
    }
};

// A file that cannot be opened gives the same empty array as an empty file. expectValidPackage()
// hands the bytes straight to Vpp::readZip, so a missing package has to show up there or in the
// validation after it.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins errors and leaves warnings out, one finding to a line. The result is the failure text of
// expectValidPackage(), which calls it when the report is not ok.
QString errorCodes(const VppValidationReport& report) {
    QStringList codes;
    for (const VppFinding& f : report.errors())
        codes << f.toString();
    return codes.join(QLatin1Char('\n'));
}

}  // namespace

// Runs each slot on a freshly loaded core, a freshly started demo project and an empty temporary
// folder, all made by init(). A slot calls openOn() to store one design and open a screen on it,
// then drives the export methods directly and reads the outcome from the error text, the notices,
// the recorded dialog request and the folder. Switching the language is global and is undone by
// the next init(), not by the slot.
class PromptProjectPackagesTest : public QObject {
    Q_OBJECT

private:
    // demo_ gets this core as a raw pointer and screen_ works on demo_'s state, so the core has to
    // outlive both.
    std::unique_ptr<VermiluxCore> core_;
    fixture::DemoEditor demo_;
    std::unique_ptr<QTemporaryDir> out_;
    // Holds raw pointers to demo_.state and to dialogs_. openOn() replaces it, so a
    // BuildTasksState made from the old screen must not be used afterwards.
    std::unique_ptr<PromptProjectViewState> screen_;
    // init() assigns a new value into this same object, so the address handed to setDialogs()
    // stays good for the life of the fixture.
    SavingDialogs dialogs_;
    // Holds text already rendered in the language current when the notice came. Switching language
    // later does not change entries, and openOn() does not clear them.
    QStringList notices_;

    VermiluxCore& core() { return *core_; }
    QString projectId() { return demo_.state->project()->id; }

    // The demo project with one prompt project: the clean design under
    // `name`, changed as told.
    void openOn(const QString& name = QStringLiteral("Tienda"),
                const std::function<void(Json&)>& change = {}) {
        // Whatever prompt projects the demo project holds are removed first, so that the design
        // stored next is the one the new screen opens.
        for (const PromptProjectSummary& s : core().listPromptProjects(projectId()))
            core().deletePromptProject(s.id);
        fixture::storeCleanDesign(core(), projectId(), name, change);
        // The design must be stored before this line, because the check below expects the
        // constructor to have opened an editor. When a slot calls openOn() again, the new screen
        // is built before the old one is destroyed, so for a moment both are attached to the same
        // state.
        screen_ = std::make_unique<PromptProjectViewState>(demo_.state.get());
        // A failed QVERIFY in a helper returns from the helper alone. The slot that called
        // openOn() goes on, though it is already marked as failed.
        QVERIFY(screen_->editor());
        screen_->setDialogs(&dialogs_);
        screen_->setAssetLoader(fixture::shippedSchemas());
        // The connection ends with the screen that sends it, so every openOn() connects again
        // without doubling the notices of the next screen.
        connect(screen_.get(), &PromptProjectViewState::notice,
                [this](const LocalizedText& text) { notices_.append(text.in(AppLocalizations::of())); });
    }

    // Renders the stored text in the language current at the call, so the same failure reads in
    // Spanish after a switch without a new export. No error gives an empty string, which lets
    // callers compare it with an expected empty text.
    QString error() const {
        return screen_->errorText() ? screen_->errorText()->in(AppLocalizations::of()) : QString();
    }

    // The file is a package that reads back and passes the check.
    VppPackage expectValidPackage(const QString& path, const VppDocumentCheck& check = {}) {
        // Reads the file from disk rather than trusting what the screen built, so the bytes
        // written are what gets checked. With `check` left at its default the validation runs
        // without a document check; the project package test passes the core's.
        VppPackage files = Vpp::readZip(readAll(path));
        const VppValidationReport report = Vpp::validate(files, fixture::shippedSchemas(), check);
        // Marks the test failed and goes on to the caller's own checks.
        if (!report.ok()) QTest::qFail(qPrintable(errorCodes(report)), __FILE__, __LINE__);
        return files;
    }

private slots:
    // Language and unsaved-choice provider are set through global functions, and several slots end
    // with Spanish selected, so both are put back before anything is built.
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setUnsavedChoiceProvider({});
        core_ = VermiluxCore::load();
        QVERIFY2(demo_.start(core_.get(), false), qPrintable(demo_.failure));
        out_ = std::make_unique<QTemporaryDir>();
        QVERIFY(out_->isValid());
        dialogs_ = SavingDialogs();
        notices_.clear();
    }

    // Tears down in dependency order: the screen points at the demo state, and the demo was
    // started with the core's pointer. The folder goes last, once nothing is left that could write
    // into it.
    void cleanup() {
        screen_.reset();
        demo_.stop();
        core_.reset();
        out_.reset();
    }

    void theProjectPackageIsWrittenAndPassesTheCheck() {
        openOn();
        // Unsaved changes are saved first; the package holds them.
        screen_->_edit(
            [](PromptProjectEditor& e) { e.setString("identity", "vision", "Pedidos en dos clics."); });
        // Read after the edit and before the export. The edit changes the draft and stores
        // nothing, so this is still the revision the design was opened with.
        const qint64 revision = screen_->promptProject()->revision;
        const QString path = out_->filePath(QStringLiteral("tienda.vpp"));
        dialogs_.location = path;
        screen_->_exportVpp();
        QVERIFY2(!screen_->errorText(), qPrintable(error()));
        QVERIFY(!screen_->busy());
        QVERIFY(!screen_->_dirty());
        // Exporting a dirty draft saves it exactly once: a design opened at revision n stands at n
        // + 1 afterwards. A second save on the way would show here as n + 2.
        QCOMPARE(screen_->promptProject()->revision, revision + 1);
        QCOMPARE(dialogs_.suggestedName, QStringLiteral("tienda.vpp"));
        QCOMPARE(dialogs_.type.label, QStringLiteral("Vermilux Project Package"));
        QCOMPARE(dialogs_.type.extensions, QStringList{QStringLiteral("vpp")});
        QCOMPARE(dialogs_.confirmText, QStringLiteral("Export"));

        // Adds the core's own check of the document to the package check, because this package
        // carries the full project document, unlike a task's package.
        const VppPackage files = expectValidPackage(path, VppProjectIo::coreDocumentCheck(core()));
        const Json manifest = Json::parse(files.find(QStringLiteral("manifest.json"))->toStdString());
        QCOMPARE(QString::fromStdString(manifest["package"]["id"].get<std::string>()),
                 QStringLiteral("tienda"));
        QCOMPARE(QString::fromStdString(manifest["profile"].get<std::string>()), QStringLiteral("web-app"));
        // The whole design travels under "document" in this entry. Finding the edited vision in it
        // shows that the package was made from the draft just saved and not from the revision
        // before.
        const Json stored = Json::parse(files.find(QStringLiteral("vermilux/project.json"))->toStdString());
        QCOMPARE(QString::fromStdString(stored["document"]["identity"]["vision"].get<std::string>()),
                 QStringLiteral("Pedidos en dos clics."));
        // Both stored mockups travel whole, not as references.
        for (const Json& reference : stored["document"]["mockups"]) {
            // A mockup's entry name is derived from its reference: a mockup_id of abc is looked up
            // as 04-design/mockups/abc.json.
            const QString* mockup = files.find(
                QStringLiteral("04-design/mockups/") +
                QString::fromStdString(reference["mockup_id"].get<std::string>()) + QStringLiteral(".json"));
            QVERIFY(mockup);
            QVERIFY(Json::parse(mockup->toStdString())["document"].is_object());
        }
        // The loop above would pass on an empty list without checking anything, so the number of
        // references is pinned as well. size_t matches the type of size(), which QCOMPARE needs.
        QCOMPARE(stored["document"]["mockups"].size(), size_t(2));
        // The warnings are those of the package check of what was written.
        const VppValidationReport report =
            Vpp::validate(files, fixture::shippedSchemas(), VppProjectIo::coreDocumentCheck(core()));
        // Checks the last notice because the save may announce itself first. The path is filled in
        // by the final arg(), so a percent sign in a folder name cannot be taken for a placeholder
        // of an earlier argument.
        QCOMPARE(notices_.last(), QStringLiteral("VPP package exported: %1 files, %2 warnings · %3")
                                      .arg(files.size())
                                      .arg(report.warnings().size())
                                      .arg(path));

        // Again in Spanish, over the file already there.
        AppLocalizations::setCurrent(QStringLiteral("es"));
        screen_->_exportVpp();
        QVERIFY2(!screen_->errorText(), qPrintable(error()));
        QCOMPARE(dialogs_.confirmText, QStringLiteral("Exportar"));
        // The design has not changed since the first export, so the file and warning counts of the
        // first package still hold for this one.
        QCOMPARE(notices_.last(), QStringLiteral("Paquete VPP exportado: %1 archivos, %2 avisos · %3")
                                      .arg(files.size())
                                      .arg(report.warnings().size())
                                      .arg(path));
        expectValidPackage(path);
        // One visible file remains: the second export replaced the first instead of adding a
        // numbered copy beside it.
        QCOMPARE(QDir(out_->path()).entryList(QDir::Files), QStringList{QStringLiteral("tienda.vpp")});
    }

    // The package id and the suggested name come from the name; the dialog
    // is cancelled, so nothing is written.
    void theSuggestedNameAndTheProfile() {
        // `name` is Json and not a string, so that a null value can stand for a document without
        // the key, which differs from a blank name.
        struct Case {
            Json name;
            const char* suggested;
        };
        // In the first row the space and the Á next to it fall outside plain letters and collapse
        // into one dash, so "Mi Proyecto Ágil" gives mi-proyecto- followed by gil. In the second
        // nothing usable is left and a fixed name takes over. Blank and missing names fall back
        // earlier, to the prompt project's own name.
        const QList<Case> cases = {
            {"Mi Proyecto Ágil", "mi-proyecto-gil.vpp"},
            {"¡¿?!", "proyecto-vermilux.vpp"},
            {"   ", "respaldo.vpp"},  // blank: the prompt project's name
            {Json(), "respaldo.vpp"},
        };
        openOn(QStringLiteral("Respaldo"));
        for (const Case& c : cases) {
            // The snapshot is changed and put back whole because one of the cases has to erase the
            // key, not merely set it to an empty value.
            screen_->_edit([&](PromptProjectEditor& e) {
                Json document = e.snapshot();
                if (c.name.is_null()) {
                    document["identity"].erase("name");
                } else {
                    document["identity"]["name"] = c.name;
                }
                e.replaceDocument(document);
            });
            // The counter runs on across the cases, so each case looks for one more request than
            // it found.
            const int asked = dialogs_.asked;
            notices_.clear();
            screen_->_exportVpp();
            // Cancelling the dialog counts as a choice and not as a failure: no error text appears
            // and the screen is free for the next export.
            QVERIFY2(!screen_->errorText(), qPrintable(error()));
            QCOMPARE(dialogs_.asked, asked + 1);
            QCOMPARE(dialogs_.suggestedName, QString::fromUtf8(c.suggested));
            QVERIFY(notices_.size() <= 1);  // the save's notice only
            QVERIFY(!screen_->busy());
        }
        QVERIFY(QDir(out_->path()).isEmpty());

        // Matching ignores case, as "MOBILE" shows, and knows Spanish words such as "Móvil" and
        // "Escritorio". It compares the whole text: "Mobile app" contains a known word but still
        // ends at web-app.
        const std::pair<const char*, const char*> profiles[] = {
            {"Móvil", "mobile"},       {"MOBILE", "mobile"},   {"Mobile app", "web-app"},
            {"Escritorio", "desktop"}, {"desktop", "desktop"}, {"API", "api"},
            {"backend", "backend"},    {"web", "web-app"},
        };
        for (const auto& [platform, profile] : profiles)
            QCOMPARE(PromptProjectViewState::_profileOf(Json{{"architecture", {{"platform", platform}}}}),
                     QString::fromLatin1(profile));
        // A document without an architecture section is accepted and gets the same default as an
        // unrecognised platform.
        QCOMPARE(PromptProjectViewState::_profileOf(Json::object()), QStringLiteral("web-app"));
    }

    void aDocumentWithErrorsIsNotExported() {
        // One requirement without acceptance criteria: a "missing" finding.
        openOn(QStringLiteral("Vacía"),
               [](Json& design) { design["requirements"][0]["acceptance"] = Json::array(); });
        // A location is set on purpose: if the export got as far as the dialog, it would write a
        // file here and the folder check below would fail.
        dialogs_.location = out_->filePath(QStringLiteral("vacia.vpp"));
        screen_->_exportVpp();
        // The package is checked before the user is asked where to put it, so a refused export
        // never opens the dialog.
        QCOMPARE(dialogs_.asked, 0);
        const QString text = error();
        // The code named is the first error of the package check.
        const VppBuild build = Vpp::build(screen_->editor()->snapshot(), QStringLiteral("vacia"),
                                          QStringLiteral("Vacía"), QStringLiteral("web-app"), [&] {
                                              // Builds the package by hand from the same draft,
                                              // with the project document included and the schema
                                              // files the screen holds, so that its findings can
                                              // be compared with the one the refusal named.
                                              VppBuildOptions options;
                                              options.includeProjectDocument = true;
                                              options.schemaFiles = screen_->_schemaFiles();
                                              return options;
                                          }());
        const QList<VppFinding> errors =
            Vpp::validate(build.files, fixture::shippedSchemas(), VppProjectIo::coreDocumentCheck(core()))
                .errors();
        QVERIFY(!errors.isEmpty());
        // The order of the findings matters, since the refusal names the first error. A change in
        // the order of the checks would change the message the user sees.
        QCOMPARE(errors.first().code, QStringLiteral("requirement.acceptance.missing"));
        QCOMPARE(text, QStringLiteral(
                           "The VPP package has errors and was not exported: requirement.acceptance.missing. "
                           "Fix the document and retry."));
        QVERIFY(!screen_->busy());
        QVERIFY(QDir(out_->path()).isEmpty());

        AppLocalizations::setCurrent(QStringLiteral("es"));
        screen_->_exportVpp();
        QCOMPARE(error(), QStringLiteral(
                              "El paquete VPP tiene errores y no se exportó: requirement.acceptance.missing. "
                              "Corrija el documento y reintente."));
    }

    // The refusal goes once its cause is gone: the export that next gets
    // through, the design's own save, or a revision stored elsewhere (the
    // core writes one when a mockup of the design is made) whose package
    // passes. A revision that leaves the cause, or another failure, stays.
    void theRefusalGoesWithItsCause() {
        // The first string is the English text and the second the Spanish one; the loop below
        // picks by the current language.
        const Text refusal{
            "The VPP package has errors and was not exported: requirement.acceptance.missing. Fix the "
            "document and retry.",
            "El paquete VPP tiene errores y no se exportó: requirement.acceptance.missing. Corrija el "
            "documento y reintente."};
        // Same sentence as the refusal above with another code, so the row that uses it fails if
        // the wrong finding comes first.
        const Text noScreen{
            "The VPP package has errors and was not exported: profile.missing_required. Fix the "
            "document and retry.",
            "El paquete VPP tiene errores y no se exportó: profile.missing_required. Corrija el "
            "documento y reintente."};
        // This failure does not come from the package check, which is why a stored revision that
        // passes the check must leave it standing.
        const Text pending{"Apply pending pseudocode before saving or exporting.",
                           "Aplica el pseudocódigo pendiente antes de guardar o exportar."};
        const auto noAcceptance = [](Json& design) {
            design["requirements"][0]["acceptance"] = Json::array();
        };
        // Takes out the mockups and leaves the first requirement linked to one component. The
        // failure expected for this design is the missing screen, not the acceptance criteria,
        // which are left alone.
        const auto noMockups = [](Json& design) {
            design["mockups"] = Json::array();
            design["requirements"][0]["links"] = Json::array({"component:c-1"});
        };
        // The correction for noAcceptance. It is applied to the stored document in one row and to
        // the screen's draft in others, so both ways of clearing the refusal use the same change.
        const auto accepted = [](Json& design) {
            design["requirements"][0]["acceptance"] = Json::array({"El pedido queda guardado"});
        };
        // Another part of the app stores a revision; the screen merges it at
        // its next notification.
        const auto storedElsewhere = [this](const std::function<void(Json&)>& change) {
            // Starts from the stored document and not from the screen's draft, so the screen meets
            // a revision it did not write. The call to _inputsChanged() delivers the notification
            // directly, without waiting for one.
            Json document = core().getPromptProject(screen_->promptProject()->id).document;
            change(document);
            core().savePromptProject(screen_->promptProject()->id, document,
                                     QStringLiteral("Otra herramienta"));
            screen_->_inputsChanged();
        };
        const auto refuse = [this] { screen_->_exportVpp(); };
        // One row of the table: `design` prepares the stored document, `failure` must leave the
        // error `shown`, and after `then` the error must equal `after`, where no value means that
        // it is gone. `row` serves the failure message.
        struct Case {
            const char* row;
            std::function<void(Json&)> design;
            std::function<void()> failure;
            Text shown;
            std::function<void()> then;
            std::optional<Text> after;
        };
        const QList<Case> cases = {
            {"a revision stored elsewhere adds the acceptance", noAcceptance, refuse, refusal,
             [&] { storedElsewhere(accepted); }, std::nullopt},
            {"a mockup made elsewhere gives the design its screen", noMockups, refuse, noScreen,
             [this] {
                 // The mockup has to name its prompt project before it is created, since that link
                 // is what makes the core store a new revision of the design. The design itself is
                 // not edited here.
                 MockupDoc screen(QStringLiteral("Inicio"));
                 screen.setPromptProjectId(screen_->promptProject()->id);
                 core().createMockup(screen, projectId());
                 screen_->_inputsChanged();
             },
             std::nullopt},
            {"a revision stored elsewhere leaves the cause", noAcceptance, refuse, refusal,
             [&] { storedElsewhere([](Json& design) { design["identity"]["vision"] = "Otra visión."; }); },
             refusal},
            {"the design's own save of the correction", noAcceptance, refuse, refusal,
             [this, accepted] {
                 screen_->_edit([&](PromptProjectEditor& e) {
                     Json document = e.snapshot();
                     accepted(document);
                     e.replaceDocument(document);
                 });
                 // Saving alone must clear the refusal; no export runs in this row. Inside the
                 // lambda a failed QVERIFY leaves the lambda, not the slot.
                 QVERIFY(screen_->_save());
             },
             std::nullopt},
            {"the export that next gets through", noAcceptance, refuse, refusal,
             [this, accepted] {
                 screen_->_edit([&](PromptProjectEditor& e) {
                     Json document = e.snapshot();
                     accepted(document);
                     e.replaceDocument(document);
                 });
                 // The corrected draft passes the check and reaches the dialog, which is
                 // cancelled. The refusal must be gone even though no file was written.
                 screen_->_exportVpp();
             },
             std::nullopt},
            {"another failure, then a revision stored elsewhere",
             {},
             [this] {
                 // Pseudocode left unapplied stops the export before the package is judged. The
                 // design of this row is the clean one, so the revision stored afterwards passes
                 // the check and still must not remove this error.
                 screen_->_setPendingPseudocode(QStringLiteral("p-1"), QStringLiteral("INICIO"));
                 screen_->_exportVpp();
             },
             pending,
             [&] { storedElsewhere(accepted); },
             pending},
        };
        // Six rows in two languages make twelve runs, each on a design and screen of its own.
        for (const char* language : {"en", "es"}) {
            AppLocalizations::setCurrent(QString::fromLatin1(language));
            for (const Case& c : cases) {
                const QString row =
                    QString::fromLatin1(language) + QStringLiteral(": ") + QString::fromUtf8(c.row);
                openOn(QStringLiteral("Tienda"), c.design);
                c.failure();
                QVERIFY2(error() == AppLocalizations::of().text(c.shown),
                         qPrintable(row + QStringLiteral(" · ") + error()));
                c.then();
                // An expected absence becomes an empty string, the same value error() gives when
                // nothing is shown.
                const QString expected = c.after ? AppLocalizations::of().text(*c.after) : QString();
                QVERIFY2(error() == expected, qPrintable(row + QStringLiteral(" · ") + error()));
                QVERIFY(!screen_->busy());
            }
        }
        // Of the six rows one reaches the dialog, the one whose second export passes, and it runs
        // once per language: 1 × 2 = 2. Refused exports and those stopped by pending pseudocode
        // add nothing.
        QCOMPARE(dialogs_.asked, 2);  // the exports that got through, cancelled
        QVERIFY(QDir(out_->path()).isEmpty());
    }

    // Where the file cannot be written the failure is shown, no success is
    // announced and nothing is left behind.
    void aFailedWriteLeavesNoFile() {
        openOn();
        // A plain file under the name the first target uses as a folder, so that nothing can be
        // created beneath it.
        QFile blocker(out_->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The second target is itself a directory, which cannot be opened as a file for writing.
        QVERIFY(QDir(out_->path()).mkdir(QStringLiteral("folder.vpp")));
        // Created after openOn() because it keeps working on the screen it is given, and local so
        // that it is gone before cleanup() releases that screen.
        BuildTasksState build(screen_.get());
        const QStringList targets = {out_->filePath(QStringLiteral("blocker/tienda.vpp")),
                                     out_->filePath(QStringLiteral("folder.vpp"))};
        for (const QString& target : targets) {
            dialogs_.location = target;
            notices_.clear();
            screen_->_exportVpp();
            // The reason given by the system follows the colon and differs between platforms, so
            // the comparison stops at the prefix.
            QVERIFY2(error().startsWith(QStringLiteral("Could not write ") + target + QStringLiteral(": ")),
                     qPrintable(error()));
            // The task export goes to the same target but reports through the build panel's own
            // error; the screen's error text is not used for it.
            build._exportTask(QStringLiteral("t-1"));
            QVERIFY(build.error);
            QVERIFY2(build.error->en.startsWith(QStringLiteral("Could not write ") + target +
                                                QStringLiteral(": ")),
                     qPrintable(build.error->en));
            // The flag must fall on failure too. While it is set _exportTask() does nothing, and
            // the next export would be ignored silently.
            QVERIFY(!build.exporting);
            // The save's notice at most, never a success.
            for (const QString& notice : notices_)
                QVERIFY2(!notice.contains(QLatin1String("exported")), qPrintable(notice));
            QVERIFY(!QFileInfo(target).isFile());
        }
        // Hidden entries are listed as well, so a leftover temporary file with a leading dot would
        // be caught.
        QCOMPARE(QDir(out_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("blocker"), QStringLiteral("folder.vpp")}));
        QVERIFY(QDir(out_->filePath(QStringLiteral("folder.vpp"))).isEmpty());
        AppLocalizations::setCurrent(QStringLiteral("es"));
        // No export runs between the switch and this check: the stored failure carries both
        // languages and is rendered anew.
        QVERIFY(error().startsWith(QStringLiteral("No se pudo escribir ")));
    }

    void oneTaskIsExportedAlone() {
        // Slash, colon and asterisk are legal in a task id but not in file names on every
        // platform, which is what the suggested name below has to deal with.
        const std::string taskId = "fase/1:alta*";
        // The second task gets the awkward id; the exports of t-1 further down rely on the first
        // one keeping its own.
        openOn(QStringLiteral("Tienda Ágil"), [&](Json& design) { design["tasks"][1]["id"] = taskId; });
        BuildTasksState build(screen_.get());
        const QString path = out_->filePath(QStringLiteral("tarea.vpp"));

        // Cancelled: nothing is written, nothing is said.
        build._exportTask(QString::fromStdString(taskId));
        QVERIFY(!build.error);
        QVERIFY(!build.exporting);
        // The project part is reduced to tienda-gil, and in the task id the three awkward
        // characters become underscores one by one: fase/1:alta* gives fase_1_alta_.
        QCOMPARE(dialogs_.suggestedName, QStringLiteral("tienda-gil-fase_1_alta_.vpp"));
        QCOMPARE(dialogs_.type.label, QStringLiteral("Vermilux Project Package"));
        QCOMPARE(dialogs_.confirmText, QStringLiteral("Export"));
        QVERIFY(notices_.isEmpty());
        QVERIFY(QDir(out_->path()).isEmpty());

        dialogs_.location = path;
        build._exportTask(QString::fromStdString(taskId));
        QVERIFY2(!build.error, qPrintable(build.error ? build.error->en : QString()));
        QVERIFY(!build.exporting);
        const VppPackage files = expectValidPackage(path);
        const Json manifest = Json::parse(files.find(QStringLiteral("manifest.json"))->toStdString());
        // A task's package has a fixed profile of its own, whatever the platform of the design.
        QCOMPARE(manifest["profile"], Json("ai-agent"));
        // Inside the manifest the task id stays as it is, slash and all. The replacement applies
        // to the suggested file name and must not leak into the package id or the tags.
        QCOMPARE(manifest["package"]["id"], Json("tienda-gil-" + taskId));
        QCOMPARE(manifest["package"]["tags"], Json::array({"ai-agent", "task:" + taskId}));
        QCOMPARE(
            notices_,
            QStringList{QStringLiteral("Task package exported: %1 files · %2").arg(files.size()).arg(path)});

        AppLocalizations::setCurrent(QStringLiteral("es"));
        build._exportTask(QStringLiteral("t-1"));
        QVERIFY(!build.error);
        QCOMPARE(dialogs_.confirmText, QStringLiteral("Exportar"));
        QCOMPARE(dialogs_.suggestedName, QStringLiteral("tienda-gil-t-1.vpp"));
        // The package is read back before the notice is compared, because another task may come to
        // a different number of files than the one exported before.
        const VppPackage first = expectValidPackage(path);
        QCOMPARE(
            notices_.last(),
            QStringLiteral("Paquete de la tarea exportado: %1 archivos · %2").arg(first.size()).arg(path));

        // Nothing starts while an export runs.
        const int asked = dialogs_.asked;
        // Set by hand to stand for an export in progress; the call must return before it asks for
        // a location.
        build.exporting = true;
        build._exportTask(QStringLiteral("t-1"));
        QCOMPARE(dialogs_.asked, asked);
        // Without this the call below would be ignored as well, and the unknown task would leave
        // no error.
        build.exporting = false;

        // A task the plan does not hold.
        build._exportTask(QStringLiteral("x"));
        QVERIFY(build.error);
        QCOMPARE(build.error->es, QStringLiteral("La tarea «x» no existe en el plan de construcción"));
        QVERIFY(!build.exporting);
    }

    void aProjectNameOfSymbolsOnly() {
        // No character of the name survives the reduction. The task export then falls back to
        // "proyecto", shorter than the proyecto-vermilux.vpp suggested for a whole project.
        openOn(QStringLiteral("***"));
        BuildTasksState build(screen_.get());
        build._exportTask(QStringLiteral("t-2"));
        QVERIFY2(!build.error, qPrintable(build.error ? build.error->en : QString()));
        QCOMPARE(dialogs_.suggestedName, QStringLiteral("proyecto-t-2.vpp"));
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is declared in a source
// file and not in a header.
VX_QTEST_MAIN(PromptProjectPackagesTest)
#include "prompt_project_packages_test.moc"
