// The studio's keystroke over 300 experts, code pieces and mockups each and
// 1,000 graphic resources: the search field's change matches the three
// catalogues and the resources, shows and hides their cards, updates the
// counts and paints the Experts tab, beside building that tab's 300 cards
// anew and painting them, in the same run. Goal: the keystroke under 16 ms
// and under a third of the build.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "core/vermilux_core.h"
#include "state/app_state.h"
#include "timing_reporter.h"
#include "ui/studio/studio_expert_card.h"
#include "ui/studio/studio_view.h"
#include "ui/studio/studio_widgets.h"

namespace {

using namespace vx::app;

// Used for each of the three catalogues, so there are 300 experts, 300 code pieces and 300
// mockups.
constexpr int kEntries = 300;
constexpr int kResources = 1000;
// Typed in turn, one a keystroke: each narrows the lists or widens them again.
const QString kQueries[] = {QStringLiteral("a"), QStringLiteral("ap"), QStringLiteral("api"),
                            QStringLiteral("ap")};

QString n(const char* prefix, int i) {
    return QString::fromLatin1(prefix) + QString::number(i);
}

// Everything follows from the index, so each run searches the same data. The remainders mix
// matches with misses: "api" is in the names of 150 experts and in the titles of 200 code pieces
// and 225 mockups. Expert 7, for example, gets Python and Go as languages and "Videojuegos" as
// project type.
std::shared_ptr<const StudioData> catalogue() {
    static const QStringList languages{"TypeScript", "Python", "Go", "Dart", "Rust", "SQL"};
    static const QStringList types{"Gestión", "Comercio", "Videojuegos", "Salud", "Web"};
    auto data = std::make_shared<StudioData>();
    for (int i = 0; i < kEntries; ++i) {
        DomainExpert e;
        e.id = n("e-", i);
        e.name = n(i % 2 ? "Experta en api " : "Experto en datos ", i);
        e.avatar = QStringLiteral("🧭");
        e.tagline = n("Aplicaciones de gestión con panel y api número ", i);
        e.bio = QStringLiteral("Diseña productos con una base de datos y pruebas desde el primer día.");
        // The second remainder wraps round: expert 5 gets SQL and TypeScript.
        e.languages = {languages[i % 6], languages[(i + 1) % 6]};
        e.projectTypes = {types[i % 5]};
        e.platforms = {QStringLiteral("web")};
        e.databases = {QStringLiteral("PostgreSQL")};
        e.skills = {QStringLiteral("tdd")};
        data->experts.append(e);
        CodeTemplate t;
        t.id = n("t-", i);
        t.title = n(i % 3 ? "Servicio api " : "Esquema ", i);
        t.description = QStringLiteral("Rutas, validación de entrada y manejo central de errores.");
        t.languages = {languages[i % 6]};
        t.category = types[i % 5];
        t.files = {TemplateFile{QStringLiteral("a.ts"), QStringLiteral("export {}\n")}};
        data->templates.append(t);
        PrefabMockup m;
        m.id = n("m-", i);
        m.title = n(i % 4 ? "Panel api " : "Lista ", i);
        m.description = QStringLiteral("Resumen con indicadores y una tabla.");
        m.domain = types[i % 5];
        m.platform = QStringLiteral("web");
        m.outline = {QStringLiteral("navbar"), QStringLiteral("table")};
        data->mockups.append(m);
    }
    return data;
}

// Stands in for a loader and calls `done` before it returns, so no disk or network time enters the
// benchmark. The context object is not needed for that and is ignored.
void resources(QObject*, const std::function<void(ResourceLoad)>& done) {
    auto library = std::make_shared<ResourceLibrary>();
    for (int i = 0; i < kResources; ++i) {
        GraphicResource r;
        r.id = n("r-", i);
        r.nombre = n(i % 2 ? "Iconos api " : "Texturas ", i);
        r.url = n("https://example.org/r/", i);
        r.resumen = QStringLiteral("Recursos libres para interfaces.");
        r.categorias = {QStringLiteral("iconos-ui")};
        library->recursos.append(r);
    }
    done({library, {}});
}

// The order of the members matters: they are destroyed from last to first, so the state goes
// before the folder that holds its database and before the core it points to.
struct Fixture {
    std::unique_ptr<VermiluxCore> core;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<AppState> state;
    std::shared_ptr<const StudioData> data;
};

// Built at the first call and then shared by both benchmarks. That call comes from inside a
// benchmark, when `main` has already created the `QApplication`.
Fixture& fixture() {
    static Fixture f = [] {
        Fixture made;
        made.core = VermiluxCore::load();
        made.dir = std::make_unique<QTemporaryDir>();
        made.state = std::make_unique<AppState>(made.core.get(), nullptr, nullptr, nullptr);
        made.state->init(made.dir->filePath(QStringLiteral("vermilux.db")));
        made.core->skillSeed();
        made.data = catalogue();
        return made;
    }();
    return f;
}

// The baseline. The view is made outside the timed loop and only supplies the state that the cards
// need.
void BM_ExpertsTabBuilt(benchmark::State& state) {
    Fixture& f = fixture();
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    StudioView view(f.state.get(), nullptr, {[&f] { return f.data; }, resources});
    view.resize(1440, 900);
    // Setup is finished by running the event loop here, so none of it falls into the timed part.
    while (!view.state()->ready())
        QApplication::processEvents();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        // Created inside the loop, so each iteration pays for 300 new cards, their layout and
        // painting, and the destruction of the grid.
        StudioGrid grid(360, StudioExpertCard::kHeight);
        for (const DomainExpert& expert : f.data->experts)
            grid.addCard(new StudioExpertCard(expert, view.state()));
        grid.resize(1380, grid.heightForWidth(1380));
        grid.reflow();
        // The region limits painting to the top 740 pixels, about what a window shows, although
        // the grid is as tall as all its cards need.
        grid.render(&image, QPoint(), QRegion(0, 0, 1380, 740));
    }
}
BENCHMARK(BM_ExpertsTabBuilt)->Unit(benchmark::kMillisecond);

void BM_StudioKeystroke(benchmark::State& state) {
    Fixture& f = fixture();
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    StudioView view(f.state.get(), nullptr, {[&f] { return f.data; }, resources});
    view.resize(1440, 900);
    view.show();
    // Also waits for the resources, unlike the baseline, because the keystroke is meant to search
    // them too. The extra pass below handles events still queued before timing starts.
    while (!view.state()->ready() || !view.state()->resources())
        QApplication::processEvents();
    QApplication::processEvents();
    // Found by object name, so this string must match the one the view gives its search field;
    // otherwise the pointer is null.
    auto* search = view.findChild<QLineEdit*>(QStringLiteral("studioSearch"));
    int turn = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        // Neighbouring queries always differ, also where the cycle wraps from "ap" back to "a".
        // `QLineEdit` signals a change only when the text differs, so a repeated query would time
        // no search at all.
        search->setText(kQueries[turn++ % 4]);
        // Runs the work that the change has posted to the event loop, so it is counted in this
        // iteration.
        QApplication::processEvents();
        view.repaint();  // the window as the screen shows it, through its backing store
    }
}
BENCHMARK(BM_StudioKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the `QApplication` is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A path set by the caller wins; otherwise the library is looked for one folder above the
    // program. `applicationDirPath` needs the application object, so this follows its
    // construction.
    if (!qEnvironmentVariableIsSet("VERMILUX_CORE_DLL"))
        qputenv("VERMILUX_CORE_DLL", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                       QStringLiteral("/../libvermilux_ffi.so")));
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& reporter) {
        const double base = reporter.seconds("BM_ExpertsTabBuilt");
        const double run = reporter.seconds("BM_StudioKeystroke");
        // A benchmark left out by a command-line filter reports 0 seconds, so the comparison is
        // printed only when both ran. With 12 ms against 60 ms it shows 0.20 x.
        if (base > 0 && run > 0)
            std::printf(
                "BM_StudioKeystroke: %.2f ms (goal < 16), %.2f x building the tab (%.2f ms; goal < 0.33)\n",
                run * 1e3, run / base, base * 1e3);
    });
}
