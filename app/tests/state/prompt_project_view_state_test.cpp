// The prompt-project screen's state against the real core on a temporary
// database with the demo project: import, the keys each module writes, save
// and its refusal, merges of another client's revisions, data-model fields
// after a save, following a finding, and the window close with a buffered
// draft.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "common/core_exception.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/build_tasks_state.h"
#include "state/prompt_project_findings.h"
#include "state/prompt_project_view_state.h"
#include "state/unsaved_sources.h"
#include "support/await_open.h"
#include "support/demo_editor.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"

using namespace vx::app;

namespace {

// Needs a pointer to an object with a string "id", such as the editor's add methods return. The id
// is copied out, so it stays usable after later edits have moved the record itself.
QString idOf(const Json* record) {
    return QString::fromStdString((*record)["id"].get<std::string>());
}

// Comparing serialised text lets QCOMPARE print both sides when they differ, which it could not do
// for Json values.
QString dump(const Json& value) {
    return QString::fromStdString(value.dump());
}

// What a report says, in one comparable line.
QString reportLine(const EvaluationReport& report) {
    // A score of 40 with one finding gives "40 summary|code@target". The order of the findings is
    // part of the line, so two reports with the same findings in another order count as different.
    QString line = QString::number(report.score) + QLatin1Char(' ') + report.summary;
    for (const Finding& finding : report.findings)
        line += QLatin1Char('|') + finding.code + QLatin1Char('@') + finding.target;
    return line;
}

// Takes a JSON pointer such as /requirements/0/statement, where numbers index arrays. A path that
// does not exist gives a null value instead of throwing, so a missing key shows up as "null" in
// the failure text.
Json at(const Json& document, const char* pointer) {
    const Json::json_pointer path(pointer);
    return document.contains(path) ? document.at(path) : Json();
}

// Answers the re-import question as told and counts the package views.
struct ScriptedDialogs : PromptProjectDialogs {
    // False stands for "Keep editing". The save location is left as the base class defines it,
    // since the slots here do not export a .vpp file.
    bool reimport = false;
    int asked = 0;
    int packages = 0;
    bool confirmReimport() override {
        ++asked;
        return reimport;
    }
    void showPackage(const QList<ExportFile>&, qint64, bool) override { ++packages; }
};

// Truncates first, so short replacement content leaves no tail of the longer file. The file closes
// when the function returns, before the screen reads it. A failed open ends this helper but not
// the slot that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

// Runs each slot on a freshly loaded core with the demo project. Slots usually reduce that project
// to one prompt project, open a screen on it, change the draft through edit() or the stored copy
// through storeElsewhere(), and then compare three things: the draft in the editor, the document
// the core holds, and the texts the screen shows. app().refreshProjects() is what makes the screen
// notice a revision stored behind its back.
class PromptProjectViewStateTest : public QObject {
    Q_OBJECT

private:
    // Declared first and released last: the demo state and the screen both work on it through
    // plain pointers or references.
    std::unique_ptr<VermiluxCore> core_;
    testing::DemoEditor demo_;
    std::unique_ptr<PromptProjectViewState> screen_;

    VermiluxCore& core() { return *core_; }
    // Valid between demo_.start() and demo_.stop(), which is the span of a slot.
    AppState& app() { return *demo_.state; }
    // Looked up afresh on every call, so it follows the project that is open at that moment and
    // needs one to be open.
    QString projectId() { return app().project()->id; }

    // The demo project with exactly one prompt project, `name`, holding
    // `document` when one is given.
    PromptProject onlyPromptProject(const QString& name = QStringLiteral("Tienda"),
                                    const std::optional<Json>& document = std::nullopt) {
        // Clears the project first, so the screen has no choice which prompt project to open. The
        // one created here stands at revision 1, the number the revision checks below count from.
        for (const PromptProjectSummary& s : core().listPromptProjects(projectId()))
            core().deletePromptProject(s.id);
        return core().createPromptProject(name, projectId(), document);
    }

    void openScreen() {
        // The constructor opens the stored prompt project itself, so one has to exist already. A
        // slot that wants a screen without a design builds it directly instead.
        screen_ = std::make_unique<PromptProjectViewState>(&app());
        QVERIFY(screen_->editor() != nullptr);
    }

    // Another client stores a changed copy of the stored document.
    PromptProject storeElsewhere(const std::function<void(Json&)>& change) {
        // Changes the stored document and not the draft, which makes it a revision the screen
        // knows nothing about. The screen is not notified here; the slot decides when that
        // happens.
        PromptProject stored = core().getPromptProject(screen_->promptProject()->id);
        change(stored.document);
        return core().savePromptProject(stored.id, stored.document, QStringLiteral("otra herramienta"));
    }

    // Goes through the screen and not straight to the editor. Some slots call editor() on purpose,
    // to change the draft without the screen's part in it.
    void edit(const std::function<void(PromptProjectEditor&)>& change) { screen_->_edit(change); }

private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        // The provider is global and some slots finish with one that answers "save", so it is
        // emptied before the next slot can meet it.
        setUnsavedChoiceProvider({});
        core_ = VermiluxCore::load();
        QVERIFY2(demo_.start(core_.get(), false), qPrintable(demo_.failure));
    }

    // The screen goes first because it points at the demo state, and the core last because the
    // demo was started on it.
    void cleanup() {
        screen_.reset();
        demo_.stop();
        core_.reset();
    }

    void importFromTheCurrentProject() {
        for (const PromptProjectSummary& s : core().listPromptProjects(projectId()))
            core().deletePromptProject(s.id);
        // Built directly because openScreen() insists on an editor, and with no prompt project
        // stored there is none.
        screen_ = std::make_unique<PromptProjectViewState>(&app());
        QVERIFY(!screen_->promptProject());
        // A screen without a design still has a report to read, with a score of zero.
        QVERIFY(screen_->report().score == 0);
        QList<QString> notices;
        connect(screen_.get(), &PromptProjectViewState::notice,
                [&notices](const LocalizedText& text) { notices.append(text.en); });
        screen_->_import();
        QVERIFY(!screen_->errorText());
        QVERIFY(screen_->promptProject());
        // The second import finds the design made by the first. It answers with a notice and
        // neither an error nor a second prompt project.
        screen_->_import();
        QCOMPARE(notices, (QList<QString>{QStringLiteral("PromptProject created from the current project."),
                                          QStringLiteral("This project already has a PromptProject.")}));
        QVERIFY(!screen_->busy());
    }

    // What each module's editing writes reaches the saved document under the
    // key the module edits.
    void eachModuleWritesItsKey() {
        onlyPromptProject();
        openScreen();
        // A second view of the same draft: what it adds is stored by the screen's own save further
        // down.
        BuildTasksState build(screen_.get());
        // `module` is there for the failure message. `change` edits the draft, and `pointer` says
        // where in the stored document `expected` must then be found.
        struct Row {
            const char* module;
            std::function<void(PromptProjectEditor&)> change;
            const char* pointer;
            Json expected;
        };
        // The rows run one after another on a single draft, so index 0 in a pointer is the item
        // its own row added. The trailing space of "Tienda online " is expected back, because
        // plain strings are stored as typed.
        const QList<Row> rows = {
            {"identity", [](PromptProjectEditor& e) { e.setString("identity", "name", "Tienda online "); },
             "/identity/name", "Tienda online "},
            {"requirements",
             [](PromptProjectEditor& e) {
                 // An empty first argument addresses a list at the top of the document, here
                 // /requirements. The test cases below pass "testing" instead and end up in
                 // /testing/cases.
                 e.updateMap("", "requirements", idOf(e.addRequirement()), "statement", "El cliente paga");
             },
             "/requirements/0/statement", "El cliente paga"},
            {"contexts",
             [](PromptProjectEditor& e) {
                 e.updateMap("", "contexts", idOf(e.addContext()), "summary", "B2C");
             },
             "/contexts/0/summary", "B2C"},
            {"architecture", [](PromptProjectEditor& e) { e.setString("architecture", "platform", "web"); },
             "/architecture/platform", "web"},
            {"architecture",
             [](PromptProjectEditor& e) {
                 e.updateMap("", "decisions", idOf(e.addDecision()), "rationale", "simple");
             },
             "/decisions/0/rationale", "simple"},
            {"data_model",
             [](PromptProjectEditor& e) {
                 // The id is taken out before a field is added, so the later calls do not depend
                 // on the record pointer staying valid.
                 const QString entity = idOf(e.addEntity());
                 // The new field is found at index 1 and not 0, because a new entity already
                 // starts with a field of its own, named "id".
                 e.updateField(entity, idOf(e.addField(entity)), "name", "email");
             },
             "/data_model/entities/0/fields/1/name", "email"},
            {"processes",
             [](PromptProjectEditor& e) {
                 // List entries are trimmed, unlike plain strings: " timeout " is stored as
                 // "timeout".
                 e.setMapList("processes", idOf(e.addProcess()), "errors", {" timeout "});
             },
             "/processes/0/errors", Json::array({"timeout"})},
            {"diagrams",
             [](PromptProjectEditor& e) {
                 const QString diagram = idOf(e.addDiagram());
                 e.updateDiagramNode(diagram, idOf(e.addDiagramNode(diagram)), "label", "API");
             },
             "/diagrams/0/nodes/0/label", "API"},
            {"visual",
             [](PromptProjectEditor& e) {
                 e.addPaletteColor();
                 // Palette colours are addressed by position, not by id, so the colour just added
                 // to the empty palette is number 0.
                 e.updatePaletteColor(0, "hex", "#112233");
             },
             "/visual/palette/0/hex", "#112233"},
            {"mockups",
             [](PromptProjectEditor& e) {
                 // This row passes a complete record instead of creating an empty one and filling
                 // it in afterwards.
                 e.addMap("", "mockups",
                          Json{{"mockup_id", ""}, {"name", "Login"}, {"screen", ""}, {"notes", ""}}, "m");
             },
             "/mockups/0/name", "Login"},
            {"skills",
             [](PromptProjectEditor& e) {
                 e.updateMap("", "skills", idOf(e.addSkill("Capability to define")), "purpose", "pagos");
             },
             "/skills/0/purpose", "pagos"},
            {"testing",
             [](PromptProjectEditor& e) {
                 e.updateMap("testing", "cases", idOf(e.addTestCase()), "given", "carrito");
             },
             "/testing/cases/0/given", "carrito"},
            {"deliverables",
             [](PromptProjectEditor& e) {
                 e.setMapList("deliverables", idOf(e.addDeliverable()), "contents", {"manual"});
             },
             "/deliverables/0/contents", Json::array({"manual"})},
            {"instructions",
             [](PromptProjectEditor& e) {
                 e.setStrings("instructions", "workflow", {"leer", "probar"});
             },
             "/instructions/workflow", Json::array({"leer", "probar"})},
            {"notes",
             [](PromptProjectEditor& e) {
                 e.updateMap("", "notes", idOf(e.addNote()), "resolution", "hecho");
             },
             "/notes/0/resolution", "hecho"},
        };
        // All edits are made before the one save, so the comparison also shows that no module
        // overwrites what another has written.
        for (const Row& row : rows)
            edit(row.change);
        build.newTask();
        // Creating a task selects it as well, and the next line depends on that.
        QVERIFY(build.selectedTaskId);
        build.setTaskList(*build.selectedTaskId, "acceptance", {"compila"});
        build.addComponent();
        build.setComponentText(idOf(build._components().first()), "layer", "dominio");
        QVERIFY(screen_->_dirty());
        QVERIFY(screen_->_save());
        // Read from the core and not from the screen, so a value that stayed in the draft does not
        // pass for a stored one.
        const Json saved = core().getPromptProject(screen_->promptProject()->id).document;
        for (const Row& row : rows)
            QVERIFY2(at(saved, row.pointer) == row.expected,
                     qPrintable(QStringLiteral("%1 %2: %3")
                                    .arg(row.module, row.pointer,
                                         QString::fromStdString(at(saved, row.pointer).dump()))));
        QCOMPARE(dump(at(saved, "/tasks/0/acceptance")), dump(Json::array({"compila"})));
        // Nothing here set the title: it is the default newTask() gives, in the language selected
        // by init().
        QCOMPARE(dump(at(saved, "/tasks/0/title")), dump(Json("New task")));
        QCOMPARE(dump(at(saved, "/components/0/layer")), dump(Json("dominio")));
    }

    void saveAndItsRefusal() {
        onlyPromptProject();
        openScreen();
        QSignalSpy notices(screen_.get(), &PromptProjectViewState::notice);
        QVERIFY(!screen_->_dirty());
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Otra"); });
        QVERIFY(screen_->_dirty());
        QVERIFY(screen_->_save());
        // The prompt project was created at revision 1, so its first save makes revision 2. Both
        // languages are filled in at once, whichever is current.
        QCOMPARE(screen_->statusText()->en, QStringLiteral("Saved · revision 2"));
        QCOMPARE(screen_->statusText()->es, QStringLiteral("Guardado · revisión 2"));
        QVERIFY(notices.size() == 1);
        QVERIFY(!screen_->_dirty());
        // The save refreshes the list of prompt projects too; otherwise it would still name
        // revision 1.
        QVERIFY(screen_->summaries().first().revision == 2);

        const QString process = idOf(screen_->editor()->addProcess());
        // The text is held beside the draft and is not part of the process yet. It makes the
        // screen dirty all the same, since leaving now would lose it.
        screen_->_setPendingPseudocode(process, QStringLiteral("DEVOLVER ok"));
        QVERIFY(screen_->_dirty());
        // Unapplied text stops the save as a whole, the new process included, and the screen moves
        // to the module where the text can be applied.
        QVERIFY(!screen_->_save());
        QCOMPARE(screen_->errorText()->en,
                 QStringLiteral("Apply pending pseudocode before saving or exporting."));
        QCOMPARE(screen_->selectedModule(), QStringLiteral("processes"));
        // The refusal comes before anything is written, so the core still holds the revision of
        // the earlier save.
        QVERIFY(core().getPromptProject(screen_->promptProject()->id).revision == 2);
    }

    void pseudocodeApply() {
        onlyPromptProject();
        openScreen();
        QString process;
        // The id is copied out of the step because the checks afterwards look up errors and
        // pending text by process.
        edit([&](PromptProjectEditor& e) { process = idOf(e.addProcess()); });
        screen_->_setPendingPseudocode(process, QStringLiteral("no es pseudocodigo ("));
        // Text that does not compile leaves an error under the process id, and the typed text
        // stays pending, so the user can correct it instead of typing it again.
        screen_->_applyPseudocode(process, QStringLiteral("no es pseudocodigo ("));
        QVERIFY(screen_->pseudocodeErrors().value(process).startsWith(
            QStringLiteral("The pseudocode does not compile: ")));
        QVERIFY(screen_->pendingPseudocode().contains(process));
        const QString text = QStringLiteral(
            "RECIBIR solicitud DESDE usuario\nGUARDAR solicitud en ordenes\nDEVOLVER confirmacion");
        // A successful apply has to clear both the error of the failed attempt and the pending
        // text. Leaving either would keep a stale message or block the save at the end.
        screen_->_applyPseudocode(process, text);
        QVERIFY2(screen_->pseudocodeErrors().isEmpty(),
                 qPrintable(screen_->pseudocodeErrors().value(process)));
        QVERIFY(screen_->pendingPseudocode().isEmpty());
        QCOMPARE(screen_->statusText()->en, QStringLiteral("Pseudocode applied to the process."));
        // With nothing pending, the block shows text rendered from the process itself. Finding
        // DEVOLVER in it shows that the applied steps went into the draft and came back out.
        const PseudocodeBlock block = screen_->_pseudocodeBlock(process);
        QVERIFY(!block.pending);
        QVERIFY(!block.renderFailure);
        QVERIFY(block.text.contains(QLatin1String("DEVOLVER")));
        QVERIFY(screen_->_save());
    }

    // Another client restores an older revision: a clean draft follows it at
    // the next rebuild.
    void aCleanDraftFollowsARestore() {
        onlyPromptProject();
        openScreen();
        storeElsewhere([](Json& d) { d["identity"]["name"] = "Cambiado"; });
        // Restoring does not wind the counter back: the content of revision 1 is stored again as a
        // new revision.
        core().call(QStringLiteral("promptproject.restore"),
                    Json{{"prompt_project_id", screen_->promptProject()->id.toStdString()}, {"revision", 1}});
        app().refreshProjects();
        // Revision 1 was created, 2 holds the other client's name and 3 is the restore.
        QVERIFY(screen_->promptProject()->revision == 3);
        // Empty because identity.name is a value of its own inside the document, separate from the
        // name "Tienda" given to the prompt project.
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/name")), dump(Json("")));
        QVERIFY(PromptProjectEditor::same(screen_->editor()->snapshot(),
                                          core().getPromptProject(screen_->promptProject()->id).document));
        QVERIFY(!screen_->_dirty());
        QVERIFY(!screen_->errorText());
    }

    void anotherClientsChangeMergesOrConflicts() {
        onlyPromptProject();
        openScreen();
        // Left unsaved on purpose: a draft without changes would simply follow the stored
        // revision, as the slot above shows.
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Mía"); });
        // The other client touches a different key, so the two changes can be joined without
        // asking.
        storeElsewhere([](Json& d) { d["identity"]["vision"] = "Vender más"; });
        app().refreshProjects();
        QVERIFY(!screen_->errorText());
        // After a merge the draft rests on the other client's revision 2 while its own change is
        // still unsaved on top.
        QVERIFY(screen_->promptProject()->revision == 2);
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/name")), dump(Json("Mía")));
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/vision")), dump(Json("Vender más")));

        // The same key is now changed on both sides, from the shared revision 2 to two different
        // values, which no merge can settle.
        storeElsewhere([](Json& d) { d["identity"]["name"] = "Suya"; });
        app().refreshProjects();
        QCOMPARE(
            screen_->errorText()->en,
            QStringLiteral("The design changed in another tool and edits conflict. Your draft is preserved. "
                           "Details: Concurrent edits: design.identity.name"));
        // A conflict changes nothing in the draft, neither the user's value nor the rest of it.
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/name")), dump(Json("Mía")));
        // The conflict stays in force until it is settled, so the save is refused too, this time
        // with the bare reason in place of the longer explanation.
        QVERIFY(!screen_->_save());
        QCOMPARE(screen_->errorText()->en, QStringLiteral("Concurrent edits: design.identity.name"));
        // Revision 3 is the other client's. A save that had gone through in spite of the conflict
        // would have made it 4.
        QVERIFY(core().getPromptProject(screen_->promptProject()->id).revision == 3);
    }

    void fieldsAfterASave() {
        onlyPromptProject();
        openScreen();
        QString entity;
        // The entity ends up with three fields: the "id" it starts with, then email and team in
        // the order they were added.
        edit([&](PromptProjectEditor& e) {
            entity = idOf(e.addEntity());
            e.updateField(entity, idOf(e.addField(entity)), "name", "email");
            e.updateField(entity, idOf(e.addField(entity)), "name", "team");
        });
        QVERIFY(screen_->_save());
        // Fetched again after the save instead of keeping record pointers from before it; the
        // entity's id, a copied string, is still valid.
        const QList<Json*> entities = screen_->editor()->mapsAt("data_model", "entities");
        QVERIFY(entities.size() == 1);
        // Index 1 is the email field, since index 0 is the initial "id".
        const QString email = QString::fromStdString((*entities[0])["fields"][1]["id"].get<std::string>());
        edit([&](PromptProjectEditor& e) {
            e.updateField(entity, email, "name", "mail");
            e.updateField(entity, email, "key", "foreign");
        });
        Json fields = at(screen_->editor()->snapshot(), "/data_model/entities/0/fields");
        // Updating by id changes the field where it stands. A fourth entry would mean that the
        // field was not recognised after the save and was added again.
        QCOMPARE(fields.size(), std::size_t(3));
        QCOMPARE(dump(fields[1]["name"]), dump(Json("mail")));
        QCOMPARE(dump(fields[1]["key"]), dump(Json("foreign")));
        QCOMPARE(dump(fields[2]["name"]), dump(Json("team")));
        // The neighbouring field keeps the default key, so the change to "foreign" did not spill
        // over.
        QCOMPARE(dump(fields[2]["key"]), dump(Json("none")));
        edit([&](PromptProjectEditor& e) { e.removeField(entity, email); });
        QVERIFY(screen_->_save());
        fields = at(core().getPromptProject(screen_->promptProject()->id).document,
                    "/data_model/entities/0/fields");
        // From three fields one is removed: "id" and "team" stay, and team moves up to index 1.
        QCOMPARE(fields.size(), std::size_t(2));
        QCOMPARE(dump(fields[0]["name"]), dump(Json("id")));
        QCOMPARE(dump(fields[1]["name"]), dump(Json("team")));
    }

    void followAFindingAndCheckTheCorrection() {
        onlyPromptProject();
        openScreen();
        edit([](PromptProjectEditor& e) {
            // The id is fixed as r-1 so that the finding's target and the anchor can be written
            // out below. The empty acceptance list of a functional requirement is what raises the
            // finding.
            e.addMap("", "requirements",
                     Json{{"id", "r-1"},
                          {"code", "FR-001"},
                          {"kind", "functional"},
                          {"title", "Pagar"},
                          {"statement", "El cliente paga"},
                          {"priority", "must"},
                          {"status", "approved"},
                          {"acceptance", Json::array()},
                          {"links", Json::array()}},
                     "r");
        });
        screen_->_reevaluate();
        // A reference into the screen, read here before the next evaluation. The finding needed
        // later is copied out of it.
        const EvaluationReport& report = screen_->report();
        // Each chip's count has to agree with the report's own tally, which is keyed by the text
        // form of the severity.
        for (const SeverityChip& chip : severityChips(report))
            QVERIFY(chip.count == report.counts.value(wireValue(chip.severity)));
        std::optional<Finding> acceptance;
        for (const Finding& f : report.findings)
            if (f.code == QLatin1String("requirement.acceptance.missing") && f.target == QLatin1String("r-1"))
                acceptance = f;
        QVERIFY(acceptance);

        // Following a finding does two things: it changes the module at once and leaves a request
        // for the view to open sections and scroll once the page exists.
        screen_->_followFinding(*acceptance);
        QCOMPARE(screen_->selectedModule(), QStringLiteral("requirements"));
        // Put together from the kind of record, its id and the field: requirement, r-1 and
        // acceptance.
        QCOMPARE(*screen_->focusAnchor(), QStringLiteral("requirement-r-1-acceptance"));
        std::optional<FollowRequest> request = screen_->takeFollowRequest();
        QVERIFY(request);
        // The request carries the navigation number of the moment it was made. The view compares
        // the two to find out whether the user has moved on in the meantime.
        QCOMPARE(request->generation, screen_->navigationGeneration());
        // The requirement's section must be opened before scrolling, as the anchor lies inside it.
        QVERIFY(request->sectionsToOpen.contains(screen_->expansionKey("r-1")));
        // The default passed in is "closed", so the answer "open" can come from nothing but the
        // finding having been followed.
        QVERIFY(screen_->isExpanded(screen_->expansionKey("r-1"), false));
        // The full key joins prompt project, module and anchor, which keeps equal anchors of
        // different designs or modules apart.
        QCOMPARE(screen_->anchorKey(request->anchor),
                 screen_->promptProject()->id + "/requirements/requirement-r-1-acceptance");

        // A module change before the next frame: the deferred steps see
        // another generation and stop.
        screen_->_selectModule("identity");
        QVERIFY(request->generation != screen_->navigationGeneration());
        QVERIFY(!screen_->focusFinding());

        screen_->_followFinding(*acceptance);
        // Nothing was corrected since the finding was followed, so the evaluation still contains
        // it and the status says so instead of staying silent.
        screen_->_reevaluate();
        QCOMPARE(
            screen_->statusText()->en,
            QStringLiteral("The finding remains open. Review the guidance and apply the field changes."));
        // Fills the one list the finding is about; the next evaluation no longer reports it and
        // ends the guidance, focus and anchor included.
        edit([](PromptProjectEditor& e) {
            e.setMapList("requirements", "r-1", "acceptance", {"Cobro confirmado"});
        });
        screen_->_reevaluate();
        QCOMPARE(screen_->statusText()->en,
                 QStringLiteral("Finding resolved in the draft. Press Save to keep the correction."));
        QVERIFY(!screen_->focusFinding());
        QVERIFY(!screen_->focusAnchor());
        // The correction exists in the draft alone. Resolving a finding does not save.
        QVERIFY(screen_->_dirty());
    }

    void windowCloseAsksForABufferedDraft() {
        const PromptProject first = onlyPromptProject(QStringLiteral("Primero"));
        const PromptProject second = core().createPromptProject(QStringLiteral("Segundo"), projectId());
        openScreen();
        // Chooses the first prompt project explicitly and does not rely on which of the two the
        // screen opened by itself.
        screen_->_switchTo(first.id);
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Borrador"); });
        // Leaving a changed draft neither saves nor drops it: it is kept aside for its prompt
        // project.
        screen_->_switchTo(second.id);
        QCOMPARE(screen_->promptProject()->id, second.id);
        // _dirty() speaks for the open design alone, while anyDirty() also counts drafts kept
        // aside. The window close has to go by the second, or this draft would be lost.
        QVERIFY(!screen_->_dirty());
        QVERIFY(screen_->anyDirty());

        int asked = 0;
        setUnsavedChoiceProvider([&asked] {
            ++asked;
            return UnsavedChoice::cancel;
        });
        // "Cancel" stops the close, is asked once and leaves the draft as it was.
        QVERIFY(!guardWindowClose(nullptr, app()));
        QVERIFY(asked == 1);
        QVERIFY(screen_->anyDirty());

        setUnsavedChoiceProvider([] { return UnsavedChoice::save; });
        // "Save" stores the draft kept aside even though another prompt project is open, and the
        // close may go ahead.
        QVERIFY(guardWindowClose(nullptr, app()));
        QVERIFY(!screen_->anyDirty());
        const PromptProject stored = core().getPromptProject(first.id);
        // Created at revision 1 and saved once by the close.
        QVERIFY(stored.revision == 2);
        QCOMPARE(dump(at(stored.document, "/identity/name")), dump(Json("Borrador")));

        // The buffered draft comes back when its prompt project is chosen.
        screen_->_switchTo(first.id);
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/name")), dump(Json("Borrador")));
        QVERIFY(!screen_->_dirty());
    }

    void discardReturnsToTheOpenRevision() {
        onlyPromptProject();
        openScreen();
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Otra"); });
        // Pending text counts as unsaved work of its own, so discarding has to drop it together
        // with the edited fields.
        screen_->_setPendingPseudocode("p", "x");
        screen_->_discard();
        QVERIFY(!screen_->_dirty());
        QVERIFY(screen_->pendingPseudocode().isEmpty());
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/name")), dump(Json("")));
    }

    // An answer counts only for the document, module and editor it was asked
    // for; applying it goes through the core's merge.
    void assistantDraftAppliesOnlyToItsDocument() {
        onlyPromptProject();
        openScreen();
        screen_->_selectModule("notes");
        // Describes the screen as it is at the call, the way a request would when it is sent. The
        // binding ties the answer to the editor object, the prompt project, the module and the
        // exact text of the draft; a difference in one of them makes the answer stale.
        auto ticketNow = [this] {
            AssistantTicket ticket;
            ticket.generation = screen_->assistantGeneration();
            ticket.snapshot = screen_->editor()->snapshot();
            ticket.binding = {screen_->editor(), screen_->promptProjectId(), screen_->selectedModule(),
                              screen_->editor()->snapshotText()};
            return ticket;
        };
        const Json proposal = {{"module", "notes"},
                               {"summary", "Una pregunta"},
                               {"items", Json::array({Json{{"text", "¿Quién aprueba?"}}})},
                               {"fields", Json::object()}};
        ProposalDraft draft;
        draft.proposal = proposal;
        // The core works out the preview against the draft as it is now. Nothing is applied yet,
        // and the preview has to be valid for the draft to be offered at all.
        draft.preview = core().proposePromptProject(screen_->editor()->snapshot(), proposal);
        QVERIFY(draft.preview.valid);

        // Typing before the answer arrives drops it without a trace.
        AssistantTicket stale = ticketNow();
        // This changes the text of the draft, so the binding taken just before no longer matches
        // it.
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "x"); });
        screen_->_assistantAnswered(stale, draft);
        QVERIFY(!screen_->draft());
        QVERIFY(!screen_->assistantMessage());

        // The same answer with a fresh ticket is accepted. The name typed meanwhile does not get
        // in the way, because the proposal adds a note and leaves the identity alone.
        screen_->_assistantAnswered(ticketNow(), draft);
        QVERIFY(screen_->draft());
        QCOMPARE(screen_->draft()->summary(), QStringLiteral("Una pregunta"));
        QVERIFY(screen_->_canApplyDraft());
        screen_->_applyDraft();
        QVERIFY(!screen_->draft());
        QVERIFY2(screen_->statusText()->en.startsWith(QLatin1String("Proposal applied (")),
                 qPrintable(screen_->statusText()->en));
        QVERIFY(screen_->editor()->mapsAt("", "notes").size() == 1);
        // An applied proposal is an edit like another: it waits in the draft for the user's save.
        QVERIFY(screen_->_dirty());

        screen_->_assistantAnswered(ticketNow(), draft);
        // A waiting proposal belongs to the module it was asked in and is dropped when the user
        // leaves it.
        screen_->_selectModule("identity");
        QVERIFY(!screen_->draft());
        // The ticket is current this time, so an answer without a proposal is not ignored but
        // reported.
        screen_->_assistantAnswered(ticketNow(), std::nullopt);
        QCOMPARE(screen_->assistantMessage()->en,
                 QStringLiteral("The assistant returned no usable proposal. Nothing was applied."));
        // Without an AI provider nothing is asked.
        QVERIFY(!screen_->_startAssistant());
        QCOMPARE(screen_->assistantMessage()->en,
                 QStringLiteral("Connect a provider in the AI section to get help with your design."));
    }

    void exportToTheProjectAndReimport() {
        onlyPromptProject();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        core().updateProject(projectId(), std::nullopt, QString());
        // The folder was changed in the core, so the project is opened again for the app state to
        // take it up. Opening finishes later, hence the wait before anything reads the state.
        app().openProject(projectId());
        vx::app::testing::awaitOpen(app());
        onlyPromptProject();
        openScreen();
        ScriptedDialogs dialogs;
        screen_->setDialogs(&dialogs);
        // Without a code folder there is nowhere to write, and the export stops with this message
        // instead of choosing a place.
        screen_->_writeToDisk();
        QCOMPARE(screen_->errorText()->en,
                 QStringLiteral(
                     "The project has no code folder: pick one in the wizard or settings before exporting."));

        core().updateProject(projectId(), std::nullopt, folder.path());
        app().openProject(projectId());
        vx::app::testing::awaitOpen(app());
        QCOMPARE(screen_->_projectFolder(), folder.path());
        QList<QString> notices;
        // Connected after the failed attempt, so the count below covers the next export alone.
        connect(screen_.get(), &PromptProjectViewState::notice,
                [&notices](const LocalizedText& text) { notices.append(text.en); });
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Tienda Ágil"); });
        screen_->_writeToDisk();
        QVERIFY2(!screen_->errorText(),
                 qPrintable(screen_->errorText() ? screen_->errorText()->en : QString()));
        QVERIFY(!screen_->_dirty());  // saved first
        // Two notices: one from the save the export makes first and one for the files written.
        QVERIFY(notices.size() == 2);
        QVERIFY2(notices.last().endsWith(QLatin1String(" files written under promptproject/")),
                 qPrintable(notices.last()));
        // The snapshot the re-import reads back; the edits below change this file to play the part
        // of someone working on the package outside the app.
        const QString plan = folder.filePath("promptproject/plan.vermilux.json");
        QVERIFY(QFile::exists(folder.filePath("promptproject/plan.md")));
        QVERIFY(QFile::exists(plan));

        screen_->_showPackage();
        QVERIFY(dialogs.packages == 1);

        QFile file(plan);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Json snapshot = Json::parse(file.readAll().toStdString());
        file.close();
        snapshot["identity"]["name"] = "Reimportada";
        writeFile(plan, QByteArray::fromStdString(snapshot.dump()));
        // The export has just saved the draft, so there is nothing to lose and the question is not
        // asked.
        screen_->_reimport();
        QVERIFY(dialogs.asked == 0);
        QCOMPARE(screen_->statusText()->en,
                 QStringLiteral("Package reimported. Review and save to version it."));
        // Re-importing fills the draft and stores nothing. The user still has to save before it
        // becomes a revision.
        QVERIFY(screen_->_dirty());
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/name")), dump(Json("Reimportada")));

        // Dirty: "Keep editing" changes nothing.
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Mía"); });
        // This time the draft has unsaved changes, the question comes up and the scripted answer
        // is no.
        screen_->_reimport();
        QVERIFY(dialogs.asked == 1);
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/name")), dump(Json("Mía")));
        // Puts the draft back to the stored revision. With a dirty draft the cases below would end
        // at the question and never read the file.
        screen_->_discard();

        struct Case {
            QByteArray content;
            QString error;
        };
        // Three ways a snapshot can fail: valid JSON that is no object, text that is no JSON, and
        // an object whose revision has the wrong type and is turned down with a CoreException.
        // Only the start of each message is compared, since details may follow.
        const QList<Case> cases = {
            {"[1]", QStringLiteral("The package snapshot is not a valid document.")},
            {"{", QStringLiteral("Could not reimport: ")},
            {R"({"revision":"x"})", QStringLiteral("Could not reimport: CoreException(invalid_argument)")},
        };
        for (const Case& c : cases) {
            writeFile(plan, c.content);
            screen_->_reimport();
            QVERIFY2(screen_->errorText() && screen_->errorText()->en.startsWith(c.error),
                     qPrintable(screen_->errorText() ? screen_->errorText()->en : QStringLiteral("<none>")));
            // A failed re-import leaves the draft untouched, which also lets the next case start
            // clean.
            QVERIFY(!screen_->_dirty());
        }
        // A missing file is told apart from a damaged one and gets advice of its own.
        QFile::remove(plan);
        screen_->_reimport();
        QCOMPARE(screen_->errorText()->en,
                 QStringLiteral("No exported package in this folder: export first."));
    }

    void openingLaysOutDiagramsNeverPlaced() {
        // The nodes carry no coordinates. The first diagram has two connected nodes to lay out,
        // the second a single node.
        const Json document = Json::parse(R"({"diagrams":[
            {"id":"g-1","kind":"architecture","title":"A","nodes":[{"id":"a","label":"Web"},{"id":"b","label":"API"}],
             "edges":[{"id":"e","from":"a","to":"b"}]},
            {"id":"g-2","kind":"flow","title":"B","nodes":[{"id":"c","label":"Solo"}],"edges":[]}]})");
        onlyPromptProject(QStringLiteral("Con diagrama"), document);
        openScreen();
        QVERIFY(screen_->editor()->mapsAt("", "diagrams").size() == 2);
        // The placement is no edit of the user's: nothing asks to be saved.
        QVERIFY(!screen_->_dirty());
        QVERIFY(!screen_->anyDirty());
        // Asks the sources registered for the window close as well, because one that called itself
        // dirty would bring up the save question for a design the user has not touched.
        for (const auto& [handle, source] : unsavedSources())
            QVERIFY2(!source.dirty(), source.message.en);
        // One coordinate other than zero is enough, since a layout may well leave one of the two
        // nodes at the origin.
        const auto placedOnce = [](const Json& placed) {
            const Json& nodes = placed["diagrams"][0]["nodes"];
            return nodes[0]["x"].get<double>() != 0 || nodes[0]["y"].get<double>() != 0 ||
                   nodes[1]["x"].get<double>() != 0 || nodes[1]["y"].get<double>() != 0;
        };
        const Json placed = screen_->editor()->snapshot();
        QVERIFY(placedOnce(placed));
        // A lone node stays at zero, so zero coordinates do not by themselves mean that a diagram
        // was passed over.
        QVERIFY(placed["diagrams"][1]["nodes"][0]["x"].get<double>() == 0);
        // Stored as it was until the user saves; then the placement goes too.
        const QString id = screen_->promptProject()->id;
        QVERIFY(!placedOnce(core().getPromptProject(id).document));
        // An ordinary edit gives the user something to save; the placement alone would not have.
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Con nombre"); });
        QVERIFY(screen_->_dirty());
        QVERIFY(screen_->_save());
        const Json stored = core().getPromptProject(id).document;
        QVERIFY(placedOnce(stored));
        // The nodes are stored exactly as they were placed on opening. A second layout at the save
        // could move them under the user's eyes.
        QCOMPARE(dump(stored["diagrams"][0]["nodes"]), dump(placed["diagrams"][0]["nodes"]));
        QVERIFY(!screen_->_dirty());
    }

    // An edit after the placement, thrown away, goes back to the stored
    // document: the diagram as it was never placed.
    void discardAfterPlacementReturnsToTheStoredDocument() {
        const Json document = Json::parse(R"({"diagrams":[
            {"id":"g-1","kind":"architecture","title":"A","nodes":[{"id":"a","label":"Web"},{"id":"b","label":"API"}],
             "edges":[]}]})");
        onlyPromptProject(QStringLiteral("Con diagrama"), document);
        openScreen();
        // Without an edit there would be nothing to discard, as the placement does not make the
        // draft dirty.
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Otro"); });
        screen_->_discard();
        QVERIFY(!screen_->_dirty());
        // The second node is the one to look at here: back at zero, it shows that the draft was
        // taken from the stored document and not from the placed copy.
        QVERIFY(screen_->editor()->snapshot()["diagrams"][0]["nodes"][1]["x"].get<double>() == 0);
    }

    void megapromptAndImpacts() {
        onlyPromptProject();
        openScreen();
        edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Tienda Ágil"); });
        MegapromptPage page = screen_->_megaprompt();
        QVERIFY2(!page.failure, qPrintable(page.failure.value_or(QString())));
        QVERIFY(!page.text.isEmpty());
        QVERIFY(!page.pendingPseudocode);
        // Kept to show that the page follows the draft: the requirement added next changes the
        // text without a save.
        const QString first = page.text;
        edit([](PromptProjectEditor& e) {
            e.updateMap("", "requirements", idOf(e.addRequirement()), "title", "Cobrar");
        });
        page = screen_->_megaprompt();
        QVERIFY(page.text != first);
        // Pending pseudocode is flagged on the page but does not hold back the text, unlike a save
        // or an export, which it stops.
        screen_->_setPendingPseudocode("p", "x");
        page = screen_->_megaprompt();
        QVERIFY(page.pendingPseudocode);
        QCOMPARE(page.text, screen_->megapromptText());

        // The record is not part of the draft and its code is blank, so the key falls back to the
        // id, r-9. An unknown record gives an empty impact and no failure.
        const std::optional<RequirementImpact> impact =
            screen_->_requirementImpact(Json{{"id", "r-9"}, {"code", " "}, {"title", "Sin código"}});
        QVERIFY(impact);
        QCOMPARE(impact->key, QStringLiteral("r-9"));
        QVERIFY(!impact->known);
        QVERIFY(impact->lines.isEmpty());
    }

    void buildTaskSeedReplacesTheTasks() {
        onlyPromptProject();
        openScreen();
        BuildTasksState build(screen_.get());
        // A task made by hand, there to be replaced: it must be neither kept nor still selected
        // after the proposal is accepted.
        build.newTask();
        edit([](PromptProjectEditor& e) { e.addProcess(); });
        const std::optional<BuildProposal> seed = build._seed();
        QVERIFY(seed);
        QCOMPARE(seed->key, QStringLiteral("tasks"));
        build.accept(*seed);
        QVERIFY(!build.selectedTaskId);
        // Equal sizes show that the proposal replaced the list. Had it been appended, the
        // hand-made task would make it one longer.
        QVERIFY(build._tasks().size() == seed->items.size());
        // Impact targets carry a prefix for the kind of record, so a task with the id t-1 is asked
        // for as task:t-1.
        build._showImpact(QStringLiteral("task:") +
                          QString::fromStdString((*build._tasks().first())["id"].get<std::string>()));
        QVERIFY(build.impact);
        QVERIFY(build.impactCard().known);
    }

    // A module change shows the report of the draft as it is then, however
    // the draft was changed since the last evaluation, and the same report
    // when nothing was.
    void aModuleChangeReportsTheDraftAsItIsNow() {
        onlyPromptProject();
        openScreen();
        struct Step {
            const char* what;
            const char* module;
            std::function<void()> change;
        };
        // The steps run on the same draft one after another, and every step moves to another
        // module than the one before, so each selection is a real change.
        const QList<Step> steps = {
            {"nothing edited", "requirements", [] {}},
            {"an edit step", "contexts",
             [this] { edit([](PromptProjectEditor& e) { e.addRequirement(); }); }},
            {"a change in place", "processes",
             [this] { screen_->editor()->workingDocument()["requirements"].clear(); }},
            {"an edit, then its undoing", "identity",
             [this] {
                 edit([](PromptProjectEditor& e) { e.setString("identity", "name", QString()); });
                 edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Tienda"); });
             }},
            {"the draft replaced", "requirements",
             [this] {
                 Json document = screen_->editor()->snapshot();
                 document["identity"]["description"] = "Pedidos en línea";
                 screen_->editor()->replaceDocument(document);
             }},
            {"the report renewed by hand", "identity", [this] { screen_->_reevaluate(); }},
        };
        for (const Step& step : steps) {
            // Turned into text before the change, because report() refers to the screen's current
            // report and would move along with it.
            const QString before = reportLine(screen_->report());
            step.change();
            // Changing the draft leaves the shown report as it was. In the step that renews it by
            // hand the result is the same too, as the last module change had already evaluated
            // this draft.
            QCOMPARE(reportLine(screen_->report()), before);
            screen_->_selectModule(QString::fromLatin1(step.module));
            QCOMPARE(screen_->selectedModule(), QString::fromLatin1(step.module));
            // The expected report is worked out anew by the core from the current snapshot, so an
            // outdated report kept from before cannot pass.
            QVERIFY2(reportLine(screen_->report()) ==
                         reportLine(core().evaluatePromptProject(screen_->editor()->snapshot())),
                     step.what);
        }
    }

    // The build panel's task, impact and error line outlive a save, a
    // discard and a merge (each builds the module page anew); a module
    // change or another prompt project starts the panel afresh.
    void theBuildPanelKeepsItsTask() {
        onlyPromptProject(QStringLiteral("Primero"));
        core().createPromptProject(QStringLiteral("Segundo"), projectId());
        openScreen();
        const QString first = screen_->promptProject()->id;
        QString other;
        // Which of the two was opened is not assumed; the one that is not open becomes `other`.
        for (const PromptProjectSummary& summary : screen_->summaries())
            if (summary.id != first) other = summary.id;
        QVERIFY(!other.isEmpty());
        screen_->_selectModule(QStringLiteral("build"));
        // The panel state that belongs to the screen, not a separate one as in other slots,
        // because the question is what the screen does to it.
        BuildTasksState& build = screen_->buildTasks();
        build.newTask();
        QVERIFY(build.selectedTaskId);
        const QString task = *build.selectedTaskId;
        QVERIFY(screen_->_save());
        build._showImpact(QStringLiteral("task:") + task);
        // Used to get an error line into the panel. The steps below look for this same text, so
        // its wording does not matter here.
        QVERIFY(!build._derive());  // no diagram to derive from: the error line
        QVERIFY(build.impact && build.error);
        const QString error = build.error->en;

        struct Step {
            const char* what;
            std::function<void()> run;
        };
        // None of these steps selects anything itself: task, impact and error must all still be
        // there from before, after every step in turn.
        const QList<Step> kept = {
            {"save",
             [this] {
                 edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Otra"); });
                 QVERIFY(screen_->_save());
             }},
            {"discard",
             [this] {
                 edit([](PromptProjectEditor& e) { e.setString("identity", "name", "Descartada"); });
                 screen_->_discard();
             }},
            {"merge",
             [this] {
                 // The draft is clean at this point, so the other client's revision is taken in
                 // without a conflict.
                 storeElsewhere([](Json& d) { d["identity"]["description"] = "Desde otra herramienta"; });
                 app().refreshProjects();
             }},
            {"the same module asked again", [this] { app().showDesign("build"); }},
        };
        for (const Step& step : kept) {
            step.run();
            QVERIFY2(build.selectedTaskId == task, step.what);
            // A kept id is not enough: the task has to be found under it in the draft as it stands
            // after the step.
            QVERIFY2(build.selectedTask() != nullptr, step.what);
            QVERIFY2(build.impact && build.impactTarget == QStringLiteral("task:") + task, step.what);
            QVERIFY2(build.error && build.error->en == error, step.what);
        }
        // Shows that the merge step really brought in the other client's text, without which its
        // checks would prove nothing.
        QCOMPARE(dump(at(screen_->editor()->snapshot(), "/identity/description")),
                 dump(Json("Desde otra herramienta")));

        const QList<Step> reset = {
            {"a module change",
             [this] {
                 // Two moves, since selecting the module that is already open resets nothing, as
                 // the last of the steps above shows.
                 screen_->_selectModule(QStringLiteral("identity"));
                 screen_->_selectModule(QStringLiteral("build"));
             }},
            {"another prompt project", [this, other] { screen_->_switchTo(other); }},
        };
        for (const Step& step : reset) {
            // The panel is filled again before each step, because the step before has just emptied
            // it.
            build.select(task);
            build._showImpact(QStringLiteral("task:") + task);
            build._seed();
            step.run();
            QVERIFY2(!build.selectedTaskId && !build.impact && build.impactTarget.isEmpty() && !build.error,
                     step.what);
        }
        // Going back to the first prompt project does not bring its old selection back; unlike a
        // changed draft, panel state is not kept aside.
        screen_->_switchTo(first);
        QVERIFY(!build.selectedTaskId);
    }

    // Leaving for no design at all closes the draft with what belongs to it:
    // nothing is dirty without an editor. The window close's Save then says
    // why it cannot store the draft left behind.
    void closingTheDraftTakesItsPendingPseudocode() {
        // Listed with an empty project id and not with projectId(), so that the design created
        // next is the only one in the store. Otherwise the screen could find another design to
        // open once the project is deleted.
        for (const PromptProjectSummary& s : core().listPromptProjects(QString()))
            core().deletePromptProject(s.id);
        onlyPromptProject();
        openScreen();
        screen_->_selectModule(QStringLiteral("processes"));
        QString process;
        edit([&](PromptProjectEditor& e) { process = idOf(e.addProcess()); });
        screen_->_setPendingPseudocode(process, QStringLiteral("DEVOLVER ok"));
        // Note and selected task are set merely to be seen gone later, along with the pseudocode.
        screen_->setAssistantNote(QStringLiteral("nota"));
        screen_->buildTasks().select(QStringLiteral("t-1"));

        // The open project goes, and with it the store's only design.
        app().deleteProject(projectId());
        QVERIFY(!screen_->promptProject() && !screen_->editor());
        QVERIFY(screen_->pendingPseudocode().isEmpty());
        QVERIFY(screen_->pseudocodeErrors().isEmpty());
        QVERIFY(screen_->assistantTexts().isEmpty() && screen_->assistantNote().isEmpty());
        QVERIFY(!screen_->buildTasks().selectedTaskId);
        // The open design's own flag must be down because there is no editor left to save from,
        // even though pending text existed a moment ago.
        QVERIFY(!screen_->_dirty());
        // The left draft still counts for the close.
        QVERIFY(screen_->anyDirty());

        QString refusal;
        try {
            // Throws, where _save() returns false. Should it not throw, `refusal` stays empty and
            // the comparison below fails.
            screen_->_saveAll();
        } catch (const StateError& error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, QStringLiteral("Apply pending pseudocode before saving or exporting."));
        AppLocalizations::setCurrent(QStringLiteral("es"));
        try {
            // Called again after the switch, so that the refusal is produced and read with Spanish
            // as the current language.
            screen_->_saveAll();
        } catch (const StateError& error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, QStringLiteral("Aplica el pseudocódigo pendiente antes de guardar o exportar."));
        // The close is stopped, not passed: the draft is still there to keep.
        setUnsavedChoiceProvider([] { return UnsavedChoice::save; });
        // "Save" was chosen but the save cannot go through, so the close is refused the same way
        // as on "cancel".
        QVERIFY(!guardWindowClose(nullptr, app()));
        QVERIFY(screen_->anyDirty());
    }

    void sectionRequestsSelectModules() {
        onlyPromptProject();
        openScreen();
        app().showDesign("requirements");
        QCOMPARE(screen_->selectedModule(), QStringLiteral("requirements"));
        // The link works both ways: a module chosen on the screen is written back as the app's
        // section. Without that the refresh below would put "requirements" back.
        screen_->_selectModule("contexts");
        QCOMPARE(app().designSection(), QStringLiteral("contexts"));
        app().refreshProjects();
        QCOMPARE(screen_->selectedModule(), QStringLiteral("contexts"));
        // A section name that matches no module leads to the first one, identity, and not to an
        // empty page.
        app().showDesign("unknown");
        QCOMPARE(screen_->selectedModule(), QStringLiteral("identity"));
    }
};

// As with other tests declared in a source file, the .moc include has to follow the class to
// supply its meta-object code.
VX_QTEST_MAIN(PromptProjectViewStateTest)
#include "prompt_project_view_state_test.moc"
