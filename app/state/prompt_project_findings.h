// Where a finding of the evaluation leads on the prompt-project screen (the
// module, the anchor, the sections to open) and how the report is shown
// (score and severity colours, the chips of the score card, the findings of
// one module page).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/wire_enum.h"
#include "model/prompt_project.h"

namespace vx::app {

// The module that holds the finding's place, given the working document.
QString _findingModule(const Finding& finding, const Json& document);
// The anchor name inside `module` (the finding's module).
QString _findingAnchor(const Finding& finding, const QString& module, const Json& document);
// The expandable section that must open for the anchor ("identity-scope",
// "identity-goals", "architecture-technical", "node-links-<id>"), or "".
QString _sectionForAnchor(const QString& anchor);
// The records of the module whose anchor is "record-" + id or whose id occurs
// as "-" + id + "-" in the anchor: the cards to open.
QStringList _recordsToOpen(const QString& module, const QString& anchor, const Json& document);
// The record lists of a module: data_model entities, architecture decisions,
// testing cases, build tasks, else the root list named like the module.
QList<const Json*> _moduleRecords(const QString& module, const Json& document);

// Score colour: 70 or more green, 40 to 69 amber, under 40 red ("#RRGGBB").
QString scoreColor(qint64 score);
QString severityColor(FindingSeverity severity);

struct SeverityChip {
    FindingSeverity severity;
    qint64 count = 0;
};
// One chip per severity but optional whose count in the report's counts is
// above 0, in severity order.
QList<SeverityChip> severityChips(const EvaluationReport& report);

// The findings listed on a module page: those of the module's area, and on
// the requirements page also those of "trazabilidad"; report order.
QList<Finding> findingsOfModule(const EvaluationReport& report, const QString& module);

}  // namespace vx::app
