/*
 * Builds the skills screen and keeps it in step with its state object. The constructor lays out
 * the header, the tab bar and the tab pages, then creates the state and connects its changed
 * signal to refresh, which rewrites the header and refreshes the current tab alone. User actions
 * go the other way, from the tab bar and the seed button to the state. When the state needs a
 * dialog or a message, it calls back through SkillsHost, whose overrides are here. The tabs point
 * to the state, so they are created after it and deleted before it.
 */
#include "ui/skills/skills_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/segment_bar.h"
#include "ui/common/theme.h"
#include "ui/skills/activity_tab.h"
#include "ui/skills/catalog_tab.h"
#include "ui/skills/collection_dialog.h"
#include "ui/skills/collections_tab.h"
#include "ui/skills/my_skills_tab.h"
#include "ui/skills/skill_detail_dialog.h"
#include "ui/skills/skill_widgets.h"
#include "ui/skills/sources_tab.h"

namespace vx::app {
namespace {

// Each Text pairs the English wording with the Spanish one, so change both together.
constexpr Text kSkillsViewSkills{"Skills", "Skills"};
constexpr Text kLoadCatalog{"Load initial catalog", "Cargar catálogo inicial"};
// A label's position is the index of its tab, so the order must match tabs_. A further tab would
// also need a higher segment count in the constructor and a higher bound in refresh.
constexpr Text kTabs[] = {{"Catalog", "Catálogo"},
                          {"Sources", "Fuentes"},
                          {"Collections", "Colecciones"},
                          {"My skills", "Mis skills"},
                          {"Activity", "Actividad"}};
constexpr Text kSkillsViewDelete{"Delete", "Eliminar"};
constexpr Text kSkillsViewAddSource{"Add source", "Agregar fuente"};
constexpr Text kSourceName{"Source name", "Nombre de la fuente"};
constexpr Text kSourceUrl{"Repository or catalog URL", "URL del repositorio o catálogo"};
constexpr Text kSkillsViewNewCollection{"New collection", "Nueva colección"};
constexpr Text kSkillsViewEditCollection{"Edit collection", "Editar colección"};
constexpr Text kCollectionName{"Collection name", "Nombre de la colección"};
constexpr Text kDescription{"Description (optional)", "Descripción (opcional)"};
constexpr Text kSkillsViewSave{"Save", "Guardar"};
constexpr Text kIndexTitle{"Portal VBC index", "Índice VBC del portal"};
constexpr Text kIndexIntro{
    "Verified sources from the official Vermilux Studio index. Registering a source installs nothing: skills "
    "arrive via Discover and are validated by hand, as the Vermilux Blueprint Convention requires.",
    "Fuentes verificadas del índice oficial de Vermilux Studio. Registrar una fuente no instala nada: las "
    "skills "
    "llegan con Descubrir y se validan a mano, como exige la Convención Vermilux."};
constexpr PluralText kRegister{{"Register # source", "Registrar # fuente"},
                               {"Register # sources", "Registrar # fuentes"}};
constexpr Text kSkillsViewCancel{"Cancel", "Cancelar"};

}  // namespace

// The header widgets and the page stack start without a parent; adding them to the column's
// layouts makes them children of this widget, which then owns them.
SkillsView::SkillsView(AppState* app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      title_(styledLabel(QString(), 22, theme::kText, QFont::Bold)),
      count_(styledLabel(QString(), 13, theme::kSecondaryText)),
      busy_(new Spinner(nullptr, 18, 2.2)),
      seed_(new QPushButton),
      segments_(nullptr),
      pages_(new QStackedWidget) {
    setObjectName(QStringLiteral("skillsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    title_->setObjectName(QStringLiteral("skillsTitle"));
    count_->setObjectName(QStringLiteral("skillsCount"));
    header->addWidget(title_);
    header->addSpacing(8);
    header->addWidget(count_, 0, Qt::AlignBottom);
    header->addStretch(1);
    busy_->setObjectName(QStringLiteral("skillsBusy"));
    header->addWidget(busy_);
    seed_->setObjectName(QStringLiteral("skillsSeed"));
    seed_->setIcon(icon(QStringLiteral("auto_awesome"), theme::kOnAccent, 18));
    seed_->setCursor(Qt::PointingHandCursor);
    seed_->setFont(uiFont(13, QFont::Medium));
    // The colours fill %1 to %4 in order: text and background, then background and text for the
    // disabled look used while the state is busy.
    seed_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                       " padding: 8px 16px; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(theme::css(theme::kOnAccent), theme::css(theme::kAccent), theme::css(theme::kDivider),
                 theme::css(theme::kFaintText)));
    header->addWidget(seed_);
    column->addLayout(header);

    // The callback looks up state_ when it runs, so the bar can be built before the state exists.
    segments_ = new SegmentBar(QStringLiteral("skillsTabBar"), QStringLiteral("skillsTab"), 5,
                               [this](int tab) { state_->setTab(tab); });
    column->addWidget(segments_);
    column->addWidget(pages_, 1);

    // SkillsHost is a private base, so this conversion has to happen inside the class. The state
    // must exist before the tabs, which take its raw pointer.
    state_.reset(new SkillsViewState(app, static_cast<SkillsHost*>(this)));
    // One index selects the segment, the entry in tabs_ and the page in the stack, so the order
    // here is also the page order.
    tabs_ = {new CatalogTab(state_.get(), pages_), new SourcesTab(state_.get(), pages_),
             new CollectionsTab(state_.get(), pages_), new MySkillsTab(state_.get(), pages_),
             new ActivityTab(state_.get(), pages_)};
    for (SkillsTab* tab : tabs_)
        pages_->addWidget(tab);
    connect(seed_, &QPushButton::clicked, state_.get(), &SkillsViewState::_seed);
    connect(state_.get(), &SkillsViewState::changed, this, &SkillsView::refresh);
    // Fills in the texts left empty above; it needs both state_ and tabs_ in place.
    refresh();
}

// state_ is destroyed right after this body, before the base class deletes the child widgets. Tabs
// left to that cleanup would outlive the state they point to. Deleting a tab here also detaches it
// from pages_, so it is not deleted twice.
SkillsView::~SkillsView() {
    // The tabs hold the state; they go first.
    for (SkillsTab* tab : tabs_)
        delete tab;
    tabs_.clear();
}

void SkillsView::changeEvent(QEvent* event) {
    // state_ is null until late in the constructor, and refresh would dereference it.
    if (event->type() == QEvent::LanguageChange && state_) refresh();
    QWidget::changeEvent(event);
}

// Looks the texts up anew on each run, which is how a language change takes effect. A hidden tab
// is not touched and keeps its old content until a refresh finds it current.
void SkillsView::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.text(kSkillsViewSkills));
    count_->setText(QString::number(state_->skills().size()) + QStringLiteral(" skills"));
    busy_->setVisible(state_->busy());
    seed_->setText(l10n.text(kLoadCatalog));
    seed_->setEnabled(!state_->busy());
    QStringList tabs;
    for (const Text& tab : kTabs)
        tabs.append(l10n.text(tab));
    segments_->refresh(tabs, state_->tab());
    // Keeps the index inside tabs_: a stored tab of 7 would show page 4, and -1 page 0.
    const int index = qBound(0, state_->tab(), 4);
    tabs_[index]->refresh();
    pages_->setCurrentIndex(index);
}

void SkillsView::showMessage(const QString& message) {
    showSnackBar(this, message);
}

void SkillsView::showSkillDetail(const QString& skillId) {
    SkillDetailDialog::open(this, app_->core(), skillId);
}

void SkillsView::showCollection(const SkillCollectionInfo& collection) {
    CollectionDialog::open(this, app_->core(), collection);
}

bool SkillsView::confirmDelete(const QString& message) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    return skillConfirmDialog(this, QStringLiteral("skillDeleteConfirm"), l10n.text(kSkillsViewDelete),
                              message, l10n.text(kSkillsViewDelete));
}

// The two empty strings stand where askCollection passes the current name and description, as a
// new source has nothing to prefill.
std::optional<std::pair<QString, QString>> SkillsView::askSource() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    return skillFieldsDialog(this, QStringLiteral("skillSourceDialog"), l10n.text(kSkillsViewAddSource),
                             l10n.text(kSourceName), l10n.text(kSourceUrl),
                             QStringLiteral("https://github.com/owner/repo"), QString(), QString(),
                             l10n.text(kSkillsViewAddSource));
}

// With a collection in `editing`, the dialog gets the edit title and the current values; with
// nullopt, it gets the new-collection title and empty fields.
std::optional<std::pair<QString, QString>> SkillsView::askCollection(
    const std::optional<SkillCollectionInfo>& editing) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    return skillFieldsDialog(this, QStringLiteral("skillCollectionEditor"),
                             l10n.text(editing ? kSkillsViewEditCollection : kSkillsViewNewCollection),
                             l10n.text(kCollectionName), l10n.text(kDescription), QString(),
                             editing ? editing->name : QString(), editing ? editing->description : QString(),
                             l10n.text(kSkillsViewSave));
}

std::optional<QList<int>> SkillsView::chooseSources(const QList<IndexEntry>& candidates) {
    return chooseIndexSources(this, candidates);
}

// Returns positions in candidates, not entries, so the caller must read them against the same
// list. Cancelling gives nullopt, and the ticks are dropped.
std::optional<QList<int>> chooseIndexSources(QWidget* parent, const QList<IndexEntry>& candidates) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    SkillDialog dialog(parent, QStringLiteral("skillIndexDialog"), l10n.text(kIndexTitle), 520);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("skillIndexContent"));
    // The fixed size makes a long index scroll instead of stretching the dialog.
    scroll->setFixedSize(520, 320);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* body = new QWidget;
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(body);
    QLabel* intro = styledLabel(l10n.text(kIndexIntro), 12.5, theme::kSecondaryText);
    intro->setWordWrap(true);
    column->addWidget(intro);
    // Every row starts ticked, in the index's order; a row ticked again goes last.
    QList<int> ticked;
    for (int i = 0; i < candidates.size(); ++i)
        ticked.append(i);
    // Both stay null until addButton runs further down. relabel uses accept through a reference,
    // so it must not be called before then.
    QPushButton* cancel = nullptr;
    QPushButton* accept = nullptr;
    const auto relabel = [&] {
        accept->setText(l10n.plural(ticked.size(), kRegister));
        // With nothing ticked the button is disabled, so it cannot return an empty list; this also
        // covers empty candidates.
        accept->setEnabled(!ticked.isEmpty());
    };
    QList<QCheckBox*> boxes;
    for (int i = 0; i < candidates.size(); ++i) {
        const IndexEntry& entry = candidates[i];
        auto* row = new QHBoxLayout;
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("skillIndexRow"));
        // Ticked before the handler is connected, so this does not reach relabel while accept is
        // null.
        box->setChecked(true);
        row->addWidget(box, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->addWidget(styledLabel(entry.name, 13.5, theme::kText, QFont::DemiBold));
        QLabel* subtitle =
            styledLabel(entry.url + QStringLiteral(" · ") + entry.license, 12, theme::kFaintText);
        subtitle->setWordWrap(true);
        text->addWidget(subtitle);
        row->addLayout(text, 1);
        column->addLayout(row);
        // i is copied because it changes with the loop, while the list and relabel are shared by
        // reference. Removing first prevents duplicates. With three rows the list starts as 0, 1,
        // 2; unticking row 0 leaves 1, 2, and ticking it again gives 1, 2, 0.
        QObject::connect(box, &QCheckBox::toggled, &dialog, [&, i](bool on) {
            ticked.removeAll(i);
            if (on) ticked.append(i);
            relabel();
        });
        boxes.append(box);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    dialog.content()->addWidget(scroll);
    cancel = dialog.addButton(l10n.text(kSkillsViewCancel), "text", QStringLiteral("skillIndexCancel"));
    accept = dialog.addButton(QString(), "filled", QStringLiteral("skillIndexRegister"));
    // First call, now that accept exists; it sets the text the button was created without.
    relabel();
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (runSkillDialog(dialog) != QDialog::Accepted) return std::nullopt;
    return ticked;
}

}  // namespace vx::app
