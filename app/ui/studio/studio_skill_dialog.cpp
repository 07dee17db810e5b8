/*
 * Shows the sheet of one skill and, when its start button closes it, hands the skill to the
 * wizard. `open` fetches the optional detail, runs the dialog and looks at the result. The
 * constructor builds the sections from two sources: the summary, which is there each time, and the
 * detail, whose sections are left out when it is missing.
 */
#include "ui/studio/studio_skill_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/studio_view_state.h"
#include "ui/common/theme.h"
#include "ui/explorer/flow_layout.h"
#include "ui/skills/skill_widgets.h"
#include "ui/studio/studio_widgets.h"

namespace vx::app {

namespace {

constexpr Text kWhatYouGet{"What you get", "Qué obtienes"};
constexpr Text kFits{"Fits when your project uses", "Encaja cuando su proyecto usa"};
constexpr Text kStudioSkillDialogWhatItDoes{"What it does in your project", "Qué hace en su proyecto"};
constexpr Text kStudioSkillDialogWhatItDoesText{
    "Installs instructions and criteria for the AI agent. The wizard can start from this skill with the "
    "intent "
    "already written.",
    "Instala instrucciones y criterios para el agente de IA. El wizard puede arrancar desde esta skill con "
    "la "
    "intención ya escrita."};
constexpr Text kProvenance{"Provenance", "Procedencia"};
constexpr Text kStart{"Start a project from this skill", "Iniciar proyecto desde esta skill"};

}  // namespace

StudioSkillDialog::StudioSkillDialog(QWidget* parent, const SkillSummary& skill,
                                     const std::optional<SkillDetail>& detail)
    : StudioDialog(parent, QStringLiteral("studioSkillDialog"), skill.name, kSize) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QVBoxLayout* body = content();
    body->addWidget(studioWrappedText(skill.description, theme::kText));
    // `detail` may be empty, so it is tested before its lists are read. An empty list drops its
    // heading too.
    if (detail && !detail->capabilities.isEmpty()) {
        body->addWidget(studioHeading(l10n.text(kWhatYouGet)));
        for (const QString& capability : detail->capabilities)
            body->addWidget(studioWrappedText(QStringLiteral("✓ ") + capability, theme::kText));
    }
    // One shared heading covers technologies and categories, so either list is enough to show it.
    if (detail && (!detail->technologies.isEmpty() || !detail->categories.isEmpty())) {
        body->addWidget(studioHeading(l10n.text(kFits)));
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("studioSkillFits"));
        auto* flow = new FlowLayout(row, 6);
        // The chips are capped at six technologies and three categories. `mid` stops at the end of
        // a shorter list, so eight technologies and two categories give 6 + 2 = 8 chips.
        for (const QString& technology : detail->technologies.mid(0, 6))
            flow->addWidget(studioChip(technology, studio_colors::kBlue));
        for (const QString& category : detail->categories.mid(0, 3))
            flow->addWidget(studioChip(category, studio_colors::kGrey));
        body->addWidget(row);
    }
    body->addWidget(studioHeading(l10n.text(kStudioSkillDialogWhatItDoes)));
    body->addWidget(studioWrappedText(l10n.text(kStudioSkillDialogWhatItDoesText), theme::kSecondaryText));
    if (detail) body->addWidget(studioHeading(l10n.text(kProvenance)));
    // The licence's readable name is preferred, and its code steps in when the name is empty.
    const QString licence = skill.licenseName.isEmpty() ? skill.licenseCode : skill.licenseName;
    QLabel* origin = studioWrappedText(skill.origin + QStringLiteral(" · ") + licence, theme::kSecondaryText);
    origin->setObjectName(QStringLiteral("studioSkillOrigin"));
    body->addWidget(origin);
    body->addStretch(1);
    addCloseButton();
    QPushButton* start = addButton(l10n.text(kStart), true, QStringLiteral("studioSkillStart"));
    // Accepting ends the run with the one result that `open` acts on. The constructor itself
    // starts nothing.
    connect(start, &QPushButton::clicked, this, &QDialog::accept);
}

void StudioSkillDialog::open(QWidget* parent, const SkillSummary& skill, StudioViewState* state) {
    // Kept in a local because the constructor takes the detail by reference.
    const std::optional<SkillDetail> detail = state->skillDetail(skill.id);
    StudioSkillDialog dialog(parent, skill, detail);
    if (runStudioDialog(dialog) == QDialog::Accepted) state->startFromSkill(skill);
}

}  // namespace vx::app
