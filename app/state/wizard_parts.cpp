#include "state/wizard_parts.h"

namespace vx::app {

void WizardParts::flag(const QString& partId) {
    if (!needsReview.contains(partId)) needsReview.append(partId);
}

MegaPrompt& WizardParts::merge(MegaPrompt& mega) {
    for (MegaPart& part : mega.parts) {
        const auto edit = edits.constFind(part.key);
        const bool edited = edit != edits.constEnd();
        const auto before = generated.constFind(part.key);
        if (edited && before != generated.constEnd() && *before != part.body) flag(part.key);
        generated.insert(part.key, part.body);
        if (edited) {
            part.body = edit->body;
            part.origin = edit->origin;
        }
    }
    return mega;
}

void WizardParts::edit(MegaPart& part, const QString& body, const QString& origin) {
    part.body = body;
    part.origin = origin;
    edits.insert(part.key, Edit{body, origin});
}

void WizardParts::acknowledge(const QString& partId) {
    needsReview.removeAll(partId);
}

void WizardParts::invalidateDecisions() {
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it)
        flag(it.key());
}

int WizardPhaseGuide::begin() {
    loading = true;
    error.reset();
    guidance.reset();
    stale = false;
    return ++epoch;
}

void WizardPhaseGuide::invalidate() {
    if (loading || stale || guidance) stale = true;
    guidance.reset();
    error.reset();
    loading = false;
    ++epoch;
}

}  // namespace vx::app
