// The mockups screen: the header with Validate, Link design and Save, the
// gallery of the open project's mockups with the layer list, the canvas area
// (add menu, size label, issue strip, scene) and, while a mockup is open, the
// inspector. Its state lives in MockupsViewState; this view shows it and
// answers the state's questions with the shared dialogs.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "model/prompt_project.h"
#include "state/mockups_view_state.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vx::app {

class AppState;
class ElidedLabel;
class MockupCanvas;
class MockupInspector;
class MockupLayers;

class MockupsView : public QWidget, private MockupsHost {
    Q_OBJECT
public:
    explicit MockupsView(AppState* app, QWidget* parent = nullptr);
    ~MockupsView() override;

    MockupsViewState* state() const { return state_.get(); }
    MockupCanvas* canvas() const { return canvas_; }
    MockupLayers* layers() const { return layers_; }
    MockupInspector* inspector() const { return inspector_; }

    // Tests answer the delete and link dialogs; empty functions bring the dialogs back.
    std::function<bool(const QString& name)> deleteAnswerForTests;
    std::function<std::optional<QString>(const QList<PromptProjectSummary>&)> designAnswerForTests;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // MockupsHost
    bool shown() const override { return alive_; }
    bool guardLeave(const std::function<bool()>& save) override;
    bool confirmDelete(const QString& name) override;
    std::optional<QString> chooseDesign(const QList<PromptProjectSummary>& options) override;
    void showMessage(const QString& message) override;

    void refresh();
    void refreshGallery();
    void refreshCanvasArea();
    void retranslate();
    QWidget* buildHeader();
    QWidget* buildGallery();
    QWidget* buildCanvasArea();

    AppState* app_;
    std::unique_ptr<MockupsViewState> state_;
    bool alive_ = true;
    bool firstShown_ = false;
    int unsavedSource_ = 0;

    QLabel* title_ = nullptr;
    ElidedLabel* subtitle_ = nullptr;
    QLabel* unsavedMarker_ = nullptr;
    QPushButton* validate_ = nullptr;
    QPushButton* link_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* blank_ = nullptr;
    QPushButton* example_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QWidget* layersBlock_ = nullptr;
    QLabel* layersHeading_ = nullptr;
    MockupLayers* layers_ = nullptr;
    QStackedWidget* area_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QToolButton* add_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QWidget* issues_ = nullptr;
    QVBoxLayout* issueLines_ = nullptr;
    MockupCanvas* canvas_ = nullptr;
    QWidget* inspectorBlock_ = nullptr;
    MockupInspector* inspector_ = nullptr;
    QString galleryKey_;
};

}  // namespace vx::app
