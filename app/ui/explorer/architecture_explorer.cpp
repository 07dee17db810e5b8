/*
 * Shows the open project as a column of cards, one for each stored blueprint that could be read,
 * with its counts and node chips. Everything on screen is written by one refresh, which the
 * constructor, the app state's signals, typing in the search field and a language change all lead
 * to. A refresh asks the state to read the blueprints and fills cards from what is already in; a
 * finished read signals and brings the next refresh. Clicks go the other way, through the
 * unsaved-edits guard to the app state. Cards and chips are reused by position, so a refresh must
 * rewrite whatever depends on the blueprint, connections included.
 */
#include "ui/explorer/architecture_explorer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/blueprint_overview.h"
#include "state/editor_controller.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/kind_styles.h"
#include "ui/explorer/explorer_widgets.h"
#include "ui/explorer/flow_layout.h"

namespace vx::app {
namespace {

constexpr Text kArchitectureExplorerTitle{"Architecture", "Arquitectura"};
constexpr Text kSearch{"Search entity, screen or process…", "Buscar entidad, pantalla o proceso…"};
constexpr Text kBlueprints{"blueprints in the project", "blueprints en el proyecto"};
constexpr Text kEmpty{
    "This project has no blueprints yet. Create one from the editor to see its architecture here.",
    "Este proyecto aún no tiene blueprints. Cree uno desde el editor para ver aquí su "
    "arquitectura."};
constexpr Text kOpen{"Open", "Abrir"};
constexpr Text kLoading{"Loading the blueprints…", "Cargando los blueprints…"};

// A count in words: none, one, or "#" standing for the count.
struct CountText {
    Text zero;
    Text one;
    // Only this form has its "#" replaced; `zero` and `one` are shown as written.
    Text other;
};
// Indexed like kPillColours and the `counts` array in BlueprintCard::show: entities, screens,
// processes, mockups, dependencies. A change of order has to be made in all three.
constexpr CountText kPills[5] = {
    {{"no entities", "sin entidades"}, {"1 entity", "1 entidad"}, {"# entities", "# entidades"}},
    {{"no screens", "sin pantallas"}, {"1 screen", "1 pantalla"}, {"# screens", "# pantallas"}},
    {{"no processes", "sin procesos"}, {"1 process", "1 proceso"}, {"# processes", "# procesos"}},
    {{"no mockups", "sin mockups"}, {"1 mockup", "1 mockup"}, {"# mockups", "# mockups"}},
    {{"no dependencies", "sin dependencias"},
     {"1 dependency", "1 dependencia"},
     {"# dependencies", "# dependencias"}},
};
const QColor kPillColours[5] = {QColor(0x60, 0xA5, 0xFA), QColor(0xA7, 0x8B, 0xFA), QColor(0x38, 0xBD, 0xF8),
                                QColor(0xF4, 0x72, 0xB6), QColor(0x9A, 0xA3, 0xAF)};

// Picks the form by count, so with the entity texts 0 gives "no entities", 1 gives "1 entity" and
// 3 turns "# entities" into "3 entities".
QString countText(const AppLocalizations& l10n, const CountText& text, int count) {
    if (count == 0) return l10n.text(text.zero);
    if (count == 1) return l10n.text(text.one);
    return l10n.text(text.other).replace(QLatin1Char('#'), QString::number(count));
}

}  // namespace

// One blueprint's card; its chips are reused by position.
class BlueprintCard : public QFrame {
public:
    // Builds the fixed frame only: header, five pills and an empty chip area. The card has no
    // blueprint until show() fills it, and the child widgets belong to it through Qt's parent
    // links.
    explicit BlueprintCard(QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("blueprintCard"));
        // The rule is tied to the object name because QLabel is a QFrame too: a bare QFrame
        // selector would draw this border around the labels as well.
        setStyleSheet(QStringLiteral("QFrame#blueprintCard { background: %1; border: 1px solid %2;"
                                     " border-radius: 12px; }")
                          .arg(theme::css(theme::kPanel), theme::css(theme::kDivider)));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 12, 14);
        column->setSpacing(10);
        auto* header = new QHBoxLayout;
        header->setSpacing(10);
        name_ = textLabel("blueprintCardName", this);
        name_->setFont(uiFont(15, QFont::Bold));
        revision_ = textLabel("blueprintCardRevision", this);
        revision_->setFont(uiFont(12));
        revision_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kFaintText)));
        open_ = textButton("blueprintCardOpen", "text", this);
        open_->setIcon(icon(QStringLiteral("open_in_new"), theme::kAccent, 16));
        header->addWidget(name_);
        header->addWidget(revision_);
        header->addStretch(1);
        header->addWidget(open_);
        column->addLayout(header);
        auto* pills = new QHBoxLayout;
        pills->setSpacing(6);
        for (int i = 0; i < 5; ++i) {
            pills_[i] = textLabel("countPill", this);
            pills_[i]->setObjectName(QStringLiteral("countPill%1").arg(i));
            pills_[i]->setFont(uiFont(11.5, QFont::Medium));
            // The text takes the full colour and the background the same colour at 0.14 opacity.
            pills_[i]->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px;"
                                                    " padding: 2px 9px; }")
                                         .arg(theme::css(kPillColours[i]), rgba(kPillColours[i], 0.14)));
            pills->addWidget(pills_[i]);
        }
        pills->addStretch(1);
        column->addLayout(pills);
        // The chips get a widget of their own so that the whole area can be hidden when there are
        // none.
        chipsArea_ = new QWidget(this);
        chips_ = new FlowLayout(chipsArea_, 6);
        column->addWidget(chipsArea_);
    }

    // Fills the card for one blueprint, perhaps another than last time. `blueprint` and `o` are
    // used only during the call; the click handlers keep copies of the ids. This overload hides
    // QWidget::show(), hence the qualified QFrame::show() at the end.
    void show(ArchitectureExplorer* screen, AppState* state, const Blueprint& blueprint,
              const BlueprintOverview& o, const AppLocalizations& l10n) {
        setTextIfChanged(name_, blueprint.name);
        setTextIfChanged(revision_, QStringLiteral("rev ") + QString::number(blueprint.revision));
        open_->setText(l10n.text(kOpen));
        // A reused card still has the handler of its last fill. Without this, handlers would pile
        // up and one click would also open the blueprint shown before. Only connections received
        // by this card are dropped.
        open_->disconnect(this);
        const QString blueprintId = blueprint.id;
        connect(open_, &QPushButton::clicked, this, [screen, state, blueprintId] {
            if (!guardUnsavedEdits(screen, *state)) return;
            // Caught here because an exception must not leave a slot and unwind through Qt's event
            // loop.
            try {
                state->openBlueprint(blueprintId);
            } catch (const std::exception& error) {
                showSnackBar(screen, errorMessage(error));
            }
        });
        const int counts[5] = {o.entities, o.screens, o.processes, o.mockups, o.dependencies};
        for (int i = 0; i < 5; ++i)
            setTextIfChanged(pills_[i], countText(l10n, kPills[i], counts[i]));

        // Buttons are made only when there are more chips than ever before on this card. After 8
        // chips, a fill with 3 rewrites buttons 0 to 2, and the loop below hides 3 to 7.
        for (int i = 0; i < o.chips.size(); ++i) {
            if (i == chipButtons_.size()) {
                auto* chip = new QPushButton(chipsArea_);
                chip->setObjectName(QStringLiteral("nodeChip"));
                chip->setCursor(Qt::PointingHandCursor);
                chip->setFont(uiFont(12));
                chip->setIconSize(QSize(14, 14));
                chip->setStyleSheet(
                    QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                   " border-radius: 12px; padding: 3px 10px; }"
                                   "QPushButton:hover { border-color: %4; }")
                        .arg(theme::css(theme::kBackground), theme::css(theme::kText),
                             theme::css(theme::kDivider), theme::css(theme::kStrongBorder)));
                chips_->addWidget(chip);
                chipButtons_.append(chip);
            }
            const BlueprintNode* node = o.chips[i];
            QPushButton* chip = chipButtons_[i];
            QString text = node->name;
            // A button reads a single "&" as a shortcut mark and swallows it, so "Q&A" is set as
            // "Q&&A" to show as "Q&A".
            text.replace(QLatin1Char('&'), QStringLiteral("&&"));
            if (chip->text() != text) chip->setText(text);
            chip->setProperty("nodeId", node->id);
            chip->setIcon(icon(iconForKind(node->kind), kindColor(node->kind), 14));
            chip->disconnect(this);
            const QString nodeId = node->id;
            connect(chip, &QPushButton::clicked, this,
                    [screen, blueprintId, nodeId] { screen->_openNode(blueprintId, nodeId); });
            chip->show();
        }
        for (int i = int(o.chips.size()); i < chipButtons_.size(); ++i)
            chipButtons_[i]->hide();
        chipsArea_->setVisible(!o.chips.isEmpty());
        // Chips were shown, hidden or given new text, so the layout must drop the sizes it worked
        // out before.
        chips_->invalidate();
        QFrame::show();
    }

private:
    QLabel* name_ = nullptr;
    QLabel* revision_ = nullptr;
    QPushButton* open_ = nullptr;
    QLabel* pills_[5] = {};
    QWidget* chipsArea_ = nullptr;
    FlowLayout* chips_ = nullptr;
    // Never shrinks: button i shows chip i, and those past the current chip count stay hidden for
    // a later fill.
    QList<QPushButton*> chipButtons_;
};

ArchitectureExplorer::ArchitectureExplorer(AppState* state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("architectureExplorer"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        explorerStyle() +
        QStringLiteral("#architectureExplorer { background: %1; }").arg(theme::css(theme::kBackground)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 22, 28, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    title_ = textLabel("architectureTitle", this);
    title_->setFont(uiFont(22, QFont::Bold));
    header->addWidget(title_);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("architectureSearch"));
    search_->addAction(icon(QStringLiteral("search"), theme::kFaintText, 18), QLineEdit::LeadingPosition);
    search_->setMaximumWidth(360);
    // textEdited fires for the user's typing, not for setText. The query is kept trimmed and in
    // lower case, so "  Order " becomes "order".
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        query_ = text.trimmed().toLower();
        refresh();
    });
    header->addWidget(search_, 1);
    header->addStretch(1);
    column->addLayout(header);
    subtitle_ = textLabel("architectureSubtitle", this);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    column->addWidget(subtitle_);
    column->addSpacing(10);

    auto* area = new QScrollArea(this);
    // The content follows the width of the viewport, so the chips have to wrap instead of
    // scrolling sideways.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    area->setWidget(content);
    cardsLayout_ = new QVBoxLayout(content);
    cardsLayout_->setContentsMargins(0, 0, 0, 24);
    cardsLayout_->setSpacing(12);
    empty_ = textLabel("architectureEmpty", content);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    cardsLayout_->addWidget(empty_);
    loading_ = textLabel("architectureLoading", content);
    loading_->setAlignment(Qt::AlignCenter);
    loading_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    cardsLayout_->addWidget(loading_);
    // The loading line and this stretch must stay the last two items: refresh() counts back from
    // the end to place new cards.
    cardsLayout_->addStretch(1);
    column->addWidget(area, 1);

    // Connected before the first refresh, which starts the reading, so that no finished read goes
    // unnoticed.
    connect(state_, &AppState::changed, this, &ArchitectureExplorer::refresh);
    connect(state_, &AppState::storedBlueprintsRead, this, &ArchitectureExplorer::refresh);
    refresh();
}

// Rebuilds the screen from the state and can run at any time. With no project the list is empty
// and the empty text shows; with no core the state's own list is used.
void ArchitectureExplorer::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    setTextIfChanged(title_, l10n.text(kArchitectureExplorerTitle));
    search_->setPlaceholderText(l10n.text(kSearch));
    const auto& project = state_->project();
    QList<BlueprintSummary> summaries = project ? state_->blueprints() : QList<BlueprintSummary>();
    if (project && state_->core()) {
        // The list as stored now, for its revisions: the one read at the open
        // is behind once a blueprint is saved.
        try {
            summaries = state_->core()->getProject(project->id).blueprints;
        } catch (const std::exception&) {
            // The list of the open stands in.
        }
    }
    setTextIfChanged(subtitle_, (project ? project->name : QString()) + QStringLiteral(" · ") +
                                    QString::number(summaries.size()) + QLatin1Char(' ') +
                                    l10n.text(kBlueprints));
    empty_->setVisible(summaries.isEmpty());
    setTextIfChanged(empty_, l10n.text(kEmpty));

    // Each blueprint is read once per revision, off the window; until it is
    // in, its card waits. One the core cannot return has no card.
    state_->readStoredBlueprints(summaries);
    // Counts filled cards, not summaries, so a skipped blueprint leaves no gap: if the second of
    // three is not in yet, the first and third take cards 0 and 1.
    int used = 0;
    bool waiting = false;
    for (const BlueprintSummary& summary : summaries) {
        // Looked up by id and revision together, so a blueprint read at revision 4 does not answer
        // for revision 5. Null means that this revision is not in.
        const StoredBlueprint* stored = state_->storedBlueprint(summary.id, summary.revision);
        if (!stored) {
            // Without a read running (no core) there is nothing to wait for.
            waiting = waiting || state_->readingStoredBlueprints();
            continue;
        }
        if (!stored->blueprint) continue;
        const Blueprint& blueprint = *stored->blueprint;
        // The layout starts with three items, so the first new card goes to index 1, between the
        // empty text and the loading line; with four items the next goes to index 2. The query
        // does not decide whether a blueprint gets a card; it is only passed on to its overview.
        if (used == cards_.size()) {
            auto* card = new BlueprintCard(cardsLayout_->parentWidget());
            // Before the loading line and the stretch.
            cardsLayout_->insertWidget(cardsLayout_->count() - 2, card);
            cards_.append(card);
        }
        // The chips point into the blueprint only while it is shown here.
        cards_[used++]->show(this, state_, blueprint, overviewOf(blueprint, query_), l10n);
    }
    for (int i = used; i < cards_.size(); ++i)
        cards_[i]->hide();
    setTextIfChanged(loading_, l10n.text(kLoading));
    // Can be visible below cards that are already filled, while others are still being read.
    loading_->setVisible(waiting);
}

// Brings a chip's node up in the editor. If its blueprint is already there, guard and opening are
// skipped and unsaved edits stay as they are. A refused guard or a failed open returns early,
// leaving this screen in place.
void ArchitectureExplorer::_openNode(const QString& blueprintId, const QString& nodeId) {
    // With no blueprint in the editor (one that failed to open) the chip opens its own.
    if (!state_->editor() || state_->editor()->blueprint.id != blueprintId) {
        // Opening another blueprint drops the open one's unsaved edits.
        if (!guardUnsavedEdits(this, *state_)) return;
        try {
            state_->openBlueprint(blueprintId);
        } catch (const std::exception& error) {
            showSnackBar(this, errorMessage(error));
            return;
        }
    }
    // The node is selected once its blueprint is in the editor; the state
    // outlives this screen, which the switch below replaces.
    AppState* state = state_;
    // The editor is fetched and its id compared only when the callback runs, since another
    // blueprint, or none, may be in the editor by then; the request for the node is then dropped.
    state->afterOpen(state, [state, blueprintId, nodeId] {
        EditorController* editor = state->editor();
        if (editor && editor->blueprint.id == blueprintId) editor->requestFocus(nodeId);
    });
    // Kept last, as no member may be touched once this screen has been replaced.
    state->setView(AppView::editor);
}

void ArchitectureExplorer::changeEvent(QEvent* event) {
    // A refresh is enough for a new language, because the translated texts are all fetched there
    // and none in the constructor.
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

}  // namespace vx::app
