// The design-document screen offscreen, on a stored document of 200
// requirements and 40 processes: opening it to its first painted frame (the
// screen made, the document read, placed, evaluated and the overview drawn),
// then the requirements module and the processes module each to their frame
// (the module change evaluates the draft; the page builds the record rows in
// view, and each process among them renders its program through the core),
// beside promptproject.get of the same document in the same run. Goal: each
// under 8 times that baseline. The page a module change replaces is deleted
// within the frame, as the app's event loop would.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "timing_reporter.h"
#include "ui/promptproject/prompt_project_view.h"

namespace {

using namespace vx::app;

constexpr int kRequirements = 200;
constexpr int kProcesses = 40;

struct Fixture {
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<AppState> state;
    QString promptProjectId;
};

Json document(VermiluxCore& core) {
    Json requirements = Json::array();
    for (int i = 0; i < kRequirements; ++i) {
        const std::string n = std::to_string(i + 1);
        requirements.push_back(
            {{"id", "r-" + n},
             {"code", "FR-" + std::string(3 - std::min<size_t>(3, n.size()), '0') + n},
             {"kind", "functional"},
             {"title", "Requerimiento " + n},
             {"statement", "El sistema registra la operación " + n + " del cliente."},
             {"priority", "must"},
             {"status", i % 3 == 0 ? "approved" : "draft"},
             {"acceptance", Json::array({"Se guarda la operación " + n, "Se confirma al cliente"})},
             {"links", Json::array({"process:p-" + std::to_string(i % kProcesses + 1)})}});
    }
    const Json parsed =
        core.parsePseudocode(QStringLiteral("RECIBIR solicitud DESDE usuario\nSI solicitud.total > 0 "
                                            "ENTONCES\n  GUARDAR solicitud EN ordenes\nFIN SI\n"
                                            "DEVOLVER solicitud"));
    const Json program = parsed.value("ok", false) ? parsed["program"] : Json{{"statements", Json::array()}};
    Json processes = Json::array();
    for (int i = 0; i < kProcesses; ++i) {
        const std::string n = std::to_string(i + 1);
        processes.push_back({{"id", "p-" + n},
                             {"name", "Proceso " + n},
                             {"summary", "Atiende la solicitud " + n},
                             {"trigger", "El cliente envía el formulario"},
                             {"inputs", Json::array({"solicitud"})},
                             {"outputs", Json::array({"confirmación"})},
                             {"pseudocode", program},
                             {"errors", Json::array({"Total vacío"})},
                             {"rules", Json::array()},
                             {"links", Json::array({"requirement:FR-001"})}});
    }
    return Json{{"identity", {{"name", "Tienda"}, {"description", "Pedidos en línea"}}},
                {"requirements", requirements},
                {"processes", processes}};
}

Fixture& fixture() {
    static Fixture f = [] {
        Fixture made;
        made.core = VermiluxCore::load();
        made.dir = std::make_unique<QTemporaryDir>();
        made.state = std::make_unique<AppState>(made.core.get(), nullptr, nullptr, nullptr);
        made.state->init(made.dir->filePath(QStringLiteral("vermilux.db")));
        made.promptProjectId = made.core
                                   ->createPromptProject(QStringLiteral("Tienda"), made.state->project()->id,
                                                         document(*made.core))
                                   .id;
        return made;
    }();
    return f;
}

void frame(QWidget& view, QImage& image) {
    // The app's event loop deletes the page a module change replaced once
    // the click that made it has been handled; called from here, outside any
    // event, that deletion has to be asked for, else every page made in the
    // run stays in memory.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    view.render(&image);
}

void BM_GetPromptProject(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
        benchmark::DoNotOptimize(f.core->getPromptProject(f.promptProjectId));
}
BENCHMARK(BM_GetPromptProject)->Unit(benchmark::kMillisecond);

// The evaluation every module change makes, for the record.
void BM_EvaluateDraft(benchmark::State& state) {
    Fixture& f = fixture();
    const Json document = f.core->getPromptProject(f.promptProjectId).document;
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
        benchmark::DoNotOptimize(f.core->evaluatePromptProject(document));
}
BENCHMARK(BM_EvaluateDraft)->Unit(benchmark::kMillisecond);

void BM_OpenToFirstFrame(benchmark::State& state) {
    Fixture& f = fixture();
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
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond);

void moduleFrame(benchmark::State& state, const char* module) {
    Fixture& f = fixture();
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
BENCHMARK(BM_RequirementsFrame)->Unit(benchmark::kMillisecond);

void BM_ProcessesFrame(benchmark::State& state) {
    moduleFrame(state, "processes");
}
BENCHMARK(BM_ProcessesFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The core library of this build tree, unless one is named.
    if (!qEnvironmentVariableIsSet("VERMILUX_CORE_DLL"))
        qputenv("VERMILUX_CORE_DLL", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                       QStringLiteral("/../libvermilux_ffi.so")));
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& reporter) {
        const double base = reporter.seconds("BM_GetPromptProject");
        if (base <= 0) return;
        for (const char* name :
             {"BM_EvaluateDraft", "BM_OpenToFirstFrame", "BM_RequirementsFrame", "BM_ProcessesFrame"}) {
            const double run = reporter.seconds(name);
            if (run > 0)
                std::printf("%s: %.2f ms, %.1f x promptproject.get (goal < 8)\n", name, run * 1e3,
                            run / base);
        }
    });
}
