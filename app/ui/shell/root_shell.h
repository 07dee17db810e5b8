// The frame under the root view: the loading and error pages, then the
// pipeline bar, the rail, the solution panel and the workspace body.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "state/app_view.h"
#include "ui/common/widgets.h"

class QLabel;
class QStackedLayout;
class QTimer;

namespace vx::app {

class AppState;
class LocaleController;
class PipelineBar;
class Rail;

class SolutionPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 232;

    explicit SolutionPanel(AppState* state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The explorer starts afresh each time the panel is shown, not when the
    // window comes back from minimised.
    void showEvent(QShowEvent* event) override;

private:
    AppState* state_;
    QPointer<QWidget> explorer_;
};

// Keeps the screen of every visited view alive and shows the current one.
class WorkspaceBody : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceBody(AppState* state, QWidget* parent = nullptr);

    // In the order of their first visit; never shrinks.
    QList<AppView> visitedViews() const;
    // The live screen of a visited view, else null.
    QWidget* screen(AppView view) const;

    void refresh();

private:
    struct Entry {
        AppView view;
        QWidget* outer;  // identified by the view, lives as long as the body
        QPointer<QWidget> screen;
        std::optional<QString> identity;
    };

    std::optional<QString> identityOf(AppView view) const;
    Entry* entry(AppView view);
    void build(Entry& entry);

    AppState* state_;
    QStackedLayout* stack_;
    QList<Entry> entries_;
};

class RootShell : public QWidget {
    Q_OBJECT
public:
    RootShell(AppState* state, LocaleController* locale, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();
    QWidget* buildShell();

    AppState* state_;
    LocaleController* locale_;
    QStackedLayout* pages_;
    QWidget* loadingPage_;
    QLabel* loadingText_;
    QWidget* errorPage_;
    QLabel* errorText_;
    QWidget* shellPage_ = nullptr;
    SolutionPanel* solutionPanel_ = nullptr;
    WorkspaceBody* body_ = nullptr;
};

}  // namespace vx::app
