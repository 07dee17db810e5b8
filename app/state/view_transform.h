// The canvas's view transform: scene coordinates to viewport coordinates, a
// uniform scale and a translation. Listeners hear every assignment.
#pragma once

#include <QObject>
#include <QPointF>
#include <QTransform>

namespace vx::app {

class ViewTransform : public QObject {
    Q_OBJECT
public:
    explicit ViewTransform(QObject* parent = nullptr) : QObject(parent) {}

    const QTransform& value() const { return value_; }
    // Stores the matrix and notifies, also when it is unchanged.
    void set(const QTransform& value) {
        value_ = value;
        emit changed();
    }
    // The largest scale on an axis.
    double scale() const { return qMax(qAbs(value_.m11()), qAbs(value_.m22())); }
    QPointF toViewport(const QPointF& scene) const { return value_.map(scene); }
    QPointF toScene(const QPointF& viewport) const { return value_.inverted().map(viewport); }

signals:
    void changed();

private:
    QTransform value_;
};

}  // namespace vx::app
