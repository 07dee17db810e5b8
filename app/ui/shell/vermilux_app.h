// The root view: applies the theme and the language, shows the root shell,
// turns F11 into a full-screen request to the runner's window and lets no
// close of the window drop unsaved edits.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QApplication;
class QTranslator;

namespace vx::app {

class AppState;
class LocaleController;
class RootShell;

// The dark theme on the whole application: Fusion, palette, style sheet, font.
void buildVermiluxTheme(QApplication& application);

// Asks the runner to toggle full screen; the reply and any failure are ignored.
void toggleFullscreenWindow();

class VermiluxApp : public QWidget {
    Q_OBJECT
public:
    // Neither is owned; see keepAlive.
    VermiluxApp(AppState* state, LocaleController* locale, QWidget* parent = nullptr);
    ~VermiluxApp() override;

    // Releases `release` when the root goes away, after every screen; later
    // registrations are released first.
    void keepAlive(std::function<void()> release);

    RootShell* shell() const { return shell_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLanguage();
    void languageChanged();
    void watchWindow();

    AppState* state_;
    LocaleController* locale_;
    RootShell* shell_;
    QObject* closeGuard_;
    QPointer<QWidget> watchedWindow_;
    QTranslator* toolkitTexts_ = nullptr;
    std::vector<std::function<void()>> releases_;
};

}  // namespace vx::app
