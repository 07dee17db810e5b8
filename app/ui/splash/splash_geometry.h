// Everything the splash draws, as pure functions of the available size and
// the animation value t (0 to 1 over the splash's 2200 ms).
#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <array>

namespace vx::app {

inline constexpr int kSplashNodeCount = 8;
inline constexpr int kSplashLinkCount = 8;
inline constexpr int kSplashLinkSamples = 24;  // segments of a whole link
inline constexpr int kSplashAnimationMillis = 2200;
inline constexpr double kSplashGridStep = 34;
inline constexpr double kSplashCardWidth = 420;
inline constexpr double kSplashBarWidth = 220;
inline constexpr double kSplashBarHeight = 2;

struct SplashFrame {
    // Size-dependent.
    double s = 0;           // scale: the smaller side / 560
    double cardHeight = 0;  // the card is kSplashCardWidth wide
    double logoSize = 0;    // L; the glowing circle is L + 30 across
    double logoGap = 0;     // below the circle
    double titleSize = 0;   // pixel size of "VERMILUX STUDIO"
    double barGap = 0;      // above the progress bar

    // Time-dependent.
    double t = 0;
    double p = 0;                                       // network progress
    std::array<double, kSplashLinkCount> linkAmount{};  // 0 to 1 per link
    std::array<int, kSplashLinkCount> linkSegments{};   // drawn segments of kSplashLinkSamples
    std::array<double, kSplashNodeCount> nodeSize{};    // 0 to 1 per node
    double pulse = 0;
    double glowOpacity = 0;
    double glowBlur = 0;
    double glowSpread = 0;
    double logoOpacity = 0;
    double logoScale = 0;
    double titleOpacity = 0;  // title and tagline together
};

SplashFrame splashFrame(const QSizeF& size, double t);

// The ease-out-back curve as the cubic Bézier (0.175, 0.885, 0.32, 1.275);
// it overshoots 1 on its way.
double easeOutBack(double x);

// Node k of the network in an area of this size.
QPointF splashNode(int k, const QSizeF& size);
// The end nodes of link k, in drawing order.
std::array<int, 2> splashLinkEnds(int k);
// The first `segments` + 1 of the kSplashLinkSamples + 1 samples of link k's
// curve, starting at its first node.
QList<QPointF> splashLinkPolyline(int k, const QSizeF& size, int segments);
// Grid dots strictly inside the area.
QList<QPointF> splashGridDots(const QSizeF& size);

}  // namespace vx::app
