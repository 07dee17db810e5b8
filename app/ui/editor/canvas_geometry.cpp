/*
 * Computes the canvas geometry in plain numbers: card parts, connection curves, hit rules, the
 * view transform and the minimap mapping. Card rectangles give the port points, and two port
 * points give a cubic whose ends run level. CurveMeasure turns distances along that cubic into
 * curve parameters, which the samples and dashes are built on, and picking then tests a point
 * against those samples. The view functions build a new transform from an old one rather than
 * changing it, so a caller has to store the result.
 */
#include "ui/editor/canvas_geometry.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "state/editor_controller.h"

namespace vx::app::canvas {
namespace {

QPointF lerp(const QPointF& a, const QPointF& b, double t) {
    return a + (b - a) * t;
}

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace

// ---- Cards ----------------------------------------------------------------

double cardHeight(bool collapsed) {
    return collapsed ? kCollapsedCardHeight : kCardHeight;
}

QRectF cardRect(const QPointF& topLeft, bool collapsed) {
    return QRectF(topLeft, QSizeF(kCardWidth, cardHeight(collapsed)));
}

// Ports sit at half the card's height, so collapsing a card moves them up while its top left
// corner stays put.
QPointF inputPortPoint(const QRectF& card) {
    return QPointF(card.left(), card.top() + card.height() / 2);
}

QPointF outputPortPoint(const QRectF& card) {
    return QPointF(card.left() + kCardWidth, card.top() + card.height() / 2);
}

QRectF portRect(const QPointF& centre) {
    const double r = kPortDiameter / 2;
    return QRectF(centre.x() - r, centre.y() - r, kPortDiameter, kPortDiameter);
}

// Measured from the top right corner, so the toggle keeps its place when the card collapses. The
// external links icon is measured from the bottom and moves with it.
QRectF collapseToggleRect(const QRectF& card) {
    return QRectF(card.right() - 8 - 20, card.top() + 5, 20, 20);
}

QRectF externalLinksIconRect(const QRectF& card) {
    return QRectF(card.right() - 10 - 14, card.bottom() - 8 - 14, 14, 14);
}

// ---- Connection curve -----------------------------------------------------

QPointF Cubic::pointAt(double t) const {
    const double u = 1 - t;
    const double a = u * u * u;
    const double b = 3 * u * u * t;
    const double c = 3 * u * t * t;
    const double d = t * t * t;
    return QPointF(a * p0.x() + b * p1.x() + c * p2.x() + d * p3.x(),
                   a * p0.y() + b * p1.y() + c * p2.y() + d * p3.y());
}

// Gives the part of the curve between t0 and t1 as a cubic of its own, with t0 expected not to
// exceed t1.
Cubic Cubic::segment(double t0, double t1) const {
    // Split at t1 and keep the first part, then split that at t0 / t1 and keep
    // the second part.
    const QPointF a = lerp(p0, p1, t1), b = lerp(p1, p2, t1), c = lerp(p2, p3, t1);
    const QPointF d = lerp(a, b, t1), e = lerp(b, c, t1);
    const Cubic head{p0, a, d, lerp(d, e, t1)};
    // With t0 at zero the head is already the answer. The test on t1 also keeps the division below
    // from dividing by zero.
    if (t0 <= 0 || t1 <= 0) return head;
    // The head has its own parameter from 0 to 1, so t0 must be rescaled: for 0.25 to 0.5 the
    // second split is at 0.5.
    const double s = t0 / t1;
    const QPointF f = lerp(head.p0, head.p1, s), g = lerp(head.p1, head.p2, s), h = lerp(head.p2, head.p3, s);
    const QPointF i = lerp(f, g, s), j = lerp(g, h, s);
    return Cubic{lerp(i, j, s), j, h, head.p3};
}

// A cubic stays within the hull of its four points, so this box contains the curve but may be
// larger than it.
QRectF Cubic::controlBounds() const {
    const double left = std::min({p0.x(), p1.x(), p2.x(), p3.x()});
    const double right = std::max({p0.x(), p1.x(), p2.x(), p3.x()});
    const double top = std::min({p0.y(), p1.y(), p2.y(), p3.y()});
    const double bottom = std::max({p0.y(), p1.y(), p2.y(), p3.y()});
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Half the horizontal distance, but at least 48, so close or stacked cards still get a visible
// bend: 60 apart gives 48, 200 apart gives 100. The absolute value keeps the offset positive when
// the target lies to the left.
double controlOffset(const QPointF& from, const QPointF& to) {
    return std::max(std::abs(to.x() - from.x()) / 2, 48.0);
}

Cubic connectionCurve(const QPointF& from, const QPointF& to) {
    const double c = controlOffset(from, to);
    return Cubic{from, QPointF(from.x() + c, from.y()), QPointF(to.x() - c, to.y()), to};
}

// Holds for curves from connectionCurve: their control offsets cancel at t = 0.5, leaving the
// plain average of the ends.
QPointF curveMidpoint(const QPointF& from, const QPointF& to) {
    return (from + to) / 2;
}

QPainterPath curvePath(const Cubic& curve) {
    QPainterPath path(curve.p0);
    path.cubicTo(curve.p1, curve.p2, curve.p3);
    return path;
}

// Equal steps of t are not equal distances along the curve, so this adds up the chords between
// kSteps + 1 points. The running lengths never decrease, which the binary search in parameterAt
// relies on.
CurveMeasure::CurveMeasure(const Cubic& curve) : curve_(curve) {
    lengths_[0] = 0;
    QPointF previous = curve.p0;
    for (int i = 1; i <= kSteps; ++i) {
        const QPointF point = curve.pointAt(double(i) / kSteps);
        lengths_[i] = lengths_[i - 1] + distance(previous, point);
        previous = point;
    }
}

double CurveMeasure::parameterAt(double length) const {
    // These two exits clamp lengths outside the curve and leave the search an index of at least 1,
    // so i - 1 is valid.
    if (length <= 0) return 0;
    if (length >= lengths_[kSteps]) return 1;
    const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), length);
    const int i = int(it - lengths_.begin());  // lengths_[i - 1] < length <= lengths_[i]
    const double span = lengths_[i] - lengths_[i - 1];
    const double within = span > 0 ? (length - lengths_[i - 1]) / span : 0;
    // Interpolates within the step found: three quarters through the fifth step gives (4 + 0.75) /
    // kSteps.
    return (i - 1 + within) / kSteps;
}

// Counts intervals, not points: one per full 12 units and at least 8, so a length of 60 gives 8
// and 250 gives 20.
int sampleCount(double length) {
    // The small allowance keeps a measured 240 that came out as 239.99999 at 20.
    return std::max(int(std::floor(length / 12 + 1e-9)), 8);
}

// Returns n + 1 points evenly spaced along the curve, both ends included. Since n is at least 8,
// the division by n is valid even for a curve of no length.
QList<QPointF> samplePoints(const Cubic& curve) {
    const CurveMeasure measure(curve);
    const double length = measure.length();
    const int n = sampleCount(length);
    QList<QPointF> points;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i)
        points.append(measure.pointAt(i * length / n));
    return points;
}

// Measures to the nearest sample, so the result is never less than the true distance to the curve.
double distanceToCurve(const QPointF& point, const Cubic& curve) {
    double best = std::numeric_limits<double>::infinity();
    for (const QPointF& sample : samplePoints(curve))
        best = std::min(best, distance(point, sample));
    return best;
}

QList<Cubic> dashPieces(const Cubic& curve, double dash, double gap) {
    QList<Cubic> pieces;
    const CurveMeasure measure(curve);
    const double length = measure.length();
    // Dash plus gap must be positive for the loop to end. The last dash is cut at the curve's end:
    // length 25 with dash 6 and gap 4 gives 0 to 6, 10 to 16 and 20 to 25.
    for (double d = 0; d < length;) {
        const double end = std::min(d + dash, length);
        pieces.append(curve.segment(measure.parameterAt(d), measure.parameterAt(end)));
        d = end + gap;
    }
    return pieces;
}

// Points right, matching the level, rightward arrival of connectionCurve. A length of 10 puts the
// back corners 10 to the left and 6 above and below the tip.
QPolygonF arrowHead(const QPointF& tip, double length) {
    return QPolygonF({tip, QPointF(tip.x() - length, tip.y() - 0.6 * length),
                      QPointF(tip.x() - length, tip.y() + 0.6 * length)});
}

// ---- Hit rules ------------------------------------------------------------

int nearestInputPort(const QList<PortCandidate>& ports, const QPointF& point, const QString& sourceId) {
    int best = -1;
    // Starting at the drop radius makes it the limit: a port exactly that far away is not taken.
    // On a tie the earlier port stays.
    double bestDistance = kDropRadius;
    for (int i = 0; i < ports.size(); ++i) {
        // Skips the source's own node, so a connection cannot be dropped back on it.
        if (ports[i].nodeId == sourceId) continue;
        const double d = distance(point, ports[i].point);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Returns the first curve in list order that is close enough, not the closest one, or -1 when
// there is none.
int pickConnection(const QList<Cubic>& curves, const QPointF& point) {
    for (int i = 0; i < curves.size(); ++i) {
        // Every sample lies inside the control box, so a point this far from
        // the box is too far from every sample.
        const QRectF near =
            curves[i].controlBounds().adjusted(-kPickDistance, -kPickDistance, kPickDistance, kPickDistance);
        if (!near.contains(point)) continue;
        if (distanceToCurve(point, curves[i]) < kPickDistance) return i;
    }
    return -1;
}

// ---- View transform -------------------------------------------------------

double transformScale(const QTransform& transform) {
    return std::max(std::abs(transform.m11()), std::abs(transform.m22()));
}

// Solves for the offset that puts scenePoint on viewportPoint: scale 2 with scene (100, 50) at
// viewport (300, 200) gives an offset of (100, 100).
QTransform centredTransform(double scale, const QPointF& scenePoint, const QPointF& viewportPoint) {
    return QTransform(scale, 0, 0, scale, viewportPoint.x() - scale * scenePoint.x(),
                      viewportPoint.y() - scale * scenePoint.y());
}

QTransform zoomedTransform(const QTransform& transform, double factor, const QPointF& viewportAnchor) {
    // The limits apply to the resulting scale, not to the factor, so zooming further at a limit
    // leaves the scale there.
    const double scale = std::clamp(transformScale(transform) * factor, kMinScale, kMaxScale);
    // The anchor must come from the old transform: it is the scene point under the pointer, which
    // the new one puts back in the same place.
    const QPointF anchor = transform.inverted().map(viewportAnchor);
    return centredTransform(scale, anchor, viewportAnchor);
}

QTransform clampedPan(const QTransform& transform, const QSizeF& viewport) {
    const double scale = transformScale(transform);
    if (scale <= 0) return transform;
    const QRectF limits(-kPanMargin, -kPanMargin, kSceneWidth + 2 * kPanMargin,
                        kSceneHeight + 2 * kPanMargin);
    const QPointF topLeft = transform.inverted().map(QPointF(0, 0));
    const double width = viewport.width() / scale;
    const double height = viewport.height() / scale;
    auto clampAxis = [](double start, double extent, double low, double high) {
        // A view larger than the limits is centred on them, which also keeps the bounds of the
        // clamp below in order. With limits -100 to 500 and an extent of 800 the start is -200,
        // leaving 100 spare on both sides.
        if (extent >= high - low) return (low + high - extent) / 2;
        return std::clamp(start, low, high - extent);
    };
    const double left = clampAxis(topLeft.x(), width, limits.left(), limits.right());
    const double top = clampAxis(topLeft.y(), height, limits.top(), limits.bottom());
    return centredTransform(scale, QPointF(left, top), QPointF(0, 0));
}

// ---- Minimap --------------------------------------------------------------

QRectF minimapBounds(const QList<QRectF>& cards) {
    // An empty level still needs a box with a size, because minimapMapping divides by its width
    // and height.
    if (cards.isEmpty()) return QRectF(0, 0, 1200, 800);
    QRectF box = cards.first();
    for (const QRectF& card : cards)
        box = box.united(card);
    return box.adjusted(-kMinimapMargin, -kMinimapMargin, kMinimapMargin, kMinimapMargin);
}

QPointF MinimapMapping::map(const QPointF& scene) const {
    return QPointF((scene.x() - bounds.left()) * scale + offsetX,
                   (scene.y() - bounds.top()) * scale + offsetY);
}

MinimapMapping minimapMapping(const QRectF& bounds, const QSizeF& box) {
    MinimapMapping mapping;
    mapping.bounds = bounds;
    // The smaller ratio fits both axes without distortion, and the offsets centre what remains:
    // bounds of 1200 by 800 in a box of 180 by 100 give scale 0.125, offsetX 15 and offsetY 0.
    mapping.scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    mapping.offsetX = (box.width() - bounds.width() * mapping.scale) / 2;
    mapping.offsetY = (box.height() - bounds.height() * mapping.scale) / 2;
    return mapping;
}

// Takes the press as a fraction of the box on each axis: (45, 50) in a box of 180 by 100 is a
// quarter across and halfway down the bounds. The box must not be empty.
QPointF minimapPressToScene(const QPointF& local, const QRectF& bounds, const QSizeF& box) {
    return QPointF(bounds.left() + local.x() / box.width() * bounds.width(),
                   bounds.top() + local.y() / box.height() * bounds.height());
}

}  // namespace vx::app::canvas
