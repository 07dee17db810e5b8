/*
 * Paints an animated title card whose every frame is worked out from the widget's size and one
 * number, the animation value t. The first show starts the animation, each change of value asks
 * for a repaint, and paintEvent gets that moment's sizes and opacities from splashFrame. What
 * outlasts a frame is the dot grid, kept as a pixmap until size or pixel ratio changes, and the
 * logo. The logo is read on a worker thread and made into a pixmap on the widget's own thread;
 * frames painted before then leave it out.
 */
#include "ui/splash/splash_view.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "l10n/app_localizations.h"
#include "services/asset_path.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"
#include "ui/splash/splash_geometry.h"

namespace vx::app {
namespace {

constexpr Text kTagline{"Plan once. Build fast.", "Planea una vez. Construye rápido."};
const QColor kNodeHalo{0x3E, 0x7C, 0xA6};

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

QFont spacedFont(double pixelSize, QFont::Weight weight, double spacing) {
    QFont font = uiFont(pixelSize, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// Centred text whose letter spacing follows every letter, the last one too:
// shifting by half a spacing keeps the letters themselves centred.
void drawSpacedText(QPainter& painter, const QRectF& line, const QString& text, double spacing) {
    painter.drawText(line.translated(spacing / 2, 0), Qt::AlignHCenter | Qt::AlignVCenter, text);
}

}  // namespace

SplashView::SplashView(QWidget* parent, const QString& logoPath)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("splash"));
    // Decoding the logo would hold back the window's first frame by several
    // milliseconds. Read ahead of time and in the screen's own pixel format,
    // it becomes a pixmap on this thread without another pass over it.
    connect(&logoRead_, &QFutureWatcher<QImage>::finished, this, [this] {
        // takeResult moves the image out of the future, so it works once per read. With `this` as
        // the connection's context the slot runs on the widget's thread, where pixmaps may be
        // made.
        logo_ = QPixmap::fromImage(logoRead_.future().takeResult());
        update();
    });
    const QString path = logoPath.isEmpty() ? assetPath(QStringLiteral("assets/images/logo.png")) : logoPath;
    // Set after the connection above, so that a quick read can't finish before anyone listens. The
    // worker holds its own copy of the path and touches no member of the widget.
    logoRead_.setFuture(QtConcurrent::run([path] {
        QImage logo = readImageFile(path);
        // A null image has no alpha channel, so it passes through unconverted and ends as a null
        // pixmap, which paintEvent skips.
        if (logo.hasAlphaChannel()) logo.convertTo(QImage::Format_ARGB32_Premultiplied);
        return logo;
    }));
    // Qt needn't clear the widget before painting, because paintEvent first covers all of it with
    // the grid pixmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kSplashAnimationMillis);
    // The overload without arguments drops the new value; paintEvent reads it back through
    // progress().
    connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    tagline_ = AppLocalizations::of(this).text(kTagline);
}

double SplashView::progress() const {
    return animation_->currentValue().toDouble();
}

void SplashView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again after a hide, and without this flag each of them would start the
    // animation over.
    if (started_) return;
    started_ = true;
    animation_->start();
}

void SplashView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Dropping the pixmap is enough: the next paintEvent rebuilds it, so several resizes between
    // two paints cost one rebuild.
    grid_ = QPixmap();
}

void SplashView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        tagline_ = AppLocalizations::of(this).text(kTagline);
        update();
    }
    QWidget::changeEvent(event);
}

void SplashView::paintGrid() {
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: an 800 by 600 widget at ratio 1.5 gets 1200 by 900. Setting the
    // ratio before the painter opens lets the dots stay in widget coordinates.
    grid_ = QPixmap(size() * ratio);
    grid_.setDevicePixelRatio(ratio);
    grid_.fill(theme::kBackground);
    QPainter painter(&grid_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(theme::kStrongBorder, 0.22));
    for (const QPointF& dot : splashGridDots(QSizeF(size())))
        painter.drawEllipse(dot, 0.8, 0.8);
}

void SplashView::paintEvent(QPaintEvent*) {
    // The size comparison also catches a changed pixel ratio, which can come without a resize when
    // the window moves to another screen.
    if (grid_.isNull() || grid_.size() != size() * devicePixelRatioF()) paintGrid();
    const QSizeF area(size());
    const SplashFrame f = splashFrame(area, progress());

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.drawPixmap(0, 0, grid_);

    // Network.
    QPen link(withOpacity(theme::kAccent, 0.16), 1.4);
    link.setCapStyle(Qt::RoundCap);
    link.setJoinStyle(Qt::RoundJoin);
    painter.setPen(link);
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < kSplashLinkCount; ++k) {
        if (f.linkAmount[k] <= 0) continue;
        const QList<QPointF> points = splashLinkPolyline(k, area, f.linkSegments[k]);
        if (points.size() < 2) continue;
        painter.drawPolyline(points.constData(), int(points.size()));
    }
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < kSplashNodeCount; ++k) {
        if (f.nodeSize[k] <= 0) continue;
        const QPointF centre = splashNode(k, area);
        painter.setBrush(withOpacity(kNodeHalo, 0.30));
        // Halo and dot grow together: at a node size of 0.5 their radii are 2.75 and 1.1.
        painter.drawEllipse(centre, 5.5 * f.nodeSize[k], 5.5 * f.nodeSize[k]);
        painter.setBrush(withOpacity(theme::kAccent, 0.35));
        painter.drawEllipse(centre, 2.2 * f.nodeSize[k], 2.2 * f.nodeSize[k]);
    }

    // The card's column, centred both ways.
    const QFont title = spacedFont(f.titleSize, QFont::ExtraBold, 9);
    const QFont tagline = spacedFont(12, QFont::Normal, 1.4);
    const double titleHeight = QFontMetricsF(title).height();
    const double taglineHeight = QFontMetricsF(tagline).height();
    const double circle = f.logoSize + 30;
    // Must add up the same steps by which y advances below, including the 8 between title and
    // tagline, or the column sits off centre.
    const double content = circle + f.logoGap + titleHeight + 8 + taglineHeight + f.barGap + kSplashBarHeight;
    const QRectF card((area.width() - kSplashCardWidth) / 2, (area.height() - f.cardHeight) / 2,
                      kSplashCardWidth, f.cardHeight);
    double y = card.top() + (card.height() - content) / 2;
    const double middle = card.center().x();

    // Logo in its glowing circle, entering with a small overshoot.
    const QPointF centre(middle, y + circle / 2);
    painter.save();
    painter.setOpacity(f.logoOpacity);
    // With the origin at the circle's centre, the scaling grows the logo in place instead of
    // shifting it.
    painter.translate(centre);
    painter.scale(f.logoScale, f.logoScale);
    const double radius = circle / 2;
    const double glowEdge = radius + f.glowSpread;
    const double glowOuter = glowEdge + f.glowBlur;
    QRadialGradient glow(QPointF(0, 0), glowOuter);
    const QColor glowColour = withOpacity(theme::kAccent, f.glowOpacity);
    glow.setColorAt(0, glowColour);
    // With radius 60, spread 4 and blur 20 the edge is 64 and the outer radius 84: full colour up
    // to 54/84, half at 64/84, none at 1. The max keeps the stop from going negative when the blur
    // is more than twice the edge.
    glow.setColorAt(std::max(0.0, (glowEdge - f.glowBlur / 2) / glowOuter), glowColour);
    glow.setColorAt(glowEdge / glowOuter, withOpacity(theme::kAccent, f.glowOpacity * 0.5));
    glow.setColorAt(1, withOpacity(theme::kAccent, 0));
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(0, 0), glowOuter, glowOuter);
    painter.setBrush(theme::kPanel);
    painter.setPen(QPen(withOpacity(theme::kAccent, 0.35), 1));
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    if (!logo_.isNull()) {
        const QRectF box(-f.logoSize / 2, -f.logoSize / 2, f.logoSize, f.logoSize);
        painter.drawPixmap(box, logo_, QRectF(logo_.rect()));
    }
    painter.restore();
    y += circle + f.logoGap;

    // Title and tagline fade in together.
    painter.save();
    painter.setOpacity(f.titleOpacity);
    painter.setFont(title);
    painter.setPen(theme::kText);
    // The extra 200 on each side leaves room for text wider than the card without moving its
    // centre.
    drawSpacedText(painter, QRectF(card.left() - 200, y, card.width() + 400, titleHeight),
                   QStringLiteral("VERMILUX STUDIO"), 9);
    y += titleHeight + 8;
    painter.setFont(tagline);
    painter.setPen(withOpacity(theme::kAccent, 0.85));
    drawSpacedText(painter, QRectF(card.left() - 200, y, card.width() + 400, taglineHeight), tagline_, 1.4);
    painter.restore();
    y += taglineHeight + f.barGap;

    // Progress bar showing t, on whole pixels so its two rows stay sharp.
    const QRectF track(std::round(middle - kSplashBarWidth / 2), std::round(y), kSplashBarWidth,
                       kSplashBarHeight);
    painter.fillRect(track, theme::kDivider);
    painter.fillRect(QRectF(track.topLeft(), QSizeF(kSplashBarWidth * f.t, kSplashBarHeight)),
                     theme::kAccent);
}

}  // namespace vx::app
