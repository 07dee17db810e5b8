/*
 * Keeps the canvas background (grid dots, connection strokes and arrowheads) in an opaque image
 * split into square tiles, and repaints the stale ones. prepare fits the image and the transforms
 * to a view; invalidate and invalidateAll clear tile flags, and takeInvalidated hands out the
 * matching region in logical pixels. beginRepair collects the stale tiles of a region and sets up
 * the pixel pointer and lookup tables that the drawing calls share. After it returns true,
 * paintBackground comes first because it overwrites whole tiles; blend, drawScaled and painter
 * then add to them, and endRepair marks them valid. Strokes up to a few pixels wide are plotted by
 * hand, wider ones go through QPainter.
 */
#include "ui/editor/canvas_raster.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/common/theme.h"
#include "ui/editor/kind_styles.h"

namespace vx::app::canvas {
namespace {

const QColor kGridDot(0x20, 0x24, 0x2B);

constexpr double kThinLimit = 1.0;     // device pixels; up to here a stroke is one pixel, faded
constexpr double kOwnStrokeLimit = 6;  // device pixels; wider strokes go to the general stroker
constexpr double kSegmentLength = 8;   // device pixels per flattened piece

// Scene units: callers multiply by scale_ to get device pixels. At scale_ 2 a selected link is 6
// pixels wide and still takes the drawThin path, since that limit is inclusive.
double strokeWidth(const LinkStroke& link) {
    return link.selected ? 3 : 2;
}

double arrowLength(const LinkStroke& link) {
    return link.selected ? 9 : 7;
}

// Dash and gap in scene units; none for a solid line.
bool dashPattern(ConnectionKind kind, double& dash, double& gap) {
    // A false return leaves dash and gap as the caller set them.
    switch (kind) {
    case ConnectionKind::flow:
        return false;
    case ConnectionKind::dataFlow:
        dash = 8;
        gap = 5;
        return true;
    case ConnectionKind::dependency:
        dash = 3;
        gap = 4;
        return true;
    }
    return false;
}

// Antialiased lines of at most one pixel, one column (or row) at a time,
// blended into an opaque image, only inside the tiles being repainted (when
// there is a mask).
struct Plotter {
    uint32_t* bits;
    qsizetype stride;  // in pixels
    int width;
    int height;
    // One byte per tile, row by row with `columns` to a row; a null mask lets the whole image be
    // written.
    const uint8_t* mask;
    int columns;
    int r, g, b;
    int alpha;             // 0..256: opacity, times the line's width for a thin line
    double halfWidth = 0;  // a wide line's half width; 0 for a thin line

    void plot(int x, int y, int coverage) const {
        // The unsigned casts turn negative coordinates into huge values, so one comparison per
        // axis rejects both sides.
        if (unsigned(x) >= unsigned(width) || unsigned(y) >= unsigned(height)) return;
        if (mask && !mask[(y / SceneLayer::kTile) * columns + x / SceneLayer::kTile]) return;
        // Coverage and alpha both run to 256, so the product shifted by 8 stays in 0..256:
        // coverage 128 with alpha 192 gives 96.
        const int a = (coverage * alpha) >> 8;
        if (a <= 0) return;
        uint32_t& p = bits[y * stride + x];
        const int pr = int(p >> 16) & 0xFF;
        const int pg = int(p >> 8) & 0xFF;
        const int pb = int(p) & 0xFF;
        // At a = 256 the mix yields exactly the line's colour, at smaller values a step towards
        // it. The top byte is forced to 0xFF so that the image stays opaque.
        p = 0xFF000000u | uint32_t(pr + (((r - pr) * a) >> 8)) << 16 |
            uint32_t(pg + (((g - pg) * a) >> 8)) << 8 | uint32_t(pb + (((b - pb) * a) >> 8));
    }

    // Pixel centres at half-integers; the columns [ceil(x0 - 0.5), ceil(x1 - 0.5))
    // so that joined pieces do not draw their shared column twice. The minor
    // coordinate runs in 16.16 fixed point.
    void line(double x0, double y0, double x1, double y1) const {
        // Steep lines swap their axes, so the loop below always runs along the longer one and the
        // gradient stays within -1..1. Without this a near-vertical line would have holes.
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        if (steep) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double dx = x1 - x0;
        // After the swap dx is 0 only when both ends coincide, so the guard just avoids dividing
        // zero by zero.
        const double gradient = dx > 0 ? (y1 - y0) / dx : 0;
        const int limit = steep ? height : width;
        // From 2.3 to 5.7 this gives columns 2 to 5, whose centres 2.5 to 5.5 lie between the
        // ends; a piece going on from 5.7 starts at column 6.
        const int first = std::max(ceilToInt(x0 - 0.5), 0);
        const int last = std::min(ceilToInt(x1 - 0.5), limit);
        if (first >= last) return;
        // The minor coordinate at the centre of the first column, less half a pixel, so that a
        // whole number means the centre of a pixel. wide() works with pixel edges and gets the
        // half added back.
        const double start = y0 + gradient * (first + 0.5 - x0) - 0.5;
        // Far outside the image the fixed-point form would overflow; such
        // pieces have nothing to draw anyway.
        if (std::abs(start) > 30000 || std::abs(start + gradient * (last - first)) > 30000) return;
        if (halfWidth > 0) {
            wide(first, last, start + 0.5, gradient, steep);
            return;
        }
        // The upper bits are the pixel, the next eight the share of its neighbour. At 10.25, pixel
        // 10 gets 192 and pixel 11 gets 64, so each column adds up to 256. The shift rounds down
        // for negative values too.
        qint64 y = roundToInt64(start * 65536);
        const qint64 step = roundToInt64(gradient * 65536);
        for (int x = first; x < last; ++x, y += step) {
            const int iy = int(y >> 16);
            const int f = int((y >> 8) & 0xFF);
            if (steep) {
                plot(iy, x, 256 - f);
                plot(iy + 1, x, f);
            } else {
                plot(x, iy, 256 - f);
                plot(x, iy + 1, f);
            }
        }
    }

    // A line of some pixels' width: in each column (or row) of the major
    // axis, the span across the minor axis that the line covers, its end
    // pixels by the part of them it covers. `centre` is the line's minor
    // coordinate at the middle of the first column.
    void wide(int first, int last, double centre, double gradient, bool steep) const {
        // Turns the width across the line into its extent along the minor axis. At 45 degrees the
        // gradient is 1, and a half width of 1 becomes about 1.41.
        const double h = halfWidth * std::sqrt(1 + gradient * gradient);
        for (int x = first; x < last; ++x, centre += gradient) {
            const double top = centre - h;
            const double bottom = centre + h;
            const int k0 = int(std::floor(top));
            const int k1 = int(std::floor(bottom));
            for (int k = k0; k <= k1; ++k) {
                // The overlap of the span with pixel k. A span from 3.25 to 5.5 covers pixel 3 by
                // 0.75, pixel 4 fully and pixel 5 by 0.5, passed on as 192, 256 and 128.
                const double cover = std::min(bottom, k + 1.0) - std::max(top, double(k));
                const int c =
                    int(cover * 256 + 0.5);  // NOLINT(bugprone-incorrect-roundings): cover is in [0, 1]
                if (steep) {
                    plot(k, x, c);
                } else {
                    plot(x, k, c);
                }
            }
        }
    }

    // The cast truncates towards zero, so half is added away from zero: -2.5 becomes -3.
    static qint64 roundToInt64(double v) { return qint64(v + (v >= 0 ? 0.5 : -0.5)); }

    // Truncation already rounds negative values up (-1.5 to -1), so one is added only when the
    // cast went below v (1.2 to 2).
    static int ceilToInt(double v) {
        const int i = int(v);
        return i + (v > i ? 1 : 0);
    }
};

}  // namespace

// 65 points fit without a heap allocation, which matches the limit of 64 pieces in flatten().
struct SceneLayer::Polyline {
    QVarLengthArray<QPointF, 65> points;
};

// Returns with the cached tiles intact when size, ratio and view are unchanged. Otherwise every
// tile becomes stale, since a pan or zoom moves all the pixels.
void SceneLayer::prepare(const QSize& size, qreal ratio, const QTransform& view) {
    if (!image_.isNull() && size == size_ && ratio == ratio_ && view == view_) return;
    const QSize device(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    // The minimum of 1 by 1 keeps the image from being null for an empty size. A new QImage starts
    // with undefined pixels, which is why no tile may count as valid below.
    if (image_.size() != device) image_ = QImage(device.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    size_ = size;
    ratio_ = ratio;
    view_ = view;
    // Qt applies the left factor first: scene to logical pixels, then logical to device pixels.
    device_ = view * QTransform::fromScale(ratio, ratio);
    toScene_ = device_.inverted();
    scale_ = transformScale(view) * ratio;
    // Rounded up, so a partial tile at the right or bottom edge has its own entry; loops over
    // pixels must therefore clip to the image size.
    columns_ = (image_.width() + kTile - 1) / kTile;
    rows_ = (image_.height() + kTile - 1) / kTile;
    const std::size_t tiles = std::size_t(columns_) * std::size_t(rows_);
    valid_.assign(tiles, 0);
    marked_.assign(tiles, 0);
    markedList_.clear();
    repairing_.assign(tiles, 0);
    allMarked_ = true;
    // The stamp depends on the scale alone, so it is made here once and reused for each dot.
    makeDotStamp(kGridDotRadius * scale_);
}

// Queued tiles stay in markedList_; takeInvalidated() clears them along with allMarked_.
void SceneLayer::invalidateAll() {
    std::fill(valid_.begin(), valid_.end(), 0);
    allMarked_ = true;
}

void SceneLayer::flatten(const Cubic& curve, Polyline& out) const {
    // Mapping the four control points maps the whole curve, because a Bézier curve follows an
    // affine transform of its points.
    const Cubic d{device_.map(curve.p0), device_.map(curve.p1), device_.map(curve.p2), device_.map(curve.p3)};
    const double length =
        QLineF(d.p0, d.p1).length() + QLineF(d.p1, d.p2).length() + QLineF(d.p2, d.p3).length();
    // The control polygon is at least as long as the curve, so this errs towards more pieces: a
    // length of 100 pixels gives 13. Pieces are equal in the parameter, not in length.
    const int n = std::clamp(int(std::ceil(length / kSegmentLength)), 2, 64);
    out.points.resize(n + 1);
    for (int i = 0; i <= n; ++i)
        out.points[i] = d.pointAt(double(i) / n);
}

// Takes device pixels. Clamping both ends leaves an empty range for a box outside the image, so
// nothing is marked then.
void SceneLayer::markTiles(const QRectF& device, bool record) {
    if (columns_ == 0 || rows_ == 0) return;
    const int c0 = std::max(int(std::floor(device.left() / kTile)), 0);
    const int c1 = std::min(int(std::floor(device.right() / kTile)), columns_ - 1);
    const int r0 = std::max(int(std::floor(device.top() / kTile)), 0);
    const int r1 = std::min(int(std::floor(device.bottom() / kTile)), rows_ - 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const int i = r * columns_ + c;
            // The tile goes stale whether or not it is recorded. marked_ keeps it from being
            // queued twice when neighbouring pieces of a curve share it.
            valid_[i] = 0;
            if (record && !marked_[i]) {
                marked_[i] = 1;
                markedList_.push_back(i);
            }
        }
    }
}

// Marks only where the given curve lies under the current view. When a link moves, both its old
// and its new course need a call, or the old stroke stays in tiles still held as valid.
void SceneLayer::invalidate(const LinkStroke& link) {
    if (image_.isNull()) return;
    Polyline line;
    flatten(link.curve, line);
    const double margin = strokeWidth(link) * scale_ / 2 + 2;
    // Boxes around the single pieces keep a long diagonal from invalidating its whole bounding
    // box. They are normalised because a piece may run left or up, and grown by the stroke's half
    // width plus room for antialiasing.
    for (int i = 0; i + 1 < line.points.size(); ++i)
        markTiles(QRectF(line.points[i], line.points[i + 1])
                      .normalized()
                      .adjusted(-margin, -margin, margin, margin),
                  true);
    // The arrowhead reaches further up and down than the stroke, so it has its own box. For a
    // selected link at scale_ 2, a is 18 and the box is 22 wide and 25.6 high. paintBackground()
    // tests the same box; change both together.
    const double a = arrowLength(link) * scale_;
    const QPointF tip = device_.map(link.curve.p3);
    markTiles(QRectF(tip.x() - a - 2, tip.y() - 0.6 * a - 2, a + 4, 1.2 * a + 4), true);
}

// Sorting puts neighbours side by side, so a run within one row becomes one rectangle. With 10
// columns, tiles 8, 9, 10 and 11 give two rectangles, as the row changes at 10. `ratio` converts
// to logical pixels; 1 leaves device pixels.
QRegion SceneLayer::tilesRegion(const std::vector<int>& tiles, qreal ratio) const {
    std::vector<int> sorted = tiles;
    std::sort(sorted.begin(), sorted.end());
    QRegion region;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j] == sorted[j - 1] + 1 &&
               sorted[j] / columns_ == sorted[i] / columns_)
            ++j;
        const int row = sorted[i] / columns_;
        const int column = sorted[i] % columns_;
        const QRectF device(column * kTile, row * kTile, double(j - i) * kTile, kTile);
        const QRectF logical(device.topLeft() / ratio, device.size() / ratio);
        // Rounds outwards, so that a fractional ratio does not cut off pixels at the rim of a run.
        region += logical.toAlignedRect();
        i = j;
    }
    return region;
}

// Empties the queue of changes but not the stale state: the tiles stay invalid until a repair has
// painted them. A second call without new changes returns an empty region.
QRegion SceneLayer::takeInvalidated() {
    // Resets only the flags that were set, and must run before the list is cleared; a flag left at
    // 1 would keep its tile from being queued again.
    for (int i : markedList_)
        marked_[i] = 0;
    if (allMarked_) {
        allMarked_ = false;
        markedList_.clear();
        return QRegion(QRect(QPoint(0, 0), size_));
    }
    const QRegion region = tilesRegion(markedList_, ratio_);
    markedList_.clear();
    // Tiles at the right and bottom may stick out beyond the view, so the region is trimmed to it.
    return region.intersected(QRect(QPoint(0, 0), size_));
}

void SceneLayer::makeDotStamp(double radius) {
    if (radius < 0.5) {
        // Smaller than a pixel: one pixel, as bright as the part of it covered.
        stampSize_ = 1;
        // The disc's area on the 0..256 scale: a radius of 0.2 gives 32, a faint pixel.
        stamp_.assign(1, std::min(256, int(std::lround(M_PI * radius * radius * 256))));
        return;
    }
    // Pixels needed on each side of the centre one, which itself takes up half a pixel. Radius 1
    // gives half = 2 and a 5 by 5 stamp.
    const int half = int(std::ceil(radius + 0.5));
    stampSize_ = 2 * half + 1;
    stamp_.assign(std::size_t(stampSize_) * stampSize_, 0);
    constexpr int kSamples = 8;
    for (int sy = 0; sy < stampSize_; ++sy) {
        for (int sx = 0; sx < stampSize_; ++sx) {
            int inside = 0;
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    // Sample positions relative to the middle of the central pixel, where the dot
                    // has its centre.
                    const double x = sx - half - 0.5 + (i + 0.5) / kSamples;
                    const double y = sy - half - 0.5 + (j + 0.5) / kSamples;
                    if (x * x + y * y <= radius * radius) ++inside;
                }
            }
            // The share of the 64 samples inside the disc, scaled so that a fully covered pixel is
            // 256.
            stamp_[std::size_t(sy) * stampSize_ + sx] = inside * 256 / (kSamples * kSamples);
        }
    }
}

// Rebuilds one tile from nothing, so whatever was in it is lost. All writes stay inside the tile,
// which leaves valid neighbours untouched.
void SceneLayer::paintTile(int column, int row) {
    const int x0 = column * kTile;
    const int y0 = row * kTile;
    const int x1 = std::min(x0 + kTile, image_.width());
    const int y1 = std::min(y0 + kTile, image_.height());
    const uint32_t background = theme::kBackground.rgb();
    for (int y = y0; y < y1; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bits_ + y * image_.bytesPerLine());
        std::fill(line + x0, line + x1, background);
    }

    // The dots whose stamp reaches into the tile.
    const int half = stampSize_ / 2;
    // The tile grown by the stamp's reach, so that dots centred in a neighbouring tile are found
    // too.
    const QRectF scene = toScene_.mapRect(
        QRectF(x0 - half - 1, y0 - half - 1, x1 - x0 + 2 * half + 2, y1 - y0 + 2 * half + 2));
    // Grid indices, kept to the scene. A left edge at 95 starts with index 3 (the dot at 120), and
    // a right edge at 250 ends with index 6 (the dot at 240).
    const int i0 = std::max(int(std::ceil(scene.left() / kGridSpacing)), 0);
    const int i1 =
        std::min(int(std::floor(scene.right() / kGridSpacing)), int(kSceneWidth / kGridSpacing) - 1);
    const int j0 = std::max(int(std::ceil(scene.top() / kGridSpacing)), 0);
    const int j1 =
        std::min(int(std::floor(scene.bottom() / kGridSpacing)), int(kSceneHeight / kGridSpacing) - 1);
    const int dr = kGridDot.red(), dg = kGridDot.green(), db = kGridDot.blue();
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            // The view has no rotation: x and y map on their own.
            const int cx = int(std::floor(device_.m11() * i * kGridSpacing + device_.dx()));
            const int cy = int(std::floor(device_.m22() * j * kGridSpacing + device_.dy()));
            for (int sy = 0; sy < stampSize_; ++sy) {
                const int y = cy - half + sy;
                // A dot across a tile border is drawn in parts, one with each tile. Without this
                // clip its pixels in a tile already painted would be blended a second time.
                if (y < y0 || y >= y1) continue;
                auto* line = reinterpret_cast<uint32_t*>(bits_ + y * image_.bytesPerLine());
                for (int sx = 0; sx < stampSize_; ++sx) {
                    const int x = cx - half + sx;
                    if (x < x0 || x >= x1) continue;
                    const int a = stamp_[std::size_t(sy) * stampSize_ + sx];
                    if (a == 0) continue;
                    uint32_t& p = line[x];
                    const int pr = int(p >> 16) & 0xFF, pg = int(p >> 8) & 0xFF, pb = int(p) & 0xFF;
                    p = 0xFF000000u | uint32_t(pr + (((dr - pr) * a) >> 8)) << 16 |
                        uint32_t(pg + (((dg - pg) * a) >> 8)) << 8 | uint32_t(pb + (((db - pb) * a) >> 8));
                }
            }
        }
    }
}

// `width` is in device pixels. The caller must have an open repair, since bits_ and the tile
// tables are read here.
void SceneLayer::drawThin(const LinkStroke& link, const Polyline& line, double width) {
    const QColor colour = connectionKindColor(link.kind);
    const double opacity = link.selected ? 1.0 : 0.75;
    // Strokes thinner than a pixel are drawn one pixel wide with less opacity: a width of 0.5 on
    // an unselected link gives 256 * 0.75 * 0.5 = 96. The mask is dropped when all tiles are
    // repainted, which saves a look-up per pixel.
    const Plotter plotter{reinterpret_cast<uint32_t*>(bits_),
                          image_.bytesPerLine() / 4,
                          image_.width(),
                          image_.height(),
                          repairsAll() ? nullptr : repairing_.data(),
                          columns_,
                          colour.red(),
                          colour.green(),
                          colour.blue(),
                          int(std::lround(256 * opacity * std::min(width, 1.0))),
                          width > kThinLimit ? width / 2 : 0};
    const auto& p = line.points;
    // Only the pieces that reach into a tile being repainted are drawn; a
    // wide piece reaches as far as its width across a diagonal.
    const double reach = 2 + plotter.halfWidth * 1.5;
    // The gradient is at most 1, so a wide line extends at most 1.42 half widths along the minor
    // axis; the factor of 1.5 above covers that.
    auto touches = [&](const QPointF& a, const QPointF& b) {
        return repairingWithin(
            QRectF(QPointF(std::min(a.x(), b.x()) - reach, std::min(a.y(), b.y()) - reach),
                   QPointF(std::max(a.x(), b.x()) + reach, std::max(a.y(), b.y()) + reach)));
    };
    double dash = 0, gap = 0;
    if (!dashPattern(link.kind, dash, gap)) {
        for (int i = 0; i + 1 < p.size(); ++i)
            if (touches(p[i], p[i + 1])) plotter.line(p[i].x(), p[i].y(), p[i + 1].x(), p[i + 1].y());
        return;
    }
    // The pattern starts afresh on every connection, in scene lengths; the
    // phase runs over [0, dash + gap), drawn below `dash`.
    dash *= scale_;
    gap *= scale_;
    // With 8 and 5 at scale_ 2, the dash is 16 pixels, the gap 10 and the period 26.
    const double period = dash + gap;
    double phase = 0;
    for (int i = 0; i + 1 < p.size(); ++i) {
        const QPointF a = p[i];
        const QPointF d = p[i + 1] - a;
        const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
        if (length <= 0) continue;
        if (!touches(a, p[i + 1])) {
            // Skipped pieces still advance the phase. Otherwise dashes in a repainted tile would
            // not line up with those in the valid tiles beside it.
            phase = std::fmod(phase + length, period);
            continue;
        }
        double at = 0;
        while (at < length) {
            const bool on = phase < dash;
            // Runs to the end of the current dash or gap, or of the piece, whichever comes first.
            // With dash 8 and gap 5, phase 6 draws 2 more; phase 8 then skips 5. A dash cut off by
            // the piece's end goes on in the next one.
            const double step = std::min((on ? dash : period) - phase, length - at);
            if (on) {
                const QPointF from = a + d * (at / length);
                const QPointF to = a + d * ((at + step) / length);
                plotter.line(from.x(), from.y(), to.x(), to.y());
            }
            at += step;
            phase += step;
            // The tolerance catches sums that rounding leaves just short of the period, which
            // would otherwise cost an extra, tiny step.
            if (phase >= period - 1e-9) phase = 0;
        }
    }
}

bool SceneLayer::repairingWithin(const QRectF& device) const {
    // Truncation is enough: anything left of or above 0 is clamped to tile 0.
    const int c0 = std::max(int(device.left()) / kTile, 0);
    const int c1 = std::min(int(std::max(device.right(), -1.0)) / kTile, columns_ - 1);
    const int r0 = std::max(int(device.top()) / kTile, 0);
    const int r1 = std::min(int(std::max(device.bottom(), -1.0)) / kTile, rows_ - 1);
    // Truncation and clamping would place a box left of or above the image in the first column or
    // row, so it has to be rejected here.
    if (device.right() < 0 || device.bottom() < 0) return false;
    if (c0 > c1 || r0 > r1) return false;
    const std::size_t w = columns_ + 1;
    // Counts the tiles in the range as the total up to its far corner, less those above and those
    // to the left, plus the part subtracted twice.
    return repairCounts_[(r1 + 1) * w + c1 + 1] - repairCounts_[r0 * w + c1 + 1] -
               repairCounts_[(r1 + 1) * w + c0] + repairCounts_[r0 * w + c0] >
           0;
}

// `region` is in logical pixels. Returns false when it holds no stale tile; bits_ and the counts
// are then not refreshed, so nothing should be drawn.
bool SceneLayer::beginRepair(const QRegion& region) {
    repairTiles_.clear();
    if (image_.isNull() || columns_ == 0) return false;
    int c0 = columns_, c1 = -1, r0 = rows_, r1 = -1;
    for (const QRect& rect : region) {
        const QRectF device(QPointF(rect.topLeft()) * ratio_, QSizeF(rect.size()) * ratio_);
        const int left = std::max(int(std::floor(device.left() / kTile)), 0);
        // The right edge is exclusive: a rectangle ending exactly on a tile border does not take
        // in the next tile.
        const int right = std::min(int(std::ceil(device.right() / kTile)) - 1, columns_ - 1);
        const int top = std::max(int(std::floor(device.top() / kTile)), 0);
        const int bottom = std::min(int(std::ceil(device.bottom() / kTile)) - 1, rows_ - 1);
        for (int r = top; r <= bottom; ++r) {
            for (int c = left; c <= right; ++c) {
                const int i = r * columns_ + c;
                // Rectangles of a region do not overlap, but the tiles they touch may. The
                // repairing_ test lists each tile once, which repairsAll() relies on when it
                // compares sizes.
                if (valid_[i] || repairing_[i]) continue;
                repairing_[i] = 1;
                repairTiles_.push_back(i);
                c0 = std::min(c0, c);
                c1 = std::max(c1, c);
                r0 = std::min(r0, r);
                r1 = std::max(r1, r);
            }
        }
    }
    if (repairTiles_.empty()) return false;
    bits_ = image_.bits();  // detaches once per repair, not per line
    repairArea_ = QRectF(c0 * kTile, r0 * kTile, (c1 - c0 + 1) * kTile, (r1 - r0 + 1) * kTile);
    // Counts of repainted tiles up to each corner, so that "does this box
    // reach a repainted tile" is four look-ups.
    const std::size_t w = columns_ + 1;
    // One extra row and column of zeros let look-ups at the first tile work without a special
    // case.
    repairCounts_.assign(w * (rows_ + 1), 0);
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            // This tile plus the counts above and to the left, less their overlap. With 2 by 2
            // repainted tiles the last corner gets 1 + 2 + 2 - 1 = 4.
            repairCounts_[(r + 1) * w + c + 1] = repairing_[std::size_t(r) * columns_ + c] +
                                                 repairCounts_[r * w + c + 1] +
                                                 repairCounts_[(r + 1) * w + c] - repairCounts_[r * w + c];
        }
    }
    return true;
}

bool SceneLayer::repairsAll() const {
    return repairTiles_.size() == valid_.size();
}

// The bounding area is a cheap first test. It may also span tiles that are not repainted, so the
// counts decide.
bool SceneLayer::touchesRepair(const QRectF& device) const {
    return device.intersects(repairArea_) && repairingWithin(device);
}

void SceneLayer::paintBackground(const QList<LinkStroke>& links) {
    if (repairTiles_.empty()) return;
    // All tiles are filled before any stroke, as a stroke may cross several of them and a later
    // fill would erase it.
    for (int i : repairTiles_)
        paintTile(i % columns_, i / columns_);

    QList<int> wide;
    Polyline line;
    for (int k = 0; k < links.size(); ++k) {
        const LinkStroke& link = links[k];
        const double width = strokeWidth(link) * scale_;
        const double margin = width / 2 + 2;
        // The control box encloses the curve, so a miss here means that no part of the stroke can
        // reach a repainted tile.
        if (!touchesRepair(
                device_.mapRect(link.curve.controlBounds()).adjusted(-margin, -margin, margin, margin)))
            continue;
        if (width <= kOwnStrokeLimit) {
            flatten(link.curve, line);
            drawThin(link, line, width);
        } else {
            // Kept for the painter, so wide strokes end up above all the narrow ones, whatever
            // their order in `links`.
            wide.append(k);
        }
    }

    // Wide strokes and the arrowheads go through the painter, clipped to the tiles.
    QPainter& p = painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the painter takes scene coordinates, so pen widths, dashes and arrowheads are
    // given unscaled.
    p.setTransform(device_);
    for (int k : wide) {
        const LinkStroke& link = links[k];
        QColor colour = connectionKindColor(link.kind);
        // The same opacity that drawThin() uses, so that a link keeps its strength when zooming
        // moves it from one path to the other.
        if (!link.selected) colour.setAlphaF(0.75);
        QPen pen(colour, strokeWidth(link));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        double dash = 0, gap = 0;
        if (!dashPattern(link.kind, dash, gap)) {
            p.drawPath(curvePath(link.curve));
        } else {
            QPainterPath path;
            for (const Cubic& piece : dashPieces(link.curve, dash, gap)) {
                path.moveTo(piece.p0);
                path.cubicTo(piece.p1, piece.p2, piece.p3);
            }
            p.drawPath(path);
        }
    }
    p.setPen(Qt::NoPen);
    // Arrowheads come last and are opaque even on unselected links, so they cover the ends of the
    // strokes.
    for (const LinkStroke& link : links) {
        const double a = arrowLength(link) * scale_;
        const QPointF tip = device_.map(link.curve.p3);
        if (!touchesRepair(QRectF(tip.x() - a - 2, tip.y() - 0.6 * a - 2, a + 4, 1.2 * a + 4))) continue;
        p.setBrush(connectionKindColor(link.kind));
        p.drawPolygon(arrowHead(link.curve.p3, arrowLength(link)));
    }
    p.restore();
    // Ends the shared painter; `p` is invalid from here, and a later painter() call in this repair
    // makes a fresh one.
    painter_.reset();
}

// Finds, per row, the visible span and its opaque middle, which blend() can copy. Alphas 0, 0,
// 128, 255, 255, 90, 0 give first 2, solid 3, solidEnd 5 and end 6. Pixels are read as 32 bits
// with alpha on top.
PictureRows pictureRows(const QImage& picture) {
    PictureRows rows(std::size_t(picture.height()));
    const int w = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        PictureRow& row = rows[std::size_t(y)];
        int first = 0;
        // In a fully transparent row this runs to the width, all four marks become equal, and
        // blend() skips the row.
        while (first < w && (line[first] >> 24) == 0)
            ++first;
        int end = w;
        while (end > first && (line[end - 1] >> 24) == 0)
            --end;
        int solid = first;
        while (solid < end && (line[solid] >> 24) != 255)
            ++solid;
        int solidEnd = end;
        while (solidEnd > solid && (line[solidEnd - 1] >> 24) != 255)
            --solidEnd;
        // Only an unbroken opaque middle may be copied.
        for (int x = solid; x < solidEnd; ++x) {
            // A translucent pixel inside empties the opaque run, so the whole visible span is
            // blended: alphas 255, 100, 255 leave nothing to copy.
            if ((line[x] >> 24) != 255) {
                solidEnd = solid;
                break;
            }
        }
        row = {first, solid, solidEnd, end};
    }
    return rows;
}

namespace {

// Premultiplied "source over", two channels at a time.
inline void blendSpan(uint32_t* target, const uint32_t* source, int from, int to) {
    for (int k = from; k < to; ++k) {
        const uint32_t src = source[k];
        const uint32_t keep = 255 - (src >> 24);
        const uint32_t d = target[k];
        // The mask leaves eight free bits above each channel, so both products fit without
        // spilling into each other.
        uint32_t rb = (d & 0xFF00FF) * keep;
        // Divides both products by 255, rounded, without a division. A channel of 200 under a
        // source alpha of 128 gives 200 * 127 = 25400 and comes out as 100.
        rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
        uint32_t ag = ((d >> 8) & 0xFF00FF) * keep;
        ag = (ag + ((ag >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
        // No channel overflows: a premultiplied source channel is at most its alpha, and the
        // scaled target at most 255 minus that alpha.
        target[k] = src + (ag | rb);
    }
}

}  // namespace

// Draws the picture pixel for pixel with its corner at `at`, in device pixels. `rows` must come
// from this same picture, whose pixels must be premultiplied, and a repair must be open.
void SceneLayer::blend(const QImage& picture, const PictureRows& rows, const QPoint& at) {
    const int h = std::min(picture.height(), int(rows.size()));
    uchar* bits = bits_;
    const qsizetype stride = image_.bytesPerLine() / 4;
    const int width = image_.width();
    const int height = image_.height();
    const uchar* source0 = picture.constBits();
    const qsizetype sourceStride = picture.bytesPerLine() / 4;
    const bool everywhere = repairsAll();
    for (int sy = 0; sy < h; ++sy) {
        const int y = at.y() + sy;
        if (y < 0 || y >= height) continue;
        const PictureRow& row = rows[std::size_t(sy)];
        // In target columns.
        const int x0 = std::max(at.x() + row.first, 0);
        const int x1 = std::min(at.x() + row.end, width);
        if (x0 >= x1) continue;
        // Clamped in this order so that x0 <= solid0 <= solid1 <= x1 holds even when the picture
        // is cut off. With `at` at -10 and an opaque run of 4 to 60, the run becomes 0 to 50.
        const int solid0 = std::clamp(at.x() + row.solid, x0, x1);
        const int solid1 = std::clamp(at.x() + row.solidEnd, solid0, x1);
        const uint8_t* tiles = repairing_.data() + std::size_t(y / kTile) * columns_;
        // Shifted by the picture's position, so that source and target share the same column
        // index.
        const auto* source = reinterpret_cast<const uint32_t*>(source0) + sy * sourceStride - at.x();
        auto* target = reinterpret_cast<uint32_t*>(bits) + y * stride;
        // Splits a stretch into a blended start, a copied middle and a blended end; parts may be
        // empty. An opaque run of 4 to 60 in a stretch of 0 to 32 blends 4 pixels and copies 28.
        auto span = [&](int from, int to) {
            const int a = std::clamp(solid0, from, to);
            const int b = std::clamp(solid1, a, to);
            blendSpan(target, source, from, a);
            if (b > a) std::memcpy(target + a, source + a, std::size_t(b - a) * 4);
            blendSpan(target, source, b, to);
        };
        // Most lines lie wholly in tiles being repainted: one go for the line.
        bool whole = everywhere;
        if (!whole) {
            whole = true;
            for (int c = x0 / kTile; c <= (x1 - 1) / kTile && whole; ++c)
                whole = tiles[c] != 0;
        }
        if (whole) {
            span(x0, x1);
            continue;
        }
        for (int x = x0; x < x1;) {
            // Stops at the next tile border or the end of the row, so that each stretch lies in a
            // single tile.
            const int end = std::min((x / kTile + 1) * kTile, x1);
            if (tiles[x / kTile]) span(x, end);
            x = end;
        }
    }
}

void SceneLayer::drawScaled(const QImage& picture, const QRectF& device) {
    // Only until the picture is remade for this scale, so the nearest source
    // pixel serves; the painter's scaling costs several times more.
    if (picture.isNull() || device.width() <= 0 || device.height() <= 0) return;
    // Rounding outwards can take in pixels whose centres lie just outside the picture; the column
    // clamp and the row test below deal with them.
    const QRect target = device.toAlignedRect().intersected(image_.rect());
    if (target.isEmpty() || !touchesRepair(QRectF(target))) return;
    // Source pixels per device pixel. A picture 100 wide shown 150 wide has 0.667, so target
    // column 75 reads source column 50.
    const double sx = picture.width() / device.width();
    const double sy = picture.height() / device.height();
    const qsizetype stride = image_.bytesPerLine() / 4;
    const bool everywhere = repairsAll();
    // Source columns are the same for every row, so they are worked out once.
    std::vector<int> columns(std::size_t(target.width()));
    for (int x = 0; x < target.width(); ++x)
        columns[std::size_t(x)] =
            std::clamp(int((target.left() + x + 0.5 - device.left()) * sx), 0, picture.width() - 1);
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const int row = int((y + 0.5 - device.top()) * sy);
        if (row < 0 || row >= picture.height()) continue;
        const auto* source = reinterpret_cast<const uint32_t*>(picture.constScanLine(row));
        auto* line = reinterpret_cast<uint32_t*>(bits_) + y * stride;
        const uint8_t* tiles = repairing_.data() + std::size_t(y / kTile) * columns_;
        for (int x = target.left(); x <= target.right(); ++x) {
            if (!everywhere && !tiles[x / kTile]) continue;
            const uint32_t src = source[columns[std::size_t(x - target.left())]];
            const uint32_t alpha = src >> 24;
            if (alpha == 0) continue;
            if (alpha == 255) {
                line[x] = src;
                continue;
            }
            const uint32_t keep = 255 - alpha;
            const uint32_t d = line[x];
            // The same rounded blend as in blendSpan(); keep the two alike, so that a picture does
            // not change its tone between the scaled and the exact drawing.
            uint32_t rb = (d & 0xFF00FF) * keep;
            rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
            uint32_t ag = ((d >> 8) & 0xFF00FF) * keep;
            ag = (ag + ((ag >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
            line[x] = src + (ag | rb);
        }
    }
}

QPainter& SceneLayer::painter() {
    // One painter for the whole repair, clipped to its tiles: making one per
    // call costs more than what it draws. It writes straight into the image,
    // so it mixes freely with our own pixel code.
    if (!painter_) {
        // The clip is given in device pixels (ratio 1) while the painter still has no transform of
        // its own.
        painter_ = std::make_unique<QPainter>(&image_);
        // A clip of many tiles costs the painter on every call; a whole
        // frame needs none.
        if (!repairsAll()) painter_->setClipRegion(tilesRegion(repairTiles_, 1));
    }
    return *painter_;
}

// Closes the repair: its tiles now count as valid, so anything still to be drawn into them must
// come before this call. With the list empty, a stray paintBackground() does nothing.
void SceneLayer::endRepair() {
    painter_.reset();
    for (int i : repairTiles_) {
        valid_[i] = 1;
        repairing_[i] = 0;
    }
    repairTiles_.clear();
}

void drawThinLine(QImage& image, const QPointF& from, const QPointF& to, const QColor& colour,
                  double opacity) {
    // Without a mask the line may touch the whole image, and with halfWidth left at 0 it is always
    // one pixel wide. The image must have 32-bit pixels and comes out opaque where drawn.
    const Plotter plotter{reinterpret_cast<uint32_t*>(image.bits()),
                          image.bytesPerLine() / 4,
                          image.width(),
                          image.height(),
                          nullptr,
                          0,
                          colour.red(),
                          colour.green(),
                          colour.blue(),
                          int(std::lround(256 * opacity))};
    plotter.line(from.x(), from.y(), to.x(), to.y());
}

BoxStamp::BoxStamp(const QSizeF& size, double radius) {
    width_ = std::max(int(std::ceil(size.width())), 1);
    height_ = std::max(int(std::ceil(size.height())), 1);
    // Limited to half the shorter side, as the clamps below need a lower bound no greater than the
    // upper one. A 10 by 6 box with radius 8 gets 3.
    radius = std::min({radius, size.width() / 2, size.height() / 2});
    const QRectF box(QPointF(0, 0), size);
    auto inside = [&](double x, double y) {
        // The nearest point of the box shrunk by the radius; a point is inside when it is within
        // the radius of it. In the 10 by 6 box, (0.5, 0.5) is 2.5 away on both axes, and 12.5 > 9
        // leaves it out.
        const double cx = std::clamp(x, radius, size.width() - radius);
        const double cy = std::clamp(y, radius, size.height() - radius);
        const double dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
    cover_.assign(std::size_t(width_) * height_, 0);
    constexpr int kSamples = 4;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            int hits = 0;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i)
                    hits += inside(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples) &&
                            box.contains(QPointF(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples));
            // A width of 9.4 has 10 columns; away from the corners, 8 of the last column's 16
            // samples are inside, which gives 128.
            cover_[std::size_t(y) * width_ + x] = hits * 256 / (kSamples * kSamples);
        }
    }
}

void BoxStamp::fill(QImage& image, const QPoint& at, const QColor& colour, double opacity,
                    const QRect& clip) const {
    // Limits the drawing to the stamp, the caller's clip and the image, so the loops below need no
    // bounds checks.
    const QRect area = QRect(at, QSize(width_, height_)).intersected(clip).intersected(image.rect());
    if (area.isEmpty()) return;
    const int cr = colour.red(), cg = colour.green(), cb = colour.blue();
    const int alpha = int(std::lround(256 * opacity));
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bits + y * stride);
        // Offset by the stamp's position, so that the image column indexes the coverage directly.
        const int* cover = cover_.data() + std::size_t(y - at.y()) * width_ - at.x();
        for (int x = area.left(); x <= area.right(); ++x) {
            // Coverage 128 at opacity 0.5 gives 64, a quarter of the way to the colour.
            const int a = (cover[x] * alpha) >> 8;
            if (a <= 0) continue;
            uint32_t& p = line[x];
            const int pr = int(p >> 16) & 0xFF, pg = int(p >> 8) & 0xFF, pb = int(p) & 0xFF;
            p = 0xFF000000u | uint32_t(pr + (((cr - pr) * a) >> 8)) << 16 |
                uint32_t(pg + (((cg - pg) * a) >> 8)) << 8 | uint32_t(pb + (((cb - pb) * a) >> 8));
        }
    }
}

}  // namespace vx::app::canvas
