/*
 * Draws one skill as a fixed-height clickable row and opens its dialog on a left click. The
 * constructor lays out, from left to right, a tinted initial, name over description, the status
 * chip, an optional publisher chip and a chevron. The row holds a copy of the skill and a plain
 * pointer to the state, and passes both to the dialog when clicked, so the state must outlive the
 * row.
 */
#include "ui/studio/studio_skill_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/skills/skill_labels.h"
#include "ui/skills/skill_widgets.h"
#include "ui/studio/studio_skill_dialog.h"

namespace vx::app {

StudioSkillRow::StudioSkillRow(const SkillSummary& skill, StudioViewState* state, QWidget* parent)
    : StudioCard(QStringLiteral("studioSkillRow"), parent), skill_(skill), state_(state) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    setCursor(Qt::PointingHandCursor);
    // The height doesn't grow with the text, which is why name and description use eliding labels
    // instead of word wrap.
    setFixedHeight(64);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    // The name "flutter" gives "F"; an empty name gives "?", so the square is never blank.
    const QString initial = skill.name.isEmpty() ? QStringLiteral("?") : skill.name.left(1).toUpper();
    const QColor tint = hashColour(skill.specialty);
    QLabel* square = styledLabel(initial, 16, tint, QFont::Bold);
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    // The letter takes the solid tint and the square the same colour at 16% opacity. The channels
    // are passed one by one because the background needs its own alpha: a tint of 200, 80, 40
    // becomes rgba(200, 80, 40, 0.16).
    square->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 0.16); border-radius: 8px;")
                              .arg(theme::css(tint))
                              .arg(tint.red())
                              .arg(tint.green())
                              .arg(tint.blue()));
    layout->addWidget(square);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(QStringLiteral("studioSkillName"), nullptr);
    name->setFont(uiFont(14, QFont::DemiBold));
    name->setColour(theme::kText);
    name->setText(skill.name);
    texts->addWidget(name);
    auto* description = new ElidedLabel(QStringLiteral("studioSkillDescription"), nullptr);
    description->setFont(uiFont(12));
    description->setColour(theme::kSecondaryText);
    description->setText(skill.description);
    texts->addWidget(description);
    layout->addLayout(texts, 1);
    // The status the core holds, as the skills screen labels it.
    QLabel* status = studioChip(skillStatusLabel(l10n, skill.status), skillStatusColor(skill.status));
    status->setObjectName(QStringLiteral("studioSkillStatus"));
    layout->addWidget(status);
    const QString publisher = publisherOf(skill.origin);
    // Most layouts would show an empty string as a bare coloured pill, so the chip is left out
    // when no publisher is known.
    if (!publisher.isEmpty()) {
        QLabel* chip = studioChip(publisher, studio_colors::kViolet);
        chip->setObjectName(QStringLiteral("studioSkillPublisher"));
        layout->addWidget(chip);
    }
    QLabel* chevron = new QLabel;
    chevron->setPixmap(iconPixmap(QStringLiteral("chevron_right"), theme::kFaintText, 20));
    layout->addWidget(chevron);
}

// Looks for a case-sensitive piece of text anywhere in the origin, so a longer path containing it
// matches too. The first test that matches wins.
QString StudioSkillRow::publisherOf(const QString& origin) {
    if (origin.contains(QStringLiteral("anthropics"))) return QStringLiteral("Anthropic");
    // The author credited as origin of the other built-in outside skills.
    if (origin.contains(QStringLiteral("adaquintero"))) return QStringLiteral("adaquintero");
    return QString();
}

void StudioSkillRow::mouseReleaseEvent(QMouseEvent* event) {
    // The click counts on release, and only with the pointer still inside the row, so dragging off
    // before letting go cancels it. Position and `rect()` are both in the row's own coordinates.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        StudioSkillDialog::open(this, skill_, state_);
    StudioCard::mouseReleaseEvent(event);
}

}  // namespace vx::app
