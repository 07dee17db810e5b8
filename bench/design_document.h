// A generated design document at `scale` times the size the design benchmarks
// use: per unit 200 requirements with their test cases, 40 processes with
// pseudocode, 30 entities, 10 diagrams, 10 components and 60 build tasks, whose
// links, shared files and dependencies make the link check, the file-conflict
// pairs, the coverage step and the impact walk do real work. Each unit's
// tasks share a README of their own, so the findings grow with the document
// and not with its square. Written for either JSON type (the core's sorted one
// or the app's ordered one).
#pragma once

#include <string>

namespace vx::bench {

// Zero-padded to five digits: the codes sort as the numbers do at every scale.
inline std::string padded(int i) {
    std::string digits = std::to_string(i);
    return std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}

template <class Json>
Json make_design_document(int scale) {
    const auto num = padded;
    const int entities = 30 * scale;
    const int processes = 40 * scale;
    const int requirements = 200 * scale;
    const int diagrams = 10 * scale;
    const int tasks = 60 * scale;
    Json document = {
        {"name", "Tienda"},
        {"identity", {{"name", "Tienda"}, {"problem", "p"}, {"users", {"u"}}, {"scope", {"s"}}}},
        {"architecture",
         {{"platform", "web"}, {"language", "TypeScript"}, {"database", "PostgreSQL"}, {"auth", "JWT"}}}};
    for (int i = 0; i < entities; ++i) {
        Json fields = {{{"name", "id"}, {"data_type", "entero"}, {"key", "primary"}}};
        if (i > 0)
            fields.push_back(
                {{"name", "padre_id"}, {"key", "foreign"}, {"references", "E" + num(i - 1) + ".id"}});
        document["data_model"]["entities"].push_back(
            {{"id", "e-" + num(i)}, {"name", "E" + num(i)}, {"fields", fields}});
    }
    for (int i = 0; i < processes; ++i) {
        const std::string input = "E" + num(i % entities);
        const std::string output = "E" + num((i + 7) % entities);
        document["processes"].push_back(
            {{"id", "p-" + num(i)},
             {"name", "Proceso " + num(i)},
             {"inputs", {input}},
             {"outputs", {output}},
             {"pseudocode",
              {{"statements",
                {{{"op", "consultar"}, {"target", input}, {"query", "todo"}},
                 {{"op", "si"},
                  {"condition", "ok"},
                  {"then_body", {{{"op", "guardar"}, {"target", output}}}},
                  {"else_body", {{{"op", "guardar"}, {"target", "archivo"}}}}}}}}},
             {"errors", {"fallo"}},
             {"links",
              {"requirement:FR-" + num(i * 5), "entity:" + input, "diagram:g-" + num(i % diagrams)}}});
    }
    for (int i = 0; i < requirements; ++i) {
        const std::string component = "c-" + num(i % diagrams);
        document["requirements"].push_back(
            {{"id", "r-" + num(i)},
             {"code", "FR-" + num(i)},
             {"kind", i % 7 == 0 ? "permission" : "functional"},
             {"title", "Requerimiento " + num(i)},
             {"statement", "El sistema hace " + num(i)},
             {"status", "approved"},
             {"acceptance", {"ok"}},
             {"links",
              {"entity:E" + num(i % entities), "process:p-" + num(i % processes), "task:t-" + num(i % tasks),
               "component:" + component, "api:" + component + "/a-1"}}});
        document["testing"]["cases"].push_back(
            {{"id", "tc-" + num(i)}, {"requirement", "FR-" + num(i)}, {"title", "Caso " + num(i)}});
    }
    for (int i = 0; i < diagrams; ++i) {
        Json diagram = {{"id", "g-" + num(i)}, {"kind", "architecture"}, {"title", "Diagrama " + num(i)}};
        for (int n = 0; n < 10; ++n) {
            diagram["nodes"].push_back({{"id", "n" + num(n)},
                                        {"label", "Nodo"},
                                        {"x", 40.0 + n},
                                        {"y", 120.0},
                                        {"links", {"process:p-" + num((i * 4 + n) % processes)}}});
            if (n > 0)
                diagram["edges"].push_back(
                    {{"id", "x" + num(n)}, {"from", "n" + num(n - 1)}, {"to", "n" + num(n)}});
        }
        document["diagrams"].push_back(diagram);
        document["components"].push_back({{"id", "c-" + num(i)},
                                          {"name", "Componente " + num(i)},
                                          {"apis",
                                           {{{"id", "a-1"},
                                             {"method", "GET"},
                                             {"path", "/r" + num(i)},
                                             {"links", {"entity:E" + num(i)}}}}}});
    }
    for (int i = 0; i < tasks; ++i) {
        Json task = {
            {"id", "t-" + num(i)},
            {"title", "Tarea " + num(i)},
            {"requirements", {"FR-" + num(i * 3), "FR-" + num(i * 3 + 1), "r-" + num(i * 3 + 2)}},
            {"tests", {"tc-" + num(i * 3)}},
            {"files", {"src/modulo-" + num(i % (12 * scale)) + ".ts", "README-" + num(i / 60) + ".md"}},
            {"acceptance", {"ok"}},
            {"status", "planned"},
            {"links", {"component:c-" + num(i % diagrams)}}};
        // Chains of five, so many pairs share a file with and without an order.
        if (i % 5 != 0) task["depends_on"] = {"t-" + num(i - 1)};
        document["tasks"].push_back(task);
    }
    document["instructions"] = {{"workflow", {"leer"}}, {"forbidden", {"nada"}}};
    return document;
}

}  // namespace vx::bench
