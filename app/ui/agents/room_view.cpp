/*
 * Shows the room in which an idea leads to convened experts, questions and a generated design,
 * drawn from a RoomState. The upper part, with the idea field, mode chips and main buttons, is
 * built once; everything below it sits in dynamic_ and is thrown away and rebuilt by refresh()
 * when the state or the AI controller signals a change. Clicks call into the state, whose changed
 * signal leads back to refresh(). A state lasts for one showing: hiding the view deletes it and
 * the next show creates another, so room_ can be null and code reached from outside checks it
 * first.
 */
#include "ui/agents/room_view.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>

#include "common/json_reader.h"
#include "l10n/app_localizations.h"
#include "l10n/common_texts.h"
#include "services/ai/ai_controller.h"
#include "state/app_state.h"
#include "state/room_state.h"
#include "ui/agents/agent_widgets.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"

namespace vx::app {
namespace {

// Each pair holds the English text first and the Spanish second; the choice is made when a label
// is filled, so nothing here depends on the current language.
constexpr Text kRoomViewTitle{"Engineering room", "Sala de ingeniería"};
constexpr Text kRoomViewIntro{
    "Describe your idea: Vermilux convenes specialists backed by real skills and generates the Blueprint.",
    "Describa su idea: Vermilux convoca especialistas sostenidos por skills reales y genera el Blueprint."};
constexpr Text kReview{"Submit for review", "Someter a revisión"};
constexpr Text kYourIdea{"Your idea", "Su idea"};
constexpr Text kIdeaHint{"E.g. an app to manage a bakery's orders with delivery…",
                         "Ej.: una app para gestionar pedidos de una panadería con reparto…"};
constexpr Text kMode{"Mode", "Modo"};
constexpr Text kAutomatic{"Automatic", "Automático"};
constexpr Text kGranular{"Granular", "Granular"};
constexpr Text kConvene{"Convene specialists", "Convocar especialistas"};
constexpr Text kSteps{"Steps", "Pasos"};
// The position is the step: stepsCard() reads this array with the same index as its active and
// done arrays, so an added or moved step has to change in all three, along with the loop bound of
// 5.
constexpr Text kStepLabels[] = {
    {"Convene specialists", "Convocar especialistas"}, {"Define requirements", "Definir requisitos"},
    {"Generate Blueprint", "Generar Blueprint"},       {"Validate structure", "Validar estructura"},
    {"Open in the editor", "Abrir en el editor"},
};
constexpr Text kNotesHeading{"The generated Blueprint failed validation:",
                             "El Blueprint generado no pasó la validación:"};
constexpr Text kResolutionsHeading{"The expert proposes resolving its pending items",
                                   "El experto propone resolver sus pendientes"};
constexpr Text kApplyAll{"Apply all", "Aplicar todas"};
constexpr Text kResolutionsNote{
    "Applying moves each decision from pending to resolved in the brief with answer, reason and risk "
    "recorded. "
    "You can revert it by editing the brief.",
    "Al aplicar, la decisión pasa de pendiente a resuelta en el brief con la respuesta, la razón y el riesgo "
    "marcados. Puede revertirlo editando el brief."};
constexpr Text kQuestionsTitle{"Questions for your idea", "Preguntas para su idea"};
constexpr Text kQuestionsHint{"Pick an option per question; the recommended one is preselected.",
                              "Elija una opción por pregunta; la recomendada viene preseleccionada."};
constexpr Text kRecommended{"Recommended", "Recomendado"};
constexpr Text kExpertsTitle{"Convened experts", "Expertos convocados"};
constexpr Text kExpertsHint{
    "Each expert is a persona backed by real skills from the catalog. They are not separate AI models.",
    "Cada experto es una persona sostenida por skills reales del catálogo. No son modelos de IA separados."};
constexpr Text kGenerateAll{"Generate full design (blueprint + mockups)",
                            "Generar diseño completo (blueprint + mockups)"};
constexpr Text kReviewTitle{"Specialist review", "Revisión de especialistas"};

// The index comes straight from RoomState::_specialtyColor(), so that function has to stay within
// 0 to 7 and the two must change together.
const QColor kSpecialtyColours[8] = {
    QColor(0x2D, 0xD4, 0xBF), QColor(0xA7, 0x8B, 0xFA), QColor(0x3E, 0x7C, 0xA6), QColor(0x4A, 0xDE, 0x80),
    QColor(0xF5, 0xB8, 0x4C), QColor(0x60, 0xA5, 0xFA), QColor(0xF4, 0x72, 0xB6), QColor(0xFB, 0x92, 0x3C)};

// The match is exact and case-sensitive. Any other value, including the empty string jsonText()
// returns for a missing severity, gets the last colour.
QColor severityColour(const QString& severity) {
    if (severity == QLatin1String("error")) return QColor(0xEF, 0x53, 0x50);
    if (severity == QLatin1String("warning")) return QColor(0xF5, 0xB8, 0x4C);
    return QColor(0x3E, 0x7C, 0xA6);
}

// A missing key and a value that is not a string both give an empty string. The type is checked
// before the conversion, so a null or a number in the AI's data does not reach get().
QString jsonText(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? toQString(found->get<std::string>()) : QString();
}

bool isIn(const QString& phase, std::initializer_list<const char*> phases) {
    for (const char* name : phases)
        if (phase == QLatin1String(name)) return true;
    return false;
}

// The top and bottom margins are 2px smaller than the sides: the default of 16 gives 14 above and
// below.
QVBoxLayout* column(QWidget* widget, int margin = 16, int spacing = 8) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin - 2, margin, margin - 2);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

RoomView::RoomView(AppState* state, QWidget* parent)
    : QWidget(parent), app_(state), scroll_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("roomView"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = scroll_;
    scroll->setObjectName(QStringLiteral("roomScroll"));
    // Lets the page follow the width of the viewport, so that the wrapping labels break their
    // lines again when the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(14);

    auto* header = new QHBoxLayout;
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    title_ = agentLabel(QStringLiteral("roomTitle"), 22, QFont::Bold, theme::kText, false, page);
    intro_ = agentLabel(QStringLiteral("roomIntro"), 13, QFont::Normal, theme::kSecondaryText, true, page);
    heading->addWidget(title_);
    heading->addWidget(intro_);
    header->addLayout(heading, 1);
    review_ = agentButton(QStringLiteral("roomReview"), AgentButton::outlined, page);
    review_->setIcon(icon(QStringLiteral("rate_review"), theme::kAccent, 18));
    header->addWidget(review_, 0, Qt::AlignTop);
    root->addLayout(header);

    QFrame* ideaCard = agentPanel(QStringLiteral("roomIdeaCard"), page);
    QVBoxLayout* ideaLayout = column(ideaCard);
    ideaLabel_ =
        agentLabel(QStringLiteral("roomIdeaLabel"), 14, QFont::DemiBold, theme::kText, false, ideaCard);
    ideaLayout->addWidget(ideaLabel_);
    idea_ = new QPlainTextEdit(ideaCard);
    idea_->setObjectName(QStringLiteral("roomIdea"));
    idea_->setFont(uiFont(13));
    // Measured after setFont(), since the limits count lines of that font: with a line spacing of
    // 18 the field ranges from 88 to 160 pixels and scrolls beyond that.
    const int line = idea_->fontMetrics().lineSpacing();
    idea_->setMinimumHeight(4 * line + 16);
    idea_->setMaximumHeight(8 * line + 16);
    ideaLayout->addWidget(idea_);
    auto* modeRow = new QHBoxLayout;
    modeLabel_ = agentLabel(QStringLiteral("roomModeLabel"), 12, QFont::Medium, theme::kSecondaryText, false,
                            ideaCard);
    // Text and highlight are left blank here; retranslate() fills in the text and refresh() sets
    // the highlight from the state.
    automatic_ = agentChip(QStringLiteral("roomAutomatic"), QString(), false, QColor(), ideaCard);
    granular_ = agentChip(QStringLiteral("roomGranular"), QString(), false, QColor(), ideaCard);
    convene_ = agentButton(QStringLiteral("roomConvene"), AgentButton::filled, ideaCard);
    convene_->setIcon(icon(QStringLiteral("groups"), theme::kOnAccent, 18));
    modeRow->addWidget(modeLabel_);
    modeRow->addWidget(automatic_);
    modeRow->addWidget(granular_);
    modeRow->addStretch(1);
    modeRow->addWidget(convene_);
    ideaLayout->addLayout(modeRow);
    root->addWidget(ideaCard);

    // refresh() empties this layout and no other. The stretch below it belongs to root, so it
    // survives each rebuild and keeps the cards at the top of a tall window.
    dynamic_ = new QVBoxLayout;
    dynamic_->setSpacing(14);
    root->addLayout(dynamic_);
    root->addStretch(1);

    // The controls act on the state of the current showing.
    connect(idea_, &QPlainTextEdit::textChanged, this, [this] {
        // The handlers are connected once and look up room_ when they run, so they serve each new
        // state without being reconnected. Writing the idea directly emits no signal, so typing
        // does not rebuild the cards.
        if (room_) room_->idea = idea_->toPlainText();
    });
    connect(automatic_, &QPushButton::clicked, this, [this] {
        if (room_) room_->setAutomatic(true);
    });
    connect(granular_, &QPushButton::clicked, this, [this] {
        if (room_) room_->setAutomatic(false);
    });
    connect(convene_, &QPushButton::clicked, this, [this] {
        if (room_) room_->_analyze();
    });
    connect(review_, &QPushButton::clicked, this, [this] {
        if (room_) room_->_review();
    });
    // The warning next to the generate button depends on isConfigured(), so a change in the AI
    // controller has to redraw the page even when the room itself did not change. The signal may
    // also arrive while the view is hidden and has no room.
    if (AiController* ai = app_->ai()) connect(ai, &AiController::changed, this, &RoomView::refresh);
    // These come last because startState() clears the idea field and refreshes, which touches the
    // buttons, chips and dynamic_. retranslate() then fills the fixed labels and refreshes once
    // more.
    startState();
    retranslate();
}

// Expects room_ to be null, as it is in the constructor and after a hide; called over a living
// room, it would leave the old one connected and owned by the view. room_ is set before the idea
// field is cleared, so the text change that follows lands in the new state.
void RoomView::startState() {
    room_ = new RoomState(app_, this);
    // The callbacks below may run after the view is destroyed. The QPointer turns null then, where
    // a captured this would dangle.
    QPointer<RoomView> self(this);
    AppState* state = app_;
    // With the view gone, the guard runs without a parent widget. The plain AppState pointer means
    // that the app state has to outlive this callback.
    room_->guardEdits = [self, state] { return guardUnsavedEdits(self ? self.data() : nullptr, *state); };
    // The window's snack bar: a notice given as the room gives way to the
    // editor still reaches the user, also once the workspace has dropped this
    // screen for another project's.
    room_->windowNotice = [self, window = window_](const LocalizedText& text) {
        // The living view's own window comes first; otherwise the one last stored by showEvent()
        // is used. The handle is read only now, because the first room is created in the
        // constructor, before any window has been stored. If neither exists, the notice is
        // dropped.
        QWidget* target = self ? self->window() : window->data();
        if (target) showSnackBar(target, text.in(AppLocalizations::of(target)));
    };
    // Both connections have the view as receiver, which lets hideEvent() cut them with a single
    // disconnect(this).
    connect(room_, &RoomState::changed, this, &RoomView::refresh);
    connect(room_, &RoomState::notice, this,
            [this](const LocalizedText& text) { showSnackBar(this, text.in(AppLocalizations::of(this))); });
    // The fresh state's idea is empty, and so is the field.
    idea_->clear();
    scroll_->verticalScrollBar()->setValue(0);
    // Whatever the state signalled while it was being built came before the connections above, so
    // the first drawing is asked for here.
    refresh();
}

void RoomView::showEvent(QShowEvent* event) {
    *window_ = window();
    // The first show finds the room made by the constructor, and restoring a minimised window
    // finds the one that was kept. Only a show that follows a real hide starts afresh, with an
    // empty idea.
    if (!room_) startState();
    QWidget::showEvent(event);
}

// A spontaneous hide comes from the window system, for example when the window is minimised, and
// leaves the room and its work alone. Any other hide means the user moved to another screen, and
// it discards the idea, the experts and the answers along with the state.
void RoomView::hideEvent(QHideEvent* event) {
    if (!event->spontaneous() && room_) {
        // Deleted at once: a step's later updates see the room gone.
        RoomState* old = std::exchange(room_, nullptr);
        // room_ is already null and the signals are cut before the delete, so nothing emitted
        // during destruction can reach refresh() with a half-destroyed state. Cards still lying in
        // dynamic_ lose their click connections together with the old room and are replaced when
        // startState() refreshes.
        old->disconnect(this);
        delete old;
    }
    QWidget::hideEvent(event);
}

void RoomView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Ends in refresh() because the cards carry translated text as well. Status, errors and notes are
// stored as localizable texts and resolved while drawing, so messages already on screen change
// language too. Without a room only the fixed labels change.
void RoomView::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.text(kRoomViewTitle));
    intro_->setText(l10n.text(kRoomViewIntro));
    review_->setText(l10n.text(kReview));
    ideaLabel_->setText(l10n.text(kYourIdea));
    idea_->setPlaceholderText(l10n.text(kIdeaHint));
    modeLabel_->setText(l10n.text(kMode));
    automatic_->setText(l10n.text(kAutomatic));
    granular_->setText(l10n.text(kGranular));
    convene_->setText(l10n.text(kConvene));
    refresh();
}

// Rebuilds instead of updating in place: the cards keep nothing of their own, and choices such as
// answers and selected experts live in the state. Anything a card must remember has to be stored
// there too, or the next signal wipes it.
void RoomView::refresh() {
    if (!room_) return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Both buttons start a step, so they are blocked while one is running. The mode chips and the
    // idea field stay usable.
    review_->setEnabled(!room_->busy);
    convene_->setEnabled(!room_->busy);
    styleAgentChip(automatic_, room_->automatic);
    styleAgentChip(granular_, !room_->automatic);

    clearLayout(dynamic_);
    // Climbs from the idea field to its card and from there to the page. Wrapping the field in
    // another widget would make this return the card, and the new widgets would get the wrong
    // parent.
    QWidget* page = idea_->parentWidget()->parentWidget();
    if (room_->phase != QLatin1String("idle")) dynamic_->addWidget(stepsCard(page));
    if (room_->status) {
        auto* row = new QWidget(page);
        row->setObjectName(QStringLiteral("roomStatus"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 0, 4, 0);
        auto* ring = new ProgressRing(16, row);
        // A status can outlast the work it describes; the ring then stands still as a full circle.
        ring->setRunning(room_->busy);
        layout->addWidget(ring);
        QLabel* text =
            agentLabel(QStringLiteral("roomStatusText"), 13, QFont::Normal, theme::kText, true, row);
        text->setText(room_->status->in(l10n));
        layout->addWidget(text, 1);
        dynamic_->addWidget(row);
    }
    // Kept apart from the error box and drawn in muted colours. The same field also stops
    // stepsCard() from marking the first two steps as done.
    if (room_->analysisFailure) {
        auto* row = new QWidget(page);
        row->setObjectName(QStringLiteral("roomAnalysisFailureRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 0, 4, 0);
        auto* mark = new QLabel(row);
        // The pixmap is rendered for the screen's scale factor, so that it stays sharp on
        // high-density displays.
        mark->setPixmap(iconPixmap(QStringLiteral("info"), theme::kSecondaryText, 16, devicePixelRatioF()));
        layout->addWidget(mark, 0, Qt::AlignTop);
        QLabel* text = agentLabel(QStringLiteral("roomAnalysisFailure"), 12, QFont::Normal,
                                  theme::kSecondaryText, true, row);
        text->setText(room_->analysisFailure->in(l10n));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(text, 1);
        dynamic_->addWidget(row);
    }
    if (room_->error) {
        QFrame* box = agentPanel(QStringLiteral("roomErrorBox"), page, theme::kError);
        QVBoxLayout* layout = column(box, 14);
        QLabel* text = agentLabel(QStringLiteral("roomError"), 13, QFont::Normal, theme::kError, true, box);
        text->setText(room_->error->in(l10n));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(text);
        dynamic_->addWidget(box);
    }
    if (!room_->notes.isEmpty()) {
        QFrame* box = agentPanel(QStringLiteral("roomNotes"), page, theme::kAmber);
        QVBoxLayout* layout = column(box, 14, 4);
        layout->addWidget(
            agentLabel(QStringLiteral("roomNotesHeading"), 13, QFont::DemiBold, theme::kAmber, true, box));
        // Relies on the heading being the first item in the layout, added just above. Anything
        // inserted before it would receive this text, and the cast would be wrong if it were not a
        // label.
        static_cast<QLabel*>(layout->itemAt(0)->widget())->setText(l10n.text(kNotesHeading));
        // Shows at most six notes, in the state's order: out of nine, the last three are not
        // displayed.
        for (int i = 0; i < room_->notes.size() && i < 6; ++i) {
            QLabel* note = agentLabel(QStringLiteral("roomNote"), 12, QFont::Normal, theme::kText, true, box);
            note->setText(QStringLiteral("· ") + room_->notes[i].in(l10n));
            layout->addWidget(note);
        }
        dynamic_->addWidget(box);
    }
    if (!room_->resolutions.isEmpty()) dynamic_->addWidget(resolutionsBox(page));
    // Questions wait for a team: without experts they stay hidden, even if the state already holds
    // some.
    if (!room_->questions.isEmpty() && !room_->experts.isEmpty()) dynamic_->addWidget(questionsCard(page));
    if (!room_->experts.isEmpty()) dynamic_->addWidget(expertsSection(page));
    if (!room_->findings.isEmpty()) dynamic_->addWidget(reviewSection(page));
}

// Derives the look of all five steps from the phase, the analysis failure and the experts; no
// progress is stored per step. Only the first and third steps have a phase in which they run. The
// second is done together with the first, and the last two together with the third.
QWidget* RoomView::stepsCard(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QFrame* card = agentPanel(QStringLiteral("roomSteps"), parent);
    QVBoxLayout* layout = column(card, 16, 6);
    QLabel* heading =
        agentLabel(QStringLiteral("roomStepsHeading"), 11, QFont::Bold, theme::kSecondaryText, false, card);
    heading->setText(l10n.text(kSteps).toUpper());
    layout->addWidget(heading);
    const QString& phase = room_->phase;
    const bool active[5] = {phase == QLatin1String("analyzing"), false, phase == QLatin1String("generating"),
                            false, false};
    const bool afterAnalysis = isIn(phase, {"experts", "generating", "generated"});
    const bool generated = phase == QLatin1String("generated");
    // Defaults that stand because the AI failed are not a team it convened,
    // and nobody is no team at all.
    const bool convened = afterAnalysis && !room_->analysisFailure && !room_->experts.isEmpty();
    // For example, "generating" with two experts and no failure shows steps 1 and 2 done, 3
    // active, 4 and 5 still to do. With an analysis failure, steps 1 and 2 stay open while 3 runs,
    // and they stay open after "generated" as well.
    const bool done[5] = {convened, convened, generated, generated, generated};
    for (int i = 0; i < 5; ++i) {
        auto* row = new QWidget(card);
        row->setObjectName(QStringLiteral("roomStep"));
        row->setProperty("state", active[i] ? QStringLiteral("active")
                                            : (done[i] ? QStringLiteral("done") : QStringLiteral("todo")));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        if (active[i]) {
            auto* ring = new ProgressRing(16, row);
            ring->setRunning(true);
            line->addWidget(ring);
        } else {
            auto* marker = new QLabel(row);
            marker->setPixmap(iconPixmap(
                done[i] ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                done[i] ? theme::kAccent : theme::kFaintText, 16, devicePixelRatioF()));
            line->addWidget(marker);
        }
        QLabel* text = agentLabel(QStringLiteral("roomStepText"), 13, QFont::Normal,
                                  done[i] || active[i] ? theme::kText : theme::kSecondaryText, false, row);
        text->setText(QString::number(i + 1) + QStringLiteral(". ") + l10n.text(kStepLabels[i]));
        line->addWidget(text, 1);
        layout->addWidget(row);
    }
    return card;
}

QWidget* RoomView::resolutionsBox(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QFrame* box = agentPanel(QStringLiteral("roomResolutions"), parent, theme::kAccent);
    QVBoxLayout* layout = column(box, 14, 4);
    auto* top = new QHBoxLayout;
    QLabel* heading =
        agentLabel(QStringLiteral("roomResolutionsHeading"), 13, QFont::DemiBold, theme::kAccent, true, box);
    heading->setText(l10n.text(kResolutionsHeading));
    top->addWidget(heading, 1);
    QPushButton* apply = agentButton(QStringLiteral("roomApplyAll"), AgentButton::filled, box);
    apply->setText(l10n.text(kApplyAll));
    // The room is the receiver, so this connection ends with the room even if the button is still
    // in the layout.
    connect(apply, &QPushButton::clicked, room_, &RoomState::_aplicarResoluciones);
    top->addWidget(apply);
    layout->addLayout(top);
    for (const Json& resolution : room_->resolutions) {
        // Read through jsonText() first, since the value may not be text. Below, contains() has to
        // come before the [] access, because a const object cannot be asked for a missing key that
        // way. A missing or null risk shows as a dash: "· riesgo: —".
        const QString risk = jsonText(resolution, "riesgo");
        // The labels use plain text, which keeps leading spaces; the growing indent shows that
        // answer and reason belong to the question above them.
        const QString lines[3] = {
            QStringLiteral("· ") + jsonText(resolution, "pregunta"),
            QStringLiteral("  → ") + jsonText(resolution, "respuesta"),
            QStringLiteral("    ") + jsonText(resolution, "razon") + QStringLiteral(" · riesgo: ") +
                (resolution.contains("riesgo") && !resolution["riesgo"].is_null() ? risk
                                                                                  : QStringLiteral("—")),
        };
        for (const QString& text : lines) {
            QLabel* label =
                agentLabel(QStringLiteral("roomResolution"), 12, QFont::Normal, theme::kText, true, box);
            label->setText(text);
            layout->addWidget(label);
        }
    }
    QLabel* note = agentLabel(QStringLiteral("roomResolutionsNote"), 11, QFont::Normal, theme::kSecondaryText,
                              true, box);
    note->setText(l10n.text(kResolutionsNote));
    layout->addWidget(note);
    return box;
}

QWidget* RoomView::questionsCard(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QFrame* card = agentPanel(QStringLiteral("roomQuestions"), parent);
    QVBoxLayout* layout = column(card);
    QLabel* title =
        agentLabel(QStringLiteral("roomQuestionsTitle"), 15, QFont::DemiBold, theme::kText, false, card);
    title->setText(l10n.text(kQuestionsTitle));
    layout->addWidget(title);
    QLabel* hint =
        agentLabel(QStringLiteral("roomQuestionsHint"), 12, QFont::Normal, theme::kSecondaryText, true, card);
    hint->setText(l10n.text(kQuestionsHint));
    layout->addWidget(hint);
    for (int q = 0; q < room_->questions.size(); ++q) {
        const RoomQuestion& question = room_->questions[q];
        QLabel* text =
            agentLabel(QStringLiteral("roomQuestion"), 13, QFont::Medium, theme::kText, true, card);
        text->setText(question.question);
        layout->addWidget(text);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        // A question without a stored answer shows its first option as chosen. The recommended
        // flag only adds a suffix to the label, so a recommendation further down appears
        // preselected only if the state has already put its index in answers.
        const int chosen = room_->answers.value(q, 0);
        for (int o = 0; o < question.options.size(); ++o) {
            const RoomOption& option = question.options[o];
            QString label = option.label;
            if (option.recommended)
                label += QStringLiteral(" (") + l10n.text(kRecommended) + QStringLiteral(")");
            QPushButton* chip = agentChip(QStringLiteral("roomOption"), label, o == chosen, QColor(), card);
            if (o == chosen) chip->setIcon(icon(QStringLiteral("check"), theme::kAccent, 14));
            chip->setProperty("question", q);
            chip->setProperty("option", o);
            // The indices are copied into the handler because the loop variables are gone by the
            // time of a click. They are positions in the room's current lists, so the chips are
            // only valid until those lists change and the view is rebuilt.
            connect(chip, &QPushButton::clicked, room_, [this, q, o] { room_->answer(q, o); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        layout->addLayout(chips);
    }
    return card;
}

QWidget* RoomView::expertsSection(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("roomExperts"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* title =
        agentLabel(QStringLiteral("roomExpertsTitle"), 15, QFont::DemiBold, theme::kText, false, section);
    title->setText(l10n.text(kExpertsTitle));
    layout->addWidget(title);
    QLabel* hint = agentLabel(QStringLiteral("roomExpertsHint"), 12, QFont::Normal, theme::kSecondaryText,
                              true, section);
    hint->setText(l10n.text(kExpertsHint));
    layout->addWidget(hint);
    for (int i = 0; i < room_->experts.size(); ++i) {
        const RoomExpert& expert = room_->experts[i];
        // The selection holds positions in the experts list, not the experts themselves, so
        // reordering that list would move the ticks to other people.
        const bool selected = room_->selected.contains(i);
        const QColor tint = kSpecialtyColours[RoomState::_specialtyColor(expert.specialty)];
        // The whole card is a button, so a click anywhere on it toggles the expert. The labels
        // inside ignore mouse presses and let them through to the card; making one selectable, as
        // in the findings, would swallow the click there.
        auto* card = new QPushButton(section);
        card->setObjectName(QStringLiteral("roomExpert"));
        card->setProperty("index", i);
        card->setProperty("selected", selected);
        card->setCursor(Qt::PointingHandCursor);
        // The name in the selector keeps this border off other buttons. The tint marks a selected
        // card; the others get the divider colour.
        card->setStyleSheet(
            QStringLiteral("QPushButton#roomExpert { background-color: %1; border: 1px solid %2;"
                           " border-radius: 12px; text-align: left; }")
                .arg(theme::css(theme::kPanel), theme::css(selected ? tint : theme::kDivider)));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 14, 12);
        QLabel* badge = agentLabel(QStringLiteral("roomExpertBadge"), 16, QFont::Bold, tint, false, card);
        // A fixed 36 by 36 pixels with a radius of 18 makes the badge a circle; changing one
        // number means changing the other.
        badge->setFixedSize(36, 36);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(
            QStringLiteral("QLabel { color: %2; background-color: %1; border-radius: 18px; }")
                .arg(theme::withAlpha(tint, 0.18).name(QColor::HexArgb), theme::css(tint)));
        // "backend" gives "B"; an empty role name gives a question mark instead of a blank circle.
        badge->setText(expert.roleName.isEmpty() ? QStringLiteral("?") : expert.roleName.left(1).toUpper());
        row->addWidget(badge, 0, Qt::AlignTop);
        auto* body = new QVBoxLayout;
        body->setSpacing(3);
        QLabel* name =
            agentLabel(QStringLiteral("roomExpertName"), 14, QFont::DemiBold, theme::kText, false, card);
        name->setText(expert.roleName);
        body->addWidget(name);
        QLabel* specialty =
            agentLabel(QStringLiteral("roomExpertSpecialty"), 12, QFont::Medium, tint, false, card);
        specialty->setText(expert.specialty);
        // The card's style sheet reaches its labels: the colour goes in a sheet too.
        specialty->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(theme::css(tint)));
        body->addWidget(specialty);
        QLabel* mission = agentLabel(QStringLiteral("roomExpertMission"), 12, QFont::Normal,
                                     theme::kSecondaryText, true, card);
        mission->setText(RoomState::_trim(expert.mission, 150));
        // Caps the mission at three lines on narrow windows, where even the trimmed text may wrap
        // further: a line spacing of 16 gives 50 pixels.
        mission->setMaximumHeight(3 * mission->fontMetrics().lineSpacing() + 2);
        body->addWidget(mission);
        auto* skills = new QHBoxLayout;
        skills->setSpacing(4);
        for (const QString& skill : expert.skillNames) {
            QLabel* chip =
                agentLabel(QStringLiteral("roomExpertSkill"), 11, QFont::Normal, theme::kText, false, card);
            chip->setText(skill);
            chip->setStyleSheet(
                QStringLiteral("QLabel { background-color: %1; border-radius: 9px; padding: 2px 8px; }")
                    .arg(theme::css(theme::kRaised)));
            skills->addWidget(chip);
        }
        skills->addStretch(1);
        body->addLayout(skills);
        row->addLayout(body, 1);
        auto* check = new QLabel(card);
        check->setPixmap(
            iconPixmap(selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                       selected ? tint : theme::kFaintText, 20, devicePixelRatioF()));
        row->addWidget(check, 0, Qt::AlignTop);
        // A push button takes its size from its own text and icon, not from a layout placed inside
        // it. Without this minimum the card could collapse to the height of an empty button and
        // cut off its content. It has to follow the filling of the row, or the hint would be too
        // small.
        card->setMinimumHeight(row->sizeHint().height());
        connect(card, &QPushButton::clicked, room_, [this, i] { room_->toggleExpert(i); });
        layout->addWidget(card);
    }
    auto* actions = new QHBoxLayout;
    QPushButton* generate = agentButton(QStringLiteral("roomGenerate"), AgentButton::filled, section);
    generate->setIcon(icon(QStringLiteral("auto_awesome"), theme::kOnAccent, 18));
    generate->setText(l10n.text(kGenerateAll));
    generate->setEnabled(!room_->busy);
    connect(generate, &QPushButton::clicked, room_, &RoomState::_generateAll);
    actions->addWidget(generate);
    // Without a configured provider the warning takes the place of the stretch. The button itself
    // is enabled by the busy flag alone.
    if (!room_->isConfigured()) {
        QLabel* warning = agentLabel(QStringLiteral("roomGenerateWarning"), 12, QFont::Medium, theme::kAmber,
                                     true, section);
        warning->setText(l10n.text(kConnectAiProvider));
        actions->addWidget(warning, 1);
    } else {
        actions->addStretch(1);
    }
    layout->addLayout(actions);
    return section;
}

// Findings are raw JSON objects, read key by key with jsonText(), so an incomplete one still gets
// a card with whatever text it has.
QWidget* RoomView::reviewSection(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("roomFindings"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* title =
        agentLabel(QStringLiteral("roomReviewTitle"), 15, QFont::DemiBold, theme::kText, false, section);
    title->setText(l10n.text(kReviewTitle));
    layout->addWidget(title);
    for (const Json& finding : room_->findings) {
        const QColor border = severityColour(jsonText(finding, "severity"));
        auto* card = new QFrame(section);
        card->setObjectName(QStringLiteral("roomFinding"));
        // Exposes the severity colour as upper-case text, "#EF5350" for an error, so it can be
        // read from the widget without parsing the style sheet.
        card->setProperty("border", border.name(QColor::HexRgb).toUpper());
        // The order inside the rule matters: border: none clears all four sides, and border-left
        // then brings one back. The name in the selector keeps the stripe off the labels, which
        // are frames too.
        card->setStyleSheet(
            QStringLiteral(
                "QFrame#roomFinding { background-color: %1; border: none; border-left: 4px solid %2;"
                " border-radius: 6px; }")
                .arg(theme::css(theme::kPanel), theme::css(border)));
        QVBoxLayout* body = column(card, 14, 4);
        QLabel* statement =
            agentLabel(QStringLiteral("roomFindingStatement"), 13, QFont::Normal, theme::kText, true, card);
        statement->setText(jsonText(finding, "statement"));
        statement->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->addWidget(statement);
        const QString recommendation = jsonText(finding, "recommendation");
        // The recommendation is optional; leaving the label out avoids a line with nothing but an
        // arrow.
        if (!recommendation.isEmpty()) {
            QLabel* next = agentLabel(QStringLiteral("roomFindingRecommendation"), 12, QFont::Normal,
                                      theme::kSecondaryText, true, card);
            next->setText(QStringLiteral("→ ") + recommendation);
            body->addWidget(next);
        }
        layout->addWidget(card);
    }
    return section;
}

}  // namespace vx::app
