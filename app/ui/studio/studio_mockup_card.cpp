/*
 * Lays out one prefab mockup as a card: a title with up to two chips, a short description, a
 * framed preview of its text outline and a button. The constructor builds it all once and keeps a
 * copy of the mockup, which the button later hands to the view state. The outline takes the spare
 * height, so the button stays at the bottom.
 */
#include "ui/studio/studio_mockup_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/studio_view_state.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/skills/skill_widgets.h"

namespace vx::app {

namespace {

constexpr Text kAdd{"Add to project", "Añadir al proyecto"};

}  // namespace

StudioMockupCard::StudioMockupCard(const PrefabMockup& mockup, StudioViewState* state, QWidget* parent)
    : StudioCard(QStringLiteral("studioMockupCard"), parent), mockup_(mockup) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* title = new ElidedLabel(QStringLiteral("studioMockupTitle"), nullptr);
    title->setFont(uiFont(14, QFont::DemiBold));
    title->setColour(theme::kText);
    title->setText(mockup.title);
    top->addWidget(title, 1);
    if (!mockup.domain.isEmpty()) top->addWidget(studioChip(mockup.domain, hashColour(mockup.domain)));
    if (!mockup.platform.isEmpty()) top->addWidget(studioChip(mockup.platform, studio_colors::kBlue));
    layout->addLayout(top);
    QLabel* description = styledLabel(QString(), 12, theme::kSecondaryText);
    description->setText(cappedLabelText(*description, mockup.description, 2));
    description->setWordWrap(true);
    // Two lines plus 2 pixels, in step with the cap of 2 above: a line spacing of 15 gives 32.
    description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(description);

    auto* outline = new QFrame;
    outline->setObjectName(QStringLiteral("studioMockupOutline"));
    // The object name keeps the rule to this frame. QLabel is itself a QFrame, so a plain QFrame
    // selector would draw the border around the label inside as well.
    outline->setStyleSheet(QStringLiteral("QFrame#studioMockupOutline { background: %1; border: 1px solid %2;"
                                          " border-radius: 8px; }")
                               .arg(theme::css(theme::kBackground), theme::css(theme::kDivider)));
    auto* box = new QVBoxLayout(outline);
    box->setContentsMargins(10, 6, 10, 6);
    // Shows the first 9 lines: an outline of 14 is cut to 9, one of 4 is shown whole.
    QLabel* lines =
        styledLabel(mockup.outline.mid(0, 9).join(QLatin1Char('\n')), 10.5, theme::kSecondaryText);
    // Equal character widths keep the outline's indents and columns lined up from line to line.
    lines->setFont(monospaceFont(10.5));
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->addWidget(lines, 1);
    layout->addWidget(outline, 1);

    QPushButton* add =
        studioButton(AppLocalizations::of(this).text(kAdd), false, QStringLiteral("studioMockupAdd"));
    layout->addWidget(add, 0, Qt::AlignRight);
    // Passes the card's own copy, since the constructor's argument may be gone by then.
    connect(add, &QPushButton::clicked, this, [this, state] { state->_addMockupToProject(mockup_); });
}

}  // namespace vx::app
