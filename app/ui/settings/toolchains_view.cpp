/*
 * Shows the environments screen: a header with a re-check button, a segment bar, and a stack of
 * pages for errors, toolchains, MCP servers and connections. The state object holds the data and
 * the chosen segment; its changed signal leads to refresh, which sets the texts again, picks the
 * page and rebuilds the rows of the list being shown. Clicks travel the other way, into the state,
 * the link opener or the install dialogs. A successful install starts a new run of the state, and
 * its changes come back through refresh.
 */
#include "ui/settings/toolchains_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "services/host.h"
#include "state/app_state.h"
#include "state/toolchains_view_state.h"
#include "ui/common/icons.h"
#include "ui/common/segment_bar.h"
#include "ui/common/theme.h"
#include "ui/settings/connections_tab.h"
#include "ui/settings/install_dialogs.h"
#include "ui/settings/settings_widgets.h"
#include "ui/settings/toolchain_cards.h"

namespace vx::app {
namespace {

constexpr Text kTitle{"Environments & tools", "Entornos y herramientas"};
constexpr Text kToolchainsViewSubtitle{
    "What each generator needs installed. Vermilux detects what you already have and stages the rest for "
    "download.",
    "Lo que cada generador necesita tener instalado. Vermilux detecta lo que ya tienes y deja lista la "
    "descarga "
    "del resto."};
constexpr Text kCheckAgain{"Check again", "Revisar de nuevo"};
// The order is tied to the switch in refresh: position 0 is the toolchains, 1 the MCP servers, and
// anything else the connections. The bar is also built for exactly three segments.
constexpr Text kSegments[] = {{"Environments & tools", "Entornos y herramientas"},
                              {"MCP integrations", "Integraciones MCP"},
                              {"Connections", "Conexiones"}};
// The limit of 500 is written into the wording, so a change of the limit must be made here too.
constexpr PluralText kSkipped{
    {"The served catalogue has 1 entry more than the 500 that are read; it is not shown.",
     "El catálogo servido tiene 1 entrada más de las 500 que se leen; no se muestra."},
    {"The served catalogue has # entries more than the 500 that are read; they are not shown.",
     "El catálogo servido tiene # entradas más de las 500 que se leen; no se muestran."}};
constexpr char kChecking[] = "Comprobando herramientas en este equipo…";

// These are the page indexes in the stack, not segment numbers. The error page comes first, so
// segment 0 shows page 1.
enum Page { errorPage, toolchainsPage, mcpPage, connectionsPage };

QWidget* centredSpinner(const QString& objectName) {
    auto* holder = new QWidget;
    holder->setObjectName(objectName);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 48, 0, 48);
    line->addStretch(1);
    line->addWidget(new Spinner(holder));
    line->addStretch(1);
    return holder;
}

}  // namespace

// The state is a child of the screen and comes first in the list. Labels and buttons are created
// without a parent and get one when they are added to the layouts below.
ToolchainsView::ToolchainsView(AppState* app, QWidget* parent)
    : QWidget(parent),
      state_(new ToolchainsViewState(this)),
      title_(styledLabel(QString(), 22, theme::kText, QFont::Bold)),
      subtitle_(styledLabel(QString(), 13, theme::kSecondaryText)),
      busy_(new Spinner(nullptr, 18, 2.2)),
      check_(outlinedButton(QString(), QStringLiteral("refresh"), QStringLiteral("toolchainsCheck"))),
      segments_(nullptr),
      pages_(new QStackedWidget),
      error_(styledLabel(QString(), 14, theme::kError)),
      errorCheck_(
          outlinedButton(QString(), QStringLiteral("refresh"), QStringLiteral("toolchainsErrorCheck"))),
      toolchainRows_(nullptr),
      mcpRows_(nullptr),
      connections_(nullptr) {
    setObjectName(QStringLiteral("toolchainsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    title_->setObjectName(QStringLiteral("toolchainsTitle"));
    subtitle_->setObjectName(QStringLiteral("toolchainsSubtitle"));
    subtitle_->setWordWrap(true);
    heading->addWidget(title_);
    heading->addWidget(subtitle_);
    header->addLayout(heading, 1);
    busy_->setObjectName(QStringLiteral("toolchainsBusy"));
    header->addWidget(busy_, 0, Qt::AlignTop);
    header->addWidget(check_, 0, Qt::AlignTop);
    connect(check_, &QPushButton::clicked, state_, &ToolchainsViewState::_run);
    column->addLayout(header);

    // The bar only reports the choice to the state; the visible page is switched in refresh, from
    // the state's segment.
    segments_ = new SegmentBar(QStringLiteral("toolchainsSegments"), QStringLiteral("toolchainsSegment"), 3,
                               [this](int segment) { state_->setSegment(segment); });
    column->addWidget(segments_);

    auto* errorView = new QWidget;
    auto* errorColumn = new QVBoxLayout(errorView);
    errorColumn->addStretch(1);
    error_->setObjectName(QStringLiteral("toolchainsError"));
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(error_);
    errorColumn->addWidget(errorCheck_, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    connect(errorCheck_, &QPushButton::clicked, state_, &ToolchainsViewState::_run);
    // Pages must be inserted in enum order. QStackedWidget appends when an index is past the end,
    // so inserting page 2 into an empty stack would give it index 0.
    pages_->insertWidget(errorPage, errorView);
    auto* toolchains = new QWidget;
    toolchainRows_ = scrollingColumn(toolchains, QStringLiteral("toolchainsList"));
    pages_->insertWidget(toolchainsPage, toolchains);
    auto* mcp = new QWidget;
    mcpRows_ = scrollingColumn(mcp, QStringLiteral("mcpList"));
    pages_->insertWidget(mcpPage, mcp);
    // Without an app the tab receives a null store.
    connections_ = new ConnectionsTab(app ? app->environments() : nullptr, pages_);
    pages_->insertWidget(connectionsPage, connections_);
    column->addWidget(pages_, 1);

    // The order matters: connecting first means no change made by the run is missed, and the
    // refresh in between fills in the texts and a first page before the run starts.
    connect(state_, &ToolchainsViewState::changed, this, &ToolchainsView::refresh);
    refresh();
    state_->_run();
}

// The state is a child, so the base destructor deletes it after this class's own part is gone. A
// signal arriving at that point would call refresh on a half-destroyed screen.
ToolchainsView::~ToolchainsView() {
    // Late results of the run end at the state, which goes with this screen.
    disconnect(state_, nullptr, this, nullptr);
}

void ToolchainsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && state_) refresh();
    QWidget::changeEvent(event);
}

// Can run any number of times, as everything is derived from the state and the current language.
// Only the list of the chosen segment is rebuilt, and its old card widgets must not be held on to
// across a call.
void ToolchainsView::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.text(kTitle));
    subtitle_->setText(l10n.text(kToolchainsViewSubtitle));
    // The spinner and the button take turns, so this button cannot start a second run while one is
    // loading.
    busy_->setVisible(state_->loading());
    check_->setVisible(!state_->loading());
    check_->setText(l10n.text(kCheckAgain));
    errorCheck_->setText(l10n.text(kCheckAgain));
    QStringList segments;
    // "&" would mark a shortcut on a button.
    for (const Text& segment : kSegments)
        segments.append(l10n.text(segment).replace(QLatin1Char('&'), QStringLiteral("&&")));
    segments_->refresh(segments, state_->segment());
    // The error takes over the screen only when neither catalogue is there. If one of them has
    // loaded, the lists stay usable and a failed re-check does not hide them.
    if (state_->error() && !state_->toolchains() && !state_->mcp()) {
        error_->setText(*state_->error());
        pages_->setCurrentIndex(errorPage);
        // Leaves before the switch, which would replace the error page with a list.
        return;
    }
    switch (state_->segment()) {
    case 0:
        fillToolchains();
        pages_->setCurrentIndex(toolchainsPage);
        break;
    case 1:
        fillMcp();
        pages_->setCurrentIndex(mcpPage);
        break;
    default:
        pages_->setCurrentIndex(connectionsPage);
        break;
    }
}

void ToolchainsView::fillToolchains() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Rows are always built from scratch; without clearing, each refresh would add the whole list
    // again.
    clearLayout(toolchainRows_);
    // No catalogue has arrived yet, so a spinner stands in. The return also protects the
    // dereference further down.
    if (!state_->toolchains()) {
        toolchainRows_->addWidget(centredSpinner(QStringLiteral("toolchainsListBusy")));
        return;
    }
    // During a re-check the previous entries stay visible under this notice, instead of giving way
    // to a spinner.
    if (state_->loading()) {
        QLabel* checking = styledLabel(QString::fromUtf8(kChecking), 13, theme::kSecondaryText);
        checking->setObjectName(QStringLiteral("toolchainsChecking"));
        toolchainRows_->addWidget(checking);
    }
    const ToolchainCatalog& catalog = *state_->toolchains();
    if (catalog.skipped > 0) {
        QLabel* skipped = styledLabel(l10n.plural(catalog.skipped, kSkipped), 12, theme::kFaintText);
        skipped->setObjectName(QStringLiteral("toolchainsSkipped"));
        skipped->setWordWrap(true);
        toolchainRows_->addWidget(skipped);
    }
    // Handlers hold a guarded pointer that turns null when the screen is destroyed, so a late call
    // does nothing.
    QPointer<ToolchainsView> self(this);
    // The handler copies the toolchain, because a new run may replace the catalogue while its card
    // is still on screen.
    for (const Toolchain& toolchain : catalog.entries) {
        toolchainRows_->addWidget(toolchainCard(
            l10n, catalog, toolchain,
            [self, toolchain] {
                if (self) self->_autopreparar(toolchain);
            },
            [self](const QString& url) {
                if (self) self->openLink(url);
            }));
    }
}

void ToolchainsView::fillMcp() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    clearLayout(mcpRows_);
    // As with the toolchains, a missing catalogue shows a spinner and returns before the entries
    // are read.
    if (!state_->mcp()) {
        mcpRows_->addWidget(centredSpinner(QStringLiteral("mcpListBusy")));
        return;
    }
    QPointer<ToolchainsView> self(this);
    for (const McpEntry& entry : state_->mcp()->entries) {
        mcpRows_->addWidget(mcpCard(l10n, entry, [self](const QString& url) {
            if (self) self->openLink(url);
        }));
    }
}

// Both lists send their links through here, so the scheme check applies to download buttons and
// MCP entries alike.
void ToolchainsView::openLink(const QString& url) {
    // Served links open only on the web: another scheme could start a
    // program. A page that cannot be opened shows nothing.
    if (!isOpenableLink(url)) return;
    host().openUrl(QUrl(url));
}

// Chains two dialogs: accepting the confirmation opens the progress dialog, whose success callback
// starts a new check so that the card can show the tool as detected. Rejecting the confirmation
// ends the chain with nothing run.
void ToolchainsView::_autopreparar(const Toolchain& toolchain) {
    auto* confirm = new InstallConfirmDialog(this, toolchain);
    QPointer<ToolchainsView> self(this);
    // The toolchain is copied because the reference comes from a card's click handler, and a
    // refresh may remove that card while the dialog is open.
    connect(confirm, &QDialog::accepted, this, [self, toolchain] {
        if (!self) return;
        // The callback guards the state rather than the screen, since the state is all it uses. If
        // the screen has closed before the install ends, the pointer is null and no check starts.
        QPointer<ToolchainsViewState> state(self->state_);
        auto* progress = new InstallProgressDialog(self, toolchain, [state] {
            if (state) state->_run();
        });
        progress->present();
    });
    confirm->present();
}

}  // namespace vx::app
