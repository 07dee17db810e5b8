/*
 * Turns evaluation findings into places on the prompt-project screen and into the colours and
 * counts shown for them. A finding is first mapped to a module, then, with that module, to an
 * anchor string; the anchor in turn decides which section and which records must be open for the
 * place to be visible. Anchors are plain strings built here and taken apart again by prefix or by
 * the id between dashes, so their formats must change together. The functions keep no state
 * between calls and read the document without changing it.
 */
#include "state/prompt_project_findings.h"

#include <QHash>

#include "common/json_reader.h"
#include "state/prompt_project_modules.h"

namespace vx::app {
namespace {

using read::mapsOf;
using read::textOf;

// Only text ids can match; a record whose id is a number or absent is passed over.
bool hasId(const QList<const Json*>& records, const QString& id) {
    for (const Json* record : records)
        if (read::member(*record, "id").is_string() && textOf(read::member(*record, "id")) == id) return true;
    return false;
}

// The first record whose id, code or name equals the target.
const Json* recordNamed(const QList<const Json*>& records, const QString& target) {
    // Record order outranks key order: if the first record has the name "Login" and the second the
    // id "Login", the target "Login" finds the first.
    for (const Json* record : records) {
        for (const char* key : {"id", "code", "name"}) {
            const Json& value = read::member(*record, key);
            if (value.is_string() && textOf(value) == target) return record;
        }
    }
    return nullptr;
}

}  // namespace

// Four modules keep their records under a key other than their own name or inside a nested object;
// for the rest the module name is the key. The result holds pointers, so the document must outlive
// it.
QList<const Json*> _moduleRecords(const QString& module, const Json& document) {
    if (module == QLatin1String("data_model"))
        return mapsOf(read::member(document, "data_model"), "entities");
    if (module == QLatin1String("architecture")) return mapsOf(document, "decisions");
    if (module == QLatin1String("testing")) return mapsOf(read::member(document, "testing"), "cases");
    if (module == QLatin1String("build")) return mapsOf(document, "tasks");
    // The temporary std::string lives until the end of the full expression, so the pointer from
    // c_str() stays valid during the call.
    return mapsOf(document, module.toStdString().c_str());
}

QString _findingModule(const Finding& finding, const Json& document) {
    if (finding.area == QLatin1String("trazabilidad")) {
        // Traceability findings carry only a target id, so its owner is searched for: processes
        // first, then the nodes of each diagram. An id found in neither goes to the requirements.
        if (hasId(mapsOf(document, "processes"), finding.target)) return QStringLiteral("processes");
        for (const Json* diagram : mapsOf(document, "diagrams"))
            if (hasId(mapsOf(*diagram, "nodes"), finding.target)) return QStringLiteral("diagrams");
        return QStringLiteral("requirements");
    }
    // Coherence findings span several modules, so the code decides; a code not listed here goes to
    // the architecture.
    if (finding.area == QLatin1String("coherencia")) {
        if (finding.code == QLatin1String("consistency.pseudocode_unknown_store") ||
            finding.code == QLatin1String("consistency.flow_without_process"))
            return QStringLiteral("processes");
        if (finding.code == QLatin1String("consistency.mockups_outnumber_requirements") ||
            finding.code == QLatin1String("consistency.auth_without_rules"))
            return QStringLiteral("requirements");
        return QStringLiteral("architecture");
    }
    // For the other areas the first module on the route with the finding's area wins. The review
    // and megaprompt steps are skipped, and an area without a module falls to the notes.
    for (const QString& module : _route()) {
        if (module == QLatin1String("review") || module == QLatin1String("megaprompt")) continue;
        if (_areaOf(module) == finding.area) return module;
    }
    return QStringLiteral("notes");
}

// Goes from the specific to the general: field anchors from the code, the fixed table, the record
// named by the target, then the first open record, and at last the start of the module. An earlier
// match hides the later ones, so the order matters.
QString _findingAnchor(const Finding& finding, const QString& module, const Json& document) {
    const QStringList parts = finding.code.split(QLatin1Char('.'));
    // value() gives an empty string past the end of the list, so a code without a dot is harmless
    // here.
    const QString first = parts.value(0);
    const QString second = parts.value(1);
    if (first == QLatin1String("identity")) {
        // The code's middle word is not always the field's name: a code starting
        // "identity.metrics" leads to "identity.success_metrics".
        QString name = second;
        if (name == QLatin1String("outofscope")) name = QStringLiteral("out_of_scope");
        if (name == QLatin1String("metrics")) name = QStringLiteral("success_metrics");
        return QStringLiteral("identity.") + name;
    }
    // Decisions are records, not a single field, so they are left for the table and the record
    // lookup below.
    if (first == QLatin1String("architecture") && second != QLatin1String("decisions"))
        return QStringLiteral("architecture.") + second;
    if (first == QLatin1String("instructions"))
        return QStringLiteral("instructions.") +
               (second == QLatin1String("readorder") ? QStringLiteral("must_read_order") : second);

    // Looked up by the whole code, not by its prefix, and built once on the first call.
    static const QHash<QString, QString> fixed = {
        {QStringLiteral("architecture.decisions.empty"), QStringLiteral("architecture.decisions")},
        {QStringLiteral("testing.cases.empty"), QStringLiteral("testing.cases")},
        {QStringLiteral("testing.coverage.gap"), QStringLiteral("testing.cases")},
        {QStringLiteral("testing.strategy.missing"), QStringLiteral("testing.strategy")},
        {QStringLiteral("testing.dod.missing"), QStringLiteral("testing.definition_of_done")},
        {QStringLiteral("visual.palette.invalid"), QStringLiteral("visual.palette")},
        {QStringLiteral("visual.empty"), QStringLiteral("visual.identity")},
        {QStringLiteral("consistency.entities_without_db"), QStringLiteral("architecture.database")},
        {QStringLiteral("consistency.ux_no_surface"), QStringLiteral("architecture.platform")},
        {QStringLiteral("consistency.visual_no_surface"), QStringLiteral("architecture.platform")},
    };
    if (fixed.contains(finding.code)) return fixed.value(finding.code);
    if (finding.code == QLatin1String("process.pseudocode.empty") ||
        finding.code == QLatin1String("consistency.pseudocode_unknown_store"))
        return QStringLiteral("pseudo-") + finding.target;

    const bool broken = finding.code == QLatin1String("link.broken");
    if (!finding.target.isEmpty()) {
        // In diagrams the target of a broken link is taken as a node's id, so it must not reach
        // the lookup below, which knows only whole diagrams.
        if (module == QLatin1String("diagrams") && broken)
            return QStringLiteral("node-links-") + finding.target;
        if (const Json* record = recordNamed(_moduleRecords(module, document), finding.target)) {
            // The target may have matched by code or name, yet anchors are built on the id, so the
            // record's own id is read.
            const QString id = textOf(read::member(*record, "id"));
            if (module == QLatin1String("requirements") &&
                (second == QLatin1String("acceptance") || second == QLatin1String("statement") || broken))
                return QStringLiteral("requirement-%1-%2").arg(id, broken ? QStringLiteral("links") : second);
            if (module == QLatin1String("processes"))
                return QStringLiteral("process-%1-%2")
                    .arg(id, broken ? QStringLiteral("links") : QStringLiteral("errors"));
            if (module == QLatin1String("data_model")) return QStringLiteral("entity-%1-fields").arg(id);
            if (module == QLatin1String("diagrams") && finding.code == QLatin1String("diagram.edge.dangling"))
                return QStringLiteral("diagram-%1-edges").arg(id);
            return QStringLiteral("record-") + id;
        }
    }
    // Reached when the target is empty or names no record of the module. The first requirement
    // neither approved nor rejected is chosen; if there is none, the module's start is used.
    if (finding.code == QLatin1String("requirements.unapproved")) {
        for (const Json* requirement : mapsOf(document, "requirements")) {
            const QString status = textOf(read::member(*requirement, "status"));
            if (status != QLatin1String("approved") && status != QLatin1String("rejected"))
                return QStringLiteral("record-") + textOf(read::member(*requirement, "id"));
        }
    }
    if (finding.code == QLatin1String("notes.open")) {
        for (const Json* note : mapsOf(document, "notes"))
            if (textOf(read::member(*note, "status")) != QLatin1String("resolved"))
                return QStringLiteral("record-") + textOf(read::member(*note, "id"));
    }
    return QStringLiteral("module-start");
}

// Names the section that holds the anchor. An empty result means the anchor belongs to no section
// listed here; a node's links are a section of their own, so that anchor returns unchanged.
QString _sectionForAnchor(const QString& anchor) {
    if (anchor == QLatin1String("identity.users") || anchor == QLatin1String("identity.scope") ||
        anchor == QLatin1String("identity.out_of_scope"))
        return QStringLiteral("identity-scope");
    if (anchor == QLatin1String("identity.vision") || anchor == QLatin1String("identity.success_metrics"))
        return QStringLiteral("identity-goals");
    if (anchor.startsWith(QLatin1String("architecture."))) return QStringLiteral("architecture-technical");
    if (anchor.startsWith(QLatin1String("node-links-"))) return anchor;
    return QString();
}

QStringList _recordsToOpen(const QString& module, const QString& anchor, const Json& document) {
    QStringList ids;
    for (const Json* record : _moduleRecords(module, document)) {
        const Json& id = read::member(*record, "id");
        if (id.is_null()) continue;
        const QString x = textOf(id);
        // The id must be the whole rest of a "record-" anchor or stand between two dashes.
        // "entity-E1-fields" therefore opens E1, and "record-E10" does not.
        if (anchor == QStringLiteral("record-") + x ||
            anchor.contains(QLatin1Char('-') + x + QLatin1Char('-')))
            ids.append(x);
    }
    return ids;
}

// The lower bounds are inclusive: 70 is green, 69 and 40 are amber, 39 is red.
QString scoreColor(qint64 score) {
    if (score >= 70) return QStringLiteral("#4ADE80");
    if (score >= 40) return QStringLiteral("#F5B84C");
    return QStringLiteral("#EF5350");
}

QString severityColor(FindingSeverity severity) {
    switch (severity) {
    case FindingSeverity::critical:
        return QStringLiteral("#EF5350");
    case FindingSeverity::inconsistency:
        return QStringLiteral("#FB923C");
    case FindingSeverity::missing:
        return QStringLiteral("#F5B84C");
    case FindingSeverity::warning:
        return QStringLiteral("#3E7CA6");
    case FindingSeverity::recommendation:
        return QStringLiteral("#60A5FA");
    // Optional findings share the grey below the switch, which also serves a value outside the
    // enumeration.
    case FindingSeverity::optional:
        break;
    }
    return QStringLiteral("#6B7280");
}

// Chips follow the fixed order of this list, and severities with no findings are left out: 2
// critical and 3 warnings give two chips, critical first. Optional findings get no chip.
QList<SeverityChip> severityChips(const EvaluationReport& report) {
    QList<SeverityChip> chips;
    for (FindingSeverity severity :
         {FindingSeverity::critical, FindingSeverity::inconsistency, FindingSeverity::missing,
          FindingSeverity::warning, FindingSeverity::recommendation}) {
        const qint64 count = report.count(severity);
        if (count > 0) chips.append({severity, count});
    }
    return chips;
}

QList<Finding> findingsOfModule(const EvaluationReport& report, const QString& module) {
    const QString area = _areaOf(module);
    QList<Finding> out;
    for (const Finding& finding : report.findings) {
        // The requirements module also takes every traceability finding, even one that
        // _findingModule would send to processes or diagrams. The report's order is kept.
        if (finding.area == area ||
            (module == QLatin1String("requirements") && finding.area == QLatin1String("trazabilidad")))
            out.append(finding);
    }
    return out;
}

}  // namespace vx::app
