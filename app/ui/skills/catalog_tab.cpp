/*
 * Lets the user search and filter the skills and open one from its card. Input goes one way: the
 * field, the two dropdowns and the cards only pass their change to the shared state. What is shown
 * goes the other way: refresh() reads the state back into the same widgets. Nothing here calls
 * refresh() after a change, so the filtered cards appear with the next call from outside.
 */
#include "ui/skills/catalog_tab.h"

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

constexpr Text kNoSkills{"No skills yet. Load the initial catalog or check a source.",
                         "Aún no hay skills. Cargue el catálogo inicial o revise una fuente."};
constexpr Text kSearchHint{"Search in Spanish or English (name, topic, tag)…",
                           "Buscar en español o inglés (nombre, tema, etiqueta)…"};
constexpr Text kAllSpecialties{"All specialties", "Todas las especialidades"};
constexpr Text kAllLicenses{"All licenses", "Todas las licencias"};

}  // namespace

CatalogTab::CatalogTab(SkillsViewState* state, QWidget* parent)
    : SkillsTab(state, parent),
      pages_(new QStackedWidget(this)),
      search_(new QLineEdit),
      specialty_(new FilterDropdown(QStringLiteral("skillsSpecialty"))),
      license_(new FilterDropdown(QStringLiteral("skillsLicense"))),
      cards_(new SkillCardList(QStringLiteral("skillsCatalogCards"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout;
    search_->setObjectName(QStringLiteral("skillsSearch"));
    search_->addAction(icon(QStringLiteral("search"), theme::kFaintText, 18), QLineEdit::LeadingPosition);
    search_->setFont(uiFont(13));
    search_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 8px; }")
            .arg(theme::css(theme::kBackground), theme::css(theme::kText), theme::css(theme::kDivider)));
    filters->addWidget(search_, 1);
    filters->addWidget(specialty_);
    filters->addWidget(license_);
    column->addLayout(filters);
    column->addWidget(cards_, 1);
    // The list must be the first page added: refresh() returns to it by index 0, and empty panels
    // are appended after it.
    pages_->addWidget(list);
    // textEdited fires for typing but not for setText(), so when refresh() writes the query into
    // the field it does not come back here as a new query.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { state_->setQuery(text); });
    connect(specialty_, &FilterDropdown::chosen, this,
            [this](const QString& value) { state_->setSpecialty(value); });
    connect(license_, &FilterDropdown::chosen, this,
            [this](const QString& value) { state_->setLicense(value); });
    connect(cards_, &SkillCardList::skillClicked, this, [this](const QString& id) { state_->openSkill(id); });
}

void CatalogTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    if (state_->catalogEmpty()) {
        // The panel is made again each time so that its text follows the current language. The old
        // one may still be in the stack until the event loop deletes it, so the new one is made
        // current explicitly.
        if (emptyPanel_) emptyPanel_->deleteLater();
        emptyPanel_ = skillEmptyPanel(l10n.text(kNoSkills));
        pages_->addWidget(emptyPanel_);
        pages_->setCurrentWidget(emptyPanel_);
        return;
    }
    pages_->setCurrentIndex(0);
    search_->setPlaceholderText(l10n.text(kSearchHint));
    // setText() moves the cursor to the end and drops the undo history, so the field is left alone
    // when it already matches. After typing "pdf" with the query at "pdf", nothing is written and
    // the cursor stays where it was.
    if (search_->text() != state_->query()) search_->setText(state_->query());
    specialty_->setup(l10n.text(kAllSpecialties), state_->specialtyOptions(), state_->specialty());
    // The options are licence classes, turned into readable labels by the function passed last;
    // the specialty options above are handed over without one.
    license_->setup(l10n.text(kAllLicenses), skillLicenseClasses(), state_->license(),
                    [&l10n](const QString& value) { return skillLicenseLabel(l10n, value); });
    cards_->setSkills(state_->skills());
}

}  // namespace vx::app
