/*
 * Turns a document into a scored report. The rules run first and give the findings and the number
 * of covered processes; that number feeds the fifteen area scores, whose sum is combined with the
 * counts per severity into the overall score. The summary is written from the counts and the
 * score, and last the findings are put in rank order and moved into the report. The functions keep
 * no state between calls, and the document is only read.
 */
#include "domain/promptproject/promptproject_evaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "domain/common/flat_set.h"
#include "domain/common/list_routines.h"
#include "domain/common/text.h"
#include "domain/promptproject/promptproject_rules.h"
#include "domain/promptproject/promptproject_text.h"

namespace vx {
namespace {

using Severity = FindingSeverity;

std::string decimal(std::uint64_t count) {
    return std::to_string(count);
}

// Turns a condition into 1 or 0, so that the formulas below can add conditions up and multiply
// them by a weight.
double count_if_any(bool condition) {
    return condition ? 1.0 : 0.0;
}

std::int32_t round_half_away(double value) {
    return static_cast<std::int32_t>(std::round(value));
}

// Drops the fraction, so a ratio score reaches 100 only when it is complete: 99.9 gives 99.
std::int32_t truncated(double value) {
    return static_cast<std::int32_t>(std::trunc(value));
}

// Gives the areas in a fixed order, each from 0 to 100 as overall_score expects. The counts are
// gathered first, mostly as double so that the ratios below are not integer divisions. An area
// whose list is empty scores 0 before any division by its size, except the build area, which has a
// formula of its own.
std::vector<AreaScore> area_scores(const PromptProject& doc, std::size_t covered) {
    const auto& reqs = doc.requirements;
    const double R = static_cast<double>(reqs.size());
    const double A = static_cast<double>(
        std::count_if(reqs.begin(), reqs.end(), [](const Requirement& r) { return !r.acceptance.empty(); }));
    // With no requirements none_of is true and C is 1, but the requirements score tests R first
    // and stays 0.
    const double C = count_if_any(
        std::none_of(reqs.begin(), reqs.end(), [](const Requirement& r) { return is_blank_text(r.code); }));
    const std::size_t K = doc.contexts.size();
    const double Q = count_if_any(std::any_of(doc.contexts.begin(), doc.contexts.end(),
                                              [](const ContextDoc& c) { return !is_blank_text(c.summary); }));
    const auto& entities = doc.data_model.entities;
    const double E = static_cast<double>(entities.size());
    const double P = static_cast<double>(count_primary_entries(entities));
    const double N = static_cast<double>(doc.processes.size());
    const double S =
        static_cast<double>(std::count_if(doc.processes.begin(), doc.processes.end(),
                                          [](const Process& p) { return !p.pseudocode.statements.empty(); }));
    const double D = static_cast<double>(doc.diagrams.size());
    const double G = static_cast<double>(std::count_if(doc.diagrams.begin(), doc.diagrams.end(),
                                                       [](const Diagram& d) { return !d.nodes.empty(); }));
    const std::size_t M = doc.mockups.size();
    const std::size_t Sk = doc.skills.size();
    const std::size_t Dl = doc.deliverables.size();
    const std::size_t T = doc.testing.cases.size();
    // Holds views into the document's own strings, and counts a requirement once however many
    // cases name it.
    FlatSet<std::string_view> verified(doc.testing.cases.size());
    for (const TestCase& test : doc.testing.cases)
        if (!test.requirement.empty()) verified.insert(test.requirement);
    const double V = static_cast<double>(verified.size());
    // Links of requirements and of processes are added together; a link stored twice counts twice.
    std::size_t L = 0;
    for (const Requirement& r : reqs)
        L += r.links.size();
    for (const Process& p : doc.processes)
        L += p.links.size();
    const double Tk = static_cast<double>(doc.tasks.size());
    const double Acc = static_cast<double>(std::count_if(
        doc.tasks.begin(), doc.tasks.end(), [](const BuildTask& t) { return !t.acceptance.empty(); }));
    const double Cov = doc.tasks.empty() ? 0.0 : static_cast<double>(covered);

    // Gives 1 when the text is not blank, the opposite of what its name says.
    const auto blank = [](const std::string& text) { return count_if_any(!is_blank_text(text)); };
    const auto entries = [](const auto& list) { return count_if_any(!list.empty()); };
    // The first item earns base plus one step and the result stops at 100: with base 60 and step
    // 20, one item gives 80, and two or more give 100. No items give 0, not the base.
    const auto capped = [](double base, double step, std::size_t count) {
        return count == 0
                   ? 0
                   : static_cast<std::int32_t>(std::min(base + step * static_cast<double>(count), 100.0));
    };

    std::vector<AreaScore> areas;
    areas.reserve(15);
    const auto add = [&](std::string_view area, std::int32_t score, std::string note) {
        areas.push_back(AreaScore{std::string(area), score, std::move(note)});
    };

    const Identity& identity = doc.identity;
    add("identidad",
        round_half_away(20 * (blank(identity.problem) + blank(identity.vision) + entries(identity.users) +
                              entries(identity.scope) + entries(identity.success_metrics))),
        "problema, visión, usuarios, alcance e indicadores");
    // The note's percentage is computed apart from the score and rounded, where the score is
    // truncated. With two of three requirements having criteria and no code blank, the note says
    // 67% and the score is 40 + 26.67 + 20, cut to 86. Under the default rounding mode nearbyint
    // takes halves to the even number, so one of eight, 12.5%, shows as 12.
    const double accepted_share = R == 0 ? 0 : 100 * A / R;
    add("requerimientos", R == 0 ? 0 : truncated(40 + 40 * A / R + 20 * C),
        fill_template(
            "{} requerimientos, {}% con criterios de aceptación",
            {decimal(reqs.size()), std::to_string(static_cast<long long>(std::nearbyint(accepted_share)))}));
    add("contextos", round_half_away(50 * (count_if_any(K > 0) + Q)),
        fill_template("{} contexto(s) documentado(s)", {decimal(K)}));
    const Architecture& arch = doc.architecture;
    add("arquitectura",
        round_half_away(20 * (blank(arch.platform) + blank(arch.language) + blank(arch.style) +
                              blank(arch.database) + entries(doc.decisions))),
        "plataforma, lenguaje, estilo, datos y decisiones");
    add("datos", E == 0 ? 0 : truncated(50 + 50 * P / E),
        fill_template("{} entidad(es)", {decimal(entities.size())}));
    add("procesos", N == 0 ? 0 : truncated(60 + 40 * S / N),
        fill_template("{} proceso(s)", {decimal(doc.processes.size())}));
    add("diagramas", D == 0 ? 0 : truncated(60 + 40 * G / D),
        fill_template("{} diagrama(s)", {decimal(doc.diagrams.size())}));
    const VisualDesign& visual = doc.visual;
    add("diseno",
        round_half_away(25 * (entries(visual.palette) + blank(visual.style) + entries(visual.components) +
                              entries(visual.typography))),
        "paleta, estilo, componentes y tipografía");
    add("mockups", capped(60, 20, M), fill_template("{} mockup(s) vinculado(s)", {decimal(M)}));
    add("skills", capped(60, 20, Sk), fill_template("{} skill(s)", {decimal(Sk)}));
    // V counts the distinct names the cases give and does not check that such requirements exist,
    // so it can exceed R; min keeps the share at 1. With three of four covered and a strategy, the
    // score is 45 + 30 + 15 = 90. Without requirements the base is 85.
    const double testing_base = R == 0 ? 85 : 45 + 40 * std::min(V / R, 1.0);
    add("testing", T == 0 ? 0 : truncated(testing_base + 15 * count_if_any(!doc.testing.strategy.empty())),
        fill_template("{} caso(s), {} requerimiento(s) cubierto(s)", {decimal(T), decimal(verified.size())}));
    add("entregables", capped(50, 25, Dl), fill_template("{} entregable(s)", {decimal(Dl)}));
    const AgentInstructions& instructions = doc.instructions;
    add("instrucciones",
        round_half_away(25 * (entries(instructions.must_read_order) + entries(instructions.workflow) +
                              entries(instructions.forbidden) + entries(instructions.verification))),
        "orden de lectura, flujo, prohibiciones y verificación");
    // One link gives 46, and each further link adds 6 up to the tenth, which reaches 100.
    // Requirements without a single link still give 20.
    add("trazabilidad",
        R == 0   ? 0
        : L == 0 ? 20
                 : static_cast<std::int32_t>(40 + 6 * std::min<std::size_t>(L, 10)),
        fill_template("{} vínculo(s) entre artefactos", {decimal(L)}));
    // Without tasks the area scores how ready the plan is, in quarters. S == N also holds when
    // there are no processes, so an empty document gets 25 here.
    if (Tk == 0) {
        add("construccion",
            round_half_away(25 * (count_if_any(S == N) + count_if_any(N > 0) + entries(doc.deliverables) +
                                  entries(doc.testing.definition_of_done))),
            "sin tareas explícitas: preparación del plano para construir");
    } else {
        // With three of four processes covered and one of two tasks having criteria, the score is
        // 40 + 30 + 10 = 80. A document with tasks but no processes starts from 80, which also
        // avoids dividing by zero.
        const double base = N == 0 ? 80 : 40 + 40 * std::min(Cov / N, 1.0);
        add("construccion", truncated(base + 20 * Acc / Tk),
            fill_template("{} tarea(s), {} de {} proceso(s) cubierto(s)",
                          {decimal(doc.tasks.size()), decimal(static_cast<std::size_t>(Cov)),
                           decimal(doc.processes.size())}));
    }
    return areas;
}

// Returns a reference into the caller's counts, so that the caller can increment the right counter
// directly.
std::uint64_t& count_of(SeverityCounts& counts, Severity severity) {
    switch (severity) {
    case Severity::Critical:
        return counts.critical;
    case Severity::Inconsistency:
        return counts.inconsistency;
    case Severity::Missing:
        return counts.missing;
    case Severity::Warning:
        return counts.warning;
    case Severity::Recommendation:
        return counts.recommendation;
    case Severity::Optional:
        break;
    }
    return counts.optional;
}

// The findings put in rank order, each rank in the order the rules gave them:
// with six ranks one pass finds every finding's place, and the findings are
// swapped along the cycles into them, so a report of many findings is moved
// where it stands instead of into a second list.
void put_in_rank_order(std::vector<Finding>& findings) {
    // Relies on Optional being the last severity: a higher value would index past the end of next.
    constexpr std::size_t kRanks = static_cast<std::size_t>(Severity::Optional) + 1;
    std::array<std::size_t, kRanks + 1> next{};
    for (const Finding& finding : findings)
        ++next[static_cast<std::size_t>(finding.severity) + 1];
    // Counts were stored one slot up, so after this sum next[r] is the number of findings ranked
    // before r, which is the first place of rank r. For ranks 2, 0, 2, 1 the sums start 0, 1, 2, 4
    // and the places become 2, 0, 3, 1.
    for (std::size_t rank = 1; rank <= kRanks; ++rank)
        next[rank] += next[rank - 1];
    // place[i]: where the finding now at i belongs.
    std::vector<std::size_t> place(findings.size());
    // Going through in the given order and stepping the slot each time is what keeps findings of
    // equal rank in rule order.
    for (std::size_t i = 0; i < findings.size(); ++i)
        place[i] = next[static_cast<std::size_t>(findings[i].severity)]++;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        while (place[i] != i) {
            // Copied before the swaps, because place[i] changes in the second one. Each swap
            // brings one finding to its final place, so the loop ends after fewer swaps than there
            // are findings.
            const std::size_t to = place[i];
            std::swap(findings[i], findings[to]);
            std::swap(place[i], place[to]);
        }
    }
}

}  // namespace

std::int32_t overall_score(double area_sum, const SeverityCounts& counts) {
    // Warnings, recommendations and optional findings cost nothing. An area sum of 1200 with one
    // critical and one missing finding gives 80 - 0.35 x 52 = 61.8, rounded to 62.
    const double penalty = 40.0 * static_cast<double>(counts.critical) +
                           25.0 * static_cast<double>(counts.inconsistency) +
                           12.0 * static_cast<double>(counts.missing);
    // Clamped before the conversion, so no number of findings can overflow it.
    return static_cast<std::int32_t>(std::clamp(std::round(area_sum / 15 - 0.35 * penalty), 0.0, 100.0));
}

EvaluationReport evaluate_prompt_project(const PromptProject& document, bool check_read_order,
                                         PackagePathsFn package_paths) {
    // Must come before the area scores, which need covered_processes from it.
    RuleFindings rules = run_evaluation_rules(document, check_read_order, package_paths);

    EvaluationReport report;
    report.areas = area_scores(document, rules.covered_processes);
    double area_sum = 0;
    for (const AreaScore& area : report.areas)
        area_sum += area.score;

    for (const Finding& finding : rules.findings)
        ++count_of(report.counts, finding.severity);
    report.score = overall_score(area_sum, report.counts);

    const SeverityCounts& counts = report.counts;
    if (rules.findings.empty()) {
        report.summary = "Sin hallazgos: el diseño está completo y coherente.";
    } else {
        // Optional findings are left out of this sentence, though they are counted in the report
        // and keep the summary from saying there are none.
        report.summary = fill_template(
            "{} crítico(s), {} inconsistencia(s), {} faltante(s), {} advertencia(s), {} recomendación(es). "
            "Puntuación {} / 100.",
            {decimal(counts.critical), decimal(counts.inconsistency), decimal(counts.missing),
             decimal(counts.warning), decimal(counts.recommendation), std::to_string(report.score)});
    }

    // Done last: the counts do not depend on the order, and the move on the next line leaves
    // rules.findings unfit for the emptiness test above.
    put_in_rank_order(rules.findings);
    report.findings = std::move(rules.findings);
    return report;
}

}  // namespace vx
