/*
 * Shows a chat in which the user picks a role and some skills, writes a task and reads the
 * replies. The widget frame is built once, in the constructor; roles, skill chips and bubbles are
 * rebuilt from AgentChatState whenever it signals a change. Input travels in the opposite
 * direction: edits, picks and sends are passed to that state object, and its signal brings the
 * result back to the screen. Because of this loop, code that writes to an input widget from the
 * state has to block that widget's signals.
 */
#include "ui/agents/agent_chat_view.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "services/ai/ai_controller.h"
#include "state/agent_chat_state.h"
#include "state/app_state.h"
#include "ui/agents/agent_widgets.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {
namespace {

constexpr Text kAgentChatViewTitle{"Agent", "Agente"};
constexpr Text kAgentChatViewIntro{
    "Work a task with the role and context skills you choose. Every exchange is logged with the "
    "skills used.",
    "Trabaje una tarea con el rol y las skills de contexto que elija. Cada intercambio queda "
    "registrado con las skills usadas."};
constexpr Text kConnectFirst{"Connect an AI provider first (AI connection section).",
                             "Conecte primero un proveedor de IA (sección Conexión IA)."};
constexpr Text kRole{"Role", "Rol"};
constexpr Text kContextSkills{"Context skills", "Skills de contexto"};
constexpr Text kSearchHint{"Pick up to 4 skills", "Elija hasta 4 skills"};
constexpr Text kEmpty{"Prepare the agent's first task.", "Prepare la primera tarea del agente."};
constexpr Text kWorking{"The agent is working…", "El agente está trabajando…"};
constexpr Text kTaskHint{"Describe the task…", "Describa la tarea…"};
constexpr Text kSend{"Send", "Enviar"};
constexpr Text kFooterLimit{"Up to 4 skills per conversation.", "Máximo 4 skills por conversación."};
constexpr Text kFooterLog{"Logged in Skills → Activity", "Registrado en Skills → Actividad"};

// Upper limit of a bubble in pixels, used for both its maximum and its minimum width, so the
// minimum cannot exceed the maximum.
constexpr int kBubbleWidth = 720;

// Supplies the "kind" property of a bubble. The switch has no default, which lets a build with
// switch warnings point out a newly added kind; the return after it covers values outside the
// enumeration.
const char* kindName(ChatEntry::Kind kind) {
    switch (kind) {
    case ChatEntry::Kind::user:
        return "user";
    case ChatEntry::Kind::agent:
        return "agent";
    case ChatEntry::Kind::error:
        return "error";
    }
    return "agent";
}

}  // namespace

// Creates the widgets first, then the connections, and calls retranslate() last, since that call
// writes to nearly every member set up here. The state object is a child of this widget and is
// deleted with it.
AgentChatView::AgentChatView(AppState* state, QWidget* parent)
    : QWidget(parent), app_(state), chat_(new AgentChatState(state, this)) {
    setObjectName(QStringLiteral("agentChatView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 16);
    root->setSpacing(14);

    // Header.
    auto* header = new QHBoxLayout;
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    title_ = agentLabel(QStringLiteral("chatTitle"), 22, QFont::Bold, theme::kText, false, this);
    intro_ = agentLabel(QStringLiteral("chatIntro"), 13, QFont::Normal, theme::kSecondaryText, true, this);
    heading->addWidget(title_);
    heading->addWidget(intro_);
    header->addLayout(heading, 1);
    warning_ = agentLabel(QStringLiteral("chatWarning"), 12, QFont::Medium, theme::kAmber, true, this);
    warning_->setMaximumWidth(340);
    header->addWidget(warning_, 0, Qt::AlignTop);
    root->addLayout(header);

    // Role and skills panel.
    QFrame* panel = agentPanel(QStringLiteral("chatPanel"), this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(16, 14, 16, 14);
    panelLayout->setSpacing(8);
    auto* roleRow = new QHBoxLayout;
    roleLabel_ =
        agentLabel(QStringLiteral("chatRoleLabel"), 11, QFont::Bold, theme::kSecondaryText, false, panel);
    roleMenu_ = new QComboBox(panel);
    roleMenu_->setObjectName(QStringLiteral("chatRoleMenu"));
    roleMenu_->setMinimumWidth(280);
    roleRow->addWidget(roleLabel_);
    roleRow->addWidget(roleMenu_);
    roleRow->addStretch(1);
    panelLayout->addLayout(roleRow);
    auto* skillRow = new QHBoxLayout;
    skillsLabel_ =
        agentLabel(QStringLiteral("chatSkillsLabel"), 11, QFont::Bold, theme::kSecondaryText, false, panel);
    search_ = new QLineEdit(panel);
    search_->setObjectName(QStringLiteral("chatSearch"));
    search_->setMaximumWidth(320);
    skillRow->addWidget(skillsLabel_);
    skillRow->addWidget(search_);
    skillRow->addStretch(1);
    panelLayout->addLayout(skillRow);
    // The chosen chips sit in a widget of their own, not just a layout, so that the whole row can
    // be hidden when nothing is chosen.
    chosen_ = new QWidget(panel);
    chosen_->setObjectName(QStringLiteral("chatChosen"));
    chosenLayout_ = new QHBoxLayout(chosen_);
    chosenLayout_->setContentsMargins(0, 0, 0, 0);
    chosenLayout_->setSpacing(6);
    panelLayout->addWidget(chosen_);
    auto* strip = new QScrollArea(panel);
    strip->setObjectName(QStringLiteral("chatStrip"));
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    // The strip is one row of fixed height, so a long list of skills scrolls sideways and does not
    // push the conversation down.
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(44);
    auto* stripContent = new QWidget(strip);
    stripLayout_ = new QHBoxLayout(stripContent);
    stripLayout_->setContentsMargins(0, 4, 0, 4);
    stripLayout_->setSpacing(6);
    strip->setWidget(stripContent);
    panelLayout->addWidget(strip);
    root->addWidget(panel);

    // Conversation.
    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("chatList"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    auto* listContent = new QWidget(list_);
    listLayout_ = new QVBoxLayout(listContent);
    listLayout_->setContentsMargins(0, 0, 8, 0);
    listLayout_->setSpacing(10);
    list_->setWidget(listContent);
    // The conversation is the only part with a stretch factor, so it receives the height left over
    // by the header, the panel and the task field.
    root->addWidget(list_, 1);

    // Task field and Send.
    auto* compose = new QHBoxLayout;
    task_ = new QPlainTextEdit(this);
    task_->setObjectName(QStringLiteral("chatTask"));
    task_->setFont(uiFont(13));
    // Routes the editor's events through eventFilter() first, where Enter can be caught before the
    // editor turns it into a line break.
    task_->installEventFilter(this);
    compose->addWidget(task_, 1);
    send_ = agentButton(QStringLiteral("chatSend"), AgentButton::filled, this);
    send_->setIcon(icon(QStringLiteral("send"), theme::kOnAccent, 18));
    compose->addWidget(send_, 0, Qt::AlignBottom);
    root->addLayout(compose);
    footer_ = agentLabel(QStringLiteral("chatFooter"), 11, QFont::Normal, theme::kFaintText, false, this);
    root->addWidget(footer_);

    // Adjusts the field's height to its text, with 18 pixels added around the lines. With a line
    // spacing of 17, two lines give 2 * 17 + 18 = 52 pixels; ten lines are clamped to four and
    // give 86, and the rest scrolls.
    const auto fitTask = [this] {
        // One to four visible lines.
        const int lines = qBound(1, task_->document()->lineCount(), 4);
        const int lineHeight = task_->fontMetrics().lineSpacing();
        task_->setFixedHeight(lines * lineHeight + 18);
    };
    // Keeps the state in step with each edit. If this brings on a refresh(), the text there
    // already matches the field, so the field is not rewritten and the cursor stays where it is.
    connect(task_, &QPlainTextEdit::textChanged, this, [this, fitTask] {
        chat_->setTask(task_->toPlainText());
        fitTask();
    });
    // No text has changed yet, so the starting height of one line must be set by hand.
    fitTask();
    connect(search_, &QLineEdit::textChanged, chat_, &AgentChatState::setSearch);
    // activated is sent for a choice made by the user, not for a change made by code, so refilling
    // the menu does not set the role again. Entries without an id are ignored.
    connect(roleMenu_, &QComboBox::activated, this, [this](int index) {
        const QString id = roleMenu_->itemData(index).toString();
        if (!id.isEmpty()) chat_->setRole(id);
    });
    connect(send_, &QPushButton::clicked, this, &AgentChatView::_send);
    connect(chat_, &AgentChatState::changed, this, &AgentChatView::refresh);
    connect(chat_, &AgentChatState::scrollToEnd, this, &AgentChatView::_scrollToEnd);
    // There may be no AI controller, hence the check. Its changes matter here because they can
    // alter isConfigured() and with it the warning.
    if (AiController* ai = app_->ai()) connect(ai, &AiController::changed, this, &AgentChatView::refresh);

    retranslate();
}

// Shared by the button and the Enter key. The field's text is stored once more before sending, so
// what goes out is what the user sees.
void AgentChatView::_send() {
    chat_->setTask(task_->toPlainText());
    chat_->_send();
}

// Waits for the next pass of the event loop, because the scroll bar's maximum does not yet include
// bubbles that were only just added to the layout.
void AgentChatView::_scrollToEnd() {
    QPointer<AgentChatView> self(this);
    QTimer::singleShot(0, this, [self] {
        // The view may be gone or hidden by the time the timer fires; in either case there is
        // nothing to scroll.
        if (!self || !self->list_->isVisible()) return;
        QScrollBar* bar = self->list_->verticalScrollBar();
        // The animation belongs to the scroll bar and deletes itself when it stops, so no member
        // has to track it. The end value is read once, so content added during the 220 ms does not
        // move the target.
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(220);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Only the texts need renewing for a new language; the widgets themselves stay, unlike the lists
// that refresh() refills.
void AgentChatView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void AgentChatView::showEvent(QShowEvent* event) {
    // The screen stays alive while others are shown: the skill catalogue may
    // have been loaded meanwhile.
    chat_->reloadSkills();
    QWidget::showEvent(event);
}

bool AgentChatView::eventFilter(QObject* watched, QEvent* event) {
    // Enter sends; Shift+Enter breaks the line.
    if (watched == task_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Covers the main Return key and the one on the keypad. Shift is the only modifier tested,
        // so Ctrl+Enter sends too.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            _send();
            // Returning true consumes the key press; otherwise the editor would also insert a line
            // break after the send.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the texts of the permanent widgets, then ends with refresh(), because role names, bubbles
// and the empty-chat text are translated while they are being rebuilt.
void AgentChatView::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.text(kAgentChatViewTitle));
    intro_->setText(l10n.text(kAgentChatViewIntro));
    warning_->setText(l10n.text(kConnectFirst));
    roleLabel_->setText(l10n.text(kRole).toUpper());
    skillsLabel_->setText(l10n.text(kContextSkills).toUpper());
    search_->setPlaceholderText(l10n.text(kSearchHint));
    task_->setPlaceholderText(l10n.text(kTaskHint));
    send_->setText(l10n.text(kSend));
    footer_->setText(l10n.text(kFooterLimit) + QStringLiteral(" · ") + l10n.text(kFooterLog));
    refresh();
}

// Brings the whole view in line with the state. It can run at any moment, also while the user is
// typing, so it must not disturb the task field without need.
void AgentChatView::refresh() {
    warning_->setVisible(!chat_->isConfigured());
    // Writes only when the texts differ, for instance after the state has cleared the task:
    // setPlainText resets the cursor and the undo history, which would make typing impossible if
    // done on each change.
    if (task_->toPlainText() != chat_->task()) {
        // Without the blocker, textChanged would hand the text back to the state, which could
        // signal a change and start another refresh inside this one.
        const QSignalBlocker blocker(task_);
        task_->setPlainText(chat_->task());
    }
    send_->setEnabled(!chat_->busy());
    rebuildRoles();
    rebuildSkills();
    rebuildConversation();
}

// Refills the menu with its signals blocked and then restores the selection, because clear() loses
// it. If no role matches the state's current one, the index stays -1 and the menu shows no choice.
void AgentChatView::rebuildRoles() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const QSignalBlocker blocker(roleMenu_);
    roleMenu_->clear();
    int current = -1;
    for (const AgentRole& role : chat_->roles()) {
        // The count before adding equals the index the new item will get: when the third role is
        // reached the count is 2, and the item lands at index 2.
        if (role.id == chat_->role()) current = roleMenu_->count();
        // The id is stored as item data, which the activated handler reads back; the visible label
        // depends on the language and cannot identify the role.
        roleMenu_->addItem(AgentChatState::roleLabel(role).in(l10n), role.id);
    }
    roleMenu_->setCurrentIndex(current);
}

// Fills two rows from the state: the chosen skills, and the strip of candidates. Chips in both
// rows call the same toggle, and this method does not count them, so a limit on the choice has to
// be applied by the state object.
void AgentChatView::rebuildSkills() {
    clearLayout(chosenLayout_);
    for (const SkillSummary& skill : chat_->contextSkills()) {
        QPushButton* chip = agentChip(QStringLiteral("chatChosenChip"), skill.name, true, QColor(), chosen_);
        chip->setIcon(icon(QStringLiteral("close"), theme::kAccent, 14));
        // Reversing the direction puts the close icon to the right of the name, as buttons
        // normally draw it on the left.
        chip->setLayoutDirection(Qt::RightToLeft);
        // The skill is captured by value, since the loop variable is only a reference into a list
        // that may change before the click.
        connect(chip, &QPushButton::clicked, chat_, [this, skill] { chat_->_toggleSkill(skill); });
        chosenLayout_->addWidget(chip);
    }
    chosenLayout_->addStretch(1);
    // Hides the row when it has no chips, so the panel shows no blank gap.
    chosen_->setVisible(!chat_->contextSkills().isEmpty());

    clearLayout(stripLayout_);
    QWidget* strip = stripLayout_->parentWidget();
    for (const SkillSummary& skill : chat_->candidates()) {
        QPushButton* chip = agentChip(QStringLiteral("chatSkillChip"), skill.name, chat_->isChosen(skill.id),
                                      QColor(), strip);
        // The chips share one object name, so this property is what tells them apart.
        chip->setProperty("skillId", skill.id);
        connect(chip, &QPushButton::clicked, chat_, [this, skill] { chat_->_toggleSkill(skill); });
        stripLayout_->addWidget(chip);
    }
    stripLayout_->addStretch(1);
}

// Rebuilds the list from nothing: a placeholder for an untouched chat, otherwise the bubbles in
// entry order with the progress row after them.
void AgentChatView::rebuildConversation() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    clearLayout(listLayout_);
    QWidget* content = list_->widget();
    // While busy the placeholder is skipped even without entries, because the progress row below
    // has to appear.
    if (chat_->entries().isEmpty() && !chat_->busy()) {
        listLayout_->addStretch(1);
        auto* glyph = new QLabel(content);
        glyph->setPixmap(iconPixmap(QStringLiteral("forum"), theme::kFaintText, 48, devicePixelRatioF()));
        glyph->setAlignment(Qt::AlignCenter);
        listLayout_->addWidget(glyph);
        QLabel* empty =
            agentLabel(QStringLiteral("chatEmpty"), 14, QFont::Normal, theme::kSecondaryText, false, content);
        empty->setAlignment(Qt::AlignCenter);
        empty->setText(l10n.text(kEmpty));
        listLayout_->addWidget(empty);
        // Spare height is split 1 to 2 above and below the placeholder, which puts it somewhat
        // over the middle: of 300 spare pixels, 100 go above and 200 below.
        listLayout_->addStretch(2);
        return;
    }
    for (const ChatEntry& entry : chat_->entries()) {
        const bool user = entry.kind == ChatEntry::Kind::user;
        const bool error = entry.kind == ChatEntry::Kind::error;
        QLabel* bubble = agentLabel(QStringLiteral("chatBubble"), 13, QFont::Normal,
                                    error ? theme::kError : theme::kText, true, content);
        bubble->setProperty("kind", QString::fromLatin1(kindName(entry.kind)));
        bubble->setText(entry.text.in(l10n));
        bubble->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        bubble->setMaximumWidth(kBubbleWidth);
        // A wrapping label shrinks to its narrowest; keep the text's own width up to the limit.
        int natural = 0;
        // The lines are measured one by one, because horizontalAdvance would take the whole text
        // as a single line and give a width far too large.
        for (const QString& line : bubble->text().split(QLatin1Char('\n')))
            natural = qMax(natural, bubble->fontMetrics().horizontalAdvance(line));
        // The 28 stands for the left and right margins of 14 set below, and 4 is spare room;
        // change them together. A widest line of 200 gives 232, while 900 is held at 720 and
        // wraps.
        bubble->setMinimumWidth(qMin(kBubbleWidth, natural + 28 + 4));
        bubble->setContentsMargins(14, 10, 14, 10);
        const QColor fill = user ? theme::withAlpha(theme::kAccent, 0.14)
                                 : (error ? theme::withAlpha(theme::kError, 0.10) : theme::kPanel);
        const QColor border = user ? theme::withAlpha(theme::kAccent, 0.5)
                                   : (error ? theme::withAlpha(theme::kError, 0.5) : theme::kDivider);
        bubble->setStyleSheet(
            QStringLiteral("QLabel { background-color: %1; border: 1px solid %2; border-radius: 12px; }")
                .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout;
        // The stretch goes on the left for the user's bubbles, which pushes them to the right
        // edge, and on the right for agent and error bubbles.
        if (user) row->addStretch(1);
        row->addWidget(bubble);
        if (!user) row->addStretch(1);
        listLayout_->addLayout(row);
    }
    if (chat_->busy()) {
        auto* row = new QHBoxLayout;
        auto* ring = new ProgressRing(14, content);
        ring->setRunning(true);
        row->addWidget(ring);
        QLabel* working = agentLabel(QStringLiteral("chatWorking"), 12, QFont::Normal, theme::kSecondaryText,
                                     false, content);
        working->setText(l10n.text(kWorking));
        row->addWidget(working);
        row->addStretch(1);
        listLayout_->addLayout(row);
    }
    // Keeps a short conversation at the top; without it the rows would spread over the free
    // height.
    listLayout_->addStretch(1);
}

}  // namespace vx::app
