// The geometry of the blueprint canvas: card and port places, the connection
// curve with its midpoint, length, samples and dashes, the hit rules for drops
// and taps, zooming and panning of the view transform, and the minimap's
// mappings. Pure functions, so painting only draws what they compute.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <array>

#include "state/canvas_scene.h"

namespace vx::app::canvas {

// Pans may go this far beyond each edge of the scene box (state/canvas_scene.h).
inline constexpr double kPanMargin = 4000;

inline constexpr double kMinScale = 0.2;
inline constexpr double kMaxScale = 2.5;
inline constexpr double kZoomInFactor = 1.2;
inline constexpr double kZoomOutFactor = 1 / 1.2;

inline constexpr double kGridSpacing = 40;
inline constexpr double kGridDotRadius = 1;

inline constexpr double kHeaderHeight = 30;
inline constexpr double kPortDiameter = 14;
// A press that moves farther than this is a drag, not a click.
inline constexpr double kMoveThreshold = 4;
inline constexpr qint64 kDoubleClickMs = 300;
// A connection drag ends on an input port strictly nearer than this.
inline constexpr double kDropRadius = 20;
// A tap selects a connection strictly nearer than this.
inline constexpr double kPickDistance = 9;

inline constexpr double kMinimapWidth = 196;
inline constexpr double kMinimapHeight = 132;
inline constexpr double kMinimapMargin = 80;

// ---- Cards ----------------------------------------------------------------

double cardHeight(bool collapsed);
// The card of a node whose top-left corner is at `topLeft`.
QRectF cardRect(const QPointF& topLeft, bool collapsed);
QPointF inputPortPoint(const QRectF& card);
QPointF outputPortPoint(const QRectF& card);
// The 14-across square around a port point.
QRectF portRect(const QPointF& centre);
// The header's collapse toggle of a container card (its right end).
QRectF collapseToggleRect(const QRectF& card);
// The swap icon at the bottom right of an expanded card.
QRectF externalLinksIconRect(const QRectF& card);

// ---- Connection curve -----------------------------------------------------

struct Cubic {
    QPointF p0, p1, p2, p3;

    QPointF pointAt(double t) const;
    // The part of the curve between the parameters t0 <= t1.
    Cubic segment(double t0, double t1) const;
    // The box of the four points; the curve lies inside it.
    QRectF controlBounds() const;
};

// c = max(|dx| / 2, 48).
double controlOffset(const QPointF& from, const QPointF& to);
// Leaves `from` horizontally to the right and enters `to` from the left.
Cubic connectionCurve(const QPointF& from, const QPointF& to);
// The point at parameter 0.5: the middle of the two ends.
QPointF curveMidpoint(const QPointF& from, const QPointF& to);
QPainterPath curvePath(const Cubic& curve);

// The curve's arc length, measured on a fine polyline, and its inverse.
class CurveMeasure {
public:
    static constexpr int kSteps = 64;

    explicit CurveMeasure(const Cubic& curve);
    double length() const { return lengths_[kSteps]; }
    // The parameter at which the curve has run `length` (clamped to the curve).
    double parameterAt(double length) const;
    QPointF pointAt(double length) const { return curve_.pointAt(parameterAt(length)); }

private:
    Cubic curve_;
    std::array<double, kSteps + 1> lengths_;
};

// n = max(floor(length / 12), 8).
int sampleCount(double length);
// The n + 1 points at the lengths i * L / n.
QList<QPointF> samplePoints(const Cubic& curve);
// The smallest distance from `point` to one of the samples.
double distanceToCurve(const QPointF& point, const Cubic& curve);

// The drawn pieces of a dashed curve; the pattern starts at the curve's start.
QList<Cubic> dashPieces(const Cubic& curve, double dash, double gap);
// Tip at `tip`, base corners `length` to the left, 0.6 * length above and below.
QPolygonF arrowHead(const QPointF& tip, double length);

// ---- Hit rules ------------------------------------------------------------

struct PortCandidate {
    QString nodeId;
    QPointF point;
};

// The index of the input port nearest to `point` and strictly within the drop
// radius, skipping the source's own; ties keep the earlier one. -1 when none.
int nearestInputPort(const QList<PortCandidate>& ports, const QPointF& point, const QString& sourceId);
// The index of the first curve strictly within the pick distance; -1 when none.
int pickConnection(const QList<Cubic>& curves, const QPointF& point);

// ---- View transform -------------------------------------------------------

// The largest scale on an axis.
double transformScale(const QTransform& transform);
// Scale `scale`, with `scenePoint` shown at `viewportPoint`.
QTransform centredTransform(double scale, const QPointF& scenePoint, const QPointF& viewportPoint);
// Zooms by `factor` within the scale limits, keeping the scene point under
// `viewportAnchor` where it is.
QTransform zoomedTransform(const QTransform& transform, double factor, const QPointF& viewportAnchor);
// Keeps the visible part of the scene within the pan limits.
QTransform clampedPan(const QTransform& transform, const QSizeF& viewport);

// ---- Minimap --------------------------------------------------------------

// 0,0 - 1200,800 without cards; else the cards' box grown by 80.
QRectF minimapBounds(const QList<QRectF>& cards);

// Scene to minimap for painting: proportions kept, centred in the box.
struct MinimapMapping {
    QRectF bounds;
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;

    QPointF map(const QPointF& scene) const;
};
MinimapMapping minimapMapping(const QRectF& bounds, const QSizeF& box = {kMinimapWidth, kMinimapHeight});
// The scene point of a press: the box stretched over the bounds per axis.
QPointF minimapPressToScene(const QPointF& local, const QRectF& bounds,
                            const QSizeF& box = {kMinimapWidth, kMinimapHeight});

}  // namespace vx::app::canvas
