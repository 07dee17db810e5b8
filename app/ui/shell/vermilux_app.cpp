#include "ui/shell/vermilux_app.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QStackedLayout>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <utility>

#include "l10n/app_localizations.h"
#include "services/host.h"
#include "services/update_service.h"
#include "state/app_state.h"
#include "state/locale_controller.h"
#include "state/onboarding_store.h"
#include "ui/common/theme.h"
#include "ui/common/unsaved_guard.h"
#include "ui/common/widgets.h"
#include "ui/onboarding/onboarding_dialog.h"
#include "ui/shell/root_shell.h"
#include "ui/splash/splash_view.h"
#include "ui/update/update_dialog.h"

namespace vx::app {

namespace {

QString styleSheet() {
    using namespace theme;
    return QStringLiteral(
               "QToolTip { color: %1; background-color: %2; border: 1px solid %3; border-radius: 6px;"
               " padding: 4px 8px; }"
               "QMenu { color: %1; background-color: %4; border: 1px solid %3; border-radius: 10px;"
               " padding: 6px; }"
               "QMenu::item { padding: 6px 22px 6px 30px; border-radius: 6px; }"
               "QMenu::item:selected { background-color: %5; }"
               "QMenu::item:disabled { color: %6; }"
               "QMenu::separator { height: 1px; background: %5; margin: 4px 8px; }"
               "QMenu::indicator { left: 8px; width: 14px; height: 14px; }"
               "QLineEdit { color: %1; background-color: %7; border: 1px solid %3; border-radius: 8px;"
               " padding: 10px; selection-background-color: %8; selection-color: %9; }"
               "QPlainTextEdit, QTextEdit { color: %1; background-color: %7; border: 1px solid %3;"
               " border-radius: 8px; padding: 4px; selection-background-color: %8; selection-color: %9; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border-color: %8; }"
               "QDialog { background-color: %10; }"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }"
               "QScrollBar::handle { background: %3; border-radius: 3px; margin: 2px; }"
               "QScrollBar::handle:vertical { min-height: 24px; }"
               "QScrollBar::handle:horizontal { min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(css(kText), css(kTooltip), css(kStrongBorder), css(kRaised), css(kDivider), css(kFaintText),
             css(kBackground), css(kAccent), css(kOnAccent))
        .arg(css(kPanel));
}

QPalette palette() {
    using namespace theme;
    QPalette p;
    p.setColor(QPalette::Window, kBackground);
    p.setColor(QPalette::WindowText, kText);
    p.setColor(QPalette::Base, kBackground);
    p.setColor(QPalette::AlternateBase, kPanel);
    p.setColor(QPalette::ToolTipBase, kTooltip);
    p.setColor(QPalette::ToolTipText, kText);
    p.setColor(QPalette::PlaceholderText, kFaintText);
    p.setColor(QPalette::Text, kText);
    p.setColor(QPalette::Button, kRaised);
    p.setColor(QPalette::ButtonText, kText);
    p.setColor(QPalette::BrightText, kError);
    p.setColor(QPalette::Light, kStrongBorder);
    p.setColor(QPalette::Midlight, kStrongBorder);
    p.setColor(QPalette::Mid, kDivider);
    p.setColor(QPalette::Dark, kBackground);
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, kAccent);
    p.setColor(QPalette::HighlightedText, kOnAccent);
    p.setColor(QPalette::Link, kAccent);
    p.setColor(QPalette::LinkVisited, kSecondary);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, kFaintText);
    }
    return p;
}

// Watches the top-level window: a close goes through the unsaved-edits guard.
class CloseGuard : public QObject {
public:
    CloseGuard(AppState* state, QObject* parent) : QObject(parent), state_(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        bool mayClose = true;
        try {
            mayClose = guardWindowClose(window, *state_);
        } catch (const std::exception&) {
            mayClose = false;  // unsaved edits are never dropped on a failure
        }
        if (mayClose) return false;
        event->ignore();
        return true;
    }

private:
    AppState* state_;
};

}  // namespace

void buildVermiluxTheme(QApplication& application, bool withStyleSheet) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) application.setStyle(fusion);
    application.setPalette(palette());
    application.setFont(uiFont(14));
    // The toolkit passes a new application font on to the widgets that exist
    // only once its event loop runs: the windows made before it (the runner's,
    // this app's own) would keep the system font and hand it to every widget
    // without a font of its own.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->testAttribute(Qt::WA_SetFont)) window->setFont(QFont());
    }
    if (withStyleSheet) applyVermiluxStyleSheet(application);
}

void applyVermiluxStyleSheet(QApplication& application) {
    application.setStyleSheet(styleSheet());
}

void toggleFullscreenWindow() {
    try {
        host().messenger().invokeMethod(QStringLiteral("vermilux/window"),
                                        QStringLiteral("toggle_fullscreen"), QVariant(),
                                        [](const MethodResult&) {});
    } catch (...) {
        // A missing or failing channel leaves the window as it is.
    }
}

VermiluxApp::VermiluxApp(AppState* state, LocaleController* locale, QWidget* parent, SplashTimer splashTimer)
    : QWidget(parent),
      state_(state),
      locale_(locale),
      home_(nullptr),
      shell_(nullptr),
      closeGuard_(new CloseGuard(state, this)) {
    setObjectName(QStringLiteral("vermilux-app"));
    setWindowTitle(QStringLiteral("Vermilux Studio"));
    // The splash draws itself: the style sheet, which the toolkit reads at the
    // first widget it polishes, waits for the first frame too.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application) buildVermiluxTheme(*application, false);
    setAutoFillBackground(true);
    applyLanguage();

    home_ = new QStackedLayout(this);
    home_->setContentsMargins(0, 0, 0, 0);
    // The shell is not seen behind the splash: made after the first frame, it
    // and its texts are not in that frame's way.
    afterFirstFrame([this, application] {
        if (application) applyVermiluxStyleSheet(*application);
        placeShell();
    });

    connect(locale_, &LocaleController::changed, this, &VermiluxApp::languageChanged);
    connect(state_, &AppState::changed, this, &VermiluxApp::refreshHome);
    QCoreApplication::instance()->installEventFilter(this);
    watchWindow();

    splashTimer_ =
        splashTimer ? std::move(splashTimer) : [](int millis, QObject* context, std::function<void()> fire) {
            QTimer::singleShot(millis, context, std::move(fire));
        };
    refreshHome();
}

void VermiluxApp::start() {
    // Timer and splash animation start together, so the splash is cut short
    // at the same point of its animation however long loading the app took.
    splashTimer_(kSplashMillis, this, [this] {
        splashDone_ = true;
        refreshHome();
    });
    _revisarActualizacion();
    // Without a store there is nobody to remember the tour: it is not shown.
    tourPending_ = state_->onboarding() && !state_->onboarding()->seen();
}

VermiluxApp::~VermiluxApp() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (watchedWindow_) watchedWindow_->removeEventFilter(closeGuard_);
    // Screens go first: they hold pointers into the state released below.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    shell_ = nullptr;
    for (auto it = releases_.rbegin(); it != releases_.rend(); ++it)
        (*it)();
}

void VermiluxApp::keepAlive(std::function<void()> release) {
    releases_.push_back(std::move(release));
}

bool VermiluxApp::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) watchWindow();
    if (event->type() == QEvent::Show && !started_) {
        started_ = true;
        start();
    }
    return QWidget::event(event);
}

void VermiluxApp::afterFirstFrame(std::function<void()> work) {
    firstFrameWork_.push_back(std::move(work));
    // A window that is never painted (started minimised, on a screen that
    // shows nothing) still opens its database.
    QTimer::singleShot(kFirstFrameWaitMillis, this, [this] { runFirstFrameWork(); });
}

void VermiluxApp::runFirstFrameWork() {
    for (const auto& step : std::exchange(firstFrameWork_, {}))
        step();
}

bool VermiluxApp::eventFilter(QObject* watched, QEvent* event) {
    if (!firstFrameWork_.empty() && event->type() == QEvent::Paint) {
        auto* painted = qobject_cast<QWidget*>(watched);
        if (painted && (painted == this || isAncestorOf(painted))) {
            // Queued: the frame being drawn reaches the screen first.
            QTimer::singleShot(0, this, [this] { runFirstFrameWork(); });
        }
    }
    if (tourAwaitsFrame_ && event->type() == QEvent::Paint) {
        auto* painted = qobject_cast<QWidget*>(watched);
        if (painted && shell_ && (painted == shell_ || shell_->isAncestorOf(painted))) {
            // The shell's first frame is being drawn: the tour comes after it.
            tourAwaitsFrame_ = false;
            QTimer::singleShot(0, this, &VermiluxApp::openTour);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F11 || key->isAutoRepeat()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window()) return false;
    toggleFullscreenWindow();
    return true;
}

void VermiluxApp::refreshHome() {
    const bool failed = state_->startupError().has_value();
    const bool ready = splashDone_ && !state_->loading();
    if (!failed && !ready) {
        if (!splash_) {
            splash_ = new SplashView(this);
            home_->addWidget(splash_);
        }
        home_->setCurrentWidget(splash_);
        return;
    }
    // A start-up error replaces the splash at once, and no tour opens over it.
    if (!failed) _quizasMostrarTour();
    placeShell();
    home_->setCurrentWidget(shell_);
    if (splash_) {
        home_->removeWidget(splash_);
        splash_->deleteLater();
        splash_ = nullptr;
    }
}

void VermiluxApp::placeShell() {
    if (shell_) return;
    shell_ = new RootShell(state_, locale_, this);
    home_->insertWidget(0, shell_);
}

void VermiluxApp::_revisarActualizacion() {
    // A newer version opens the dialog over whatever is shown, the splash
    // included; no answer, or a failed check, shows nothing.
    buscarActualizacion(this, [this](const UpdateCheck& result) {
        if (result.outcome == UpdateOutcome::newer) showUpdateDialog(this, state_, *result.info);
    });
}

void VermiluxApp::_quizasMostrarTour() {
    if (!tourPending_) return;
    tourPending_ = false;
    tourAwaitsFrame_ = true;
}

void VermiluxApp::openTour() {
    try {
        OnboardingDialog::show(this, state_, state_->onboarding());
    } catch (const std::exception&) {
        // The app works on without its tour.
    }
}

void VermiluxApp::applyLanguage() {
    const QString code = locale_->languageCode();
    AppLocalizations::setCurrent(code);
    QLocale::setDefault(QLocale(code == QLatin1String("es") ? QLocale::Spanish : QLocale::English));
    // The toolkit's own texts (context menus, standard buttons), when its
    // translations are installed.
    if (toolkitTexts_) {
        QCoreApplication::removeTranslator(toolkitTexts_);
        delete toolkitTexts_;
        toolkitTexts_ = nullptr;
    }
    if (code != QLatin1String("en")) {
        auto* translator = new QTranslator(this);
        if (translator->load(QStringLiteral("qtbase_") + code,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
            toolkitTexts_ = translator;
        } else {
            delete translator;
        }
    }
}

void VermiluxApp::languageChanged() {
    try {
        applyLanguage();
        // A widget passes the event on to its children, so the windows without
        // a parent reach every widget once.
        QList<QPointer<QWidget>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->parentWidget()) windows.append(widget);
        }
        for (const QPointer<QWidget>& widget : windows) {
            if (!widget) continue;
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(widget, &change);
        }
    } catch (const std::exception&) {
        // Screens that could not retranslate keep their previous texts.
    }
}

void VermiluxApp::watchWindow() {
    QWidget* current = window();
    if (current == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(closeGuard_);
    watchedWindow_ = current;
    current->installEventFilter(closeGuard_);
}

}  // namespace vx::app
