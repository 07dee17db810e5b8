// The column of node kinds at the left of the editor: one tile per kind; a
// tap adds a node of that kind near the middle of the visible canvas.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "model/kinds.h"

class QLabel;

namespace vx::app {

class EditorController;

class Palette : public QWidget {
    Q_OBJECT
public:
    explicit Palette(EditorController* controller, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // A tap on a tile: a node of the kind near the middle of the visible canvas.
    void addNodeOfKind(NodeKind kind);
    void retranslate();

    QPointer<EditorController> controller_;
    QLabel* caption_ = nullptr;
    QList<QWidget*> tiles_;
};

}  // namespace vx::app
