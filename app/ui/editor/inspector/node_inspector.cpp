/*
 * Shows one blueprint node as a header, a banner for a pending proposal and four tabbed pages.
 * refresh takes the node's id and a working copy of its spec, redraws the header and banner, and
 * passes the node on to the current page alone; a change of tab refreshes the page it opens. The
 * specification and pseudocode pages are given pointers into the working copy, and their callback,
 * commit, sends that copy to the controller. The other two pages get the controller itself.
 * refresh has to run before an edit or a deletion, as both act on the id it stores.
 */
#include "ui/editor/inspector/node_inspector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/vermilux_core.h"
#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/editor/inspector/dependencies_tab.h"
#include "ui/editor/inspector/identity_tab.h"
#include "ui/editor/inspector/inspector_widgets.h"
#include "ui/editor/inspector/proposal_banner.h"
#include "ui/editor/inspector/pseudocode_tab.h"
#include "ui/editor/inspector/spec_tab.h"
#include "ui/editor/kind_styles.h"

namespace vx::app {
namespace {

constexpr Text kNodeInspectorDelete{"Delete block", "Eliminar bloque"};
// The order is shared: a tab's index picks its title here, its page in pages_ and its case in
// refreshPage, so a tab is added or moved in all of these together.
constexpr Text kTabs[4] = {{"Identity", "Identidad"},
                           {"Specification", "Especificación"},
                           {"Pseudocode", "Pseudocódigo"},
                           {"Dependencies", "Dependencias"}};

}  // namespace

NodeInspector::NodeInspector(EditorController* controller, AppState* state, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("nodeInspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("nodeHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 14, 10, 10);
    row->setSpacing(10);
    kindIcon_ = iconLabel(header);
    kindIcon_->setObjectName(QStringLiteral("nodeKindIcon"));
    kindIcon_->setFixedSize(34, 34);
    kindIcon_->setAlignment(Qt::AlignCenter);
    row->addWidget(kindIcon_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    name_ = new ElidedLabel(QStringLiteral("nodeHeaderName"), header);
    name_->setToolTipFollowsText(true);
    name_->setFont(uiFont(15, QFont::DemiBold));
    subtitle_ = new ElidedLabel(QStringLiteral("nodeHeaderSubtitle"), header);
    subtitle_->setToolTipFollowsText(true);
    subtitle_->setFont(uiFont(11));
    subtitle_->setColour(theme::kFaintText);
    titles->addWidget(name_);
    titles->addWidget(subtitle_);
    row->addLayout(titles, 1);
    delete_ = panelIconButton("deleteNodeButton", QStringLiteral("delete_outline"), theme::kError, header);
    // The id is read at the click, so this one connection serves whichever node was refreshed
    // last.
    connect(delete_, &QToolButton::clicked, this, [this] { controller_->removeNode(nodeId_); });
    row->addWidget(delete_, 0, Qt::AlignTop);
    column->addWidget(header);

    banner_ = new ProposalBanner(controller_, state, this);
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(12, 0, 12, 8);
    bannerRow->addWidget(banner_);
    column->addLayout(bannerRow);

    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("nodeInspectorTabs"));
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    _tabs->setElideMode(Qt::ElideRight);
    _tabs->setFont(uiFont(11));
    // Ignoring the width hint lets the panel be narrower than the four titles, which are then
    // elided, as there are no scroll buttons to reach a hidden tab.
    _tabs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _tabs->setUsesScrollButtons(false);
    // The titles stay empty until refresh fills them in the current language. Adding the first tab
    // makes it current and emits currentChanged, so the handler is connected further down, once
    // the pages exist.
    for (int i = 0; i < 4; ++i)
        _tabs->addTab(QString());
    auto* tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(4, 0, 4, 0);
    tabsRow->addWidget(_tabs);
    column->addLayout(tabsRow);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(theme::kDivider)));
    column->addWidget(divider);

    pages_ = new QStackedWidget(this);
    identity_ = new IdentityTab(controller_, state, pages_);
    spec_ = new SpecTab([this] { commit(); }, pages_);
    pseudocode_ = new PseudocodeTab(
        controller_->core(), [this] { commit(); }, pages_);
    dependencies_ = new DependenciesTab(controller_, pages_);
    pages_->addWidget(identity_);
    pages_->addWidget(spec_);
    pages_->addWidget(pseudocode_);
    pages_->addWidget(dependencies_);
    column->addWidget(pages_, 1);
    // The refresh is forced because the page may last have shown another node. If the id no longer
    // finds a node, the page is switched but its fields are left as they are.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) {
        pages_->setCurrentIndex(index);
        // A page is kept up to date only while shown: it shows the node afresh.
        if (const BlueprintNode* node = controller_->blueprint.nodeById(nodeId_)) refreshPage(*node, true);
    });
}

// Sends the whole spec, not just the field that changed, so working_ has to hold the node's
// current values; refresh copies them in each time.
void NodeInspector::commit() {
    controller_->updateSpec(nodeId_, working_);
}

void NodeInspector::refresh(const BlueprintNode& node, bool force) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    nodeId_ = node.id;
    // A node without a spec gets a default one to edit. The assignment fills the same member, so
    // the pointers that the pages hold into working_ stay valid.
    working_ = node.spec.value_or(ComponentSpec());

    const QColor colour = kindColor(node.kind);
    // Name and colour together form the key, so the pixmap is drawn and the style sheet parsed
    // again only when one of them changes, not on each refresh that typing causes.
    const QString iconKey = kindIconName(node.kind) + theme::css(colour);
    if (iconKey != kindIconKey_) {
        kindIconKey_ = iconKey;
        kindIcon_->setPixmap(iconPixmap(kindIconName(node.kind), colour, 20, devicePixelRatioF()));
        kindIcon_->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(rgba(colour, 0.16)));
    }
    name_->setText(boundedText(node.name));
    subtitle_->setText(kindLabel(l10n, node.kind) + QStringLiteral(" · ") + node.id);
    delete_->setToolTip(l10n.text(kNodeInspectorDelete));

    // The banner is refreshed only with a proposal at hand, since the dereference below needs both
    // the spec and its proposal.
    const bool pending = node.spec && node.spec->proposal;
    banner_->setVisible(pending);
    if (pending) banner_->refresh(node.id, *node.spec->proposal);

    for (int i = 0; i < 4; ++i) {
        const QString text = l10n.text(kTabs[i]);
        if (_tabs->tabText(i) != text) _tabs->setTabText(i, text);
    }
    refreshPage(node, force);
}

void NodeInspector::refreshPage(const BlueprintNode& node, bool force) {
    switch (_tabs->currentIndex()) {
    case identity:
        identity_->refresh(node, force);
        break;
    case specification:
        // working_ looks the same for a node with no spec and one with a default spec, so the page
        // is told separately which it is.
        spec_->refresh(&working_, node.spec.has_value(), force);
        break;
    case pseudocode:
        pseudocode_->refresh(&working_.content.pseudocode, force);
        break;
    case dependencies:
        dependencies_->refresh(node);
        break;
    // QTabBar gives -1 when it has no current tab; no page is refreshed then.
    default:
        break;
    }
}

}  // namespace vx::app
