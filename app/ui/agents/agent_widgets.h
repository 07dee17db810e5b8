// Pieces shared by the agent screens (agent chat, engineering room, agent
// centre): plain-text labels, chips, outlined and filled buttons, a small
// progress ring and the panels they sit on.
#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include "ui/common/widgets.h"

class QFrame;
class QLabel;
class QLayout;
class QTimer;

namespace vx::app {

// A plain-text label in the app's font; wrapping when asked.
QLabel* agentLabel(const QString& objectName, qreal pixelSize, QFont::Weight weight, const QColor& colour,
                   bool wrap = false, QWidget* parent = nullptr);
// A panel with the panel colour, a border and rounded corners; the style is
// scoped to the frame's name so it does not reach its children.
QFrame* agentPanel(const QString& objectName, QWidget* parent = nullptr, const QColor& border = QColor(),
                   int radius = 12);
// A rounded chip; highlighted ones are tinted in `accent`.
QPushButton* agentChip(const QString& objectName, const QString& text, bool highlighted,
                       const QColor& accent = QColor(), QWidget* parent = nullptr);
void styleAgentChip(QPushButton* chip, bool highlighted, const QColor& accent = QColor());
enum class AgentButton { filled, outlined, text };
QPushButton* agentButton(const QString& objectName, AgentButton style, QWidget* parent = nullptr);
// A small ring: turning while running, full otherwise.
class ProgressRing : public QWidget {
public:
    explicit ProgressRing(int size = 16, QWidget* parent = nullptr);
    void setRunning(bool running);
    bool running() const { return running_; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    bool running_ = false;
    int angle_ = 0;
    QColor colour_;
};

}  // namespace vx::app
