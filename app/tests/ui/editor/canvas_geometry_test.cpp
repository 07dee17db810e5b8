// The canvas's geometry: curves, samples, the drop and tap rules, zooming,
// panning and the minimap's mappings.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/editor/canvas_geometry.h"

namespace vx::app::canvas {
namespace {

TEST(CanvasGeometry, CardPortsSitAtHalfTheCardHeight) {
    const QRectF expanded = cardRect(QPointF(100, 200), false);
    const QRectF collapsed = cardRect(QPointF(100, 200), true);
    EXPECT_EQ(expanded.size(), QSizeF(232, 104));
    EXPECT_EQ(collapsed.size(), QSizeF(232, 46));
    EXPECT_EQ(inputPortPoint(expanded), QPointF(100, 252));
    EXPECT_EQ(outputPortPoint(expanded), QPointF(332, 252));
    EXPECT_EQ(inputPortPoint(collapsed), QPointF(100, 223));
    EXPECT_EQ(outputPortPoint(collapsed), QPointF(332, 223));
}

TEST(CanvasGeometry, CurveControlsAndMidpoint) {
    struct Case {
        QPointF from, to;
        double c;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, 48},       // close targets bulge out and back
        {{0, 0}, {400, 50}, 200},    // half the horizontal distance
        {{500, 0}, {100, 80}, 200},  // a target to the left still loops out to the right
        {{0, 0}, {-40, 0}, 48},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(controlOffset(c.from, c.to), c.c);
        const Cubic curve = connectionCurve(c.from, c.to);
        EXPECT_EQ(curve.p1, QPointF(c.from.x() + c.c, c.from.y()));
        EXPECT_EQ(curve.p2, QPointF(c.to.x() - c.c, c.to.y()));
        const QPointF mid = curve.pointAt(0.5);
        EXPECT_NEAR(mid.x(), curveMidpoint(c.from, c.to).x(), 1e-9);
        EXPECT_NEAR(mid.y(), curveMidpoint(c.from, c.to).y(), 1e-9);
    }
}

TEST(CanvasGeometry, SamplesFollowTheMeasuredLength) {
    struct Case {
        QPointF to;
        double length;
        int points;
    };
    // Straight curves, so their length is known exactly.
    const Case cases[] = {{{60, 0}, 60, 9}, {{240, 0}, 240, 21}, {{250, 0}, 250, 21}, {{95, 0}, 95, 9}};
    for (const Case& c : cases) {
        const Cubic curve = connectionCurve(QPointF(0, 0), c.to);
        EXPECT_NEAR(CurveMeasure(curve).length(), c.length, 1e-6);
        const QList<QPointF> points = samplePoints(curve);
        ASSERT_EQ(points.size(), c.points) << c.length;
        EXPECT_EQ(points.first(), QPointF(0, 0));
        EXPECT_NEAR(points.last().x(), c.to.x(), 1e-9);
        // Equal lengths apart.
        const double step = c.length / (c.points - 1);
        for (int i = 1; i < points.size(); ++i)
            EXPECT_NEAR(points[i].x() - points[i - 1].x(), step, 0.05);
    }
}

TEST(CanvasGeometry, TapPicksTheFirstCurveStrictlyNearerThanNine) {
    const QList<Cubic> curves = {connectionCurve({0, 0}, {240, 0}), connectionCurve({0, 5}, {240, 5})};
    struct Case {
        QPointF tap;
        int picked;
    };
    const Case cases[] = {
        {{120, -8}, 0},    // 8 above a sample of the first curve
        {{120, -9}, -1},   // 9 is not below 9
        {{120, 2}, 0},     // both are close: the first in order wins
        {{120, 13.5}, 1},  // 8.5 below the second, 13.5 below the first
        {{400, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickConnection(curves, c.tap), c.picked) << c.tap.x() << "," << c.tap.y();
}

TEST(CanvasGeometry, DropFindsTheNearestInputPortBelowTwenty) {
    const QList<PortCandidate> ports = {
        {QStringLiteral("source"), {0, 0}},
        {QStringLiteral("a"), {100, 0}},
        {QStringLiteral("b"), {100, 30}},
        {QStringLiteral("c"), {100, 60}},
    };
    struct Case {
        QPointF drop;
        int target;
    };
    const Case cases[] = {
        {{80.1, 0}, 1},  // 19.9 away
        {{80, 0}, -1},   // exactly 20
        {{0, 0}, -1},    // the source's own port never counts
        {{100, 15}, 1},  // a and b equally near: the earlier wins
        {{100, 45}, 2},  // b and c equally near: the earlier wins
        {{100, 55}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestInputPort(ports, c.drop, QStringLiteral("source")), c.target)
            << c.drop.x() << "," << c.drop.y();
}

TEST(CanvasGeometry, DashesRestartAtTheCurveStart) {
    const Cubic curve = connectionCurve({0, 0}, {100, 0});  // straight, length 100
    const QList<Cubic> pieces = dashPieces(curve, 8, 5);
    ASSERT_EQ(pieces.size(), 8);  // starts at 0, 13, ..., 91
    for (int i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR(pieces[i].p0.x(), 13.0 * i, 0.05);
        EXPECT_NEAR(pieces[i].p3.x(), 13.0 * i + 8, 0.05);
    }
}

TEST(CanvasGeometry, ArrowHeadPointsIntoTheInputPort) {
    EXPECT_EQ(arrowHead({100, 50}, 9), QPolygonF({{100, 50}, {91, 44.6}, {91, 55.4}}));
}

TEST(CanvasGeometry, ZoomStaysWithinLimitsAndKeepsTheAnchor) {
    struct Case {
        double scale, factor, expected;
    };
    const Case cases[] = {{2.4, kZoomInFactor, 2.5}, {0.21, kZoomOutFactor, 0.2}, {1, kZoomInFactor, 1.2}};
    const QPointF anchor(400, 300);
    for (const Case& c : cases) {
        const QTransform before = centredTransform(c.scale, QPointF(1000, 700), QPointF(123, 45));
        const QPointF underAnchor = before.inverted().map(anchor);
        const QTransform after = zoomedTransform(before, c.factor, anchor);
        EXPECT_NEAR(transformScale(after), c.expected, 1e-12);
        const QPointF stillThere = after.map(underAnchor);
        EXPECT_NEAR(stillThere.x(), anchor.x(), 1e-9);
        EXPECT_NEAR(stillThere.y(), anchor.y(), 1e-9);
    }
}

TEST(CanvasGeometry, PanStopsFourThousandBeyondTheBox) {
    const QSizeF viewport(1000, 800);
    struct Case {
        QPointF topLeft, expected;  // scene points under the viewport's corner
    };
    const Case cases[] = {
        {{-3000, -2000}, {-3000, -2000}},
        {{-9000, 100}, {-4000, 100}},
        {{11500, 9900}, {11000, 9200}},  // right edge 12000, bottom 10000
    };
    for (const Case& c : cases) {
        const QTransform after = clampedPan(centredTransform(1, c.topLeft, QPointF(0, 0)), viewport);
        EXPECT_EQ(after.inverted().map(QPointF(0, 0)), c.expected);
        EXPECT_DOUBLE_EQ(transformScale(after), 1);
    }
}

TEST(CanvasGeometry, MinimapBoundsAndMappings) {
    EXPECT_EQ(minimapBounds({}), QRectF(0, 0, 1200, 800));
    const QRectF one = minimapBounds({cardRect(QPointF(0, 0), false)});
    EXPECT_EQ(one, QRectF(QPointF(-80, -80), QPointF(312, 184)));

    // Painting keeps the proportions and centres the picture.
    const MinimapMapping wide = minimapMapping(QRectF(0, 0, 1960, 660));
    EXPECT_DOUBLE_EQ(wide.scale, 0.1);
    EXPECT_DOUBLE_EQ(wide.offsetX, 0);
    EXPECT_DOUBLE_EQ(wide.offsetY, 33);
    EXPECT_EQ(wide.map(QPointF(980, 330)), QPointF(98, 66));

    // A press in the middle is the middle of the bounds, whatever their shape.
    EXPECT_EQ(minimapPressToScene(QPointF(98, 66), one), one.center());
    EXPECT_EQ(minimapPressToScene(QPointF(0, 132), one), one.bottomLeft());
}

}  // namespace
}  // namespace vx::app::canvas
