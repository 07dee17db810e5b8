// The inspector's fields with a user's long text, offscreen: selecting a node
// whose description is 10 MB of words (the inspector refreshed, laid out and
// painted), and one key typed into that description (the key, the edit's
// refresh and the paint), each beside the same with a short description. The
// same two steps are measured for the other fields that show a long text: the
// blueprint's description, a connection's description, the spec's objective
// and business rules, a property's value and the node's and the blueprint's
// names.
// Goal: each long case within a few times its short one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <cstdio>
#include <memory>
#include <string>

#include "common/json_reader.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "timing_reporter.h"
#include "ui/editor/inspector/inspector.h"
#include "ui/editor/inspector/node_inspector.h"

namespace {

using namespace vx::app;

constexpr qsizetype kLongBytes = qsizetype(10) * 1024 * 1024;

const QString& longText() {
    static const QString text = [] {
        const QString words =
            QStringLiteral("Checks the order lines, prices and stock before it books the payment. ");
        QString built;
        built.reserve(kLongBytes + words.size());
        while (built.size() < kLongBytes)
            built += words;
        return built;
    }();
    return text;
}

QString shortText() {
    return QStringLiteral("Checks the order lines, prices and stock before it books the payment.");
}

// Where the text goes, which field shows it and what selects it.
struct FieldCase {
    const char* name;
    const char* field;
    int tab;  // the node inspector's tab; -1 for the blueprint and connection pages
};

constexpr FieldCase kCases[] = {
    {"node description", "nodeDescriptionField", NodeInspector::identity},
    {"node name", "nodeNameField", NodeInspector::identity},
    {"blueprint description", "blueprintDescriptionField", -1},
    {"connection description", "connectionDescriptionField", -1},
    {"spec objective", "objectiveField", NodeInspector::specification},
    {"business rules", "businessRulesField", NodeInspector::specification},
    {"property value", "propertyValue", NodeInspector::identity},
    {"blueprint name", "blueprintNameField", -1},
};

struct Scene {
    AppState app{nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<EditorController> controller;
    std::unique_ptr<Inspector> inspector;
    QImage image{360, 900, QImage::Format_ARGB32_Premultiplied};
    const FieldCase& which;

    Scene(const FieldCase& fieldCase, const QString& text) : which(fieldCase) {
        Blueprint b;
        b.id = QStringLiteral("bench");
        b.name = QStringLiteral("Bench");
        BlueprintNode node(QStringLiteral("n1"), NodeKind::component, QStringLiteral("Checkout"),
                           std::nullopt, Position{0, 0});
        BlueprintNode other(QStringLiteral("n2"), NodeKind::component, QStringLiteral("Stock"), std::nullopt,
                            Position{300, 0});
        ComponentSpec spec;
        const QString field = QString::fromLatin1(which.field);
        if (field == QStringLiteral("nodeDescriptionField")) node.description = text;
        if (field == QStringLiteral("nodeNameField")) node.name = text;
        if (field == QStringLiteral("propertyValue")) node.properties["notes"] = toStdString(text);
        if (field == QStringLiteral("blueprintNameField")) b.name = text;
        if (field == QStringLiteral("blueprintDescriptionField")) b.description = text;
        if (field == QStringLiteral("objectiveField")) spec.content.objective = text;
        if (field == QStringLiteral("businessRulesField")) {
            // Rules of one sentence a line.
            QString rules = text;
            rules.replace(QStringLiteral(". "), QStringLiteral(".\n"));
            spec.content.businessRules = rules.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        node.spec = spec;
        b.nodes.append(node);
        b.nodes.append(other);
        BlueprintConnection connection(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("n2"),
                                       ConnectionKind::flow);
        if (field == QStringLiteral("connectionDescriptionField")) connection.description = text;
        b.connections.append(connection);
        controller = std::make_unique<EditorController>(nullptr, std::move(b));
        inspector = std::make_unique<Inspector>(controller.get(), &app, nullptr);
        inspector->resize(360, 900);
        inspector->show();
        if (which.tab >= 0) {
            controller->selectNode(QStringLiteral("n1"));
            inspector->nodeInspector()->tabs()->setCurrentIndex(which.tab);
            controller->clearSelection();
        }
        settle();
    }

    // What the window does before the next input: pending events, then a frame.
    void settle() {
        QCoreApplication::processEvents();
        inspector->render(&image);
    }

    // Selects what shows the field, from another selection.
    void select() {
        if (which.tab >= 0) {
            controller->selectNode(QStringLiteral("n1"));
        } else if (QString::fromLatin1(which.field) == QStringLiteral("connectionDescriptionField")) {
            controller->selectConnection(QStringLiteral("c1"));
        } else {
            controller->clearSelection();
        }
    }
    void unselect() {
        if (QString::fromLatin1(which.field).startsWith(QStringLiteral("blueprint"))) {
            controller->selectNode(QStringLiteral("n2"));
        } else {
            controller->clearSelection();
        }
    }

    QWidget* field() const { return inspector->findChild<QWidget*>(QString::fromLatin1(which.field)); }
};

void key(QWidget* widget, int code, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void BM_SelectField(benchmark::State& state) {
    const FieldCase& which = kCases[state.range(0)];
    const bool isLong = state.range(1) != 0;
    Scene scene(which, isLong ? longText() : shortText());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        scene.unselect();
        scene.settle();
        state.ResumeTiming();
        scene.select();
        scene.settle();
    }
    state.SetLabel(std::string(which.name) + (isLong ? ", 10 MB" : ", short"));
}

// One key at the end of the text's first line, then its Backspace: the text
// keeps its size over the runs.
void BM_TypeKeyInField(benchmark::State& state) {
    const FieldCase& which = kCases[state.range(0)];
    const bool isLong = state.range(1) != 0;
    Scene scene(which, isLong ? longText() : shortText());
    scene.select();
    scene.settle();
    QWidget* field = scene.field();
    if (!field) {
        state.SkipWithError("no such field");
        return;
    }
    field->setFocus();
    key(field, Qt::Key_Home, QString());
    scene.settle();
    bool add = true;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (add) {
            key(field, Qt::Key_X, QStringLiteral("x"));
        } else {
            key(field, Qt::Key_Backspace, QString());
        }
        add = !add;
        scene.settle();
    }
    state.SetLabel(std::string(which.name) + (isLong ? ", 10 MB" : ", short"));
}

void fieldArgs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        b->Args({i, 0});
        b->Args({i, 1});
    }
}

}  // namespace

BENCHMARK(BM_SelectField)->Apply(fieldArgs)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_TypeKeyInField)->Apply(fieldArgs)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& reporter) {
        // A run's time by its step, case and length.
        const auto seconds = [&reporter](const char* step, int i, bool isLong) {
            std::string name = step;
            name += '/';
            name += std::to_string(i);
            name += isLong ? "/1" : "/0";
            name += step[3] == 'S' ? "/iterations:4" : "/iterations:20";
            return reporter.seconds(name);
        };
        for (int i = 0; i < int(std::size(kCases)); ++i) {
            for (const char* step : {"BM_SelectField", "BM_TypeKeyInField"}) {
                const double shortRun = seconds(step, i, false);
                const double longRun = seconds(step, i, true);
                if (shortRun > 0 && longRun > 0)
                    std::printf("%s, %s: 10 MB %.2f ms, short %.2f ms, %.1fx (goal a few times)\n",
                                step[3] == 'S' ? "select" : "type a key", kCases[i].name, longRun * 1e3,
                                shortRun * 1e3, longRun / shortRun);
            }
        }
    });
}
