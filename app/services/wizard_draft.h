// What the new-project wizard hands to the project it creates: the prompt
// project's document with the plan's parts added as contexts and, for the
// parts the user edited, open tasks to reconcile them. Beside it, the
// wizard's AI requests as data (their bounded context, texts, token limits)
// and the readers of their replies; sending them is the wizard state's job.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "common/wire_enum.h"
#include "l10n/app_localizations.h"
#include "services/megaprompt.h"
#include "services/room_engine.h"

namespace vx::app {

// A new document; `document` is not changed. Every part but the general
// instructions goes in when edited or when it is logic, resources, team or
// decisions; the instructions' notes become the general instructions.
Json wizardHandoffDocument(const Json& document, const MegaPrompt& mega, const QSet<QString>& editedPartIds);

// A new document whose data model also holds the entities the user accepted,
// in their order: a name with an id of its own and no fields (the wizard knows
// none). A name the data model already holds is left as it is; `document` is
// not changed.
Json wizardWithEntities(const Json& document, const QStringList& entities);

// Everything the wizard knows, as the text every AI request of the wizard
// carries: one line per section of the `sections` object, "key: compact JSON",
// in the object's order. Each section gets an equal share of `budget` UTF-16
// code units so that a huge design cannot push the answers and parts out; a
// line longer than its share is cut (never inside a surrogate pair) and
// marked, or left out when the share cannot even hold the mark. Below 128
// code units, or with no sections, the text is empty.
QString wizardBoundedContext(const Json& sections, int budget = 32000);

// The phase guide's system text, answering in Spanish for "es", else English.
QString wizardGuideSystem(const QString& languageCode);

// The context budgets of the phase guide: its sections, then the question.
constexpr int kWizardGuideBudget = 30000;
constexpr int kWizardQuestionBudget = 2000;

// One AI request of the wizard, as the AI client's `complete` takes it.
struct WizardAiRequest {
    QString system;
    QString user;
    int maxTokens = 0;
    bool json = false;
};

// The clearer intent and description, asked with the intent phase's context.
WizardAiRequest wizardImproveRequest(const QString& context);
// The improvement in a reply, both texts trimmed; FormatError when either
// member is missing or not a text, or the intent is blank.
RoomIntent wizardReadImprovement(const QString& reply);
// How the approval dialog shows an intent and its description.
QString wizardIntentText(const QString& intent, const QString& description);

// The guide's question under the phase's context; a blank question asks for
// the phase's decisions instead.
WizardAiRequest wizardGuideRequest(const QString& context, const QString& languageCode,
                                   const QString& question, const QString& phaseDecisions);

// The screen's semantic content for the pattern, asked with the design context.
WizardAiRequest wizardMockupSpecRequest(const QString& context, const QString& patternLabel);
// The first design's blueprint: the idea (trimmed here), the team's skills and
// the refined requirements, then the design context as data.
WizardAiRequest wizardBlueprintRequest(const QString& context, const QString& intent,
                                       const QStringList& skillNames, const QString& refinedRequirements);
// The blueprint request again, its user text followed by the core's errors
// about the previous answer.
WizardAiRequest wizardBlueprintRepair(const WizardAiRequest& previous, const QStringList& errors);

// What approving a composed design changes in the blueprint: node and
// connection counts, and node names (as text) compared as sets, each list in
// its document's order. A current design that is not a document counts as
// empty.
struct WizardDesignChange {
    qsizetype currentNodes = 0;
    qsizetype proposedNodes = 0;
    qsizetype currentConnections = 0;
    qsizetype proposedConnections = 0;
    QStringList added;
    QStringList removed;

    QString countsText(const AppLocalizations& l10n) const;
};
WizardDesignChange wizardDesignChange(const Json& current, const Json& proposed);

// The rewrite of the plan's general instructions from the delivery context.
WizardAiRequest wizardWeaveRequest(const QString& context, const QString& languageCode);
// The proposed instructions, trimmed; FormatError when nothing is left.
QString wizardReadWeave(const QString& reply);

}  // namespace vx::app
