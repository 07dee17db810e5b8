// The design-document screen offscreen on stored documents at 1, 4 and 16
// times the size of the other design benchmarks (200, 800 and 3,200
// requirements, the benchmark's argument, with processes, entities, diagrams
// and tasks in proportion): opening it to its first painted frame, then the
// requirements and the processes module each to their frame, beside
// promptproject.get of the same document. The table at the end gives each
// one's growth exponent between the two largest sizes, meant to stay at most
// 1.15. The page a module change replaces is deleted within the frame, as the
// app's event loop would.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/vermilux_core.h"
#include "design_document.h"
#include "scale_table.h"
#include "state/app_state.h"
#include "ui/promptproject/prompt_project_view.h"

namespace {

using namespace vx::app;

constexpr long kUnit = 200;  // requirements per unit of scale

// One database per size, holding its project's one design document.
struct Fixture {
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<AppState> state;
    QString promptProjectId;
};

Fixture& fixture(long requirements) {
    static std::map<long, std::unique_ptr<Fixture>> made;
    auto& slot = made[requirements];
    if (!slot) {
        slot = std::make_unique<Fixture>();
        Fixture& f = *slot;
        f.core = VermiluxCore::load();
        f.dir = std::make_unique<QTemporaryDir>();
        f.state = std::make_unique<AppState>(f.core.get(), nullptr, nullptr, nullptr);
        f.state->init(f.dir->filePath(QStringLiteral("vermilux.db")));
        const Json document = vx::bench::make_design_document<Json>(static_cast<int>(requirements / kUnit));
        f.promptProjectId =
            f.core->createPromptProject(QStringLiteral("Tienda"), f.state->project()->id, document).id;
    }
    return *slot;
}

void frame(QWidget& view, QImage& image) {
    // The app's event loop deletes the page a module change replaced once
    // the click that made it has been handled; called from here, outside any
    // event, that deletion has to be asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    view.render(&image);
}

void BM_GetPromptProject(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
        benchmark::DoNotOptimize(f.core->getPromptProject(f.promptProjectId));
}

void BM_OpenToFirstFrame(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        PromptProjectView view(f.state.get());
        view.resize(1440, 900);
        frame(view, image);
        state.PauseTiming();
        if (view.state().promptProjectId() != f.promptProjectId)
            state.SkipWithError("the document did not open");
        state.ResumeTiming();
    }
}

void moduleFrame(benchmark::State& state, const char* module) {
    Fixture& f = fixture(state.range(0));
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    PromptProjectView view(f.state.get());
    view.resize(1440, 900);
    frame(view, image);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        view.state()._selectModule(QString::fromLatin1(module));
        frame(view, image);
        state.PauseTiming();
        view.state()._selectModule(QStringLiteral("overview"));
        frame(view, image);
        state.ResumeTiming();
    }
}

void BM_RequirementsFrame(benchmark::State& state) {
    moduleFrame(state, "requirements");
}

void BM_ProcessesFrame(benchmark::State& state) {
    moduleFrame(state, "processes");
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(kUnit)->Arg(4 * kUnit)->Arg(16 * kUnit)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_GetPromptProject)->Apply(sizes);
BENCHMARK(BM_OpenToFirstFrame)->Apply(sizes);
BENCHMARK(BM_RequirementsFrame)->Apply(sizes);
BENCHMARK(BM_ProcessesFrame)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The core library of this build tree, unless one is named.
    if (!qEnvironmentVariableIsSet("VERMILUX_CORE_DLL"))
        qputenv("VERMILUX_CORE_DLL", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                       QStringLiteral("/../libvermilux_ffi.so")));
    return vx::bench::run_scale_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        vx::bench::print_scale_table(times, "design screen (requirements)", {kUnit, 4 * kUnit, 16 * kUnit},
                                     {{"baseline: promptproject.get", "BM_GetPromptProject"},
                                      {"open to the first frame", "BM_OpenToFirstFrame"},
                                      {"requirements module frame", "BM_RequirementsFrame"},
                                      {"processes module frame", "BM_ProcessesFrame"}});
    });
}
