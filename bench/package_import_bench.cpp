// A project package at the archive's entry cap (20,000 entries, with 2 or
// with the most mockups a package may bring among them) imported into a
// temporary database: the whole import as one call, beside its parts. The
// worker reads and checks the package, then writes it through a core
// connection of its own (the writes were the UI thread's before); what is
// left to the UI thread is reading the project list again and opening the
// new project. That part is its longest block during an import; goal: under
// a tenth of the whole, with either package.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include "core/vermilux_core.h"
#include "model/mockup.h"
#include "services/vpp_package/project_io.h"
#include "state/app_state.h"
#include "timing_reporter.h"

namespace {

using namespace vx::app;

constexpr int kEntries = 20'000;

VppAssetLoader sourceSchemas() {
    return [](const QString& path) {
        QFile file(QStringLiteral(VX_SOURCE_DIR "/assets/vpp/") + path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing schema");
        return QString::fromUtf8(file.readAll());
    };
}

// The clean test design with `mockups` mockups, filled up to the entry cap
// with notes listed in the manifest with their digests.
QByteArray packageAtTheEntryCap(qsizetype mockups) {
    QFile source(QStringLiteral(VX_SOURCE_DIR "/app/tests/fixtures/vpp_clean_design.json"));
    if (!source.open(QIODevice::ReadOnly)) return {};
    Json design = Json::parse(source.readAll().toStdString());
    design["mockups"] = Json::array();
    Json documents = Json::object();
    for (qsizetype i = 0; i < mockups; ++i) {
        const std::string id = "m-" + std::to_string(i);
        design["mockups"].push_back({{"mockup_id", id}, {"name", "Pantalla " + std::to_string(i)}});
        documents[id] = {{"document", MockupDoc(QString::fromStdString(id)).toJson()},
                         {"resolved", Json::object()}};
    }
    VppBuildOptions options;
    options.includeProjectDocument = true;
    options.mockupDocuments = documents;
    VppBuild build = Vpp::build(design, QStringLiteral("tienda"), QStringLiteral("Tienda"),
                                QStringLiteral("web-app"), options);
    for (qsizetype i = build.files.entries().size(); i < kEntries; ++i) {
        const QString path = QStringLiteral("09-notes/nota-%1.md").arg(i);
        const QString text = QStringLiteral("# Nota %1\n\nTexto de la nota.\n").arg(i);
        build.manifest["artifacts"].push_back({{"id", "nota-" + std::to_string(i)},
                                               {"type", "documentation"},
                                               {"path", path.toStdString()},
                                               {"format", "text"},
                                               {"sha256", vpp::sha256Hex(text).toStdString()}});
        build.files.set(path, text);
    }
    build.manifest["security"]["sha256"] = Vpp::contentHash(build.files).toStdString();
    build.files.set(QStringLiteral("manifest.json"), vpp::jsonText(build.manifest));
    return Vpp::exportZip(build.files);
}

struct Fixture {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::unique_ptr<VermiluxCore> core = VermiluxCore::load();
    std::map<qsizetype, QByteArray> packages;

    Fixture() { core->open(dir->filePath(QStringLiteral("bench.db"))); }

    const QByteArray& package(qsizetype mockups) {
        QByteArray& bytes = packages[mockups];
        if (bytes.isEmpty()) bytes = packageAtTheEntryCap(mockups);
        return bytes;
    }

    // Each import's project goes again, so that every run writes into the
    // same database.
    void drop(const VppProjectImport& result) {
        if (result.projectId) core->deleteProject(*result.projectId);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

bool imported(benchmark::State& state, const VppProjectImport& result) {
    if (result.projectId && result.mockups == state.range(0)) return true;
    const std::string why = result.report && !result.report->errors().isEmpty()
                                ? result.report->errors().first().toString().toStdString()
                                : std::string("import failed");
    state.SkipWithError(why.c_str());
    return false;
}

void BM_WholeImport(benchmark::State& state) {
    Fixture& f = fixture();
    const QByteArray& package = f.package(state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const VppProjectImport result = VppProjectIo::importBytes(*f.core, package, sourceSchemas());
        state.PauseTiming();
        const bool ok = imported(state, result);
        f.drop(result);
        state.ResumeTiming();
        if (!ok) break;
    }
}
BENCHMARK(BM_WholeImport)
    ->Arg(2)
    ->Arg(VppProjectIo::kMaxMockups)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_WorkerRead(benchmark::State& state) {
    Fixture& f = fixture();
    const QByteArray& package = f.package(state.range(0));
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
        benchmark::DoNotOptimize(VppProjectIo::readPackage(package, sourceSchemas()));
}
BENCHMARK(BM_WorkerRead)
    ->Arg(2)
    ->Arg(VppProjectIo::kMaxMockups)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_WorkerWrites(benchmark::State& state) {
    Fixture& f = fixture();
    const QByteArray& package = f.package(state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        VppProjectRead read = VppProjectIo::readPackage(package, sourceSchemas());
        state.ResumeTiming();
        const VppProjectImport result = VppProjectIo::importRead(*f.core, std::move(read));
        state.PauseTiming();
        const bool ok = imported(state, result);
        f.drop(result);
        state.ResumeTiming();
        if (!ok) break;
    }
}
BENCHMARK(BM_WorkerWrites)
    ->Arg(2)
    ->Arg(VppProjectIo::kMaxMockups)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_UiThreadPart(benchmark::State& state) {
    Fixture& f = fixture();
    const QByteArray& package = f.package(state.range(0));
    AppState app(f.core.get(), nullptr, nullptr, nullptr);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        const VppProjectImport result = VppProjectIo::importBytes(*f.core, package, sourceSchemas());
        const bool ok = imported(state, result);
        state.ResumeTiming();
        if (!ok) break;
        app.refreshProjects();
        app.openProject(*result.projectId);
        state.PauseTiming();
        f.drop(result);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UiThreadPart)
    ->Arg(2)
    ->Arg(VppProjectIo::kMaxMockups)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The core library of this build tree, unless one is named.
    if (!qEnvironmentVariableIsSet("VERMILUX_CORE_DLL"))
        qputenv("VERMILUX_CORE_DLL", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                       QStringLiteral("/../libvermilux_ffi.so")));
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& reporter) {
        for (const char* mockups : {"2", "1000"}) {
            const std::string arg = std::string("/") + mockups + "/iterations:3";
            const double whole = reporter.seconds("BM_WholeImport" + arg);
            const double writes = reporter.seconds("BM_WorkerWrites" + arg);
            const double ui = reporter.seconds("BM_UiThreadPart" + arg);
            if (whole <= 0 || writes <= 0 || ui <= 0) continue;
            std::printf(
                "%s mockups: the UI thread's longest block %.0f ms, was %.0f ms (the core writes); "
                "%.3f x the whole import (%.0f ms)\n",
                mockups, ui * 1e3, writes * 1e3, ui / whole, whole * 1e3);
        }
    });
}
