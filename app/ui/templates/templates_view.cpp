/*
 * Shows the state held by TemplatesViewState and feeds the user's input back to it. The search
 * field, the filters and the clear button call the state's setters; its `changed` signal runs
 * refresh, which writes the stored values back into the widgets. Those write-backs are silent, so
 * the circle ends there. refresh also picks one of three pages, for loading, error or content, and
 * builds the cards the first time there is content to show. retranslate sets the fixed texts and
 * then calls refresh for the composed ones.
 */
#include "ui/templates/templates_view.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/explorer/flow_layout.h"
#include "ui/templates/template_card.h"
#include "ui/templates/template_dialog.h"
#include "ui/templates/template_filter.h"
#include "ui/templates/template_widgets.h"

namespace vx::app {
namespace {

constexpr Text kTemplatesViewTitle{"Code pieces", "Piezas de código"};
constexpr Text kPieces{" pieces", " piezas"};
constexpr Text kTemplatesViewSubtitle{
    "Reusable pieces — scaffolds, schemas, configs and tests — that the agent can reuse instead of "
    "regenerating.",
    "Piezas reutilizables —andamios, esquemas, configuraciones y pruebas— que el agente reutiliza en lugar "
    "de regenerar."};
constexpr Text kTemplatesViewSearchHint{"Search templates…", "Buscar plantilla…"};
constexpr Text kTemplatesViewPlatform{"Platform", "Plataforma"};
constexpr Text kLanguage{"Language", "Lenguaje"};
constexpr Text kTemplatesViewDatabase{"Database", "Base de datos"};
constexpr Text kAll{"All", "Todos"};
constexpr Text kClearFilters{"Clear filters", "Quitar filtros"};
constexpr Text kTemplatesViewNoMatch{"No template matches the filter.",
                                     "Ninguna plantilla coincide con el filtro."};

constexpr int kSearchWidth = 300;
constexpr int kCardGap = 8;

// These values are indexes into pages_ and must match the order in which the constructor adds the
// pages.
enum Page { loadingPage, errorPage, contentPage };
// Indexes into results_, again in the order of its addWidget calls.
enum Result { noMatchResult, listResult };

}  // namespace

// The widgets are created without a parent and get one when they are added to a layout or a stack
// below. The state is a child of this view and takes over the loader.
TemplatesView::TemplatesView(QWidget* parent, TemplatesViewState::Loader loader)
    : QWidget(parent),
      state_(new TemplatesViewState(std::move(loader), this)),
      pages_(new QStackedWidget),
      error_(templateLabel(QString(), 14, theme::kError)),
      title_(templateLabel(QString(), 22, theme::kText, QFont::Bold)),
      count_(templateLabel(QString(), 13, theme::kSecondaryText)),
      subtitle_(new ElidedLabel(QStringLiteral("templatesSubtitle"), nullptr)),
      search_(new QLineEdit),
      platform_(new TemplateFilter(QStringLiteral("templatesPlatform"))),
      language_(new TemplateFilter(QStringLiteral("templatesLanguage"))),
      database_(new TemplateFilter(QStringLiteral("templatesDatabase"))),
      clear_(new QPushButton),
      results_(new QStackedWidget),
      noMatch_(templateLabel(QString(), 14, theme::kFaintText)),
      list_(new QVBoxLayout) {
    setObjectName(QStringLiteral("templatesView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);

    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("templatesLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(nullptr, 36), 0, Qt::AlignCenter);
    pages_->addWidget(loading);

    error_->setObjectName(QStringLiteral("templatesError"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    pages_->addWidget(error_);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("templatesContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    title_->setObjectName(QStringLiteral("templatesTitle"));
    count_->setObjectName(QStringLiteral("templatesCount"));
    titleRow->addWidget(title_);
    titleRow->addWidget(count_, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    heading->addLayout(titleRow);
    subtitle_->setFont(uiFont(13));
    subtitle_->setColour(theme::kSecondaryText);
    subtitle_->setToolTipFollowsText(true);
    // With the Ignored policy the long subtitle takes whatever width is left instead of forcing
    // the header, and with it the window, to be wide enough for the full text.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->addWidget(subtitle_);
    header->addLayout(heading, 1);
    search_->setObjectName(QStringLiteral("templatesSearch"));
    search_->setFixedWidth(kSearchWidth);
    search_->setFont(uiFont(13));
    search_->setClearButtonEnabled(false);
    search_->addAction(icon(QStringLiteral("search"), theme::kSecondaryText, 18), QLineEdit::LeadingPosition);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 10px; padding: 7px 8px; }"
                                          "QLineEdit:focus { border: 1px solid %4; }")
                               .arg(theme::css(theme::kBackground), theme::css(theme::kText),
                                    theme::css(theme::kStrongBorder), theme::css(theme::kAccent)));
    // textChanged fires on each keystroke but also on setText, which is why refresh blocks the
    // field's signals when it writes the query back.
    connect(search_, &QLineEdit::textChanged, state_, &TemplatesViewState::setQuery);
    header->addWidget(search_, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* filters = new QWidget;
    filters->setObjectName(QStringLiteral("templatesFilters"));
    auto* flow = new FlowLayout(filters, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(platform_);
    flow->addWidget(language_);
    flow->addWidget(database_);
    // `chosen` reports only the user's own choices, so the setup calls in refresh do not come back
    // to the state through these three connections.
    connect(platform_, &TemplateFilter::chosen, state_, &TemplatesViewState::setPlatformFilter);
    connect(language_, &TemplateFilter::chosen, state_, &TemplatesViewState::setLanguageFilter);
    connect(database_, &TemplateFilter::chosen, state_, &TemplatesViewState::setDatabaseFilter);
    clear_->setObjectName(QStringLiteral("templatesClearFilters"));
    clear_->setIcon(icon(QStringLiteral("filter_alt_off"), theme::kAccent, 18));
    clear_->setFont(uiFont(13, QFont::Medium));
    clear_->setCursor(Qt::PointingHandCursor);
    // The search field keeps the focus when the filters are cleared.
    clear_->setFocusPolicy(Qt::NoFocus);
    // The hover fill is the accent at 10 percent: 45, 212, 191 is 0x2D, 0xD4, 0xBF, the same as
    // templateColours::kCategory.
    clear_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " border-radius: 8px; padding: 6px 10px; }"
                                         "QPushButton:hover { background: rgba(45, 212, 191, 0.10); }")
                              .arg(theme::css(theme::kAccent)));
    connect(clear_, &QPushButton::clicked, state_, &TemplatesViewState::_clearFilters);
    flow->addWidget(clear_);
    column->addWidget(filters);

    noMatch_->setObjectName(QStringLiteral("templatesNoMatch"));
    noMatch_->setAlignment(Qt::AlignCenter);
    // Added first, to be page noMatchResult; the scroll area follows as listResult.
    results_->addWidget(noMatch_);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("templatesList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click in the list would otherwise move the focus from the search field to the scroll area.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("templatesListBody"));
    // Limited to the body by its object name, so that the rule does not reach the cards inside.
    body->setStyleSheet(QStringLiteral("QWidget#templatesListBody { background: transparent; }"));
    // The body takes ownership of the layout; list_ stays as a plain pointer through which
    // buildCards adds the cards later.
    body->setLayout(list_);
    list_->setContentsMargins(0, 0, 6, 0);
    list_->setSpacing(kCardGap);
    // Keeps a short list at the top. buildCards counts on this stretch being the last item, as it
    // inserts each card just before it.
    list_->addStretch(1);
    scroll->setWidget(body);
    results_->addWidget(scroll);
    column->addWidget(results_, 1);
    pages_->addWidget(content);

    // Connected before the first refresh, so no later change is missed. The retranslate call below
    // then shows the state as it stands, even if loading has already ended.
    connect(state_, &TemplatesViewState::changed, this, &TemplatesView::refresh);
    retranslate();
}

void TemplatesView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Also serves as the first fill from the constructor, when cards_ is still empty.
void TemplatesView::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.text(kTemplatesViewTitle));
    subtitle_->setText(l10n.text(kTemplatesViewSubtitle));
    search_->setPlaceholderText(l10n.text(kTemplatesViewSearchHint));
    clear_->setText(l10n.text(kClearFilters));
    noMatch_->setText(l10n.text(kTemplatesViewNoMatch));
    for (TemplateCard* card : cards_)
        card->retranslate();
    // The count and the filter items are put together from translated parts in refresh, so they
    // need this call to change language.
    refresh();
}

// Runs once, from refresh. A flag records that, not the number of cards, because an empty
// catalogue would otherwise look unbuilt on each refresh.
void TemplatesView::buildCards() {
    cardsBuilt_ = true;
    if (!state_->catalog()) return;
    for (const CodeTemplate& t : state_->catalog()->templates) {
        auto* card = new TemplateCard(t);
        // Inserted before the closing stretch, in catalogue order.
        list_->insertWidget(list_->count() - 1, card);
        // A card's position here equals its template's index in the catalogue; refresh relies on
        // that when it compares positions with the visible indexes.
        cards_.append(card);
        // The lambda captures the pointer, not the template. The card is also the sender, so it
        // still exists whenever this runs.
        connect(card, &TemplateCard::tapped, this, [this, card] { _openTemplate(card->codeTemplate()); });
    }
}

// The order of the checks matters: the catalogue is touched only after loading and error have both
// been ruled out.
void TemplatesView::refresh() {
    if (state_->loading()) {
        pages_->setCurrentIndex(loadingPage);
        return;
    }
    if (!state_->loadError().isEmpty()) {
        error_->setText(state_->loadError());
        pages_->setCurrentIndex(errorPage);
        return;
    }
    if (!cardsBuilt_) buildCards();
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const QList<int> visible = state_->visibleIndexes();
    // This is the number of templates that pass the filters, not the size of the catalogue.
    count_->setText(QString::number(visible.size()) + l10n.text(kPieces));

    // The field shows the stored query, so clearing the filters empties it too.
    if (search_->text() != state_->query()) {
        // Without the blocker setText would call setQuery again. The comparison above matters too:
        // setText moves the cursor to the end, which would disturb typing in the middle of the
        // text.
        const QSignalBlocker blocker(search_);
        search_->setText(state_->query());
    }
    const TemplateCatalog& catalog = *state_->catalog();
    const QString all = l10n.text(kAll);
    // The filters can be set up on every refresh, since they rebuild their items only when a text
    // or a value has changed.
    platform_->setup(l10n.text(kTemplatesViewPlatform), all, catalog.platforms(), state_->platformFilter());
    language_->setup(l10n.text(kLanguage), all, catalog.languages(), state_->languageFilter());
    database_->setup(l10n.text(kTemplatesViewDatabase), all, catalog.databases(), state_->databaseFilter());
    clear_->setVisible(state_->filtered());

    // Walks cards and visible indexes side by side, which needs the indexes in ascending order.
    // With five cards and visible {1, 3}, card 0 is hidden, 1 is shown and moves next to 1, 2 is
    // hidden, 3 is shown and moves next to 2, and 4 is hidden because the list is used up.
    int next = 0;
    for (int i = 0; i < cards_.size(); ++i) {
        const bool shown = next < visible.size() && visible[next] == i;
        if (shown) ++next;
        cards_[i]->setVisible(shown);
    }
    results_->setCurrentIndex(visible.isEmpty() ? noMatchResult : listResult);
    // Switched last, so the page appears with its texts, filters and cards already up to date.
    pages_->setCurrentIndex(contentPage);
}

void TemplatesView::_openTemplate(const CodeTemplate& t) {
    // The dialog lives on the stack, which works because run returns only after it has closed.
    TemplateDialog dialog(this, t);
    dialog.run();
}

}  // namespace vx::app
