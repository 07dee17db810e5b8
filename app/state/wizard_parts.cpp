/*
 * Lays a user's edits over rebuilt plan parts, parses guidance replies and tracks whether a
 * phase's guidance is still current. merge compares each fresh text with the one stored by the
 * previous merge, so it must see every build before the edits cover it. The guide's epoch moves on
 * both begin and invalidate, which lets a caller recognise an outdated request.
 */
#include "state/wizard_parts.h"

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "services/prompt_project_assistant.h"

namespace vx::app {

namespace {

// A text member that holds something besides blanks, as received.
std::optional<QString> filledText(const Json& object, const char* key) {
    const Json* value = read::find(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    QString text = QString::fromStdString(value->get<std::string>());
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

WizardGuidance WizardGuidance::parse(const QString& reply) {
    const std::optional<Json> object = PromptProjectAssistant::parseProposal(reply);
    const Json* recommendations = object ? read::find(*object, "recommendations") : nullptr;
    const Json* pending = object ? read::find(*object, "pending") : nullptr;
    const std::optional<QString> answer = object ? filledText(*object, "answer") : std::nullopt;
    // Both lists must be present but may be empty; a missing or blank answer fails.
    if (!answer || !recommendations || !recommendations->is_array() || !pending || !pending->is_array())
        throw FormatError(QStringLiteral("Invalid AI guidance / Guía IA no válida"));

    WizardGuidance guidance;
    guidance.answer = *answer;
    for (const Json& item : *recommendations) {
        const std::optional<QString> action = item.is_object() ? filledText(item, "action") : std::nullopt;
        const std::optional<QString> reason = item.is_object() ? filledText(item, "reason") : std::nullopt;
        if (!action || !reason)
            throw FormatError(QStringLiteral("Recommendation needs a reason / Falta la razón"));
        guidance.recommendations.append(Recommendation{*action, *reason});
    }
    for (const Json& item : *pending) {
        // Unlike actions and reasons, a pending item may be blank; it only has to be a string.
        if (!item.is_string())
            throw FormatError(QStringLiteral("Invalid pending decisions / Pendientes no válidos"));
        guidance.pending.append(QString::fromStdString(item.get<std::string>()));
    }
    return guidance;
}

void WizardParts::flag(const QString& partId) {
    if (!needsReview.contains(partId)) needsReview.append(partId);
}

// Example: an edited part was built as "A" and now comes as "B". It is flagged, "B" is stored, and
// the edit replaces the body. If the next build gives "B" again, nothing new is flagged, but the
// earlier flag stays until acknowledge. A part's first merge has no earlier text and flags
// nothing.
MegaPrompt& WizardParts::merge(MegaPrompt& mega) {
    for (MegaPart& part : mega.parts) {
        const auto edit = edits.constFind(part.key);
        const bool edited = edit != edits.constEnd();
        const auto before = generated.constFind(part.key);
        if (edited && before != generated.constEnd() && *before != part.body) flag(part.key);
        // Must come before the edit is applied, or the edit would be stored as the builder's text
        // and the next comparison would be wrong.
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
    // Replaces any earlier edit of the part; generated keeps the builder's text for the next
    // merge.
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
    // Only a guide that was loading, filled or already stale becomes stale; an untouched one stays
    // unmarked. The test has to precede the resets below, which erase what it reads.
    if (loading || stale || guidance) stale = true;
    guidance.reset();
    error.reset();
    loading = false;
    ++epoch;
}

}  // namespace vx::app
