// The background, the edges, their arrow heads and labels of one diagram,
// drawn under the node boxes of the diagram canvas. The geometry helpers are
// shared with the canvas: one node rectangle rule for boxes, hits, fit and
// edges.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "common/wire_enum.h"

class QPainter;

namespace vx::app::pp {

class EdgePainter {
public:
    // A coordinate that is not a finite number counts as 0.
    static double _num(const Json& value);
    // x, y, and w, h when above 0, else 170 × 64; in diagram units.
    static QRectF _rect(const Json& node);
    // Where the ray from the rectangle's centre toward `target` leaves it.
    static QPointF _boundary(const QRectF& rect, const QPointF& target);
    // The triangle of the head at the `to` end; empty below a length of 1.
    static QList<QPointF> _arrowHead(const QPointF& from, const QPointF& to);

    // Fills `size` with the canvas colour, then draws every edge whose two
    // ends name nodes, in diagram units scaled and panned.
    static void paint(QPainter& painter, const QSizeF& size, const QList<Json>& nodes,
                      const QList<Json>& edges, double scale, const QPointF& pan);

private:
    static void _text(QPainter& painter, const QString& text, const QPointF& centre);
};

}  // namespace vx::app::pp
