// The two canvases offscreen at growing sizes, each rendered into a 1440x900
// image. The blueprint canvas on blueprints of 1,000, 5,000 and 20,000 nodes
// (the benchmark's argument) with one and a half connections a node, laid out
// in a grid of the viewport's shape and joined mostly to nearby nodes: a whole
// frame at fit-all after a pan, and one drag step of a node with 20
// connections (the move, the repaint of what changed and the minimap), beside
// a plain painter pass over the same boxes and lines. The mockup canvas on
// mockups of 125, 500 and 2,000 visual nodes (cards of ten children): a whole
// frame at fit, beside a plain painter pass over the same boxes. The tables
// at the end give each one's growth exponent between the two largest sizes,
// meant to stay at most 1.15.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "scale_table.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/mockups_view_state.h"
#include "ui/editor/blueprint_canvas.h"
#include "ui/editor/canvas_geometry.h"
#include "ui/editor/minimap.h"
#include "ui/mockups/mockup_canvas.h"

namespace {

using namespace vx::app;

QString nodeId(int i) {
    return QStringLiteral("n%1").arg(i);
}

// Columns for a grid of cards 250 wide and 118 high in the viewport's shape.
int columnsFor(int nodes) {
    return std::max(1, int(std::lround(std::sqrt(nodes * 1.6 * 118 / 250))));
}

// The middle node, which has exactly 20 connections.
int hubOf(int nodes) {
    return nodes / 2;
}

// A grid with a chain of flows through every node, 20 links at the hub and
// the rest spread by a fixed pseudo-random sequence between nodes at most two
// columns and rows apart, every third one labelled.
Blueprint makeBlueprint(int nodes) {
    const int columns = columnsFor(nodes);
    const int hub = hubOf(nodes);
    Blueprint b;
    b.id = QStringLiteral("bench");
    b.name = QStringLiteral("Bench");
    for (int i = 0; i < nodes; ++i) {
        const auto kind = static_cast<NodeKind>(i % 12);
        const int row = i / columns;
        BlueprintNode node(nodeId(i), kind, QStringLiteral("Step %1 of the checkout").arg(i), std::nullopt,
                           Position{double(i % columns) * 250, double(row) * 118});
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
    auto partner = [&](int from, int reach) {
        const int column = std::clamp(from % columns + next(2 * reach + 1) - reach, 0, columns - 1);
        const int row = std::clamp(from / columns + next(2 * reach + 1) - reach, 0, (nodes - 1) / columns);
        return std::min(row * columns + column, nodes - 1);
    };
    for (int i = 0; i + 1 < nodes; ++i)
        add(i, i + 1);  // the hub gets 2 here
    for (int k = 0; k < 18;) {
        const int other = partner(hub, 3);
        if (other == hub || other == hub - 1 || other == hub + 1) continue;
        if (k % 2) {
            add(hub, other);
        } else {
            add(other, hub);
        }
        ++k;
    }
    while (made < nodes * 3 / 2) {
        const int source = next(nodes);
        const int target = partner(source, 2);
        if (source == target || source == hub || target == hub) continue;
        add(source, target);
    }
    return b;
}

struct Scene {
    std::unique_ptr<EditorController> controller;
    std::unique_ptr<BlueprintCanvas> canvas;
    QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};

    explicit Scene(int nodes) {
        controller = std::make_unique<EditorController>(nullptr, makeBlueprint(nodes));
        canvas = std::make_unique<BlueprintCanvas>(controller.get());
        canvas->resize(1440, 900);
        canvas->show();
        QCoreApplication::processEvents();  // the first layout asks for the fit
        controller->fitToContent();
    }
    void render() { canvas->render(&image); }
};

void mouse(QWidget* widget, QEvent::Type type, const QPointF& pos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The baseline: one plain painter pass over the same boxes (rounded, with
// their title line) and straight connection lines at the fit-all view, with
// no model, pictures or level of detail.
void BM_BarePainterFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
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
}

// A whole frame after a one-pixel pan to and fro, the pictures already made.
void BM_FrameAtFitAll(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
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

// One move event while dragging the hub: the controller's change, the
// repaint of what changed, and the minimap.
void BM_DragStepOfAHubNode(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    Scene scene(nodes);
    scene.render();
    const BlueprintNode* hub = scene.controller->blueprint.nodeById(nodeId(hubOf(nodes)));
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
}

constexpr long kBlueprintSizes[] = {1000, 5000, 20000};

void blueprintSizes(benchmark::internal::Benchmark* b) {
    for (const long size : kBlueprintSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BarePainterFrame)->Apply(blueprintSizes);
BENCHMARK(BM_FrameAtFitAll)->Apply(blueprintSizes);
BENCHMARK(BM_DragStepOfAHubNode)->Apply(blueprintSizes);

}  // namespace

// ---- the mockup canvas ----

namespace mockup_canvas {

class QuietHost : public vx::app::MockupsHost {
public:
    bool shown() const override { return true; }
    bool guardLeave(const std::function<bool()>&) override { return true; }
    bool confirmDelete(const QString&) override { return false; }
    std::optional<QString> chooseDesign(const QList<PromptProjectSummary>&) override { return std::nullopt; }
    void showMessage(const QString&) override {}
};

// Cards of 200x226 with ten children of every kind but the screen in turn,
// in a grid of the viewport's shape on a screen just large enough for them.
Mockup makeMockup(int nodes) {
    const int cards = std::max(1, (nodes - 1) / 11);
    const int columns = std::max(1, int(std::lround(std::sqrt(cards * 1.6 * 236 / 212))));
    const int rows = (cards + columns - 1) / columns;
    Mockup m{QStringLiteral("bench"), QString(), QStringLiteral("Bench"), 1,
             MockupDoc(QStringLiteral("Bench"), std::nullopt, 20 + columns * 212, 20 + rows * 236)};
    VisualNode& root = m.document.root;
    root.style.fill = QStringLiteral("#16181D");
    int kind = 1;
    int made = 1;
    for (int c = 0; c < cards; ++c) {
        VisualNode card = MockupsViewState::newNode(VisualKind::card, QStringLiteral("Tarjeta %1").arg(c),
                                                    QStringLiteral("card-%1").arg(c), 0);
        card.layout.x = 10 + (c % columns) * 212;
        const int cardRow = c / columns;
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
    for (; made < nodes; ++made) {
        VisualNode extra = MockupsViewState::newNode(VisualKind::badge, QStringLiteral("Extra"),
                                                     QStringLiteral("x-%1").arg(made), made);
        extra.layout.x = 10 + 30 * (made % 10);
        extra.layout.y = 4;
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

    explicit MockupScene(int nodes) {
        state._adopt(makeMockup(nodes));
        canvas.resize(1440, 900);
        canvas.show();
        QCoreApplication::processEvents();
        canvas.render(&image);  // the pictures made
    }
};

// Every node's box at fit, filled and outlined, with its name.
void collectBoxes(const VisualNode& node, const QPointF& origin, QList<std::pair<QRectF, QString>>& boxes) {
    const QRectF box(origin.x() + node.layout.x, origin.y() + node.layout.y, node.layout.w, node.layout.h);
    boxes.append({box, node.name});
    for (const VisualNode& child : node.children)
        collectBoxes(child, box.topLeft(), boxes);
}

// The baseline: one plain painter pass over the same boxes, each filled,
// outlined and named, at the same fit.
void BM_BareMockupPainterFrame(benchmark::State& state) {
    MockupScene scene(static_cast<int>(state.range(0)));
    QList<std::pair<QRectF, QString>> boxes;
    collectBoxes(scene.state.current()->document.root, QPointF(0, 0), boxes);
    const mockup::SceneFit fit = scene.canvas.fit();
    const QFont font = scene.canvas.font();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        QPainter painter(&scene.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(scene.image.rect(), QColor(0x0e, 0x10, 0x14));
        painter.setFont(font);
        for (const auto& [box, name] : boxes) {
            const QRectF device = fit.toDevice(box);
            painter.setPen(QPen(QColor(0x3a, 0x3f, 0x4b), 1));
            painter.setBrush(QColor(0x1e, 0x21, 0x28));
            painter.drawRoundedRect(device, 4, 4);
            painter.setPen(QColor(0xe5, 0xe7, 0xeb));
            painter.drawText(device.topLeft() + QPointF(4, 12), name);
        }
    }
}

void BM_MockupFrameAtFit(benchmark::State& state) {
    MockupScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
        scene.canvas.render(&scene.image);
    state.counters["scale"] = scene.canvas.fit().scale;
    state.counters["pictures"] = scene.canvas.keptPictures();
}

constexpr long kMockupSizes[] = {125, 500, 2000};

void mockupSizes(benchmark::internal::Benchmark* b) {
    for (const long size : kMockupSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BareMockupPainterFrame)->Apply(mockupSizes);
BENCHMARK(BM_MockupFrameAtFit)->Apply(mockupSizes);

}  // namespace mockup_canvas

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vx::bench::run_scale_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        vx::bench::print_scale_table(times, "blueprint canvas (nodes)",
                                     {std::begin(kBlueprintSizes), std::end(kBlueprintSizes)},
                                     {{"baseline: bare painter pass", "BM_BarePainterFrame"},
                                      {"frame at fit-all", "BM_FrameAtFitAll"},
                                      {"drag step of a hub node", "BM_DragStepOfAHubNode"}});
        vx::bench::print_scale_table(
            times, "mockup canvas (visual nodes)",
            {std::begin(mockup_canvas::kMockupSizes), std::end(mockup_canvas::kMockupSizes)},
            {{"baseline: bare painter pass", "BM_BareMockupPainterFrame"},
             {"frame at fit", "BM_MockupFrameAtFit"}});
    });
}
