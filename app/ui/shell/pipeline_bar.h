// The bar across the top of the shell: the open project's name, the
// subtitle and the new-project button.
#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace vx::app {

class AppState;

// One line of text cut with an ellipsis when it does not fit.
class _ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit _ElidedLabel(QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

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
    _ElidedLabel* title_;
    QLabel* subtitle_;
    QPushButton* newProject_;
    bool stacked_ = false;
};

}  // namespace vx::app
