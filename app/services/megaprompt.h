// The design megaprompt that the new-project wizard hands to the building
// agent: eight Markdown parts built from the wizard's answers and the composed
// blueprint, and its rendering as plan.md. Pure; the texts are Spanish.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "model/wizard_snapshot.h"

namespace vx::app {

enum class MegaKind { documental, contexto, visual, logica, recursos, equipo, decisiones, trama };

// What plan.md prints for a kind.
QString megaKindLabel(MegaKind kind);

struct MegaPart {
    QString key;  // stable: the wizard keeps edits by it
    QString title;
    MegaKind kind = MegaKind::documental;
    QString body;    // Markdown; may be replaced after building
    QString origin;  // "manual", "mixto" from the builder; the wizard sets others

    friend bool operator==(const MegaPart&, const MegaPart&) = default;
};

struct MegaPrompt {
    QString title;
    QList<MegaPart> parts;

    // The first part with exactly this key, or null.
    const MegaPart* part(const QString& key) const;
    MegaPart* part(const QString& key);
    // The body of the general instructions (key "trama"), or "".
    QString bodyOf() const;
    // plan.md of the parts as they stand now, dated with the local time.
    QString renderPlanMd() const;
    // The same, dated `at` (local time) instead of now.
    QString renderPlanMd(const QDateTime& at) const;
};

// One blueprint node, already turned into texts by the caller.
struct MegaNodeLine {
    QString id;
    QString kind;
    QString name;
    QString description;  // "" when the node has none
    QString pseudocode;   // rendered with Spanish keywords; "" when none
};

struct MegaConnectionLine {
    QString source;
    QString target;
    QString kind;
    QString label;  // "" when none
};

struct MegaTemplate {
    QString title;
    QString gives;
};

struct MegaSkill {
    QString name;
    QString specialty;
};

struct MegaExpert {
    QString role;
    QStringList skills;
    QString specialty;
};

struct MegaInput {
    WizardSnapshot snapshot;
    QString description;
    QString codeFolder;
    QString paletteName;
    QStringList paletteColors;  // hexadecimal, without "#"
    QStringList assetSources;
    QString referenceScreen;
    QList<MegaTemplate> templates;
    QList<MegaSkill> skills;
    QList<MegaExpert> experts;
    QStringList pendingDecisions;  // the builder must not answer them
    QString blueprintName;
    QList<MegaNodeLine> nodes;
    QList<MegaConnectionLine> connections;
    QString mockupName;
    QString mockupSummary;  // one line, written unchanged
    QStringList blueprintWarnings;
    QStringList mockupWarnings;
};

// The eight parts in their fixed order.
MegaPrompt buildMegaPrompt(const MegaInput& input);
// The default body of the general instructions.
QString defaultWeave(const MegaInput& input);

}  // namespace vx::app
