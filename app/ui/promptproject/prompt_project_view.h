// The workspace screen of the design document: the header with its buttons
// and options, the error band, the empty state, the left panel of the six
// groups, the guide bar and the page of the selected module. It only shows
// its PromptProjectViewState (one for the run, following the open project)
// and calls its operations; the state says "changed" after each of them and
// the screen brings itself up to date without rebuilding what did not change.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "state/prompt_project_view_state.h"
#include "ui/promptproject/module_page.h"

class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTextBrowser;
class QVBoxLayout;

namespace vx::app {

class AppState;

class PromptProjectView : public QWidget, public PromptProjectDialogs {
    Q_OBJECT
public:
    explicit PromptProjectView(AppState* app, QWidget* parent = nullptr);
    ~PromptProjectView() override;

    PromptProjectViewState& state() const { return *state_; }
    // The page of the editing module shown, or null.
    pp::ModulePage* modulePage() const { return modulePage_; }
    QScrollArea* pageArea() const { return pageArea_; }
    int leftPanelWidth() const;

    bool confirmReimport() override;
    void showPackage(const QList<ExportFile>& files, qint64 revision, bool dirty) override;
    std::optional<QString> savePackageLocation(const FileTypeGroup& type, const QString& confirmText,
                                               const QString& suggestedName) override;
    void openPlanningWizard(std::shared_ptr<PlanningAssistant> assistant, const Json& document,
                            const QString& language, std::function<void(std::optional<Json>)> done) override;
    // The planning wizard while it is open.
    QDialog* planningWizard() const { return planningWizard_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void syncHeader();
    void syncLeftPanel();
    void syncGuide();
    void syncPage();
    void buildPage();
    void follow(const FollowRequest& request);
    void scrollToAnchor(const FollowRequest& request);
    void forceRebuild();

    std::unique_ptr<PromptProjectViewState> state_;
    QVBoxLayout* headerHolder_;
    QWidget* header_ = nullptr;
    QString headerKey_;
    QFrame* errorBand_;
    QTextBrowser* errorText_;
    QStackedWidget* stack_;
    QWidget* busyPage_;
    QWidget* emptyPage_ = nullptr;
    QString emptyKey_;
    QWidget* body_;
    QScrollArea* leftArea_;
    QString leftKey_;
    QVBoxLayout* guideHolder_;
    QWidget* guide_ = nullptr;
    QString guideKey_;
    QScrollArea* pageArea_;
    QString pageKey_;
    QString pageSignature_;
    QPointer<pp::ModulePage> modulePage_;
    bool refreshing_ = false;
    QPointer<QDialog> planningWizard_;
};

}  // namespace vx::app
