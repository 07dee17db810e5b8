/*
 * Shows the registered sources as a column of cards under an import and an add button. Nothing is
 * updated in place: refresh empties the column and builds it again from the state. Clicks go
 * straight to SkillsViewState, and their effect becomes visible at the next refresh. The
 * constructor prepares only the empty column, so the tab has no content until refresh has run
 * once.
 */
#include "ui/skills/sources_tab.h"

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

constexpr Text kImport{"Import from index", "Importar del índice"};
constexpr Text kSourcesTabAddSource{"Add source", "Agregar fuente"};
constexpr Text kNoSources{
    "No sources registered. Add a GitHub repository to discover new skills.",
    "No hay fuentes registradas. Agregue un repositorio de GitHub para descubrir nuevas "
    "skills."};
constexpr Text kActive{"Active", "Activa"};
constexpr Text kUnavailable{"Unavailable", "No disponible"};
constexpr Text kGitHubRepo{"GitHub repository", "Repositorio de GitHub"};
constexpr Text kNeverChecked{"Never checked", "Nunca revisada"};
// Ends in a space because the date is appended directly.
constexpr Text kLastCheck{"Last check: ", "Última revisión: "};
constexpr Text kCheckSource{"Check source", "Revisar fuente"};
constexpr Text kDelete{"Delete", "Eliminar"};

}  // namespace

SourcesTab::SourcesTab(SkillsViewState* state, QWidget* parent) : SkillsTab(state, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rows_ = scrollingRows(layout, QStringLiteral("skillsSources"));
}

void SourcesTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // The old rows must go first, or each refresh would add a second set below them. rows_ itself
    // stays and is filled again.
    clearLayout(rows_);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    QPushButton* import =
        skillOutlinedButton(l10n.text(kImport), QStringLiteral("storefront"), QStringLiteral("skillsImport"));
    QPushButton* add = skillOutlinedButton(l10n.text(kSourcesTabAddSource), QStringLiteral("link"),
                                           QStringLiteral("skillsAddSource"));
    import->setEnabled(!state_->busy());
    // The busy flag is read only while building, so the buttons change again only through another
    // refresh.
    add->setEnabled(!state_->busy());
    connect(import, &QPushButton::clicked, state_, &SkillsViewState::_importarDelIndice);
    connect(add, &QPushButton::clicked, state_, &SkillsViewState::_addSourceDialog);
    row->addWidget(import);
    row->addWidget(add);
    rows_->addWidget(buttons);
    // The buttons are already in place here, so an empty list still offers a way to add the first
    // source.
    if (state_->sources().isEmpty()) {
        rows_->addWidget(skillEmptyPanel(l10n.text(kNoSources)));
        return;
    }
    for (const SkillSource& source : state_->sources()) {
        // Only the exact status "active" counts; any other value gives the red icon and the
        // Unavailable chip.
        const bool active = source.status == QLatin1String("active");
        auto* card = new CardFrame(QStringLiteral("skillSourceCard"));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(14, 12, 10, 12);
        line->addWidget(active ? rowIcon(QStringLiteral("link"), theme::kAccent)
                               : rowIcon(QStringLiteral("link_off"), skill_colors::kRed),
                        0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(4);
        text->addWidget(styledLabel(source.name, 14, theme::kText, QFont::Bold));
        QLabel* url = styledLabel(source.url, 12, theme::kSecondaryText);
        // Lets the user select the address with the mouse and copy it.
        url->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->addWidget(url);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        chips->addWidget(active ? skillChip(l10n.text(kActive), skill_colors::kGreen)
                                : skillChip(l10n.text(kUnavailable), skill_colors::kRed));
        // A kind other than github_repo has no translated name, so its stored text is shown as it
        // is.
        chips->addWidget(
            skillChip(source.kind == QLatin1String("github_repo") ? l10n.text(kGitHubRepo) : source.kind,
                      skill_colors::kBlueGrey));
        // lastCheckedAt can be empty, so it is dereferenced only in the branch that has tested it.
        chips->addWidget(styledLabel(source.lastCheckedAt
                                         ? l10n.text(kLastCheck) + skillDate(*source.lastCheckedAt)
                                         : l10n.text(kNeverChecked),
                                     11.5, theme::kFaintText));
        chips->addStretch(1);
        text->addLayout(chips);
        line->addLayout(text, 1);
        // Other kinds of source get no check button, only the delete button.
        if (source.kind == QLatin1String("github_repo")) {
            QToolButton* check = skillIconButton(QStringLiteral("sync"), theme::kAccent,
                                                 l10n.text(kCheckSource), QStringLiteral("skillSourceCheck"));
            check->setEnabled(!state_->busy());
            // The handler keeps its own copy of source: the loop's reference is gone by the time
            // of the click, and the state's list may have changed since.
            connect(check, &QToolButton::clicked, state_, [this, source] { state_->_checkSource(source); });
            line->addWidget(check);
        }
        QToolButton* remove = skillIconButton(QStringLiteral("delete_outline"), theme::kSecondaryText,
                                              l10n.text(kDelete), QStringLiteral("skillSourceDelete"));
        // Copies source for the same reason as the check button.
        connect(remove, &QToolButton::clicked, state_, [this, source] { state_->deleteSource(source); });
        line->addWidget(remove);
        rows_->addWidget(card);
    }
}

}  // namespace vx::app
