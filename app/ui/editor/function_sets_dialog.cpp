/*
 * Builds the modal window in which function sets are listed, created and deleted, and in which
 * agent proposals are imported, approved or rejected. The widgets hold no logic: clicks and edits
 * go to the FunctionSetsState, whose changed signal brings control back to refresh(), which
 * rewrites the texts and rebuilds rows, chips and cards from the state. In the other direction the
 * state asks its questions through the FunctionSetsHost overrides. The order matters: build() must
 * run before the first refresh(), the sets are loaded after the window is first shown, and done()
 * closes the state before the window goes away.
 */
#include "ui/editor/function_sets_dialog.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/editor/assist_widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/explorer/flow_layout.h"

namespace vx::app {
namespace {

// Texts here hold the English wording first and the Spanish second. They are looked up through
// AppLocalizations at the moment a widget is filled, so a language change needs nothing more than
// another refresh().
constexpr Text kFunctionSetsDialogTitle{"Function sets", "Conjuntos funcionales"};
constexpr Text kRefresh{"Refresh sets", "Actualizar conjuntos"};
constexpr Text kExplanation{
    "Select blocks on the canvas (Ctrl/Shift + click) and save them as a function set. The set becomes the "
    "preloaded context for an agent adjustment.",
    "Selecciona bloques en el lienzo (Ctrl/Shift + clic) y guárdalos como conjunto funcional. El conjunto se "
    "convierte en el contexto precargado para un ajuste del agente."};
// The leading space matters, since the text is appended to a number: a set with 3 nodes reads "3
// blocks in the set". The other count suffixes work the same way, while prefixes such as the
// revision text end in a space instead.
constexpr Text kBlocksInSet{" blocks in the set", " bloques en el conjunto"};
constexpr Text kNoSets{"No function sets yet. Select blocks on the canvas and create one.",
                       "Sin conjuntos funcionales. Selecciona bloques en el lienzo y crea uno."};
constexpr Text kBlocksSelected{" blocks selected", " bloques seleccionados"};
constexpr Text kModeOn{"Selection mode ON: each click adds or removes nodes.",
                       "Modo selección ACTIVO: cada clic suma o quita nodos."};
constexpr Text kModeOff{"Ctrl+click or Shift+click (or selection mode) adds nodes to the selection.",
                        "Ctrl+clic o Shift+clic (o el modo selección) suma nodos a la selección."};
constexpr Text kNewSet{"New function set", "Nuevo conjunto funcional"};
constexpr Text kSetName{"Function set name", "Nombre del conjunto"};
constexpr Text kEmpty{"Select a function set to see its context and proposals.",
                      "Selecciona un conjunto funcional para ver su contexto y sus propuestas."};
constexpr Text kDeleteSet{"Delete function set", "Eliminar conjunto funcional"};
// confirmDelete() puts the set's name in place of %1, so both wordings must keep the marker.
constexpr Text kDeleteMessage{
    "Delete the function set “%1”? The blocks and connections stay in the Blueprint.",
    "¿Eliminar el conjunto «%1»? Los bloques y conexiones permanecen en el Blueprint."};
constexpr Text kFunctionSetsDialogRevision{"Blueprint revision ", "Revisión del Blueprint "};
constexpr Text kCopyContext{"Copy context", "Copiar contexto"};
constexpr Text kViewContext{"View context", "Ver contexto"};
constexpr Text kContextHint{"Copies the localized context and the response format for the agent.",
                            "Copia el contexto localizado y el formato de respuesta para el agente."};
constexpr Text kInstruction{"Adjustment instruction", "Instrucción de ajuste"};
constexpr Text kPaste{"Paste the agent proposal JSON here…", "Pega aquí el JSON de la propuesta del agente…"};
constexpr Text kImport{"Import proposal", "Importar propuesta"};
constexpr Text kProposals{"PROPOSALS", "PROPUESTAS"};
constexpr Text kNoProposals{
    "No proposals yet. Copy the context, give it to your agent and paste its JSON proposal here.",
    "Aún no hay propuestas. Copia el contexto, entrégalo a tu agente y pega aquí su propuesta JSON."};
constexpr Text kBy{"by ", "por "};
constexpr Text kAgent{"Agent", "Agente"};
constexpr Text kPending{"Pending", "Pendiente"};
constexpr Text kApplied{"Applied", "Aplicada"};
constexpr Text kRejectedPill{"Rejected", "Rechazada"};
constexpr Text kBasedOn{"Based on revision ", "Generada sobre la revisión "};
constexpr Text kChanges{" changes", " cambios"};
constexpr Text kApprove{"Approve and apply", "Aprobar y aplicar"};
constexpr Text kReject{"Reject", "Rechazar"};
constexpr Text kCloseAssistant{"Close assistant", "Cerrar asistente"};
constexpr Text kContextTitle{"Function set context", "Contexto del conjunto funcional"};
constexpr Text kClose{"Close", "Cerrar"};

constexpr int kBodyWidth = 880;
constexpr int kBodyHeight = 560;
constexpr int kLeftWidth = 250;
constexpr int kContextWidth = 640;
constexpr int kContextHeight = 460;

// Placeholder of the paste box, showing the expected shape of the answer. It is a plain QString
// and not a Text because the JSON keys are the same in both languages.
const QString kAnswerHint =
    QStringLiteral("{ \"instruction\": \"…\", \"changeset\": { \"changes\": [ … ] } }");

// Colour for the author line and the status pill of a card. Pending leaves the switch and takes
// the amber after it; without a default label, a compiler that warns about unhandled enumerators
// can point here when a new status is added.
QColor statusColour(ProposalStatus status) {
    switch (status) {
    case ProposalStatus::applied:
        return kSuccess;
    case ProposalStatus::rejected:
        return theme::kError;
    case ProposalStatus::pending:
        break;
    }
    return theme::kAmber;
}

// Chooses the icon by the prefix of the operation, so "add_x" and "add_y" share one icon without a
// list of operations. An empty or unknown operation, which is what changeRow() passes for a
// malformed change, gets the neutral last icon.
QString changeIcon(const QString& op) {
    if (op.startsWith(QLatin1String("add_"))) return QStringLiteral("add_circle_outline");
    if (op.startsWith(QLatin1String("update_"))) return QStringLiteral("edit");
    if (op.startsWith(QLatin1String("remove_"))) return QStringLiteral("remove_circle_outline");
    return QStringLiteral("change_history");
}

// A vertical line one pixel wide that takes its height from the row it is placed in.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("assistDivider"));
    line->setFixedWidth(1);
    return line;
}

}  // namespace

// Pointers to the widgets and layouts that refresh() writes to. None of them is owned here: the Qt
// parents delete them, and this struct just goes away with the dialog. They are null until build()
// has run, and refresh() uses them without checking.
struct FunctionSetsDialog::Ui {
    QLabel* title = nullptr;
    QLabel* heading = nullptr;
    QToolButton* refresh = nullptr;
    QLabel* explanation = nullptr;
    // Emptied and refilled by refreshSetList(), so no pointer to a single row may be kept across a
    // refresh. The chips and cards layouts are treated the same way.
    QVBoxLayout* setRows = nullptr;
    QLabel* selectionCount = nullptr;
    QLabel* selectionHint = nullptr;
    QPushButton* newSet = nullptr;
    // Holds two pages, the centred hint in empty and the scroll area in assistant;
    // refreshAssistant() switches between them.
    QStackedWidget* pages = nullptr;
    QLabel* empty = nullptr;
    QScrollArea* assistant = nullptr;
    QLabel* setName = nullptr;
    QToolButton* deleteSet = nullptr;
    QLabel* description = nullptr;
    QLabel* revision = nullptr;
    FlowLayout* chips = nullptr;
    QPushButton* copyContext = nullptr;
    QPushButton* viewContext = nullptr;
    QLabel* contextHint = nullptr;
    QLabel* instructionLabel = nullptr;
    QLineEdit* instruction = nullptr;
    QLabel* pasteLabel = nullptr;
    QPlainTextEdit* proposalJson = nullptr;
    QPushButton* import = nullptr;
    QLabel* error = nullptr;
    QLabel* notice = nullptr;
    QLabel* proposalsHeading = nullptr;
    QLabel* noProposals = nullptr;
    QVBoxLayout* cards = nullptr;
    QPushButton* close = nullptr;
};

// The dialog passes itself to the state as the host that answers its questions. While the state is
// being constructed ui_ is still null, because members are initialised in declaration order, so a
// host call made that early must not touch the widgets.
FunctionSetsDialog::FunctionSetsDialog(QWidget* parent, EditorController* controller)
    : ScrimDialog(parent, QStringLiteral("functionSetsDialog"), QStringLiteral("assistCard")),
      state_(new FunctionSetsState(controller, this, this)),
      ui_(std::make_unique<Ui>()) {
    setStyleSheet(assistDialogStyle());
    build();
    // Connected after build(), so that a change signal cannot reach refresh() while the widget
    // pointers are still null.
    connect(state_, &FunctionSetsState::changed, this, [this] { refresh(); });
    // build() leaves the labels without text; this first pass fills them before the window
    // appears. At this point the sets have not yet been requested by the dialog, as that waits for
    // showEvent().
    refresh();
}

// Defaulted here and not in the header, because unique_ptr needs the complete Ui type to delete it
// and Ui is defined in this source file.
FunctionSetsDialog::~FunctionSetsDialog() = default;

// The dialog lives on the stack, so it and its widgets are gone when run() returns. This overload
// hides QWidget::show() for the class; to call the inherited one on a FunctionSetsDialog, it has
// to be qualified.
void FunctionSetsDialog::show(QWidget* parent, EditorController* controller) {
    FunctionSetsDialog dialog(parent, controller);
    dialog.run();
}

// Creates the fixed widget tree and its connections, once per dialog. Translated texts are left to
// refresh(), so that the same tree serves both languages. Rows, chips and cards are not made here
// either; their layouts are just put in place.
void FunctionSetsDialog::build() {
    Ui& ui = *ui_;
    QFrame* frame = card();
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(22, 18, 22, 14);
    column->setSpacing(12);

    ui.title = textLabel("functionSetsTitle", frame);
    ui.title->setFont(uiFont(16, QFont::DemiBold));
    column->addWidget(ui.title);

    auto* body = new QWidget(frame);
    body->setObjectName(QStringLiteral("functionSetsBody"));
    // The fixed size keeps the window steady while sets and proposals come and go. Of the 880
    // pixels, 250 go to the left column, 1 to the divider and 28 to the two gaps of 14, which
    // leaves 601 for the pages.
    body->setFixedSize(kBodyWidth, kBodyHeight);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    column->addWidget(body);

    // Left column.
    auto* left = new QWidget(body);
    left->setObjectName(QStringLiteral("functionSetsLeft"));
    left->setFixedWidth(kLeftWidth);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(10);
    auto* headingRow = new QHBoxLayout;
    ui.heading = textLabel("functionSetsHeading", left);
    ui.heading->setFont(uiFont(14, QFont::DemiBold));
    headingRow->addWidget(ui.heading, 1);
    ui.refresh = iconButton("functionSetsRefresh", left);
    ui.refresh->setIcon(icon(QStringLiteral("refresh"), theme::kSecondaryText));
    // Reloads through the same state call as the first load in showEvent(); the list is redrawn
    // when the state signals a change.
    connect(ui.refresh, &QToolButton::clicked, this, [this] { state_->_loadSets(); });
    headingRow->addWidget(ui.refresh);
    leftColumn->addLayout(headingRow);
    ui.explanation =
        plainLabel(QStringLiteral("functionSetsExplanation"), {}, theme::kSecondaryText, 12, left);
    leftColumn->addWidget(ui.explanation);

    // Created without a parent, as setWidget() below hands it to the scroll area. Its layout has
    // to be set before that call, or the contents would not show.
    auto* list = new QWidget;
    ui.setRows = new QVBoxLayout(list);
    ui.setRows->setContentsMargins(0, 0, 0, 0);
    ui.setRows->setSpacing(4);
    ui.setRows->setAlignment(Qt::AlignTop);
    auto* listScroll = new QScrollArea(left);
    listScroll->setObjectName(QStringLiteral("functionSetsList"));
    // Lets the list follow the width of the viewport. Together with the disabled horizontal scroll
    // bar, this makes long set names shorten with an ellipsis and not widen the list.
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidget(list);
    leftColumn->addWidget(listScroll, 1);

    auto* selection = new QFrame(left);
    selection->setProperty("assistPanel", true);
    auto* selectionColumn = new QVBoxLayout(selection);
    selectionColumn->setContentsMargins(10, 8, 10, 8);
    selectionColumn->setSpacing(4);
    ui.selectionCount =
        plainLabel(QStringLiteral("functionSetsSelectionCount"), {}, theme::kFaintText, 13, selection, false);
    ui.selectionCount->setFont(uiFont(13, QFont::DemiBold));
    ui.selectionHint =
        plainLabel(QStringLiteral("functionSetsSelectionHint"), {}, theme::kSecondaryText, 11, selection);
    selectionColumn->addWidget(ui.selectionCount);
    selectionColumn->addWidget(ui.selectionHint);
    leftColumn->addWidget(selection);
    ui.newSet = textButton("functionSetsNew", "filled", left);
    connect(ui.newSet, &QPushButton::clicked, this, [this] { state_->_createSet(); });
    leftColumn->addWidget(ui.newSet);
    row->addWidget(left);
    row->addWidget(divider(body));

    // The set view.
    ui.pages = new QStackedWidget(body);
    ui.empty = plainLabel(QStringLiteral("functionSetsEmpty"), {}, theme::kSecondaryText, 13, ui.pages);
    ui.empty->setAlignment(Qt::AlignCenter);
    ui.pages->addWidget(ui.empty);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("functionSetsAssistantContent"));
    auto* set = new QVBoxLayout(content);
    set->setContentsMargins(0, 0, 8, 0);
    set->setSpacing(8);
    auto* nameRow = new QHBoxLayout;
    ui.setName = plainLabel(QStringLiteral("functionSetName"), {}, theme::kText, 16, content, false);
    ui.setName->setFont(uiFont(16, QFont::DemiBold));
    // With the Ignored policy the length of the name does not count in the layout. A long name is
    // cut at the button and cannot push it out of view; refreshAssistant() puts the full name in
    // the tooltip.
    ui.setName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameRow->addWidget(ui.setName, 1);
    ui.deleteSet = iconButton("functionSetDelete", content);
    ui.deleteSet->setIcon(icon(QStringLiteral("delete_outline"), theme::kError));
    connect(ui.deleteSet, &QToolButton::clicked, this, [this] { state_->_deleteSet(); });
    nameRow->addWidget(ui.deleteSet);
    set->addLayout(nameRow);
    ui.description =
        plainLabel(QStringLiteral("functionSetDescription"), {}, theme::kSecondaryText, 13, content);
    set->addWidget(ui.description);
    ui.revision =
        plainLabel(QStringLiteral("functionSetRevision"), {}, theme::kFaintText, 12, content, false);
    set->addWidget(ui.revision);
    auto* chipArea = new QWidget(content);
    ui.chips = new FlowLayout(chipArea, 6);
    set->addWidget(chipArea);

    auto* contextRow = new QHBoxLayout;
    ui.copyContext = textButton("functionSetCopyContext", "outlined", content);
    ui.copyContext->setIcon(icon(QStringLiteral("content_copy"), theme::kText, 16));
    connect(ui.copyContext, &QPushButton::clicked, this, [this] { state_->_copyContext(); });
    ui.viewContext = textButton("functionSetViewContext", "outlined", content);
    ui.viewContext->setIcon(icon(QStringLiteral("visibility"), theme::kText, 16));
    connect(ui.viewContext, &QPushButton::clicked, this, [this] { state_->_viewContext(); });
    contextRow->addWidget(ui.copyContext);
    contextRow->addWidget(ui.viewContext);
    contextRow->addStretch(1);
    set->addLayout(contextRow);
    ui.contextHint = plainLabel(QStringLiteral("functionSetContextHint"), {}, theme::kFaintText, 11, content);
    set->addWidget(ui.contextHint);

    ui.instructionLabel = plainLabel(QStringLiteral("functionSetInstructionLabel"), {}, theme::kSecondaryText,
                                     12, content, false);
    set->addWidget(ui.instructionLabel);
    ui.instruction = new QLineEdit(content);
    ui.instruction->setObjectName(QStringLiteral("functionSetInstruction"));
    // textChanged also fires when refreshAssistant() calls setText(), not just on typing. The
    // comparison made there keeps the two directions from feeding each other.
    connect(ui.instruction, &QLineEdit::textChanged, this,
            [this](const QString& text) { state_->setInstruction(text); });
    set->addWidget(ui.instruction);
    ui.pasteLabel =
        plainLabel(QStringLiteral("functionSetPasteLabel"), {}, theme::kSecondaryText, 12, content, false);
    set->addWidget(ui.pasteLabel);
    ui.proposalJson = new QPlainTextEdit(content);
    ui.proposalJson->setObjectName(QStringLiteral("functionSetProposalJson"));
    ui.proposalJson->setFont(monospaceFont(12));
    ui.proposalJson->setPlaceholderText(kAnswerHint);
    {
        // Four visible lines.
        const QFontMetrics metrics(ui.proposalJson->font());
        // Four times the line spacing plus 18 pixels for the frame and margins: a line spacing of
        // 15 gives a height of 78. Longer text scrolls inside the box.
        ui.proposalJson->setFixedHeight(metrics.lineSpacing() * 4 + 18);
    }
    // This signal carries no text, unlike the one of QLineEdit, so the whole content is read back
    // from the widget and handed to the state.
    connect(ui.proposalJson, &QPlainTextEdit::textChanged, this,
            [this] { state_->setProposalJson(ui_->proposalJson->toPlainText()); });
    set->addWidget(ui.proposalJson);
    ui.import = textButton("functionSetImport", "filled", content);
    connect(ui.import, &QPushButton::clicked, this, [this] { state_->_importProposal(); });
    // The left alignment keeps the button at its natural width; without it the column would
    // stretch it across the page.
    set->addWidget(ui.import, 0, Qt::AlignLeft);
    ui.error = plainLabel(QStringLiteral("functionSetError"), {}, theme::kError, 12, content);
    ui.notice = plainLabel(QStringLiteral("functionSetNotice"), {}, theme::kAmber, 12, content);
    set->addWidget(ui.error);
    set->addWidget(ui.notice);
    set->addSpacing(6);
    ui.proposalsHeading =
        plainLabel(QStringLiteral("functionSetProposalsHeading"), {}, theme::kFaintText, 11, content, false);
    ui.proposalsHeading->setFont(uiFont(11, QFont::DemiBold, 0.8));
    set->addWidget(ui.proposalsHeading);
    ui.noProposals =
        plainLabel(QStringLiteral("functionSetNoProposals"), {}, theme::kSecondaryText, 12, content);
    set->addWidget(ui.noProposals);
    // A layout without a widget of its own. Cards added to it become children of content, which is
    // why proposalCard() can be called with a null parent.
    ui.cards = new QVBoxLayout;
    ui.cards->setSpacing(8);
    set->addLayout(ui.cards);
    // Takes up the spare height, so that a set with few proposals keeps its fields together at the
    // top.
    set->addStretch(1);

    ui.assistant = new QScrollArea(ui.pages);
    ui.assistant->setObjectName(QStringLiteral("functionSetsAssistant"));
    ui.assistant->setWidgetResizable(true);
    ui.assistant->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.assistant->setFrameShape(QFrame::NoFrame);
    ui.assistant->setWidget(content);
    ui.pages->addWidget(ui.assistant);
    row->addWidget(ui.pages, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    ui.close = textButton("functionSetsClose", "text", frame);
    // reject() leads to done(), the override below, so this button closes the state in the same
    // way as Escape does.
    connect(ui.close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(ui.close);
    column->addLayout(actions);
}

// Writes the current state and language into the widgets. It runs from the constructor, on the
// state's changed signal and on a language change, so it must be cheap to repeat and must not lose
// what the user is typing.
void FunctionSetsDialog::refresh() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    ui.title->setText(l10n.text(kFunctionSetsDialogTitle));
    ui.heading->setText(l10n.text(kFunctionSetsDialogTitle));
    ui.refresh->setToolTip(l10n.text(kRefresh));
    ui.explanation->setText(l10n.text(kExplanation));
    ui.newSet->setText(l10n.text(kNewSet));
    ui.close->setText(l10n.text(kCloseAssistant));
    // Without a controller there is no selection to count, and the two labels keep what they last
    // showed. The other parts are still refreshed.
    if (EditorController* controller = state_->controller()) {
        const qsizetype selected = controller->selectedNodeIds().size();
        ui.selectionCount->setText(QString::number(selected) + l10n.text(kBlocksSelected));
        setLabelColour(ui.selectionCount, selected > 0 ? theme::kAccent : theme::kFaintText);
        ui.selectionHint->setText(l10n.text(controller->selectionMode ? kModeOn : kModeOff));
    }
    refreshSetList();
    refreshAssistant();
}

// Rebuilds the list from scratch, with no attempt to match old rows to new ones. Clearing has to
// come first and must take the stretch from the end of the layout too, or one more stretch would
// pile up with each refresh.
void FunctionSetsDialog::refreshSetList() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    clearLayout(ui.setRows);
    const std::optional<FunctionSet>& current = state_->set();
    if (state_->sets().isEmpty()) {
        QLabel* none = plainLabel(QStringLiteral("functionSetsNone"), l10n.text(kNoSets),
                                  theme::kSecondaryText, 12, nullptr);
        ui.setRows->addWidget(none);
        // A layout shows a child added to a visible parent through a queued call. Showing it here
        // avoids a moment in which the list looks blank.
        none->show();
    }
    for (const FunctionSetSummary& summary : state_->sets()) {
        auto* row = new TapFrame;
        row->setObjectName(QStringLiteral("functionSetRow"));
        row->setProperty("setRow", true);
        // Marks the row of the open set for the style sheet; with no set open it is false for each
        // row. It is set before the row is first shown, so the style picks it up without being
        // polished again.
        row->setProperty("current", current && current->id == summary.id);
        // The fixed vertical policy keeps rows at the height of their two lines, however few there
        // are in the list.
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* texts = new QVBoxLayout(row);
        texts->setContentsMargins(10, 7, 10, 7);
        texts->setSpacing(2);
        auto* name = new ElidedLabel(QStringLiteral("functionSetRowName"), row);
        name->setText(summary.name);
        name->setFont(uiFont(13, QFont::DemiBold));
        name->setColour(theme::kText);
        name->setToolTipFollowsText(true);
        // Lets clicks on the name and the count pass through to the TapFrame, so that the whole
        // row reacts to a tap.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* count = plainLabel(QStringLiteral("functionSetRowCount"),
                                 QString::number(summary.nodeCount) + l10n.text(kBlocksInSet),
                                 theme::kSecondaryText, 11, row, false);
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        texts->addWidget(count);
        // Copied for the handler, because summary refers to an element of the state's list, and
        // the tap comes long after this loop has ended.
        const QString id = summary.id;
        row->onTap = [this, id] { state_->_selectSet(id); };
        ui.setRows->addWidget(row);
        row->show();
    }
    ui.setRows->addStretch(1);
}

// Fills the right side for the open set. The texts of the hidden page are left as they were, since
// the full pass runs again before that page is next brought to the front.
void FunctionSetsDialog::refreshAssistant() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const std::optional<FunctionSet>& set = state_->set();
    EditorController* controller = state_->controller();
    // Both are needed: the set gives the name and node ids, the controller gives the revision and
    // the nodes behind those ids. If either is missing, the hint page is shown.
    if (!set || !controller) {
        ui.empty->setText(l10n.text(kEmpty));
        ui.pages->setCurrentWidget(ui.empty);
        return;
    }
    ui.pages->setCurrentWidget(ui.assistant);
    ui.setName->setText(set->name);
    ui.setName->setToolTip(set->name);
    ui.deleteSet->setToolTip(l10n.text(kDeleteSet));
    ui.description->setText(set->description);
    // Hidden when blank, so that it leaves no empty line between the name and the revision.
    ui.description->setVisible(!set->description.isEmpty());
    // The revision of the blueprint as it is now, not one stored with the set. It can be compared
    // with the base revision on a card to see whether the blueprint has moved on since that
    // proposal.
    ui.revision->setText(l10n.text(kFunctionSetsDialogRevision) +
                         QString::number(controller->blueprint.revision));

    // takeAt() hands over the layout item, which is why it is deleted here. The chip itself goes
    // through deleteLater(), which acts only once control is back in the event loop; detaching it
    // first takes it off the page at once, so old and new chips are not seen together.
    while (QLayoutItem* item = ui.chips->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    for (const QString& nodeId : set->nodeIds) {
        const BlueprintNode* node = controller->blueprint.nodeById(nodeId);
        // A set can name a node that the blueprint no longer has. Its chip then shows the id, so
        // the gap stays visible and the number of chips still equals the number of ids.
        auto* chip = plainLabel(QStringLiteral("functionSetChip"), node ? node->name : nodeId, theme::kText,
                                12, nullptr, false);
        chip->setProperty("chip", true);
        // Clears the label's own style sheet, which would take precedence over the dialog's rules
        // for the chip property set above.
        chip->setStyleSheet(QString());
        ui.chips->addWidget(chip);
        chip->show();
    }

    ui.copyContext->setText(l10n.text(kCopyContext));
    ui.viewContext->setText(l10n.text(kViewContext));
    ui.contextHint->setText(l10n.text(kContextHint));
    ui.instructionLabel->setText(l10n.text(kInstruction));
    // Written only when it differs. After a keystroke the state already holds the same text, and
    // calling setText() anyway would move the cursor to the end and drop the undo history.
    if (ui.instruction->text() != state_->instruction()) ui.instruction->setText(state_->instruction());
    ui.pasteLabel->setText(l10n.text(kPaste));
    // The same guard for the paste box, where setPlainText() would also send the cursor back to
    // the start in the middle of an edit.
    if (ui.proposalJson->toPlainText() != state_->proposalJson())
        ui.proposalJson->setPlainText(state_->proposalJson());
    ui.import->setText(l10n.text(kImport));
    // Blocked while the state is busy, as are the approve and reject buttons on the cards; the
    // next refresh after the work ends enables them again.
    ui.import->setEnabled(!state_->busy());
    // The state keeps the error in a form that is turned into words here, so a message already on
    // screen changes along with the language. The notice below follows the same pattern.
    ui.error->setVisible(state_->error().has_value());
    if (state_->error()) ui.error->setText(state_->error()->in(l10n));
    ui.notice->setVisible(state_->notice().has_value());
    if (state_->notice()) ui.notice->setText(state_->notice()->in(l10n));
    ui.proposalsHeading->setText(l10n.text(kProposals));
    ui.noProposals->setText(l10n.text(kNoProposals));
    ui.noProposals->setVisible(state_->proposals().isEmpty());
    clearLayout(ui.cards);
    // Shown at once, not when the layout gets round to it.
    for (const FunctionSetProposal& proposal : state_->proposals()) {
        QWidget* card = proposalCard(proposal, nullptr);
        ui.cards->addWidget(card);
        card->show();
    }
}

// Builds one card from a proposal. Cards are not updated later: when a proposal is approved or
// rejected, refreshAssistant() discards them and builds new ones with the new status. The caller
// has to place the card in a layout, or it has no owner when parent is null.
QWidget* FunctionSetsDialog::proposalCard(const FunctionSetProposal& proposal, QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("functionSetProposal"));
    card->setProperty("assistPanel", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(5);
    const QColor colour = statusColour(proposal.status);

    auto* top = new QHBoxLayout;
    // An unnamed author is shown as the generic agent, so the line reads "by Agent" and does not
    // end after "by".
    auto* author =
        plainLabel(QStringLiteral("proposalAuthor"),
                   l10n.text(kBy) + (proposal.author.isEmpty() ? l10n.text(kAgent) : proposal.author), colour,
                   12, card, false);
    author->setFont(uiFont(12, QFont::DemiBold));
    top->addWidget(author, 1);
    // Pending is the remaining case here, as in statusColour(), so the pill's word and its colour
    // agree for each status.
    const Text pill = proposal.status == ProposalStatus::applied    ? kApplied
                      : proposal.status == ProposalStatus::rejected ? kRejectedPill
                                                                    : kPending;
    auto* status = plainLabel(QStringLiteral("proposalStatus"), l10n.text(pill), colour, 11, card, false);
    // Both %1 markers are filled by the single arg() call, which gives the text and the border the
    // same colour. The sheet replaces the one the label had, so the colour has to be stated again.
    status->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 9px; padding: 1px 8px;")
            .arg(theme::css(colour)));
    top->addWidget(status);
    column->addLayout(top);
    column->addWidget(plainLabel(QStringLiteral("proposalBase"),
                                 l10n.text(kBasedOn) + QString::number(proposal.baseRevision),
                                 theme::kFaintText, 11, card, false));
    // The instruction comes first and the rationale stands in when it is empty. If both are empty,
    // the card has no such line.
    const QString said = proposal.instruction.isEmpty() ? proposal.rationale : proposal.instruction;
    if (!said.isEmpty())
        column->addWidget(plainLabel(QStringLiteral("proposalInstruction"), said, theme::kText, 13, card));
    const QList<Json> changes = proposal.changes();
    column->addWidget(plainLabel(QStringLiteral("proposalChangeCount"),
                                 QString::number(changes.size()) + l10n.text(kChanges), theme::kSecondaryText,
                                 12, card, false));
    for (const Json& change : changes)
        column->addWidget(changeRow(change, card));
    // Proposals that were applied or rejected are already decided, so their cards stay in the list
    // as a record without buttons.
    if (proposal.status == ProposalStatus::pending) {
        auto* buttons = new QHBoxLayout;
        auto* approve = textButton("proposalApprove", "filled", card);
        approve->setText(l10n.text(kApprove));
        approve->setEnabled(!state_->busy());
        auto* reject = textButton("proposalReject", "danger", card);
        reject->setText(l10n.text(kReject));
        reject->setEnabled(!state_->busy());
        // The proposal is captured by value in both handlers. The parameter refers to an element
        // of the state's list, and a reload may replace that list before the click, or while the
        // call is still running.
        connect(approve, &QPushButton::clicked, this, [this, proposal] { state_->_approve(proposal); });
        connect(reject, &QPushButton::clicked, this, [this, proposal] { state_->_reject(proposal); });
        buttons->addWidget(approve);
        buttons->addWidget(reject);
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    return card;
}

// One line of a card: an icon for the kind of change and a label with its target. The full text
// goes into the tooltip, since the label may be cut.
QWidget* FunctionSetsDialog::changeRow(const Json& change, QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("proposalChange"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Changes come from pasted JSON, so the shape is checked step by step before the value is
    // read: first an object, then the key, then a string. Anything else gives an empty operation
    // and the neutral icon, and the rest of the card is still built.
    const auto op = change.is_object() && change.contains("op") && change["op"].is_string()
                        ? QString::fromStdString(change["op"].get<std::string>())
                        : QString();
    auto* mark = iconLabel(row);
    // The device pixel ratio lets the 16 pixel icon be drawn at the screen's real resolution, so
    // it stays sharp on a scaled display.
    mark->setPixmap(iconPixmap(changeIcon(op), theme::kSecondaryText, 16, devicePixelRatioF()));
    layout->addWidget(mark, 0, Qt::AlignTop);
    const QString text = FunctionSetsState::changeLabel(change).in(l10n) + QStringLiteral(" · ") +
                         FunctionSetsState::changeTarget(change);
    auto* label = plainLabel(QStringLiteral("proposalChangeText"), text, theme::kText, 12, row);
    // Two lines at most, cut with an ellipsis.
    const QFontMetrics metrics(label->font());
    // Room for two lines of 520 pixels, less four average characters for what is lost where the
    // first line wraps: with an average of 7 pixels that is 1040 - 28 = 1012. The 520 goes with
    // the fixed page width: 601 minus the margins of 8 and 24 and 22 for the icon and its gap
    // leaves 547, before any scroll bar. A change of the body width should be followed here.
    const int width = 2 * 520 - metrics.averageCharWidth() * 4;
    // elidedText() measures the text as if it were on one line, which is why the width of both
    // lines is passed as one sum. The label then does the wrapping.
    label->setText(metrics.elidedText(shownPrefix(text, label->font(), width, 1), Qt::ElideRight, width));
    // A second limit in case wrapping needs more room than estimated: a line spacing of 15 allows
    // 32 pixels, so a third line cannot make the row taller.
    label->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    label->setToolTip(text);
    layout->addWidget(label, 1);
    return row;
}

// Tells the state whether the dialog is still open. It does not ask for widget visibility: it is
// true from construction on, even before the first show, and turns false as soon as done() begins.
bool FunctionSetsDialog::shown() const {
    return !closed_;
}

std::optional<QString> FunctionSetsDialog::askSetName() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    return promptText(this, l10n.text(kNewSet), l10n.text(kSetName));
}

// For a set called Login the question reads: Delete the function set “Login”? The answer goes back
// to the state, which does the deleting.
bool FunctionSetsDialog::confirmDelete(const QString& name) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    return confirmDialog(this, l10n.text(kDeleteSet), l10n.text(kDeleteMessage).arg(name));
}

void FunctionSetsDialog::copyToClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

// Runs a second dialog on top of this one and returns when that is closed, so the state's call
// waits until the user has finished reading.
void FunctionSetsDialog::showContext(const QString& text) {
    FunctionSetContextDialog viewer(this, text);
    viewer.run();
}

// Accepting, rejecting and Escape all end up here, which makes it the one place to close the
// state. The flag is set first, so that shown() already answers false if the state asks during
// close(), and it also keeps a second call from closing the state again.
void FunctionSetsDialog::done(int result) {
    if (!closed_) {
        closed_ = true;
        state_->close();
    }
    ScrimDialog::done(result);
}

// A widget can receive more than one show event, so loaded_ limits the automatic load to the
// first. Later loads come from the refresh button.
void FunctionSetsDialog::showEvent(QShowEvent* event) {
    ScrimDialog::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    // Right after the first frame, as the sets may take a moment; the timer
    // goes with the dialog.
    QTimer::singleShot(0, this, [this] {
        // The dialog may be closed between the show event and this callback while the object still
        // exists, and a closed state must not be asked to load.
        if (!closed_) state_->_loadSets();
    });
}

// Qt delivers this event when the language changes. A full refresh is enough, because typed text
// is held in the state and survives it.
void FunctionSetsDialog::changeEvent(QEvent* event) {
    ScrimDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
}

// Shows the context text in a window of its own, with buttons to copy or close. Its texts are set
// once, here, from the language of the parent, which must therefore not be null in any way that
// AppLocalizations::of() cannot handle.
FunctionSetContextDialog::FunctionSetContextDialog(QWidget* parent, const QString& text)
    : ScrimDialog(parent, QStringLiteral("functionSetContextDialog"), QStringLiteral("assistCard")) {
    setStyleSheet(assistDialogStyle());
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(22, 18, 22, 14);
    column->setSpacing(12);
    auto* title = textLabel("functionSetContextTitle", card());
    title->setText(l10n.text(kContextTitle));
    title->setFont(uiFont(16, QFont::DemiBold));
    column->addWidget(title);
    auto* view = new QPlainTextEdit(card());
    view->setObjectName(QStringLiteral("functionSetContextText"));
    view->setReadOnly(true);
    // Must follow setReadOnly(), which sets the interaction flags itself and leaves out the
    // keyboard. With both flags the text can be selected with the arrow keys and Shift as well as
    // the mouse.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFont(monospaceFont(12));
    view->setPlainText(text);
    view->setFixedSize(kContextWidth, kContextHeight);
    column->addWidget(view);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* copy = textButton("functionSetContextCopy", "filled", card());
    copy->setText(l10n.text(kCopyContext));
    // The text is captured by value, as the parameter is a reference that need not last beyond the
    // constructor. Copying also closes the window, so one click finishes the task.
    connect(copy, &QPushButton::clicked, this, [this, text] {
        QGuiApplication::clipboard()->setText(text);
        accept();
    });
    auto* close = textButton("functionSetContextClose", "text", card());
    close->setText(l10n.text(kClose));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    actions->addWidget(copy);
    column->addLayout(actions);
}

}  // namespace vx::app
