// The new-project wizard's edits of its plan parts, kept outside the plan so
// that every rebuild of the plan lays them over the fresh text, and the phase
// guides' bookkeeping.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "l10n/localized_text.h"
#include "services/megaprompt.h"

namespace vx::app {

class WizardParts {
public:
    struct Edit {
        QString body;
        QString origin;
    };

    QMap<QString, Edit> edits;         // part id -> the last accepted edit
    QMap<QString, QString> generated;  // part id -> the builder's text at the last merge
    QStringList needsReview;           // edited parts to check again, each once

    // Lays the edits over a fresh build; flags an edited part whose generated
    // text moved since the previous merge.
    MegaPrompt& merge(MegaPrompt& mega);
    void edit(MegaPart& part, const QString& body, const QString& origin);
    void acknowledge(const QString& partId);
    // Every edited part is flagged.
    void invalidateDecisions();

private:
    void flag(const QString& partId);
};

struct WizardGuidance {
    struct Recommendation {
        QString action;
        QString reason;
    };
    QString answer;
    QList<Recommendation> recommendations;
    QStringList pending;

    // Reads a guide reply, texts as received. A reply of the wrong shape
    // fails as a whole with a FormatError; the item limits asked of the AI are
    // not enforced, so the user sees everything it returned.
    static WizardGuidance parse(const QString& reply);
};

// One phase's AI guide. Nothing asks the AI yet; the epoch and the stale mark
// still move with every reset so the panel's texts follow the rules.
struct WizardPhaseGuide {
    std::optional<WizardGuidance> guidance;
    std::optional<LocalizedText> error;
    bool loading = false;
    bool stale = false;
    int epoch = 0;

    int begin();
    void invalidate();
};

}  // namespace vx::app
