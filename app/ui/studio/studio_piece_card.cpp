/*
 * Lays out one code template as a card that acts as a single large button. The constructor builds
 * the title, a short description, an optional line on what it offers and a bottom row of chips and
 * size. A left click opens the piece dialog with the copy the card keeps.
 */
#include "ui/studio/studio_piece_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/skills/skill_widgets.h"
#include "ui/studio/studio_piece_dialog.h"

namespace vx::app {

namespace {

constexpr Text kStudioPieceCardOffers{"What it offers", "Qué ofrece"};

}  // namespace

StudioPieceCard::StudioPieceCard(const CodeTemplate& piece, QWidget* parent)
    : StudioCard(QStringLiteral("studioPieceCard"), parent), piece_(piece) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(6);
    auto* title = new ElidedLabel(QStringLiteral("studioPieceTitle"), nullptr);
    title->setFont(uiFont(14, QFont::DemiBold));
    title->setColour(theme::kText);
    title->setText(piece.title);
    layout->addWidget(title);
    QLabel* description = styledLabel(QString(), 12, theme::kSecondaryText);
    description->setText(cappedLabelText(*description, piece.description, 2));
    description->setWordWrap(true);
    description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(description);
    // The guard is needed because first() must not be called on an empty list; such a piece just
    // has no offers line.
    if (!piece.gives.isEmpty()) {
        auto* offers = new ElidedLabel(QStringLiteral("studioPieceOffers"), nullptr);
        offers->setFont(uiFont(11.5));
        offers->setColour(theme::kAccent);
        offers->setText(l10n.text(kStudioPieceCardOffers) + QStringLiteral(": ") + piece.gives.first());
        layout->addWidget(offers);
    }
    layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(studioChip(piece.kind, studio_colors::kViolet));
    for (const QString& language : piece.languages.mid(0, 2))
        bottom->addWidget(studioChip(language, studio_colors::kBlue));
    bottom->addStretch(1);
    // A piece with 3 files and 120 lines reads "3 · 120L".
    QLabel* size = styledLabel(QStringLiteral("%1 · %2L").arg(piece.files.size()).arg(piece.lineCount()),
                               11.5, theme::kFaintText);
    size->setObjectName(QStringLiteral("studioPieceSize"));
    bottom->addWidget(size);
    layout->addLayout(bottom);
}

void StudioPieceCard::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release and only inside the card, so a press can be called off by dragging away
    // before letting go. The position is relative to the card, as rect() is.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        StudioPieceDialog::open(this, piece_);
    // The base class gets the event for other buttons and for releases outside as well; after a
    // click it gets it once open has returned.
    StudioCard::mouseReleaseEvent(event);
}

}  // namespace vx::app
