// The agent centre shown as a user sees it, offscreen, against the real core:
// roles, pending proposals with approve and reject, the audit log, and the
// texts of unknown roles and actions.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "services/room_engine.h"
#include "state/agent_center_state.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "support/await_open.h"
#include "support/qtest_registry.h"
#include "ui/agents/agent_center.h"
#include "ui/common/unsaved_guard.h"

using namespace vx::app;

namespace {

// Decodes UTF-8, so that accents and typographic quotes in the expected texts compare correctly.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

// Qt Test runs init() before and cleanup() after each case, so no case sees another's database,
// core or state. Cases that show the centre prepare projects, selections and edits first, then
// call open() and find the widgets by object name.
class AgentCenterTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        // The provider is global: cleared here and in cleanup(), so that a choice set by one case
        // cannot answer in another.
        setUnsavedChoiceProvider({});
        folder_ = std::make_unique<QTemporaryDir>();
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
    }

    void cleanup() {
        // Taken down against the order of creation: the view uses the state, the state uses the
        // core, and the core has its database in the folder.
        view_.reset();
        state_.reset();
        core_->close();
        core_.reset();
        folder_.reset();
        setUnsavedChoiceProvider({});
    }

    void withoutProjectOrEditorTheRolesStillShow() {
        open();
        QCOMPARE(center()->roles().size(), 3);
        const QList<QWidget*> cards = shown("centerRoleCard");
        QCOMPARE(cards.size(), 3);
        // Side by side, sharing the width.
        QCOMPARE(cards[0]->y(), cards[2]->y());
        // One pixel of difference is allowed, since a width shared by three cards need not divide
        // evenly.
        QVERIFY(qAbs(cards[0]->width() - cards[2]->width()) <= 1);
        QCOMPARE(label(cards[0], "centerRoleTitle"), U("1 · Map the whole system"));
        QCOMPARE(label(cards[0], "centerRoleLevel"), U("level system"));
        QCOMPARE(cards[0]->property("accent").toString(), U("#8B5CF6"));
        QCOMPARE(text("centerProposalCount"), U("0"));
        QStringList empty;
        // Both texts are compared as one list, which also checks the number of empty cards and
        // their order.
        for (QWidget* card : shown("centerEmptyCard"))
            empty.append(label(card, "centerEmptyText"));
        QCOMPARE(empty,
                 (QStringList{U("No pending proposals. A connected agent will propose changes here; you "
                                "approve or reject them."),
                              U("No operations recorded yet.")}));
        QVERIFY(shown("centerContextButton").isEmpty());
    }

    void theLogShowsTwentyOfTheFiftyEntriesAsked() {
        openProjectWithBlueprint(false);
        // Sixty saves alone exceed both limits, the 50 entries read and the 20 rows shown.
        for (int i = 0; i < 60; ++i)
            core_->saveBlueprint(blueprintId_, state_->editor()->blueprint.documentPayload(),
                                 QStringLiteral("save %1").arg(i));
        open();
        QCOMPARE(center()->history().size(), 50);
        QCOMPARE(shown("centerLogRow").size(), 20);
        QWidget* first = shown("centerLogRow").first();
        QCOMPARE(first->property("icon").toString(), U("save"));
        QVERIFY(label(first, "centerLogDetail").startsWith(U("Blueprint saved · rev ")));
        // Eight characters, as in 01:02:03.
        QCOMPARE(label(first, "centerLogTime").size(), 8);
    }

    void approvingRemovesTheCardAndReadsTheHistoryAgain() {
        openProjectWithBlueprint(true);
        open();
        QCOMPARE(text("centerProposalCount"), U("1"));
        QCOMPARE(shown("centerProposalCard").size(), 1);
        const int before = int(center()->history().size());
        click("centerApprove");
        QCOMPARE(text("centerProposalCount"), U("0"));
        QVERIFY(shown("centerProposalCard").isEmpty());
        // click() has already run the pending events, so the longer history is expected without a
        // further wait.
        QVERIFY(center()->history().size() > before);
        // Fails only when a node is selected and the button is missing; having no selection
        // passes.
        QVERIFY(!shown("centerContextButton").isEmpty() || !state_->editor()->selectedNode());
    }

    void aDirtyEditorIsAskedAndCancelSendsNothing() {
        openProjectWithBlueprint(true);
        // A local rename makes the editor dirty, which is what brings up the question.
        state_->editor()->renameNode(U("n2"), U("Local"));
        int asked = 0;
        setUnsavedChoiceProvider([&asked] {
            ++asked;
            return UnsavedChoice::cancel;
        });
        open();
        const int before = int(center()->history().size());
        click("centerReject");
        QCOMPARE(asked, 1);
        // The card still there, the edit kept and the history no longer than before show that
        // cancel stopped the rejection.
        QCOMPARE(shown("centerProposalCard").size(), 1);
        QVERIFY(state_->editor()->dirty);
        QCOMPARE(int(center()->history().size()), before);
    }

    void theContextButtonNamesTheSelectedNode() {
        openProjectWithBlueprint(false);
        state_->editor()->selectNode(U("n2"));
        open();
        auto* button = qobject_cast<QPushButton*>(shown("centerContextButton").value(0));
        QVERIFY(button);
        QCOMPARE(button->text(), U("View localized context for “Pedidos”"));
        // Indented JSON is expected: a brace, a new line, two spaces and a quoted key.
        QVERIFY(center()->contextText().startsWith(U("{\n  \"")));
        AppLocalizations::setCurrent(QStringLiteral("es"));
        // The event is sent to the view by hand after the language changes, so that it renews its
        // texts.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(view_.get(), &change);
        QCoreApplication::processEvents();
        // Looked up again, because the earlier button may have been replaced when the texts were
        // renewed.
        button = qobject_cast<QPushButton*>(shown("centerContextButton").value(0));
        QCOMPARE(button->text(), U("Ver contexto localizado de «Pedidos»"));
        QCOMPARE(text("centerLogHeading"), U("BITÁCORA AUDITABLE"));
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void textsOfRolesLevelsAndActions() {
        // The role's own title, scope and description are expected back, whichever language is
        // read.
        const AgentRole unknown{U("auditor"), U("Auditor"), U("global"), U("Todo"), U("Revisa")};
        const RoleText texts = AgentCenterState::_roleText(unknown);
        QCOMPARE(texts.title.en, U("Auditor"));
        QCOMPARE(texts.line.es, U("Todo"));
        QCOMPARE(texts.body.en, U("Revisa"));
        QCOMPARE(AgentCenterState::_levelName(U("global")).en, U("global"));
        // QColor::name() gives lower-case digits, hence toUpper() before comparing.
        QCOMPARE(QColor::fromRgb(AgentCenterState::_levelColor(U("global"))).name().toUpper(), U("#2DD4BF"));
        QCOMPARE(QColor::fromRgb(AgentCenterState::_levelColor(U("subsistema"))).name().toUpper(),
                 U("#3E7CA6"));
        QCOMPARE(AgentCenterState::_levelName(U("componente")).es, U("componente"));

        // Label and icon are checked as separate choices: `proposal.apply` has the general label
        // but the pending icon, while `functionset.propose` has its own label and the history
        // icon.
        const struct {
            const char* action;
            const char* label;
            const char* icon;
        } cases[] = {
            {"functionset.propose", "Proposal received", "history"},
            {"functionset.create", "Function set created", "add"},
            {"blueprint.save", "Blueprint saved", "save"},
            {"project.delete", "Project deleted", "delete"},
            {"proposal.apply", "Operation", "pending_actions"},
            {"Propuesta", "Operation", "pending_actions"},
            {"validation.run", "Operation", "history"},
        };
        for (const auto& c : cases) {
            QCOMPARE(AgentCenterState::_actionLabel(U(c.action)).en, U(c.label));
            QCOMPARE(AgentCenterState::_actionIcon(U(c.action)), U(c.icon));
        }
        // 3723000 ms is 3600 + 120 + 3 seconds, so 01:02:03 for a time given in UTC.
        QCOMPARE(AgentCenterState::_time(QDateTime::fromMSecsSinceEpoch(3723000, Qt::UTC)), U("01:02:03"));
    }

private:
    void open() {
        view_ = std::make_unique<AgentCenter>(state_.get());
        view_->resize(1280, 900);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
        QCoreApplication::processEvents();
    }
    // Stores a project with the application n1 and its child screen n2, then opens the project and
    // after it the blueprint, waiting for each. The editor exists only from then on, so cases call
    // this before they touch it.
    void openProjectWithBlueprint(bool withProposal) {
        const Project project = core_->createProject(U("Panadería"), U(""));
        const Json document =
            RoomEngine::parseBlueprint(U(R"({"nodes":[{"id":"n1","kind":"application","name":"App"},
            {"id":"n2","kind":"screen","name":"Pedidos","parent_id":"n1"}],"connections":[{"source":"n1","target":"n2"}]})"))
                .document;
        blueprintId_ = core_->createBlueprint(project.id, U("B"), U(""), document).id;
        // The proposal for n2 is stored before the project is opened, so it is already pending
        // when the centre is shown.
        if (withProposal)
            core_->call(
                U("component.propose"),
                {{"blueprint_id", toStdString(blueprintId_)},
                 {"node_id", "n2"},
                 {"proposal", {{"author", "agente"}, {"content", {{"objective", "Listar pedidos"}}}}}});
        state_->openProject(project.id);
        vx::app::testing::awaitOpen(*state_);
        state_->openBlueprint(blueprintId_);
        vx::app::testing::awaitOpen(*state_);
        QVERIFY(state_->editor());
    }
    AgentCenterState* center() const { return view_->centerState(); }
    // isVisible() also needs every parent to be shown, so this finds nothing before open(). Hidden
    // widgets with the same name are left out.
    QList<QWidget*> shown(const char* name) const {
        QList<QWidget*> result;
        for (QWidget* widget : view_->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (widget->isVisible()) result.append(widget);
        return result;
    }
    // A missing label gives an empty text, so the comparison fails instead of the program
    // crashing.
    static QString label(QWidget* parent, const char* name) {
        auto* found = parent->findChild<QLabel*>(QString::fromLatin1(name));
        return found ? found->text() : QString();
    }
    QString text(const char* name) const {
        // value(0) is null for an empty list, where first() would not be allowed.
        auto* found = qobject_cast<QLabel*>(shown(name).value(0));
        return found ? found->text() : QString();
    }
    void click(const char* name) {
        auto* button = qobject_cast<QPushButton*>(shown(name).value(0));
        // The object name serves as the failure message, and the check returns before a null
        // button is used.
        QVERIFY2(button, name);
        button->click();
        QCoreApplication::processEvents();
    }

    // Declared so that destruction in reverse order also ends the view first and the folder last.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<AgentCenter> view_;
    // Set by openProjectWithBlueprint() and not cleared by init(), so it is meaningful only in a
    // case that called it.
    QString blueprintId_;
};

// Registered under this file's base name, so `--qtest agent_center_test` runs it.
VX_QTEST_MAIN(AgentCenterTest)
#include "agent_center_test.moc"
