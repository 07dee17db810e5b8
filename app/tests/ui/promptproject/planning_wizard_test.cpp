// The planning wizard shown offscreen over a scripted AI and the real core:
// the buttons of each step and their wrapping row, answering, "Resolve all",
// clarifications merged in place, approval before apply, late results after
// Cancel and AI text shown as plain text.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "core/vermilux_core.h"
#include "support/qtest_registry.h"
#include "support/scripted_completion.h"
#include "support/test_support.h"
#include "ui/promptproject/planning_wizard.h"

using namespace vx::app;

namespace {

// A question on one identity field, with two options.
QString questionJson(const QString& id, const QString& field,
                     const QString& text = QStringLiteral("¿Decidir?")) {
    // The text passes through Json::dump(), which escapes it and adds its own quotes, so %3 stands
    // unquoted in the template. The id and field go in as they are and must hold nothing that
    // needs escaping. Option "a" is the recommended one, which "Resolve all" is expected to pick.
    return QStringLiteral(
               R"({"id":"%1","module":"identity","operation":"fields","target":"","fields":["%2"],)"
               R"("question":%3,"reason":"Falta","options":[)"
               R"({"id":"a","label":"Opción A","reason":"r","recommended":true},)"
               R"({"id":"b","label":"Opción B","reason":"r","recommended":false}]})")
        .arg(id, field, QString::fromStdString(Json(text.toStdString()).dump()));
}

// Joins objects that are already complete JSON. An empty list gives {"questions":[]}, the reply
// that leads to the step without questions.
QString questionsReply(const QStringList& questions) {
    return QStringLiteral("{\"questions\":[") + questions.join(QLatin1Char(',')) + QStringLiteral("]}");
}

// The value is inserted as raw JSON, so a caller passes a text with its own quotes, as in
// "\"Vender\"". This also lets a test send the wrong type for a field.
QString proposalJson(const QString& id, const QString& field, const QString& value) {
    return QStringLiteral(
               R"({"question_id":"%1","module":"identity","summary":"s","fields":{"%2":%3},"items":[]})")
        .arg(id, field, value);
}

}  // namespace

// Each test calls open() for a fresh AI script and wizard, then drives the wizard with real mouse
// and key events and reads back its state(). The core and its database are loaded once and shared
// by all tests. Replies arrive only when a test hands them over, so a step that waits for the AI
// can be inspected before its answer comes.
class PlanningWizardTest : public QObject {
    Q_OBJECT

private:
    // Declared before the core so that it is destroyed after it: the database file lies in this
    // folder.
    QTemporaryDir folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<testing::ScriptedCompletion> ai_;
    std::unique_ptr<PlanningWizard> wizard_;

    // Brings a wizard to the step that follows the analysis. The reply comes last because it
    // answers the request the wizard has made by then. Assigning the new wizard destroys the one
    // before, so a reference or child pointer from an earlier call must not be used after the next
    // one.
    PlanningWizard& open(const QStringList& questions, const QString& language = QStringLiteral("en")) {
        ai_ = std::make_unique<testing::ScriptedCompletion>();
        auto assistant = std::make_shared<PlanningAssistant>(ai_->fn(), core_.get());
        // Name and users are filled in already, and users is a list. A proposal that gives users
        // as a plain text therefore has the wrong type.
        const Json document =
            Json::parse(R"({"name":"Tienda","identity":{"name":"Tienda","users":["Cliente"]}})");
        wizard_ = std::make_unique<PlanningWizard>(assistant, document, language);
        wizard_->show();
        ai_->reply(questionsReply(questions));
        return *wizard_;
    }
    // Returns null for an unknown key, and callers use the result unchecked. The buttons must
    // therefore exist in every step where they are asked for, hidden rather than absent.
    QPushButton* button(const char* key) {
        return wizard_->findChild<QPushButton*>(QString::fromLatin1(key));
    }
    // The result follows the order of this list, not the places on screen. mid(9) cuts the prefix
    // "planning-", so "planning-retry-analysis" becomes "retry-analysis". isVisible() is also
    // false while a parent is hidden, which is why open() shows the dialog.
    QStringList visibleButtons() {
        QStringList out;
        for (const char* key :
             {"planning-cancel", "planning-auto", "planning-retry-analysis", "planning-previous",
              "planning-skip", "planning-next", "planning-back", "planning-generate", "planning-apply"})
            if (button(key)->isVisible()) out.append(QString::fromLatin1(key).mid(9));
        return out;
    }
    // A failed QVERIFY here leaves only this helper, and the calling test runs on with the failure
    // recorded.
    void tap(const QString& optionId) {
        QWidget* card = wizard_->findChild<QWidget*>(QStringLiteral("planning-option-") + optionId);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        core_ = VermiluxCore::loadFrom(testing::realCorePath());
        core_->open(folder_.filePath(QStringLiteral("vermilux.db")));
    }
    void cleanupTestCase() {
        // The assistant was given a raw pointer to the core, so the wizard goes before the core is
        // closed.
        wizard_.reset();
        core_->close();
    }

    void buttonsPerStep() {
        open({});
        QCOMPARE(wizard_->size(), QSize(900, 760));
        QCOMPARE(visibleButtons(), (QStringList{"cancel", "retry-analysis"}));
        QVERIFY(wizard_->findChild<QLabel*>(QStringLiteral("planning-no-questions")));

        // This second open() replaces the wizard checked above; button() and visibleButtons() look
        // it up through wizard_ and so follow the change.
        PlanningWizard& w = open({questionJson("q1", "vision"), questionJson("q2", "problem")});
        QCOMPARE(PlanningWizardState::stepName(w.state().step()), QStringLiteral("question"));
        QCOMPARE(visibleButtons(), (QStringList{"cancel", "auto", "previous", "skip", "next"}));
        // On the first question "previous" is shown but disabled, and "next" stays disabled until
        // there is an answer.
        QVERIFY(!button("planning-previous")->isEnabled());
        QVERIFY(!button("planning-next")->isEnabled());
        tap(QStringLiteral("a"));
        QVERIFY(button("planning-next")->isEnabled());
        QTest::mouseClick(button("planning-next"), Qt::LeftButton);
        QCOMPARE(w.state().index(), 1);
        QVERIFY(button("planning-previous")->isEnabled());
        // Skipping the last question leads to the ready step and leaves q2 without an answer, so
        // the summary below counts 1 decision and not 2.
        QTest::mouseClick(button("planning-skip"), Qt::LeftButton);
        QCOMPARE(PlanningWizardState::stepName(w.state().step()), QStringLiteral("ready"));
        QCOMPARE(visibleButtons(), (QStringList{"cancel", "auto", "back", "generate"}));
        auto* summary = w.findChild<QLabel*>(QStringLiteral("planning-answered"));
        QVERIFY(summary);
        QCOMPARE(summary->text(),
                 QStringLiteral("1 decisions answered. Deferred or omitted decisions will remain pending."));
    }

    void answeringInPlace() {
        PlanningWizard& w = open({questionJson("q1", "vision")});
        tap(QStringLiteral("a"));
        QCOMPARE(w.state()._answer().optionId.value_or(QString()), QStringLiteral("a"));
        QVERIFY(button("planning-text-only")->isVisible());
        // The pointer is kept to compare with a second lookup after typing. If the step were
        // rebuilt on each keystroke, the field would be another object and the focus would be
        // lost.
        auto* field = w.findChild<QPlainTextEdit*>(QStringLiteral("planning-free-text"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("con pagos"));
        // Typing is stored at once and keeps the same field focused.
        QCOMPARE(w.state()._answer().text, QStringLiteral("con pagos"));
        QCOMPARE(w.findChild<QPlainTextEdit*>(QStringLiteral("planning-free-text")), field);
        // A second tap on the chosen option clears it. The typed text survives and is enough by
        // itself to keep "next" enabled.
        tap(QStringLiteral("a"));
        QVERIFY(!w.state()._answer().optionId);
        QVERIFY(!button("planning-text-only")->isVisible());
        QCOMPARE(w.state()._answer().text, QStringLiteral("con pagos"));
        QVERIFY(button("planning-next")->isEnabled());
    }

    void resolveAllStartsAtOnce() {
        PlanningWizard& w = open({questionJson("q1", "vision"), questionJson("q2", "problem")});
        QTest::mouseClick(button("planning-auto"), Qt::LeftButton);
        QCOMPARE(PlanningWizardState::stepName(w.state().step()), QStringLiteral("generating"));
        // One request for the analysis and one for the proposals: the click sends the second
        // without stopping at the ready step.
        QCOMPARE(ai_->count(), 2);
        QCOMPARE(visibleButtons(), (QStringList{"cancel"}));
        // q2 was never on screen, yet it has its recommended option stored under its id.
        QCOMPARE(w.state().answers().value(QStringLiteral("q2")).optionId.value_or(QString()),
                 QStringLiteral("a"));
    }

    void clarificationReplacesInPlace() {
        PlanningWizard& w = open({questionJson("q1", "vision"), questionJson("q2", "users"),
                                  questionJson("q3", "problem"), questionJson("q4", "goals")});
        QTest::mouseClick(button("planning-auto"), Qt::LeftButton);
        // q2 and q4 send a text where a list belongs; the repair is unreadable.
        ai_->reply(
            QStringLiteral("{\"proposals\":[") +
            QStringList{proposalJson("q1", "vision", "\"Vender\""), proposalJson("q2", "users", "\"x\""),
                        proposalJson("q3", "problem", "\"Caro\""), proposalJson("q4", "goals", "\"y\"")}
                .join(QLatin1Char(',')) +
            QStringLiteral("]}"));
        // Two replies are needed before the step is checked: the proposals, then this answer to
        // the repair request.
        ai_->reply(QStringLiteral("nada"));
        QCOMPARE(PlanningWizardState::stepName(w.state().step()), QStringLiteral("question"));
        // Index 1 is the first question that needs clarifying; q1 at index 0 has a usable
        // proposal.
        QCOMPARE(w.state().index(), 1);
        QStringList ids;
        for (const PlanningQuestion& q : w.state().questions())
            ids.append(q.id);
        // A clarification takes the position of the question it replaces, and its id gains
        // "_clarify". The accepted q1 and q3 keep their ids and places.
        QCOMPARE(ids, (QStringList{"q1", "q2_clarify", "q3", "q4_clarify"}));
        QCOMPARE(w.state().answers().value(QStringLiteral("q2_clarify")).optionId.value_or(QString()),
                 QStringLiteral("a"));
        auto* error = w.findChild<QLabel*>(QStringLiteral("planning-error-text"));
        QVERIFY(error);
        QVERIFY(error->text().startsWith(QStringLiteral("The AI could not safely translate 2 decision(s).")));
    }

    void applyNeedsTheBox() {
        PlanningWizard& w = open({questionJson("q1", "vision")});
        tap(QStringLiteral("b"));
        QTest::mouseClick(button("planning-next"), Qt::LeftButton);
        QTest::mouseClick(button("planning-generate"), Qt::LeftButton);
        ai_->reply(QStringLiteral("{\"proposals\":[") + proposalJson("q1", "vision", "\"Vender más\"") +
                   QStringLiteral("]}"));
        QCOMPARE(PlanningWizardState::stepName(w.state().step()), QStringLiteral("review"));
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("planning-review-identity")));
        QVERIFY(button("planning-apply")->isVisible());
        // The button is visible but disabled until the approval box is ticked.
        QVERIFY(!button("planning-apply")->isEnabled());
        w.findChild<QCheckBox*>(QStringLiteral("planning-approve"))->setChecked(true);
        QVERIFY(button("planning-apply")->isEnabled());
        QTest::mouseClick(button("planning-apply"), Qt::LeftButton);
        QVERIFY(w.result().has_value());
        // The result is the document with the proposed field merged in, read here after the click
        // on apply.
        QCOMPARE(QString::fromStdString((*w.result())["identity"]["vision"].get<std::string>()),
                 QStringLiteral("Vender más"));
    }

    void lateResultAfterCancel() {
        PlanningWizard& w = open({questionJson("q1", "vision")});
        tap(QStringLiteral("a"));
        QTest::mouseClick(button("planning-next"), Qt::LeftButton);
        QTest::mouseClick(button("planning-generate"), Qt::LeftButton);
        QTest::mouseClick(button("planning-cancel"), Qt::LeftButton);
        QVERIFY(w.state().closed());
        // The reply arrives after the wizard was closed. It must leave the step at "generating"
        // and set neither a proposal nor a result.
        ai_->reply(QStringLiteral("{\"proposals\":[") + proposalJson("q1", "vision", "\"V\"") +
                   QStringLiteral("]}"));
        QCOMPARE(PlanningWizardState::stepName(w.state().step()), QStringLiteral("generating"));
        QVERIFY(!w.state().proposal());
        QVERIFY(!w.result());
    }

    // The actions wrap, each line flush right: the dialog narrows below the
    // sum of its buttons, in Spanish as well, and no button is cut.
    void actionsWrapFlushRight() {
        PlanningWizard& w =
            open({questionJson("q1", "vision"), questionJson("q2", "problem")}, QStringLiteral("es"));
        QPushButton* resolve = button("planning-auto");
        QCOMPARE(resolve->text(), QStringLiteral("Resolver todo con lo recomendado"));
        QVERIFY(!resolve->icon().isNull());
        auto* row = w.findChild<QWidget*>(QStringLiteral("planning-actions"));
        QVERIFY(row);
        QList<QPushButton*> shown;
        int sum = 0;
        for (QPushButton* b : row->findChildren<QPushButton*>()) {
            // The row also holds the buttons of other steps, hidden; they must not count towards
            // the sum.
            if (!b->isVisible()) continue;
            shown.append(b);
            sum += b->sizeHint().width();
        }
        QCOMPARE(shown.size(), 5);
        // The lines the buttons stand on, each with its rightmost edge.
        const auto lines = [&] {
            // Maps the y of each line to its greatest right edge. A button outside the row, or not
            // as wide as its size hint, gives the single marker entry -1, -1 instead.
            // QRect::right() is the left edge plus the width minus 1, so a flush button ends at
            // the row's width minus 1.
            QMap<int, int> rightmost;
            for (QPushButton* b : shown) {
                if (b->x() < 0 || b->geometry().right() >= row->width() ||
                    b->width() != b->sizeHint().width())
                    return QMap<int, int>{{-1, -1}};
                rightmost[b->y()] = std::max(rightmost.value(b->y()), b->geometry().right());
            }
            return rightmost;
        };
        // Polls because the layout may settle only after events are processed. One entry means
        // that all five buttons share a line.
        QTRY_COMPARE(lines(), (QMap<int, int>{{shown.first()->y(), row->width() - 1}}));

        const int narrowest = w.minimumSizeHint().width();
        QVERIFY2(narrowest < sum, qPrintable(QStringLiteral("%1 >= %2").arg(narrowest).arg(sum)));
        w.resize(narrowest, w.height());
        QTRY_COMPARE(w.width(), narrowest);
        // The marker map has one entry, so this wait cannot end on it.
        QTRY_VERIFY(lines().size() > 1);
        const QMap<int, int> wrapped = lines();
        QVERIFY(!wrapped.contains(-1));
        for (const int right : wrapped)
            QCOMPARE(right, row->width() - 1);
        w.resize(900, 760);
    }

    void questionTextIsPlain() {
        PlanningWizard& w =
            open({questionJson("q1", "vision", QStringLiteral("<b>x</b>"))}, QStringLiteral("es"));
        auto* label = w.findChild<QLabel*>(QStringLiteral("planning-question"));
        QVERIFY(label);
        // text() returns the string as it was set in any format, so the comparison below would
        // pass for rich text too. The format is what shows that the tags are not interpreted.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<b>x</b>"));
        QCOMPARE(button("planning-next")->text(), QStringLiteral("Siguiente"));
    }
};

// The .moc include has to follow the class, since Q_OBJECT is used in a .cpp file.
VX_QTEST_MAIN(PlanningWizardTest)
#include "planning_wizard_test.moc"
