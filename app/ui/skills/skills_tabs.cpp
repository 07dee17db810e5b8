/*
 * Builds the five tabs of the skills screen: catalogue, sources, collections, own skills and
 * activity. Each constructor lays out the lasting frame and leaves it unfilled; refresh() then
 * reads SkillsViewState and fills it, so it has to run once before a tab shows data and again
 * after each change. The sources, collections and activity tabs drop all their rows and build new
 * ones, while the catalogue and own-skills tabs keep their widgets and pass new data to a
 * SkillCardList. User actions go straight to the state object, and the tabs keep no copy of the
 * data outside the handlers of their rows.
 */
#include "ui/skills/skills_tabs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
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

// In these texts English comes first and Spanish second. They are resolved inside refresh(), so
// each refresh looks them up again.
constexpr Text kNoSkills{"No skills yet. Load the initial catalog or check a source.",
                         "Aún no hay skills. Cargue el catálogo inicial o revise una fuente."};
constexpr Text kSearchHint{"Search in Spanish or English (name, topic, tag)…",
                           "Buscar en español o inglés (nombre, tema, etiqueta)…"};
constexpr Text kAllSpecialties{"All specialties", "Todas las especialidades"};
constexpr Text kAllLicenses{"All licenses", "Todas las licencias"};
constexpr Text kImport{"Import from index", "Importar del índice"};
constexpr Text kAddSource{"Add source", "Agregar fuente"};
constexpr Text kNoSources{
    "No sources registered. Add a GitHub repository to discover new skills.",
    "No hay fuentes registradas. Agregue un repositorio de GitHub para descubrir nuevas "
    "skills."};
constexpr Text kActive{"Active", "Activa"};
constexpr Text kUnavailable{"Unavailable", "No disponible"};
constexpr Text kGitHubRepo{"GitHub repository", "Repositorio de GitHub"};
constexpr Text kNeverChecked{"Never checked", "Nunca revisada"};
// Ends in a space because the date is appended directly to it.
constexpr Text kLastCheck{"Last check: ", "Última revisión: "};
constexpr Text kCheckSource{"Check source", "Revisar fuente"};
constexpr Text kDelete{"Delete", "Eliminar"};
constexpr Text kNewCollection{"New collection", "Nueva colección"};
constexpr Text kNoCollections{"No collections yet.", "Aún no hay colecciones."};
constexpr Text kBuiltIn{"Built-in", "Integrada"};
constexpr Text kEditCollection{"Edit collection", "Editar colección"};
constexpr Text kNoActivity{"No activity yet.", "Aún no hay actividad."};

// Empties a rows layout before a rebuild. takeAt() hands over the layout item but not its widget,
// so both have to be disposed of. It handles widgets placed directly in the layout, which is why
// each row is added as one widget and not as a nested layout.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deferred because a refresh may be running inside a click handler of a button in one of
        // these rows; deleting that button at once would pull it away under its own signal.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

// A scrolling column of rows; the rows' layout.
QVBoxLayout* scrollingRows(QVBoxLayout* into, const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    // Lets the body follow the width of the scroll area, which word-wrapped texts in the rows need
    // in order to wrap at the visible edge.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* body = new QWidget;
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // Rows live in a layout of their own, above the stretch. clear() can then empty it without
    // removing the stretch, and added rows stay packed at the top however few there are.
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    column->addLayout(rows);
    column->addStretch(1);
    // The scroll area takes ownership of the body here, after its layout is in place.
    scroll->setWidget(body);
    into->addWidget(scroll, 1);
    return rows;
}

// A card that runs `tap` when clicked outside its buttons.
class CardFrame : public QFrame {
public:
    CardFrame(const QString& objectName, std::function<void()> tap = {}) : tap_(std::move(tap)) {
        setObjectName(objectName);
        // The rule is tied to the object name, so labels and buttons inside the card do not pick
        // up the panel background and rounded corners.
        setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                          .arg(objectName, theme::css(theme::kPanel)));
        // Source cards are created without a tap and so keep the normal cursor; collection cards
        // open on a click and show the hand.
        if (tap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The position is checked because a release is also delivered when the mouse was pressed
        // on the card and dragged off it; letting go outside cancels the tap.
        if (tap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // The tap may lead to a refresh that destroys this card and `tap_` with it. The copy
            // keeps the callable and its captures alive until it returns, and the early return
            // keeps the code off the members afterwards.
            auto tap = tap_;
            tap();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> tap_;
};

QLabel* iconLabel(const QString& name, const QColor& colour) {
    auto* label = new QLabel;
    label->setPixmap(iconPixmap(name, colour, 24));
    // The box is the same for each icon, so the texts of all cards start at the same offset.
    label->setFixedSize(28, 28);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// ---- catalogue ----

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
    // Added first and therefore page 0, the index refresh() uses to return from the empty panel.
    pages_->addWidget(list);
    // textEdited fires for typing only, not for setText(), so the text that refresh() writes back
    // does not come round as a new query.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { state_->setQuery(text); });
    // Picking the all-values entry arrives here as an empty string, which clears the filter. The
    // licence drop-down works the same way.
    connect(specialty_, &FilterDropdown::chosen, this,
            [this](const QString& value) { state_->setSpecialty(value); });
    connect(license_, &FilterDropdown::chosen, this,
            [this](const QString& value) { state_->setLicense(value); });
    connect(cards_, &SkillCardList::skillClicked, this, [this](const QString& id) { state_->openSkill(id); });
}

// Shows one of two pages: the empty panel when the catalogue itself has no skills, else the
// filters and cards. A search without hits is not the first case as long as catalogEmpty() is
// false; the filters then stay in reach.
void CatalogTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    if (state_->catalogEmpty()) {
        // The panel is rebuilt rather than reused, so its message is looked up again. The old one
        // is deleted later, and the pointer is replaced at once on the next line.
        if (emptyPanel_) emptyPanel_->deleteLater();
        emptyPanel_ = skillEmptyPanel(l10n.text(kNoSkills));
        pages_->addWidget(emptyPanel_);
        pages_->setCurrentWidget(emptyPanel_);
        return;
    }
    pages_->setCurrentIndex(0);
    search_->setPlaceholderText(l10n.text(kSearchHint));
    // Written only when it differs, because setText() moves the cursor to the end, which would
    // disturb someone typing in the middle of the query.
    if (search_->text() != state_->query()) search_->setText(state_->query());
    // No label function is passed, so specialties are listed exactly as the state gives them.
    specialty_->setup(l10n.text(kAllSpecialties), state_->specialtyOptions(), state_->specialty());
    // The label function changes only what is displayed: the value "incompatible" is listed as
    // "Incompatible rights", while the state still receives the code.
    license_->setup(l10n.text(kAllLicenses), skillLicenseClasses(), state_->license(),
                    [&l10n](const QString& value) { return skillLicenseLabel(l10n, value); });
    cards_->setSkills(state_->skills());
}

// ---- sources ----

SourcesTab::SourcesTab(SkillsViewState* state, QWidget* parent) : SkillsTab(state, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the rows layout is kept; refresh() empties and refills it, and the scroll area around
    // it stays.
    rows_ = scrollingRows(layout, QStringLiteral("skillsSources"));
}

// Rebuilds everything below the scroll area: the button row first, then one card per source. The
// buttons are part of the rows and so are created anew each time.
void SourcesTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    clear(rows_);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    QPushButton* import =
        skillOutlinedButton(l10n.text(kImport), QStringLiteral("storefront"), QStringLiteral("skillsImport"));
    QPushButton* add =
        skillOutlinedButton(l10n.text(kAddSource), QStringLiteral("link"), QStringLiteral("skillsAddSource"));
    import->setEnabled(!state_->busy());
    // busy() is read once, at build time. The buttons change only with the next refresh(), so one
    // is needed both when work starts and when it ends.
    add->setEnabled(!state_->busy());
    connect(import, &QPushButton::clicked, state_, &SkillsViewState::_importarDelIndice);
    connect(add, &QPushButton::clicked, state_, &SkillsViewState::_addSourceDialog);
    row->addWidget(import);
    row->addWidget(add);
    rows_->addWidget(buttons);
    if (state_->sources().isEmpty()) {
        rows_->addWidget(skillEmptyPanel(l10n.text(kNoSources)));
        // The import and add buttons are already in place above the message, so an empty list can
        // still be filled.
        return;
    }
    for (const SkillSource& source : state_->sources()) {
        // Any status other than exactly "active" shows the broken-link icon and the red
        // "Unavailable" chip.
        const bool active = source.status == QLatin1String("active");
        auto* card = new CardFrame(QStringLiteral("skillSourceCard"));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(14, 12, 10, 12);
        line->addWidget(active ? iconLabel(QStringLiteral("link"), theme::kAccent)
                               : iconLabel(QStringLiteral("link_off"), skill_colors::kRed),
                        0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(4);
        text->addWidget(skillLabel(source.name, 14, theme::kText, QFont::Bold));
        QLabel* url = skillLabel(source.url, 12, theme::kSecondaryText);
        // Lets the user select and copy the address with the mouse.
        url->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->addWidget(url);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        chips->addWidget(active ? skillChip(l10n.text(kActive), skill_colors::kGreen)
                                : skillChip(l10n.text(kUnavailable), skill_colors::kRed));
        // A known kind gets a translated name; any other is shown as stored.
        chips->addWidget(
            skillChip(source.kind == QLatin1String("github_repo") ? l10n.text(kGitHubRepo) : source.kind,
                      skill_colors::kBlueGrey));
        // The time is optional. Without one the text is "Never checked"; with a stored 0,
        // skillDate() gives a dash and the text reads "Last check: —".
        chips->addWidget(skillLabel(source.lastCheckedAt
                                        ? l10n.text(kLastCheck) + skillDate(*source.lastCheckedAt)
                                        : l10n.text(kNeverChecked),
                                    11.5, theme::kFaintText));
        chips->addStretch(1);
        text->addLayout(chips);
        line->addLayout(text, 1);
        // Checking is offered for GitHub repositories only; a source of another kind has just the
        // delete button.
        if (source.kind == QLatin1String("github_repo")) {
            QToolButton* check = skillIconButton(QStringLiteral("sync"), theme::kAccent,
                                                 l10n.text(kCheckSource), QStringLiteral("skillSourceCheck"));
            check->setEnabled(!state_->busy());
            // The source is captured by copy: the loop reference would not outlive this call, and
            // the state's list may have changed by the time of the click.
            connect(check, &QToolButton::clicked, state_, [this, source] { state_->_checkSource(source); });
            line->addWidget(check);
        }
        QToolButton* remove = skillIconButton(QStringLiteral("delete_outline"), theme::kSecondaryText,
                                              l10n.text(kDelete), QStringLiteral("skillSourceDelete"));
        connect(remove, &QToolButton::clicked, state_, [this, source] { state_->deleteSource(source); });
        line->addWidget(remove);
        rows_->addWidget(card);
    }
}

// ---- collections ----

CollectionsTab::CollectionsTab(SkillsViewState* state, QWidget* parent) : SkillsTab(state, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // As in the sources tab, the frame is lasting and refresh() replaces the rows inside it.
    rows_ = scrollingRows(layout, QStringLiteral("skillsCollections"));
}

// Builds the header with the create button, then one card per collection. The header comes before
// the check for an empty list, so the first collection can be made from here.
void CollectionsTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    clear(rows_);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(skillLabel(l10n.text(kNewCollection), 13, theme::kFaintText));
    row->addStretch(1);
    QPushButton* create = skillOutlinedButton(l10n.text(kNewCollection), QStringLiteral("create_new_folder"),
                                              QStringLiteral("skillsNewCollection"));
    // No collection means a new one; the edit button below passes an existing one to the same
    // method.
    connect(create, &QPushButton::clicked, state_, [this] { state_->_collectionDialog(std::nullopt); });
    row->addWidget(create);
    rows_->addWidget(header);
    if (state_->collections().isEmpty()) {
        rows_->addWidget(skillEmptyPanel(l10n.text(kNoCollections)));
        return;
    }
    for (const SkillCollectionInfo& collection : state_->collections()) {
        // A click on the card opens the collection. The edit and delete buttons take their own
        // clicks, so using them does not open it as well. The captured copy stays valid after the
        // state's list changes.
        auto* card = new CardFrame(QStringLiteral("skillCollectionCard"),
                                   [this, collection] { state_->openCollection(collection); });
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(14, 12, 10, 12);
        line->addWidget(
            iconLabel(collection.builtin ? QStringLiteral("inventory_2") : QStringLiteral("folder"),
                      skill_colors::kViolet),
            0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        auto* title = new QHBoxLayout;
        title->addWidget(skillLabel(collection.name, 14, theme::kText, QFont::Bold));
        if (collection.builtin) title->addWidget(skillChip(l10n.text(kBuiltIn), skill_colors::kBlueGrey));
        title->addStretch(1);
        text->addLayout(title);
        // Without a description no label is added, so the card does not keep a blank line.
        if (!collection.description.isEmpty()) {
            QLabel* description = skillLabel(collection.description, 12, theme::kSecondaryText);
            description->setWordWrap(true);
            text->addWidget(description);
        }
        line->addLayout(text, 1);
        line->addWidget(skillLabel(QString::number(collection.count) + QStringLiteral(" skills"), 12,
                                   theme::kSecondaryText));
        // Built-in collections can be edited too; what they lack is the delete button. Such a card
        // shows the box icon, the "Built-in" chip and the edit button, while a user's own shows
        // the folder icon and both buttons.
        QToolButton* edit =
            skillIconButton(QStringLiteral("edit"), theme::kSecondaryText, l10n.text(kEditCollection),
                            QStringLiteral("skillCollectionEdit"));
        connect(edit, &QToolButton::clicked, state_,
                [this, collection] { state_->_collectionDialog(collection); });
        line->addWidget(edit);
        if (!collection.builtin) {
            QToolButton* remove =
                skillIconButton(QStringLiteral("delete_outline"), theme::kSecondaryText, l10n.text(kDelete),
                                QStringLiteral("skillCollectionDelete"));
            connect(remove, &QToolButton::clicked, state_,
                    [this, collection] { state_->deleteCollection(collection); });
            line->addWidget(remove);
        }
        rows_->addWidget(card);
    }
}

// ---- my skills ----

MySkillsTab::MySkillsTab(SkillsViewState* state, QWidget* parent)
    : SkillsTab(state, parent), cards_(new SkillCardList(QStringLiteral("skillsMineCards"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cards_);
    // Opens the same detail record as a click in the catalogue.
    connect(cards_, &SkillCardList::skillClicked, this, [this](const QString& id) { state_->openSkill(id); });
}

// Adds no empty panel of its own: an empty list goes to the card list like any other.
void MySkillsTab::refresh() {
    cards_->setSkills(state_->mySkills());
}

// ---- activity ----

ActivityTab::ActivityTab(SkillsViewState* state, QWidget* parent) : SkillsTab(state, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rows_ = scrollingRows(layout, QStringLiteral("skillsActivity"));
}

// Lists the entries in the order the state gives them, without sorting or grouping. An empty log
// shows the message alone.
void ActivityTab::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    clear(rows_);
    if (state_->activity().isEmpty()) {
        rows_->addWidget(skillEmptyPanel(l10n.text(kNoActivity)));
        return;
    }
    for (const SkillActivity& entry : state_->activity()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("skillActivityRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 2, 4, 2);
        // A box of fixed width around the chip makes a column: chips differ in length, yet the
        // detail texts all start at the same place. The stretch after the chip keeps it at the
        // left of the box.
        auto* kind = new QWidget;
        kind->setFixedWidth(118);
        auto* kindLine = new QHBoxLayout(kind);
        kindLine->setContentsMargins(0, 0, 0, 0);
        // A kind without a label appears as its raw code, so new kinds still show up in the log.
        kindLine->addWidget(skillChip(skillActivityLabel(l10n, entry.kind), skill_colors::kViolet));
        kindLine->addStretch(1);
        line->addWidget(kind);
        QLabel* detail = skillLabel(entry.detail, 13, theme::kText);
        detail->setWordWrap(true);
        // The detail takes all the remaining width and wraps, which pushes the date to the right
        // edge.
        line->addWidget(detail, 1);
        line->addWidget(skillLabel(skillDate(entry.createdAt), 11, theme::kFaintText));
        rows_->addWidget(row);
    }
}

}  // namespace vx::app
