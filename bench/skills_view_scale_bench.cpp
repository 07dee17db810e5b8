// The skills screen's catalogue keystroke over catalogues of 1,250, 5,000 and
// 20,000 skills (the benchmark's argument): the search field's change reloads
// the four lists, refills the card list and paints a frame, beside the four
// core calls of that reload alone. The app's theme is applied, so the frame
// is the one a user sees. The table at the end gives each one's growth
// exponent between the two largest sizes, meant to stay at most 1.15.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/vermilux_core.h"
#include "scale_table.h"
#include "state/app_state.h"
#include "ui/shell/vermilux_app.h"
#include "ui/skills/catalog_tab.h"
#include "ui/skills/skills_view.h"

namespace {

using namespace vx::app;

// Typed in turn, one a keystroke: each narrows the list or widens it again.
const QString kQueries[] = {QStringLiteral("s"), QStringLiteral("sk"), QStringLiteral("ski"),
                            QStringLiteral("sk")};

struct Fixture {
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<AppState> state;
};

Fixture& fixture(long skills) {
    static std::map<long, std::unique_ptr<Fixture>> catalogues;
    auto& slot = catalogues[skills];
    if (!slot)
        slot = std::make_unique<Fixture>([skills] {
            Fixture made;
            made.core = VermiluxCore::load();
            made.dir = std::make_unique<QTemporaryDir>();
            made.state = std::make_unique<AppState>(made.core.get(), nullptr, nullptr, nullptr);
            made.state->init(made.dir->filePath(QStringLiteral("vermilux.db")));
            const SkillSource source = made.core->createSkillSource(QStringLiteral("Bench"),
                                                                    QStringLiteral("https://github.com/o/r"));
            QList<Json> items;
            for (long i = 0; i < skills; ++i) {
                const std::string n = std::to_string(i);
                items.append(
                    Json{{"external_id", "o/r::skills/s" + n},
                         {"name", (i % 3 ? "skill-" : "tool-") + n},
                         {"description", "Writes and checks part " + n + " of the build for the agent."},
                         {"provenance_url", "https://github.com/o/r/tree/HEAD/skills/s" + n},
                         {"license", i % 2 ? "MIT" : ""},
                         {"author", "o"},
                         {"origin", "o/r"},
                         {"version", ""},
                         {"content", nullptr}});
            }
            made.core->skillDiscover(source.id, items, true);
            return made;
        }());
    return *slot;
}

void BM_CoreCallsOfAReload(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    int turn = 0;
    for ([[maybe_unused]] auto _ : state) {
        SkillListFilter filter;
        filter.query = kQueries[turn++ % 4];
        benchmark::DoNotOptimize(f.core->listSkills(filter));
        benchmark::DoNotOptimize(f.core->listSkillSources());
        benchmark::DoNotOptimize(f.core->listSkillCollections());
        benchmark::DoNotOptimize(f.core->listSkillActivity());
    }
}
constexpr long kSizes[] = {1250, 5000, 20000};

void sizes(benchmark::internal::Benchmark* b) {
    for (const long size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CoreCallsOfAReload)->Apply(sizes);

void BM_CatalogueKeystroke(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    SkillsView view(f.state.get());
    view.resize(1440, 900);
    // Not shown: render() lays out and paints the one frame of each
    // keystroke; a shown window would paint a second one on its own timer.
    auto* catalog = static_cast<CatalogTab*>(view.tab(0));
    int turn = 0;
    for ([[maybe_unused]] auto _ : state) {
        catalog->search()->setText(kQueries[turn % 4]);
        emit catalog->search()->textEdited(kQueries[turn++ % 4]);
        QApplication::processEvents();
        view.render(&image);
    }
}
BENCHMARK(BM_CatalogueKeystroke)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The app's own look: its style sheet decides what a frame costs.
    vx::app::buildVermiluxTheme(app);
    if (!qEnvironmentVariableIsSet("VERMILUX_CORE_DLL"))
        qputenv("VERMILUX_CORE_DLL", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                       QStringLiteral("/../libvermilux_ffi.so")));
    return vx::bench::run_scale_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        vx::bench::print_scale_table(times, "skills screen (skills)", {std::begin(kSizes), std::end(kSizes)},
                                     {{"baseline: the core calls of a reload", "BM_CoreCallsOfAReload"},
                                      {"catalogue keystroke", "BM_CatalogueKeystroke"}});
    });
}
