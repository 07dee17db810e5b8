/*
 * Shows a repair plan for the model and lets the user work through it: fixes ticked and applied
 * together, judgments that can each get an AI proposal, and one proposal for the whole.
 * ResolveModelState holds the plan, the lanes and the status; the widgets call it, and its changed
 * signal leads to refresh(), which updates the fixed widgets and rebuilds the list. List items
 * wait in pending_ as builder functions and are made in batches as the user scrolls. openGuarded()
 * settles unsaved edits before opening, and a jump to a node happens after run() returns.
 */
#include "ui/editor/resolve_model_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/core_exception.h"
#include "common/json_reader.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/editor_controller.h"
#include "state/resolve_model_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/editor/assist_widgets.h"
#include "ui/editor/editor_widgets.h"
#include "ui/explorer/flow_layout.h"

namespace vx::app {
namespace {

// %1 why.
constexpr Text kReopenFailed{"The stored Blueprint could not be opened again: %1",
                             "No se pudo volver a abrir el Blueprint guardado: %1"};
constexpr Text kAutoResolve{"Auto-resolve all", "Auto-resolver todo"};
constexpr Text kNoAi{"No AI configured: resolve judgments manually or connect a provider in AI.",
                     "Sin IA configurada: resuelva los juicios a mano o conecte un proveedor en IA."};
constexpr Text kIntro{
    "Validation found issues. Vermilux resolves them on two lanes: mechanical fixes apply with your "
    "approval; "
    "those needing judgment are listed with clear options.",
    "La validación encontró problemas. Vermilux los resuelve en dos carriles: los mecánicos se aplican con "
    "su "
    "aprobación; los que requieren decisión quedan listados con opciones claras."};
constexpr Text kIntroClean{"Validation found no issues: the model is clean.",
                           "La validación no encontró problemas: el modelo está limpio."};
constexpr Text kClean{"The model is clean: no errors or warnings.",
                      "El modelo está limpio: sin errores ni advertencias."};
constexpr Text kFixes{"Deterministic fixes", "Arreglos deterministas"};
constexpr Text kDecisions{"Pending decisions", "Decisiones pendientes"};
constexpr Text kGoToNode{"Go to node", "Ir al nodo"};
constexpr Text kPropose{"Propose with AI", "Proponer con IA"};
constexpr Text kRetry{"Retry", "Reintentar"};
constexpr Text kGlobalTitle{"Global proposal (auto-resolve)", "Propuesta global (auto-resolver)"};
constexpr Text kAnalyzing{"The AI is analyzing the problem…", "La IA está analizando el problema…"};
constexpr Text kQuestions{"The agent has questions — answer them to continue:",
                          "El agente tiene dudas — respóndalas para continuar:"};
constexpr Text kYourAnswer{"your answer", "su respuesta"};
constexpr Text kSendAnswers{"Send answers", "Enviar respuestas"};
constexpr Text kPreviewRejected{"The core rejected this proposal in preview: it will not be applied.",
                                "El núcleo rechazó esta propuesta en la vista previa: no se aplicará."};
constexpr Text kNothingForOne{"The AI found no change to propose for this issue.",
                              "La IA no encontró ningún cambio que proponer para este problema."};
constexpr Text kNothingForAll{"The AI found no change to propose for these issues.",
                              "La IA no encontró ningún cambio que proponer para estos problemas."};
constexpr Text kApprove{"Approve and apply", "Aprobar y aplicar"};
constexpr Text kReadingFailure{
    "The AI answered, but not in the proposal format Vermilux requires. This is a reading failure, not an "
    "agent "
    "question: inspect the raw output and retry.",
    "La IA respondió, pero no en el formato de propuesta que Vermilux exige. Esto es un fallo de lectura, no "
    "una "
    "pregunta del agente: revise el crudo y reintente."};
constexpr Text kResolveModelDialogClose{"Close", "Cerrar"};
constexpr Text kResolveModelDialogTitle{"Resolve the model", "Resolver el modelo"};

constexpr int kDialogWidth = 740;
constexpr int kDialogHeight = 600;
constexpr int kRawMaxHeight = 90;
// List items made in one go: a list of 100 opens with 40, and scrolling towards its end adds 40
// and then the last 20.
constexpr int kBatch = 40;

// Made without a parent; the list's layout gives it one when buildMore() inserts it.
QLabel* sectionHeading(const QString& name, const QString& text) {
    auto* label = plainLabel(name, text.toUpper(), theme::kFaintText, 11, nullptr, false);
    label->setFont(uiFont(11, QFont::DemiBold, 0.8));
    return label;
}

}  // namespace

// The widgets that build() makes and refresh() updates. Their Qt parents own them, so destroying
// this struct deletes none of them.
struct ResolveModelDialog::Ui {
    QLabel* title = nullptr;
    Spinner* autoSpinner = nullptr;
    QPushButton* autoResolve = nullptr;
    QLabel* noAi = nullptr;
    QLabel* intro = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* cleanPage = nullptr;
    QLabel* cleanText = nullptr;
    QWidget* blankPage = nullptr;
    QScrollArea* scroll = nullptr;
    QVBoxLayout* list = nullptr;
    QLabel* status = nullptr;
    QPushButton* close = nullptr;
    QPushButton* apply = nullptr;
};

ResolveModelDialog::ResolveModelDialog(QWidget* parent, EditorController* controller, AppState* app,
                                       AiCompletionFn completion)
    : ScrimDialog(parent, QStringLiteral("resolveModelDialog"), QStringLiteral("assistCard")),
      state_(new ResolveModelState(controller, app, std::move(completion), this)),
      ui_(std::make_unique<Ui>()) {
    // The two selectors match dynamic properties, which judgmentCard() and globalCard() set on
    // their frames; renaming one there loses the card its background and border.
    setStyleSheet(assistDialogStyle() +
                  QStringLiteral("QFrame[judgmentCard=\"true\"] { background: %1; border: 1px solid %2;"
                                 " border-radius: 10px; }"
                                 "QFrame[globalCard=\"true\"] { background: %3; border: 1px solid %4;"
                                 " border-radius: 10px; }")
                      .arg(rgba(theme::kAmber, 0.06), rgba(theme::kAmber, 0.45), rgba(theme::kAccent, 0.06),
                           rgba(theme::kAccent, 0.45)));
    build();
    // The plan is computed as the dialog opens.
    state_->_replan();
    // Connected after the first plan is computed, so that the opening draws the dialog once,
    // through the direct call below.
    connect(state_, &ResolveModelState::changed, this, [this] { refresh(); });
    refresh();
}

// Defined here because destroying ui_ needs the complete Ui type.
ResolveModelDialog::~ResolveModelDialog() = default;

// Opens the dialog at once, without the check for unsaved edits that openGuarded() makes. The jump
// waits until run() has returned, but comes before the dialog is destroyed, since the dialog's own
// state performs it.
void ResolveModelDialog::show(QWidget* parent, EditorController* controller, AppState* app) {
    ResolveModelDialog dialog(parent, controller, app);
    dialog.run();
    if (dialog.goToTarget()) dialog.state().goTo(*dialog.goToTarget());
}

// Opens the dialog on an editor without unsaved edits. If the editor is clean, or clean after the
// guard, this happens straight away. If the guard lets the user go on and the editor is still
// dirty, the stored blueprint is opened again and this method is called once more when it is
// there. Without an editor nothing happens.
void ResolveModelDialog::openGuarded(QWidget* parent, AppState& app, AiCompletionFn completion) {
    EditorController* editor = app.editor();
    if (!editor) return;
    if (editor->dirty) {
        // The repair works on the stored blueprint: unsaved edits are saved
        // or dropped first, never silently replaced by the result.
        const QPointer<QWidget> anchor(parent);
        // False means that the user did not go on, and then nothing is opened.
        if (!guardUnsavedEdits(parent, app)) return;
        // The guard may have changed which editor is current, so the pointer is fetched again, not
        // reused.
        editor = app.editor();
        if (editor && editor->dirty) {
            // A copy, because the editor it comes from may be replaced by the reopening.
            const QString blueprintId = editor->blueprint.id;
            try {
                app.openBlueprint(blueprintId);
            } catch (const std::exception& error) {
                // The anchor becomes null if the parent widget was destroyed in the meantime;
                // there is then nowhere to show the message.
                if (anchor) showSnackBar(anchor, errorMessage(error));
                return;
            }
            // The dialog follows once the stored blueprint is back in the
            // editor; a failed reopen is said on the editor's page.
            AppState* state = &app;
            // Runs later, so the widget is held by a QPointer. The app state is a plain pointer
            // and must outlive the wait. The lambda is mutable so that it can move the completion
            // function on.
            app.afterOpen(anchor, [anchor, state, blueprintId, completion = std::move(completion)]() mutable {
                if (!anchor) return;
                const EditorController* reopened = state->editor();
                // By now the editor may be empty or hold another blueprint. The dialog does not
                // open in that case, and a message appears only if the recorded failure is about
                // the blueprint asked for here.
                if (!reopened || reopened->blueprint.id != blueprintId) {
                    const auto& failure = state->editorFailure();
                    if (failure && failure->blueprintId == blueprintId)
                        showSnackBar(anchor,
                                     AppLocalizations::of(anchor).text(kReopenFailed).arg(failure->reason));
                    return;
                }
                // Going on only with a clean editor means that the nested call skips the guard, so
                // this cannot go round in circles.
                if (!reopened->dirty) openGuarded(anchor.data(), *state, std::move(completion));
            });
            return;
        }
        editor = app.editor();
        // With a null anchor, parent points to a destroyed widget and must not be used below.
        if (!editor || !anchor) return;
    }
    ResolveModelDialog dialog(parent, editor, &app, std::move(completion));
    dialog.run();
    if (dialog.goToTarget()) dialog.state().goTo(*dialog.goToTarget());
}

QSize ResolveModelDialog::cardSize() const {
    return {kDialogWidth, kDialogHeight};
}

// Makes the fixed widgets once, mostly without text. refresh() supplies the texts, so a change of
// language or state needs no new widgets here.
void ResolveModelDialog::build() {
    Ui& ui = *ui_;
    QFrame* frame = card();
    frame->setFixedSize(kDialogWidth, kDialogHeight);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(22, 18, 22, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    ui.title = textLabel("resolveTitle", frame);
    ui.title->setFont(uiFont(17, QFont::DemiBold));
    header->addWidget(ui.title, 1);
    ui.autoSpinner = new Spinner(frame, 16, 2);
    ui.autoSpinner->setObjectName(QStringLiteral("resolveAutoSpinner"));
    header->addWidget(ui.autoSpinner);
    ui.autoResolve = textButton("resolveAutoAll", "filled", frame);
    connect(ui.autoResolve, &QPushButton::clicked, this, [this] { state_->_autoResolverTodo(); });
    header->addWidget(ui.autoResolve);
    ui.noAi = plainLabel(QStringLiteral("resolveNoAi"), {}, theme::kSecondaryText, 12, frame);
    // A wrapped label asks for little width: without a fixed one the hint
    // folds into a narrow column beside the title.
    ui.noAi->setFixedWidth(330);
    header->addWidget(ui.noAi);
    // The row keeps its height when the button goes with the last issue.
    ui.title->setMinimumHeight(ui.autoResolve->sizeHint().height());
    column->addLayout(header);

    ui.intro = plainLabel(QStringLiteral("resolveIntro"), {}, theme::kSecondaryText, 13, frame);
    column->addWidget(ui.intro);

    // Three pages, of which refresh() picks one: the clean message, a blank one while there is no
    // plan, and the list.
    ui.pages = new QStackedWidget(frame);
    ui.cleanPage = new QWidget(ui.pages);
    {
        auto* centre = new QVBoxLayout(ui.cleanPage);
        centre->addStretch(1);
        auto* mark = iconLabel(ui.cleanPage);
        mark->setPixmap(iconPixmap(QStringLiteral("check_circle"), kSuccess, 44, devicePixelRatioF()));
        centre->addWidget(mark, 0, Qt::AlignHCenter);
        ui.cleanText = plainLabel(QStringLiteral("resolveClean"), {}, theme::kText, 14, ui.cleanPage);
        ui.cleanText->setAlignment(Qt::AlignCenter);
        centre->addWidget(ui.cleanText);
        centre->addStretch(1);
    }
    ui.pages->addWidget(ui.cleanPage);
    ui.blankPage = new QWidget(ui.pages);
    ui.pages->addWidget(ui.blankPage);
    // Without a parent for now; the scroll area takes ownership in setWidget().
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("resolveListContent"));
    ui.list = new QVBoxLayout(content);
    ui.list->setContentsMargins(0, 0, 8, 0);
    ui.list->setSpacing(8);
    ui.scroll = new QScrollArea(ui.pages);
    ui.scroll->setObjectName(QStringLiteral("resolveList"));
    ui.scroll->setWidgetResizable(true);
    ui.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.scroll->setFrameShape(QFrame::NoFrame);
    ui.scroll->setWidget(content);
    // Builds the next batch once the view is within one page of the end. With a maximum of 1000
    // and a page step of 400, that is from 600 on. Each batch lengthens the content and so moves
    // the end further away.
    connect(ui.scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = ui_->scroll->verticalScrollBar();
        if (!pending_.isEmpty() && value >= bar->maximum() - bar->pageStep()) buildMore();
    });
    ui.pages->addWidget(ui.scroll);
    column->addWidget(ui.pages, 1);

    ui.status = plainLabel(QStringLiteral("resolveStatus"), {}, theme::kText, 12, frame);
    column->addWidget(ui.status);

    auto* footer = new QHBoxLayout;
    ui.close = textButton("resolveClose", "text", frame);
    // Both this and a row's accept() pass through done(), which refuses to close while an apply
    // runs.
    connect(ui.close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(ui.close);
    footer->addStretch(1);
    ui.apply = textButton("resolveApply", "filled", frame);
    connect(ui.apply, &QPushButton::clicked, this, [this] { state_->_aplicarDeterministas(); });
    footer->addWidget(ui.apply);
    column->addLayout(footer);
}

// Brings the dialog into line with the state. It can be called at any time after build(): at
// opening, on the state's changed signal and on a language change. It reads the state and sets
// widgets, without asking the state for any work.
void ResolveModelDialog::refresh() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const ResolveModelState& state = *state_;
    const bool ai = state._iaLista();
    // With no issue left there is nothing to resolve, by hand or by the AI.
    const bool clean = state.clean();
    ui.title->setText(l10n.text(kResolveModelDialogTitle));
    ui.autoResolve->setVisible(ai && !clean);
    ui.autoResolve->setText(l10n.text(kAutoResolve));
    const bool globalBusy = state.globalLane().busy;
    ui.autoResolve->setIcon(globalBusy ? QIcon()
                                       : icon(QStringLiteral("auto_fix_high"), theme::kOnAccent, 16));
    // Blocked during an apply as well as during its own request.
    ui.autoResolve->setEnabled(!globalBusy && !state.applying());
    ui.autoSpinner->setVisible(ai && globalBusy && !clean);
    ui.noAi->setVisible(!ai && !clean);
    ui.noAi->setText(l10n.text(kNoAi));
    ui.intro->setText(l10n.text(clean ? kIntroClean : kIntro));
    ui.cleanText->setText(l10n.text(kClean));

    // No plan is not the same as a clean one, so it is tested first and gets the blank page
    // instead of the good news.
    if (!state.plan()) {
        ui.pages->setCurrentWidget(ui.blankPage);
    } else if (clean) {
        ui.pages->setCurrentWidget(ui.cleanPage);
    } else {
        ui.pages->setCurrentWidget(ui.scroll);
    }
    // Done on each refresh, so the list's widgets are short-lived: nothing outside them may keep a
    // pointer to one, and what the user enters must go to the state.
    rebuildList();

    ui.status->setVisible(state.status().has_value());
    if (state.status()) ui.status->setText(state.status()->in(l10n));
    ui.close->setText(l10n.text(kResolveModelDialogClose));
    ui.close->setEnabled(!state.applying());
    // Goes by the fixes in the plan, not by the ticks; whether it can be pressed is the state's
    // decision.
    ui.apply->setVisible(!state._changes().isEmpty());
    ui.apply->setText(state.applyLabel().in(l10n));
    ui.apply->setEnabled(state.canApplyFixes());
}

// Discards the list and queues a builder for each item in display order: the global card, the
// fixes under their heading, the judgments under theirs. It then builds at least as many items as
// there were before, so that a refresh does not shorten a list the user has scrolled down.
void ResolveModelDialog::rebuildList() {
    Ui& ui = *ui_;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Read before clearing, since an emptied list would no longer have this position.
    const int scrolled = ui.scroll->verticalScrollBar()->value();
    // On the first run 40. If the user has already scrolled 80 items into being, 80 again.
    const int wanted = qMax(built_, kBatch);
    clearLayout(ui.list);
    // The old builders hold indexes and texts of the previous plan, so they go too.
    pending_.clear();
    built_ = 0;
    if (!state_->plan() || state_->clean()) return;

    const ResolveModelState& state = *state_;
    // The global lane gets a card only once it has a proposal or an error; until then the spinner
    // in the header shows that it is working.
    if (state.globalLane().proposal || state.globalLane().error)
        pending_.append([this] { return globalCard(); });
    const QList<Json> changes = state._changes();
    if (!changes.isEmpty()) {
        const QString heading = l10n.text(kFixes);
        pending_.append([heading] { return sectionHeading(QStringLiteral("resolveFixesHeading"), heading); });
        for (int index = 0; index < changes.size(); ++index) {
            // Worded now, in the current language, and kept by the builder as plain text.
            const QString text = ResolveModelState::_describeFix(changes.at(index)).in(l10n);
            // The index is the fix's position in _changes(), by which the state knows it when it
            // is ticked.
            pending_.append([this, index, text] { return fixRow(index, text); });
        }
    }
    const QList<Json> judgments = state._judgments();
    if (!judgments.isEmpty()) {
        const QString heading = l10n.text(kDecisions);
        pending_.append(
            [heading] { return sectionHeading(QStringLiteral("resolveDecisionsHeading"), heading); });
        for (int index = 0; index < judgments.size(); ++index) {
            const Json& judgment = judgments.at(index);
            // The builder keeps its own copy of the judgment, because the local list is gone by
            // the time a later batch runs.
            pending_.append([this, index, judgment] { return judgmentCard(index, judgment); });
        }
    }
    // Has to be in place before the first buildMore(), which inserts in front of the last entry.
    ui.list->addStretch(1);
    // With 100 items queued and 80 wanted, two rounds build 80 and leave 20 for scrolling.
    while (!pending_.isEmpty() && built_ < wanted)
        buildMore();
    ui.scroll->verticalScrollBar()->setValue(scrolled);
}

// Builds up to 40 more items from the front of the queue. It is called in a loop by rebuildList()
// and by the scroll bar's handler; the stretch must already close the layout.
void ResolveModelDialog::buildMore() {
    Ui& ui = *ui_;
    const int stop = built_ + kBatch;
    // Before the closing stretch.
    while (!pending_.isEmpty() && built_ < stop) {
        // Takes the builder out of the queue and runs it, so no item is built twice.
        QWidget* item = pending_.takeFirst()();
        // With 40 items and the stretch, count() is 41 and the new item goes in at 40.
        ui.list->insertWidget(ui.list->count() - 1, item);
        // Shown at once, not when the layout gets round to it.
        item->show();
        ++built_;
    }
}

QWidget* ResolveModelDialog::fixRow(int index, const QString& text) {
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("resolveFix%1").arg(index));
    box->setText(text);
    box->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; font-size: 13px; }").arg(theme::css(theme::kText)));
    // Set before the connection below, so that restoring the tick does not count as the user
    // toggling it.
    box->setChecked(state_->selectedFixes().contains(index));
    connect(box, &QCheckBox::toggled, this, [this, index] {
        // Later, so the box is not rebuilt inside its own signal.
        QTimer::singleShot(0, this, [this, index] { state_->toggleFix(index); });
    });
    return box;
}

// Makes the card of one judgment: a title line with its buttons, the reason, the options as chips,
// and whatever its lane has to show. The lane can be null, so each use of it is tested first. The
// index ties the card to its lane in the state and must be the judgment's position in
// _judgments().
QWidget* ResolveModelDialog::judgmentCard(int index, const Json& judgment) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const ResolveModelState& state = *state_;
    const ProposalState* lane = state.lane(index);
    // Hides the dialog's card() method inside this function.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("resolveJudgment%1").arg(index));
    card->setProperty("judgmentCard", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    const QString at = read::textOnly(judgment, "at");
    auto* title = plainLabel(QStringLiteral("judgmentHeader"),
                             read::textOnly(judgment, "code") + QStringLiteral(" · ") + at, theme::kAmber, 13,
                             card, false);
    title->setFont(uiFont(13, QFont::DemiBold));
    header->addWidget(title, 1);
    // A judgment that names no place has nowhere to go, so it gets no button.
    if (!at.isEmpty()) {
        auto* goTo = textButton("judgmentGoTo", "text", card);
        goTo->setText(l10n.text(kGoToNode));
        connect(goTo, &QPushButton::clicked, this, [this, at] {
            // Only noted here; show() or openGuarded() makes the jump once the dialog has closed.
            goTo_ = at;
            accept();
        });
        header->addWidget(goTo);
    }
    if (state._iaLista()) {
        // One request at a time per lane: the button is disabled while the spinner turns.
        const bool busy = lane && lane->busy;
        if (busy) header->addWidget(new Spinner(card, 16, 2));
        auto* propose = textButton("judgmentPropose", "outlined", card);
        // Once there is a proposal the same button asks for another, so it reads as a retry.
        propose->setText(l10n.text(lane && lane->proposal ? kRetry : kPropose));
        propose->setIcon(icon(QStringLiteral("auto_awesome"), theme::kAccent, 16));
        propose->setEnabled(!busy);
        connect(propose, &QPushButton::clicked, this, [this, index] { state_->_proponerPorJuicio(index); });
        header->addWidget(propose);
    }
    column->addLayout(header);
    column->addWidget(
        plainLabel(QStringLiteral("judgmentWhy"), read::textOnly(judgment, "why"), theme::kText, 13, card));
    // The options may be missing. A judgment that is not an object, or options that are not an
    // array, leave the chips out, and entries that are not strings are skipped.
    const auto options = judgment.is_object() ? judgment.find("options") : judgment.end();
    if (judgment.is_object() && options != judgment.end() && options->is_array()) {
        auto* chips = new QWidget(card);
        auto* flow = new FlowLayout(chips, 6);
        for (const Json& option : *options) {
            if (!option.is_string()) continue;
            auto* chip = plainLabel(QStringLiteral("judgmentOption"),
                                    QString::fromStdString(option.get<std::string>()), theme::kText, 11,
                                    nullptr, false);
            chip->setProperty("chip", true);
            // A widget's own style sheet takes precedence over the dialog's, so it is emptied to
            // let the dialog's rules style the chip.
            chip->setStyleSheet(QString());
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    if (lane && lane->error)
        column->addWidget(
            plainLabel(QStringLiteral("laneError"), lane->error->in(l10n), theme::kError, 12, card));
    // Also for a busy lane without a proposal, where the body is the text saying that the AI is at
    // work.
    if (lane && (lane->proposal || lane->busy)) proposalBody(card, column, index);
    return card;
}

// The counterpart of judgmentCard() for the one proposal covering all issues. rebuildList() queues
// it only when the global lane has a proposal or an error, and it is always the first item.
QWidget* ResolveModelDialog::globalCard() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const ProposalState& lane = state_->globalLane();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("resolveGlobalCard"));
    card->setProperty("globalCard", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* title =
        plainLabel(QStringLiteral("globalTitle"), l10n.text(kGlobalTitle), theme::kAccent, 13, card, false);
    title->setFont(uiFont(13, QFont::DemiBold));
    header->addWidget(title, 1);
    if (lane.busy) header->addWidget(new Spinner(card, 16, 2));
    column->addLayout(header);
    if (lane.error)
        column->addWidget(
            plainLabel(QStringLiteral("laneError"), lane.error->in(l10n), theme::kError, 12, card));
    // -1 stands for the global lane in proposalBody() and in the calls it makes to the state.
    if (lane.proposal) proposalBody(card, column, -1);
    return card;
}

// Appends a lane's proposal to a card's column. It ends early with a waiting text, or with the raw
// reply if that could not be read; otherwise the explanation, the questions and the changes
// follow, each only if present, so one proposal can show both questions and changes. A negative
// laneIndex means the global lane. The callbacks keep the index and not the lane pointer, which is
// only used while building.
void ResolveModelDialog::proposalBody(QWidget* parent, QVBoxLayout* column, int laneIndex) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const ProposalState* lane = laneIndex < 0 ? &state_->globalLane() : state_->lane(laneIndex);
    if (!lane) return;
    // Repeats the lane's request, for both the retry and the send button. The answers need not be
    // passed, as setAnswer() has already handed them to the state.
    const auto again = [this, laneIndex] {
        if (laneIndex < 0) {
            state_->_autoResolverTodo();
        } else {
            state_->_proponerPorJuicio(laneIndex);
        }
    };
    // Null when there is no proposal yet, which spares the code below from testing the optional
    // again.
    const DoctorProposal* proposal = lane->proposal ? &*lane->proposal : nullptr;
    // If a busy lane already has an explanation, the code goes on and shows it, with the buttons
    // below disabled until the lane is done.
    if (lane->busy && (!proposal || proposal->explanation.isEmpty())) {
        column->addWidget(plainLabel(QStringLiteral("proposalAnalyzing"), l10n.text(kAnalyzing),
                                     theme::kSecondaryText, 12, parent));
        return;
    }
    if (!proposal) return;
    // An unreadable reply offers only its raw text and a retry; returning here keeps the approve
    // button out of reach.
    if (proposal->rawReply) {
        column->addWidget(plainLabel(QStringLiteral("proposalReadingFailure"), l10n.text(kReadingFailure),
                                     theme::kError, 12, parent));
        auto* raw = new QPlainTextEdit(parent);
        raw->setObjectName(QStringLiteral("proposalRaw"));
        raw->setReadOnly(true);
        raw->setFont(monospaceFont(11));
        raw->setPlainText(*proposal->rawReply);
        raw->setMaximumHeight(kRawMaxHeight);
        column->addWidget(raw);
        auto* retry = textButton("proposalRetry", "outlined", parent);
        retry->setText(l10n.text(kRetry));
        retry->setEnabled(!lane->busy);
        connect(retry, &QPushButton::clicked, this, again);
        column->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    if (!proposal->explanation.isEmpty())
        column->addWidget(plainLabel(QStringLiteral("proposalExplanation"), proposal->explanation,
                                     theme::kText, 13, parent));
    if (lane->proposesNothing())
        column->addWidget(plainLabel(QStringLiteral("proposalNothing"),
                                     l10n.text(laneIndex < 0 ? kNothingForAll : kNothingForOne),
                                     theme::kSecondaryText, 12, parent));
    if (proposal->asksQuestions()) {
        column->addWidget(plainLabel(QStringLiteral("proposalQuestions"), l10n.text(kQuestions),
                                     theme::kAmber, 12, parent));
        for (int question = 0; question < proposal->questions.size(); ++question) {
            auto* row = new QHBoxLayout;
            auto* text =
                plainLabel(QStringLiteral("proposalQuestion"),
                           QStringLiteral("· ") + proposal->questions.at(question), theme::kText, 12, parent);
            row->addWidget(text, 1);
            auto* answer = new QLineEdit(parent);
            answer->setObjectName(QStringLiteral("proposalAnswer"));
            answer->setPlaceholderText(l10n.text(kYourAnswer));
            // The list is rebuilt on each refresh, so the text typed so far is restored from the
            // lane. This comes before the connection below, so that it is not reported back as
            // typing.
            answer->setText(lane->answers.value(question));
            // Each keystroke goes to the state at once; text kept only in this field would be lost
            // with the next rebuild.
            connect(answer, &QLineEdit::textChanged, this, [this, laneIndex, question](const QString& typed) {
                state_->setAnswer(laneIndex, question, typed);
            });
            row->addWidget(answer, 1);
            column->addLayout(row);
        }
        auto* send = textButton("proposalSendAnswers", "outlined", parent);
        send->setText(l10n.text(kSendAnswers));
        send->setEnabled(!lane->busy);
        connect(send, &QPushButton::clicked, this, again);
        column->addWidget(send, 0, Qt::AlignLeft);
    }
    if (proposal->hasChanges()) {
        for (const Json& change : proposal->changes)
            column->addWidget(
                plainLabel(QStringLiteral("proposalChange"),
                           QStringLiteral("· ") + ResolveModelState::_describeFix(change).in(l10n),
                           theme::kText, 12, parent));
        // The changes stay listed after a rejection, so the user can still see what was proposed.
        if (lane->applicable == false)
            column->addWidget(plainLabel(QStringLiteral("proposalPreviewRejected"),
                                         l10n.text(kPreviewRejected), theme::kError, 12, parent));
        auto* approve = textButton("proposalApprove", "filled", parent);
        approve->setText(l10n.text(kApprove));
        // Approval needs a preview that has said yes. Merely not being rejected is not enough.
        approve->setEnabled(lane->applicable == true && !lane->busy);
        connect(approve, &QPushButton::clicked, this, [this, laneIndex] {
            // Run from the event loop, because applying can rebuild the list, this button
            // included, while its clicked signal is still being handled.
            QTimer::singleShot(0, this, [this, laneIndex] { state_->_aplicarPropuesta(laneIndex); });
        });
        column->addWidget(approve, 0, Qt::AlignLeft);
    }
}

// QDialog's accept() and reject() both end here, so this one test holds back the close button and
// the jump to a node alike.
void ResolveModelDialog::done(int result) {
    // While an apply runs the dialog stays.
    if (state_->applying()) return;
    // The state is closed first, while the dialog is still open; it lives on afterwards, since the
    // caller may ask it to make the jump.
    state_->close();
    ScrimDialog::done(result);
}

void ResolveModelDialog::changeEvent(QEvent* event) {
    ScrimDialog::changeEvent(event);
    // refresh() also rebuilds the list, which is how the rows and cards get their texts in the new
    // language.
    if (event->type() == QEvent::LanguageChange) refresh();
}

}  // namespace vx::app
