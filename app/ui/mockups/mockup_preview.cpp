/*
 * Draws a scaled thumbnail of a mockup document. Each paint cleans the document's size through
 * viewport, fits it with scaleFor and centres it with frameRect. The paint event then layers
 * shadow, clipped node tree and outline in that order, since each one covers part of the one
 * before. The only state is the document, and setDocument schedules the repaint.
 */
#include "ui/mockups/mockup_preview.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/mockups/mockup_drawing.h"

namespace vx::app {

namespace {

const QColor kFrameLine{0x3D, 0x43, 0x4F};
constexpr double kFrameRadius = 6;
constexpr double kShadowBlur = 18;

// Negative sizes become 0. With 0.0 as the first argument, std::max also turns NaN into 0.
QSizeF viewport(const MockupDoc& document) {
    return QSizeF(std::max(0.0, mockup::drawable(document.width)),
                  std::max(0.0, mockup::drawable(document.height)));
}

}  // namespace

MockupPreview::MockupPreview(MockupDoc document, QWidget* parent)
    : QWidget(parent), document_(std::move(document)) {
    setObjectName(QStringLiteral("mockupPreview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MockupPreview::setDocument(MockupDoc document) {
    document_ = std::move(document);
    update();
}

double MockupPreview::scaleFor(const QSizeF& available, double width, double height) {
    const double across = (available.width() - 8) / width;
    const double down = (available.height() - 8) / height;
    double s = std::isnan(across) ? down : std::isnan(down) ? across : std::min(across, down);
    if (std::isnan(s)) return 1;
    return std::clamp(s, 0.15, 1.0);
}

QRectF MockupPreview::frameRect() const {
    const QSizeF size = viewport(document_);
    const double s = scaleFor(QSizeF(width(), height()), size.width(), size.height());
    const QSizeF frame = size * s;
    return QRectF((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame.width(),
                  frame.height());
}

QSize MockupPreview::sizeHint() const {
    return QSize(488, 320);
}

void MockupPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF size = viewport(document_);
    const QRectF frame = frameRect();
    const double s = size.width() > 0 ? frame.width() / size.width() : 1;
    // A soft shadow: black at 35 % fading out over the blur.
    painter.setPen(Qt::NoPen);
    constexpr int kSteps = 6;
    // Six translucent rectangles, from a spread of 9 down to 1.5, overlap more towards the frame,
    // so the shadow darkens there.
    for (int i = kSteps; i >= 1; --i) {
        const double spread = kShadowBlur * i / kSteps / 2;
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.35 / kSteps)));
        painter.drawRoundedRect(frame.adjusted(-spread, -spread + 2, spread, spread + 2),
                                kFrameRadius + spread, kFrameRadius + spread);
    }
    QPainterPath shape;
    shape.addRoundedRect(frame, kFrameRadius, kFrameRadius);
    painter.save();
    painter.setClipPath(shape);
    painter.translate(frame.topLeft());
    painter.scale(s, s);
    // Without IntersectClip this would replace the rounded clip.
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    mockup::paintTree(painter, document_.root, mockup::NodeLook::preview);
    painter.restore();
    painter.setPen(QPen(kFrameLine, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius, kFrameRadius);
}

}  // namespace vx::app
