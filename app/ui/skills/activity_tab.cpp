/*
 * Shows the activity log as one row per entry, with a chip for its kind, its detail text and its
 * date. The constructor only prepares the scrolling layout; refresh() builds the rows anew from
 * the shared state on every call. Until the first refresh() the tab has no rows.
 */
#include "ui/skills/activity_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/skills_view_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/skills/skill_card_list.h"
#include "ui/skills/skill_labels.h"
#include "ui/skills/skill_widgets.h"

namespace vx::app {
namespace {

constexpr Text kNoActivity{"No activity yet.", "Aún no hay actividad."};

}  // namespace

ActivityTab::ActivityTab(SkillsViewState* state, QWidget* parent) : SkillsTab(state, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rows_ = scrollingRows(layout, QStringLiteral("skillsActivity"));
}

void ActivityTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Old rows go first, so the empty panel and the entries both start from a cleared layout and
    // nothing is shown twice.
    clearLayout(rows_);
    if (state_->activity().isEmpty()) {
        rows_->addWidget(skillEmptyPanel(l10n.text(kNoActivity)));
        return;
    }
    for (const SkillActivity& entry : state_->activity()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("skillActivityRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 2, 4, 2);
        auto* kind = new QWidget;
        // Every chip sits in a cell of the same width, so the detail texts start at the same place
        // in each row; the stretch after the chip takes the rest of the cell.
        kind->setFixedWidth(118);
        auto* kindLine = new QHBoxLayout(kind);
        kindLine->setContentsMargins(0, 0, 0, 0);
        kindLine->addWidget(skillChip(skillActivityLabel(l10n, entry.kind), skill_colors::kViolet));
        kindLine->addStretch(1);
        line->addWidget(kind);
        QLabel* detail = styledLabel(entry.detail, 13, theme::kText);
        detail->setWordWrap(true);
        line->addWidget(detail, 1);
        line->addWidget(styledLabel(skillDate(entry.createdAt), 11, theme::kFaintText));
        rows_->addWidget(row);
    }
}

}  // namespace vx::app
