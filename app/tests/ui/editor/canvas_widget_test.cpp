// The canvas and the palette driven by pointer events, on the demo blueprint
// of a real core.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "support/qtest_registry.h"
#include "ui/editor/blueprint_canvas.h"
#include "ui/editor/canvas_geometry.h"
#include "ui/editor/palette.h"

using namespace vx::app;

namespace {

// Builds one left-button event and delivers it with sendEvent, which returns after the widget has
// handled it, so a test can check the controller on the next line. The event can live on the stack
// because sendEvent takes no ownership.
void mouse(QWidget* widget, QEvent::Type type, const QPointF& pos, Qt::KeyboardModifiers modifiers = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // Follows Qt's convention: button() names what changed and is empty for a move, while
    // buttons() holds what is still down and is empty after a release. A move therefore reports
    // the left button as held, which makes it a drag and not a hover.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Press and release share one point with no move between them. No time passes on the test clock
// either, so a test that clicks the same card again has to advance now_ itself.
void click(QWidget* widget, const QPointF& pos, Qt::KeyboardModifiers modifiers = {}) {
    mouse(widget, QEvent::MouseButtonPress, pos, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, pos, modifiers);
}

// Spreads the moves evenly, and the last one lands exactly on the end point before the release.
// From (30, 700) to (130, 650) in four steps the moves are (55, 687.5), (80, 675), (105, 662.5)
// and (130, 650).
void drag(QWidget* widget, const QPointF& from, const QPointF& to, int steps = 4) {
    mouse(widget, QEvent::MouseButtonPress, from);
    for (int i = 1; i <= steps; ++i)
        mouse(widget, QEvent::MouseMove, from + (to - from) * (double(i) / steps));
    mouse(widget, QEvent::MouseButtonRelease, to);
}

// The result is the card's top-left corner in scene units, the form cardRect() takes. The node is
// dereferenced unchecked, so an id that is not in the blueprint crashes here.
QPointF pos(const BlueprintNode* node) {
    return QPointF(node->position.x, node->position.y);
}

}  // namespace

// One core serves the whole run, while init() and cleanup() build and drop a controller and a
// canvas around each test function and each data row. Tests send events to the canvas and read the
// outcome from the controller, so positions, selection and the view transform are checked there
// and not in pixels, except in the repaint test.
class CanvasWidgetTest : public QObject {
    Q_OBJECT

private:
    // The order of these members matters: destruction runs backwards, so the canvas goes before
    // the controller it points to, the controller before the core, and the core before the folder
    // that holds its database.
    QTemporaryDir folder_;
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<EditorController> controller_;
    std::unique_ptr<BlueprintCanvas> canvas_;
    // The time the canvas reads through its test clock, in milliseconds. It moves when a test
    // changes it, and init() does not reset it.
    qint64 now_ = 0;

    EditorController& c() { return *controller_; }
    // Looks the node up afresh on each call, so a position read after an edit comes from the
    // current blueprint and not from a pointer taken earlier.
    const BlueprintNode* node(const char* id) { return c().blueprint.nodeById(QString::fromLatin1(id)); }
    // The viewport point of a scene point.
    QPointF at(const QPointF& scene) { return c().transform.toViewport(scene); }
    // A point in a card's body, clear of its header controls and ports.
    QPointF cardPoint(const char* id) { return at(pos(node(id)) + QPointF(116, 70)); }
    // With the identity transform scene and viewport coordinates are the same, so results of the
    // canvas geometry functions can be passed directly as mouse positions. It replaces the view
    // that the first layout fitted.
    void identityView() { c().transform.set(QTransform()); }

private slots:
    // Qt Test runs this once, before the first init(). The database lies in the temporary folder,
    // so the folder is checked before the core opens a file in it.
    void initTestCase() {
        QVERIFY(folder_.isValid());
        core_ = VermiluxCore::load();
        core_->open(folder_.filePath(QStringLiteral("vermilux.db")));
    }

    // Runs before each test function and each data row, so selection, view and collapsed cards
    // start from a new controller.
    void init() {
        const DemoSeed seed = core_->demoSeed();
        controller_ = std::make_unique<EditorController>(core_.get(), core_->getBlueprint(seed.blueprint.id));
        canvas_ = std::make_unique<BlueprintCanvas>(controller_.get());
        // The lambda reads now_ when it is called, so a later change to now_ reaches the canvas
        // without setting the clock again.
        canvas_->setClockForTests([this] { return now_; });
        // The centre of this size, (800, 450), is the fixed point that the zoom, focus, minimap
        // and palette tests compare against. A change here has to be carried into them.
        canvas_->resize(1600, 900);
        canvas_->show();
        // The first layout writes the viewport size and fits the view. Waiting for exposure and
        // then draining the event queue gets that done before a test sets its own transform, which
        // a late fit would overwrite.
        QVERIFY(QTest::qWaitForWindowExposed(canvas_.get()));
        QCoreApplication::processEvents();
    }

    // The canvas holds a raw pointer to the controller, so it goes first. Qt Test calls this after
    // a failed test too, so the language, which is global, cannot leak from a Spanish case into
    // the next test.
    void cleanup() {
        canvas_.reset();
        controller_.reset();
        AppLocalizations::setCurrent(QStringLiteral("en"));
    }

    void firstLayoutWritesTheSizeAndFits() {
        QCOMPARE(c().viewportSize, QSizeF(1600, 900));
        // init() never sets a transform, so a view other than the identity shows that the first
        // layout fitted the blueprint.
        QVERIFY(!c().transform.value().isIdentity());
        canvas_->resize(1300, 700);
        QCoreApplication::processEvents();
        QCOMPARE(c().viewportSize, QSizeF(1300, 700));
    }

    void paletteTapAddsANode_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("name");
        QTest::newRow("english, root") << "en" << false << "Module";
        QTest::newRow("spanish, inside a container") << "es" << true << QString::fromUtf8("Módulo");
    }
    void paletteTapAddsANode() {
        QFETCH(QString, language);
        QFETCH(bool, inside);
        QFETCH(QString, name);
        AppLocalizations::setCurrent(language);
        Palette palette(controller_.get());
        palette.show();
        if (inside) c().enterContainer(QStringLiteral("n-auth"));
        // Set after entering the container, so the expected centre comes from this view whatever
        // entering did to it. The viewport centre (800, 450) maps to ((800 - 100) / 0.5, (450 -
        // 40) / 0.5) = (1400, 820) in the scene.
        c().transform.set(QTransform(0.5, 0, 0, 0.5, 100, 40));
        const QPointF centre = c().transform.toScene(QPointF(800, 450));
        const qsizetype before = c().blueprint.nodes.size();

        auto* tile = palette.findChild<QWidget*>(QStringLiteral("paletteTile_module"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);

        QCOMPARE(c().blueprint.nodes.size(), before + 1);
        const BlueprintNode& added = c().blueprint.nodes.last();
        QVERIFY(added.kind == NodeKind::module);
        QCOMPARE(added.name, name);
        // The new card's corner is the scene centre less (116, 50), here (1284, 770). 116 is half
        // the card width of 232, while 50 is a fixed offset and not half the height of 104.
        QCOMPARE(pos(&added), centre - QPointF(116, 50));
        // Covers both rows: at the root both sides are empty, and inside the container both are
        // n-auth.
        QCOMPARE(added.parentId, c().currentContainerId);
        QCOMPARE(c().selectedNodeId, std::optional<QString>(added.id));
        QVERIFY(c().dirty);
        QCOMPARE(tile->toolTip(),
                 (language == "en" ? QStringLiteral("Add ") : QString::fromUtf8("Añadir ")) + name);
    }

    void paletteFollowsTheLanguage() {
        Palette palette(controller_.get());
        auto* tile = palette.findChild<QWidget*>(QStringLiteral("paletteTile_data"));
        auto* caption = palette.findChild<QLabel*>(QStringLiteral("paletteCaption"));
        QCOMPARE(caption->text(), QStringLiteral("BLOCKS"));
        QCOMPARE(tile->toolTip(), QStringLiteral("Add Data"));
        AppLocalizations::setCurrent(QStringLiteral("es"));
        // The event goes straight to the palette, so the check does not depend on how a language
        // switch reaches widgets. The tile and caption pointers were taken before the switch, so
        // the texts must change in place and the widgets must not be rebuilt.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&palette, &change);
        QCOMPARE(caption->text(), QStringLiteral("BLOQUES"));
        QCOMPARE(tile->toolTip(), QString::fromUtf8("Añadir Datos"));
    }

    // A press that slips by 3 pixels still counts as a click and selects the card, yet the small
    // move is applied as well: 3 viewport pixels at scale 0.5 are 6 scene units.
    void jitterSelectsAndMovesTheCard() {
        c().transform.set(QTransform(0.5, 0, 0, 0.5, 20, 10));
        const QPointF before = pos(node("n-login"));
        const QPointF press = cardPoint("n-login");
        mouse(canvas_.get(), QEvent::MouseButtonPress, press);
        mouse(canvas_.get(), QEvent::MouseMove, press + QPointF(3, 0));
        mouse(canvas_.get(), QEvent::MouseButtonRelease, press + QPointF(3, 0));
        QCOMPARE(c().selectedNodeId, std::optional<QString>(QStringLiteral("n-login")));
        QCOMPARE(pos(node("n-login")), before + QPointF(6, 0));
        QVERIFY(c().dirty);
    }

    void dragMovesByTheDeltaOverTheScale() {
        c().transform.set(QTransform(0.5, 0, 0, 0.5, 20, 10));
        const QPointF before = pos(node("n-login"));
        // Both points are computed before the drag starts, so the moving card does not shift the
        // end point. The delta (40, -20) divided by the scale 0.5 gives (80, -40) in the scene.
        drag(canvas_.get(), cardPoint("n-login"), cardPoint("n-login") + QPointF(40, -20));
        QCOMPARE(pos(node("n-login")), before + QPointF(80, -40));
        QCOMPARE(c().selectedNodeId, std::nullopt);  // a drag is not a click
        QVERIFY(c().dirty);
    }

    // The first two rows sit on either side of the limit, which is strict: 19.9 connects and
    // exactly 20 does not. The third shows that the kind follows the source node, and the last
    // that a node's own input is refused even at distance 0.
    void connectionDragEndsByDistance_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<ConnectionKind>("kind");
        QTest::newRow("19.9 away") << "n-dashboard"
                                   << "n-open" << 19.9 << true << ConnectionKind::flow;
        QTest::newRow("20 away") << "n-dashboard"
                                 << "n-open" << 20.0 << false << ConnectionKind::flow;
        QTest::newRow("from a data node") << "n-users"
                                          << "n-login" << 0.0 << true << ConnectionKind::dataFlow;
        QTest::newRow("onto its own input") << "n-login"
                                            << "n-login" << 0.0 << false << ConnectionKind::flow;
    }
    void connectionDragEndsByDistance() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(double, offset);
        QFETCH(bool, connects);
        QFETCH(ConnectionKind, kind);
        identityView();
        const BlueprintNode* from = c().blueprint.nodeById(source);
        const BlueprintNode* to = c().blueprint.nodeById(target);
        const QPointF port = canvas::outputPortPoint(canvas::cardRect(pos(from), false));
        // The drop point lies to the left of the input port by the row's offset, so the offset is
        // the exact distance to that port.
        const QPointF drop = canvas::inputPortPoint(canvas::cardRect(pos(to), false)) - QPointF(offset, 0);
        const qsizetype before = c().blueprint.connections.size();

        mouse(canvas_.get(), QEvent::MouseButtonPress, port);
        // The press alone starts the connection; no move is needed first.
        QCOMPARE(c().pendingSourceId, std::optional<QString>(source));
        // isVisible() is true only when the parents are shown too, so this relies on init() having
        // shown the canvas.
        QVERIFY(canvas_->findChild<QWidget*>(QStringLiteral("connectHint"))->isVisible());
        mouse(canvas_.get(), QEvent::MouseMove, (port + drop) / 2);
        QCOMPARE(c().pendingPointer, std::optional<QPointF>((port + drop) / 2));
        mouse(canvas_.get(), QEvent::MouseMove, drop);
        mouse(canvas_.get(), QEvent::MouseButtonRelease, drop);

        QCOMPARE(c().pendingSourceId, std::nullopt);
        QVERIFY(!canvas_->findChild<QWidget*>(QStringLiteral("connectHint"))->isVisible());
        QCOMPARE(c().blueprint.connections.size(), before + (connects ? 1 : 0));
        if (connects) {
            const BlueprintConnection& added = c().blueprint.connections.last();
            QCOMPARE(added.source, source);
            QCOMPARE(added.target, target);
            QVERIFY(added.kind == kind);
        }
    }

    void noPanOrZoomWhileDrawing() {
        identityView();
        const QPointF port = canvas::outputPortPoint(canvas::cardRect(pos(node("n-login")), false));
        mouse(canvas_.get(), QEvent::MouseButtonPress, port);
        // Without a drawing in progress a drag like this could pan and the wheel event below could
        // zoom. Either would leave a transform other than the identity.
        mouse(canvas_.get(), QEvent::MouseMove, port + QPointF(0, 200));
        QWheelEvent wheel(QPointF(500, 500), canvas_->mapToGlobal(QPointF(500, 500)), QPoint(),
                          QPoint(0, 120), Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas_.get(), &wheel);
        QVERIFY(c().transform.value().isIdentity());
        // No release was sent, so the connection is still pending here and Escape alone has to
        // cancel it.
        QTest::keyClick(canvas_.get(), Qt::Key_Escape);
        QCOMPARE(c().pendingSourceId, std::nullopt);
    }

    void tapsPickConnections() {
        identityView();
        // A point on the curve from the authentication card to the error card,
        // away from its pill and from the other curves that leave the same port.
        const QPointF from = canvas::outputPortPoint(canvas::cardRect(pos(node("n-auth")), false));
        const QPointF to = canvas::inputPortPoint(canvas::cardRect(pos(node("n-error")), false));
        const QList<QPointF> samples = canvas::samplePoints(canvas::connectionCurve(from, to));
        // The last sample is the target port itself, so this is the third sample before it. The
        // click lands 2 units off, well inside the pick distance of 9.
        const QPointF onCurve = samples.at(samples.size() - 4);
        click(canvas_.get(), onCurve + QPointF(0, 2));
        QCOMPARE(c().selectedConnectionId, std::optional<QString>(QStringLiteral("c-auth-error")));

        click(canvas_.get(), QPointF(30, 30));  // nothing near
        QCOMPARE(c().selectedConnectionId, std::nullopt);

        // The pill of the users-to-auth connection.
        const QPointF pill =
            canvas::curveMidpoint(canvas::outputPortPoint(canvas::cardRect(pos(node("n-users")), false)),
                                  canvas::inputPortPoint(canvas::cardRect(pos(node("n-auth")), false)));
        // The pill is centred on the curve's midpoint, so the same geometry functions give the
        // place to click.
        click(canvas_.get(), pill);
        QCOMPARE(c().selectedConnectionId, std::optional<QString>(QStringLiteral("c-users-auth")));
    }

    void modifiersToggleTheMultiSelection() {
        click(canvas_.get(), cardPoint("n-open"));
        click(canvas_.get(), cardPoint("n-login"), Qt::ControlModifier);
        click(canvas_.get(), cardPoint("n-dashboard"), Qt::ShiftModifier);
        QCOMPARE(c().multiSelection, QStringList({"n-open", "n-login", "n-dashboard"}));
        // The next click hits n-login a second time. One second is well past the double-click
        // window, so it counts as a separate click and toggles the card off.
        now_ += 1000;
        click(canvas_.get(), cardPoint("n-login"), Qt::ControlModifier);
        // Removing the middle entry keeps the others in the order they were clicked.
        QCOMPARE(c().multiSelection, QStringList({"n-open", "n-dashboard"}));
        // In selection mode a plain click toggles too.
        c().toggleSelectionMode();
        now_ += 1000;
        click(canvas_.get(), cardPoint("n-error"));
        QCOMPARE(c().multiSelection, QStringList({"n-open", "n-dashboard", "n-error"}));
    }

    void doubleClickEntersWithinThreeHundredMs_data() {
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("enters");
        QTest::newRow("250 ms") << 250 << true;
        QTest::newRow("350 ms") << 350 << false;
    }
    // The second press is sent as a double-click event in both rows, so Qt's event type does not
    // decide. The canvas measures the gap on its own clock: at 250 ms it enters the container, at
    // 350 ms the press is one more single click and n-auth stays selected.
    void doubleClickEntersWithinThreeHundredMs() {
        QFETCH(int, gap);
        QFETCH(bool, enters);
        const QPointF point = cardPoint("n-auth");
        now_ = 10000;
        click(canvas_.get(), point);
        QCOMPARE(c().selectedNodeId, std::optional<QString>(QStringLiteral("n-auth")));
        now_ += gap;
        mouse(canvas_.get(), QEvent::MouseButtonDblClick, point);
        mouse(canvas_.get(), QEvent::MouseButtonRelease, point);
        if (enters) {
            QCOMPARE(c().currentContainerId, std::optional<QString>(QStringLiteral("n-auth")));
            QCOMPARE(c().selectedNodeId, std::nullopt);
        } else {
            QCOMPARE(c().currentContainerId, std::nullopt);
            QCOMPARE(c().selectedNodeId, std::optional<QString>(QStringLiteral("n-auth")));
        }
    }

    void collapseToggleDoesNotSelectOrMove() {
        identityView();
        const QPointF before = pos(node("n-auth"));
        // The toggle lies within the card, so a click on it could also select or drag the card.
        // The checks below rule out both.
        const QPointF toggle = canvas::collapseToggleRect(canvas::cardRect(before, false)).center();
        click(canvas_.get(), toggle);
        QVERIFY(c().collapsedIds.contains(QStringLiteral("n-auth")));
        QCOMPARE(c().selectedNodeId, std::nullopt);
        QCOMPARE(pos(node("n-auth")), before);
        // Collapsed, the ports sit at 23 below the top: a drag from there connects.
        const QPointF port = before + QPointF(232, 23);
        const QPointF drop = canvas::inputPortPoint(canvas::cardRect(pos(node("n-open")), false));
        // A collapsed card is 46 high, so its port is at 23. An expanded one has it at 52, and a
        // canvas still testing against that height would miss this press.
        drag(canvas_.get(), port, drop);
        QCOMPARE(c().blueprint.connections.last().source, QStringLiteral("n-auth"));
        // The toggle is located with the collapsed rectangle because the card is drawn collapsed
        // now. The earlier position still holds, since the drag from the port drew a connection
        // and did not move the card.
        click(canvas_.get(), canvas::collapseToggleRect(canvas::cardRect(before, true)).center());
        QVERIFY(!c().collapsedIds.contains(QStringLiteral("n-auth")));
    }

    void flatViewShowsEveryLevel() {
        identityView();
        c().toggleFlatView();
        // The operation inside the container lies exactly on the input card and
        // comes later in the node list, so it is on top.
        QCOMPARE(pos(node("n-input")), pos(node("n-open")));
        click(canvas_.get(), cardPoint("n-input"));
        QCOMPARE(c().selectedNodeId, std::optional<QString>(QStringLiteral("n-input")));
    }

    void autoLayoutFitsAndCardsTakePressesWhereTheyLandNow() {
        c().autoLayout();
        const QRectF view(QPointF(0, 0), c().viewportSize);
        for (const BlueprintNode* n : c().visibleNodes()) {
            // Maps the card through the fitted transform, so the check is that the whole card
            // shows in the viewport, not just its corner.
            const QRectF card = c().transform.value().mapRect(canvas::cardRect(pos(n), false));
            QVERIFY2(view.contains(card), qPrintable(n->id));
        }
        click(canvas_.get(), cardPoint("n-error"));
        QCOMPARE(c().selectedNodeId, std::optional<QString>(QStringLiteral("n-error")));
    }

    void minimapPressCentresTheViewOnThePoint() {
        c().transform.set(QTransform(0.8, 0, 0, 0.8, 0, 0));
        // Moving the view must not emit the controller's changed signal, which the count of 0 at
        // the end checks.
        QSignalSpy notified(controller_.get(), &EditorController::changed);
        Minimap* map = canvas_->minimap();
        QCOMPARE(map->size(), QSize(196, 132));
        // QRect::bottomRight() is one pixel short of the true corner, hence the added (1, 1). The
        // minimap keeps a margin of 16, so its corner is at (1584, 884).
        QCOMPARE(map->geometry().bottomRight() + QPoint(1, 1), QPoint(1600 - 16, 900 - 16));
        // (98, 66) is the middle of the 196 by 132 minimap, which maps to the centre of the
        // minimap's bounds whatever their shape.
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(98, 66));

        QList<QRectF> cards;
        for (const BlueprintNode* n : c().visibleNodes())
            cards.append(canvas::cardRect(pos(n), false));
        const QPointF middle = canvas::minimapBounds(cards).center();
        const QPointF shown = c().transform.toViewport(middle);
        QVERIFY(qAbs(shown.x() - 800) < 1e-6 && qAbs(shown.y() - 450) < 1e-6);
        QCOMPARE(c().transform.scale(), 0.8);
        QCOMPARE(notified.count(), 0);
    }

    void zoomStaysWithinLimits_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("expected");
        QTest::newRow("in from 2.4") << 2.4 << "zoomInButton" << 2.5;
        QTest::newRow("out from 0.21") << 0.21 << "zoomOutButton" << 0.2;
    }
    // One press on the button would pass the limit and has to stop at it: 2.4 times the zoom-in
    // factor of 1.2 is 2.88, cut to 2.5. The scene point at the viewport's centre must stay there
    // even when the step is cut short.
    void zoomStaysWithinLimits() {
        QFETCH(double, scale);
        QFETCH(QString, button);
        QFETCH(double, expected);
        c().transform.set(QTransform(scale, 0, 0, scale, 0, 0));
        const QPointF centre = c().transform.toScene(QPointF(800, 450));
        QTest::mouseClick(canvas_->findChild<QToolButton*>(button), Qt::LeftButton);
        QCOMPARE(c().transform.scale(), expected);
        const QPointF stays = c().transform.toViewport(centre);
        QVERIFY(qAbs(stays.x() - 800) < 1e-6 && qAbs(stays.y() - 450) < 1e-6);

        // The wheel keeps turning the same way, up for the 2.5 row and down for the 0.2 row, so
        // repeated notches must not creep past the limit.
        for (int i = 0; i < 30; ++i) {
            const int notch = expected > 1 ? 120 : -120;
            QWheelEvent wheel(QPointF(300, 200), canvas_->mapToGlobal(QPointF(300, 200)), QPoint(),
                              QPoint(0, notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas_.get(), &wheel);
        }
        QCOMPARE(c().transform.scale(), expected);
    }

    void dragOnEmptyCanvasPans() {
        identityView();
        // At scale 1 the view follows the pointer exactly, so four moves of (25, -12.5) add up to
        // the translation (100, -50).
        drag(canvas_.get(), QPointF(30, 700), QPointF(130, 650));
        QCOMPARE(c().transform.value(), QTransform::fromTranslate(100, -50));
        QCOMPARE(c().selectedNodeId, std::nullopt);
        c().transform.set(QTransform(0.25, 0, 0, 0.25, 0, 0));
        drag(canvas_.get(), QPointF(30, 700), QPointF(1500, 700));  // would show 5880 left of the box
        // The drag covers 1470 pixels, and 1470 / 0.25 is 5880 scene units. Panning stops with the
        // viewport's corner 4000 left of the box, and neither the vertical position nor the scale
        // changes.
        QCOMPARE(c().transform.toScene(QPointF(0, 0)), QPointF(-4000, 0));
        QCOMPARE(c().transform.scale(), 0.25);
    }

    void cardOutsideTheBoxStillTakesAPress() {
        BlueprintNode* open = c().blueprint.nodeById(QStringLiteral("n-open"));
        // The position is written straight into the node, past the controller's own edit calls,
        // and a plain field tells nobody that it changed. That is why _touch() follows before the
        // click.
        open->position.y = -120;
        c()._touch();
        // Shifts the scene down by 300, which puts the card's top at 180 and the click at -120 +
        // 70 + 300 = 250, inside the viewport although the card lies above the scene's origin.
        c().transform.set(QTransform::fromTranslate(0, 300));
        click(canvas_.get(), cardPoint("n-open"));
        QCOMPARE(c().selectedNodeId, std::optional<QString>(QStringLiteral("n-open")));
    }

    // What a change repaints, laid over the picture before it, must equal a
    // picture made from nothing: nothing stale left behind anywhere.
    void partialRepaintsMatchAWholeRepaint_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("thin curves") << 0.4;
        QTest::newRow("wide curves") << 1.0;
    }
    void partialRepaintsMatchAWholeRepaint() {
        QFETCH(double, scale);
        c().transform.set(QTransform(scale, 0, 0, scale, 40, 30));
        // A canvas made at this scale, so that no picture of another scale
        // is waiting to be redrawn.
        BlueprintCanvas canvas(controller_.get());
        canvas.resize(canvas_->size());
        // A new QImage has undefined pixels, so the full render below has to come before the
        // partial ones that are laid over it.
        QImage shown(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        // A frame makes the pictures that fit its time budget; the frames
        // after it make the rest.
        auto settle = [](BlueprintCanvas& target, QImage& image) {
            // Each render makes some of the outstanding pictures, and the loop ends once none are
            // left. A canvas that kept asking for more would hang the test here.
            while (target.remakingSprites())
                target.render(&image);
        };
        canvas.render(&shown);
        settle(canvas, shown);

        const QPointF port = at(canvas::outputPortPoint(canvas::cardRect(pos(node("n-users")), false)));
        // The steps build on each other and must keep this order: each leaves its state for the
        // next, and the drop releases the connection that the step before it began. The lambdas
        // capture locals by reference, so they have to run within this function.
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"drag a card",
             [&] { drag(&canvas, cardPoint("n-login"), cardPoint("n-login") + QPointF(37, 21), 1); }},
            {"select a connection", [&] { c().selectConnection(QStringLiteral("c-auth-error")); }},
            {"collapse a container", [&] { c().toggleCollapse(QStringLiteral("n-auth")); }},
            {"rename a node",
             [&] { c().renameNode(QStringLiteral("n-error"), QStringLiteral("Otro nombre")); }},
            {"draw a connection",
             [&] {
                 mouse(&canvas, QEvent::MouseButtonPress, port);
                 mouse(&canvas, QEvent::MouseMove, port + QPointF(-150, -120));
             }},
            {"drop it", [&] { mouse(&canvas, QEvent::MouseButtonRelease, port + QPointF(-150, -120)); }},
        };
        for (const auto& [name, step] : steps) {
            step();
            const QRegion dirty = canvas.lastDirtyRegion();
            // render() puts the top-left of the region's bounding box at the given offset. Passing
            // that same corner keeps the pixels where they belong; with no offset the patch would
            // land at (0, 0).
            canvas.render(&shown, dirty.boundingRect().topLeft(), dirty);
            settle(canvas, shown);
            // The minimap repaints itself on every change and the hint when it
            // shows or hides, over the canvas.
            for (const QWidget* child : {static_cast<QWidget*>(canvas.minimap()),
                                         canvas.findChild<QWidget*>(QStringLiteral("connectHint"))}) {
                // Renders through the canvas and not the child, so what lies beneath is drawn as
                // well. Once the hint is hidden, this is what wipes its old picture from the
                // image.
                canvas.render(&shown, child->geometry().topLeft(), QRegion(child->geometry()));
            }

            // It shares the controller, so it has the same blueprint, selection, view and pending
            // connection, but it carries no pictures over from earlier frames. That makes it the
            // reference for each step.
            BlueprintCanvas fresh(controller_.get());
            fresh.resize(canvas.size());
            QImage whole(canvas.size(), QImage::Format_ARGB32_Premultiplied);
            fresh.render(&whole);
            settle(fresh, whole);
            // QImage compares pixel by pixel with no tolerance, and the step's name is printed on
            // failure to show which change left something stale.
            QVERIFY2(shown == whole, name);
        }
    }

    void focusRequestCentresTheNodeAfterTheFrame() {
        c().transform.set(QTransform(0.7, 0, 0, 0.7, 0, 0));
        c().requestFocus(QStringLiteral("n-dashboard"));
        // The request is consumed before the event loop runs, while the view moves later, so
        // events must be processed before the position is checked.
        QCOMPARE(c().focusRequestId, std::nullopt);  // taken at once
        QCoreApplication::processEvents();
        // The point brought to the centre is (120, 55) from the card's corner, a fixed offset and
        // not the exact middle of an expanded card, which is (116, 52).
        const QPointF centre = c().transform.toViewport(pos(node("n-dashboard")) + QPointF(120, 55));
        QVERIFY(qAbs(centre.x() - 800) < 1e-6 && qAbs(centre.y() - 450) < 1e-6);
        QCOMPARE(c().transform.scale(), 0.7);
    }
};

// The class declares Q_OBJECT in a .cpp file, so the code moc generates for it has to be included
// here, after the class definition.
VX_QTEST_MAIN(CanvasWidgetTest)
#include "canvas_widget_test.moc"
