/*
 * Builds a row of toggle chips for each facet that has options and keeps their checked look in
 * step with the view state. The bar is empty until rebuild is called, which discards the old rows
 * and makes new ones; refresh is the light path for a changed selection and only marks the chips
 * already there. Each chip carries its facet and value as properties, from which refresh asks the
 * state whether it is selected. The selection itself lives in the state, and clicks are passed on
 * to it.
 */
#include "ui/studio/studio_facet_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/theme.h"
#include "ui/explorer/flow_layout.h"
#include "ui/skills/skill_widgets.h"
#include "ui/studio/studio_more_dialog.h"

namespace vx::app {

namespace {

// Indexed by the facet's enum value, so the order here must follow the enum.
constexpr Text kLabels[] = {{"Technology", "Tecnología"},
                            {"Project type", "Tipo de proyecto"},
                            {"Platform", "Plataforma"},
                            {"Database", "Base de datos"}};
constexpr Text kMore{" more", " más"};

// Sets the order of the rows on screen. A new facet needs an entry here and a label at its enum
// value above.
constexpr StudioFacet kFacets[] = {StudioFacet::technologies, StudioFacet::projectTypes,
                                   StudioFacet::platforms, StudioFacet::databases};

}  // namespace

QPushButton* studioFacetChip(StudioFacet facet, const QString& value, bool selected) {
    auto* chip = new QPushButton(value);
    chip->setObjectName(QStringLiteral("studioFacetChip"));
    chip->setProperty("facet", int(facet));
    chip->setProperty("value", value);
    chip->setCheckable(true);
    // Push buttons inside a dialog are auto-default, and this chip is used in one too, where Enter
    // could otherwise press it.
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(uiFont(12, QFont::Medium));
    // %4 occurs twice and is filled in both places by the same argument. The hover rule comes
    // last, so a checked chip under the pointer takes the hover border but keeps its checked text
    // and fill.
    chip->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 13px; padding: 4px 11px; }"
                       "QPushButton:checked { color: %4; background: rgba(45, 212, 191, 0.16);"
                       " border: 1px solid %4; }"
                       "QPushButton:hover { border: 1px solid %5; }")
            .arg(theme::css(theme::kSecondaryText), theme::css(theme::kBackground),
                 theme::css(theme::kDivider), theme::css(theme::kAccent), theme::css(theme::kStrongBorder)));
    markFacetChip(chip, selected);
    return chip;
}

// Changing the check from code emits toggled but not clicked. The handlers listen to clicked, so
// marking a chip can't feed back into the state as another toggle.
void markFacetChip(QPushButton* chip, bool selected) {
    if (chip->isChecked() != selected) chip->setChecked(selected);
}

StudioFacetBar::StudioFacetBar(StudioViewState* state, QWidget* parent)
    : QWidget(parent), state_(state), rows_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("studioFacetBar"));
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
}

void StudioFacetBar::rebuild() {
    clearLayout(rows_);
    // The list holds plain pointers to the chips of the rows just cleared, so it has to be emptied
    // along with them before refresh can run again.
    chips_.clear();
    const AppLocalizations& l10n = AppLocalizations::of(this);
    for (const StudioFacet facet : kFacets) {
        const QStringList& options = state_->options(facet);
        if (options.isEmpty()) continue;
        const QString label = l10n.text(kLabels[int(facet)]);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("studioFacetRow%1").arg(int(facet)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        QLabel* heading = styledLabel(label.toUpper(), 11, theme::kFaintText, QFont::DemiBold);
        heading->setFixedWidth(kLabelWidth);
        heading->setContentsMargins(0, 6, 0, 0);
        // Aligned to the top so that the heading stays beside the first line of chips when they
        // wrap.
        line->addWidget(heading, 0, Qt::AlignTop);
        auto* chipsBox = new QWidget;
        auto* flow = new FlowLayout(chipsBox, 6);
        for (const QString& value : options.mid(0, kShown)) {
            QPushButton* chip = studioFacetChip(facet, value, state_->selected(facet).contains(value));
            connect(chip, &QPushButton::clicked, this,
                    [this, facet, value] { state_->_toggle(facet, value); });
            flow->addWidget(chip);
            chips_.append(chip);
        }
        // With 15 options the row shows 12 chips and "+3 more"; with exactly 12 this chip is left
        // out.
        if (options.size() > kShown) {
            auto* more = new QPushButton(QStringLiteral("+") + QString::number(options.size() - kShown) +
                                         l10n.text(kMore));
            more->setObjectName(QStringLiteral("studioFacetMore"));
            more->setAutoDefault(false);
            more->setCursor(Qt::PointingHandCursor);
            more->setFont(uiFont(12, QFont::DemiBold));
            more->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px dashed %2;"
                               " border-radius: 13px; padding: 4px 11px; }")
                    .arg(theme::css(theme::kAccent), theme::css(theme::kStrongBorder)));
            connect(more, &QPushButton::clicked, this, [this, facet, label] {
                // The options are fetched at the click rather than captured. mid(kShown) starts at
                // index 12, the first option without a chip in the row.
                StudioMoreDialog::open(this, label, facet, state_->options(facet).mid(kShown), state_);
            });
            flow->addWidget(more);
        }
        line->addWidget(chipsBox, 1);
        rows_->addWidget(row);
    }
}

void StudioFacetBar::refresh() {
    // Covers the chips shown in the rows. Options behind the "more" chip aren't in this list;
    // their dialog marks its own.
    for (QPushButton* chip : chips_) {
        const auto facet = StudioFacet(chip->property("facet").toInt());
        markFacetChip(chip, state_->selected(facet).contains(chip->property("value").toString()));
    }
}

}  // namespace vx::app
