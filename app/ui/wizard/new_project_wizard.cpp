/*
 * Runs a full-window page through seven phases. Button clicks go to NewProjectWizardState, whose
 * changed signal leads to refresh(), which rewrites the header, the current step and the footer
 * from that state. In the other direction the state reaches dialogs, clipboard and closing through
 * the WizardHost methods. The user's ways out pass through requestClose(), which may ask first,
 * and then closeWizard(), whose body runs once and leaves deletion to the event loop.
 */
#include "ui/wizard/new_project_wizard.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>

#include "services/host.h"
#include "state/app_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/shell/root_shell.h"
#include "ui/wizard/wizard_context_step.h"
#include "ui/wizard/wizard_design_step.h"
#include "ui/wizard/wizard_guide_panel.h"
#include "ui/wizard/wizard_intent_step.h"
#include "ui/wizard/wizard_look_step.h"
#include "ui/wizard/wizard_pieces_step.h"
#include "ui/wizard/wizard_plan_step.h"
#include "ui/wizard/wizard_proposal_dialog.h"
#include "ui/wizard/wizard_ribbon.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

constexpr Text kNewProjectWizardTitle{"New project", "Proyecto nuevo"};
// The spaces are part of these two texts, because refresh() joins them directly to the numbers.
constexpr Text kStep{"Step ", "Paso "};
constexpr Text kOf{" of ", " de "};
constexpr Text kBack{"Back", "Atrás"};
constexpr Text kNext{"Next", "Siguiente"};
constexpr Text kFinish{"Save and open editable design", "Guardar y abrir diseño editable"};
constexpr Text kDiscard{"Discard this new project?", "¿Descartar este proyecto nuevo?"};
constexpr Text kReplaceTitle{"plan.md already exists", "plan.md ya existe"};
constexpr Text kReplaceText{
    "This folder already holds a plan.md that this wizard did not write. Replace it?",
    "Esta carpeta ya tiene un plan.md que este asistente no escribió. ¿Reemplazarlo?"};
constexpr Text kReplace{"Replace", "Reemplazar"};
constexpr Text kCancel{"Cancel", "Cancelar"};

}  // namespace

// Without an anchor the page becomes a top-level window of its own. The base class's show() has to
// be named in full since this static function hides it. Taking the focus lets Escape reach
// keyPressEvent().
NewProjectWizard* NewProjectWizard::show(QWidget* anchor, AppState* state, const Options& options) {
    QWidget* window = anchor ? anchor->window() : nullptr;
    auto* page = new NewProjectWizard(state, options, window);
    if (window) page->setGeometry(window->rect());
    page->QWidget::show();
    page->raise();
    page->setFocus();
    return page;
}

NewProjectWizard::NewProjectWizard(AppState* state, const Options& options, QWidget* parent)
    : QWidget(parent), appState_(state) {
    setObjectName(QStringLiteral("new-project-wizard"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Created before the ribbon, the guide and the steps, because each of them is given the raw
    // pointer.
    state_ = std::make_unique<NewProjectWizardState>(state, options.expert, options.preIntent,
                                                     options.preSkillName, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(uiFont(24, QFont::ExtraBold));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kText)));
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("wizard-step-counter"));
    counter_->setTextFormat(Qt::PlainText);
    counter_->setFont(uiFont(13));
    counter_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kSecondaryText)));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("wizard-close"));
    close_->setIcon(icon(QStringLiteral("close"), theme::kSecondaryText, 20));
    close_->setFlat(true);
    close_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px; }"));
    header->addWidget(title_);
    header->addSpacing(12);
    header->addWidget(counter_, 0, Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(close_);
    column->addLayout(header);

    ribbon_ = new WizardRibbon(state_.get(), this);
    column->addWidget(ribbon_);
    guide_ = new WizardGuidePanel(state_.get(), this);
    column->addWidget(guide_);
    aiBusy_ = new QProgressBar(this);
    // An empty range turns a QProgressBar into a busy indicator without a percentage.
    aiBusy_->setRange(0, 0);
    aiBusy_->setFixedHeight(2);
    aiBusy_->setTextVisible(false);
    column->addWidget(aiBusy_);

    auto* bodyHost = new QWidget(this);
    body_ = new QStackedLayout(bodyHost);
    auto* intent = new WizardIntentStep(state_.get(), bodyHost);
    // The order is the phase number: refresh() and step() index this list with it, so intent must
    // stay at 0 and the plan at 6. A phase added here also needs the limits in refresh() changed.
    steps_ << intent << new WizardContextStep(state_.get(), bodyHost)
           << new WizardLookStep(state_.get(), bodyHost) << new WizardPiecesStep(state_.get(), bodyHost)
           << new WizardTeamStep(state_.get(), bodyHost) << new WizardDesignStep(state_.get(), bodyHost)
           << new WizardPlanStep(state_.get(), bodyHost);
    for (WizardStep* step : steps_)
        body_->addWidget(step);
    // The spinner page sits in the stack but not in steps_, so step() cannot return it.
    working_ = new QWidget(bodyHost);
    auto* workingLayout = new QVBoxLayout(working_);
    workingLayout->addWidget(new Spinner(working_), 0, Qt::AlignCenter);
    body_->addWidget(working_);
    column->addWidget(bodyHost, 1);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("wizard-error"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kError)));
    column->addWidget(error_);

    auto* footer = new QHBoxLayout;
    back_ = new QPushButton(this);
    back_->setObjectName(QStringLiteral("wizard-back"));
    back_->setStyleSheet(wizOutlinedStyle());
    next_ = new QPushButton(this);
    next_->setObjectName(QStringLiteral("wizard-next"));
    next_->setStyleSheet(wizFilledStyle());
    finish_ = new QPushButton(this);
    finish_->setObjectName(QStringLiteral("wizard-finish"));
    finish_->setIcon(icon(QStringLiteral("engineering"), theme::kOnAccent, 18));
    finish_->setStyleSheet(wizFilledStyle());
    footer->addWidget(back_);
    footer->addStretch(1);
    footer->addWidget(next_);
    footer->addWidget(finish_);
    column->addLayout(footer);

    connect(close_, &QPushButton::clicked, this, [this] { requestClose(); });
    connect(back_, &QPushButton::clicked, this, [this] { state_->_goBack(); });
    connect(next_, &QPushButton::clicked, this, [this] { state_->_goNext(); });
    connect(finish_, &QPushButton::clicked, this, [this] { state_->_finish(); });
    connect(intent, &WizardIntentStep::fromTemplate, this, &NewProjectWizard::fromTemplate);
    connect(state_.get(), &NewProjectWizardState::changed, this, &NewProjectWizard::refresh);

    // No layout of the parent manages this page, so eventFilter() has to follow the window's size.
    if (parent) parent->installEventFilter(this);
    // Closing the window with entered data asks as the close button does.
    NewProjectWizardState* wizardState = state_.get();
    // The callback holds a raw pointer to the state, so the source must be unregistered before the
    // state goes. closeWizard() and the destructor both see to that, with 0 as the mark for
    // nothing registered.
    unsavedHandle_ = registerUnsavedSource(UnsavedSource{
        kDiscard, [wizardState] { return wizardState->hasEnteredData(); }, [] { return false; }, true});
    // The labels and buttons were created without text; this first call fills them and selects the
    // visible step.
    refresh();
}

// Covers a page deleted without closeWizard(), for example along with its parent window. After a
// normal close the handle is already 0, but dispose() is called a second time and must allow that.
// state_ is freed before the QWidget base deletes the child widgets, so their destructors must not
// use the state.
NewProjectWizard::~NewProjectWizard() {
    if (unsavedHandle_) unregisterUnsavedSource(unsavedHandle_);
    if (state_) state_->dispose();
}

// Only the step about to be shown is refreshed, so the others may hold old texts and selections
// until their phase comes up. Since it runs on every state change and on a language change, it
// must be repeatable without side effects on the state.
void NewProjectWizard::refresh() {
    const NewProjectWizardState& s = *state_;
    title_->setText(wizText(kNewProjectWizardTitle));
    // _phase counts from 0, so phase 2 reads "Step 3 of 7".
    counter_->setText(wizText(kStep) + QString::number(s._phase + 1) + wizText(kOf) + QString::number(7));
    ribbon_->refresh();
    guide_->refresh();
    aiBusy_->setVisible(s._aiBusy);
    if (s._working) {
        body_->setCurrentWidget(working_);
    } else {
        // The clamp guards the list index: a phase of 7 would still show step 6.
        WizardStep* step = steps_[std::clamp(s._phase, 0, 6)];
        step->refresh();
        body_->setCurrentWidget(step);
    }
    error_->setVisible(s._error.has_value());
    error_->setText(s._error ? s._error->in(AppLocalizations::of(this)) : QString());
    back_->setText(wizText(kBack));
    back_->setVisible(s._phase > 0);
    back_->setEnabled(!s._working);
    next_->setText(wizText(kNext));
    // Next and Finish exclude each other: phase 5 shows Next, phase 6 shows Finish in its place.
    // While work is running the buttons stay visible but disabled, so the footer does not jump.
    next_->setVisible(s._phase < 6);
    next_->setEnabled(!s._working);
    finish_->setText(wizText(kFinish));
    finish_->setVisible(s._phase >= 6);
    finish_->setEnabled(!s._working);
}

bool NewProjectWizard::requestClose() {
    // A page already closing reports success without asking again. False therefore means just one
    // thing: the user chose to keep the entered data.
    if (closing_) return true;
    if (state_->hasEnteredData() && !confirmDiscard(this, kDiscard)) return false;
    closeWizard();
    return true;
}

// The view changes only after the page has agreed to close. Using appState_ afterwards is possible
// because closeWizard() defers the deletion, so this object still exists here.
void NewProjectWizard::fromTemplate() {
    if (!requestClose()) return;
    if (appState_) appState_->setView(AppView::templates);
}

bool NewProjectWizard::confirmReplacePlan(const QString& path) {
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("wizard-replace-plan"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(wizText(kReplaceTitle));
    box.setText(wizText(kReplaceText));
    box.setInformativeText(path);
    box.setTextFormat(Qt::PlainText);
    QPushButton* replace = box.addButton(wizText(kReplace), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(wizText(kCancel), QMessageBox::RejectRole);
    replace->setObjectName(QStringLiteral("wizard-replace-plan-yes"));
    cancel->setObjectName(QStringLiteral("wizard-replace-plan-no"));
    // Enter and Escape both lead to Cancel, so replacing the file takes a deliberate choice of the
    // other button.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == replace;
}

// Without an AppState there is no open blueprint to protect, so the answer is yes. The call is
// qualified because the plain name would find this member instead of the free function.
bool NewProjectWizard::guardUnsavedEdits() {
    return !appState_ || vx::app::guardUnsavedEdits(this, *appState_);
}

std::optional<QString> NewProjectWizard::chooseFolder() {
    return host().chooseFolder(this);
}

void NewProjectWizard::showMessage(const QString& text) {
    // The parent is preferred because closeWizard() hides this page, and anything shown inside it
    // would vanish too.
    showSnackBar(parentWidget() ? parentWidget() : this, text);
}

void NewProjectWizard::copyToClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

void NewProjectWizard::closeWizard() {
    if (closing_) return;
    // Set before anything else, so that a handler of closed(), or other code reached from here,
    // cannot start a second close.
    closing_ = true;
    // Unregistering comes before dispose(), so the unsaved-data callback is no longer registered
    // when the state is shut down.
    if (unsavedHandle_) {
        unregisterUnsavedSource(unsavedHandle_);
        unsavedHandle_ = 0;
    }
    state_->dispose();
    hide();
    emit closed();
    // Deferred because the call can come from a slot of a child button or from the state itself,
    // and both must be able to return first.
    deleteLater();
}

void NewProjectWizard::approveProposal(const WizardProposal& proposal, std::function<void(bool)> answer) {
    // Opened without a nested loop: the answer comes back through `finished`.
    auto* dialog = new WizardProposalDialog(proposal, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Accepting passes true; any other way of closing the dialog, Escape included, passes false.
    // The page is the connection's context, so no answer is delivered once it has been destroyed.
    connect(dialog, &QDialog::finished, this,
            [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    dialog->open();
}

bool NewProjectWizard::eventFilter(QObject* watched, QEvent* event) {
    // The parent already has its new size when the resize event arrives. The event is passed on
    // rather than consumed, so the window still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void NewProjectWizard::keyPressEvent(QKeyEvent* event) {
    // Returning without the base class leaves the event accepted, so Escape does not travel on to
    // the window underneath, even when the user declines to close.
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Paints over the whole area, as the page lies on top of the current screen as a plain child
// widget.
void NewProjectWizard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kBackground);
}

void NewProjectWizard::changeEvent(QEvent* event) {
    // Change events can arrive while the constructor has not yet created the state, and refresh()
    // dereferences it.
    if (event->type() == QEvent::LanguageChange && state_) refresh();
    QWidget::changeEvent(event);
}

}  // namespace vx::app
