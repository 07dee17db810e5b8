// The title card shown while the app starts: a dotted grid, a network that
// draws itself, the pulsing logo, the title, the tagline and a progress bar.
// It reads nothing from the application state and has no controls.
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace vx::app {

class SplashView : public QWidget {
    Q_OBJECT
public:
    // The logo is read on a worker from `logoPath` (by default the app's
    // logo asset) and drawn once it is there: the first frames show it fully
    // transparent anyway.
    explicit SplashView(QWidget* parent = nullptr, const QString& logoPath = {});

    // The animation value t, 0 to 1.
    double progress() const;
    // Runs once, from the first show; tests drive its clock.
    QVariantAnimation* animation() const { return animation_; }
    bool hasLogo() const { return !logo_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintGrid();

    QVariantAnimation* animation_;
    QPixmap grid_;  // the dots depend on the size only
    QFutureWatcher<QImage> logoRead_;
    QPixmap logo_;
    QString tagline_;
    bool started_ = false;
};

}  // namespace vx::app
