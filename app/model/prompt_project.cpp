/*
 * Reads prompt projects, their evaluations, proposals, critiques and exported files from JSON into
 * plain values. The types are filled by their fromJson methods and share no state but the one
 * empty report. EvaluationReport does the most work: it filters the counts, loads the findings and
 * sorts them by severity. The members of most types have fallbacks, so a sparse reply still loads.
 */
#include "model/prompt_project.h"

#include <algorithm>

#include "common/json_reader.h"

namespace vx::app {

PromptProject PromptProject::fromJson(const Json& json) {
    read::requireObject(json, "el prompt project");
    PromptProject p;
    p.id = read::textOrEmpty(json, "id");
    p.projectId = read::textOrEmpty(json, "project_id");
    p.name = read::textOrEmpty(json, "name");
    p.revision = read::numberOr(json, "revision", 0);
    read::numberOrNone(json, "schema_version");
    read::numberOrNone(json, "updated_at");
    // Keeps the whole object, so members not read above are not lost. The document has its own
    // copy of id, name and revision, and changing the fields does not change it.
    p.document = json;
    return p;
}

PromptProjectSummary PromptProjectSummary::fromJson(const Json& json) {
    read::requireObject(json, "el resumen del prompt project");
    PromptProjectSummary s;
    s.id = read::textOrEmpty(json, "id");
    s.projectId = read::textOrEmpty(json, "project_id");
    s.name = read::textOrEmpty(json, "name");
    s.revision = read::numberOr(json, "revision", 0);
    read::numberOrNone(json, "updated_at");
    return s;
}

// Does not check for an object itself, as the list reader in EvaluationReport passes on only the
// objects; Finding relies on the same.
AreaScore AreaScore::fromJson(const Json& json) {
    AreaScore a;
    a.area = read::textOrEmpty(json, "area");
    a.score = read::numberOr(json, "score", 0);
    read::textOrNone(json, "note");
    return a;
}

Finding Finding::fromJson(const Json& json) {
    Finding f;
    f.code = read::textOrEmpty(json, "code");
    f.area = read::textOrEmpty(json, "area");
    // A missing severity goes through fromWire as an empty text, so the enum's own mapping decides
    // what it becomes.
    f.severity = fromWire<FindingSeverity>(read::textOrNone(json, "severity").value_or(QString()));
    f.message = read::textOrEmpty(json, "message");
    f.suggestion = read::textOrEmpty(json, "suggestion");
    f.target = read::textOrEmpty(json, "target");
    return f;
}

EvaluationReport EvaluationReport::fromJson(const Json& json) {
    read::requireObject(json, "la evaluación");
    EvaluationReport r;
    const Json* counts = read::find(json, "counts");
    // Anything but an object leaves the counts empty, and a member that is not a number is
    // skipped: {"a": 2, "b": "x"} keeps only a.
    if (counts && counts->is_object()) {
        for (auto it = counts->begin(); it != counts->end(); ++it) {
            if (it.value().is_number())
                r.counts.insert(toQString(it.key()), read::truncatedInteger(it.value(), it.key()));
        }
    }
    // Must be loaded before the sort below. Severities compare by their place in the enum, so
    // reordering the enumerators changes the order of the findings.
    r.findings =
        read::objectList<Finding>(json, "findings", read::ListRule::filteredObjects, Finding::fromJson);
    // Stable, so findings of one severity keep the core's order.
    std::stable_sort(r.findings.begin(), r.findings.end(),
                     [](const Finding& a, const Finding& b) { return int(a.severity) < int(b.severity); });
    r.score = read::numberOr(json, "score", 0);
    r.areas =
        read::objectList<AreaScore>(json, "areas", read::ListRule::filteredObjects, AreaScore::fromJson);
    r.summary = read::textOrEmpty(json, "summary");
    return r;
}

// Looks up the counts that came with the report under the severity's wire text and does not count
// the findings. A severity without an entry gives 0.
qint64 EvaluationReport::count(FindingSeverity severity) const {
    return counts.value(wireValue(severity), 0);
}

const EvaluationReport& EvaluationReport::empty() {
    // Created on the first call and kept until the program ends, so the reference stays valid for
    // callers that hold on to it.
    static const EvaluationReport report;
    return report;
}

ProposalChange ProposalChange::fromJson(const Json& json) {
    // Filled by position: area, target, before, after. All are text, so a swapped pair would
    // compile unnoticed.
    return ProposalChange{read::textOrEmpty(json, "area"), read::textOrEmpty(json, "target"),
                          read::textOrEmpty(json, "before"), read::textOrEmpty(json, "after")};
}

ProposalPreview ProposalPreview::fromJson(const Json& json) {
    read::requireObject(json, "la vista previa de la propuesta");
    ProposalPreview p;
    p.valid = read::exactlyTrue(json, "valid");
    p.changes = read::objectList<ProposalChange>(json, "changes", read::ListRule::filteredObjects,
                                                 ProposalChange::fromJson);
    // Here the findings are plain texts, not Finding values as in an evaluation.
    p.findings = read::filteredTextList(json, "findings");
    return p;
}

ExportFile ExportFile::fromJson(const Json& json) {
    return ExportFile{read::textOrEmpty(json, "path"), read::textOrEmpty(json, "content")};
}

Critique Critique::fromJson(const Json& json) {
    read::requireObject(json, "la crítica");
    Critique c;
    // Stays free text with "warning" as fallback, unlike the severity of a Finding, which is an
    // enum.
    c.severity = read::textOr(json, "severity", QStringLiteral("warning"));
    c.problem = read::textOrEmpty(json, "problem");
    c.why = read::textOrEmpty(json, "why");
    c.suggestion = read::textOrEmpty(json, "suggestion");
    read::textOrNone(json, "area");
    return c;
}

}  // namespace vx::app
