// The root view: applies the theme and the language, shows the splash until
// start-up is over and then the root shell, checks for a newer version, opens
// the welcome tour on a first use, turns F11 into a full-screen request to the
// runner's window and lets no close of the window drop unsaved edits.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QApplication;
class QStackedLayout;
class QTranslator;

namespace vx::app {

class AppState;
class LocaleController;
class RootShell;
class SplashView;

// The dark theme on the whole application: Fusion, palette, font and, unless
// `withStyleSheet` is false, the style sheet of its inputs, menus, dialogs,
// scroll bars and tooltips.
void buildVermiluxTheme(QApplication& application, bool withStyleSheet = true);
void applyVermiluxStyleSheet(QApplication& application);

// Asks the runner to toggle full screen; the reply and any failure are ignored.
void toggleFullscreenWindow();

class VermiluxApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSplashMillis = 1500;

    // Calls `fire` once after `millis`, unless `context` goes away first.
    using SplashTimer = std::function<void(int millis, QObject* context, std::function<void()> fire)>;

    // Neither is owned; see keepAlive. The splash timer, the update check and
    // the tour's turn start when the root is first shown. Tests pass their
    // own splash timer.
    VermiluxApp(AppState* state, LocaleController* locale, QWidget* parent = nullptr,
                SplashTimer splashTimer = {});
    ~VermiluxApp() override;

    // Releases `release` when the root goes away, after every screen; later
    // registrations are released first.
    void keepAlive(std::function<void()> release);

    // Runs `work` once, on the loop pass after the root's first frame was
    // drawn, so that start-up work never holds back the window's first frame.
    void afterFirstFrame(std::function<void()> work);

    // Null until the first frame was drawn or the shell was first shown.
    RootShell* shell() const { return shell_; }
    // Shown while start-up runs; null once the shell replaced it.
    SplashView* splash() const { return splash_; }
    bool splashDone() const { return splashDone_; }
    bool tourPending() const { return tourPending_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLanguage();
    void languageChanged();
    void watchWindow();
    void start();
    void refreshHome();
    void placeShell();
    void _revisarActualizacion();
    void _quizasMostrarTour();
    void openTour();
    void runFirstFrameWork();

    AppState* state_;
    LocaleController* locale_;
    QStackedLayout* home_;
    RootShell* shell_;
    SplashView* splash_ = nullptr;
    SplashTimer splashTimer_;
    bool started_ = false;
    bool splashDone_ = false;
    bool tourPending_ = false;
    bool tourAwaitsFrame_ = false;
    QObject* closeGuard_;
    QPointer<QWidget> watchedWindow_;
    QTranslator* toolkitTexts_ = nullptr;
    std::vector<std::function<void()>> releases_;
    static constexpr int kFirstFrameWaitMillis = 1000;
    std::vector<std::function<void()>> firstFrameWork_;
};

}  // namespace vx::app
