/*
 * Shows a foldable guide for the current wizard phase: its goal, its decisions, what is still
 * missing, and a free question to the AI with the reply. The constructor builds the widgets and
 * refresh() fills them from NewProjectWizardState. The question and the reply are stored there per
 * phase, so changing phase swaps both. Typing writes to the state and the ask button calls it; the
 * reply, its loading flag and its error come back through that phase's guide at a later refresh().
 * The reply labels are recreated only when their content or the language changes.
 */
#include "ui/wizard/wizard_guide_panel.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

#include "l10n/app_localizations.h"
#include "state/new_project_wizard_state.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/wizard/wizard_widgets.h"

namespace vx::app {

namespace {

constexpr Text kWizardGuidePanelTitle{"Phase guidance", "Acompañamiento por fase"};
constexpr Text kNothingMissing{"Check these decisions; they are not automatically considered resolved.",
                               "Comprueba estas decisiones; no se consideran resueltas automáticamente."};
constexpr Text kQuestion{"Ask the AI anything", "Pregunta libre a la IA"};
constexpr Text kAsk{"Ask for guidance", "Pedir orientación"};
constexpr Text kAsking{"Asking…", "Consultando…"};
constexpr Text kNote{
    "Sends current context from every phase (max. 32,000 characters). AI recommends; you decide. No "
    "changes are applied.",
    "Se envía el contexto actual de todas las fases (máx. 32.000 caracteres). La IA recomienda; tú "
    "decides. No aplica cambios."};
constexpr Text kNoAi{
    "Connect an AI provider to ask. The guidance above is a checklist, not an AI answer.",
    "Conecta un proveedor de IA para consultar. Las indicaciones anteriores son una lista de "
    "comprobación, no una respuesta de IA."};
constexpr Text kWhy{"Why", "Por qué"};
constexpr Text kPendingHeading{"Suggested pending decisions (not applied):",
                               "Pendientes sugeridos (sin aplicar):"};
constexpr Text kStale{"Context changed. Ask again; the previous answer was discarded.",
                      "El contexto cambió. Consulta de nuevo; se descartó la respuesta anterior."};

// AI text, shown as it came and selectable.
QLabel* guidanceLabel(QWidget* parent, const QString& text, const QColor& colour, QFont::Weight weight) {
    QLabel* label = wizLabel(parent, 12, weight, colour);
    label->setText(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// The header and the goal sit directly in the panel and stay visible; everything else is a child
// of body_, so folding the panel is a matter of hiding that one widget.
WizardGuidePanel::WizardGuidePanel(NewProjectWizardState* state, QWidget* parent)
    : QFrame(parent), state_(state) {
    setObjectName(QStringLiteral("wizard-guide"));
    setStyleSheet(
        QStringLiteral("#wizard-guide { border: 1px solid %1; border-radius: 10px; background: %2; }")
            .arg(theme::css(theme::kDivider), theme::css(theme::kPanel)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(4);
    header_ = new QPushButton(this);
    header_->setObjectName(QStringLiteral("wizard-guide-toggle"));
    header_->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; color: %1; background: transparent;"
                       " border: none; font-weight: 600; }")
            .arg(theme::css(theme::kText)));
    goal_ = wizLabel(this, 11.5, QFont::Normal, theme::kSecondaryText);
    column->addWidget(header_);
    column->addWidget(goal_);
    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 4, 0, 4);
    decisions_ = wizLabel(body_, 12, QFont::Normal, theme::kText);
    missing_ = wizLabel(body_, 12, QFont::Normal, theme::kAmber);
    missing_->setObjectName(QStringLiteral("wizard-guide-missing"));
    questionLabel_ = wizLabel(body_, 11, QFont::Normal, theme::kSecondaryText);
    question_ = new QPlainTextEdit(body_);
    // The shared style is written for QLineEdit and its selector would not match this editor, so
    // the class name is swapped and the looks stay the same.
    question_->setStyleSheet(
        wizLineEditStyle().replace(QStringLiteral("QLineEdit"), QStringLiteral("QPlainTextEdit")));
    // Tab moves the focus on instead of inserting a tab character, which lets keyboard users leave
    // the field.
    question_->setTabChangesFocus(true);
    question_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    question_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitQuestionHeight();
    ask_ = new QPushButton(body_);
    ask_->setObjectName(QStringLiteral("wizard-ask-guide"));
    ask_->setStyleSheet(wizOutlinedStyle());
    // Disabled until the first refresh() has checked the provider and the running work.
    ask_->setEnabled(false);
    note_ = wizLabel(body_, 11, QFont::Normal, theme::kFaintText);
    noAi_ = wizLabel(body_, 11, QFont::Normal, theme::kFaintText);
    stale_ = wizLabel(body_, 11, QFont::Normal, theme::kAmber);
    stale_->setObjectName(QStringLiteral("wizard-guide-stale"));
    error_ = wizLabel(body_, 11.5, QFont::Normal, theme::kError);
    error_->setObjectName(QStringLiteral("wizard-guide-error"));
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    guidance_ = new QWidget(body_);
    guidance_->setObjectName(QStringLiteral("wizard-guidance"));
    auto* guidance = new QVBoxLayout(guidance_);
    guidance->setContentsMargins(0, 4, 0, 0);
    guidance->setSpacing(6);
    auto* askRow = new QHBoxLayout;
    askRow->addWidget(question_, 1);
    askRow->addWidget(ask_);
    for (QWidget* w : {static_cast<QWidget*>(decisions_), static_cast<QWidget*>(missing_),
                       static_cast<QWidget*>(questionLabel_)})
        body->addWidget(w);
    body->addLayout(askRow);
    body->addWidget(note_);
    body->addWidget(noAi_);
    body->addWidget(stale_);
    body->addWidget(error_);
    body->addWidget(guidance_);
    column->addWidget(body_);
    body_->setVisible(expanded_);

    // The click flips the flag and leaves the rest to refresh(), which derives both the arrow icon
    // and the visibility of the body from it.
    connect(header_, &QPushButton::clicked, this, [this] {
        expanded_ = !expanded_;
        refresh();
    });
    connect(question_, &QPlainTextEdit::textChanged, this, [this] {
        fitQuestionHeight();
        // Only what the user types goes to the state; refresh() writes the
        // field with signals blocked.
        const QString text = question_->toPlainText();
        // Compared first so that the state is not written again with text it already holds.
        if (text != state_->_guideQuestionCtrls[size_t(state_->_phase)].text())
            state_->_guideQuestionCtrls[size_t(state_->_phase)].setText(text);
    });
    connect(ask_, &QPushButton::clicked, this, [this] { state_->_askGuide(); });
}

void WizardGuidePanel::fitQuestionHeight() {
    // One line when empty, growing with the wrapped text up to three; past
    // that the field scrolls, and counting stops, so that a long question
    // costs no more.
    constexpr int kMostLines = 3;
    int lines = 0;
    // An unwrapped or not yet laid out paragraph counts as one line. A paragraph wrapped into two
    // lines followed by one of four gives 2, then 6, where the loop ends and the clamp below
    // brings the result to 3.
    for (QTextBlock block = question_->document()->begin(); block.isValid() && lines < kMostLines;
         block = block.next())
        lines += block.layout() != nullptr ? std::max(1, block.layout()->lineCount()) : 1;
    const int shown = std::clamp(lines, 1, kMostLines);
    const QMargins margins = question_->contentsMargins();
    // Adds the document margin above and below, the widget's own margins and 8 spare pixels. Two
    // lines at a spacing of 16, with a document margin of 4 and no widget margins, give 32 + 8 + 0
    // + 8 = 48.
    const int height = shown * question_->fontMetrics().lineSpacing() +
                       int(2 * question_->document()->documentMargin()) + margins.top() + margins.bottom() +
                       8;
    // Setting the height triggers a new layout pass, so it is skipped on the many keystrokes that
    // do not change the line count.
    if (question_->height() != height) question_->setFixedHeight(height);
}

// Passing no guidance removes the previous reply and hides its area. Otherwise the answer comes
// first, then the recommendations, then the pending items.
void WizardGuidePanel::showGuidance(const std::optional<WizardGuidance>& guidance) {
    QString signature;
    if (guidance) {
        // The locale is included because the "Why" prefix and the pending heading are translated.
        // Distinct marks for action, reason and pending item make the same words in another role
        // count as a change. No guidance gives an empty string, which a real reply cannot equal
        // since it contains at least QChar(1).
        signature = AppLocalizations::of().localeName() + QChar(1) + guidance->answer;
        for (const auto& rec : guidance->recommendations)
            signature += QChar(2) + rec.action + QChar(3) + rec.reason;
        for (const QString& item : guidance->pending)
            signature += QChar(4) + item;
    }
    // Keeping the labels preserves any text the user has selected in the reply while other parts
    // of the panel refresh.
    if (signature == guidanceSignature_) return;
    guidanceSignature_ = signature;
    auto* column = static_cast<QVBoxLayout*>(guidance_->layout());
    wizClearLayout(column);
    guidance_->setVisible(guidance.has_value());
    if (!guidance) return;
    QLabel* answer = guidanceLabel(guidance_, guidance->answer, theme::kText, QFont::Normal);
    answer->setObjectName(QStringLiteral("wizard-guidance-answer"));
    column->addWidget(answer);
    for (const auto& rec : guidance->recommendations) {
        // The action takes the first line and its reason the second, after the translated "Why: ".
        QLabel* item = guidanceLabel(
            guidance_, rec.action + QLatin1Char('\n') + wizText(kWhy) + QStringLiteral(": ") + rec.reason,
            theme::kText, QFont::Normal);
        item->setObjectName(QStringLiteral("wizard-guidance-recommendation"));
        column->addWidget(item);
    }
    // Stops before the heading, so it never stands above an empty list.
    if (guidance->pending.isEmpty()) return;
    column->addWidget(
        guidanceLabel(guidance_, wizText(kPendingHeading), theme::kSecondaryText, QFont::DemiBold));
    for (const QString& pending : guidance->pending) {
        QLabel* item = guidanceLabel(guidance_, QStringLiteral("• ") + pending, theme::kText, QFont::Normal);
        item->setObjectName(QStringLiteral("wizard-guidance-pending"));
        column->addWidget(item);
    }
}

void WizardGuidePanel::refresh() {
    const NewProjectWizardState& s = *state_;
    // Used below as an index into the per-phase arrays; a value outside 0 to 6 is moved to the
    // nearest end, so 9 would show phase 6.
    const int phase = std::clamp(s._phase, 0, 6);
    header_->setIcon(icon(expanded_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                          theme::kSecondaryText, 18));
    header_->setText(wizText(kWizardGuidePanelTitle));
    goal_->setText(_phaseGoal(phase));
    body_->setVisible(expanded_);
    decisions_->setText(_phaseDecisions(phase));
    const QStringList missing = s._phaseMissing(phase);
    if (missing.isEmpty()) {
        missing_->setText(wizText(kNothingMissing));
    } else {
        QStringList lines;
        for (const QString& item : missing)
            lines << QStringLiteral("• ") + item;
        missing_->setText(lines.join(QLatin1Char('\n')));
    }
    // Amber draws attention to missing items; with none, the same label carries a neutral reminder
    // in the secondary colour.
    wizSetColour(missing_, missing.isEmpty() ? theme::kSecondaryText : theme::kAmber);
    questionLabel_->setText(wizText(kQuestion));
    question_->setObjectName(QStringLiteral("wizard-question-%1").arg(phase));
    // A phase change replaces the text even while the field has the focus. Within the same phase a
    // focused field is left alone, because setPlainText() would reset the cursor and the undo
    // history under the user's hands.
    if (shownPhase_ != phase || question_->toPlainText() != s._guideQuestionCtrls[size_t(phase)].text()) {
        if (!question_->hasFocus() || shownPhase_ != phase) {
            // Keeps the textChanged handler from running, so loading a question is not taken for
            // typing. That handler also adjusts the height, which is why fitQuestionHeight() has
            // to be called by hand afterwards.
            const QSignalBlocker block(question_);
            question_->setPlainText(s._guideQuestionCtrls[size_t(phase)].text());
            fitQuestionHeight();
        }
    }
    // Updated after the comparison above, which needs the phase that was on screen before.
    shownPhase_ = phase;
    const WizardPhaseGuide& guide = s._guides[size_t(phase)];
    ask_->setText(wizText(guide.loading ? kAsking : kAsk));
    // Needs a provider, no request under way for this phase and no other work in the state. The
    // loading flag belongs to the phase, so a question pending elsewhere does not by itself
    // disable the button here.
    ask_->setEnabled(s.aiConfigured() && !guide.loading && !s._working);
    note_->setText(wizText(kNote));
    noAi_->setText(wizText(kNoAi));
    noAi_->setVisible(!s.aiConfigured());
    stale_->setText(wizText(kStale));
    stale_->setVisible(guide.stale);
    // The error is turned into text here and not when it occurs, so it follows the current
    // language at each refresh().
    error_->setText(guide.error ? guide.error->in(AppLocalizations::of(this)) : QString());
    error_->setVisible(guide.error.has_value());
    showGuidance(guide.guidance);
}

}  // namespace vx::app
