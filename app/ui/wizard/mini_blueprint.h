// A miniature of a blueprint's nodes and connections: boxes of the same look
// for every kind, straight lines between their centres, fitted and centred.
#pragma once

#include <QRectF>
#include <QStringList>
#include <QWidget>

#include "common/wire_enum.h"

namespace vx::app {

class MiniBlueprint : public QWidget {
public:
    MiniBlueprint(Json nodes, Json connections, QWidget* parent = nullptr);
    void setGraph(Json nodes, Json connections);

    struct Fit {
        double scale = 1;
        double ox = 0;
        double oy = 0;
    };
    // The scale and offsets that fit the nodes in a space of that size.
    static Fit fit(const Json& nodes, double width, double height);
    // A node's box under a fit.
    static QRectF box(const Json& node, const Fit& fit);
    // A number member, 0 when missing or not a number.
    static double _num(const Json* value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json nodes_;
    // The nodes' names, read once per graph rather than per frame.
    QStringList names_;
    Json connections_;
};

}  // namespace vx::app
