// The design-document screen's pieces on their own: the form controls'
// re-synchronisation rules, the list piece's add and remove, the dropdown's
// shown value, the diagram canvas's fit, zoom, hit test, drag and the keys of
// its viewport and node boxes, the edge geometry, the score card's chips and
// the measured labels.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "l10n/app_localizations.h"
#include "support/qtest_registry.h"
#include "ui/common/widgets.h"
#include "ui/promptproject/diagram_canvas.h"
#include "ui/promptproject/edge_painter.h"
#include "ui/promptproject/form_controls.h"
#include "ui/promptproject/pp_widgets.h"
#include "ui/promptproject/review_page.h"

using namespace vx::app;
using vx::app::pp::DiagramCanvas;
using vx::app::pp::EdgePainter;
using vx::app::pp::EditList;
using vx::app::pp::EditText;
using vx::app::pp::EnumChips;
using vx::app::pp::EnumDropdown;
using vx::app::pp::TextLabel;

// Each test builds its pieces directly, without the screen around them. The form pieces report an
// edit through a callback and take the owner's value back through sync(), so the tests play the
// owner. The canvas tests compare against boxOf() and scale(), which tie the expected positions to
// what the canvas itself computes.
class PpPiecesTest : public QObject {
    Q_OBJECT

private slots:
    // The chip texts checked further down, such as "2 critical", are in English, so the language
    // is set before any test runs.
    void initTestCase() { AppLocalizations::setCurrent(QStringLiteral("en")); }

    void textReportsEveryKeystrokeAndKeepsTheCaret() {
        QStringList reported;
        EditText piece(QStringLiteral("Name"), QString(),
                       [&](const QString& text) { reported.append(text); });
        auto* line = qobject_cast<QLineEdit*>(piece.input());
        // Two keys give two reports, and the leading space arrives untrimmed.
        QTest::keyClicks(line, QStringLiteral(" a"));
        QCOMPARE(reported, (QStringList{QStringLiteral(" "), QStringLiteral(" a")}));
        // The document holds what was typed: nothing moves.
        line->setCursorPosition(1);
        piece.sync(QStringLiteral(" a"));
        QCOMPARE(line->cursorPosition(), 1);
        // Changed elsewhere: replaced, the caret kept where it still fits.
        piece.sync(QStringLiteral("xyz"));
        QCOMPARE(line->text(), QStringLiteral("xyz"));
        QCOMPARE(line->cursorPosition(), 1);
        piece.sync(QString());
        QCOMPARE(line->text(), QString());
    }

    void listAddsTrimmedEntriesAndRemovesByPosition() {
        QList<QStringList> reported;
        EditList piece(QStringLiteral("Goals"),
                       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                       [&](const QStringList& values) { reported.append(values); });
        QLineEdit* add = piece.addField();
        QTest::keyClicks(add, QStringLiteral("   "));
        // An entry of spaces only is refused: nothing is reported and the field keeps what was
        // typed.
        QTest::keyClick(add, Qt::Key_Return);
        QVERIFY(reported.isEmpty());
        QCOMPARE(add->text(), QStringLiteral("   "));
        add->setText(QStringLiteral("  word  "));
        QTest::keyClick(add, Qt::Key_Return);
        // The callback gets the whole new list, not only the new entry. takeLast() also empties
        // the record, so the next check sees its own report.
        QCOMPARE(reported.takeLast(), (QStringList{"a", "b", "c", "word"}));
        QVERIFY(add->text().isEmpty());
        // The piece shows what it was given until the owner syncs it.
        QCOMPARE(piece.values(), (QStringList{"a", "b", "c"}));
        const QList<QToolButton*> removes =
            piece.findChildren<QToolButton*>(QStringLiteral("list-chip-remove"));
        QCOMPARE(removes.size(), 3);
        // The piece still holds a, b, c because "word" was never synced back. Removing position 1
        // therefore reports a, c, without "word".
        removes[1]->click();
        QCOMPARE(reported.takeLast(), (QStringList{"a", "c"}));
    }

    void choicesShowOnlyAllowedValues() {
        QStringList tapped;
        // "flow" is not among the choices, so neither chip is marked as selected.
        EnumChips chips(QStringLiteral("Type"), QStringLiteral("flow"), {"functional", "validation"},
                        [&](const QString& value) { tapped.append(value); });
        QVERIFY(!chips.chip(QStringLiteral("functional"))->property("selected").toBool());
        QVERIFY(!chips.chip(QStringLiteral("validation"))->property("selected").toBool());
        chips.sync(QStringLiteral("validation"));
        // The chip clicked is the one just synced as the current value, and the click is still
        // reported once.
        chips.chip(QStringLiteral("validation"))->click();
        QCOMPARE(tapped, QStringList{QStringLiteral("validation")});

        // A value outside the choices shows the first one, "none". With no choices at all, as in
        // the next dropdown, the index is -1.
        EnumDropdown outside(QStringLiteral("Key"), QStringLiteral("pk"), {"none", "primary"}, nullptr);
        QCOMPARE(outside.combo()->currentText(), QStringLiteral("none"));
        EnumDropdown empty(QStringLiteral("Key"), QStringLiteral("pk"), {}, nullptr);
        QCOMPARE(empty.combo()->currentIndex(), -1);
    }

    // A measured label answers what a plain label of the same settings
    // answers, after every change that alters the measure, and two labels
    // of one text do not share a stale answer.
    void measuredLabelsMeasureAsPlainLabels() {
        const QString longText = QStringLiteral(
            "El sistema registra la operación del cliente y la confirma por correo antes de cerrar el día.");
        // The change takes a QLabel&, so one function serves the measured label and the plain one;
        // the name identifies the step in a failure message.
        struct Step {
            const char* what;
            std::function<void(QLabel&)> change;
        };
        // The steps add up: each is applied on top of those before it, so the bigger font and the
        // margins still hold when the later ones run. Reordering them changes which combinations
        // are compared.
        const QList<Step> steps = {
            {"as made", [](QLabel&) {}},
            {"another text", [](QLabel& l) { l.setText(QStringLiteral("Corto")); }},
            {"lines apart", [](QLabel& l) { l.setText(QStringLiteral("Uno\nDos\nTres líneas aquí")); }},
            {"the long text again", [&](QLabel& l) { l.setText(longText); }},
            {"a bigger font", [](QLabel& l) { l.setFont(uiFont(18, QFont::DemiBold)); }},
            {"margins", [](QLabel& l) { l.setContentsMargins(3, 5, 7, 9); }},
            {"an indent", [](QLabel& l) { l.setIndent(12); }},
            {"a margin", [](QLabel& l) { l.setMargin(4); }},
            {"centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
            {"a maximum width", [](QLabel& l) { l.setMaximumWidth(260); }},
            {"a minimum width", [](QLabel& l) { l.setMinimumWidth(90); }},
            {"a padding from a style sheet",
             [](QLabel& l) {
                 l.setStyleSheet(QStringLiteral("QLabel { padding: 6px 10px; border: 2px solid red; }"));
             }},
            {"no wrapping", [](QLabel& l) { l.setWordWrap(false); }},
            {"selectable", [](QLabel& l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); }},
            {"empty", [](QLabel& l) { l.setText(QString()); }},
        };
        TextLabel measured(longText);
        QLabel plain(longText);
        // Has the same text as the measured label but takes none of the steps, so a measure kept
        // for the text alone, without its settings, would show up here.
        TextLabel twin(longText);
        // The casts give the braced list a single element type, without which the loop would not
        // compile.
        for (QLabel* label : {static_cast<QLabel*>(&measured), &plain, static_cast<QLabel*>(&twin)}) {
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(uiFont(13));
        }
        for (const Step& step : steps) {
            step.change(measured);
            step.change(plain);
            QVERIFY2(measured.sizeHint() == plain.sizeHint(), step.what);
            QVERIFY2(measured.minimumSizeHint() == plain.minimumSizeHint(), step.what);
            for (int width : {40, 120, 333, 800})
                QVERIFY2(measured.heightForWidth(width) == plain.heightForWidth(width),
                         qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(step.what)).arg(width)));
        }
        // The twin kept its own settings all along.
        QLabel reference(longText);
        // These three settings must match those given to the labels before the steps, or the
        // comparison with the twin means nothing.
        reference.setTextFormat(Qt::PlainText);
        reference.setWordWrap(true);
        reference.setFont(uiFont(13));
        QCOMPARE(twin.sizeHint(), reference.sizeHint());
        QCOMPARE(twin.heightForWidth(120), reference.heightForWidth(120));
        // The comparisons above would also hold if no measure were ever kept; this asks that some
        // were.
        QVERIFY(TextLabel::measuresKept() > 0);
    }

    void canvasFitsZoomsAndHits() {
        const Json one = {{"id", "g"}, {"nodes", Json::array({{{"id", "a"}, {"x", 0}, {"y", 0}}})}};
        DiagramCanvas canvas(one, nullptr);
        canvas.resize(600, 360);
        canvas._fit();
        // 170 x 64 grown by 40 fits at 1.0, centred under the zoom bar.
        QCOMPARE(canvas.scale(), 1.0);
        const QRectF box = canvas.boxOf(one["nodes"][0]);
        // Across, the centre is 600 / 2 = 300. Down, the zoom bar takes the top 36 pixels, so it
        // is (360 - 36) / 2 + 36 = 198.
        QCOMPARE(box.center(), QPointF(300, (360 - 36) / 2.0 + 36));
        // Unbounded, 20 steps of 1.25 would give a scale of about 87; the upper limit holds it at
        // 3.0. The 40 steps of 0.8 below would likewise end near 0.0004 and stop at 0.05.
        for (int i = 0; i < 20; ++i)
            canvas._zoom(1.25);
        QCOMPARE(canvas.scale(), 3.0);
        for (int i = 0; i < 40; ++i)
            canvas._zoom(0.8);
        QCOMPARE(canvas.scale(), 0.05);

        const Json overlap = {{"nodes", Json::array({{{"id", "first"}, {"x", 0}, {"y", 0}, {"w", 0}},
                                                     {{"id", "later"}, {"x", 50}, {"y", 10}}})}};
        DiagramCanvas two(overlap, nullptr);
        two.resize(600, 360);
        two._fit();
        // The hit test takes canvas pixels, so the offset in diagram units is multiplied by the
        // scale. The point 60, 20 from the first node's corner lies 10, 10 inside the node that
        // starts at 50, 10, and that later node is the one expected.
        QCOMPARE(
            two._hit(two.boxOf(overlap["nodes"][0]).topLeft() + QPointF(60 * two.scale(), 20 * two.scale())),
            std::optional<QString>(QStringLiteral("later")));
        QCOMPARE(two._hit(QPointF(1, 1)), std::optional<QString>());
    }

    void dragMovesByScreenPixelsOverScale() {
        // The second node stands 4000 units away, so the 600-pixel canvas needs a scale far below
        // 1 to show both. At a scale of 1, a drag that forgot to divide by it would pass
        // unnoticed.
        const Json diagram = {{"id", "d"},
                              {"nodes", Json::array({{{"id", "a"}, {"x", 0}, {"y", 0}},
                                                     {{"id", "b"}, {"x", 4000}, {"y", 0}}})}};
        QList<std::tuple<QString, double, double>> moves;
        DiagramCanvas canvas(diagram, [&](const QString& id, double dx, double dy) {
            moves.append({id, dx, dy});
        });
        canvas.resize(600, 360);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        // The gesture layer takes the pointer, over the boxes too.
        auto* viewport = canvas.findChild<QWidget*>(QStringLiteral("diagram-viewport-d"));
        QVERIFY(viewport);
        const QPoint at = canvas.boxOf(diagram["nodes"][0]).center().toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        // Built by hand to state what Qt reports during a drag: no button caused the event, while
        // the left one is held.
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(10, 0)),
                         viewport->mapToGlobal(QPointF(at + QPoint(10, 0))), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(viewport, &move);
        // Released where the move ended, so no distance is added and one report is expected.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(10, 0));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(std::get<0>(moves[0]), QStringLiteral("a"));
        // Ten screen pixels become 10 / scale diagram units; at a scale of 0.5 that would be 20.
        QCOMPARE(std::get<1>(moves[0]), 10 / canvas.scale());
        // Dragging also leaves the node selected.
        QCOMPARE(canvas.selectedNode(), std::optional<QString>(QStringLiteral("a")));
    }

    // Tests and assistive tools find the gesture layer and every node box by
    // its key; each box stands where the node is drawn and follows pan, zoom,
    // moves and removals.
    void viewportAndNodeBoxesCarryTheirKeys() {
        const auto node = [](const char* id, const char* label, int x, int y) {
            return Json{{"id", id}, {"label", label}, {"x", x}, {"y", y}};
        };
        Json diagram = {{"id", "dg-7"},
                        {"nodes", Json::array({node("api", "API", 0, 0), node("db", "Database", 260, 0),
                                               node("ui", "Web client", 130, 140)})}};
        DiagramCanvas canvas(diagram, nullptr);
        canvas.setObjectName(QStringLiteral("diagram-canvas-dg-7"));
        canvas.resize(700, 400);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));

        auto* viewport = canvas.findChild<QWidget*>(QStringLiteral("diagram-viewport-dg-7"));
        QVERIFY(viewport);
        QCOMPARE(viewport->geometry(), canvas.rect());
        // Compares each node's box with boxOf(), rounded outwards to whole pixels, so it can run
        // again after every change. A failed check leaves only this lambda. It looks at the nodes
        // passed in and would not notice a box left over from a removed node.
        const auto boxesAt = [&](const Json& diagram) {
            for (const Json& n : diagram["nodes"]) {
                const QString id = QString::fromStdString(n["id"].get<std::string>());
                auto* box = canvas.findChild<QWidget*>(QStringLiteral("diagram-node-") + id);
                QVERIFY2(box, qPrintable(id));
                QCOMPARE(box->parentWidget(), viewport);
                QCOMPARE(box->geometry(), canvas.boxOf(n).toAlignedRect());
                QCOMPARE(box->accessibleName(), QString::fromStdString(n["label"].get<std::string>()));
            }
        };
        boxesAt(diagram);
        // Guards against extra boxes, which the lookup by name above would miss.
        QCOMPARE(canvas.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^diagram-node-"))).size(),
                 3);

        // Assistive tools reach each box, by its label, under the viewport.
        QAccessibleInterface* layer = QAccessible::queryAccessibleInterface(viewport);
        QVERIFY(layer);
        QStringList names;
        for (int i = 0; i < layer->childCount(); ++i)
            names.append(layer->child(i)->text(QAccessible::Name));
        // The accessible children come in the order of the nodes in the diagram.
        QCOMPARE(names, (QStringList{"API", "Database", "Web client"}));

        // The pointer passes through a box to the gesture layer.
        const QPoint onDb = canvas.boxOf(diagram["nodes"][1]).center().toPoint();
        // childAt() skips widgets that are transparent to the mouse, so null here means that the
        // box does not take the pointer.
        QCOMPARE(viewport->childAt(onDb), nullptr);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, onDb);
        QCOMPARE(canvas.selectedNode(), std::optional<QString>(QStringLiteral("db")));

        // Zooming must move the boxes by itself, without another setDiagram().
        canvas._zoom(1.25);
        boxesAt(diagram);
        diagram["nodes"][2]["x"] = 400;
        canvas.setDiagram(diagram);
        boxesAt(diagram);
        diagram["nodes"].erase(1);
        canvas.setDiagram(diagram);
        boxesAt(diagram);
        // No event loop runs between setDiagram() and this line, and findChild() would still find
        // a box that only waits for deleteLater(). The removed box must be gone from the canvas at
        // once.
        QVERIFY(!canvas.findChild<QWidget*>(QStringLiteral("diagram-node-db")));
    }

    void edgeGeometry() {
        const QRectF box(0, 0, 100, 50);
        // The line from the centre 50, 25 to 200, 25 leaves the box at x = 100.
        QCOMPARE(EdgePainter::_boundary(box, QPointF(200, 25)), QPointF(100, 25));
        // A target at the centre gives no direction to follow, and the centre itself comes back.
        QCOMPARE(EdgePainter::_boundary(box, box.center()), box.center());
        // A line of half a unit is too short for an arrow head. On the 20-unit line below, the tip
        // stops 2 short of the end.
        QVERIFY(EdgePainter::_arrowHead(QPointF(0, 0), QPointF(0.5, 0)).isEmpty());
        QCOMPARE(EdgePainter::_arrowHead(QPointF(0, 0), QPointF(20, 0)).first(), QPointF(18, 0));
        // Unusable values fall back one by one: the text for y becomes 0 and the negative width
        // 170, while x and the height are kept.
        QCOMPARE(EdgePainter::_rect(Json{{"x", 5}, {"y", "?"}, {"w", -1}, {"h", 30}}), QRectF(5, 0, 170, 30));
    }

    void scoreCardChipsComeFromTheCounts() {
        EvaluationReport report;
        report.score = 69;
        report.counts = {{"critical", 2}, {"warning", 1}, {"optional", 4}};
        // The findings list does not count.
        report.findings.append(Finding{});
        // The card comes back as a bare pointer, and the test takes ownership of it.
        std::unique_ptr<QFrame> card(pp::_scoreCard(report, std::nullopt));
        QStringList chips;
        for (QLabel* chip : card->findChildren<QLabel*>()) {
            // The card may hold other labels as well, so the chips are picked by the prefix of
            // their names.
            if (chip->objectName().startsWith(QLatin1String("severity-chip-"))) chips.append(chip->text());
        }
        // The four optional findings get no chip, and the entry added to the findings list leaves
        // both numbers unchanged.
        QCOMPARE(chips, (QStringList{"2 critical", "1 warning"}));
        QVERIFY(card->styleSheet().contains(QStringLiteral("#f5b84c")));
    }
};

// The generated .moc must come after the class, because its Q_OBJECT declaration is in this same
// source file.
VX_QTEST_MAIN(PpPiecesTest)
#include "pp_pieces_test.moc"
