/*
 * Leads the user through planning questions, a summary of the answers and a review of the proposed
 * changes. The dialog draws, while PlanningWizardState holds the step, the answers and the
 * proposal. Buttons and cards call the state, its changed signal runs sync(), and sync() either
 * rebuilds the scrolled body or updates the present widgets in place. A key text decides between
 * the two, so anything drawn only once must be part of that key. The planned document is kept in
 * result_ only when applying succeeds, and the other ways out cancel the state.
 */
#include "ui/promptproject/planning_wizard.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/explorer/flow_layout.h"
#include "ui/promptproject/pp_widgets.h"

namespace vx::app {
namespace {

using pp::label;

const QColor kBlue{0x60, 0xA5, 0xFA};

// A card that reports a tap; option cards and nothing else.
class TapCard : public QFrame {
public:
    explicit TapCard(std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Counts only a left button released inside the card, so a press can be called off by dragging
    // away. The callback comes last because it changes the wizard's state, and nothing of the card
    // is used after it.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The Before and After boxes of one change: side by side from 600 pixels,
// stacked below that.
class ChangeBoxes : public QWidget {
public:
    // The equal stretch of 1 gives both boxes the same width when they stand side by side.
    ChangeBoxes(QWidget* before, QWidget* after) : layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(8);
        layout_->addWidget(before, 1);
        layout_->addWidget(after, 1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const auto direction =
            event->size().width() >= 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // The direction is set only when it really changes, so that dragging the edge of the
        // dialog does not invalidate the layout at every step.
        if (layout_->direction() != direction) layout_->setDirection(direction);
        QWidget::resizeEvent(event);
    }

private:
    QBoxLayout* layout_;
};

// The selector names the frame, so the border stays on it and is not repeated on the labels
// inside, since QLabel is itself a QFrame. The object name is therefore part of the styling and
// must match the one in the rule.
QFrame* framed(const QColor& border, const QString& name = QString()) {
    auto* frame = new QFrame;
    if (!name.isEmpty()) frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; background: %3; }")
            .arg(name.isEmpty() ? QStringLiteral("x") : name, theme::css(border), theme::css(theme::kPanel)));
    return frame;
}

}  // namespace

// state_ is built in the initialiser list because the labels below already need its language. Its
// _t() takes Spanish first and English second, the reverse of the Text constants used elsewhere.
// The header and the buttons are made once here; the part between them is replaced by
// rebuildBody().
PlanningWizard::PlanningWizard(std::shared_ptr<PlanningAssistant> assistant, const Json& document,
                               const QString& language, QWidget* parent)
    : QDialog(parent), state_(std::move(assistant), document, language) {
    setObjectName(QStringLiteral("planning-wizard"));
    setModal(true);
    resize(900, 760);
    setWindowTitle(state_._t("Completar planeación", "Complete planning"));
    setStyleSheet(pp::screenStyle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(label(state_._t("Completar planeación", "Complete planning"), 20, theme::kText, true),
                      1);
    QToolButton* close =
        pp::iconButton(QStringLiteral("close"), state_._t("Cancelar", "Cancel"), theme::kText);
    close->setObjectName(QStringLiteral("planning-close"));
    connect(close, &QToolButton::clicked, this, &PlanningWizard::reject);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(label(state_._t("Decisiones guiadas · revisión humana · sin guardado automático",
                                      "Guided decisions · human review · no automatic saving"),
                            12.5, theme::kSecondaryText));
    // This line and the bar below get their values in sync() and are shown only during the
    // question step.
    progressText_ = label(QString(), 12.5, theme::kText);
    progressText_->setObjectName(QStringLiteral("planning-progress-text"));
    column->addWidget(progressText_);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("planning-progress"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    column->addWidget(progress_);
    scroll_ = new QScrollArea;
    // Lets the body follow the width of the viewport, where it would otherwise keep its own size.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kDivider)));
    column->addWidget(divider);
    // The actions wrap, flush right, so the dialog can narrow below their sum.
    auto* actionRow = new QWidget;
    actionRow->setObjectName(QStringLiteral("planning-actions"));
    auto* actions = new FlowLayout(actionRow, 8);
    actions->setRightAligned(true);
    // All the buttons for all the steps are made now and share one row; syncButtons() shows those
    // that fit the current step. The loop below fixes their order in the row.
    cancel_ = actionButton("Cancelar", "Cancel", "text", QStringLiteral("planning-cancel"));
    auto_ = actionButton("Resolver todo con lo recomendado", "Resolve all with recommendations", "outlined",
                         QStringLiteral("planning-auto"), QStringLiteral("auto_awesome"));
    retryAnalysis_ = actionButton("Reintentar análisis", "Retry analysis", "filled",
                                  QStringLiteral("planning-retry-analysis"));
    previous_ = actionButton("Anterior", "Previous", "outlined", QStringLiteral("planning-previous"));
    skip_ = actionButton("Posponer", "Defer", "text", QStringLiteral("planning-skip"));
    next_ = actionButton("Siguiente", "Next", "filled", QStringLiteral("planning-next"));
    back_ = actionButton("Volver a las respuestas", "Back to answers", "outlined",
                         QStringLiteral("planning-back"));
    generate_ =
        actionButton("Generar propuesta", "Generate proposal", "filled", QStringLiteral("planning-generate"));
    apply_ = actionButton("Aprobar todos y aplicar", "Approve all and apply", "filled",
                          QStringLiteral("planning-apply"));
    for (QPushButton* b : {cancel_, auto_, retryAnalysis_, previous_, skip_, next_, back_, generate_, apply_})
        actions->addWidget(b);
    column->addWidget(actionRow);

    // The lambdas hold a pointer to the member state_. The dialog is the context object of each
    // connection, so none of them runs after it is gone.
    PlanningWizardState* s = &state_;
    connect(cancel_, &QPushButton::clicked, this, &PlanningWizard::reject);
    connect(auto_, &QPushButton::clicked, this, [s] { s->_resolveAll(); });
    connect(retryAnalysis_, &QPushButton::clicked, this, [s] { s->_analyze(); });
    connect(previous_, &QPushButton::clicked, this, [s] { s->_go(s->index() - 1); });
    // Marks the current question as deferred with no option, then moves on. The order matters:
    // after _go() another question would be the current one.
    connect(skip_, &QPushButton::clicked, this, [s] {
        s->_store(false, std::nullopt, true);
        s->_go(s->index() + 1);
    });
    // On the last of five questions the index is 4 and this passes 5, one past the end; the state
    // decides what follows.
    connect(next_, &QPushButton::clicked, this, [s] { s->_go(s->index() + 1); });
    // Returns to the last question: with five questions it passes 4. The button is shown only when
    // there are questions, so the index does not become -1.
    connect(back_, &QPushButton::clicked, this, [s] { s->_go(static_cast<int>(s->questions().size()) - 1); });
    connect(generate_, &QPushButton::clicked, this, [s] { s->_generate(); });
    // When apply() gives no document the dialog stays open. Otherwise the result is stored before
    // done(), because code waiting for the dialog's end may read it at once.
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (std::optional<Json> planned = state_.apply()) {
            result_ = std::move(planned);
            done(QDialog::Accepted);
        }
    });
    connect(&state_, &PlanningWizardState::changed, this, &PlanningWizard::sync);
    // Takes the keyboard focus away from whichever child of the dialog holds it, when the state
    // asks for it.
    connect(&state_, &PlanningWizardState::unfocus, this, [this] {
        if (QWidget* focused = focusWidget()) focused->clearFocus();
    });
    // The first drawing and all the connections come before start(), so that nothing the state
    // reports from then on is missed.
    sync();
    state_.start();
}

PlanningWizard::~PlanningWizard() {
    // Disposal leaves the dialog too: a late result changes nothing.
    state_._cancel();
}

// The Cancel button, the close icon, the Escape key and the window's own close button all arrive
// here, since QDialog sends the last two to reject(). The state is cancelled before the dialog
// closes.
void PlanningWizard::reject() {
    state_._cancel();
    QDialog::reject();
}

// The language is chosen once, when the button is made. The key becomes the object name, by which
// the widget can be found.
QPushButton* PlanningWizard::actionButton(const char* es, const char* en, const char* role,
                                          const QString& key, const QString& iconName) {
    QPushButton* b = pp::button(state_._t(es, en), role, iconName);
    b->setObjectName(key);
    return b;
}

// Runs after every change of the state and may be called at any time, because it works only from
// the present state. The body comes first, since syncQuestion() and the approval box need the
// widgets of the new body.
void PlanningWizard::sync() {
    const bool question = state_.step() == PlanningWizardState::Step::question;
    progressText_->setVisible(question);
    progress_->setVisible(question);
    if (question) {
        const int total = static_cast<int>(state_.questions().size());
        progressText_->setText(state_._t("Pregunta ", "Question ") + QString::number(state_.index() + 1) +
                               state_._t(" de ", " of ") + QString::number(total));
        // The index counts from 0 and the display from 1: index 0 of 5 reads "Question 1 of 5" and
        // fills a fifth of the bar, and the last question fills it.
        progress_->setRange(0, total);
        progress_->setValue(state_.index() + 1);
    }
    // The key sums up what the body was drawn from. An absent error is written as a control
    // character, which keeps it apart from an error with an empty text. Answers are not added
    // during the question step, so an edit alone does not replace the editor under the user's
    // cursor.
    QString key = state_.scrollKey() + QLatin1Char('|') + QString::number(state_.busy()) + QLatin1Char('|') +
                  state_.error().value_or(QStringLiteral("\x01")) + QLatin1Char('|') +
                  QString::number(state_.questions().size());
    // The summary cards are drawn once with their answers, so each answer has to be in the key for
    // a change to be seen.
    if (state_.step() == PlanningWizardState::Step::ready) {
        for (const PlanningQuestion& q : state_.questions())
            key += QLatin1Char('|') + q.id + state_.answerSummary(q);
    }
    // The proposal enters by its address, or 0 when there is none; its contents are not compared.
    if (state_.step() == PlanningWizardState::Step::review)
        key +=
            QLatin1Char('|') + QString::number(quintptr(state_.proposal() ? &*state_.proposal() : nullptr));
    // The key is stored before the body is built, so a sync() that starts during the building
    // finds it unchanged and does not build again.
    if (key != bodyKey_) {
        bodyKey_ = key;
        rebuildBody();
    }
    syncQuestion();
    // Sets the box only when it differs. A click goes through setApproved() and may come back
    // here, where the values already agree and the round ends.
    if (approve_ && approve_->isChecked() != state_.approved()) approve_->setChecked(state_.approved());
    syncButtons();
}

// Shows the actions that fit the step and enables those whose conditions are met. It reads the
// state alone, so it does not depend on which buttons were shown before.
void PlanningWizard::syncButtons() {
    using Step = PlanningWizardState::Step;
    const Step step = state_.step();
    const bool busy = state_.busy();
    const bool some = !state_.questions().isEmpty();
    auto_->setVisible(!busy && some && (step == Step::question || step == Step::ready));
    // Offered in two cases: the analysis ended with an error, or it ended without finding any
    // question.
    retryAnalysis_->setVisible(
        !busy && ((step == Step::analyzing && state_.error()) || (step == Step::ready && !some)));
    previous_->setVisible(step == Step::question);
    // On the first question the button stays visible but disabled, so the row does not shift when
    // the user moves on.
    previous_->setEnabled(state_.index() > 0);
    skip_->setVisible(step == Step::question);
    next_->setVisible(step == Step::question);
    const PlanningAnswer answer = state_._answer();
    // Going on requires an answer or an explicit deferral. A question left untouched keeps this
    // disabled, while one that was deferred earlier can be passed again.
    next_->setEnabled(answer.answered() || answer.skipped);
    back_->setVisible(!busy && (step == Step::ready || step == Step::review) && some);
    // At least one answer is needed: with 0 of 5 answered the button is hidden, in line with the
    // message in readyBody().
    generate_->setVisible(step == Step::ready && state_._answered() > 0);
    generate_->setText(state_.error() ? state_._t("Reintentar propuesta", "Retry proposal")
                                      : state_._t("Generar propuesta", "Generate proposal"));
    // Shown only for a proposal that changes something, and enabled only while the approval box is
    // ticked.
    apply_->setVisible(step == Step::review && state_.proposal() && !state_.proposal()->changes().isEmpty());
    apply_->setEnabled(state_.approved());
}

// Replaces everything inside the scroll area. The pointers are cleared first because setWidget()
// deletes the old body with its children, and because the sync methods read a null pointer as "not
// on this page".
void PlanningWizard::rebuildBody() {
    using Step = PlanningWizardState::Step;
    optionCards_.clear();
    freeText_ = nullptr;
    deferred_ = nullptr;
    textOnly_ = nullptr;
    approve_ = nullptr;
    auto* body = new QWidget;
    // The body is named after the scroll key, so the name tells which step or question is on the
    // screen.
    body->setObjectName(state_.scrollKey());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 8, 8);
    column->setSpacing(10);
    // An error stands above the body of the step and does not replace it, so the answers stay in
    // reach for another try.
    if (state_.error()) {
        QFrame* panel = framed(theme::kError, QStringLiteral("planning-error"));
        auto* inner = new QVBoxLayout(panel);
        QLabel* text = label(*state_.error(), 13, theme::kError);
        text->setObjectName(QStringLiteral("planning-error-text"));
        inner->addWidget(text);
        column->addWidget(panel);
    }
    // Work in progress goes before the step: while the state is busy only the loading panel is
    // drawn. An analyzing step that is not busy has no body of its own, so at most the error is
    // seen.
    if (state_.busy()) {
        column->addWidget(loadingPanel(), 1);
    } else if (state_.step() == Step::question) {
        column->addWidget(questionBody());
    } else if (state_.step() == Step::ready) {
        column->addWidget(readyBody());
    } else if (state_.step() == Step::review) {
        column->addWidget(reviewBody());
    }
    column->addStretch(1);
    // A fresh widget per scroll key: every step and question starts at the top.
    scroll_->setWidget(body);
    // questionBody() has just loaded the current text into the editor, so syncQuestion() must not
    // take that load for a new one.
    textLoadsShown_ = state_.textLoads();
}

// The stretches above and below keep the group in the middle of the scroll area.
QWidget* PlanningWizard::loadingPanel() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->addStretch(1);
    auto* spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("planning-loading"));
    // A range from 0 to 0 makes QProgressBar show a moving bar without a percentage, as the
    // duration is unknown.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    // There are two texts: one for the analysis, the other for any other step that is busy.
    const bool analyzing = state_.step() == PlanningWizardState::Step::analyzing;
    QLabel* what = label(
        analyzing ? state_._t("Analizando todo el PromptProject…", "Analyzing the entire PromptProject…")
                  : state_._t("Generando y validando la propuesta completa…",
                              "Generating and validating the entire proposal…"),
        14, theme::kText);
    what->setAlignment(Qt::AlignHCenter);
    column->addWidget(what);
    QLabel* note = label(state_._t("Puedes cancelar. El proyecto no se modifica.",
                                   "You can cancel. The project is not being modified."),
                         12.5, theme::kSecondaryText);
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note);
    column->addStretch(1);
    return panel;
}

// Builds the widgets of the current question but not their changing look. The radio marks, the
// card colours, the deferred line and the text-only button are set by syncQuestion(), which sync()
// calls right after the build.
QWidget* PlanningWizard::questionBody() {
    const PlanningQuestion* question = state_._question();
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // With no current question the panel stays empty and freeText_ stays null, which makes
    // syncQuestion() return at once.
    if (!question) return panel;
    QLabel* scope = label(state_._scope(*question), 12.5, theme::kAccent, true);
    scope->setObjectName(QStringLiteral("planning-scope"));
    column->addWidget(scope);
    QLabel* text = label(question->question, 18, theme::kText, true);
    text->setObjectName(QStringLiteral("planning-question"));
    column->addWidget(text);
    column->addWidget(label(question->reason, 13, theme::kSecondaryText));
    column->addWidget(
        label(state_._t("La respuesta autoriza solo el alcance indicado. Elegir una opción no avanza "
                        "ni aplica cambios.",
                        "Your answer authorizes only the scope shown. Selecting an option does not "
                        "advance or apply changes."),
              11.5, theme::kFaintText));
    deferred_ = label(
        state_._t("Pospuesta. Edita la respuesta para retomarla.", "Deferred. Edit the answer to resume it."),
        12.5, theme::kAmber);
    deferred_->setObjectName(QStringLiteral("planning-deferred"));
    column->addWidget(deferred_);
    PlanningWizardState* s = &state_;
    for (const PlanningOption& option : question->options) {
        // A copy of its own for the closure, which runs on a later click and cannot rely on the
        // loop's reference.
        const QString id = option.id;
        auto* card = new TapCard([s, id] { s->tapOption(id); });
        card->setObjectName(QStringLiteral("planning-option-") + id);
        // syncQuestion() compares this property with the answer, so it need not take the id out of
        // the object name.
        card->setProperty("optionId", id);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        QLabel* mark = label(QString(), 16, theme::kAccent);
        mark->setObjectName(QStringLiteral("planning-radio"));
        // The fixed width keeps the texts in place when the mark changes between the filled and
        // the empty circle.
        mark->setFixedWidth(22);
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        if (option.recommended)
            texts->addWidget(label(state_._t("Recomendado", "Recommended"), 11.5, theme::kAccent, true));
        texts->addWidget(label(option.label, 14, theme::kText, true));
        texts->addWidget(label(option.reason, 12.5, theme::kSecondaryText));
        row->addLayout(texts, 1);
        column->addWidget(card);
        optionCards_.append(card);
    }
    column->addWidget(
        label(state_._t("Tu respuesta o detalles adicionales", "Your answer or additional details"), 12.5,
              theme::kText, true));
    freeText_ = new QPlainTextEdit;
    freeText_->setObjectName(QStringLiteral("planning-free-text"));
    // Loaded before textChanged is connected, so that showing a stored answer does not count as an
    // edit.
    freeText_->setPlainText(state_.text());
    freeText_->moveCursor(QTextCursor::End);
    // The editor is from 3 to 8 lines high, plus 12 pixels for its frame and margins: a line
    // spacing of 16 gives 60 to 140 pixels. Longer text scrolls inside it.
    const int line = freeText_->fontMetrics().lineSpacing();
    freeText_->setMinimumHeight(line * 3 + 12);
    freeText_->setMaximumHeight(line * 8 + 12);
    // Text loaded by syncQuestion() also raises this signal, but by then it equals the state's
    // text and is not sent back as an edit.
    connect(freeText_, &QPlainTextEdit::textChanged, this, [this] {
        if (freeText_ && freeText_->toPlainText() != state_.text()) state_.editText(freeText_->toPlainText());
    });
    column->addWidget(freeText_);
    QLabel* hint = label(state_._t("Sin opción: respuesta alternativa. Con opción: añade condiciones.",
                                   "No option: alternative answer. With an option: add conditions."),
                         11.5, theme::kFaintText);
    // Caps the hint at three lines of its own font, with 4 pixels to spare.
    hint->setMaximumHeight(hint->fontMetrics().lineSpacing() * 3 + 4);
    column->addWidget(hint);
    textOnly_ = pp::button(state_._t("Usar solo mi texto", "Use only my text"), "text");
    textOnly_->setObjectName(QStringLiteral("planning-text-only"));
    // Stores the answer without an option id, as Defer does, but does not pass the flag that marks
    // it as deferred.
    connect(textOnly_, &QPushButton::clicked, this, [s] { s->_store(true, std::nullopt); });
    column->addWidget(textOnly_, 0, Qt::AlignLeft);
    return panel;
}

// Brings the question's widgets in line with the current answer without rebuilding them, so the
// editor keeps its cursor and focus. A null freeText_ means that no question is on the screen.
void PlanningWizard::syncQuestion() {
    if (!freeText_) return;
    const PlanningAnswer answer = state_._answer();
    for (const QPointer<QWidget>& card : optionCards_) {
        // A QPointer becomes null when its card is deleted, so such an entry is passed over.
        if (!card) continue;
        // optionId is optional, and an absent value equals no string, so no card is marked until
        // an option is chosen.
        const bool selected = answer.optionId == card->property("optionId").toString();
        card->setStyleSheet(
            QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 10px; background: %3; }")
                .arg(card->objectName(), theme::css(selected ? theme::kAccent : theme::kStrongBorder),
                     theme::css(selected ? theme::kRaised : theme::kPanel)));
        card->setProperty("selected", selected);
        if (auto* mark = card->findChild<QLabel*>(QStringLiteral("planning-radio")))
            mark->setText(selected ? QStringLiteral("●") : QStringLiteral("○"));
    }
    deferred_->setVisible(answer.skipped);
    // The button makes sense only while an option is chosen, since it keeps the text and drops the
    // option.
    textOnly_->setVisible(answer.optionId.has_value());
    // The state's text goes into the editor only when the state has counted a new load. Refilling
    // it at every sync would send the cursor to the end while the user types.
    if (state_.textLoads() != textLoadsShown_) {
        // Noted before the text is set, because setPlainText() raises textChanged and can lead
        // back here.
        textLoadsShown_ = state_.textLoads();
        if (freeText_->toPlainText() != state_.text()) {
            freeText_->setPlainText(state_.text());
            QTextCursor cursor = freeText_->textCursor();
            cursor.movePosition(QTextCursor::End);
            freeText_->setTextCursor(cursor);
        }
    }
}

// Sums up the answers before a proposal is asked for. The cards hold fixed text, so they are up to
// date only because sync() puts every summary into the body key.
QWidget* PlanningWizard::readyBody() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // With no questions there is nothing to list, and syncButtons() offers another analysis
    // instead of a proposal.
    if (state_.questions().isEmpty()) {
        QLabel* none =
            label(state_._t("No se detectaron decisiones pendientes. Esto no garantiza que la planeación "
                            "esté completa; revisa el plan y sus hallazgos.",
                            "No pending decisions were detected. This does not guarantee a complete plan; "
                            "review the plan and its findings."),
                  14, theme::kText);
        none->setObjectName(QStringLiteral("planning-no-questions"));
        column->addWidget(none);
        return panel;
    }
    column->addWidget(label(state_._t("Revisar respuestas", "Review answers"), 18, theme::kText, true));
    // Deferred and omitted questions are outside this count as the text presents it: with three
    // answers the line starts with "3 decisions answered". At zero the other text says that no
    // proposal will follow.
    const int answered = state_._answered();
    QLabel* count =
        label(answered > 0 ? QString::number(answered) +
                                 state_._t(" decisiones respondidas. Las pospuestas u omitidas seguirán "
                                           "pendientes.",
                                           " decisions answered. Deferred or omitted decisions will "
                                           "remain pending.")
                           : state_._t("Todas las decisiones siguen pendientes. No se generará ninguna "
                                       "propuesta.",
                                       "All decisions remain pending. No proposal will be generated."),
              13, theme::kSecondaryText);
    count->setObjectName(QStringLiteral("planning-answered"));
    column->addWidget(count);
    PlanningWizardState* s = &state_;
    for (int i = 0; i < state_.questions().size(); ++i) {
        const PlanningQuestion& question = state_.questions()[i];
        auto* card = new QFrame;
        card->setProperty("role", QStringLiteral("card"));
        card->setObjectName(QStringLiteral("planning-summary-") + question.id);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->addWidget(label(state_._scope(question), 12, theme::kAccent, true));
        inner->addWidget(label(question.question, 14, theme::kText, true));
        inner->addWidget(label(state_.answerSummary(question), 13, theme::kSecondaryText));
        QPushButton* edit = pp::button(state_._t("Editar respuesta", "Edit answer"), "text");
        edit->setObjectName(QStringLiteral("planning-edit-") + question.id);
        // The question's index is captured by value, so each button goes back to its own question.
        connect(edit, &QPushButton::clicked, this, [s, i] { s->_go(i); });
        inner->addWidget(edit, 0, Qt::AlignLeft);
        column->addWidget(card);
    }
    return panel;
}

// Shows the proposal grouped by section, each change with its full values before and after.
// Building it changes nothing in the document; that takes the approval box and then the apply
// button.
QWidget* PlanningWizard::reviewBody() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        label(state_._t("Revisión de todos los cambios", "Review all changes"), 18, theme::kText, true));
    column->addWidget(
        label(state_._t("Nada se ha aplicado. Revisa los valores completos antes y después. Las "
                        "decisiones pospuestas no se resuelven.",
                        "Nothing has been applied. Review the full before and after values. Deferred "
                        "decisions are not resolved."),
              13, theme::kSecondaryText));
    // A local copy, empty when there is no proposal, so the code below handles both cases alike.
    const QList<PlanningChange> changes =
        state_.proposal() ? state_.proposal()->changes() : QList<PlanningChange>{};
    if (changes.isEmpty()) {
        // In this case the approval box is left out below and syncButtons() hides the apply
        // button, so going back or closing are the ways on.
        QLabel* empty =
            label(state_._t("No hay cambios que aplicar: todas las decisiones quedaron pendientes. Vuelve a "
                            "las respuestas o cierra sin guardar; nada se modificó.",
                            "There is nothing to apply: every decision stayed pending. Return to the "
                            "answers or close without saving; nothing was modified."),
                  14, theme::kText);
        empty->setObjectName(QStringLiteral("planning-review-empty"));
        column->addWidget(empty);
    }
    // Sections keep the order in which they first appear. Changes in sections A, B, A give the
    // groups A and B, and A holds both of its changes in their original order.
    QStringList sections;
    for (const PlanningChange& change : changes)
        if (!sections.contains(change.section)) sections.append(change.section);
    for (const QString& section : sections) {
        auto* group = new QFrame;
        group->setProperty("role", QStringLiteral("card"));
        group->setObjectName(QStringLiteral("planning-review-") + section);
        auto* inner = new QVBoxLayout(group);
        inner->setContentsMargins(12, 10, 12, 10);
        auto* toggle = new QToolButton;
        toggle->setText(planningLabel(section, state_.language()));
        toggle->setCheckable(true);
        // Groups start open, so every change is in view without a click. This is set before the
        // signal is connected, and the arrow is therefore set by hand to match.
        toggle->setChecked(true);
        toggle->setArrowType(Qt::DownArrow);
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-weight: 600; }")
                                  .arg(theme::css(theme::kText)));
        inner->addWidget(toggle);
        auto* content = new QWidget;
        auto* list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        for (const PlanningChange& change : changes) {
            // The list is walked once per section and only the matching changes are taken, which
            // keeps their order within the group.
            if (change.section != section) continue;
            if (!change.label.isEmpty()) list->addWidget(label(change.label, 13, theme::kText, true));
            // Builds one of the two boxes. The flag selects the colours and the object name, so
            // each change has a "planning-before" and a "planning-after" frame.
            auto box = [&](const char* es, const char* en, const QString& text, bool after) {
                QFrame* frame =
                    framed(after ? kBlue : theme::kStrongBorder,
                           after ? QStringLiteral("planning-after") : QStringLiteral("planning-before"));
                auto* v = new QVBoxLayout(frame);
                v->addWidget(
                    label(state_._t(es, en), 11.5, after ? theme::kAccent : theme::kSecondaryText, true));
                QLabel* value = label(text, 12.5, theme::kText);
                // Lets the user select and copy the value by mouse or keyboard; the label remains
                // read-only.
                value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                v->addWidget(value);
                // Keeps the text at the top when the box beside it is taller.
                v->addStretch(1);
                return frame;
            };
            list->addWidget(new ChangeBoxes(box("Antes", "Before", change.before, false),
                                            box("Después", "After", change.after, true)));
        }
        inner->addWidget(content);
        // The content is the context object, so the connection ends when the body is replaced.
        // Closing a group only hides its changes; they remain part of what is approved and
        // applied.
        connect(toggle, &QToolButton::toggled, content, [content, toggle](bool open) {
            content->setVisible(open);
            toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        column->addWidget(group);
    }
    // The box appears only when there are changes. Without it approve_ stays null, and sync()
    // skips it.
    if (!changes.isEmpty()) {
        approve_ = new QCheckBox(state_._t("He revisado y apruebo todos los cambios.",
                                           "I have reviewed and approve all changes."));
        approve_->setObjectName(QStringLiteral("planning-approve"));
        approve_->setStyleSheet(choiceMarkCss());
        // Takes the state's value before the signal is connected, so drawing the box does not
        // report an approval that the user did not give.
        approve_->setChecked(state_.approved());
        PlanningWizardState* s = &state_;
        connect(approve_, &QCheckBox::toggled, this, [s](bool on) { s->setApproved(on); });
        column->addWidget(approve_);
    }
    column->addWidget(
        label(state_._t("Al aplicar, queda como borrador hasta pulsar Guardar. No instala skills ni "
                        "dibuja mockups.",
                        "After applying, this remains a draft until Save. It does not install skills or "
                        "draw mockups."),
              12.5, theme::kAmber));
    return panel;
}

}  // namespace vx::app
