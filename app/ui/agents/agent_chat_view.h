// The "Agent" screen: a task worked in a conversation with the AI provider
// under a role and up to four context skills.
//
// Object names: "chatTitle", "chatIntro", "chatWarning", "chatRoleLabel",
// "chatRoleMenu", "chatSkillsLabel", "chatSearch", "chatChosen" (chips
// "chatChosenChip"), "chatStrip" (chips "chatSkillChip", property
// "highlighted"), "chatList", "chatEmpty", bubbles "chatBubble" (property
// "kind": user, agent, error), "chatWorking", "chatTask", "chatSend",
// "chatFooter".
#pragma once

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vx::app {

class AppState;
class AgentChatState;

class AgentChatView : public QWidget {
    Q_OBJECT
public:
    explicit AgentChatView(AppState* state, QWidget* parent = nullptr);
    AgentChatState* chatState() const { return chat_; }

    void _send();
    void _scrollToEnd();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void retranslate();
    void rebuildRoles();
    void rebuildSkills();
    void rebuildConversation();

    AppState* app_;
    AgentChatState* chat_;
    QLabel* title_;
    QLabel* intro_;
    QLabel* warning_;
    QLabel* roleLabel_;
    QComboBox* roleMenu_;
    QLabel* skillsLabel_;
    QLineEdit* search_;
    QWidget* chosen_;
    QHBoxLayout* chosenLayout_;
    QHBoxLayout* stripLayout_;
    QScrollArea* list_;
    QVBoxLayout* listLayout_;
    QPlainTextEdit* task_;
    QPushButton* send_;
    QLabel* footer_;
};

}  // namespace vx::app
