// The bar across the top of the shell: the open project's name, the
// subtitle and the new-project button.
#pragma once

#include <QWidget>

#include "ui/common/widgets.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace vx::app {

class AppState;

class PipelineBar : public QWidget {
    Q_OBJECT
public:
    // Below this width the button goes under the texts.
    static constexpr int kStackWidth = 480;

    explicit PipelineBar(AppState* state, QWidget* parent = nullptr);

    bool isStacked() const { return stacked_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslate();
    void arrange(bool stacked);

    AppState* state_;
    QBoxLayout* layout_;
    ElidedLabel* title_;
    QLabel* subtitle_;
    QPushButton* newProject_;
    bool stacked_ = false;
};

}  // namespace vx::app
