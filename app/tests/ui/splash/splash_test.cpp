// The splash's geometry and amounts as functions of the size and t, and what
// its one widget paints from them.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include "ui/common/theme.h"
#include "ui/splash/splash_geometry.h"
#include "ui/splash/splash_view.h"

namespace vx::app {
namespace {

// Checks the splash in two layers. The SplashFrame and SplashGeometry tests call plain functions:
// a size and a time t from 0 to 1 go in, and the sizes, opacities, link segments and points that
// come out are compared with worked numbers. The SplashView tests mostly set the widget's
// animation to a fixed time, grab the widget into an image and read pixels from it, so they need
// not wait for the animation to play.
TEST(SplashFrame, SizesFollowTheSmallerSide) {
    const struct {
        QSizeF size;
        double s, card, logo, title, logoGap, barGap;
    } cases[] = {
        {{1120, 700}, 1.25, 420, 172.5, 31.2, 22, 30},
        {{400, 300}, 300.0 / 560, 231, 105, 18.2, 13.2, 18},
        {{560, 900}, 1.0, 420, 150, 26, 22, 30},
        {{2000, 2000}, 2000.0 / 560, 420, 172.5, 31.2, 22, 30},
    };
    // s is the smaller side over 560: 700 / 560 = 1.25. The sizes follow it only within limits: at
    // 300 / 560 the card is 420 × 0.55 = 231 and the logo 150 × 0.7 = 105, while at 2000 / 560 the
    // logo is the same 172.5 as at 1.25.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        const SplashFrame f = splashFrame(c.size, 0.3);
        EXPECT_NEAR(f.s, c.s, 1e-9);
        EXPECT_NEAR(f.cardHeight, c.card, 1e-9);
        EXPECT_NEAR(f.logoSize, c.logo, 1e-9);
        EXPECT_NEAR(f.titleSize, c.title, 1e-9);
        EXPECT_NEAR(f.logoGap, c.logoGap, 1e-9);
        EXPECT_NEAR(f.barGap, c.barGap, 1e-9);
    }
    EXPECT_NEAR(splashFrame({400, 300}, 0).s, 0.54, 0.005);
}

TEST(SplashFrame, TheNetworkDrawsItselfOverTime) {
    const struct {
        double t;
        double p;
        std::array<int, 8> segments;
        int visibleNodes;
        double title;
    } cases[] = {
        {0.0, 0.0, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0.0},
        {0.5, 0.56, {24, 24, 24, 24, 12, 0, 0, 0}, 6, 0.15 / 0.35},
        {1500.0 / 2200,
         (1500.0 / 2200 - 0.08) / 0.75,
         {24, 24, 24, 24, 24, 24, 10, 0},
         8,
         (1500.0 / 2200 - 0.35) / 0.35},
        {1.0, 1.0, {24, 24, 24, 24, 24, 24, 24, 24}, 8, 1.0},
    };
    // The eight links are drawn one after another, at p × 8 links: t = 0.5 gives p = 0.42 / 0.75 =
    // 0.56 and 4.48 links, so four have all 24 segments and the fifth has 0.48 × 24 = 11.52,
    // rounded to 12.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        const SplashFrame f = splashFrame({1120, 700}, c.t);
        EXPECT_NEAR(f.p, c.p, 1e-9);
        EXPECT_EQ(f.linkSegments, c.segments);
        int visible = 0;
        for (const double size : f.nodeSize)
            visible += size > 0 ? 1 : 0;
        EXPECT_EQ(visible, c.visibleNodes);
        EXPECT_NEAR(f.titleOpacity, c.title, 1e-9);
    }
    const SplashFrame half = splashFrame({1120, 700}, 0.5);
    EXPECT_NEAR(half.linkAmount[4], 0.48, 1e-9);
    EXPECT_NEAR(half.titleOpacity, 0.43, 0.005);
    EXPECT_GT(half.nodeSize[5], 0);
    EXPECT_EQ(half.nodeSize[6], 0);
}

TEST(SplashFrame, LogoEntersWithTheEaseOutBackCurve) {
    EXPECT_DOUBLE_EQ(easeOutBack(0), 0);
    EXPECT_DOUBLE_EQ(easeOutBack(1), 1);
    // The curve overshoots; the logo's entry stops at 1.
    double peak = 0;
    for (int i = 1; i < 100; ++i)
        peak = std::max(peak, easeOutBack(i / 100.0));
    EXPECT_GT(peak, 1.05);
    const SplashFrame early = splashFrame({1120, 700}, 0.2);
    EXPECT_NEAR(early.logoOpacity, easeOutBack(0.32), 1e-9);
    EXPECT_NEAR(early.logoScale, 0.6 + 0.4 * easeOutBack(0.32), 1e-9);
    const SplashFrame entered = splashFrame({1120, 700}, 0.5);
    EXPECT_DOUBLE_EQ(entered.logoOpacity, 1);
    EXPECT_DOUBLE_EQ(entered.logoScale, 1);
    EXPECT_NEAR(splashFrame({1120, 700}, 0).glowOpacity, 0.21, 1e-9);
    EXPECT_NEAR(splashFrame({1120, 700}, 0).glowBlur, 61, 1e-9);
    EXPECT_NEAR(splashFrame({1120, 700}, 0).glowSpread, 11, 1e-9);
}

TEST(SplashGeometry, LinksAndGrid) {
    const QSizeF area(1000, 1000);
    const QList<QPointF> whole = splashLinkPolyline(0, area, 24);
    // 24 segments need 25 points, both ends included, which makes whole[12] the exact middle.
    ASSERT_EQ(whole.size(), 25);
    EXPECT_EQ(whole.first(), QPointF(140, 220));
    EXPECT_NEAR(whole.last().x(), 320, 1e-9);
    EXPECT_NEAR(whole.last().y(), 120, 1e-9);
    // Halfway: a quarter of each end and half of the bent-out control point.
    EXPECT_NEAR(whole[12].x(), 221, 1e-9);
    // The control point is (212, 137.6): the middle of the ends, (230, 170), moved at right angles
    // to the link by 0.18 of its length. So y is 0.25 × 220 + 0.5 × 137.6 + 0.25 × 120 = 153.8.
    EXPECT_NEAR(whole[12].y(), 153.8, 1e-9);
    EXPECT_EQ(splashLinkPolyline(4, area, 12).size(), 13);
    EXPECT_EQ(splashLinkEnds(3), (std::array<int, 2>{4, 0}));
    // Dots sit at multiples of 34 strictly inside the area: x = 102 is past the width of 100, and
    // y = 68 lies on the edge and is left out.
    EXPECT_EQ(splashGridDots({100, 68}), QList<QPointF>({{34, 34}, {68, 34}}));
    EXPECT_EQ(splashGridDots({1120, 700}).size(), 32 * 20);
}

TEST(SplashView, PaintsTheFrameOfItsAnimation) {
    SplashView view;
    view.resize(1120, 700);
    // Moves a stopped animation to 1100 of 2200 ms, so the frame painted does not depend on the
    // clock.
    view.animation()->setCurrentTime(1100);
    EXPECT_NEAR(view.progress(), 0.5, 1e-9);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(5, 5)), theme::kBackground);
    // The bar, 220 wide and centred, shows t: accent up to its middle, the
    // track after it.
    const int left = (1120 - 220) / 2;
    int trackRow = -1;
    for (int y = 350; y < 700 && trackRow < 0; ++y) {
        if (QColor(image.pixel(left + 200, y)) == theme::kDivider) trackRow = y;
    }
    // Stops here if no track was found, since the reads below would otherwise use row -1.
    ASSERT_GE(trackRow, 0);
    EXPECT_EQ(QColor(image.pixel(left + 10, trackRow)), theme::kAccent);
    EXPECT_EQ(QColor(image.pixel(left + 100, trackRow)), theme::kAccent);
    EXPECT_EQ(QColor(image.pixel(left + 120, trackRow)), theme::kDivider);
    EXPECT_EQ(QColor(image.pixel(left + 200, trackRow + 1)), theme::kDivider);
    EXPECT_EQ(QColor(image.pixel(left + 200, trackRow + 2)), theme::kBackground);
    EXPECT_EQ(QColor(image.pixel(left - 2, trackRow)), theme::kBackground);
    EXPECT_EQ(QColor(image.pixel(left + 222, trackRow)), theme::kBackground);
}

TEST(SplashView, DrawsTheLogoOnceItIsRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage red(512, 512, QImage::Format_ARGB32);
    red.fill(QColor(0xFF, 0x00, 0x00));
    const QString path = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(red.save(path));

    SplashView view(nullptr, path);
    view.resize(1120, 700);
    // The logo is not there right after construction, so the event loop has to run until the view
    // has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasLogo(); }, 5000));
    view.animation()->setCurrentTime(2200);
    const QImage image = view.grab().toImage();
    int redRows = 0;
    for (int y = 0; y < image.height(); ++y)
        redRows += QColor(image.pixel(560, y)) == QColor(0xFF, 0x00, 0x00);
    // Drawn at its full size of 172.5 at the end of the animation.
    EXPECT_GE(redRows, 170);
    // The margin allows for the half-covered rows at the logo's edges, which are not pure red.
    EXPECT_LE(redRows, 174);
}

TEST(SplashView, TheAnimationRunsOnceOver2200Milliseconds) {
    SplashView view;
    EXPECT_EQ(view.animation()->duration(), 2200);
    EXPECT_EQ(view.animation()->loopCount(), 1);
    EXPECT_EQ(view.animation()->state(), QAbstractAnimation::Stopped);
    view.show();
    EXPECT_EQ(view.animation()->state(), QAbstractAnimation::Running);
    view.hide();
    // Stopped by hand, so that a Running state after the second show could only come from a
    // restart.
    view.animation()->stop();
    view.show();
    EXPECT_EQ(view.animation()->state(), QAbstractAnimation::Stopped);
}

}  // namespace
}  // namespace vx::app
