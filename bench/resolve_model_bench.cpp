// The model repair dialog opened on a blueprint of 1,000 unconnected nodes
// and 200 dangling connections (1,000 judgments, 200 fixes), to its first
// painted frame, beside blueprint.autofix_plan of the same document through
// the core client in the same run. Goal: the dialog within 10 times the plan.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "core/vermilux_core.h"
#include "state/editor_controller.h"
#include "timing_reporter.h"
#include "ui/editor/resolve_model_dialog.h"

namespace {

using namespace vx::app;

// The ids of the nodes run from n0 to n999. The connections name endpoints such as fantasma0 and
// nada0, which match no node, so both ends of a connection dangle.
Blueprint makeBlueprint() {
    Blueprint b;
    b.id = QStringLiteral("bench");
    b.name = QStringLiteral("Reparar");
    for (int i = 0; i < 1000; ++i) {
        // Nodes fill a grid of 40 columns and 25 rows, so none overlap by position: i = 85 gives
        // column 5 and row 2, placed at x 1300, y 280.
        const int column = i % 40;
        const int row = i / 40;
        b.nodes.append(BlueprintNode(QStringLiteral("n%1").arg(i), NodeKind::process,
                                     QStringLiteral("Paso %1").arg(i), std::nullopt,
                                     Position{double(column) * 260, double(row) * 140}));
    }
    for (int i = 0; i < 200; ++i)
        b.connections.append(BlueprintConnection(QStringLiteral("c%1").arg(i),
                                                 QStringLiteral("fantasma%1").arg(i),
                                                 QStringLiteral("nada%1").arg(i), ConnectionKind::flow));
    return b;
}

// The members depend on one another in the order they are declared. The controller holds a raw
// pointer to the core, and the core has its database in dir, so destruction in reverse order drops
// the controller first and the folder last.
struct Session {
    Session() {
        core = VermiluxCore::load();
        core->open(dir.filePath(QStringLiteral("bench.db")));
        controller = std::make_unique<EditorController>(core.get(), makeBlueprint());
    }
    QTemporaryDir dir;
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<EditorController> controller;
};

// Built at the first call, which comes from inside a benchmark, and so after main has created the
// QApplication and set the library path. Both benchmarks then share one document and one core.
Session& session() {
    static Session s;
    return s;
}

void BM_AutofixPlan(benchmark::State& state) {
    Session& s = session();
    // The payload is made before the loop, so the time covers the plan and not the conversion of
    // the blueprint.
    const Json document = s.controller->blueprint.documentPayload();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const Json plan = s.core->autofixPlan(document);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_AutofixPlan)->Unit(benchmark::kMillisecond);

void BM_DialogToFirstFrame(benchmark::State& state) {
    Session& s = session();
    QWidget host;
    host.resize(1440, 900);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // The dialog is built, painted and destroyed within an iteration, so its construction and
        // teardown both count in the time.
        ResolveModelDialog dialog(&host, s.controller.get(), nullptr, [](auto&&...) {});
        dialog.resize(1440, 900);
        QImage frame(1440, 900, QImage::Format_ARGB32_Premultiplied);
        dialog.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_DialogToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while the QApplication is constructed, so this has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A path already in the environment wins. The default needs applicationDirPath(), which works
    // once the application object exists.
    if (!qEnvironmentVariableIsSet("VERMILUX_CORE_DLL"))
        qputenv("VERMILUX_CORE_DLL", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                       QStringLiteral("/../libvermilux_ffi.so")));
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& reporter) {
        const double plan = reporter.seconds("BM_AutofixPlan");
        const double dialog = reporter.seconds("BM_DialogToFirstFrame");
        // Both times must be above zero, which also keeps the division defined. A plan of 0.004 s
        // and a dialog of 0.02 s print as 20.00 ms, 4.00 ms and 5.00 times.
        if (plan > 0 && dialog > 0)
            std::printf("repair dialog to first frame: %.2f ms, plan %.2f ms, %.2f times (goal under 10)\n",
                        dialog * 1e3, plan * 1e3, dialog / plan);
    });
}
