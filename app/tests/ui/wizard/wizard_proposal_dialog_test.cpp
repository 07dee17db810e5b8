// The wizard page's review of AI proposals, offscreen: how each way of
// leaving the dialog answers, and what a design proposal shows.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/new_project_wizard_state.h"
#include "support/qtest_registry.h"
#include "ui/common/unsaved_guard.h"
#include "ui/mockups/mockup_preview.h"
#include "ui/wizard/mini_blueprint.h"
#include "ui/wizard/new_project_wizard.h"
#include "ui/wizard/wizard_proposal_dialog.h"

using namespace vx::app;

namespace {

WizardDesignPreview designPreview() {
    WizardDesignPreview preview;
    // Markup in the title and in a component's description shows whether the dialog treats such
    // texts as plain text.
    preview.title = QStringLiteral("<i>Agenda</i>");
    preview.summary = QStringLiteral("Citas");
    preview.counts = QStringLiteral("Components: 0 to 2. Connections: 0 to 1.");
    preview.added = {QStringLiteral("App"), QStringLiteral("Agenda")};
    // The connection refers to the nodes by id: n1 is "App" and n2 is "Agenda". The counts line
    // above is a ready-made text that has to be kept in step with these by hand.
    preview.nodes = Json::parse(R"([{"id":"n1","name":"App"},{"id":"n2","name":"Agenda"}])");
    preview.connections = Json::parse(R"([{"source":"n1","target":"n2"}])");
    preview.mockup = MockupDoc(QStringLiteral("Panel"));
    preview.components = {{QStringLiteral("App"), QStringLiteral("<b>d</b>"), QStringLiteral("o"),
                           QStringLiteral("RECIBIR x")}};
    preview.flows = {{QStringLiteral("App"), QStringLiteral("Agenda"), QStringLiteral("abre")}};
    preview.issues = {QStringLiteral("Revisar")};
    return preview;
}

QLabel* labelWithText(QWidget* root, const QString& text) {
    // Compares the whole text exactly and also looks at hidden labels, so a hit proves that the
    // label exists, not that it can be seen. Returns null when nothing matches.
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

}  // namespace

class WizardProposalDialogTest : public QObject {
    Q_OBJECT

private:
    // Declared so that destruction in reverse order takes the window first and the folder last, as
    // cleanup() does.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<QWidget> window_;
    NewProjectWizard* page_ = nullptr;

    WizardProposalDialog* openDialog(const WizardProposal& proposal, std::optional<bool>& answer) {
        // approveProposal() comes back while the dialog is still open, which is why the dialog can
        // be looked up next. The callback writes through a reference, so the caller's answer must
        // live until the dialog has replied.
        page_->approveProposal(proposal, [&answer](bool approved) { answer = approved; });
        auto* dialog = page_->findChild<WizardProposalDialog*>();
        return dialog;
    }

private slots:
    void init() {
        AppLocalizations::setCurrent(QStringLiteral("en"));
        setUnsavedChoiceProvider({});
        folder_ = std::make_unique<QTemporaryDir>();
        core_ = VermiluxCore::load();
        core_->open(folder_->filePath(QStringLiteral("vermilux.db")));
        state_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        window_ = std::make_unique<QWidget>();
        window_->resize(1280, 800);
        window_->show();
        // Opens the page directly on the window, with no projects screen in between; each test
        // starts with it showing.
        page_ = NewProjectWizard::show(window_.get(), state_.get());
    }
    // The window goes before the state and the state before the core, because each uses the next.
    // The core is closed before the folder with its database is removed.
    void cleanup() {
        window_.reset();
        state_.reset();
        core_->close();
        core_.reset();
        folder_.reset();
    }

    // The action is either the object name of a button to click or one of the words "escape" and
    // "close", which the test handles itself.
    void eachWayOutAnswers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("approved");
        QTest::newRow("approve") << "wizard-approve-proposal" << true;
        QTest::newRow("reject") << "wizard-reject-proposal" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("closed") << "close" << false;
    }
    void eachWayOutAnswers() {
        QFETCH(QString, action);
        std::optional<bool> answer;
        // The first two fields are the current and the proposed text. The third is the design
        // preview, left empty here so that the dialog compares texts.
        WizardProposalDialog* dialog =
            openDialog(WizardProposal{QStringLiteral("old"), QStringLiteral("new"), std::nullopt}, answer);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // Showing the dialog must not answer by itself; the optional stays empty until one of the
        // ways out is taken.
        QVERIFY(!answer);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("AI proposal · review before applying"));
        if (action == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (action == QLatin1String("close")) {
            // The window's own close is a separate route from Escape. Both must report a refusal,
            // or whoever asked would be left waiting.
            dialog->close();
        } else {
            auto* button = dialog->findChild<QPushButton*>(action);
            QVERIFY(button);
            button->click();
        }
        QFETCH(bool, approved);
        // Waits on the event loop, since the answer may arrive after the click or key press has
        // returned. An empty optional means "no answer yet", which is different from false.
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, approved);
    }

    void textsAreShownAsTheyCame() {
        std::optional<bool> answer;
        WizardProposalDialog* dialog = openDialog(
            WizardProposal{QStringLiteral("<b>a</b>\n\nb"), QStringLiteral("<i>c</i>"), std::nullopt},
            answer);
        auto* current = dialog->findChild<QLabel*>(QStringLiteral("wizard-proposal-current"));
        auto* proposed = dialog->findChild<QLabel*>(QStringLiteral("wizard-proposal-proposed"));
        QVERIFY(current && proposed);
        QCOMPARE(current->text(), QStringLiteral("<b>a</b>\n\nb"));
        // text() returns the raw string whatever the format, so the comparison above is not
        // enough: under QLabel's automatic format "<b>a</b>" could still be drawn in bold.
        QCOMPARE(current->textFormat(), Qt::PlainText);
        QVERIFY(current->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(proposed->textFormat(), Qt::PlainText);
        dialog->reject();
    }

    void aDesignShowsItsDiagramScreenAndChanges() {
        // Set before the dialog opens, so the labels it adds itself, such as "Se incorporan:", are
        // in Spanish while the proposal's own texts stay as given.
        AppLocalizations::setCurrent(QStringLiteral("es"));
        std::optional<bool> answer;
        WizardProposalDialog* dialog = openDialog(WizardProposal{{}, {}, designPreview()}, answer);
        auto* content = dialog->findChild<QWidget*>(QStringLiteral("wizard-design-proposal-preview"));
        QVERIFY(content);
        QCOMPARE(content->width(), 900);
        auto* diagram = dialog->findChild<MiniBlueprint*>(QStringLiteral("wizard-proposal-diagram"));
        auto* screen = dialog->findChild<MockupPreview*>(QStringLiteral("wizard-proposal-screen"));
        QVERIFY(diagram && screen);
        QCOMPARE(diagram->height(), 240);
        QCOMPARE(screen->height(), 320);
        // The added names are joined with a comma into one label. Further down, a link is shown by
        // its names and an issue gets a bullet in front.
        QVERIFY(labelWithText(dialog, QStringLiteral("Se incorporan: App, Agenda")));
        QVERIFY(labelWithText(dialog, QStringLiteral("App → Agenda")));
        QVERIFY(labelWithText(dialog, QStringLiteral("• Revisar")));
        QLabel* title = labelWithText(dialog, QStringLiteral("<i>Agenda</i>"));
        QVERIFY(title);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("wizard-approve-proposal"))->text(),
                 QStringLiteral("Aprobar"));
        // The logic starts folded and opens on demand.
        auto* components = dialog->findChild<QToolButton*>(QStringLiteral("wizard-proposal-components"));
        auto* body = dialog->findChild<QWidget*>(QStringLiteral("wizard-proposal-components-body"));
        QVERIFY(components && body);
        // isHidden() reads the widget's own flag, so the result does not depend on whether the
        // widgets around it are on screen.
        QVERIFY(body->isHidden());
        components->click();
        QVERIFY(!body->isHidden());
        // The description comes from the proposal too, so it gets the same plain-text treatment as
        // the title.
        QCOMPARE(labelWithText(dialog, QStringLiteral("<b>d</b>"))->textFormat(), Qt::PlainText);
        dialog->reject();
        // Rejecting a design must reach the callback as false, just as it does for a proposal made
        // of texts.
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!*answer);
    }
};

VX_QTEST_MAIN(WizardProposalDialogTest)
#include "wizard_proposal_dialog_test.moc"
