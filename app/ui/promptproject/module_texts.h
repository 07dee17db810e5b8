// The names the screen shows for its modules, their groups, the evaluation
// areas and the severities, in both languages, and the modules' icons.
#pragma once

#include <QColor>
#include <QString>

#include "l10n/app_localizations.h"
#include "model/prompt_project.h"

namespace vx::app::pp {

// Any key outside the eighteen gets the notes module's label and icon.
Text _moduleLabel(const QString& module);
// "" for overview, review and megaprompt.
QString _moduleHint(const QString& module);
QString _moduleIcon(const QString& module);
Text _stepLabel(int group);
Text _stepHint(int group);
// An area key without a label is shown as it is.
QString _areaLabel(const QString& area);
// The chip text of a severity (optional has no chip).
Text severityText(FindingSeverity severity);

}  // namespace vx::app::pp
