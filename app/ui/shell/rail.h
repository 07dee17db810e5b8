// The navigation rail on the left of the shell: logo, grouped view buttons,
// language button and version footer.
#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "l10n/app_localizations.h"
#include "state/app_view.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;

namespace vx::app {

class AppState;
class LocaleController;

// An icon over its label; active when the workspace shows its view.
class RailButton : public QAbstractButton {
    Q_OBJECT
public:
    RailButton(AppState* state, QString iconName, const Text& label, AppView view,
               std::optional<QString> designSection = std::nullopt, QWidget* parent = nullptr);

    AppView view() const { return view_; }
    // A tap runs this in place of the switch to the button's view.
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool isActive() const;
    QSize sizeHint() const override;
    // The label's font: smaller for a word that would not fit the button.
    QFont labelFont(bool active) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void retranslate();
    void activate();

    AppState* state_;
    QString iconName_;
    Text label_;
    AppView view_;
    std::optional<QString> designSection_;
    std::function<void()> action_;
    bool hovered_ = false;
};

// Globe and language code; opens the menu of the two languages.
class LanguageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LanguageButton(LocaleController* locale, QWidget* parent = nullptr);

    QMenu* menu() const { return menu_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void openMenu();

    LocaleController* locale_;
    QMenu* menu_;
    QAction* english_;
    QAction* spanish_;
};

// The app's version with its caption; a tap checks for a newer version.
class VersionFooter : public QAbstractButton {
    Q_OBJECT
public:
    explicit VersionFooter(AppState* state, QWidget* parent = nullptr);

    QString caption() const;
    bool checking() const { return checking_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void check();
    void setChecking(bool checking);

    AppState* state_;
    QWidget* spinner_;
    bool checking_ = false;
};

class Rail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 78;

    Rail(AppState* state, LocaleController* locale, QWidget* parent = nullptr);

    // The height of the cue that says more entries lie beyond an end of the list.
    static constexpr int kCueHeight = 24;

    const QList<RailButton*>& buttons() const { return buttons_; }
    QStringList groupTitles() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void placeCues();
    void syncCues();
    // Scrolls the active entry clear of the cues.
    void revealActive();

    AppState* state_;
    QScrollArea* scroll_ = nullptr;
    QWidget* cueAbove_ = nullptr;
    QWidget* cueBelow_ = nullptr;
    const RailButton* revealed_ = nullptr;
    QList<RailButton*> buttons_;
    QList<QPair<QLabel*, Text>> groups_;
};

}  // namespace vx::app
