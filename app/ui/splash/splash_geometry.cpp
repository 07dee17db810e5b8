/*
 * Turns an area size and an animation time into the numbers needed to draw the splash. No state is
 * kept, so equal inputs give equal results. splashFrame yields sizes, opacities and the progress
 * of each link and node; its linkSegments values fit the segments argument of splashLinkPolyline,
 * which returns that much of the curve.
 */
#include "ui/splash/splash_geometry.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace vx::app {
namespace {

constexpr std::array<QPointF, kSplashNodeCount> kNodes{{
    {0.14, 0.22},
    {0.32, 0.12},
    {0.78, 0.18},
    {0.88, 0.46},
    {0.10, 0.68},
    {0.26, 0.88},
    {0.72, 0.82},
    {0.90, 0.70},
}};
constexpr std::array<std::array<int, 2>, kSplashLinkCount> kLinks{{
    {0, 1},
    {1, 2},
    {2, 3},
    {4, 0},
    {4, 5},
    {5, 6},
    {6, 7},
    {3, 7},
}};

// std::clamp wants three arguments of one type; the double parameters let callers pass integer
// bounds.
double clamp(double value, double low, double high) {
    return std::clamp(value, low, high);
}

// One coordinate of a cubic Bézier from 0 to 1 with control values a and b.
double bezier(double u, double a, double b) {
    const double v = 1 - u;
    return 3 * v * v * u * a + 3 * v * u * u * b + u * u * u;
}

}  // namespace

double easeOutBack(double x) {
    constexpr double x1 = 0.175, y1 = 0.885, x2 = 0.32, y2 = 1.275;
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // x(u) rises monotonically here, so bisection finds u.
    double low = 0, high = 1, u = x;
    for (int i = 0; i < 60; ++i) {
        u = (low + high) / 2;
        if (bezier(u, x1, x2) < x) {
            low = u;
        } else {
            high = u;
        }
    }
    return bezier(u, y1, y2);
}

SplashFrame splashFrame(const QSizeF& size, double t) {
    SplashFrame f;
    f.s = std::min(size.width(), size.height()) / 560.0;
    // The limits stop scaling at both ends: a smaller side of 280 gives s = 0.5, raised to 0.55,
    // so the height is 231.
    f.cardHeight = kSplashCardWidth * clamp(f.s, 0.55, 1.0);
    f.logoSize = 150 * clamp(f.s, 0.7, 1.15);
    f.logoGap = 22 * clamp(f.s, 0.6, 1.0);
    f.titleSize = 26 * clamp(f.s, 0.7, 1.2);
    f.barGap = 30 * clamp(f.s, 0.6, 1.0);

    f.t = clamp(t, 0, 1);
    f.p = clamp((f.t - 0.08) / 0.75, 0, 1);
    // Links grow one after another, each over an eighth of p. At p = 0.3, links 0 and 1 are whole
    // and link 2 is at 0.4, which rounds to 10 of 24 segments.
    for (int k = 0; k < kSplashLinkCount; ++k) {
        f.linkAmount[k] = clamp(8 * f.p - k, 0, 1);
        f.linkSegments[k] = int(std::lround(kSplashLinkSamples * f.linkAmount[k]));
    }
    for (int k = 0; k < kSplashNodeCount; ++k)
        f.nodeSize[k] = clamp(1.3 * f.p - k / 8.0, 0, 1);
    f.pulse = 0.5 * std::sin(2.2 * M_PI * f.t) + 0.5;
    f.glowOpacity = 0.22 * f.pulse + 0.1;
    f.glowBlur = 30 * f.pulse + 46;
    f.glowSpread = 10 * f.pulse + 6;
    // The outer clamp cuts off the curve's overshoot, so opacity and scale stay at or below 1.
    const double e = clamp(easeOutBack(clamp(1.6 * f.t, 0, 1)), 0, 1);
    f.logoOpacity = e;
    f.logoScale = 0.6 + 0.4 * e;
    f.titleOpacity = clamp((f.t - 0.35) / 0.35, 0, 1);
    return f;
}

QPointF splashNode(int k, const QSizeF& size) {
    return {kNodes[k].x() * size.width(), kNodes[k].y() * size.height()};
}

std::array<int, 2> splashLinkEnds(int k) {
    return kLinks[k];
}

QList<QPointF> splashLinkPolyline(int k, const QSizeF& size, int segments) {
    const QPointF a = splashNode(kLinks[k][0], size);
    const QPointF b = splashNode(kLinks[k][1], size);
    // The midpoint pushed sideways by 0.18 of the link's perpendicular.
    const QPointF control((a.x() + b.x()) / 2 + (b.y() - a.y()) * 0.18,
                          (a.y() + b.y()) / 2 - (b.x() - a.x()) * 0.18);
    QList<QPointF> points;
    const int last = std::clamp(segments, 0, kSplashLinkSamples);
    for (int n = 0; n <= last; ++n) {
        // Divides by the full sample count, not by last, so a growing link extends along a fixed
        // curve. Zero segments give just the start point.
        const double u = double(n) / kSplashLinkSamples;
        const double v = 1 - u;
        points.append(v * v * a + 2 * v * u * control + u * u * b);
    }
    return points;
}

QList<QPointF> splashGridDots(const QSizeF& size) {
    QList<QPointF> dots;
    // Starting at 1 with a strict comparison leaves out the edges: a width of 102 gives columns at
    // 34 and 68.
    for (int i = 1; kSplashGridStep * i < size.width(); ++i) {
        for (int j = 1; kSplashGridStep * j < size.height(); ++j)
            dots.append({kSplashGridStep * i, kSplashGridStep * j});
    }
    return dots;
}

}  // namespace vx::app
