// The "AI connection" screen: provider, key, model, base URL and thinking
// depth, fetching and picking models, the connection test, and the usage
// and privacy panels. Its fields take their values once; everything else
// follows the AI controller in place at each notification.
//
// Object names: "aiTitle", "aiIntro", "aiStatus" (property "configured"),
// "aiStatusText", "aiStatusNote", the provider cards (see AiProviderCard),
// "aiKeyField" with the action "aiKeyToggle", "aiModelField",
// "aiBaseUrlLabel", "aiBaseUrlField", "aiFetchButton", "aiPickButton",
// "aiFetchMessage", "aiLevelMenu", "aiSaveButton", "aiTestButton",
// "aiTestMessage"; the panels "aiUsagePanel" and "aiPrivacyPanel".
#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx::app {

class AppState;
class AiController;
class AiViewState;
class AiProviderCard;
class AiUsagePanel;
class AiPrivacyPanel;
class ElidedLabel;
struct AiFields;
struct AiNotice;

class AiView : public QWidget {
    Q_OBJECT
public:
    explicit AiView(AppState* state, QWidget* parent = nullptr);

    AiViewState* viewState() const { return viewState_; }

    void _save();
    void _fetchModels();
    void _test();
    void _pickModel();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSettingsColumn(QWidget* parent);
    QFrame* buildStatusBar(QWidget* parent);
    AiFields fields() const;
    void chooseProvider(const QString& id);
    void keyArrived();
    void refresh();
    void showNotice(QLabel* label, const std::optional<AiNotice>& notice);

    AiController* ai_;
    AiViewState* viewState_;
    QLabel* title_;
    QLabel* intro_;
    QFrame* status_;
    QLabel* statusIcon_;
    QLabel* statusText_;
    ElidedLabel* statusNote_;
    QLabel* providerLabel_;
    QList<AiProviderCard*> cards_;
    QLabel* keyLabel_;
    QLineEdit* keyField_;
    QLabel* keyClearNote_;
    QAction* keyToggle_;
    QLabel* modelLabel_;
    QLineEdit* modelField_;
    QLabel* baseUrlLabel_;
    QLineEdit* baseUrlField_;
    QLabel* modelsLabel_;
    QPushButton* fetchButton_;
    QPushButton* pickButton_;
    QLabel* fetchMessage_;
    QLabel* levelLabel_;
    QLabel* levelHint_;
    QComboBox* levelMenu_;
    QPushButton* saveButton_;
    QPushButton* testButton_;
    QLabel* testMessage_;
    AiUsagePanel* usage_;
    AiPrivacyPanel* privacy_;
};

}  // namespace vx::app
