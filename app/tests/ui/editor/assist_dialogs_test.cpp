// The function-sets and model repair dialogs as a user drives them, against
// the real core with a scripted AI, and the editor's buttons that open them.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/function_sets_state.h"
#include "state/resolve_model_state.h"
#include "support/await_open.h"
#include "support/demo_editor.h"
#include "support/qtest_registry.h"
#include "support/repair_blueprint.h"
#include "support/scripted_completion.h"
#include "support/test_support.h"
#include "ui/common/unsaved_guard.h"
#include "ui/editor/function_sets_dialog.h"
#include "ui/editor/resolve_model_dialog.h"

using namespace vx::app;
using testing::part;
using testing::shown;

namespace {

// The waits still polling; a case's end stops them, so none outlives the
// flag it was given.
QList<QPointer<QTimer>>& pollers() {
    // The list holds guarded pointers because a timer that has finished deletes itself. Its entry
    // then reads as null instead of pointing at freed memory.
    static QList<QPointer<QTimer>> list;
    return list;
}

void stopPollers() {
    // Deleting a null pointer does nothing, so timers that are already gone need no check. The
    // list is emptied only after the loop, as it must not change while it is walked.
    for (const QPointer<QTimer>& poll : pollers())
        delete poll.data();
    pollers().clear();
}

// Runs `answer` on the modal dialog named `name` once it is shown, then
// closes it unless the answer did; `seen` tells whether it came.
void whenModal(const char* name, bool* seen, const std::function<void(QWidget*)>& answer = {},
               bool close = true) {
    *seen = false;
    // Has to be called before the action that opens the dialog. A modal dialog runs its own event
    // loop inside that action, and this timer fires in that loop; set up afterwards, it would come
    // too late to answer.
    auto* poll = new QTimer(qApp);
    // The lambda captures by copy and cannot change its copies, so the count lives behind a shared
    // pointer, which also keeps it alive after this function returns.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, qApp, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QLatin1String(name)) {
            // The timer is stopped before the answer runs, because the answer may spin an event
            // loop and a second tick would answer again. It is deleted later, not here, since this
            // lambda belongs to its connection and is still running.
            poll->deleteLater();
            poll->stop();
            *seen = true;
            if (answer) answer(modal);
            auto* dialog = qobject_cast<QDialog*>(modal);
            // An answer that pressed a closing button has already hidden the dialog, so only one
            // still visible is rejected. A caller passes close = false when its answer is meant to
            // close the dialog itself.
            if (close && dialog && dialog->isVisible()) dialog->reject();
        } else if (++*tries > 300) {
            // At one try every 10 ms this gives up after about 3 seconds. The flag then stays
            // false, and the caller's own check on it fails.
            poll->stop();
            poll->deleteLater();
        }
    });
    pollers().append(poll);
    poll->start(10);
}

// Gives the text of the first shown label with that name and an empty string when there is none.
// Comparing with an empty string therefore also covers a label that is absent.
QString labelText(QWidget* root, const char* name) {
    const QList<QLabel*> labels = shown<QLabel>(root, name);
    return labels.isEmpty() ? QString() : labels.first()->text();
}

QString snackText(QWidget* anchor) {
    // Searches the whole window and not just the anchor's children, because the message need not
    // be placed below the anchor. Hidden labels are skipped, as they may still hold an older text.
    for (QLabel* label : anchor->window()->findChildren<QLabel*>(QStringLiteral("snackBar")))
        if (!label->isHidden()) return label->text();
    return {};
}

// `count` unconnected process nodes n1…, and the connections given as
// (id, source, target); kept in memory, never stored.
Blueprint looseBlueprint(int count, const QList<std::array<const char*, 3>>& connections = {}) {
    Blueprint blueprint;
    blueprint.id = QStringLiteral("suelto");
    blueprint.name = QStringLiteral("Suelto");
    for (int index = 1; index <= count; ++index) {
        // Lays the nodes out on a grid 40 wide, so no two share a place. Node 1 lands at (260, 0),
        // node 40 at (0, 140) and node 1000 at (0, 3500).
        const int row = index / 40;
        const int column = index % 40;
        blueprint.nodes.append(BlueprintNode(QStringLiteral("n%1").arg(index), NodeKind::process,
                                             QStringLiteral("Paso %1").arg(index), std::nullopt,
                                             Position{column * 260.0, row * 140.0}));
    }
    // The connections are added as given, with no check for repeated ids or missing ends.
    // repairDialogGoesToANodeOrAConnection relies on this to get the same id twice.
    for (const auto& [id, source, target] : connections)
        blueprint.connections.append(BlueprintConnection(QString::fromLatin1(id), QString::fromLatin1(source),
                                                         QString::fromLatin1(target), ConnectionKind::flow));
    return blueprint;
}

// The judgment cards built so far, by the index in their object name.
QList<int> builtJudgments(QWidget* dialog) {
    QList<int> indexes;
    const QString prefix = QStringLiteral("resolveJudgment");
    for (QFrame* card : dialog->findChildren<QFrame*>()) {
        // Both tests are needed: cutting the prefix's length off an unrelated name can leave
        // digits by chance, and other names may share the prefix. "resolveJudgment12" passes both
        // and gives 12.
        const QString name = card->objectName();
        bool number = false;
        const int index = name.mid(prefix.size()).toInt(&number);
        if (name.startsWith(prefix) && number) indexes.append(index);
    }
    // The widgets come in the order of the object tree, so they are sorted by index. Repeated
    // indexes are kept, which lets a card built twice show up in the comparison.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

}  // namespace

// The core is loaded once for all the cases, while the demo editor on top of it is started before
// each case and stopped after it. Data left in the core can thus meet a later case, which is why
// some cases first delete the function sets they find.
class AssistDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { core_ = VermiluxCore::loadFrom(testing::realCorePath()); }
    // A failing check in init keeps Qt Test from running the case, so the cases can use the view,
    // the state and the editor without testing them first.
    void init() { QVERIFY2(demo_.start(core_.get()), qPrintable(demo_.failure)); }
    void cleanup() {
        // The waits end first, since their answers act on widgets of the demo editor that is
        // stopped next.
        stopPollers();
        demo_.stop();
    }

    void functionSetsDialogFromCreateToApproval();
    void proposalChangesShowOnlyTheStartOfALongName();
    void repairDialogAppliesFixesAndProposals();
    void repairDialogIsCleanOnceAutoResolveFixedAll();
    void repairDialogSaysWhenTheAiProposesNothing();
    void repairDialogShowsAFailureInTheLanguageInForce();
    void repairDialogWithoutAi();
    void repairDialogGoesToANodeOrAConnection();
    void repairDialogBuildsAThousandCardsAsItScrolls();
    void dirtyEditorGoesThroughTheGuard();
    void aDiscardWhoseReopenFailsOpensNothing();
    void everyButtonOpensItsDialog();

private:
    // Asks the state each time instead of keeping the controller, because reopening a blueprint
    // can leave another one or none. It is null after a reopen that failed.
    EditorController* editor() const { return demo_.state->editor(); }
    // A failing check in here returns only from this helper: the case is marked as failed, but the
    // caller carries on with its next line.
    static void expectClean(ResolveModelDialog* dialog);

    // Declared before the demo editor, so it is destroyed after it. The editor works on this core
    // and must not outlive it.
    std::unique_ptr<VermiluxCore> core_;
    testing::DemoEditor demo_;
};

void AssistDialogsTest::functionSetsDialogFromCreateToApproval() {
    for (const FunctionSetSummary& set : core_->listFunctionSets(editor()->blueprint.id))
        core_->deleteFunctionSet(set.id);
    // The first call selects one block and the toggle adds a second. The new set is made from this
    // selection, hence the count of 2 here and the 2 chips further down.
    editor()->selectNode(editor()->blueprint.nodes[0].id);
    editor()->toggleNodeSelection(editor()->blueprint.nodes[1].id);
    FunctionSetsDialog dialog(demo_.view.get(), editor());
    dialog.present();
    QTRY_VERIFY(labelText(&dialog, "functionSetsEmpty").startsWith(QStringLiteral("Select a function set")));
    QCOMPARE(part<QWidget>(&dialog, "functionSetsBody")->size(), QSize(880, 560));
    QCOMPARE(part<QWidget>(&dialog, "functionSetsLeft")->width(), 250);
    QCOMPARE(labelText(&dialog, "functionSetsSelectionCount"), QStringLiteral("2 blocks selected"));

    bool prompted = false;
    // The click on New returns only when the prompt has closed, so the answer is prepared before
    // it and the flag can be checked right after it, without waiting.
    whenModal("promptTextDialog", &prompted, [](QWidget* modal) {
        part<QLineEdit>(modal, "promptTextField")->setText(QStringLiteral("Pagos"));
        part<QPushButton>(modal, "promptTextCreate")->click();
    });
    part<QPushButton>(&dialog, "functionSetsNew")->click();
    QVERIFY(prompted);
    QCOMPARE(labelText(&dialog, "functionSetNotice"), QStringLiteral("Function set “Pagos” created"));
    QCOMPARE(labelText(&dialog, "functionSetName"), QStringLiteral("Pagos"));
    QCOMPARE(shown<QLabel>(&dialog, "functionSetChip").size(), 2);
    // The editor now holds the created set, and the next steps take its id from there to ask the
    // core for the same context.
    QVERIFY(editor()->assistSet.has_value());

    part<QPushButton>(&dialog, "functionSetCopyContext")->click();
    const QString context = QGuiApplication::clipboard()->text();
    // The clipboard must match the core's JSON as text, with an indent of 2, so key order and
    // spacing count as well as the values.
    QCOMPARE(context, QString::fromStdString(core_->functionSetContext(editor()->assistSet->id).dump(2)));
    bool viewed = false;
    whenModal("functionSetContextDialog", &viewed, [&context](QWidget* modal) {
        auto* text = part<QPlainTextEdit>(modal, "functionSetContextText");
        QCOMPARE(text->size(), QSize(640, 460));
        QCOMPARE(text->toPlainText(), context);
    });
    part<QPushButton>(&dialog, "functionSetViewContext")->click();
    QVERIFY(viewed);

    // The proposal names a block that is in the set and renames it. After a successful import the
    // field is empty again, so the same text cannot be imported twice by pressing the button once
    // more.
    part<QPlainTextEdit>(&dialog, "functionSetProposalJson")
        ->setPlainText(
            QStringLiteral(
                R"({"author":"Codex","changes":[{"op":"update_node","node_id":"%1","name":"Cobro"}]})")
                .arg(editor()->blueprint.nodes[0].id));
    part<QPushButton>(&dialog, "functionSetImport")->click();
    QCOMPARE(labelText(&dialog, "functionSetNotice"),
             QStringLiteral("Proposal imported; review it before approving"));
    QVERIFY(part<QPlainTextEdit>(&dialog, "functionSetProposalJson")->toPlainText().isEmpty());
    QCOMPARE(labelText(&dialog, "proposalAuthor"), QStringLiteral("by Codex"));
    // The first 14 characters are exactly "Update block ·". What follows depends on the block's
    // name and is left out of the check.
    QCOMPARE(labelText(&dialog, "proposalChangeText").left(14), QStringLiteral("Update block ·"));

    // Read before the approval, because approving stores a new revision. With revision 5 the
    // notice would have to say 6.
    const qint64 revision = editor()->blueprint.revision;
    shown<QPushButton>(&dialog, "proposalApprove").first()->click();
    QCOMPARE(labelText(&dialog, "functionSetNotice"),
             QStringLiteral("Proposal approved · revision %1").arg(revision + 1));
    // The editor must already carry the stored result: an approved change may not come back as an
    // unsaved edit.
    QVERIFY(!editor()->dirty);
    QCOMPARE(labelText(&dialog, "proposalStatus"), QStringLiteral("Applied"));

    AppLocalizations::setCurrent(QStringLiteral("es"));
    QEvent change(QEvent::LanguageChange);
    // The language event is sent to the dialog directly. The notice has to be worded anew in
    // Spanish with the same revision number, so it cannot be kept as finished text alone.
    QApplication::sendEvent(&dialog, &change);
    QCOMPARE(labelText(&dialog, "functionSetProposalsHeading"), QStringLiteral("PROPUESTAS"));
    QCOMPARE(labelText(&dialog, "functionSetNotice"),
             QStringLiteral("Propuesta aprobada · revisión %1").arg(revision + 1));
    // The longer Spanish label gets its whole width once the layout has run.
    auto* close = part<QPushButton>(&dialog, "functionSetsClose");
    QCOMPARE(close->text(), QStringLiteral("Cerrar asistente"));
    QTRY_VERIFY(close->width() >= close->sizeHint().width());

    part<QPushButton>(&dialog, "functionSetsClose")->click();
    // Closing the assistant must also let go of the set in the editor, which otherwise would go on
    // working with it.
    QVERIFY(!editor()->assistSet.has_value());
}

// A change's line elides no more of a name than its two lines can show:
// characters without width let any length fit, so what follows them shows
// only where the line was given it.
void AssistDialogsTest::proposalChangesShowOnlyTheStartOfALongName() {
    // Removes the sets already stored in the shared core, so that the proposal rows counted below
    // belong to the set made here.
    for (const FunctionSetSummary& set : core_->listFunctionSets(editor()->blueprint.id))
        core_->deleteFunctionSet(set.id);
    editor()->selectNode(editor()->blueprint.nodes[0].id);
    FunctionSetsDialog dialog(demo_.view.get(), editor());
    dialog.present();
    bool prompted = false;
    whenModal("promptTextDialog", &prompted, [](QWidget* modal) {
        part<QLineEdit>(modal, "promptTextField")->setText(QStringLiteral("Pagos"));
        part<QPushButton>(modal, "promptTextCreate")->click();
    });
    part<QPushButton>(&dialog, "functionSetsNew")->click();
    QVERIFY(prompted);

    const QString longName =
        QStringLiteral("Short start ") + QString(200'000, QChar(0x200B)) + QStringLiteral(" TAIL");
    // Two blocks are added: the near one has its last word within reach, the far one has it behind
    // 200,000 characters without width. The near row proves that the line does show the end of a
    // short name.
    const Json changes = Json::array(
        {{{"op", "add_node"},
          {"node",
           {{"id", "near"}, {"kind", "process"}, {"name", "Short start NEAR"}, {"position", {0, 0}}}}},
         {{"op", "add_node"},
          {"node",
           {{"id", "far"}, {"kind", "process"}, {"name", longName.toStdString()}, {"position", {0, 0}}}}}});
    part<QPlainTextEdit>(&dialog, "functionSetProposalJson")
        ->setPlainText(QString::fromStdString(Json{{"author", "Codex"}, {"changes", changes}}.dump()));
    part<QPushButton>(&dialog, "functionSetImport")->click();
    QCOMPARE(labelText(&dialog, "functionSetNotice"),
             QStringLiteral("Proposal imported; review it before approving"));
    QStringList rows;
    for (QLabel* label : shown<QLabel>(&dialog, "proposalChangeText"))
        rows.append(label->text());
    QCOMPARE(rows.size(), 2);
    // The name is the last part of the row, so a row that ends with it was not shortened.
    QVERIFY(rows[0].endsWith(QStringLiteral("Short start NEAR")));
    QVERIFY(rows[1].contains(QStringLiteral("Short start")));
    // The far name would fit the line by its width, as the filler takes no room. Only a limit on
    // the number of characters can keep TAIL out.
    QVERIFY(!rows[1].contains(QStringLiteral("TAIL")));
    QVERIFY(rows[1].endsWith(QChar(0x2026)));
}

void AssistDialogsTest::repairDialogAppliesFixesAndProposals() {
    QString failure;
    QVERIFY2(!testing::openRepairBlueprint(*demo_.state, &failure).isEmpty(), qPrintable(failure));
    // Collects the dialog's requests and answers one when the test calls reply, so the state
    // between asking and answering can be checked. It is declared before the dialog and thus
    // outlives it.
    testing::ScriptedCompletion ai;
    auto dialog =
        std::make_unique<ResolveModelDialog>(demo_.view.get(), editor(), demo_.state.get(), ai.fn());
    dialog->present();
    QCOMPARE(part<QWidget>(dialog.get(), "assistCard")->size(), QSize(740, 600));
    QCOMPARE(part<QCheckBox>(dialog.get(), "resolveFix0")->text(),
             QStringLiteral("Rename node “n3” to “process_07”"));
    QCOMPARE(part<QCheckBox>(dialog.get(), "resolveFix1")->text(),
             QStringLiteral("Remove connection “c9” (dangling or self-referent)"));
    auto* apply = part<QPushButton>(dialog.get(), "resolveApply");
    // Both fixes start out ticked, so the button counts 2 without any click.
    QCOMPARE(apply->text(), QStringLiteral("Apply 2 fixes"));
    QVERIFY(part<QPushButton>(dialog.get(), "resolveAutoAll")->isVisible());
    QVERIFY(!part<QLabel>(dialog.get(), "resolveNoAi")->isVisible());

    part<QCheckBox>(dialog.get(), "resolveFix0")->click();
    // The button is looked up again after each click instead of being kept, so the check holds
    // whether a refresh changes the old button or builds a new one.
    QTRY_COMPARE(part<QPushButton>(dialog.get(), "resolveApply")->text(), QStringLiteral("Apply 1 fix"));
    part<QCheckBox>(dialog.get(), "resolveFix1")->click();
    QTRY_COMPARE(part<QPushButton>(dialog.get(), "resolveApply")->text(), QStringLiteral("Apply nothing"));
    QVERIFY(!part<QPushButton>(dialog.get(), "resolveApply")->isEnabled());
    part<QCheckBox>(dialog.get(), "resolveFix1")->click();
    part<QCheckBox>(dialog.get(), "resolveFix0")->click();
    // The selection keeps the order of the clicks: fix 1 was ticked again first and fix 0 second,
    // which gives 1, 0 and not the order on screen.
    QTRY_COMPARE(dialog->state().selectedFixes(), (QList<int>{1, 0}));
    part<QPushButton>(dialog.get(), "resolveApply")->click();
    QCOMPARE(labelText(dialog.get(), "resolveStatus"),
             QStringLiteral("2 fixes applied. The model was re-validated."));
    QVERIFY(!part<QPushButton>(dialog.get(), "resolveApply")->isVisible());

    // The isolated node's card: an unreadable reply, then a proposal.
    QCOMPARE(labelText(dialog.get(), "judgmentHeader"), QStringLiteral("isolated_node · n7"));
    part<QPushButton>(dialog.get(), "judgmentPropose")->click();
    QCOMPARE(labelText(dialog.get(), "proposalAnalyzing"),
             QStringLiteral("The AI is analyzing the problem…"));
    ai.reply(QString(700, QLatin1Char('x')));
    auto* raw = part<QPlainTextEdit>(dialog.get(), "proposalRaw");
    QCOMPARE(raw->maximumHeight(), 90);
    // Of the 700 characters that came back, the field holds 601, so an unreadable answer is shown
    // shortened and not in full.
    QCOMPARE(raw->toPlainText().size(), 601);
    QVERIFY(labelText(dialog.get(), "proposalReadingFailure").startsWith(QStringLiteral("The AI answered")));
    part<QPushButton>(dialog.get(), "proposalRetry")->click();
    // Retry sends a new request of its own, which makes this the second. The unreadable answer is
    // not read again.
    QCOMPARE(ai.count(), 2);
    ai.reply(QStringLiteral(R"({"explicacion":"Sobra","cambios":[{"op":"remove_node","node_id":"nada"}]})"));
    QCOMPARE(labelText(dialog.get(), "proposalPreviewRejected"),
             QStringLiteral("The core rejected this proposal in preview: it will not be applied."));
    // The reply can be read, but it names a node the model does not have, so the core's trial run
    // refuses it. The Approve button stays in view and is disabled.
    QVERIFY(!shown<QPushButton>(dialog.get(), "proposalApprove").first()->isEnabled());

    // After a refused proposal the same card can ask again. This is the third and last request of
    // the case.
    part<QPushButton>(dialog.get(), "judgmentPropose")->click();
    ai.reply(QStringLiteral(R"({"explicacion":"Sobra","cambios":[{"op":"remove_node","node_id":"n7"}]})"));
    QCOMPARE(labelText(dialog.get(), "proposalChange"), QStringLiteral("· remove_node · n7"));
    shown<QPushButton>(dialog.get(), "proposalApprove").first()->click();
    QTRY_COMPARE(labelText(dialog.get(), "resolveStatus"),
                 QStringLiteral("AI proposal applied and re-validated."));
    // The history keeps this summary in Spanish even while the dialog is in English, so it is
    // compared with the stored wording and not with a translated one.
    QCOMPARE(core_->listHistory(demo_.state->project()->id).first().summary,
             QStringLiteral("propuesta de IA aprobada"));
    QCOMPARE(labelText(dialog.get(), "resolveClean"),
             QStringLiteral("The model is clean: no errors or warnings."));
    expectClean(dialog.get());

    // A request outstanding when the dialog closes lands nowhere.
    dialog->state()._autoResolverTodo();  // no judgments: nothing is sent
    // Still the three requests from the card above: the unreadable reply, the refused change and
    // the approved one. Asking to resolve an empty list must not add a fourth.
    QCOMPARE(ai.count(), 3);
    dialog->reject();
    dialog.reset();
    QCOMPARE(ai.pending(), 0);
}

// With nothing left to resolve the header says so in either language, and
// offers nothing: no auto-resolve, no apply, no spent global proposal.
void AssistDialogsTest::expectClean(ResolveModelDialog* dialog) {
    // The state is checked before the widgets, so a failure tells a model that still has issues
    // apart from a dialog that merely shows old content.
    QVERIFY(dialog->state().clean());
    QCOMPARE(labelText(dialog, "resolveIntro"),
             QStringLiteral("Validation found no issues: the model is clean."));
    QVERIFY(!part<QPushButton>(dialog, "resolveAutoAll")->isVisible());
    QVERIFY(!part<QLabel>(dialog, "resolveNoAi")->isVisible());
    QVERIFY(!part<QPushButton>(dialog, "resolveApply")->isVisible());
    // The card of a batch proposal must go once the proposal has been applied, because its Approve
    // button would offer a change that is already made.
    QVERIFY(shown<QFrame>(dialog, "resolveGlobalCard").isEmpty());
    QVERIFY(shown<QPushButton>(dialog, "proposalApprove").isEmpty());
    AppLocalizations::setCurrent(QStringLiteral("es"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(dialog, &change);
    QCOMPARE(labelText(dialog, "resolveIntro"),
             QStringLiteral("La validación no encontró problemas: el modelo está limpio."));
    QCOMPARE(labelText(dialog, "resolveClean"),
             QStringLiteral("El modelo está limpio: sin errores ni advertencias."));
    // Switches back to English and tells the dialog, because the callers and later checks compare
    // English texts.
    AppLocalizations::setCurrent(QStringLiteral("en"));
    QApplication::sendEvent(dialog, &change);
}

void AssistDialogsTest::repairDialogIsCleanOnceAutoResolveFixedAll() {
    QString failure;
    QVERIFY2(!testing::openRepairBlueprint(*demo_.state, &failure).isEmpty(), qPrintable(failure));
    testing::ScriptedCompletion ai;
    ResolveModelDialog dialog(demo_.view.get(), editor(), demo_.state.get(), ai.fn());
    dialog.present();
    // The 24 characters compared are the whole first sentence. The rest of the introduction is not
    // part of this check.
    QCOMPARE(labelText(&dialog, "resolveIntro").left(24), QStringLiteral("Validation found issues."));
    part<QPushButton>(&dialog, "resolveAutoAll")->click();  // the two fixes, then the batch
    // The batch sends one request for what the fixes left open, and its proposal arrives in the
    // global card instead of a judgment's own card.
    QCOMPARE(ai.count(), 1);
    ai.reply(QStringLiteral(R"({"explicacion":"Sobra","cambios":[{"op":"remove_node","node_id":"n7"}]})"));
    QCOMPARE(shown<QFrame>(&dialog, "resolveGlobalCard").size(), 1);
    shown<QPushButton>(&dialog, "proposalApprove").first()->click();
    QTRY_COMPARE(labelText(&dialog, "resolveStatus"),
                 QStringLiteral("AI proposal applied and re-validated."));
    QCOMPARE(labelText(&dialog, "resolveClean"),
             QStringLiteral("The model is clean: no errors or warnings."));
    expectClean(&dialog);
    dialog.reject();

    // Opened on a clean model, and without AI: the same header.
    ResolveModelDialog again(demo_.view.get(), editor(), demo_.state.get());
    // This dialog gets no completion function, yet the note about a missing AI must stay hidden
    // too: with nothing left to resolve there is nothing to ask.
    again.present();
    expectClean(&again);
    again.reject();
}

void AssistDialogsTest::repairDialogSaysWhenTheAiProposesNothing() {
    QString failure;
    QVERIFY2(!testing::openRepairBlueprint(*demo_.state, &failure).isEmpty(), qPrintable(failure));
    struct Reply {
        const char* text;
        bool nothing;  // readable, yet neither a change nor a question
    };
    // Entries of the wrong type count as nothing: 1, a bare string and null are no changes, and a
    // blank string and 2 are no questions. A change list that is an object is ignored as well, and
    // a fenced block is still read. The last two do hold something, even though the core would
    // refuse the change.
    const Reply replies[] = {
        {R"({"cambios":[]})", true},
        {R"({"explicacion":"No veo nada seguro que cambiar.","cambios":[],"preguntas":[]})", true},
        {"{}", true},
        {R"({"cambios":[1,"remove_node",null],"preguntas":["   ",2]})", true},
        {R"({"cambios":{"op":"remove_node","node_id":"n7"}})", true},
        {"```json\n{\"cambios\":[]}\n```", true},
        {R"({"cambios":[],"preguntas":["¿Conectar o quitar?"]})", false},
        {R"({"cambios":[{"op":"remove_node","node_id":"nada"}]})", false},
    };
    struct Lane {
        const char* button;
        const char* en;
        const char* es;
    };
    const Lane lanes[] = {
        {"judgmentPropose", "The AI found no change to propose for this issue.",
         "La IA no encontró ningún cambio que proponer para este problema."},
        // Run last: it applies the two fixes before the batch.
        {"resolveAutoAll", "The AI found no change to propose for these issues.",
         "La IA no encontró ningún cambio que proponer para estos problemas."},
    };
    QEvent change(QEvent::LanguageChange);
    // Each lane runs through all the replies, with a new dialog and a new script for each, so one
    // request is expected every time and no text is left over from the reply before.
    for (const Lane& lane : lanes) {
        for (const Reply& reply : replies) {
            testing::ScriptedCompletion ai;
            ResolveModelDialog dialog(demo_.view.get(), editor(), demo_.state.get(), ai.fn());
            dialog.present();
            part<QPushButton>(&dialog, lane.button)->click();
            QCOMPARE(ai.count(), 1);
            ai.reply(QString::fromUtf8(reply.text));
            const char* trace = reply.text;
            // A reply that does hold a question or a change must leave this label out, which
            // labelText reports as an empty string.
            QVERIFY2(
                labelText(&dialog, "proposalNothing") == (reply.nothing ? QString::fromUtf8(lane.en) : ""),
                trace);
            // An empty proposal and an unreadable answer are two different outcomes, so the
            // message for the second may not appear for any of these replies.
            QVERIFY2(labelText(&dialog, "proposalReadingFailure").isEmpty(), trace);
            // The card's AI button asks again.
            auto* again = part<QPushButton>(&dialog, lane.button);
            QVERIFY2(again->isEnabled(), trace);
            if (again->objectName() == QLatin1String("judgmentPropose"))
                QCOMPARE(again->text(), QStringLiteral("Retry"));
            // With no change there is nothing to approve, so the button must be absent and not
            // just disabled. The message also has to follow a switch of language while the dialog
            // is open.
            if (reply.nothing) {
                QVERIFY2(shown<QPushButton>(&dialog, "proposalApprove").isEmpty(), trace);
                AppLocalizations::setCurrent(QStringLiteral("es"));
                QApplication::sendEvent(&dialog, &change);
                QVERIFY2(labelText(&dialog, "proposalNothing") == QString::fromUtf8(lane.es), trace);
                AppLocalizations::setCurrent(QStringLiteral("en"));
                QApplication::sendEvent(&dialog, &change);
            }
            dialog.reject();
        }
    }
}

// A lane's failure follows the language, the one in force at the failure
// and the one switched to afterwards.
void AssistDialogsTest::repairDialogShowsAFailureInTheLanguageInForce() {
    QString failure;
    QVERIFY2(!testing::openRepairBlueprint(*demo_.state, &failure).isEmpty(), qPrintable(failure));
    const char* const en = "The provider responded 500: boom";
    const char* const es = "El proveedor respondió 500: boom";
    // The batch runs last: it applies the two fixes first.
    const char* const buttons[] = {"judgmentPropose", "resolveAutoAll"};
    QEvent change(QEvent::LanguageChange);
    // The checks below return early when they fail, so the language is put back by a guard that
    // runs however the case ends.
    const auto restore = qScopeGuard([] { AppLocalizations::setCurrent(QStringLiteral("en")); });
    for (const char* button : buttons) {
        // Running both directions shows that the failure is kept as data and worded when shown. A
        // message stored as finished text would pass the first check and fail after the switch.
        for (const bool spanishFirst : {false, true}) {
            AppLocalizations::setCurrent(spanishFirst ? QStringLiteral("es") : QStringLiteral("en"));
            testing::ScriptedCompletion ai;
            ResolveModelDialog dialog(demo_.view.get(), editor(), demo_.state.get(), ai.fn());
            dialog.present();
            part<QPushButton>(&dialog, button)->click();
            QCOMPARE(ai.count(), 1);
            // The status and the provider's own message both reach the text. "boom" comes out of
            // the JSON body and stays the same in the two languages.
            ai.failWithStatus(500, R"({"error":{"message":"boom"}})");
            QVERIFY2(labelText(&dialog, "laneError") == QString::fromUtf8(spanishFirst ? es : en), button);
            AppLocalizations::setCurrent(spanishFirst ? QStringLiteral("en") : QStringLiteral("es"));
            QApplication::sendEvent(&dialog, &change);
            QVERIFY2(labelText(&dialog, "laneError") == QString::fromUtf8(spanishFirst ? en : es), button);
            dialog.reject();
        }
    }
}

void AssistDialogsTest::repairDialogWithoutAi() {
    QString failure;
    QVERIFY2(!testing::openRepairBlueprint(*demo_.state, &failure).isEmpty(), qPrintable(failure));
    testing::ScriptedCompletion ai;
    {
        ResolveModelDialog dialog(demo_.view.get(), editor(), demo_.state.get());
        dialog.present();
        QVERIFY(!part<QPushButton>(&dialog, "resolveAutoAll")->isVisible());
        QCOMPARE(labelText(&dialog, "resolveNoAi"),
                 QStringLiteral("No AI configured: resolve judgments manually or connect a provider in AI."));
        // Without AI the judgments are still listed, but their cards offer no button that could
        // send a request.
        QVERIFY(shown<QPushButton>(&dialog, "judgmentPropose").isEmpty());
        dialog.reject();
    }
    // Closing while a request is out: the late answer is dropped.
    auto dialog =
        std::make_unique<ResolveModelDialog>(demo_.view.get(), editor(), demo_.state.get(), ai.fn());
    dialog->present();
    part<QPushButton>(dialog.get(), "judgmentPropose")->click();
    const qint64 revision = editor()->blueprint.revision;
    dialog->reject();
    dialog.reset();
    // This answer arrives after the dialog has been destroyed, so its handler may not touch the
    // dialog any more. The unchanged revision shows that the model was left alone.
    ai.reply(QStringLiteral(R"({"cambios":[{"op":"remove_node","node_id":"n7"}]})"));
    QCOMPARE(editor()->blueprint.revision, revision);
}

void AssistDialogsTest::repairDialogGoesToANodeOrAConnection() {
    // c1 twice: its judgment names a connection; n3 is left unconnected.
    EditorController controller(core_.get(), looseBlueprint(3, {{"c1", "n1", "n2"}, {"c1", "n1", "n2"}}));
    // Each case expects one kind of target to be selected and the other to be empty, so a jump
    // that left the earlier selection standing would fail.
    struct Case {
        const char* header;
        std::optional<QString> node;
        std::optional<QString> connection;
    };
    const Case cases[] = {
        {"duplicate_connection_id · c1", std::nullopt, QStringLiteral("c1")},
        {"isolated_node · n3", QStringLiteral("n3"), std::nullopt},
    };
    for (const Case& c : cases) {
        // Two nodes are selected beforehand. The jump has to replace this selection, not add to
        // it.
        controller.selectNode(QStringLiteral("n1"));
        controller.toggleNodeSelection(QStringLiteral("n2"));
        bool opened = false;
        bool found = false;
        // The card is found by its header, because its index depends on the order in which the
        // issues are listed. If no card matches, the flag stays false and the helper closes the
        // dialog.
        whenModal("resolveModelDialog", &opened, [&c, &found](QWidget* modal) {
            for (QFrame* card : modal->findChildren<QFrame*>()) {
                if (!card->objectName().startsWith(QLatin1String("resolveJudgment"))) continue;
                if (labelText(card, "judgmentHeader") != QString::fromUtf8(c.header)) continue;
                found = true;
                part<QPushButton>(card, "judgmentGoTo")->click();
                return;
            }
        });
        // Returns only once the dialog has closed, so the selection read below is the final one.
        ResolveModelDialog::show(demo_.view.get(), &controller, nullptr);
        QVERIFY2(found, c.header);
        QCOMPARE(controller.selectedNodeId, c.node);
        QCOMPARE(controller.selectedConnectionId, c.connection);
        QCOMPARE(controller.multiSelection, c.node ? QStringList{*c.node} : QStringList{});
        // Only a jump to a node asks the canvas to bring something into view. The connection comes
        // first in the list, before any jump has set an id.
        QCOMPARE(controller.focusRequestId, c.node);
    }
}

void AssistDialogsTest::repairDialogBuildsAThousandCardsAsItScrolls() {
    EditorController controller(core_.get(), looseBlueprint(1000));
    ResolveModelDialog dialog(demo_.view.get(), &controller, nullptr);
    dialog.present();
    // Every node is unconnected and so gives at least one judgment, which makes a list far longer
    // than a single batch.
    const int judgments = int(dialog.state()._judgments().size());
    QVERIFY(judgments >= 1000);
    // The first frame holds one batch, not the whole list.
    QList<int> built = builtJudgments(&dialog);
    QVERIFY(!built.isEmpty());
    QVERIFY(built.size() < 100);

    auto* bar = part<QScrollArea>(&dialog, "resolveList")->verticalScrollBar();
    // The limit of 100 steps ends the loop if the list stops growing, and the count after it then
    // reports the missing cards.
    for (int step = 0; step < 100 && built.size() < judgments; ++step) {
        const int before = built.size();
        // The old end is kept to tell when the layout has taken in the new cards. Without that
        // wait the next step would set the value the bar already has, and the bar would report no
        // change.
        const int bottom = bar->maximum();
        bar->setValue(bottom);
        // Reaching the end must build more cards at once, within the call that moves the bar, so
        // no waiting is allowed here.
        QVERIFY(builtJudgments(&dialog).size() > before);
        built = builtJudgments(&dialog);
        // The next batch is reached once the list has grown under the last.
        if (built.size() < judgments) QTRY_VERIFY(bar->maximum() > bottom);
    }
    // Every card once, in order, none skipped by a batch boundary.
    QCOMPARE(built.size(), judgments);
    // As repeated indexes are kept, a matching count together with each index in its place rules
    // out both gaps and doubles.
    for (int index = 0; index < judgments; ++index)
        QCOMPARE(built.at(index), index);

    // A refresh keeps what was scrolled in and where the list stood.
    const int scrolled = bar->value();
    // Emits the state's signal by hand to force a refresh with nothing changed. Falling back to
    // the first batch would shorten the list and move the bar.
    emit dialog.state().changed();
    QCOMPARE(builtJudgments(&dialog).size(), judgments);
    QCOMPARE(bar->value(), scrolled);
}

void AssistDialogsTest::dirtyEditorGoesThroughTheGuard() {
    // Both are copies, because a discard loads the blueprint again and references into the old one
    // would not survive that.
    const QString nodeId = editor()->blueprint.nodes[0].id;
    const QString stored = editor()->blueprint.nodes[0].name;
    struct Case {
        UnsavedChoice choice;
        bool opens;
    };
    // The order matters: save comes last because it stores the new name, while the discard before
    // it expects to find the original one.
    for (const Case c : {Case{UnsavedChoice::cancel, false}, Case{UnsavedChoice::discard, true},
                         Case{UnsavedChoice::save, true}}) {
        editor()->renameNode(nodeId, QStringLiteral("Editado"));
        QVERIFY(editor()->dirty);
        // Stands in for the question to the user, so the guard gets its answer without a dialog.
        // The choice is captured by value, as the provider is kept beyond this statement.
        setUnsavedChoiceProvider([c] { return c.choice; });
        bool opened = false;
        whenModal("resolveModelDialog", &opened);
        ResolveModelDialog::openGuarded(demo_.view.get(), *demo_.state);
        // A discard reads the stored blueprint again first, off the window.
        QVERIFY(vx::app::testing::awaitOpen(*demo_.state));
        QTRY_COMPARE(opened, c.opens);
        if (c.choice == UnsavedChoice::cancel) {
            QVERIFY(editor()->dirty);
        } else {
            QVERIFY(!editor()->dirty);
            QCOMPARE(editor()->blueprint.nodes[0].name,
                     c.choice == UnsavedChoice::discard ? stored : QStringLiteral("Editado"));
        }
        // After a cancel the edit is still there. Putting the old name back makes the rename in
        // the next round a real change again.
        if (c.choice == UnsavedChoice::cancel) editor()->renameNode(nodeId, stored);
    }
}

void AssistDialogsTest::aDiscardWhoseReopenFailsOpensNothing() {
    // The stored blueprint is gone, so dropping the edits cannot reopen it:
    // the dialog stays shut and the failure is said.
    const QString blueprintId = editor()->blueprint.id;
    // The ids are copied now, because the editor is gone by the end of the case and can no longer
    // be asked.
    const QString nodeId = editor()->blueprint.nodes[0].id;
    editor()->renameNode(nodeId, QStringLiteral("Editado"));
    // Deletes the blueprint through the core directly, so the open editor keeps its edits and the
    // guard still has something to ask about.
    core_->call(QStringLiteral("blueprint.delete"), Json{{"blueprint_id", blueprintId.toStdString()}});
    setUnsavedChoiceProvider([] { return UnsavedChoice::discard; });
    bool opened = false;
    whenModal("resolveModelDialog", &opened);
    ResolveModelDialog::openGuarded(demo_.view.get(), *demo_.state);
    QVERIFY(vx::app::testing::awaitOpen(*demo_.state));
    // Only the start is compared, since the cause of the failure follows it. Once the message is
    // up the attempt is over, so the check that no dialog opened does not come too early.
    QTRY_VERIFY(snackText(demo_.view.get())
                    .startsWith(QStringLiteral("The stored Blueprint could not be opened again: ")));
    QVERIFY(!opened);
    QVERIFY(!editor());
    QVERIFY(demo_.state->editorFailure());
    // The state remembers which blueprint failed, although no editor holds it any more.
    QCOMPARE(demo_.state->editorFailure()->blueprintId, blueprintId);
}

void AssistDialogsTest::everyButtonOpensItsDialog() {
    QString failure;
    QVERIFY2(!testing::openRepairBlueprint(*demo_.state, &failure).isEmpty(), qPrintable(failure));
    QWidget* view = demo_.view.get();
    // The button is part of the notice about issues, which appears only after the repair
    // blueprint's problems have reached the view.
    QTRY_VERIFY(part<QWidget>(view, "noticeResolveButton")->isVisible());
    bool opened = false;
    whenModal("functionSetsDialog", &opened);
    part<QToolButton>(view, "functionSetsButton")->click();
    QVERIFY(opened);

    whenModal("resolveModelDialog", &opened);
    part<QPushButton>(view, "noticeResolveButton")->click();
    QVERIFY(opened);

    // The issues sheet's button closes it, then the dialog opens.
    bool sheet = false;
    whenModal(
        "issuesSheet", &sheet,
        [](QWidget* modal) { part<QPushButton>(modal, "issuesSheetResolve")->click(); }, false);
    // Both waits run at the same time, each looking for its own name. The first presses the button
    // in the sheet, and the second ignores the sheet until the repair dialog is the active one.
    whenModal("resolveModelDialog", &opened);
    demo_.view->openIssuesSheet();
    QVERIFY(sheet);
    QVERIFY(opened);

    // This resolve button belongs to the inspector as it looks with nothing selected, so the
    // selection is cleared first and the button awaited.
    editor()->clearSelection();
    QTRY_VERIFY(part<QPushButton>(view, "inspectorResolveButton")->isVisible());
    whenModal("resolveModelDialog", &opened);
    part<QPushButton>(view, "inspectorResolveButton")->click();
    QTRY_VERIFY(opened);

    // This button opens no dialog: it moves the application to another view and picks the section
    // there, so the state is checked instead of a window.
    part<QToolButton>(view, "megapromptButton")->click();
    QCOMPARE(demo_.state->designSection(), QStringLiteral("megaprompt"));
    QVERIFY(demo_.state->view() == AppView::promptproject);
}

// The class with Q_OBJECT is defined in this source and not in a header, so its generated
// meta-object code has to be included at the end. Without it Qt Test could not find the slots.
VX_QTEST_MAIN(AssistDialogsTest)
#include "assist_dialogs_test.moc"
