/*
 * Builds one scrolling page of role cards, pending proposals and log rows from an AgentCenterState
 * that the widget owns. The page keeps no copy of that data: a change signal from either state
 * object, or a language change, empties the layout and builds it again, so the card builders
 * simply read the current state. Button clicks go the other way, into the state object, and
 * whatever failure text comes back is shown as a snack bar. Loading waits until the widget is
 * first shown, so the page built by the constructor may precede the data.
 */
#include "ui/agents/agent_center.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/agent_center_state.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "ui/agents/agent_widgets.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/editor/kind_styles.h"

namespace vx::app {
namespace {

// Each Text pairs the English wording with the Spanish one, in that order; the lookup through
// AppLocalizations happens when a label is filled, so the constants never need to change with the
// language.
constexpr Text kAgentCenterTitle{"Agent Control Center", "Agent Control Center"};
constexpr Text kAgentCenterIntro{"Supervised engineering: no agent works as a black box.",
                                 "Ingeniería supervisada: ningún agente trabaja como caja negra."};
constexpr Text kInfo{
    "No AI agent connected. The three roles and the localized-context contract are ready on the same model. "
    "The "
    "log below records real operations (saves, proposals, validations). When an agent connects, its "
    "proposals will "
    "appear here for your approval; no AI is executed or simulated now.",
    "Sin agente de IA conectado. Los tres roles y el contrato de contexto localizado están preparados sobre "
    "el "
    "mismo modelo. La bitácora de abajo registra operaciones reales (guardados, propuestas, validaciones). "
    "Cuando "
    "se conecte un agente, sus propuestas aparecerán aquí para tu aprobación; no se ejecuta ni simula IA "
    "ahora."};
constexpr Text kRolesHeading{"ROLES AND COMPREHENSION LEVELS", "ROLES Y NIVELES DE COMPRENSIÓN"};
constexpr Text kRolesHint{
    "Not sure which to pick? Start with 1 to see the map; the Room will tell you when to drop to plan and "
    "code.",
    "¿No sabes cuál elegir? Empieza por 1 para ver el mapa; la Sala te dirá cuándo bajar al plan y al "
    "código."};
// The trailing space matters, because the level name is appended directly behind it; kBy works the
// same way with the author.
constexpr Text kLevel{"level ", "nivel "};
constexpr Text kProposalsHeading{"PENDING PROPOSALS", "PROPUESTAS PENDIENTES"};
constexpr Text kNoProposals{
    "No pending proposals. A connected agent will propose changes here; you approve or reject them.",
    "No hay propuestas pendientes. Un agente conectado propondrá cambios aquí; tú los apruebas o rechazas."};
constexpr Text kBy{"by ", "por "};
constexpr Text kApprove{"Approve", "Aprobar"};
constexpr Text kReject{"Reject", "Rechazar"};
constexpr Text kLogHeading{"AUDIT LOG", "BITÁCORA AUDITABLE"};
constexpr Text kRefresh{"Refresh", "Actualizar"};
constexpr Text kNoOperations{"No operations recorded yet.", "Sin operaciones registradas todavía."};
// The opening and closing parts enclose the node name, since the quotation marks differ by
// language: a node named Parser gives “Parser” in English and «Parser» in Spanish.
constexpr Text kContextOpen{"View localized context for “", "Ver contexto localizado de «"};
constexpr Text kContextClose{"”", "»"};
constexpr Text kContextTitle{"Localized component context", "Contexto localizado del componente"};
constexpr Text kClose{"Close", "Cerrar"};

// The font is changed through a copy that is set back on the label, because editing the result of
// font() alone would not affect the widget. The spacing is absolute, so 0.8 pixels are added
// between letters whatever the font size.
QLabel* heading(const QString& name, const QString& text, QWidget* parent) {
    QLabel* label = agentLabel(name, 11, QFont::Bold, theme::kSecondaryText, false, parent);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    label->setText(text);
    return label;
}

}  // namespace

// The state object becomes a child of this widget, so Qt deletes it along with the page. The
// layout behind page_ has to exist before the final rebuild(), which starts by clearing it.
AgentCenter::AgentCenter(AppState* state, QWidget* parent)
    : QWidget(parent), app_(state), center_(new AgentCenterState(state, this)) {
    setObjectName(QStringLiteral("agentCenter"));
    // Gives the state object a way to run the unsaved-edits guard while the widget it needs stays
    // on this side. Capturing this is possible because center_ is a child of the widget.
    center_->guardEdits = [this] { return guardUnsavedEdits(this, *app_); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the content follow the width of the viewport, so long texts wrap instead of forcing the
    // page to scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    page_ = new QVBoxLayout(content);
    page_->setContentsMargins(28, 24, 28, 24);
    page_->setSpacing(12);
    // Both signals lead to the same full rebuild. One action that triggers both builds the page
    // twice, which costs time but adds no duplicate rows, because each build starts by clearing
    // the layout.
    connect(center_, &AgentCenterState::changed, this, &AgentCenter::rebuild);
    connect(app_, &AppState::changed, this, &AgentCenter::rebuild);
    rebuild();
}

// Asks for the data only while loaded() is false, so returning to an already loaded page does not
// load it again. A failure is reported at once, on the page that has just been shown.
void AgentCenter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!center_->loaded()) report(center_->load());
}

// The texts are fixed at the moment a label is created, so a new language needs a rebuild rather
// than a repaint.
void AgentCenter::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

// An empty optional means success and shows nothing. Loading, refreshing, approving, rejecting and
// the context dialog pass their outcome through here, which keeps the handling of failures in one
// place.
void AgentCenter::report(const std::optional<QString>& failure) {
    if (failure) showSnackBar(this, *failure);
}

// Puts the page together from top to bottom, so the order of the calls is the order on screen.
// Widgets made here last only until the next rebuild; don't keep pointers to them in members.
void AgentCenter::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    clearLayout(page_);
    // The layout sits on the scroll area's content widget, which outlives the rebuild. New widgets
    // take it as parent, not this, so that they scroll with the page.
    QWidget* content = page_->parentWidget();

    QLabel* title = agentLabel(QStringLiteral("centerTitle"), 22, QFont::Bold, theme::kText, false, content);
    title->setText(l10n.text(kAgentCenterTitle));
    page_->addWidget(title);
    QLabel* intro =
        agentLabel(QStringLiteral("centerIntro"), 13, QFont::Normal, theme::kSecondaryText, true, content);
    intro->setText(l10n.text(kAgentCenterIntro));
    page_->addWidget(intro);

    QFrame* info = agentPanel(QStringLiteral("centerInfo"), content, theme::withAlpha(theme::kAccent, 0.4));
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(14, 12, 14, 12);
    auto* infoIcon = new QLabel(info);
    infoIcon->setPixmap(iconPixmap(QStringLiteral("info"), theme::kAccent, 20, devicePixelRatioF()));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    QLabel* infoText =
        agentLabel(QStringLiteral("centerInfoText"), 12, QFont::Normal, theme::kText, true, info);
    infoText->setText(l10n.text(kInfo));
    infoRow->addWidget(infoText, 1);
    page_->addWidget(info);

    page_->addSpacing(8);
    page_->addWidget(heading(QStringLiteral("centerRolesHeading"), l10n.text(kRolesHeading), content));
    QLabel* hint = agentLabel(QStringLiteral("centerRolesHint"), 12, QFont::Normal, theme::kSecondaryText,
                              true, content);
    hint->setText(l10n.text(kRolesHint));
    page_->addWidget(hint);
    auto* roles = new QWidget(content);
    roles->setObjectName(QStringLiteral("centerRoles"));
    auto* rolesRow = new QHBoxLayout(roles);
    rolesRow->setContentsMargins(0, 0, 0, 0);
    rolesRow->setSpacing(12);
    // Passes the index instead of the role; _roleCard reads the role from the state again. The
    // equal stretch factors give three cards a third of the free width each.
    for (int i = 0; i < center_->roles().size(); ++i)
        rolesRow->addWidget(_roleCard(i, roles), 1);  // side by side, sharing the width
    page_->addWidget(roles);

    // The node pointers are used only while the page is being built. What outlives this call,
    // namely the button handlers, holds the node id instead.
    const QList<const BlueprintNode*> pending = center_->pendingProposals();
    page_->addSpacing(8);
    auto* proposalsTop = new QHBoxLayout;
    proposalsTop->addWidget(
        heading(QStringLiteral("centerProposalsHeading"), l10n.text(kProposalsHeading), content));
    proposalsTop->addStretch(1);
    QLabel* count =
        agentLabel(QStringLiteral("centerProposalCount"), 12, QFont::Bold, theme::kAccent, false, content);
    count->setText(QString::number(pending.size()));
    proposalsTop->addWidget(count);
    page_->addLayout(proposalsTop);
    // With nothing pending, the counter shows 0, this card explains why, and the loop below adds
    // no cards.
    if (pending.isEmpty()) page_->addWidget(_emptyCard(l10n.text(kNoProposals), content));
    for (const BlueprintNode* node : pending)
        page_->addWidget(_proposalCard(node->id, content));

    page_->addSpacing(8);
    auto* logTop = new QHBoxLayout;
    logTop->addWidget(heading(QStringLiteral("centerLogHeading"), l10n.text(kLogHeading), content));
    logTop->addStretch(1);
    QPushButton* refresh = agentButton(QStringLiteral("centerRefresh"), AgentButton::text, content);
    refresh->setIcon(icon(QStringLiteral("refresh"), theme::kAccent, 18));
    refresh->setToolTip(l10n.text(kRefresh));
    // Reads the log again directly, without the loaded() check in showEvent, because here the user
    // has asked for fresh entries.
    connect(refresh, &QPushButton::clicked, this, [this] { report(center_->_loadHistory()); });
    logTop->addWidget(refresh);
    page_->addLayout(logTop);
    if (center_->history().isEmpty()) page_->addWidget(_emptyCard(l10n.text(kNoOperations), content));
    // Shows entries from the front of the history and stops at whichever comes first, its end or
    // kLogRows. The bound also keeps the index passed to logRow within the list.
    for (int i = 0; i < center_->history().size() && i < AgentCenterState::kLogRows; ++i)
        page_->addWidget(logRow(i, content));

    // Without a selected node there is no context to show, so the button is left out instead of
    // being disabled.
    if (const BlueprintNode* node = center_->selectedNode()) {
        QPushButton* context =
            agentButton(QStringLiteral("centerContextButton"), AgentButton::outlined, content);
        context->setText(l10n.text(kContextOpen) + node->name + l10n.text(kContextClose));
        connect(context, &QPushButton::clicked, this, &AgentCenter::_showContext);
        auto* row = new QHBoxLayout;
        row->addWidget(context);
        row->addStretch(1);
        page_->addSpacing(8);
        page_->addLayout(row);
    }
    // Has to come last: it takes up the spare height, so a short page stays at the top instead of
    // spreading its sections apart.
    page_->addStretch(1);
}

// The index must lie within roles(); it is not checked here, and the loop in rebuild() guarantees
// it.
QWidget* AgentCenter::_roleCard(int index, QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AgentRole& role = center_->roles()[index];
    const RoleText texts = AgentCenterState::_roleText(role);
    // fromRgb ignores any alpha in the value and gives an opaque colour; the translucent shades
    // below are derived from it.
    const QColor accent = QColor::fromRgb(AgentCenterState::_levelColor(role.level));
    QFrame* card = agentPanel(QStringLiteral("centerRoleCard"), parent, theme::withAlpha(accent, 0.5));
    // Exposes the colour on the card as upper-case #RRGGBB, since name() returns lower-case
    // digits: red 26, green 43, blue 60 reads "#1A2B3C".
    card->setProperty("accent", accent.name(QColor::HexRgb).toUpper());
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* glyph = new QLabel(card);
    glyph->setPixmap(iconPixmap(QStringLiteral("smart_toy"), accent, 20, devicePixelRatioF()));
    top->addWidget(glyph, 0, Qt::AlignTop);
    QLabel* title =
        agentLabel(QStringLiteral("centerRoleTitle"), 14, QFont::DemiBold, theme::kText, true, card);
    title->setText(texts.title.in(l10n));
    // Limits the title to two lines plus 2 pixels of slack, so one long title cannot stretch the
    // whole row of cards. With a line spacing of 18 the limit is 2 * 18 + 2 = 38 pixels.
    title->setMaximumHeight(2 * title->fontMetrics().lineSpacing() + 2);
    top->addWidget(title, 1);
    layout->addLayout(top);
    QLabel* level = agentLabel(QStringLiteral("centerRoleLevel"), 11, QFont::DemiBold, accent, false, card);
    level->setText(l10n.text(kLevel) + AgentCenterState::_levelName(role.level).in(l10n));
    // The colour is written as #AARRGGBB because the plain hex form would drop the alpha and paint
    // the badge in the full accent colour.
    level->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; border-radius: 9px; padding: 2px 8px; }")
            .arg(theme::withAlpha(accent, 0.16).name(QColor::HexArgb)));
    // The stretch beside the badge keeps its background as wide as its text instead of as wide as
    // the card.
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(level);
    levelRow->addStretch(1);
    layout->addLayout(levelRow);
    QLabel* line = agentLabel(QStringLiteral("centerRoleLine"), 12, QFont::Bold, theme::kText, true, card);
    line->setText(texts.line.in(l10n));
    layout->addWidget(line);
    QLabel* body =
        agentLabel(QStringLiteral("centerRoleBody"), 12, QFont::Normal, theme::kSecondaryText, true, card);
    body->setText(texts.body.in(l10n));
    layout->addWidget(body);
    // Cards in the row share one height, so the slack of a card with less text collects at its
    // bottom and the titles stay level.
    layout->addStretch(1);
    return card;
}

// Looks the node up by id among the pending proposals instead of taking a pointer. If two nodes
// had the same id, the last one would be shown, because the loop does not stop at a match.
QWidget* AgentCenter::_proposalCard(const QString& nodeId, QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const BlueprintNode* node = nullptr;
    for (const BlueprintNode* candidate : center_->pendingProposals())
        if (candidate->id == nodeId) node = candidate;
    QFrame* card = agentPanel(QStringLiteral("centerProposalCard"), parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    // An id that is no longer pending yields an empty card without buttons; everything below
    // dereferences the node.
    if (!node) return card;
    const QColor colour = kindColor(node->kind);
    auto* glyph = new QLabel(card);
    glyph->setPixmap(iconPixmap(kindIconName(node->kind), colour, 22, devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QLabel* name =
        agentLabel(QStringLiteral("centerProposalName"), 14, QFont::DemiBold, theme::kText, false, card);
    name->setText(node->name);
    texts->addWidget(name);
    QLabel* author =
        agentLabel(QStringLiteral("centerProposalAuthor"), 12, QFont::Normal, colour, false, card);
    // Relies on pendingProposals() returning only nodes whose spec and proposal are both set, as
    // neither is checked here.
    author->setText(l10n.text(kBy) + node->spec->proposal->author);
    texts->addWidget(author);
    if (!node->spec->proposal->rationale.isEmpty()) {
        QLabel* rationale = agentLabel(QStringLiteral("centerProposalRationale"), 12, QFont::Normal,
                                       theme::kSecondaryText, true, card);
        rationale->setText(node->spec->proposal->rationale);
        texts->addWidget(rationale);
    }
    row->addLayout(texts, 1);
    QPushButton* reject = agentButton(QStringLiteral("centerReject"), AgentButton::outlined, card);
    reject->setText(l10n.text(kReject));
    QPushButton* approve = agentButton(QStringLiteral("centerApprove"), AgentButton::filled, card);
    approve->setText(l10n.text(kApprove));
    // The id is captured by value: the click comes long after this method returns, when the node
    // list may have been replaced. The state object then decides whether the id can still be
    // approved or rejected.
    connect(approve, &QPushButton::clicked, this, [this, nodeId] { report(center_->approve(nodeId)); });
    connect(reject, &QPushButton::clicked, this, [this, nodeId] { report(center_->reject(nodeId)); });
    row->addWidget(reject, 0, Qt::AlignVCenter);
    row->addWidget(approve, 0, Qt::AlignVCenter);
    return card;
}

// Serves both the proposals and the log section, so two widgets named "centerEmptyCard" can be on
// the page at once; tell them apart by their text.
QWidget* AgentCenter::_emptyCard(const QString& text, QWidget* parent) {
    QFrame* card = agentPanel(QStringLiteral("centerEmptyCard"), parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    QLabel* label =
        agentLabel(QStringLiteral("centerEmptyText"), 12, QFont::Normal, theme::kSecondaryText, true, card);
    label->setText(text);
    layout->addWidget(label);
    return card;
}

// The index must be below the history size, which the loop in rebuild() ensures.
QWidget* AgentCenter::logRow(int index, QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const HistoryEntry& entry = center_->history()[index];
    const QString label = AgentCenterState::_actionLabel(entry.action).in(l10n);
    QFrame* row = agentPanel(QStringLiteral("centerLogRow"), parent, theme::kDivider, 8);
    row->setProperty("icon", AgentCenterState::_actionIcon(entry.action));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* glyph = new QLabel(row);
    glyph->setPixmap(
        iconPixmap(AgentCenterState::_actionIcon(entry.action), theme::kAccent, 18, devicePixelRatioF()));
    layout->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* summary = new ElidedLabel(QStringLiteral("centerLogSummary"), row);
    summary->setFont(uiFont(13));
    summary->setColour(theme::kText);
    // An entry without a summary shows its action label here, so the upper line is not blank; the
    // label then appears in the detail line too.
    summary->setText(entry.summary.isEmpty() ? label : entry.summary);
    // The summary may be cut to fit the row, so the tooltip carries the text as well.
    summary->setToolTipFollowsText(true);
    texts->addWidget(summary);
    QLabel* detail =
        agentLabel(QStringLiteral("centerLogDetail"), 11, QFont::Normal, theme::kSecondaryText, false, row);
    // Tests whether a revision is present, not whether it is nonzero. A label "Saved" with
    // revision 7 gives "Saved · rev 7", revision 0 would still be printed, and no revision leaves
    // just the label.
    detail->setText(entry.revision ? label + QStringLiteral(" · rev ") + QString::number(*entry.revision)
                                   : label);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    QLabel* time =
        agentLabel(QStringLiteral("centerLogTime"), 11, QFont::Normal, theme::kFaintText, false, row);
    time->setText(AgentCenterState::_time(entry.createdAt));
    layout->addWidget(time);
    return row;
}

// Fetches the text before creating any part of the dialog, so an AppException ends in a snack bar
// and no empty window opens.
void AgentCenter::_showContext() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QString text;
    try {
        text = center_->contextText();
    } catch (const AppException& error) {
        report(errorText(error));
        return;
    }
    // The dialog lives on the stack and its child widgets go with it when the method returns,
    // which is only after exec() has ended.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("centerContextDialog"));
    dialog.setWindowTitle(l10n.text(kContextTitle));
    dialog.setStyleSheet(dialogStyleSheet(theme::kPanel));
    auto* layout = new QVBoxLayout(&dialog);
    QLabel* title =
        agentLabel(QStringLiteral("centerContextTitle"), 16, QFont::DemiBold, theme::kText, false, &dialog);
    title->setText(l10n.text(kContextTitle));
    layout->addWidget(title);
    auto* body = new QPlainTextEdit(&dialog);
    body->setObjectName(QStringLiteral("centerContextText"));
    body->setReadOnly(true);
    body->setFont(monospaceFont(12));
    body->setPlainText(text);
    body->setFixedSize(560, 460);  // scrolls inside
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* close = agentButton(QStringLiteral("centerContextClose"), AgentButton::text, &dialog);
    close->setText(l10n.text(kClose));
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Events are still processed while the dialog is open, so the page behind it may be rebuilt.
    // The dialog is not affected, because it shows the text fetched earlier and refers to no page
    // widgets.
    dialog.exec();
}

}  // namespace vx::app
