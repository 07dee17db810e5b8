/*
 * Lays out one expert as a card: avatar, name and tagline on top, then a few chips, a line of
 * counts and two buttons. Everything is built once in the constructor, and the card keeps its own
 * copy of the expert for the clicks that come later. One button passes that copy straight to the
 * view state's startFromExpert; the other opens the profile dialog, which can lead to the same
 * call.
 */
#include "ui/studio/studio_expert_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/studio_view_state.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/explorer/flow_layout.h"
#include "ui/skills/skill_widgets.h"
#include "ui/studio/studio_expert_dialog.h"

namespace vx::app {

namespace {

constexpr Text kStudioExpertCardCreateWith{"Create project with ", "Crear proyecto con "};
constexpr Text kViewProfile{"View profile", "Ver ficha"};
constexpr Text kStudioExpertCardPieces{"pieces", "piezas"};

}  // namespace

StudioExpertCard::StudioExpertCard(const DomainExpert& expert, StudioViewState* state, QWidget* parent)
    : StudioCard(QStringLiteral("studioExpertCard"), parent), expert_(expert) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    QLabel* avatar = studioEmojiLabel(expert.avatar, 28, QSize(40, 40));
    top->addWidget(avatar, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new ElidedLabel(QStringLiteral("studioExpertName"), nullptr);
    name->setFont(uiFont(15, QFont::DemiBold));
    name->setColour(theme::kText);
    name->setText(expert.name);
    names->addWidget(name);
    QLabel* tagline = styledLabel(QString(), 12.5, theme::kSecondaryText);
    tagline->setText(cappedLabelText(*tagline, expert.tagline, 2));
    tagline->setWordWrap(true);
    // Room for two lines plus 2 pixels, matching the two-line cap on the text: a line spacing of
    // 17 gives 36.
    tagline->setMaximumHeight(tagline->fontMetrics().lineSpacing() * 2 + 2);
    tagline->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    names->addWidget(tagline);
    top->addLayout(names, 1);
    layout->addLayout(top);

    auto* chips = new FlowLayout(nullptr, 6);
    // mid stops at the end of a shorter list, so one language simply gives one chip. With the
    // limits below a card has at most 3 + 2 + 1 = 6 chips.
    for (const QString& language : expert.languages.mid(0, 3))
        chips->addWidget(studioChip(language, hashColour(language)));
    for (const QString& type : expert.projectTypes.mid(0, 2))
        chips->addWidget(studioChip(type, studio_colors::kGrey));
    // first() needs a non-empty list, unlike mid.
    if (!expert.databases.isEmpty())
        chips->addWidget(studioChip(expert.databases.first(), studio_colors::kAmber));
    layout->addLayout(chips);

    // Each arg fills the lowest marker left, so the calls must keep the order of the markers. In
    // English, 5 skills, 3 templates and 2 mockups read "5 skills · 3 pieces · 2 mockups".
    const QString counts = QStringLiteral("%1 skills · %2 %3 · %4 mockups")
                               .arg(expert.skills.size())
                               .arg(expert.templates.size())
                               .arg(l10n.text(kStudioExpertCardPieces))
                               .arg(expert.mockups.size());
    QLabel* countLine = styledLabel(counts, 11.5, theme::kFaintText);
    countLine->setObjectName(QStringLiteral("studioExpertCounts"));
    layout->addWidget(countLine);
    // Takes up the spare height, which keeps the buttons at the bottom edge however short the
    // texts are.
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* create = new StudioElidedButton(l10n.text(kStudioExpertCardCreateWith) + expert.name,
                                          QStringLiteral("studioExpertCreate"));
    buttons->addWidget(create, 1);
    QPushButton* profile =
        studioButton(l10n.text(kViewProfile), false, QStringLiteral("studioExpertProfile"));
    buttons->addWidget(profile);
    layout->addLayout(buttons);

    // Reads the member copy, because the constructor's reference may no longer be valid at the
    // time of a click. The state is held as a plain pointer and must outlive the card's clicks.
    connect(create, &QPushButton::clicked, this, [this, state] { state->startFromExpert(expert_); });
    connect(profile, &QPushButton::clicked, this,
            [this, state] { StudioExpertDialog::open(this, expert_, state); });
}

}  // namespace vx::app
