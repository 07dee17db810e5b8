// The blueprint canvas's paint path on a blueprint of 1,000 nodes and 1,500
// connections at fit-all zoom, rendered into a 1440x900 image: a whole frame
// after a pan (everything drawn again, the card and pill pictures already
// made at this scale), the first frame at a new zoom (every picture made
// too), and one drag step of a node with 20 connections (the move event, the
// controller's notification, the repaint of what changed and the minimap).
// A zoom step is measured at fit-all and at scale 1: its first frame (the
// pictures of the old scale stretched, or made at once where cards show no
// text) and the frame that remakes the pictures once the zoom is quiet; a pan
// at scale 1 beside them. The drag step is measured again with the inspector
// on the pseudocode tab, which renders the program through the core at every
// step.
// Goals: pans and zoom frames under 16 ms, the first frame at a new zoom
// within 1.5 times the pan frame, a drag step under 2 ms, and every frame at
// most 1.5 times BM_BarePainterFrame, a plain painter pass over the same
// boxes and lines measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <memory>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/mockups_view_state.h"
#include "timing_reporter.h"
#include "ui/editor/blueprint_canvas.h"
#include "ui/editor/canvas_geometry.h"
#include "ui/editor/inspector/inspector.h"
#include "ui/editor/inspector/node_inspector.h"
#include "ui/mockups/mockup_canvas.h"

namespace {

using namespace vx::app;

constexpr int kNodes = 1000;
constexpr int kConnections = 1500;
constexpr int kColumns = 28;
// The node dragged in the drag step; it has exactly 20 connections.
constexpr int kHub = 500;

QString nodeId(int i) {
    return QStringLiteral("n%1").arg(i);
}

// A dense grid that fits the viewport at the smallest fit scale, with a
// chain of flows through every node, 20 links at the hub and the rest spread
// by a fixed pseudo-random sequence, every third one labelled. Laid-out
// blueprints join mostly nearby nodes ("near"); "scattered" joins any two
// nodes, so that the curves cross the whole view, the worst case.
Blueprint makeBlueprint(bool scattered) {
    Blueprint b;
    b.id = QStringLiteral("bench");
    b.name = QStringLiteral("Bench");
    for (int i = 0; i < kNodes; ++i) {
        const auto kind = static_cast<NodeKind>(i % 12);
        const int row = i / kColumns;
        BlueprintNode node(nodeId(i), kind, QStringLiteral("Step %1 of the checkout").arg(i), std::nullopt,
                           Position{double(i % kColumns) * 250, double(row) * 118});
        if (i % 4 != 0)
            node.description =
                QStringLiteral("Checks the order lines, prices and stock before step %1.").arg(i + 1);
        b.nodes.append(node);
    }
    int made = 0;
    auto add = [&](int source, int target) {
        const auto kind = static_cast<ConnectionKind>(made % 3);
        BlueprintConnection connection(QStringLiteral("c%1").arg(made), nodeId(source), nodeId(target), kind);
        if (made % 3 == 0) connection.label = QStringLiteral("step %1").arg(made);
        b.connections.append(connection);
        ++made;
    };
    unsigned seed = 12345;
    auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(below));
    };
    // A node up to `reach` columns and rows away, or any node.
    auto partner = [&](int from, int reach) {
        if (scattered) return next(kNodes);
        const int column = std::clamp(from % kColumns + next(2 * reach + 1) - reach, 0, kColumns - 1);
        const int row = std::clamp(from / kColumns + next(2 * reach + 1) - reach, 0, (kNodes - 1) / kColumns);
        return std::min(row * kColumns + column, kNodes - 1);
    };
    for (int i = 0; i + 1 < kNodes; ++i)
        add(i, i + 1);  // the hub gets 2 here
    for (int k = 0; k < 18;) {
        const int other = partner(kHub, 3);
        if (other == kHub || other == kHub - 1 || other == kHub + 1) continue;
        if (k % 2) {
            add(kHub, other);
        } else {
            add(other, kHub);
        }
        ++k;
    }
    while (made < kConnections) {
        const int source = next(kNodes);
        const int target = partner(source, 2);
        if (source == target || source == kHub || target == kHub) continue;
        add(source, target);
    }
    return b;
}

struct Scene {
    std::unique_ptr<EditorController> controller;
    std::unique_ptr<BlueprintCanvas> canvas;
    QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};

    explicit Scene(bool scattered) {
        controller = std::make_unique<EditorController>(nullptr, makeBlueprint(scattered));
        canvas = std::make_unique<BlueprintCanvas>(controller.get());
        canvas->resize(1440, 900);
        canvas->show();
        QCoreApplication::processEvents();  // the first layout asks for the fit
        controller->fitToContent();
    }
    void render() { canvas->render(&image); }

    // Scale 1 around the hub, or fit-all.
    void view(bool atScaleOne) {
        if (!atScaleOne) return;
        const BlueprintNode* hub = controller->blueprint.nodeById(nodeId(kHub));
        QTransform t;
        t.translate(720 - hub->position.x - 116, 450 - hub->position.y - 52);
        controller->transform.set(t);
    }

    // One zoom-control step around the viewport's centre, in or out.
    void zoom(double factor) {
        const QPointF centre(720, 450);
        const QPointF anchor = controller->transform.toScene(centre);
        const double scale = controller->transform.scale() * factor;
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.scale(scale, scale);
        t.translate(-anchor.x(), -anchor.y());
        controller->transform.set(t);
    }
};

const char* viewName(benchmark::State& state) {
    return state.range(0) ? "scale 1" : "fit-all";
}

void mouse(QWidget* widget, QEvent::Type type, const QPointF& pos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

const char* layoutName(benchmark::State& state) {
    return state.range(0) ? "scattered" : "near";
}

// Frames after a one-pixel pan to and fro, once the pictures are made.
void panFrames(benchmark::State& state, Scene& scene) {
    scene.render();
    EditorController& c = *scene.controller;
    double shift = 1;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        c.transform.set(c.transform.value() * QTransform::fromTranslate(shift, 0));
        shift = -shift;
        scene.render();
    }
    state.counters["scale"] = c.transform.scale();
}

// The baseline of every frame here: one plain painter pass over the same
// boxes (rounded, with their title line) and straight connection lines, into
// an image of the same size at the fit-all view, with no model, pictures or
// level of detail.
void BM_BarePainterFrame(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    const Blueprint& blueprint = scene.controller->blueprint;
    QHash<QString, QRectF> cards;
    for (const BlueprintNode& node : blueprint.nodes)
        cards.insert(node.id, canvas::cardRect(QPointF(node.position.x, node.position.y), false));
    QList<QLineF> lines;
    for (const BlueprintConnection& connection : blueprint.connections)
        lines.append(QLineF(canvas::outputPortPoint(cards.value(connection.source)),
                            canvas::inputPortPoint(cards.value(connection.target))));
    const QTransform view = scene.controller->transform.value();
    const QFont font = scene.canvas->font();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        QPainter painter(&scene.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(scene.image.rect(), QColor(0xf6, 0xf7, 0xf9));
        painter.setTransform(view);
        painter.setPen(QPen(QColor(0x94, 0xa3, 0xb8), 2));
        painter.drawLines(lines);
        painter.setFont(font);
        for (const BlueprintNode& node : blueprint.nodes) {
            const QRectF card = cards.value(node.id);
            painter.setPen(QPen(QColor(0xcb, 0xd5, 0xe1), 1));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(card, 8, 8);
            painter.setPen(QColor(0x0f, 0x17, 0x2a));
            painter.drawText(QPointF(card.left() + 12, card.top() + 20), node.name);
        }
    }
    state.SetLabel(layoutName(state));
}
BENCHMARK(BM_BarePainterFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole frame after a pan: the background, every curve, pill and card drawn
// again, the card pictures already made at this scale.
void BM_FrameAtFitAll(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    panFrames(state, scene);
    state.SetLabel(layoutName(state));
}
BENCHMARK(BM_FrameAtFitAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first frame at a new zoom: every card and pill picture made too.
void BM_FirstFrameAtANewZoom(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        // Another canvas on the same controller: no picture made yet.
        scene.canvas = std::make_unique<BlueprintCanvas>(scene.controller.get());
        scene.canvas->resize(1440, 900);
        scene.canvas->show();
        state.ResumeTiming();
        scene.render();
    }
}
BENCHMARK(BM_FirstFrameAtANewZoom)->Unit(benchmark::kMillisecond)->Iterations(20);

// A whole frame after a pan, at fit-all or at scale 1.
void BM_FrameAfterAPan(benchmark::State& state) {
    Scene scene(false);
    scene.view(state.range(0) != 0);
    panFrames(state, scene);
    state.SetLabel(viewName(state));
}
BENCHMARK(BM_FrameAfterAPan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first frame after a zoom step (in and out by turns), with the
// pictures of the last scale at hand.
void BM_FirstFrameAfterAZoomStep(benchmark::State& state) {
    Scene scene(false);
    scene.view(state.range(0) != 0);
    scene.render();
    bool in = true;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        scene.zoom(in ? 1.2 : 1 / 1.2);
        in = !in;
        scene.render();
        state.PauseTiming();
        scene.canvas->refreshSprites();
        do {
            scene.render();
        } while (scene.canvas->remakingSprites());
        state.ResumeTiming();
    }
    state.SetLabel(viewName(state));
    state.counters["scale"] = scene.controller->transform.scale();
}
BENCHMARK(BM_FirstFrameAfterAZoomStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The frame that remakes the pictures once the zoom is quiet.
void BM_RemakeFrameAfterAZoomStep(benchmark::State& state) {
    Scene scene(false);
    scene.view(state.range(0) != 0);
    scene.render();
    bool in = true;
    qint64 followUps = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        scene.zoom(in ? 1.2 : 1 / 1.2);
        in = !in;
        scene.render();
        state.ResumeTiming();
        scene.canvas->refreshSprites();
        scene.render();
        // The frames that remake what this one only stretched.
        state.PauseTiming();
        while (scene.canvas->remakingSprites()) {
            scene.render();
            ++followUps;
        }
        state.ResumeTiming();
    }
    state.SetLabel(viewName(state));
    state.counters["follow_up_frames"] =
        benchmark::Counter(double(followUps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RemakeFrameAfterAZoomStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One move event while dragging the hub: the controller's change, the
// canvas's new frame and the repaint of what changed, and the minimap.
void BM_DragStepOfAHubNode(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    scene.render();
    const BlueprintNode* hub = scene.controller->blueprint.nodeById(nodeId(kHub));
    QPointF at = scene.controller->transform.toViewport(QPointF(hub->position.x + 116, hub->position.y + 70));
    BlueprintCanvas* canvas = scene.canvas.get();
    Minimap* minimap = canvas->minimap();
    mouse(canvas, QEvent::MouseButtonPress, at);
    mouse(canvas, QEvent::MouseMove, at += QPointF(6, 0));  // past the move threshold
    scene.render();
    double step = 1;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        mouse(canvas, QEvent::MouseMove, at += QPointF(step, 0));
        step = -step;
        const QRegion dirty = canvas->lastDirtyRegion();
        canvas->render(&scene.image, dirty.boundingRect().topLeft(), dirty);
        // The minimap repaints on every change, over the canvas beneath it.
        canvas->render(&scene.image, minimap->pos(), QRegion(minimap->geometry()));
    }
    mouse(canvas, QEvent::MouseButtonRelease, at);
    int connections = 0;
    for (const BlueprintConnection& connection : scene.controller->blueprint.connections)
        connections += connection.source == nodeId(kHub) || connection.target == nodeId(kHub);
    state.SetLabel(layoutName(state));
    state.counters["hub_links"] = connections;
    state.counters["dirty_px"] = [&] {
        double area = 0;
        for (const QRect& r : canvas->lastDirtyRegion())
            area += double(r.width()) * r.height();
        return area;
    }();
}
BENCHMARK(BM_DragStepOfAHubNode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The drag step with the inspector beside the canvas, on the pseudocode tab
// of the hub, whose spec has a program of a few statements.
void BM_DragStepWithThePseudocodeTab(benchmark::State& state) {
    QTemporaryDir dir;
    std::unique_ptr<VermiluxCore> core = VermiluxCore::load();
    core->open(dir.filePath(QStringLiteral("bench.db")));
    AppState appState(core.get(), nullptr, nullptr, nullptr);
    Blueprint blueprint = makeBlueprint(false);
    ComponentSpec spec;
    for (int i = 0; i < 8; ++i) {
        Statement set;
        set.op = StatementOp::asignar;
        set.variable = QStringLiteral("total");
        set.expression = QStringLiteral("total + %1").arg(i);
        spec.content.pseudocode.statements.push_back(set);
    }
    blueprint.nodeById(nodeId(kHub))->spec = spec;
    EditorController controller(core.get(), std::move(blueprint));
    BlueprintCanvas canvas(&controller);
    canvas.resize(1440, 900);
    canvas.show();
    QCoreApplication::processEvents();
    controller.fitToContent();
    Inspector inspector(&controller, &appState, nullptr);
    inspector.resize(340, 900);
    inspector.show();
    controller.selectNode(nodeId(kHub));
    inspector.nodeInspector()->tabs()->setCurrentIndex(NodeInspector::pseudocode);
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    canvas.render(&image);
    const BlueprintNode* hub = controller.blueprint.nodeById(nodeId(kHub));
    QPointF at = controller.transform.toViewport(QPointF(hub->position.x + 116, hub->position.y + 70));
    mouse(&canvas, QEvent::MouseButtonPress, at);
    mouse(&canvas, QEvent::MouseMove, at += QPointF(6, 0));
    canvas.render(&image);
    double step = 1;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        mouse(&canvas, QEvent::MouseMove, at += QPointF(step, 0));
        step = -step;
        const QRegion dirty = canvas.lastDirtyRegion();
        canvas.render(&image, dirty.boundingRect().topLeft(), dirty);
    }
    mouse(&canvas, QEvent::MouseButtonRelease, at);
}
BENCHMARK(BM_DragStepWithThePseudocodeTab)->Unit(benchmark::kMillisecond);

// The mockups canvas on a mockup of 500 nodes of every kind (45 cards of ten
// children), 1440x900: a whole frame at fit once the node pictures are made,
// and one drag step of a card (the move, the repaint of its old and new
// boxes). Goals: under 8 ms and under 2 ms; the program prints both ratios.
namespace mockup_canvas {

class QuietHost : public vx::app::MockupsHost {
public:
    bool shown() const override { return true; }
    bool guardLeave(const std::function<bool()>&) override { return true; }
    bool confirmDelete(const QString&) override { return false; }
    std::optional<QString> chooseDesign(const QList<PromptProjectSummary>&) override { return std::nullopt; }
    void showMessage(const QString&) override {}
};

Mockup makeMockup() {
    Mockup m{QStringLiteral("bench"), QString(), QStringLiteral("Bench"), 1,
             MockupDoc(QStringLiteral("Bench"), std::nullopt, 1920, 1200)};
    VisualNode& root = m.document.root;
    root.style.fill = QStringLiteral("#16181D");
    int kind = 1;  // every kind but the screen, in turn
    int made = 1;
    for (int c = 0; c < 45; ++c) {
        VisualNode card = MockupsViewState::newNode(VisualKind::card, QStringLiteral("Tarjeta %1").arg(c),
                                                    QStringLiteral("card-%1").arg(c), 0);
        card.layout.x = 10 + (c % 9) * 212;
        const int cardRow = c / 9;
        card.layout.y = 10 + cardRow * 236;
        card.layout.w = 200;
        card.layout.h = 226;
        ++made;
        for (int k = 0; k < 10; ++k, ++made) {
            VisualNode child = MockupsViewState::newNode(
                VisualKind(kind), QStringLiteral("Nodo %1").arg(made), QStringLiteral("n-%1").arg(made), k);
            kind = kind % 31 + 1;
            child.layout.x = 6 + (k % 2) * 96;
            const int childRow = k / 2;
            child.layout.y = 8 + childRow * 43;
            child.layout.w = 90;
            child.layout.h = 38;
            card.children.push_back(std::move(child));
        }
        root.children.push_back(std::move(card));
    }
    for (; made < 500; ++made) {
        VisualNode extra = MockupsViewState::newNode(VisualKind::badge, QStringLiteral("Extra"),
                                                     QStringLiteral("x-%1").arg(made), made);
        extra.layout.y = 1190 - 30 * (500 - made);
        root.children.push_back(std::move(extra));
    }
    return m;
}

struct MockupScene {
    QuietHost host;
    AppState app{nullptr, nullptr, nullptr, nullptr};
    MockupsViewState state{&app, &host};
    MockupCanvas canvas{&state};
    QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};

    MockupScene() {
        state._adopt(makeMockup());
        canvas.resize(1440, 900);
        canvas.show();
        QCoreApplication::processEvents();
        canvas.render(&image);  // the pictures made
    }
};

void BM_FrameAtFitAll(benchmark::State& state) {
    MockupScene scene;
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
        scene.canvas.render(&scene.image);
    state.counters["scale"] = scene.canvas.fit().scale;
    state.counters["pictures"] = scene.canvas.keptPictures();
}

void BM_DragStepOfAHubNode(benchmark::State& state) {
    MockupScene scene;
    const QRectF card = scene.canvas.fit().toDevice(
        *vx::app::mockup::sceneBox(scene.state.current()->document.root, QStringLiteral("card-22")));
    QPointF at = card.topLeft() + QPointF(3, 3);
    mouse(&scene.canvas, QEvent::MouseButtonPress, at);
    double step = 1;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        mouse(&scene.canvas, QEvent::MouseMove, at += QPointF(step, 0));
        step = -step;
        const QRegion dirty = scene.canvas.lastDirtyRegion();
        scene.canvas.render(&scene.image, dirty.boundingRect().topLeft(), dirty);
    }
    mouse(&scene.canvas, QEvent::MouseButtonRelease, at);
}

}  // namespace mockup_canvas

BENCHMARK(mockup_canvas::BM_FrameAtFitAll)->Unit(benchmark::kMillisecond);
BENCHMARK(mockup_canvas::BM_DragStepOfAHubNode)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The core library of this build tree, unless one is named.
    if (!qEnvironmentVariableIsSet("VERMILUX_CORE_DLL"))
        qputenv("VERMILUX_CORE_DLL", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                       QStringLiteral("/../libvermilux_ffi.so")));
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& reporter) {
        const double frame = reporter.seconds("mockup_canvas::BM_FrameAtFitAll");
        const double drag = reporter.seconds("mockup_canvas::BM_DragStepOfAHubNode");
        if (frame > 0)
            std::printf("mockup frame at fit: %.3f ms, %.2f of the 8 ms goal\n", frame * 1e3, frame / 0.008);
        if (drag > 0)
            std::printf("mockup drag step: %.3f ms, %.2f of the 2 ms goal\n", drag * 1e3, drag / 0.002);
        // Each blueprint frame against the bare pass of its own layout; the
        // benchmarks without a layout argument draw the near one.
        const double near = reporter.seconds("BM_BarePainterFrame/0");
        const double scattered = reporter.seconds("BM_BarePainterFrame/1");
        if (near <= 0) return;
        std::printf("\n%-44s %9s %7s\n", "blueprint frame", "ms", "x bare");
        for (const char* name :
             {"BM_FrameAtFitAll/0", "BM_FrameAtFitAll/1", "BM_FirstFrameAtANewZoom/iterations:20",
              "BM_FrameAfterAPan/0", "BM_FrameAfterAPan/1", "BM_FirstFrameAfterAZoomStep/0",
              "BM_FirstFrameAfterAZoomStep/1", "BM_RemakeFrameAfterAZoomStep/0",
              "BM_RemakeFrameAfterAZoomStep/1", "BM_DragStepOfAHubNode/0", "BM_DragStepOfAHubNode/1"}) {
            const double ours = reporter.seconds(name);
            const std::string run = name;
            const bool isScattered = run == "BM_FrameAtFitAll/1" || run == "BM_DragStepOfAHubNode/1";
            const double base = isScattered && scattered > 0 ? scattered : near;
            if (ours > 0) std::printf("%-44s %9.3f %6.2fx\n", name, ours * 1e3, ours / base);
        }
    });
}
