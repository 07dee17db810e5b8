// The mockups screen used as a user would, offscreen, on a real core with a
// temporary database: the canvas dragged and tapped, the inspector typed
// into, the layer list, the guard on the window close, and the preview.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "support/await_open.h"
#include "support/qtest_registry.h"
#include "support/test_support.h"
#include "ui/common/unsaved_guard.h"
#include "ui/mockups/mockup_canvas.h"
#include "ui/mockups/mockup_inspector.h"
#include "ui/mockups/mockup_layers.h"
#include "ui/mockups/mockup_preview.h"
#include "ui/mockups/mockups_view.h"

using namespace vx::app;

namespace {

// Drives the screen with made-up mouse and key events, then reads the result back from the view's
// state, its widgets and the core. init runs before each test: it opens a new project with a
// seeded login mockup and shows the view; cleanup takes everything down in reverse. Positions on
// the canvas come from node ids through onCanvas, so the tests need no fixed canvas size. The
// question about unsaved work is answered by a provider that a test sets and cleanup clears.
void mouse(QWidget* widget, QEvent::Type type, const QPointF& pos) {
    // In Qt a move has no button that caused it, and on release the button is no longer among
    // those held, so the two values are worked out separately.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Backspace empties the field before typing, so with empty text the call still clears it, which is
// how the fill is removed.
void type(QLineEdit* input, const QString& text) {
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
}

}  // namespace

class MockupsViewTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    // The state is given a raw pointer to the core and the view one to the state, so this order
    // matters: members are destroyed from the last to the first.
    std::unique_ptr<VermiluxCore> core_;
    std::unique_ptr<AppState> app_;
    std::unique_ptr<MockupsView> view_;

    MockupsViewState* state() { return view_->state(); }
    // The cast is there because _findIn takes a mutable root; the result is read-only. It points
    // into the current document, so the tests look it up again after an edit.
    const VisualNode* node(const QString& id) {
        return MockupsViewState::_findIn(const_cast<VisualNode&>(state()->current()->document.root), id);
    }
    // Turns the node's scene box into canvas pixels and adds inside there, so inside is in pixels,
    // not scene units. The node has to exist and be visible, as a hidden one has no box.
    QPointF onCanvas(const QString& id, const QPointF& inside = QPointF(5, 5)) {
        const auto box = mockup::sceneBox(state()->current()->document.root, id);
        return view_->canvas()->fit().toDevice(*box).topLeft() + inside;
    }

private slots:
    void init() {
        QVERIFY(folder_.isValid());
        core_ = VermiluxCore::loadFrom(testing::realCorePath());
        app_ = std::make_unique<AppState>(core_.get(), nullptr, nullptr, nullptr);
        app_->init(
            folder_.filePath(QStringLiteral("vermilux-%1.db").arg(QDateTime::currentMSecsSinceEpoch())));
        const QString project = core_->createProject(QStringLiteral("Tienda"), QString()).id;
        app_->openProject(project);
        // Opening may finish later, so it is awaited before the seed and the view rely on the
        // project.
        vx::app::testing::awaitOpen(*app_);
        core_->seedLoginMockup(project);
        view_ = std::make_unique<MockupsView>(app_.get());
        view_->resize(1440, 900);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
        view_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view_.get()));
        QVERIFY(state()->current());
    }

    void cleanup() {
        // A provider left in place would answer for the next test.
        setUnsavedChoiceProvider({});
        view_.reset();
        app_.reset();
        core_.reset();
    }

    void theLoginSeedOpens() {
        QCOMPARE(state()->current()->name, QStringLiteral("Inicio de sesión"));
        QCOMPARE(view_->findChild<QWidget*>(QStringLiteral("mockupGallery"))->width(), 232);
        QCOMPARE(view_->inspector()->width(), MockupInspector::kWidth);
        QCOMPARE(view_->findChild<QLabel*>(QStringLiteral("sizeLabel"))->text(),
                 QStringLiteral("Fit · 960 × 600"));
        QVERIFY(!view_->findChild<QWidget*>(QStringLiteral("saveMockup"))->isEnabled());
    }

    void dragMovesByTheScaledDelta() {
        MockupCanvas* canvas = view_->canvas();
        const double s = canvas->fit().scale;
        QVERIFY(s > 0);
        const QPointF at = onCanvas(QStringLiteral("v-panel"), QPointF(4, 4));
        mouse(canvas, QEvent::MouseButtonPress, at);
        QCOMPARE(*state()->selectedId(), QStringLiteral("v-panel"));
        SyncField* x = view_->inspector()->field(QStringLiteral("x"));
        QVERIFY(x);
        mouse(canvas, QEvent::MouseMove, at + QPointF(20, 10));
        mouse(canvas, QEvent::MouseButtonRelease, at + QPointF(20, 10));
        // Pixels become scene units by dividing by the scale: at 0.5, 20 pixels would move x from
        // 300 to 340. The tolerance allows for rounding.
        QVERIFY(qAbs(node(QStringLiteral("v-panel"))->layout.x - (300 + 20 / s)) < 1e-9);
        QVERIFY(qAbs(node(QStringLiteral("v-panel"))->layout.y - (96 + 10 / s)) < 1e-9);
        QVERIFY(state()->dirty());
        QVERIFY(view_->findChild<QWidget*>(QStringLiteral("unsavedMarker"))->isVisible());
        // X follows the drag; Y, being typed in, keeps what the user typed.
        QCOMPARE(x->input()->text(), inspectorNumberText(300 + 20 / s));
        SyncField* y = view_->inspector()->field(QStringLiteral("y"));
        y->input()->setFocus();
        QTest::keyClicks(y->input(), QStringLiteral("1"));
        const QString typed = y->input()->text();
        mouse(canvas, QEvent::MouseButtonPress, at + QPointF(20, 10));
        mouse(canvas, QEvent::MouseMove, at + QPointF(30, 30));
        mouse(canvas, QEvent::MouseButtonRelease, at + QPointF(30, 30));
        QCOMPARE(y->input()->text(), typed);
        QCOMPARE(x->input()->text(), inspectorNumberText(node(QStringLiteral("v-panel"))->layout.x));
        // The root stays.
        const QPointF empty = onCanvas(QStringLiteral("v-screen"), QPointF(10, 10));
        mouse(canvas, QEvent::MouseButtonPress, empty);
        mouse(canvas, QEvent::MouseMove, empty + QPointF(40, 40));
        mouse(canvas, QEvent::MouseButtonRelease, empty + QPointF(40, 40));
        QCOMPARE(*state()->selectedId(), QStringLiteral("v-screen"));
        QCOMPARE(node(QStringLiteral("v-screen"))->layout.x, 0.0);
    }

    void tapsTakeTheTopmostVisibleNode() {
        MockupCanvas* canvas = view_->canvas();
        const QPointF button = onCanvas(QStringLiteral("v-button"), QPointF(10, 10));
        mouse(canvas, QEvent::MouseButtonPress, button);
        mouse(canvas, QEvent::MouseButtonRelease, button);
        QCOMPARE(*state()->selectedId(), QStringLiteral("v-button"));
        // Works on the node the first tap selected. With the button hidden, the same point reaches
        // the panel behind it.
        state()->editSelected([](VisualNode& n, MockupDoc&, bool) { n.visible = false; });
        mouse(canvas, QEvent::MouseButtonPress, button);
        mouse(canvas, QEvent::MouseButtonRelease, button);
        QCOMPARE(*state()->selectedId(), QStringLiteral("v-panel"));
    }

    void inspectorNumbers() {
        state()->_select(QStringLiteral("v-button"));
        SyncField* x = view_->inspector()->field(QStringLiteral("x"));
        type(x->input(), QStringLiteral("12,5"));
        QCOMPARE(node(QStringLiteral("v-button"))->layout.x, 12.5);
        // The model has 12.5 but the field keeps the comma: it is not rewritten while the user
        // types in it.
        QCOMPARE(x->input()->text(), QStringLiteral("12,5"));
        SyncField* w = view_->inspector()->field(QStringLiteral("w"));
        type(w->input(), QStringLiteral("0.5"));
        // 0.5 is refused as too small, so the model keeps 296 while the error shows.
        QCOMPARE(w->errorText(), QStringLiteral("Number out of range"));
        QCOMPARE(node(QStringLiteral("v-button"))->layout.w, 296.0);
        x->input()->setFocus();  // leaving W brings its value back
        QCOMPARE(w->input()->text(), QStringLiteral("296"));
        QCOMPARE(w->errorText(), QString());
        // The root's W is the viewport's width too.
        state()->_select(QStringLiteral("v-screen"));
        type(view_->inspector()->field(QStringLiteral("w"))->input(), QStringLiteral("800"));
        QCOMPARE(state()->current()->document.width, 800.0);
        QCOMPARE(view_->findChild<QLabel*>(QStringLiteral("sizeLabel"))->text(),
                 QStringLiteral("Fit · 800 × 600"));
        // Clearing the fill removes it.
        type(view_->inspector()->field(QStringLiteral("fill"))->input(), QString());
        QVERIFY(!state()->current()->document.root.style.fill);
    }

    void layersBackToFront() {
        MockupLayers* layers = view_->layers();
        const auto& rows = layers->rows();
        // A parent comes before its children: the screen, the panel, then the panel's title.
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows[0].id, QStringLiteral("v-screen"));
        QCOMPARE(rows[1].id, QStringLiteral("v-panel"));
        QCOMPARE(rows[2].id, QStringLiteral("v-title"));
        QCOMPARE(rows[9].id, QStringLiteral("v-link"));
        auto* row = layers->findChild<QWidget*>(QStringLiteral("layer-v-title"));
        QVERIFY(row);
        // Depth 2 times 12, plus 10: the title is in the panel, which is in the screen.
        QCOMPARE(row->layout()->contentsMargins().left(), 2 * 12 + 10);
        QCOMPARE(row->layout()->contentsMargins().right(), 4);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(*state()->selectedId(), QStringLiteral("v-title"));
        // A hidden node is still listed, with the crossed-out eye, and still selectable.
        state()->editSelected([](VisualNode& n, MockupDoc&, bool) { n.visible = false; });
        // Fetched again because the edit may rebuild the rows, which would leave the old pointer
        // dangling.
        row = layers->findChild<QWidget*>(QStringLiteral("layer-v-title"));
        QVERIFY(row->findChild<QWidget*>(QStringLiteral("layerHidden")));
    }

    void windowCloseAsksAndSaves() {
        state()->_addNode(VisualKind::text, QStringLiteral("Text"));
        setUnsavedChoiceProvider([] { return UnsavedChoice::cancel; });
        // Cancel gives false, so the close does not go ahead; save gives true once the work is
        // stored, and the revision is then 2.
        QVERIFY(!guardWindowClose(view_.get(), *app_));
        setUnsavedChoiceProvider([] { return UnsavedChoice::save; });
        QVERIFY(guardWindowClose(view_.get(), *app_));
        QVERIFY(!state()->dirty());
        QCOMPARE(core_->getMockup(state()->current()->id).revision, 2);
    }

    void windowCloseStoresTheMockupsOfOtherProjects() {
        // Kept now, because current() is null once the other project is open.
        const QString mockup = state()->current()->id;
        state()->_addNode(VisualKind::badge, QStringLiteral("Badge"));
        app_->openProject(core_->createProject(QStringLiteral("Agenda"), QString()).id);
        vx::app::testing::awaitOpen(*app_);
        QVERIFY(!state()->current());
        // The edit outlives the change of project, so the guard still has something to save.
        QCOMPARE(state()->unsaved().size(), size_t(1));
        setUnsavedChoiceProvider([] { return UnsavedChoice::save; });
        QVERIFY(guardWindowClose(view_.get(), *app_));
        QVERIFY(state()->unsaved().empty());
        const Mockup stored = core_->getMockup(mockup);
        QCOMPARE(stored.revision, 2);
        QCOMPARE(stored.document.root.children.size(), size_t(2));
    }

    void thePreviewScales() {
        MockupPreview preview(state()->current()->document);
        preview.resize(488, 320);
        // Scale 0.5 makes 960 × 600 into 480 × 300, centred: (488 - 480) / 2 = 4 and (320 - 300) /
        // 2 = 10.
        QCOMPARE(preview.frameRect(), QRectF(4, 10, 480, 300));
        preview.resize(2000, 2000);
        QCOMPARE(preview.frameRect().size(), QSizeF(960, 600));
        // Same size as the widget, so a widget position is also a pixel position in the image.
        QImage image(2000, 2000, QImage::Format_ARGB32_Premultiplied);
        preview.render(&image);
        // The login card's fill in the middle of the card.
        const QPointF card = preview.frameRect().topLeft() + QPointF(480, 110);
        // At scale 1 the centred frame starts at (520, 700), so this reads pixel (1000, 810), 14
        // below the card's top at 96.
        QCOMPARE(QColor(image.pixel(card.toPoint())), QColor(0x1E, 0x21, 0x28));
        // A copy, so hiding the root does not touch the mockup held by the state.
        MockupDoc hidden = state()->current()->document;
        hidden.root.visible = false;
        preview.setDocument(hidden);
        QCOMPARE(preview.document().root.visible, false);
    }
};

// With Q_OBJECT in a .cpp file, the .moc has to be included after the class, or its generated code
// is missing at link time.
VX_QTEST_MAIN(MockupsViewTest)
#include "mockups_view_test.moc"
