// The skills screen: the header (title, count, busy mark, built-in catalogue
// button), the tab bar and the five tabs. Its state lives in
// SkillsViewState; this view shows it and answers the state's questions with
// the screen's dialogs.
#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "state/skills_view_state.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vx::app {

class SegmentBar;
class Spinner;
class SkillsTab;

class SkillsView : public QWidget, private SkillsHost {
    Q_OBJECT
public:
    explicit SkillsView(AppState* app, QWidget* parent = nullptr);
    ~SkillsView() override;

    SkillsViewState* state() const { return state_.get(); }
    SkillsTab* tab(int index) const { return tabs_.value(index); }

protected:
    void changeEvent(QEvent* event) override;

private:
    // SkillsHost
    void showMessage(const QString& message) override;
    void showSkillDetail(const QString& skillId) override;
    void showCollection(const SkillCollectionInfo& collection) override;
    bool confirmDelete(const QString& message) override;
    std::optional<std::pair<QString, QString>> askSource() override;
    std::optional<std::pair<QString, QString>> askCollection(
        const std::optional<SkillCollectionInfo>& editing) override;
    std::optional<QList<int>> chooseSources(const QList<IndexEntry>& candidates) override;

    void refresh();

    AppState* app_;
    QLabel* title_;
    QLabel* count_;
    Spinner* busy_;
    QPushButton* seed_;
    SegmentBar* segments_;
    QStackedWidget* pages_;
    QList<SkillsTab*> tabs_;
    std::unique_ptr<SkillsViewState> state_;
};

// The index choice dialog: the ticked rows in the order they were ticked.
std::optional<QList<int>> chooseIndexSources(QWidget* parent, const QList<IndexEntry>& candidates);

}  // namespace vx::app
