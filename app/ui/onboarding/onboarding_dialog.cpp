/*
 * Builds the welcome tour, a card of five numbered steps whose buttons jump to parts of the app,
 * and lays it as a child widget over its host window. show() creates it, then openInWindow() sizes
 * it, records the old focus and pulls the focus in. While it is open, event() and
 * focusNextPrevChild() hold the keyboard inside and eventFilter() follows the host's size. Its
 * buttons go through _ir(), which marks the store, closes the tour and then runs the step's
 * action, while hideEvent() removes the filter and gives the focus back.
 */
#include "ui/onboarding/onboarding_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/onboarding_store.h"
#include "ui/common/dialogs.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/wizard/new_project_wizard.h"

namespace vx::app {
namespace {

constexpr Text kOnboardingDialogTitle{"Welcome to Vermilux Studio", "Bienvenido a Vermilux Studio"};
constexpr Text kOnboardingDialogIntro{
    "From an idea to a coherent megaprompt. Define, design and review with AI assistance; export the plan "
    "for "
    "another AI to implement. Vermilux does not build or execute the software.",
    "De una idea a un megaprompt coherente. Defina, diseñe y revise con ayuda de IA; exporte el plan para "
    "que otra "
    "IA lo implemente. Vermilux no produce ni ejecuta el software."};
constexpr Text kDismiss{"Do not show again", "No mostrar de nuevo"};
constexpr Text kStartDesigning{"Start designing", "Empezar a diseñar"};

// Holds only what a step shows. What its button does is kept apart, in the constructor's actions
// array, and is matched by position.
struct Step {
    Text text;
    Text button;
};

// The order is binding: index i gives the number i + 1 in the circle, the object names
// (onboardingStep1Text for the first) and the entry of actions that the button runs. Moving a step
// here means moving its action too.
constexpr std::array<Step, 5> kSteps{{
    {{"Define your project in seven guided steps. Consult AI at every stage while keeping control of your "
      "decisions.",
      "Defina su proyecto en siete pasos guiados. Puede consultar a la IA en cada etapa sin ceder el control "
      "de "
      "sus decisiones."},
     {"Start", "Empezar"}},
    {{"Browse the Studio: domain experts, verified skills, templates and licensed graphic resources.",
      "Explore el Estudio: expertos de dominio, skills verificadas, plantillas y recursos gráficos con "
      "licencia."},
     {"Studio", "Estudio"}},
    {{"Continue in Design: requirements, data, processes, diagrams and screens belong to the same project. "
      "AI "
      "proposes; you review and apply.",
      "Continúe en Diseño: requisitos, datos, procesos, diagramas y pantallas pertenecen al mismo proyecto. "
      "La IA "
      "propone; usted revisa y aplica."},
     {"Design", "Diseño"}},
    {{"Review inconsistencies and deliver the megaprompt together with the design package. Pending decisions "
      "remain explicit.",
      "Revise las inconsistencias y entregue el megaprompt junto con el paquete de diseño. Las decisiones "
      "pendientes quedan explícitas."},
     {"Megaprompt", "Megaprompt"}},
    {{"Connect your AI provider for contextual guidance and proposals. Without a connection, keep designing "
      "and "
      "reviewing with local rules.",
      "Conecte su proveedor de IA para recibir orientación contextual y propuestas. Sin conexión puede "
      "diseñar y "
      "revisar con las reglas locales."},
     {"Connect AI", "Conectar IA"}},
}};

constexpr int kMargin = 24;

// The step's number in a small accent-coloured circle.
class StepNumber : public QWidget {
public:
    StepNumber(int number, QWidget* parent) : QWidget(parent), number_(number) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kAccent);
        // Half a pixel comes off each side, which leaves a 25 by 25 circle in the 26 by 26 widget
        // and keeps the smoothed edge from being cut at the border.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(theme::kOnAccent);
        painter.setFont(uiFont(12, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
};

}  // namespace

OnboardingDialog::OnboardingDialog(QWidget* parent, AppState* state, OnboardingStore* store)
    : ScrimDialog(parent, QStringLiteral("onboardingDialog"), QStringLiteral("dialogCard")),
      state_(state),
      store_(store),
      title_(wrappedLabel(QStringLiteral("onboardingTitle"), 20, QFont::Bold, theme::kText)),
      intro_(wrappedLabel(QStringLiteral("onboardingIntro"), 14, QFont::Normal, theme::kSecondaryText)),
      scroll_(new QScrollArea),
      dismiss_(dialogButton(QString(), "text", QStringLiteral("onboardingDismiss"))),
      start_(dialogButton(QString(), "filled", QStringLiteral("onboardingStartDesigning"))) {
    // A child of its window, not a window: see the header.
    setWindowFlags(Qt::Widget);
    // The scroll area and the widget inside it would otherwise paint their own background over the
    // raised colour of the card.
    setStyleSheet(
        dialogStyleSheet(theme::kRaised) +
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The card is 580 wide when the host has at least 612, and otherwise 32 less than the host: a
    // host of 500 gives 468. The floor of 300 applies below that, so a host of 320 gives 300 and
    // not 288.
    const int width = parentWidget() ? qMin(kWidth, parentWidget()->width() - 32) : kWidth;
    card()->setFixedWidth(qMax(300, width));

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(kMargin, 22, kMargin, 18);
    column->setSpacing(14);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* rocket = new QLabel;
    rocket->setObjectName(QStringLiteral("onboardingIcon"));
    rocket->setPixmap(iconPixmap(QStringLiteral("rocket_launch"), theme::kAccent, 26, devicePixelRatioF()));
    heading->addWidget(rocket, 0, Qt::AlignVCenter);
    heading->addWidget(title_, 1);
    column->addLayout(heading);

    // The intro and the steps scroll together. The heading and the bottom buttons go straight into
    // the card's column and so stay in view.
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    rows->addWidget(intro_);

    // What each step's button does once the tour is closed.
    const std::array<std::function<void()>, kSteps.size()> actions{{
        [state, anchor = QPointer<QWidget>(parent)] {
            // This runs after the tour has closed, so the host is held by a QPointer; if it has
            // been destroyed by then, no wizard opens.
            if (anchor) NewProjectWizard::show(anchor, state);
        },
        [state] { state->setView(AppView::studio); },
        [state] { state->showDesign(QStringLiteral("requirements")); },
        [state] { state->showDesign(QStringLiteral("megaprompt")); },
        [state] { state->setView(AppView::ai); },
    }};
    for (int i = 0; i < int(kSteps.size()); ++i) {
        const QString key = QStringLiteral("onboardingStep%1").arg(i + 1);
        // A widget per row, so its wrapped text reports its height for a width.
        auto* line = new QWidget(body);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new StepNumber(i + 1, line), 0, Qt::AlignTop);
        QLabel* text = wrappedLabel(key + QStringLiteral("Text"), 14, QFont::Normal, theme::kText);
        row->addWidget(text, 1);
        QPushButton* button = dialogButton(QString(), "text", key + QStringLiteral("Button"));
        row->addWidget(button, 0, Qt::AlignVCenter);
        rows->addWidget(line);
        stepTexts_.append(text);
        stepButtons_.append(button);
        // A step without an entry in actions finds an empty function here and keeps its text, but
        // its button is disabled.
        if (const auto& action = actions[i]) {
            // The lambda keeps its own copy of the action, because the array ends with the
            // constructor and the clicks come later.
            connect(button, &QPushButton::clicked, this, [this, action] { _ir(action); });
        } else {
            button->setEnabled(false);
        }
    }
    scroll_->setObjectName(QStringLiteral("onboardingScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body takes the width of the viewport, so the texts wrap to it; with the horizontal bar
    // switched off, anything wider could not be reached.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(body);
    column->addWidget(scroll_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addStretch(1);
    bottom->addWidget(dismiss_);
    bottom->addWidget(start_);
    column->addLayout(bottom);
    // Both bottom buttons mark the tour as seen and close it without an action; they differ only
    // in look and caption.
    connect(dismiss_, &QPushButton::clicked, this, [this] { _ir(); });
    connect(start_, &QPushButton::clicked, this, [this] { _ir(); });
    retranslate();
}

// The tour deletes itself after closing, so a caller that keeps the returned pointer must not use
// it past that moment.
OnboardingDialog* OnboardingDialog::show(QWidget* parent, AppState* state, OnboardingStore* store) {
    auto* dialog = new OnboardingDialog(parent, state, store);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->openInWindow();
    return dialog;
}

void OnboardingDialog::openInWindow() {
    QWidget* host = parentWidget();
    card()->adjustSize();
    if (host) {
        // A child's geometry is measured from its parent's top left corner, so the host's own rect
        // covers it exactly.
        setGeometry(host->rect());
        host->installEventFilter(this);
    } else {
        // Without a window to be drawn in, it is a window of its own.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        // Leaves 48 pixels around the card on each side: a card of 580 by 500 gives a window of
        // 676 by 596.
        QRect area(QPoint(0, 0), card()->size() + QSize(96, 96));
        if (QScreen* screen = QGuiApplication::primaryScreen())
            area.moveCenter(screen->availableGeometry().center());
        setGeometry(area);
    }
    placeCard();
    // Has to be read before the focus moves into the tour below, or hideEvent() would try to give
    // it back to one of the tour's own controls.
    returnFocus_ = QApplication::focusWidget();
    QDialog::open();
    raise();
    // The first of its controls, as a window of its own would choose.
    if (!isAncestorOf(QApplication::focusWidget())) focusNextPrevChild(true);
}

bool OnboardingDialog::event(QEvent* event) {
    // Keys pressed in the tour are the tour's: none of them may trigger a
    // shortcut of the window beneath.
    if (event->type() == QEvent::ShortcutOverride && isVisible()) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of firing a shortcut, so keys keep working inside the tour.
        event->accept();
        return true;
    }
    return ScrimDialog::event(event);
}

// The tour is a child and not in a layout of the host, so nothing else would resize it with the
// host. The event itself is passed on.
bool OnboardingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return ScrimDialog::eventFilter(watched, event);
}

bool OnboardingDialog::focusNextPrevChild(bool next) {
    // Tab and Backtab go round the tour's own controls only; once it is closed,
    // the window beneath takes the focus as usual.
    if (!isVisible()) return ScrimDialog::focusNextPrevChild(next);
    QWidget* start = QApplication::focusWidget();
    // With the focus outside the tour, or nowhere, the search starts at the dialog itself, which
    // is how openInWindow() reaches the first control.
    if (!isAncestorOf(start)) start = this;
    QWidget* candidate = start;
    for (;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // The focus chain is a ring through the whole window, so coming back to the start means
        // that no other control qualifies. Returning true still reports the key as handled, which
        // keeps the focus from leaving the tour.
        if (candidate == nullptr || candidate == start) return true;
        // Widgets of the window beneath are in the same chain and are stepped over here, as are
        // hidden or disabled ones and those that do not take Tab.
        if (isAncestorOf(candidate) && candidate->isVisibleTo(this) && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus) != 0) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void OnboardingDialog::hideEvent(QHideEvent* event) {
    ScrimDialog::hideEvent(event);
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    // The QPointer is null if the earlier widget was destroyed meanwhile, and a hidden one is left
    // alone. In _ir() this happens inside accept(), so the step's action starts with the focus
    // already restored.
    if (returnFocus_ && returnFocus_->isVisible()) returnFocus_->setFocus(Qt::OtherFocusReason);
}

QSize OnboardingDialog::cardSize() const {
    // As tall as the content at the card's width, scrolling past the window:
    // the card's layout counts the scroll area at its hint, the content
    // counts in full.
    const int width = card()->width();
    // The side margins are 24 each, so a card of 580 leaves 532 for the content, and its height
    // must be asked for at that width because the texts wrap.
    const int margins =
        card()->layout()->contentsMargins().left() + card()->layout()->contentsMargins().right();
    const int content = scroll_->widget()->heightForWidth(width - margins) + 2 * scroll_->frameWidth();
    const int whole = card()->layout()->totalHeightForWidth(width) - scroll_->sizeHint().height() + content;
    // A host 700 high leaves 652: content needing 500 gets 500, content needing 800 gets 652 and
    // scrolls. The floor of 240 takes over when the host is lower than 288.
    const int room = parentWidget() ? parentWidget()->height() - 48 : 720;
    return {width, qMin(whole, qMax(room, 240))};
}

void OnboardingDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    ScrimDialog::changeEvent(event);
}

// The order matters: the store is marked before accept() announces the end, and the action comes
// last so that a wizard or another view does not open beneath the tour.
void OnboardingDialog::_ir(const std::function<void()>& antesDeCerrar) {
    store_->marcarVisto();
    accept();
    if (antesDeCerrar) antesDeCerrar();
}

// Fills labels and buttons that were created empty, so the constructor calls it last. It indexes
// both lists by step and needs one label and one button in them for each entry of kSteps.
void OnboardingDialog::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.text(kOnboardingDialogTitle));
    intro_->setText(l10n.text(kOnboardingDialogIntro));
    for (int i = 0; i < int(kSteps.size()); ++i) {
        stepTexts_[i]->setText(l10n.text(kSteps[i].text));
        stepButtons_[i]->setText(l10n.text(kSteps[i].button));
    }
    dismiss_->setText(l10n.text(kDismiss));
    start_->setText(l10n.text(kStartDesigning));
}

}  // namespace vx::app
