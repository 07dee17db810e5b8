/*
 * Puts the studio's five tabs on one screen and keeps them in step with `StudioViewState`. Search,
 * tab and clear input goes to the state; its `changed` signal comes back to `onChanged`, which
 * picks the error, loading or content page and builds cards and rows, while `filterChanged` goes
 * to the lighter `applyFilter`, which shows, hides and counts what exists. The `...For_` members
 * remember what each part was built from, so a repeated signal doesn't rebuild what is still
 * current. Tabs, pages, notes and counts are matched by position, so a change of order must be
 * made in all of them.
 */
#include "ui/studio/studio_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "l10n/app_localizations.h"
#include "services/host.h"
#include "state/app_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/skills/skill_widgets.h"
#include "ui/studio/studio_expert_card.h"
#include "ui/studio/studio_facet_bar.h"
#include "ui/studio/studio_mockup_card.h"
#include "ui/studio/studio_piece_card.h"
#include "ui/studio/studio_resource_row.h"
#include "ui/studio/studio_skill_row.h"
#include "ui/studio/studio_widgets.h"
#include "ui/wizard/new_project_wizard.h"

namespace vx::app {

namespace {

constexpr Text kTitle{"Studio", "Estudio"};
constexpr Text kSubtitle{
    "Filter the stack: experts, skills, pieces and mockups — every one a starting point.",
    "Filtre el stack: expertos, skills, piezas y mockups — todos son punto de partida."};
constexpr Text kTemplates{"Templates", "Plantillas"};
constexpr Text kTemplatesTip{"Project templates", "Plantillas de proyecto"};
constexpr Text kStudioViewSearchHint{"Search in Spanish or English (name, topic, tag)…",
                                     "Buscar en español o inglés (nombre, tema, etiqueta)…"};
constexpr Text kClear{"Clear filters", "Quitar filtros"};
// The position here is the tab number used throughout: 0 experts, 1 skills, 2 pieces, 3 mockups, 4
// resources.
constexpr Text kTabs[] = {{"Experts", "Expertos"},
                          {"Skills", "Skills"},
                          {"Pieces", "Piezas"},
                          {"Mockups", "Mockups"},
                          {"Resources", "Recursos"}};
// One note per tab, in the order of `kTabs`; `onChanged` indexes it with the current tab.
constexpr Text kNotes[] = {
    {"Profiles with a chosen stack, skills, pieces and mockups. “Create with” opens the project wizard with "
     "all of "
     "it preconfigured.",
     "Perfiles con stack, skills, piezas y mockups ya elegidos. «Crear con» abre el wizard de proyecto con "
     "todo eso "
     "preconfigurado."},
    {"Instructions and criteria installed for the agent. Open a sheet to see what it offers and start the "
     "wizard "
     "from it.",
     "Instrucciones y criterios que se instalan para el agente. Abra una ficha para ver qué ofrece y iniciar "
     "el "
     "wizard desde ella."},
    {"Real copyable code: scaffolds, snippets, schemas and pipelines. Assigned in the wizard's Pieces phase "
     "and "
     "shipped in the exported package.",
     "Código real copiable: scaffolds, snippets, esquemas y pipelines. Se asignan en la fase Piezas del "
     "wizard y "
     "viajan en el paquete exportado."},
    {"Prefabricated, validated screens. “Use” creates an editable screen in the open project.",
     "Pantallas prefabricadas y validadas. «Usar» crea una pantalla editable en el proyecto abierto."},
    {"Curated graphics library with visible licenses. “Use in project” records source and license in the "
     "project "
     "metadata.",
     "Biblioteca gráfica curada con licencia visible. «Usar en el proyecto» registra fuente y licencia en la "
     "metadata del proyecto."}};
constexpr Text kStudioViewNoMatch{"No template matches the filter.",
                                  "Ninguna plantilla coincide con el filtro."};
constexpr Text kNoSkills{"No skills yet. Load the initial catalog or check a source.",
                         "Aún no hay skills. Cargue el catálogo inicial o revise una fuente."};

constexpr int kCardWidthWide = 360;
constexpr int kCardWidthNarrow = 300;
// Taken off the card width for the pieces grid: 360 - 20 = 340 in a wide view, 300 - 20 = 280 in a
// narrow one.
constexpr int kPiecesLess = 20;

// Shows the cards at the positions the matcher kept (the cards are made in
// catalogue order) and touches only those whose visibility changes; the grid
// places them once afterwards.
int showMatching(StudioGrid* grid, const QList<int>& kept) {
    const QList<QWidget*>& cards = grid->cards();
    // One cursor walks `kept` beside the cards, so `kept` must be in ascending order. With five
    // cards and {1, 3}, card 1 moves the cursor to 3, card 3 moves it past the end, and cards 0, 2
    // and 4 are hidden. An empty list hides them all.
    qsizetype next = 0;
    for (int i = 0; i < int(cards.size()); ++i) {
        const bool show = next < kept.size() && kept[next] == i;
        if (show) ++next;
        // `isHidden` tells whether the card itself was hidden. `isVisible` would also be false for
        // a card on a page that isn't showing, and every such card would be touched again.
        if (cards[i]->isHidden() == show) cards[i]->setVisible(show);
    }
    grid->reflow();
    return int(kept.size());
}

QLabel* emptyLabel(int tab) {
    QLabel* label = styledLabel(QString(), 13, theme::kSecondaryText);
    label->setObjectName(QStringLiteral("studioEmpty%1").arg(tab));
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 40, 0, 40);
    // Starts hidden, so no "nothing found" text appears before `applyFilter` has counted anything.
    label->hide();
    return label;
}

}  // namespace

StudioView::StudioView(AppState* app, QWidget* parent, StudioViewState::Loaders loaders)
    : QWidget(parent), app_(app), state_(std::make_unique<StudioViewState>(app, this, std::move(loaders))) {
    setObjectName(QStringLiteral("studioView"));
    // The card buttons take the dialogs' button roles.
    setStyleSheet(dialogStyleSheet(theme::kPanel));
    // The widgets must exist before the signals are connected, because both slots write to them.
    // The direct `onChanged` call afterwards picks up whatever the state already holds.
    buildFrame();
    connect(state_.get(), &StudioViewState::changed, this, &StudioView::onChanged);
    connect(state_.get(), &StudioViewState::filterChanged, this, &StudioView::applyFilter);
    onChanged();
}

StudioView::~StudioView() = default;

QScrollArea* StudioView::page(QWidget* content) {
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width. With the horizontal bar switched off, anything
    // wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Only the page itself: a bare declaration would reach every button on it.
    content->setObjectName(QStringLiteral("studioPage"));
    content->setStyleSheet(QStringLiteral("QWidget#studioPage { background: transparent; }"));
    scroll->setWidget(content);
    return scroll;
}

void StudioView::buildFrame() {
    auto* host = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(host);
    // `onChanged` picks pages by number, so the order of adding matters: 0 is the error, 1 the
    // spinner, 2 the content.
    stack_ = new QStackedLayout(host);

    error_ = styledLabel(QString(), 14, theme::kError);
    error_->setObjectName(QStringLiteral("studioError"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    stack_->addWidget(error_);

    auto* loading = new QWidget;
    auto* loadingBox = new QVBoxLayout(loading);
    loadingBox->addWidget(new Spinner, 0, Qt::AlignCenter);
    stack_->addWidget(loading);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    title_ = styledLabel(QString(), 24, theme::kText, QFont::Bold);
    title_->setObjectName(QStringLiteral("studioTitle"));
    header->addWidget(title_);
    subtitle_ = new ElidedLabel(QStringLiteral("studioSubtitle"), nullptr);
    subtitle_->setFont(uiFont(13));
    subtitle_->setColour(theme::kSecondaryText);
    // The subtitle's own width is ignored, so a long text is elided instead of widening the header
    // and pushing the search field out.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(subtitle_, 1);
    templates_ = studioButton(QString(), false, QStringLiteral("studioTemplates"));
    templates_->setIcon(icon(QStringLiteral("view_quilt"), theme::kAccent, 18));
    connect(templates_, &QPushButton::clicked, this, [this] { app_->setView(AppView::templates); });
    header->addWidget(templates_);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("studioSearch"));
    search_->setClearButtonEnabled(false);
    search_->addAction(icon(QStringLiteral("search"), theme::kFaintText, 18), QLineEdit::LeadingPosition);
    // Typing goes to the state and comes back through `applyFilter`, which writes to the field
    // only when the texts differ, so the round trip doesn't go on forever.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { state_->setSearch(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { state_->submitSearch(); });
    header->addWidget(search_);
    column->addLayout(header);

    facetBar_ = new StudioFacetBar(state_.get());
    column->addWidget(facetBar_);

    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(4);
    for (int i = 0; i < 5; ++i) {
        auto* tab = new QPushButton;
        tab->setObjectName(QStringLiteral("studioTab%1").arg(i));
        tab->setCheckable(true);
        tab->setAutoDefault(false);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFont(uiFont(13, QFont::Medium));
        tab->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                           " padding: 7px 14px; border-radius: 8px; }"
                           "QPushButton:checked { color: %3; background: rgba(45, 212, 191, 0.14);"
                           " border: 1px solid %3; }")
                .arg(theme::css(theme::kSecondaryText), theme::css(theme::kDivider),
                     theme::css(theme::kAccent)));
        connect(tab, &QPushButton::clicked, this, [this, i] {
            state_->setTab(i);
            // The segment toggled itself; the state's tab decides.
            if (state_->tab() == i) tabs_[i]->setChecked(true);
        });
        tabRow->addWidget(tab);
        tabs_.append(tab);
    }
    tabRow->addStretch(1);
    clear_ = studioButton(QString(), false, QStringLiteral("studioClearFilters"));
    clear_->setIcon(icon(QStringLiteral("filter_alt_off"), theme::kAccent, 18));
    connect(clear_, &QPushButton::clicked, this, [this] { state_->_clear(); });
    tabRow->addWidget(clear_);
    column->addLayout(tabRow);

    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(8);
    auto* info = new QLabel;
    info->setPixmap(iconPixmap(QStringLiteral("info_outline"), theme::kFaintText, 18));
    noteRow->addWidget(info, 0, Qt::AlignTop);
    note_ = styledLabel(QString(), 12.5, theme::kSecondaryText);
    note_->setObjectName(QStringLiteral("studioNote"));
    note_->setWordWrap(true);
    noteRow->addWidget(note_, 1);
    column->addLayout(noteRow);

    body_ = new QStackedWidget;
    // In the order of the grids, not of the tabs. `grids_.size()` is read before the new grid is
    // appended, so tab 0 takes entry 0, tab 2 entry 1 and tab 3 entry 2.
    const int heights[] = {StudioExpertCard::kHeight, StudioPieceCard::kHeight, StudioMockupCard::kHeight};
    for (int tab = 0; tab < 5; ++tab) {
        auto* holder = new QWidget;
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 4, 12, 24);
        box->setSpacing(10);
        QLabel* empty = emptyLabel(tab);
        empties_.append(empty);
        if (tab == 0 || tab == 2 || tab == 3) {
            auto* grid = new StudioGrid(kCardWidthWide, heights[grids_.size()]);
            grid->setObjectName(QStringLiteral("studioGrid%1").arg(tab));
            grids_.append(grid);
            box->addWidget(grid);
        } else {
            // The two list tabs, 1 and 4, get a spinner and a plain column instead of a grid; the
            // members that receive them are chosen by tab number.
            auto* spinner = new Spinner;
            box->addWidget(spinner, 0, Qt::AlignHCenter);
            auto* list = new QVBoxLayout;
            list->setSpacing(8);
            box->addLayout(list);
            (tab == 1 ? skillsSpinner_ : resourcesSpinner_) = spinner;
            (tab == 1 ? skillList_ : resourceList_) = list;
        }
        box->addWidget(empty);
        box->addStretch(1);
        // Pages are added in tab order, which lets `onChanged` use the tab number as the page
        // index.
        body_->addWidget(page(holder));
    }
    column->addWidget(body_, 1);
    stack_->addWidget(content);
    // Fills in the texts left blank above. It has to come last, because it writes to the empty
    // labels and, through `applyWidth`, to the three grids.
    retranslate();
}

// Sets the texts that depend on the language alone. Tab titles and the note also depend on counts
// and the current tab, so `applyFilter` and `onChanged` write those.
void StudioView::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.text(kTitle));
    subtitle_->setText(l10n.text(kSubtitle));
    templates_->setToolTip(l10n.text(kTemplatesTip));
    search_->setPlaceholderText(l10n.text(kStudioViewSearchHint));
    clear_->setText(l10n.text(kClear));
    for (int tab = 0; tab < 5; ++tab)
        empties_[tab]->setText(l10n.text(tab == 1 ? kNoSkills : kStudioViewNoMatch));
    applyWidth();
}

void StudioView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Every card carries texts of the language: made again.
        cardsFor_ = nullptr;
        barFor_ = nullptr;
        // With the markers reset, the checks in the build methods no longer match and `onChanged`
        // makes the parts anew. Resource rows wait until it runs with tab 4 current.
        skillsFor_ = -1;
        resourcesFor_ = nullptr;
        onChanged();
    }
    QWidget::changeEvent(event);
}

void StudioView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

// Switches between the wide and narrow layout. It runs on each resize, and also after new texts or
// new cards, since the button's caption and the grid widths depend on both language and width.
void StudioView::applyWidth() {
    wide_ = width() >= kWideFrom;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    subtitle_->setVisible(wide_);
    // In a narrow view the button keeps only its icon; the tooltip set in `retranslate` still says
    // what it opens.
    templates_->setText(wide_ ? l10n.text(kTemplates) : QString());
    search_->setFixedWidth(wide_ ? 300 : 200);
    const int card = wide_ ? kCardWidthWide : kCardWidthNarrow;
    grids_[0]->setMaxWidth(card);
    grids_[1]->setMaxWidth(card - kPiecesLess);
    grids_[2]->setMaxWidth(card);
}

// Turns a tab number into a grid, as `grids_` has no entries for the list tabs: tab 3 is grid 2.
// Tabs 1 and 4 give null, so callers must check.
StudioGrid* StudioView::grid(int tab) const {
    switch (tab) {
    case 0:
        return grids_[0];
    case 2:
        return grids_[1];
    case 3:
        return grids_[2];
    default:
        return nullptr;
    }
}

QWidget* StudioView::currentPage() const {
    return body_->currentWidget();
}

QList<QWidget*> StudioView::skillRows() const {
    QList<QWidget*> rows;
    // A layout item can be a spacer or a nested layout, for which `widget()` is null; those are
    // skipped.
    for (int i = 0; i < skillList_->count(); ++i)
        if (QWidget* w = skillList_->itemAt(i)->widget()) rows.append(w);
    return rows;
}

QList<QWidget*> StudioView::resourceRows() const {
    QList<QWidget*> rows;
    for (int i = 0; i < resourceList_->count(); ++i)
        if (QWidget* w = resourceList_->itemAt(i)->widget()) rows.append(w);
    return rows;
}

void StudioView::showMessage(const QString& message) {
    showSnackBar(this, message);
}

void StudioView::openUrl(const QUrl& url) {
    host().openUrl(url);
}

// Carries over the expert, the intent and the skill name; the other wizard options keep their
// defaults.
void StudioView::startWizard(const StudioWizardStart& start) {
    NewProjectWizard::Options options;
    options.expert = start.expert;
    options.preIntent = start.preIntent;
    options.preSkillName = start.preSkillName;
    NewProjectWizard::show(this, app_, options);
}

// Compares the catalogue's address, so a new catalogue object triggers a rebuild and a repeated
// signal doesn't. The data is dereferenced without a null check; `onChanged` calls this only once
// the state is ready.
void StudioView::buildCards() {
    const StudioData* data = state_->catalogue().get();
    if (data == cardsFor_) return;
    cardsFor_ = data;
    // The index answers with positions in this same data, and the cards below are added in its
    // order. Index and cards must therefore be replaced together, or a filter would show the wrong
    // cards.
    index_ = std::make_unique<StudioMatchIndex>(*data);
    for (StudioGrid* grid : grids_)
        grid->clearCards();
    for (const DomainExpert& expert : data->experts)
        grids_[0]->addCard(new StudioExpertCard(expert, state_.get()));
    for (const CodeTemplate& piece : data->templates)
        grids_[1]->addCard(new StudioPieceCard(piece));
    for (const PrefabMockup& mockup : data->mockups)
        grids_[2]->addCard(new StudioMockupCard(mockup, state_.get()));
    applyWidth();
}

// Skills are tracked by a revision number instead of an address. When it moves, the whole list is
// cleared and made again.
void StudioView::buildSkillRows() {
    if (state_->skillsRevision() == skillsFor_) return;
    skillsFor_ = state_->skillsRevision();
    clearLayout(skillList_);
    for (const SkillSummary& skill : state_->skills())
        skillList_->addWidget(new StudioSkillRow(skill, state_.get()));
}

void StudioView::buildResourceRows() {
    const ResourceLibrary* library = state_->resources().get();
    if (library == resourcesFor_) return;
    resourcesFor_ = library;
    // New rows all start out shown, so the remembered search is dropped; otherwise the same search
    // text would count as already applied and leave them unfiltered.
    resourcesFilteredFor_.reset();
    clearLayout(resourceList_);
    // Without a library the old rows are gone and nothing replaces them; `onChanged` shows the
    // spinner in that case.
    if (!library) return;
    for (const GraphicResource& resource : library->recursos)
        resourceList_->addWidget(new StudioResourceRow(resource, state_.get()));
}

void StudioView::onChanged() {
    // An error comes before readiness, so its text shows even while nothing is loaded. Both early
    // returns leave the content page as it was.
    if (!state_->errorText().isEmpty()) {
        error_->setText(state_->errorText());
        stack_->setCurrentIndex(0);
        return;
    }
    if (!state_->ready()) {
        stack_->setCurrentIndex(1);
        return;
    }
    stack_->setCurrentIndex(2);
    // The address of the options stands for their identity: the facet bar is rebuilt only when the
    // state holds another object.
    if (&*state_->facetOptions() != barFor_) {
        barFor_ = &*state_->facetOptions();
        facetBar_->rebuild();
    }
    buildCards();
    buildSkillRows();
    const int tab = state_->tab();
    // Made when their tab is first shown: a thousand rows that exist cost
    // every keystroke of the other tabs a third more.
    if (tab == 4) buildResourceRows();
    for (int i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->isChecked() != (i == tab)) tabs_[i]->setChecked(i == tab);
    note_->setText(AppLocalizations::of(this).text(kNotes[tab]));
    body_->setCurrentIndex(tab);
    skillsSpinner_->setVisible(state_->skillsLoading());
    resourcesSpinner_->setVisible(!state_->resources());
    // Runs last because it needs the cards and index made above, and because fresh cards still
    // have to be matched against the current filter.
    applyFilter();
}

void StudioView::applyFilter() {
    // `filterChanged` can arrive before any cards were built, and `index_` exists only from the
    // first `buildCards` on.
    if (!state_->ready() || !cardsFor_) return;
    const StudioSelection selection = state_->_selection();
    // Filling this array also does the work: each `showMatching` call shows and hides its cards
    // and returns how many are left. The entries are in tab order, and the last is the size of the
    // whole library, or 0 while there is none.
    const int counts[] = {showMatching(grids_[0], index_->experts(selection)), int(state_->skills().size()),
                          showMatching(grids_[1], index_->templates(selection)),
                          showMatching(grids_[2], index_->mockups(selection)),
                          state_->resources() ? int(state_->resources()->recursos.size()) : 0};
    // The resource rows follow only while their tab is shown (and when it
    // is shown again): a thousand rows hidden and shown on every keystroke
    // cost more than matching everything else.
    const ResourceLibrary* library = state_->resources().get();
    // Of the whole selection, only the search text matters to the resources, so a change of facets
    // alone skips this pass.
    if (library && state_->tab() == 4 && resourcesFilteredFor_ != selection.search) {
        resourcesFilteredFor_ = selection.search;
        const QList<GraphicResource> kept = library->filtradas(selection.search);
        // The same single-cursor walk as in `showMatching`, matched by id. It relies on
        // `filtradas` keeping the library's order: for rows a, b, c, d and kept b, d the cursor
        // stops at b, then d. In another order it would stall and hide the rest.
        qsizetype next = 0;
        for (QWidget* row : resourceRows()) {
            const bool show =
                next < kept.size() && static_cast<StudioResourceRow*>(row)->resource().id == kept[next].id;
            if (show) ++next;
            if (row->isHidden() == show) row->setVisible(show);
        }
    }
    const AppLocalizations& l10n = AppLocalizations::of(this);
    for (int i = 0; i < 5; ++i)
        tabs_[i]->setText(l10n.text(kTabs[i]) + QStringLiteral(" · ") + QString::number(counts[i]));
    for (int tab : {0, 2, 3})
        empties_[tab]->setVisible(counts[tab] == 0);
    // An empty list while loading is shown by the spinner, not as "no skills".
    empties_[1]->setVisible(!state_->skillsLoading() && state_->skills().isEmpty());
    clear_->setVisible(!selection.isEmpty());
    facetBar_->refresh();
    // Brings the field in line when the state's search changed elsewhere, as by clearing.
    // `setText` moves the cursor to the end, so doing it without the check would disturb typing in
    // the middle of the text.
    if (search_->text() != state_->search()) search_->setText(state_->search());
}

}  // namespace vx::app
