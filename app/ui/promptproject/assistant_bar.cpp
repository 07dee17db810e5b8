/*
 * Lets the user ask the assistant for changes, shows that a request is running and presents the
 * resulting proposal for applying or rejecting. The constructor builds the lasting widgets and
 * finishes with sync, which copies the busy flag, message, note and draft from the shared
 * PromptProjectViewState into them. Clicks and typing only call into that state. No state signal
 * is connected here, so sync has to be called from outside after a change. sync leaves the
 * proposal card to rebuildDraft, which replaces it as a whole.
 */
#include "ui/promptproject/assistant_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/common_texts.h"
#include "state/prompt_project_view_state.h"
#include "ui/common/theme.h"
#include "ui/promptproject/editor_context.h"
#include "ui/promptproject/pp_widgets.h"
#include "ui/promptproject/record_card.h"

namespace vx::app::pp {
namespace {

constexpr Text kAsk{"Ask the assistant", "Pedir al asistente"};
constexpr Text kHowItWorks{
    "The AI proposes and the core validates; you approve. Nothing applies itself and nothing is "
    "saved until you save.",
    "La IA propone y el núcleo valida; tú apruebas. Nada se aplica solo y nada se guarda hasta "
    "que guardes."};
constexpr Text kAnalyzing{"Analyzing…", "Analizando…"};
constexpr Text kGuide{"Guide the assistant (optional)", "Orientar al asistente (opcional)"};
constexpr Text kFindGaps{"Find gaps", "Detectar huecos"};
constexpr Text kClarify{"Clarify logic", "Aclarar lógica"};
constexpr Text kNoteHint{"Note for the assistant (optional)", "Nota para el asistente (opcional)"};
constexpr Text kProposal{"Assistant proposal", "Propuesta del asistente"};
// fill puts the number in place of the braces: three changes read "3 change(s)".
constexpr Text kChanges{"{} change(s)", "{} cambio(s)"};
constexpr Text kNew{"new: {}", "nuevo: {}"};
constexpr Text kApply{"Apply proposal", "Aplicar propuesta"};
constexpr Text kReject{"Reject", "Rechazar"};

}  // namespace

// Keeps a reference to the state, and the callbacks keep a pointer to it, so the state must
// outlive the bar.
AssistantBar::AssistantBar(PromptProjectViewState& state, QWidget* parent)
    : QWidget(parent), state_(state), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("assistant-bar"));
    layout_->setContentsMargins(0, 4, 0, 4);
    layout_->setSpacing(6);
    auto* row = new QHBoxLayout;
    ask_ = button(tx(kAsk), "outlined", QStringLiteral("auto_awesome"));
    ask_->setObjectName(QStringLiteral("assistant-ask"));
    // Kept because sync clears the button's icon while a request runs and needs the original to
    // put back.
    askIcon_ = ask_->icon();
    PromptProjectViewState* asking = &state;
    connect(ask_, &QPushButton::clicked, this, [asking] { asking->_askAssistant(); });
    // While the assistant thinks a small running bar takes the icon's place.
    progress_ = new QProgressBar(ask_);
    progress_->setObjectName(QStringLiteral("assistant-progress"));
    // An empty range makes Qt draw a running bar with no percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(16, 6);
    // Placed by hand, as the button has no layout for it. The bar covers x 12 to 28 and y 15 to
    // 21, so its middle is at y = 18; a change to the button's padding or height calls for new
    // numbers.
    progress_->move(12, 15);
    progress_->hide();
    row->addWidget(ask_);
    // Worked out once. The hint and the guide section keep this result for the life of the bar,
    // while sync tests the same conditions again for the ask button.
    const bool available = state.editor() && state._assistantAvailable();
    hint_ = label(tx(available ? kHowItWorks : kConnectAiProvider), 12,
                  available ? theme::kSecondaryText : theme::kAmber);
    row->addWidget(hint_, 1);
    layout_->addLayout(row);
    analyzing_ = label(tx(kAnalyzing), 12, theme::kSecondaryText);
    layout_->addWidget(analyzing_);
    if (available) {
        PromptProjectViewState* s = &state;
        // The expansion key contains the selected module, so each module has its own key for this
        // section. chips_ and note_ are filled only in this builder, which is why sync tests them
        // before use.
        auto* section = new ExpandableSection(
            ExpandableSection::Style::details,
            state.expansionKey(QStringLiteral("assistant-") + state.selectedModule()), tx(kGuide), false,
            stateFlags(state), [this, s](QVBoxLayout* inner) {
                auto* chips = new QHBoxLayout;
                for (const bool gaps : {true, false}) {
                    QPushButton* chip = button(tx(gaps ? kFindGaps : kClarify), "chip");
                    chip->setObjectName(gaps ? QStringLiteral("assistant-find-gaps")
                                             : QStringLiteral("assistant-clarify"));
                    // gaps is captured by value, since the loop variable is gone by the time of a
                    // click.
                    connect(chip, &QPushButton::clicked, this, [s, gaps] {
                        s->_askAssistant(gaps ? PromptProjectViewState::findGapsInstruction()
                                              : PromptProjectViewState::clarifyLogicInstruction());
                    });
                    // Set here as well, because the chips may be built while a request runs, and
                    // sync reaches only those already in chips_.
                    chip->setEnabled(!s->assistantBusy());
                    chips_.append(chip);
                    chips->addWidget(chip);
                }
                chips->addStretch(1);
                inner->addLayout(chips);
                note_ = new QLineEdit;
                note_->setObjectName(QStringLiteral("architecture-assistant-note"));
                note_->setPlaceholderText(tx(kNoteHint));
                note_->setText(s->assistantNote());
                // textEdited fires for the user's typing but not for setText, so the note written
                // by sync doesn't come back to the state as an edit.
                connect(note_, &QLineEdit::textEdited, this,
                        [s](const QString& text) { s->setAssistantNote(text); });
                inner->addWidget(note_);
            });
        section->setObjectName(QStringLiteral("assistant-guide"));
        layout_->addWidget(section);
    }
    message_ = label(QString(), 12, theme::kError);
    message_->setObjectName(QStringLiteral("assistant-message"));
    layout_->addWidget(message_);
    // Must stay last: sync uses the label, button and progress widgets created above.
    sync();
}

// Brings the widgets in line with the state. It may be called at any time and as often as needed,
// as it sends no request itself.
void AssistantBar::sync() {
    const bool busy = state_.assistantBusy();
    analyzing_->setVisible(busy);
    ask_->setEnabled(!busy && state_.editor() && state_._assistantAvailable());
    ask_->setIcon(busy ? QIcon() : askIcon_);
    progress_->setVisible(busy);
    for (QPushButton* chip : chips_)
        if (chip) chip->setEnabled(!busy);
    const auto& message = state_.assistantMessage();
    message_->setVisible(message.has_value());
    if (message) message_->setText(message->in(AppLocalizations::of()));
    // Writes only when the text differs, because setText moves the cursor to the end and would
    // disturb someone typing in the middle of the note.
    if (note_ && note_->text() != state_.assistantNote()) note_->setText(state_.assistantNote());
    const void* draft = state_.draft() ? static_cast<const void*>(&*state_.draft()) : nullptr;
    const bool applicable = state_._canApplyDraft();
    // A change in applicability alone also rebuilds the card, since the apply button is enabled or
    // disabled only there. The last test covers a draft that has no card yet.
    if (draft != shownDraft_ || applicable != shownApplicable_ || (draft && !draftCard_)) {
        shownDraft_ = draft;
        shownApplicable_ = applicable;
        rebuildDraft();
    }
}

void AssistantBar::rebuildDraft() {
    if (draftCard_) {
        draftCard_->hide();
        // The call may come from a click on this card's own buttons, so deletion waits for the
        // event loop. Hiding it first keeps the old card from showing beside the new one.
        draftCard_->deleteLater();
        draftCard_ = nullptr;
    }
    // Comes after the removal, so a draft that has gone leaves no card behind.
    if (!state_.draft()) return;
    const ProposalDraft& draft = *state_.draft();
    auto* card = new QFrame;
    card->setProperty("role", QStringLiteral("card"));
    card->setObjectName(QStringLiteral("assistant-draft"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto* title = new QHBoxLayout;
    title->addWidget(label(tx(kProposal), 14, theme::kText, true), 1);
    title->addWidget(label(fill(tx(kChanges), {QString::number(draft.preview.changes.size())}), 12,
                           theme::kSecondaryText));
    column->addLayout(title);
    if (!draft.summary().trimmed().isEmpty()) column->addWidget(label(draft.summary(), 12.5, theme::kText));
    for (const ProposalChange& change : draft.preview.changes) {
        column->addWidget(
            label(change.area + QStringLiteral(" · ") + change.target, 12.5, theme::kText, true));
        // A blank old value marks an addition: "" and "SQLite" give "new: SQLite", while "MySQL"
        // and "SQLite" give "MySQL  →  SQLite".
        column->addWidget(label(change.before.trimmed().isEmpty()
                                    ? fill(tx(kNew), {change.after})
                                    : change.before + QStringLiteral("  →  ") + change.after,
                                12, theme::kSecondaryText));
    }
    for (const QString& finding : draft.preview.findings)
        column->addWidget(label(QStringLiteral("· ") + finding, 12, theme::kAmber));
    auto* buttons = new QHBoxLayout;
    QPushButton* apply = button(tx(kApply), "filled");
    apply->setObjectName(QStringLiteral("assistant-apply"));
    apply->setEnabled(state_._canApplyDraft());
    QPushButton* reject = button(tx(kReject), "text");
    reject->setObjectName(QStringLiteral("assistant-reject"));
    PromptProjectViewState* s = &state_;
    // Both callbacks hold the state, not the draft, so they act on whatever draft is current when
    // clicked.
    connect(apply, &QPushButton::clicked, this, [s] { s->_applyDraft(); });
    connect(reject, &QPushButton::clicked, this, [s] { s->_rejectDraft(); });
    buttons->addWidget(apply);
    buttons->addWidget(reject);
    buttons->addStretch(1);
    column->addLayout(buttons);
    draftCard_ = card;
    // The card has no parent until this point; adding it to the layout makes the bar its owner and
    // puts it below the message.
    layout_->addWidget(card);
}

}  // namespace vx::app::pp
