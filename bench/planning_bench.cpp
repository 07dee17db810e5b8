// The planning assistant's second call on a generated document of 300
// requirements, 60 processes, 40 entities and 10 diagrams: a scripted AI
// returns ten proposals at once and each is prepared, previewed, applied and
// checked on the working copy, beside the same ten apply_proposal calls made
// bare in the same run. Goal: under 3 times that baseline.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "core/vermilux_core.h"
#include "services/planning_assistant.h"
#include "timing_reporter.h"

namespace {

using namespace vx::app;

// Pads with zeros to three digits: 7 gives "007" and 300 stays "300". The requirement codes are
// built with it, so the FR-150 that question 9 targets is the code of requirement r-150.
std::string padded(int n) {
    const std::string digits = std::to_string(n);
    // The size test comes first because size() is unsigned: with four digits, 3 - 4 would wrap
    // round to a huge count instead of going below zero.
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// The content depends on the loop counters alone, so two runs measure the same document. Ids count
// from 1 without padding while codes are padded: requirement 7 is r-7 and FR-007.
Json generated() {
    Json requirements = Json::array();
    for (int i = 1; i <= 300; ++i)
        requirements.push_back({{"id", "r-" + std::to_string(i)},
                                {"code", "FR-" + padded(i)},
                                {"kind", "functional"},
                                {"title", "Requerimiento " + std::to_string(i)},
                                {"statement", "El sistema registra la operación " + std::to_string(i) + "."},
                                {"priority", "must"},
                                {"status", "draft"},
                                {"acceptance", Json::array({"Se guarda", "Se confirma"})},
                                {"links", Json::array()}});
    Json processes = Json::array();
    for (int i = 1; i <= 60; ++i)
        processes.push_back({{"id", "p-" + std::to_string(i)},
                             {"name", "Proceso " + std::to_string(i)},
                             {"summary", "Atiende la solicitud"},
                             {"trigger", "El cliente envía"},
                             {"pseudocode", {{"statements", Json::array()}}}});
    Json entities = Json::array();
    for (int i = 1; i <= 40; ++i)
        entities.push_back(
            {{"id", "e-" + std::to_string(i)},
             {"name", "tabla_" + std::to_string(i)},
             {"fields", Json::array({{{"name", "id"}, {"data_type", "entero"}, {"key", "primary"}},
                                     {{"name", "nombre"}, {"data_type", "texto"}, {"key", "none"}}})}});
    Json diagrams = Json::array();
    for (int i = 1; i <= 10; ++i)
        diagrams.push_back({{"id", "g-" + std::to_string(i)},
                            {"kind", "architecture"},
                            {"title", "Diagrama " + std::to_string(i)},
                            {"nodes", Json::array({{{"id", "n1"}, {"label", "API"}, {"x", 10}, {"y", 10}},
                                                   {{"id", "n2"}, {"label", "DB"}, {"x", 200}, {"y", 10}}})},
                            {"edges", Json::array({{{"id", "e1"}, {"from", "n1"}, {"to", "n2"}}})}});
    return {{"name", "Tienda"},
            {"identity", {{"name", "Tienda"}, {"goals", Json::array({"Vender"})}}},
            {"requirements", requirements},
            {"processes", processes},
            {"data_model", {{"entities", entities}}},
            {"diagrams", diagrams}};
}

// Builds a question with two options, "a" and "b". The flag is true for "a", which is also the
// option that fixture() records as the answer.
PlanningQuestion question(int n, const char* module, PlanningOperation operation, const QString& target,
                          QStringList fields) {
    return {QStringLiteral("q%1").arg(n),
            QString::fromLatin1(module),
            QStringLiteral("¿Qué?"),
            QStringLiteral("Falta"),
            operation,
            target,
            std::move(fields),
            {{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("r"), true},
             {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("r"), false}}};
}

// Only allocation can throw in its implicit members, and that ends the run anyway.
struct Fixture {  // NOLINT(bugprone-exception-escape)
    // BM_PlanningProposal hands this core to the assistant as a raw pointer, so ownership stays
    // here for the whole run.
    std::unique_ptr<VermiluxCore> core;
    // Holds the directory of the database. QTemporaryDir deletes the directory when it is
    // destroyed, so it is kept here and not as a local of the set-up.
    std::unique_ptr<QTemporaryDir> dir;
    // The starting point of both benchmarks, as it comes back from the core's import and before
    // any proposal is applied.
    Json document;
    QList<PlanningQuestion> questions;
    PlanningAnswers answers;
    QString reply;
    // One entry per question, in question order. An entry is prepared against the document that
    // the earlier ones left, so they have to be applied in this same order.
    QList<Json> prepared;
};

// Both benchmarks share this one instance. It is built on the first call, which they make before
// their timing loop, so loading the core, importing and preparing are not part of the measured
// time.
Fixture& fixture() {
    static Fixture f = [] {
        Fixture made;
        made.core = VermiluxCore::load();
        made.dir = std::make_unique<QTemporaryDir>();
        made.core->open(made.dir->filePath(QStringLiteral("vermilux.db")));
        made.document = made.core->promptProjectImportDocument(generated());
        Json proposals = Json::array();
        // Keeps three things in step for a question: its proposal, its answer under the same id,
        // and the question itself. The proposal and the question end up at the same index, which
        // the baseline loop below relies on.
        auto add = [&](PlanningQuestion q, Json fields, Json items) {
            Json proposal = {{"question_id", q.id.toStdString()},
                             {"module", q.module.toStdString()},
                             {"summary", "s"},
                             {"fields", fields},
                             {"items", items}};
            proposals.push_back(proposal);
            made.answers[q.id] = PlanningAnswer{QStringLiteral("a"), QString(), false};
            // The move has to come last, because the proposal and the answer above still read q.id
            // and q.module.
            made.questions.append(std::move(q));
        };
        // Questions 1 to 3 set a single field of a module: the field named in the question is the
        // key of the proposal's fields object, and items stays empty.
        add(question(1, "identity", PlanningOperation::fields, QString(), {QStringLiteral("vision")}),
            {{"vision", "Vender más"}}, Json::array());
        add(question(2, "architecture", PlanningOperation::fields, QString(), {QStringLiteral("platform")}),
            {{"platform", "web"}}, Json::array());
        add(question(3, "instructions", PlanningOperation::fields, QString(), {QStringLiteral("autonomy")}),
            {{"autonomy", "Guiado"}}, Json::array());
        // Questions 4 to 8 add one item each and leave fields empty. The question's target repeats
        // the item's own text or title, such as "Nota 4" or "Nuevo 7".
        for (int i = 4; i <= 6; ++i) {
            const QString text = QStringLiteral("Nota %1").arg(i);
            add(question(i, "notes", PlanningOperation::add, text, {}), Json::object(),
                Json::array({{{"kind", "risk"}, {"text", text.toStdString()}}}));
        }
        for (int i = 7; i <= 8; ++i) {
            const QString title = QStringLiteral("Nuevo %1").arg(i);
            add(question(i, "requirements", PlanningOperation::add, title, {}), Json::object(),
                Json::array(
                    {{{"kind", "functional"}, {"title", title.toStdString()}, {"statement", "Se hace."}}}));
        }
        // The one update among the ten. The target is the code of a generated requirement, and the
        // item carries just the member that changes.
        add(question(9, "requirements", PlanningOperation::update, QStringLiteral("FR-150"),
                     {QStringLiteral("statement")}),
            Json::object(), Json::array({{{"statement", "Cambia."}}}));
        add(question(10, "contexts", PlanningOperation::add, QStringLiteral("Mercado"), {}), Json::object(),
            Json::array({{{"kind", "negocio"}, {"title", "Mercado"}, {"summary", "Local"}}}));
        // The scripted AI answers with this text, so the assistant has to parse all ten proposals
        // from JSON, which the baseline does not.
        made.reply = QString::fromStdString(Json{{"proposals", proposals}}.dump());
        // The baseline applies what the assistant would send, one after another.
        Json working = made.document;
        for (int i = 0; i < made.questions.size(); ++i) {
            Json prepared =
                PlanningAssistant::_prepare(made.questions[i], proposals[i], working, QStringLiteral("en"));
            // Carrying the result forward matters: the next proposal is prepared against a
            // document that already holds this change.
            working = made.core->applyPromptProjectProposal(working, prepared).document;
            made.prepared.append(std::move(prepared));
        }
        return made;
    }();
    return f;
}

// Measures the ten apply calls alone. Preparing was done in fixture(), so its cost shows up in the
// other benchmark and not here.
void BM_ApplyTenBare(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        // A fresh copy for each run. Without it the added notes and requirements would pile up and
        // later runs would work on an ever larger document. The copy counts towards the time.
        Json working = f.document;
        for (const Json& prepared : f.prepared)
            working = f.core->applyPromptProjectProposal(working, prepared).document;
        benchmark::DoNotOptimize(working);
    }
}
BENCHMARK(BM_ApplyTenBare)->Unit(benchmark::kMillisecond);

void BM_PlanningProposal(benchmark::State& state) {
    Fixture& f = fixture();
    const QString reply = f.reply;
    // Ignores the prompts and calls done before it returns, so no network or waiting time enters
    // the measurement.
    const AiCompletionFn scripted = [reply](const QString&, const QString&, int, bool,
                                            const AiTextDone& done) {
        done(AiOutcome<QString>::success(reply));
    };
    const PlanningAssistant assistant(scripted, f.core.get());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        // Starts as false, so a callback that reports failure, or that has not run by the time
        // proposal() returns, counts as a failed run.
        bool ok = false;
        assistant.proposal(f.answers, f.document, QStringLiteral("en"), f.questions,
                           [&](const AiOutcome<PlanningProposal>& outcome) { ok = outcome.ok(); });
        // A failed call could return early and look fast, so the benchmark is marked as an error.
        if (!ok) state.SkipWithError("the proposal did not apply");
    }
}
BENCHMARK(BM_PlanningProposal)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before applicationDirPath() is used below to find the core library.
    QCoreApplication app(argc, argv);
    // The core library of this build tree, unless one is named.
    if (!qEnvironmentVariableIsSet("VERMILUX_CORE_DLL"))
        qputenv("VERMILUX_CORE_DLL", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                       QStringLiteral("/../libvermilux_ffi.so")));
    // The library variable is settled by now. The core is loaded later, when the first benchmark
    // to run calls fixture().
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& reporter) {
        const double base = reporter.seconds("BM_ApplyTenBare");
        const double run = reporter.seconds("BM_PlanningProposal");
        // Prints when both times are above zero, which also guards the division. With 0.020 s for
        // the baseline and 0.050 s for the assistant the line reads 50.00 ms and 2.50 x.
        if (base > 0 && run > 0)
            std::printf("BM_PlanningProposal: %.2f ms, %.2f x ten bare apply_proposal calls (goal < 3)\n",
                        run * 1e3, run / base);
    });
}
