// The canvas's scene as one picture: the background with the dot grid of the
// scene box, the connection curves with their arrowheads, and the pictures of
// the label pills and cards on top. It is kept in tiles, so that a change
// repaints only the tiles it touches; thin curves are drawn by our own
// antialiased line code and the pictures blended by our own loop, because
// the general painter costs too much per call for a thousand of each.
#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRegion>
#include <QSize>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/kinds.h"
#include "ui/editor/canvas_geometry.h"

namespace vx::app::canvas {

// Where each line of a picture has anything to show and where it is opaque,
// so that blending copies the opaque middle and skips the empty ends.
struct PictureRow {
    int first = 0;  // first pixel not fully transparent
    int solid = 0;  // the opaque run [solid, solidEnd)
    int solidEnd = 0;
    int end = 0;  // one past the last pixel not fully transparent
};
using PictureRows = std::vector<PictureRow>;
PictureRows pictureRows(const QImage& picture);

struct LinkStroke {
    Cubic curve;
    ConnectionKind kind = ConnectionKind::flow;
    bool selected = false;
};

class SceneLayer {
public:
    static constexpr int kTile = 32;  // device pixels

    // Starts over, every tile to repaint, when the size (logical pixels), the
    // pixel ratio or the view transform differ from the last call.
    void prepare(const QSize& size, qreal ratio, const QTransform& view);
    void invalidateAll();
    // Marks the tiles under a link's stroke and arrowhead for repainting.
    void invalidate(const LinkStroke& link);
    // The tiles marked since the last call, in logical pixels.
    QRegion takeInvalidated();
    // Marks the tiles under a box (device pixels), e.g. a card or a pill.
    void invalidate(const QRectF& device) { markTiles(device, true); }

    // A repair of the marked tiles that meet `region` (logical pixels): begin,
    // paint the background and curves, blend the pictures on top in order,
    // end. False when nothing there needs repainting.
    bool beginRepair(const QRegion& region);
    // True when the repair covers every tile.
    bool repairsAll() const;
    // Whether a box (device pixels) reaches a tile being repaired.
    bool touchesRepair(const QRectF& device) const;
    void paintBackground(const QList<LinkStroke>& links);
    // A premultiplied picture with its top-left corner at `at` (device pixels).
    void blend(const QImage& picture, const PictureRows& rows, const QPoint& at);
    // A picture made for another scale, stretched over `device`.
    void drawScaled(const QImage& picture, const QRectF& device);
    void endRepair();

    const QImage& image() const { return image_; }
    qreal ratio() const { return ratio_; }

private:
    struct Polyline;
    void flatten(const Cubic& curve, Polyline& out) const;
    void markTiles(const QRectF& device, bool record);
    void paintTile(int column, int row);
    void drawThin(const LinkStroke& link, const Polyline& line, double width);
    void makeDotStamp(double radius);
    // Whether a box (device pixels) reaches a tile of the current repair.
    bool repairingWithin(const QRectF& device) const;
    QRegion tilesRegion(const std::vector<int>& tiles, qreal ratio) const;
    QPainter& painter();

    QImage image_;
    uchar* bits_ = nullptr;  // image_'s pixels during a repair
    QSize size_;
    qreal ratio_ = 0;
    QTransform view_;
    QTransform device_;  // scene to device pixels
    QTransform toScene_;
    double scale_ = 1;  // device pixels per scene unit
    int columns_ = 0;
    int rows_ = 0;
    std::vector<uint8_t> valid_;
    std::vector<uint8_t> marked_;  // marked since takeInvalidated
    std::vector<int> markedList_;
    std::vector<uint8_t> repairing_;  // the tiles of the current repair
    std::vector<int> repairCounts_;   // their prefix sums, (columns + 1) x (rows + 1)
    std::vector<int> repairTiles_;
    std::unique_ptr<QPainter> painter_;
    QRectF repairArea_;  // device pixels around them
    bool allMarked_ = true;

    // The coverage of one grid dot around its centre pixel, 0..256.
    std::vector<int> stamp_;
    int stampSize_ = 1;
};

// Straight into an opaque image, for small pictures such as the minimap's:
// an antialiased line one pixel wide, and boxes with rounded corners, all
// of one size, placed on whole pixels.
void drawThinLine(QImage& image, const QPointF& from, const QPointF& to, const QColor& colour,
                  double opacity);

class BoxStamp {
public:
    BoxStamp(const QSizeF& size, double radius);
    void fill(QImage& image, const QPoint& at, const QColor& colour, double opacity, const QRect& clip) const;

private:
    int width_ = 1;
    int height_ = 1;
    std::vector<int> cover_;  // 0..256 per pixel
};

}  // namespace vx::app::canvas
