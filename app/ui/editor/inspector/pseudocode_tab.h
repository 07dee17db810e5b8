// The node inspector's pseudocode tab: a hint and the block editor on the
// working spec's program.
#pragma once

#include <QScrollArea>
#include <functional>

class QLabel;

namespace vx::app {

class PseudocodePanel;
class VermiluxCore;
struct Program;

class PseudocodeTab : public QScrollArea {
    Q_OBJECT
public:
    PseudocodeTab(VermiluxCore* core, std::function<void()> commit, QWidget* parent);

    void refresh(Program* program, bool force);
    PseudocodePanel* panel() const { return panel_; }

private:
    QLabel* hint_ = nullptr;
    PseudocodePanel* panel_ = nullptr;
};

}  // namespace vx::app
