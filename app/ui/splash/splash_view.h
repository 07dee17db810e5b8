// The title card shown while the app starts: a dotted grid, a network that
// draws itself, the pulsing logo, the title, the tagline and a progress bar.
// It reads nothing from the application state and has no controls.
#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace vx::app {

class SplashView : public QWidget {
    Q_OBJECT
public:
    explicit SplashView(QWidget* parent = nullptr);

    // The animation value t, 0 to 1.
    double progress() const;
    // Runs once, from the first show; tests drive its clock.
    QVariantAnimation* animation() const { return animation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintGrid();

    QVariantAnimation* animation_;
    QPixmap grid_;  // the dots depend on the size only
    QPixmap logo_;
    QString tagline_;
    bool started_ = false;
};

}  // namespace vx::app
