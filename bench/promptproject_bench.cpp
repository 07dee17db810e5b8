// The stored prompt-project document: reading a generated 1 MB document_json
// text into the document and writing it back as compact text, against the JSON
// layer's own parse_text and write_compact_sorted of the same text in the same
// run. The last line gives the read-and-write time as a multiple of that
// baseline; it is meant to stay under 1.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "domain/promptproject/promptproject.h"
#include "json/json.h"
#include "timing_reporter.h"

namespace {

// Joins stem and number without padding: "r" and 65 give "r-65". The stem may carry a link prefix,
// so "process:p" and 65 give "process:p-65", which points at the process with id "p-65".
std::string numbered(const char* stem, int i) {
    return std::string(stem) + "-" + std::to_string(i);
}

// Every section holds records, every record every member, until the stored
// text reaches `bytes`.
std::string make_stored_text(std::size_t bytes) {
    vx::PromptProject document;
    document.id = "pp-bench";
    document.project_id = "project-bench";
    // The quotes here, and the tab and the accented letters further down, make both writers and
    // both parsers deal with escapes and with text outside ASCII.
    document.name = "Plataforma de pedidos \"bench\"";
    document.schema_version = 1;
    document.revision = 42;
    document.created_at = 1718000000000;
    document.updated_at = 1718000123456;
    document.identity.name = "Pedidos";
    document.identity.goals = {"Vender más", "Entregar a tiempo", "Reducir devoluciones"};
    document.architecture.language = "C++";
    document.architecture.dependencies = {"sqlite", "icu"};
    // The whole document is written again before each batch to learn its size, so set-up time
    // grows faster than the text. The loop stops at the first batch that reaches the limit, so the
    // result may exceed it by up to one batch of 20 records per section. A limit below the size of
    // the header fields adds no records.
    for (int i = 0; vx::write_prompt_project_compact(document).size() < bytes; ++i) {
        for (int k = 0; k < 20; ++k) {
            // Numbers records across batches without repeats: batch 3, record 5 gives 65.
            const int n = i * 20 + k;
            // The values are given by position, so their order has to follow the member order of
            // the record type. The same holds for the nodes, edges, tasks and notes below.
            document.requirements.push_back({numbered("r", n),
                                             numbered("FR", n),
                                             "functional",
                                             "Alta de pedido con ñandú",
                                             "El sistema registra el pedido\ten línea",
                                             "must",
                                             "draft",
                                             {"Se guarda", "Se notifica"},
                                             {numbered("process:p", n)}});
            vx::Process process;
            process.id = numbered("p", n);
            process.name = "Alta";
            process.summary = "Registra el pedido";
            process.trigger = "formulario";
            process.inputs = {"pedido"};
            process.outputs = {"id"};
            // A branch with one statement on either side, so the nested statement lists are read
            // and written too, not just flat ones.
            process.pseudocode.statements.push_back(vx::Si{"pedido.valido",
                                                           {vx::Asignar{"total", "suma(lineas)"}},
                                                           {vx::GenerarError{"inválido", "E1"}}});
            process.pseudocode.statements.push_back(vx::Devolver{"total"});
            process.errors = {"E1"};
            document.processes.push_back(process);
            vx::Diagram diagram;
            diagram.id = numbered("d", n);
            diagram.kind = "architecture";
            diagram.title = "Vista";
            diagram.layout = "layered";
            // The nodes stand 40 apart, at 0, 40, 80 and 120. Their ids start again in each
            // diagram, so the edge below joins two nodes of its own diagram.
            for (int j = 0; j < 4; ++j) {
                diagram.nodes.push_back({numbered("node", j),
                                         "API",
                                         "rounded",
                                         "backend",
                                         40.0 * j,
                                         160.5,
                                         170,
                                         64,
                                         "",
                                         {"component:c"}});
            }
            diagram.edges.push_back({"e1", "node-0", "node-1", "lee", "dependency", true});
            document.diagrams.push_back(diagram);
            document.tasks.push_back({numbered("t", n),
                                      "Base",
                                      "esqueleto",
                                      "crear",
                                      {numbered("FR", n)},
                                      {"c-api"},
                                      {numbered("t", n - 1)},
                                      {"src/main.cpp"},
                                      {"usar la capa"},
                                      {"sin red"},
                                      {"compila"},
                                      {"t-1"},
                                      {"log"},
                                      "planned",
                                      {}});
            // The sum is done in 64 bits, because the literal does not fit an int. It gives each
            // note a different number.
            document.notes.push_back({numbered("n", n), "risk", "sin copia", "open", "", 1718000000000 + n});
        }
    }
    // Nothing has changed since the loop's last check, so this text has at least the requested
    // size.
    return vx::write_prompt_project_compact(document);
}

// Asks for 1 << 20, that is 1,048,576 bytes, and keeps the text for the whole run. All four
// benchmarks therefore work from the same input.
const std::string& stored_text() {
    static const std::string text = make_stored_text(std::size_t{1} << 20);
    return text;
}

// Has to be called after the timing loop, when the iteration count is final. The stored text is
// counted once per iteration, also where it is both read and written, so the rates of the
// benchmarks can be compared directly.
void count_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored_text().size()));
}

// The baseline: the same text passes through the generic JSON value without being turned into a
// PromptProject. The ratio in main therefore shows what the typed document adds.
void BM_LayerParseAndWrite(benchmark::State& state) {
    const std::string& text = stored_text();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        // The value lives inside the loop, so freeing it is part of the measured time, as freeing
        // the document is in the stored read.
        const vx::json::Value value = vx::json::parse_text(text);
        benchmark::DoNotOptimize(vx::json::write_compact_sorted(value));
    }
    count_bytes(state);
}
BENCHMARK(BM_LayerParseAndWrite)->Unit(benchmark::kMillisecond);

// Reading alone. Together with BM_CompactWrite it shows which half of the round trip takes the
// time; neither enters the ratio.
void BM_StoredRead(benchmark::State& state) {
    const std::string& text = stored_text();
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(vx::parse_prompt_project_json(text));
    count_bytes(state);
}
BENCHMARK(BM_StoredRead)->Unit(benchmark::kMillisecond);

void BM_CompactWrite(benchmark::State& state) {
    // Parsed once, ahead of the loop, so writing is all that gets timed.
    const vx::PromptProject document = vx::parse_prompt_project_json(stored_text());
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(vx::write_prompt_project_compact(document));
    count_bytes(state);
}
BENCHMARK(BM_CompactWrite)->Unit(benchmark::kMillisecond);

// The whole round trip, the counterpart of BM_LayerParseAndWrite, and the other time that main
// divides.
void BM_StoredReadAndWrite(benchmark::State& state) {
    const std::string& text = stored_text();
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): counts the runs
        benchmark::DoNotOptimize(vx::write_prompt_project_compact(vx::parse_prompt_project_json(text)));
    count_bytes(state);
}
BENCHMARK(BM_StoredReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Also builds the text before any benchmark starts, so the slow set-up does not fall into the
    // first one.
    std::printf("stored text: %zu bytes\n", stored_text().size());
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& times) {
        // Both names must match the registered functions. If either time is not above zero, for
        // example because a filter left the benchmark out, no ratio is printed. With 0.008 s for
        // the baseline and 0.010 s for the round trip it is 1.25 x.
        const double base = times.seconds("BM_LayerParseAndWrite");
        const double ours = times.seconds("BM_StoredReadAndWrite");
        if (base > 0 && ours > 0) {
            std::printf(
                "stored read and compact write: %.2f x parse_text and write_compact_sorted (goal: under "
                "1.5)\n",
                ours / base);
        }
    });
}
