/*
 * Shows an expert's profile as a column of headed sections and lets the user start a project from
 * it. The static open creates the dialog on the stack, runs it, and calls startFromExpert if the
 * result is Accepted, which is what the create button gives. Skills are shown as they are listed,
 * while pieces and mockups are looked up in the state's catalogue, and an id that isn't found
 * there still gets a chip.
 */
#include "ui/studio/studio_expert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/studio_view_state.h"
#include "ui/common/theme.h"
#include "ui/explorer/flow_layout.h"
#include "ui/skills/skill_widgets.h"

namespace vx::app {

namespace {

constexpr Text kWhatItDoes{"What it does in your project", "Qué hace en su proyecto"};
constexpr Text kWhatItDoesText{
    "Preconfigures the new-project wizard: stack, skills, pieces, mockups and its starter questions. You "
    "review "
    "and adjust before saving.",
    "Preconfigura el wizard de proyecto nuevo: stack, skills, piezas, mockups y sus preguntas iniciales. "
    "Usted "
    "revisa y ajusta antes de guardar."};
constexpr Text kStudioExpertDialogSkills{"Skills", "Skills"};
constexpr Text kStudioExpertDialogPieces{"Pieces", "Piezas"};
constexpr Text kMockups{"Mockups", "Mockups"};
constexpr Text kPendingBefore{"Pending decisions (", "Decisiones pendientes ("};
constexpr Text kStudioExpertDialogCreateWith{"Create project with ", "Crear proyecto con "};

// Asks for a colour per text, so a caller can tint by content, as the skills do, or return one
// constant. The row is created without a parent; the layout it is added to takes it over. An empty
// list gives an empty row, with its heading still above it.
QWidget* chipRow(const QStringList& texts, const std::function<QColor(const QString&)>& colour) {
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 6);
    for (const QString& text : texts)
        flow->addWidget(studioChip(text, colour(text)));
    return row;
}

}  // namespace

StudioExpertDialog::StudioExpertDialog(QWidget* parent, const DomainExpert& expert, StudioViewState* state)
    : StudioDialog(parent, QStringLiteral("studioExpertDialog"),
                   expert.avatar + QLatin1Char(' ') + expert.name, kSize) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QVBoxLayout* body = content();
    QLabel* bio = styledLabel(expert.bio, 13, theme::kText);
    bio->setWordWrap(true);
    body->addWidget(bio);
    body->addWidget(studioHeading(l10n.text(kWhatItDoes)));
    QLabel* does = styledLabel(l10n.text(kWhatItDoesText), 12.5, theme::kSecondaryText);
    does->setWordWrap(true);
    body->addWidget(does);

    body->addWidget(studioHeading(l10n.text(kStudioExpertDialogSkills)));
    body->addWidget(chipRow(expert.skills, [](const QString& t) { return hashColour(t); }));

    // This may be null, so both lookups below test it before use.
    const StudioData* data = state->catalogue().get();
    QStringList pieces;
    // The && binds tighter than the ?:, so a missing catalogue and an unknown id end alike: the id
    // stays in the list with a dash in front, "x" becoming "— x".
    for (const QString& id : expert.templates)
        pieces.append(data && data->codeTemplate(id) ? id : QStringLiteral("— ") + id);
    body->addWidget(studioHeading(l10n.text(kStudioExpertDialogPieces)));
    QWidget* pieceRow = chipRow(pieces, [](const QString&) { return studio_colors::kBlue; });
    pieceRow->setObjectName(QStringLiteral("studioExpertPieces"));
    body->addWidget(pieceRow);

    QStringList mockups;
    for (const QString& id : expert.mockups) {
        const PrefabMockup* mockup = data ? data->mockup(id) : nullptr;
        // A known mockup shows its title; otherwise the bare id stands in, without the dash that
        // pieces get.
        mockups.append(mockup ? mockup->title : id);
    }
    body->addWidget(studioHeading(l10n.text(kMockups)));
    QWidget* mockupRow = chipRow(mockups, [](const QString&) { return studio_colors::kViolet; });
    mockupRow->setObjectName(QStringLiteral("studioExpertMockups"));
    body->addWidget(mockupRow);

    // Unlike the sections above, this one loses its heading too when it has nothing to list. The
    // text constant ends in an open bracket that is closed here: 3 questions give "Pending
    // decisions (3)".
    if (!expert.starterQuestions.isEmpty()) {
        body->addWidget(studioHeading(l10n.text(kPendingBefore) +
                                      QString::number(expert.starterQuestions.size()) + QLatin1Char(')')));
        for (const QString& question : expert.starterQuestions) {
            QLabel* line = styledLabel(QStringLiteral("· ") + question, 12.5, theme::kText);
            line->setWordWrap(true);
            body->addWidget(line);
        }
    }
    body->addStretch(1);

    addCloseButton();
    QPushButton* create = addButton(l10n.text(kStudioExpertDialogCreateWith) + expert.name, true,
                                    QStringLiteral("studioExpertDialogCreate"));
    // The button does no more than close the dialog with Accepted; the project is started by open,
    // once the dialog has returned.
    connect(create, &QPushButton::clicked, this, &QDialog::accept);
}

void StudioExpertDialog::open(QWidget* parent, const DomainExpert& expert, StudioViewState* state) {
    StudioExpertDialog dialog(parent, expert, state);
    // `expert` is read again after the dialog has run, so the caller's object must live at least
    // that long. A plain close leaves the state untouched.
    if (runStudioDialog(dialog) == QDialog::Accepted) state->startFromExpert(expert);
}

}  // namespace vx::app
