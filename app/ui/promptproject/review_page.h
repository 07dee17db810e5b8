// The review of the draft: the score card with its severity chips, the area
// rows, the finding cards (also shown on the overview, the module pages and
// the megaprompt page) and the review page itself.
#pragma once

#include <QFrame>
#include <functional>
#include <optional>

#include "l10n/localized_text.h"
#include "model/prompt_project.h"

class QVBoxLayout;

namespace vx::app {
class PromptProjectViewState;
}

namespace vx::app::pp {

QFrame* _scoreCard(const EvaluationReport& report, const std::optional<LocalizedText>& status);
QWidget* _areaRow(const AreaScore& area);
QWidget* _sevChip(const QString& text, qint64 count, const QColor& colour);
// Tapping the card or its button follows the finding.
QFrame* _findingCard(PromptProjectViewState& state, const Finding& finding);
// The review page's content, added to the layout.
void _review(PromptProjectViewState& state, QVBoxLayout* layout);
// A collapsed section of finding cards.
QWidget* findingsSection(PromptProjectViewState& state, const QString& key, const QString& title,
                         const QString& subtitle, const QList<Finding>& findings);

}  // namespace vx::app::pp
