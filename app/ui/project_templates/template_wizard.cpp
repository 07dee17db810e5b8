/*
 * Draws a TemplateWizardState as one page laid over a window. User actions go into the state, and
 * its changed signal leads back to refresh(), which empties body_ and builds it again for the
 * current stage, so the controls in it hold no lasting data. The title, the footer and the name
 * field live outside that cycle. The call that creates the base project blocks this thread, so it
 * is parked in pendingAdoption_ until the "creating" stage has been painted, with a timer as the
 * second way to start it. Closing the page also runs a parked call first.
 */
#include "ui/project_templates/template_wizard.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>

#include "services/studio_data.h"
#include "state/app_state.h"
#include "ui/common/dialogs.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"

namespace vx::app {

namespace {

constexpr Text kTemplateWizardTitle{"Customize template", "Customizar plantilla"};
// Starts in lower case because refresh() puts it after the template's name and a dot separator.
constexpr Text kLine{"the template already answers almost everything; confirm or change only what varies.",
                     "la plantilla ya responde casi todo; confirme o cambie solo lo variable."};
constexpr Text kTemplateWizardCancel{"Cancel", "Cancelar"};
constexpr Text kNote{
    "On cancel, the base project remains as a draft in Projects, editable or deletable from there.",
    "Al cancelar, el proyecto base queda como borrador en Proyectos, editable o borrable desde ahí."};
constexpr Text kCreating{"Creating the base project with its preassignments…",
                         "Creando el proyecto base con sus preasignaciones…"};
// Ends in a space because buildError() appends the state's message directly.
constexpr Text kCouldNot{"Could not create the base project: ", "No se pudo crear el proyecto base: "};
constexpr Text kRetry{"Retry", "Reintentar"};
constexpr Text kOpenBase{"Open base project", "Abrir proyecto base"};
// Both placeholders are needed in each language: %1 takes the question's number counted from one,
// %2 the total.
constexpr Text kQuestion{"QUESTION %1 OF %2", "PREGUNTA %1 DE %2"};
constexpr Text kRecommendedBadge{"Recommended", "Recomendada"};
constexpr Text kBack{"Back", "Atrás"};
constexpr Text kUseRecommendations{"Use recommendations", "Usar recomendaciones"};
constexpr Text kNext{"Next", "Siguiente"};
// Used twice: as the label of the forward button on the last question and as the heading of the
// review it leads to.
constexpr Text kChangeReview{"Change review", "Revisión de cambios"};
constexpr Text kNoQuestions{"This template asks nothing: review and save.",
                            "Esta plantilla no pregunta nada: revise y guarde."};
constexpr Text kBefore{"Before", "Antes"};
constexpr Text kAfter{"After", "Después"};
constexpr Text kNoChanges{
    "No changes: the project stays exactly as the template. Save to open it.",
    "Sin cambios: el proyecto queda exactamente como la plantilla. Guarde para abrirlo."};
constexpr Text kApprove{"I approve the reviewed changes", "Apruebo los cambios revisados"};
constexpr Text kTemplateWizardSave{"Save and open project", "Guardar y abrir proyecto"};

// Looks the text up in the language current at the moment of the call. Labels keep the resulting
// string, so a language change has to set them again.
QString wizardText(const Text& text) {
    return AppLocalizations::of().text(text);
}

QString filledCss() {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
               " padding: 8px 14px; font-weight: 600; }"
               "QPushButton:disabled { background: %3; color: %4; }")
        .arg(theme::css(theme::kAccent), theme::css(theme::kOnAccent), theme::css(theme::kRaised),
             theme::css(theme::kFaintText));
}

QString outlineCss() {
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2;"
               " border-radius: 8px; padding: 8px 14px; }"
               "QPushButton:disabled { color: %3; }")
        .arg(theme::css(theme::kText), theme::css(theme::kStrongBorder), theme::css(theme::kFaintText));
}

}  // namespace

// Without an anchor the page has no parent and becomes a window of its own. The state's open() is
// not called here directly but handed to adoptOnScreen(), so the caller gets the page back before
// the blocking work begins.
TemplateWizard* TemplateWizard::show(QWidget* anchor, AppState* state,
                                     const ProjectTemplate& projectTemplate) {
    QWidget* window = anchor ? anchor->window() : nullptr;
    auto* page = new TemplateWizard(state, projectTemplate, window);
    if (window) page->setGeometry(window->rect());
    // Qualified because the static show() of this class hides the one inherited from QWidget.
    page->QWidget::show();
    page->raise();
    page->setFocus();
    // Capturing the raw pointer holds because the page itself stores the function and is the one
    // to run it.
    page->adoptOnScreen([page] { page->state_->open(); });
    return page;
}

TemplateWizard::TemplateWizard(AppState* state, const ProjectTemplate& projectTemplate, QWidget* parent)
    : QWidget(parent), appState_(state) {
    setObjectName(QStringLiteral("template-wizard"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The mockups are loaded when the state calls the function, not while the page is being built.
    // The page passes itself as the host that answers the state's questions.
    state_ = std::make_unique<TemplateWizardState>(
        state, projectTemplate, [] { return StudioData::load()->mockups; }, this);
    connect(state_.get(), &TemplateWizardState::changed, this, &TemplateWizard::refresh);
    // Second trigger for a parked adoption: if no paint of the creating mark has started it after
    // 1000 ms, the timer does.
    adoptionFallback_ = new QTimer(this);
    adoptionFallback_->setSingleShot(true);
    adoptionFallback_->setInterval(1000);
    connect(adoptionFallback_, &QTimer::timeout, this, &TemplateWizard::runPendingAdoption);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the content follow the page's width, so the labels wrap instead of running out
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(48, 28, 48, 28);
    column->setSpacing(12);
    title_ = wrappedLabel(QStringLiteral("template-wizard-title"), 24, QFont::ExtraBold, theme::kText);
    line_ = wrappedLabel(QStringLiteral("template-wizard-line"), 13, QFont::Normal, theme::kSecondaryText);
    column->addWidget(title_);
    column->addWidget(line_);
    // The one part that refresh() empties. Whatever has to outlast a stage change must be kept
    // outside it or be taken out first, as name_ is.
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    column->addLayout(body_);
    column->addStretch(1);
    auto* footer = new QHBoxLayout;
    note_ = wrappedLabel(QStringLiteral("template-wizard-note"), 11, QFont::Normal, theme::kFaintText);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("template-wizard-cancel"));
    cancel_->setStyleSheet(outlineCss());
    connect(cancel_, &QPushButton::clicked, this, [this] { state_->cancel(); });
    footer->addWidget(note_, 1);
    footer->addWidget(cancel_);
    column->addLayout(footer);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Made once and lent to body_ while a question with a text field is shown. It has to exist
    // before the refresh() at the end of this constructor, which already handles it.
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("template-wizard-name"));
    name_->hide();
    // textEdited reports the user's typing but not setText(), so filling the field from the state
    // does not loop back here. quiet_ covers just the changed signal raised inside setName(); a
    // full rebuild at that point would hide the field and take the focus away in the middle of a
    // word.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        quiet_ = true;
        state_->setName(text);
        quiet_ = false;
    });
    refresh();
}

TemplateWizard::~TemplateWizard() = default;

// The namespace is spelled out because this member's name hides the free function.
bool TemplateWizard::guardUnsavedEdits() {
    return vx::app::guardUnsavedEdits(this, *appState_);
}

// Goes to the window under the page when there is one, since closeWizard() hides the page and a
// notice may have to be read after that.
void TemplateWizard::showMessage(const QString& text) {
    showSnackBar(parentWidget() ? parentWidget() : this, text);
}

// closing_ is set before the parked adoption runs, because that adoption can reach the state and
// come back here; the second call then returns at once. Deletion is left to the event loop since
// the state, which the page owns, may still be running further up the call stack.
void TemplateWizard::closeWizard() {
    if (closing_) return;
    closing_ = true;
    // Closed before its first frame: the base project is still made.
    runPendingAdoption();
    hide();
    deleteLater();
}

// Texts are copied into the labels when they are built, so a new language needs a full refresh().
void TemplateWizard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

// Watches the creating mark's paint events without consuming them. An animated mark can be painted
// several times before the queued call arrives; the extra calls find pendingAdoption_ empty and do
// nothing.
bool TemplateWizard::eventFilter(QObject* watched, QEvent* event) {
    // Queued, so that the frame being painted reaches the screen first.
    if (event->type() == QEvent::Paint && watched == creatingMark_ && pendingAdoption_)
        QTimer::singleShot(0, this, &TemplateWizard::runPendingAdoption);
    return QWidget::eventFilter(watched, event);
}

// The function is stored before refresh() because refresh() reads it, both to show the creating
// stage and to install the filter on the mark. A second call before the first has run replaces the
// parked function and restarts the timer.
void TemplateWizard::adoptOnScreen(std::function<void()> adoption) {
    pendingAdoption_ = std::move(adoption);
    refresh();
    // A page that is never painted (not on screen) adopts all the same.
    adoptionFallback_->start();
}

// Reached from the paint filter, the timer and closeWizard(); whichever comes first does the work.
void TemplateWizard::runPendingAdoption() {
    if (!pendingAdoption_) return;
    adoptionFallback_->stop();
    // Moved out and cleared before the call. The adoption can raise changed while it runs, and
    // refresh() would go on showing "creating" if the function were still parked. The explicit
    // null is needed because a moved-from std::function has no guaranteed content.
    const std::function<void()> adoption = std::move(pendingAdoption_);
    pendingAdoption_ = nullptr;
    adoption();
}

// Fills the whole page with an opaque colour so that the screen underneath does not show through.
void TemplateWizard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kBackground);
}

QPushButton* TemplateWizard::button(const QString& text, const QString& name, bool filled) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(filled ? filledCss() : outlineCss());
    return b;
}

// Rebuilds the page from the state and is the target of its changed signal. The fixed labels are
// set again too, which makes the same method serve a language change.
void TemplateWizard::refresh() {
    if (quiet_) {
        // Typing the name changes only the message, never the page's layout.
        if (message_) message_->setText(state_->message());
        return;
    }
    title_->setText(wizardText(kTemplateWizardTitle));
    line_->setText(state_->templateName() + QStringLiteral(" · ") + wizardText(kLine));
    cancel_->setText(wizardText(kTemplateWizardCancel));
    // Cancel is locked while a save is running.
    cancel_->setEnabled(!state_->saving());
    note_->setText(wizardText(kNote));

    // The name field leaves the layout before clearLayout() does its work, so it is not cleared
    // away with the stage's own widgets.
    body_->removeWidget(name_);
    name_->hide();
    clearLayout(body_);
    // The old label went with the layout. Stages that show no message leave this null, which is
    // why the quiet path above tests it.
    message_ = nullptr;
    // An adoption about to start shows as running.
    switch (pendingAdoption_ ? TemplateWizardState::Stage::creating : state_->stage()) {
    case TemplateWizardState::Stage::creating: {
        auto* row = new QHBoxLayout;
        auto* mark = new Spinner(this, 24, 3);
        // A mark shown for an adoption that is already running is not watched, as there is nothing
        // left to start.
        if (pendingAdoption_) {
            creatingMark_ = mark;
            mark->installEventFilter(this);
        }
        row->addWidget(mark);
        auto* text =
            wrappedLabel(QStringLiteral("template-wizard-creating"), 14, QFont::Normal, theme::kText);
        text->setText(wizardText(kCreating));
        row->addWidget(text, 1);
        body_->addLayout(row);
        break;
    }
    case TemplateWizardState::Stage::questions:
        buildQuestions();
        break;
    case TemplateWizardState::Stage::review:
        buildReview();
        break;
    case TemplateWizardState::Stage::error:
        buildError();
        break;
    }
}

// Shows one question with its options, or a short note when the state has no current question. The
// row of buttons and the message line follow in both cases.
void TemplateWizard::buildQuestions() {
    const QString lang = state_->language();
    const TemplateQuestion* question = state_->currentQuestion();
    const int total = int(state_->projectTemplate.customization.size());
    if (question) {
        auto* counter =
            wrappedLabel(QStringLiteral("template-wizard-counter"), 11, QFont::Bold, theme::kFaintText);
        // The index counts from zero: index 1 in a template of five questions reads "QUESTION 2 OF
        // 5".
        counter->setText(LocalizedText::filled(kQuestion, QString::number(state_->questionIndex() + 1),
                                               QString::number(total))
                             .in(AppLocalizations::of()));
        body_->addWidget(counter);
        auto* text = wrappedLabel(QStringLiteral("template-wizard-question"), 18, QFont::Bold, theme::kText);
        text->setText(localized(lang, question->questionEs, question->questionEn));
        body_->addWidget(text);
        const QString help = localized(lang, question->helpEs, question->helpEn);
        if (!help.isEmpty()) {
            auto* helpLabel = wrappedLabel(QStringLiteral("template-wizard-help"), 13, QFont::Normal,
                                           theme::kSecondaryText);
            helpLabel->setText(help);
            body_->addWidget(helpLabel);
        }
        if (question->textField) {
            auto* label = wrappedLabel(QStringLiteral("template-wizard-name-label"), 12, QFont::DemiBold,
                                       theme::kSecondaryText);
            label->setText(localized(lang, question->textField->labelEs, question->textField->labelEn));
            body_->addWidget(label);
            // Set only when it differs, because setText() moves the cursor to the end and drops
            // the undo history.
            if (name_->text() != state_->name()) name_->setText(state_->name());
            body_->addWidget(name_);
            name_->show();
        }
        // value() returns a default-built answer for a question not answered yet, so no separate
        // check is needed.
        const TemplateAnswer answer = state_->answers().value(question->id);
        for (const TemplateOption& option : question->options) {
            auto* row = new QHBoxLayout;
            auto* radio = new QRadioButton(localized(lang, option.labelEs, option.labelEn), this);
            radio->setObjectName(QStringLiteral("template-option-") + question->id + QLatin1Char('-') +
                                 option.id);
            // Qt would otherwise group the radio buttons that share this page as parent and switch
            // them by itself. With that off, the marks follow the answer held in the state, read
            // again at each rebuild.
            radio->setAutoExclusive(false);
            radio->setChecked(answer.optionId == option.id);
            radio->setStyleSheet(choiceMarkCss(true));
            // Copied for the click handler, which runs long after the loop's references have
            // ended.
            const QString questionId = question->id;
            const QString optionId = option.id;
            connect(radio, &QRadioButton::clicked, this,
                    [this, questionId, optionId] { state_->chooseOption(questionId, optionId); });
            row->addWidget(radio);
            if (option.recommended) {
                auto* badge = new QLabel(wizardText(kRecommendedBadge), this);
                badge->setStyleSheet(
                    QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"
                                   " font-size: 11px;")
                        .arg(theme::css(theme::kOnAccent), theme::css(theme::kAccent)));
                row->addWidget(badge);
            }
            row->addStretch(1);
            body_->addLayout(row);
        }
    } else {
        auto* none =
            wrappedLabel(QStringLiteral("template-wizard-no-questions"), 14, QFont::Normal, theme::kText);
        none->setText(wizardText(kNoQuestions));
        body_->addWidget(none);
    }
    auto* buttons = new QHBoxLayout;
    auto* back = button(wizardText(kBack), QStringLiteral("template-wizard-back"), false);
    back->setEnabled(state_->questionIndex() > 0);
    connect(back, &QPushButton::clicked, this, [this] { state_->back(); });
    auto* recommended =
        button(wizardText(kUseRecommendations), QStringLiteral("template-wizard-recommended"), false);
    // The recommendations can change the name, so the field is brought in line here. setText()
    // does not raise textEdited, so nothing is sent back to the state.
    connect(recommended, &QPushButton::clicked, this, [this] {
        state_->useRecommendations();
        name_->setText(state_->name());
    });
    // Only the label changes on the last question; the click calls forward() either way and the
    // state decides which stage comes next.
    auto* next = button(wizardText(state_->onLastQuestion() ? kChangeReview : kNext),
                        QStringLiteral("template-wizard-next"), true);
    connect(next, &QPushButton::clicked, this, [this] { state_->forward(); });
    buttons->addWidget(back);
    buttons->addWidget(recommended);
    buttons->addStretch(1);
    buttons->addWidget(next);
    body_->addLayout(buttons);
    // Added even when the text is empty, so that typing a name can fill or clear it without a
    // rebuild.
    message_ = wrappedLabel(QStringLiteral("template-wizard-message"), 13, QFont::Normal, theme::kError);
    message_->setText(state_->message());
    body_->addWidget(message_);
}

// Lists each change with its values before and after, then the approval box and the buttons. The
// review is computed once and kept as a copy for the whole build.
void TemplateWizard::buildReview() {
    auto* title = wrappedLabel(QStringLiteral("template-wizard-review-title"), 18, QFont::Bold, theme::kText);
    title->setText(wizardText(kChangeReview));
    body_->addWidget(title);
    const TemplateReview review = state_->review();
    for (const PlanningChange& change : review.changes) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("template-change-") + change.section + QLatin1Char('-') +
                             change.label);
        frame->setStyleSheet(
            QStringLiteral("QFrame { background: %1; border-radius: 10px; }").arg(theme::css(theme::kPanel)));
        auto* lines = new QVBoxLayout(frame);
        auto* where = wrappedLabel(QString(), 13, QFont::Bold, theme::kText);
        where->setText(change.section + QStringLiteral(" · ") + change.label);
        auto* before = wrappedLabel(QString(), 13, QFont::Normal, theme::kSecondaryText);
        before->setText(wizardText(kBefore) + QStringLiteral(": ") + change.before);
        auto* after = wrappedLabel(QString(), 13, QFont::Normal, theme::kText);
        after->setText(wizardText(kAfter) + QStringLiteral(": ") + change.after);
        lines->addWidget(where);
        lines->addWidget(before);
        lines->addWidget(after);
        body_->addWidget(frame);
    }
    // The "no changes" note needs an empty error too. With no changes but an error, the reader
    // sees only the error and is not told that the project matches the template.
    if (review.changes.isEmpty() && review.error.isEmpty()) {
        auto* none =
            wrappedLabel(QStringLiteral("template-wizard-no-changes"), 14, QFont::Normal, theme::kText);
        none->setText(wizardText(kNoChanges));
        body_->addWidget(none);
    }
    message_ = wrappedLabel(QStringLiteral("template-wizard-message"), 13, QFont::Normal, theme::kError);
    // A message of the state takes precedence; the review's own error shows when the state has
    // none.
    message_->setText(state_->message().isEmpty() ? review.error : state_->message());
    body_->addWidget(message_);
    // With nothing changed there is nothing to approve, so the box is left out.
    if (!review.changes.isEmpty()) {
        auto* approve = new QCheckBox(wizardText(kApprove), this);
        approve->setObjectName(QStringLiteral("template-wizard-approve"));
        approve->setChecked(state_->approved());
        approve->setStyleSheet(choiceMarkCss());
        // Connected after setChecked(), so showing the stored value does not report it back to the
        // state as a new decision.
        connect(approve, &QCheckBox::toggled, this, [this](bool on) { state_->setApproved(on); });
        body_->addWidget(approve);
    }
    auto* buttons = new QHBoxLayout;
    auto* back = button(wizardText(kBack), QStringLiteral("template-wizard-back"), false);
    back->setEnabled(!state_->saving());
    connect(back, &QPushButton::clicked, this, [this] { state_->backToQuestions(); });
    auto* save = button(wizardText(kTemplateWizardSave), QStringLiteral("template-wizard-save"), true);
    // Read at build time: the button changes when the state signals a change and the page is
    // rebuilt.
    save->setEnabled(state_->canSave());
    connect(save, &QPushButton::clicked, this, [this] { state_->save(); });
    buttons->addWidget(back);
    buttons->addStretch(1);
    if (state_->saving()) buttons->addWidget(new Spinner(this, 20, 3));
    buttons->addWidget(save);
    body_->addLayout(buttons);
}

// Shows the failure with a retry.
void TemplateWizard::buildError() {
    auto* text = wrappedLabel(QStringLiteral("template-wizard-error"), 14, QFont::Normal, theme::kError);
    text->setText(wizardText(kCouldNot) + state_->message());
    body_->addWidget(text);
    auto* buttons = new QHBoxLayout;
    auto* retry = button(wizardText(kRetry), QStringLiteral("template-wizard-retry"), true);
    // A retry blocks the thread just as the first attempt does, so it takes the same route and
    // shows the creating stage first.
    connect(retry, &QPushButton::clicked, this, [this] { adoptOnScreen([this] { state_->adopt(); }); });
    buttons->addWidget(retry);
    // Offered when the state already holds a project id, since without one there is nothing to
    // open.
    if (state_->projectId()) {
        auto* open = button(wizardText(kOpenBase), QStringLiteral("template-wizard-open-base"), false);
        connect(open, &QPushButton::clicked, this, [this] { state_->openBaseProject(); });
        buttons->addWidget(open);
    }
    buttons->addStretch(1);
    body_->addLayout(buttons);
}

}  // namespace vx::app
