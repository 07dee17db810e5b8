// An overview of the canvas's level with the visible part of the scene; a
// press centres the view on the point pressed.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>

namespace vx::app {

class BlueprintCanvas;
class EditorController;

class Minimap : public QWidget {
    Q_OBJECT
public:
    // Shows what the canvas shows; it is the canvas's child.
    explicit Minimap(BlueprintCanvas* canvas);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Content;
    const Content& content();

    BlueprintCanvas* canvas_;
    QPointer<EditorController> controller_;
    std::shared_ptr<Content> content_;
    bool stale_ = true;
    // The empty box with its border, and the clip that keeps the view
    // rectangle inside its rounded corners.
    QImage frame_;
    QRegion inside_;
};

}  // namespace vx::app
