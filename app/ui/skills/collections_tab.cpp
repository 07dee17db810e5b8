/*
 * Lists the collections as cards and offers to create, edit, open or delete them. refresh() clears
 * the layout and builds the header and all cards again from the shared state. The buttons and
 * cards hold no logic of their own: each one calls the state with the collection it was built for.
 * None of these calls redraws the tab directly, so a change is seen here after the next refresh().
 */
#include "ui/skills/collections_tab.h"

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

constexpr Text kCollectionsTabDelete{"Delete", "Eliminar"};
constexpr Text kCollectionsTabNewCollection{"New collection", "Nueva colección"};
constexpr Text kNoCollections{"No collections yet.", "Aún no hay colecciones."};
constexpr Text kBuiltIn{"Built-in", "Integrada"};
constexpr Text kCollectionsTabEditCollection{"Edit collection", "Editar colección"};

}  // namespace

CollectionsTab::CollectionsTab(SkillsViewState* state, QWidget* parent) : SkillsTab(state, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rows_ = scrollingRows(layout, QStringLiteral("skillsCollections"));
}

void CollectionsTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    clearLayout(rows_);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(styledLabel(l10n.text(kCollectionsTabNewCollection), 13, theme::kFaintText));
    row->addStretch(1);
    QPushButton* create =
        skillOutlinedButton(l10n.text(kCollectionsTabNewCollection), QStringLiteral("create_new_folder"),
                            QStringLiteral("skillsNewCollection"));
    // Creating and editing use the same dialog call: no value here means a new collection, while
    // the edit button on a card passes the existing one.
    connect(create, &QPushButton::clicked, state_, [this] { state_->_collectionDialog(std::nullopt); });
    row->addWidget(create);
    // The header is added before the check for an empty list, so a user without any collection can
    // still create the first one.
    rows_->addWidget(header);
    if (state_->collections().isEmpty()) {
        rows_->addWidget(skillEmptyPanel(l10n.text(kNoCollections)));
        return;
    }
    for (const SkillCollectionInfo& collection : state_->collections()) {
        // The handlers capture a copy of the collection, not the loop's reference, which is gone
        // by the time of a click. A card therefore acts on the values it was drawn with, until
        // refresh() builds a new one.
        auto* card = new CardFrame(QStringLiteral("skillCollectionCard"),
                                   [this, collection] { state_->openCollection(collection); });
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(14, 12, 10, 12);
        line->addWidget(rowIcon(collection.builtin ? QStringLiteral("inventory_2") : QStringLiteral("folder"),
                                skill_colors::kViolet),
                        0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        auto* title = new QHBoxLayout;
        title->addWidget(styledLabel(collection.name, 14, theme::kText, QFont::Bold));
        if (collection.builtin) title->addWidget(skillChip(l10n.text(kBuiltIn), skill_colors::kBlueGrey));
        title->addStretch(1);
        text->addLayout(title);
        // An empty description gets no label, so the text column holds just the title and no blank
        // line.
        if (!collection.description.isEmpty()) {
            QLabel* description = styledLabel(collection.description, 12, theme::kSecondaryText);
            description->setWordWrap(true);
            text->addWidget(description);
        }
        // The text column takes all spare width, which keeps the count and the buttons at the
        // right edge of the card.
        line->addLayout(text, 1);
        line->addWidget(styledLabel(QString::number(collection.count) + QStringLiteral(" skills"), 12,
                                    theme::kSecondaryText));
        QToolButton* edit =
            skillIconButton(QStringLiteral("edit"), theme::kSecondaryText,
                            l10n.text(kCollectionsTabEditCollection), QStringLiteral("skillCollectionEdit"));
        connect(edit, &QToolButton::clicked, state_,
                [this, collection] { state_->_collectionDialog(collection); });
        line->addWidget(edit);
        // Built-in collections can be opened and edited here but get no delete button. With one
        // built-in and one user collection, the first card shows the chip and the edit button, the
        // second shows no chip but both buttons.
        if (!collection.builtin) {
            QToolButton* remove =
                skillIconButton(QStringLiteral("delete_outline"), theme::kSecondaryText,
                                l10n.text(kCollectionsTabDelete), QStringLiteral("skillCollectionDelete"));
            connect(remove, &QToolButton::clicked, state_,
                    [this, collection] { state_->deleteCollection(collection); });
            line->addWidget(remove);
        }
        rows_->addWidget(card);
    }
}

}  // namespace vx::app
