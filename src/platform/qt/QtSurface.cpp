/*
 * Keeps a raster in device pixels as a background layer and a drawing layer, plus the composed
 * QImage that is shown. Lines go straight into both the image and the drawing layer, so drawing
 * never recomposes. Only background changes set stale_, and compose() rebuilds the image when it
 * is next read or drawn on. After image() hands the QImage out, pixels() fetches the bits again,
 * so a copy kept by a caller detaches instead of being written through.
 */
#include "platform/qt/QtSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Liang-Barsky: clips the segment to the rectangle; false when nothing of it is inside.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin,
                 double xmax, double ymax) {
    // The segment is start + t·(dx, dy) for t in 0..1. Each edge either raises the entry t0 or
    // lowers the exit t1, and the segment is rejected once they cross. For example, x from -10 to
    // 10 against xmin = 0 gives entry t0 = 0.5.
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge lies wholly outside when it starts beyond that edge;
        // otherwise that edge does not limit it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    // Both ends are computed from the saved start, because x1 and y1 are overwritten first.
    const double sx = x1;
    const double sy = y1;
    x1 = sx + t0 * dx;
    y1 = sy + t0 * dy;
    x2 = sx + t1 * dx;
    y2 = sy + t1 * dy;
    return true;
}

}  // namespace

// The device size is the pixel size times the ratio, rounded and at least 1: 449 x 337 at ratio
// 1.5 gives 674 x 506. A ratio that is not positive counts as 1.
QtSurface::QtSurface(double devicePixelRatio, Geometry geometry)
    : geometry_(geometry),
      dpr_(devicePixelRatio > 0.0 ? devicePixelRatio : 1.0),
      width_(std::max(1, static_cast<int>(std::lround(geometry.pixelWidth * dpr_)))),
      height_(std::max(1, static_cast<int>(std::lround(geometry.pixelHeight * dpr_)))),
      current_(width_, height_, QImage::Format_RGB32),
      background_(static_cast<std::size_t>(width_) * height_, ToArgb(kBlack)),
      drawing_(static_cast<std::size_t>(width_) * height_, 0u) {
    // Sets pen_ to one logical pixel in device pixels, for example 2 at ratio 2.
    setLineWidth(1);
    current_.setDevicePixelRatio(dpr_);
    current_.fill(ToArgb(kBlack));
}

const QImage& QtSurface::image() const {
    compose();
    // The caller now holds the QImage, so the next write fetches the bits again.
    handedOut_ = true;
    return current_;
}

Image QtSurface::currentImage() const {
    compose();
    Image out(width_, height_, dpr_);
    std::memcpy(out.pixels.data(), current_.constBits(), out.pixels.size() * sizeof(uint32_t));
    return out;
}

int QtSurface::pixelX(double x) const {
    return static_cast<int>(std::floor(x * width_ / geometry_.logicalWidth));
}

int QtSurface::pixelY(double y) const {
    return static_cast<int>(std::floor(y * height_ / geometry_.logicalHeight));
}

uint32_t* QtSurface::pixels() const {
    if (handedOut_) {
        // bits() detaches from a copy someone kept; the rows of Format_RGB32 are contiguous.
        pixels_ = reinterpret_cast<uint32_t*>(current_.bits());
        handedOut_ = false;
    }
    return pixels_;
}

// drawing_ is 0 where nothing is drawn, so only drawn pixels cover the copied background.
void QtSurface::compose() const {
    if (!stale_) return;
    uint32_t* out = pixels();
    const std::size_t n = background_.size();
    std::memcpy(out, background_.data(), n * sizeof(uint32_t));
    if (!drawingEmpty_) {
        for (std::size_t i = 0; i < n; ++i)
            if (drawing_[i] != 0) out[i] = drawing_[i];
    }
    stale_ = false;
}

void QtSurface::fillBlankBackground() {
    std::fill(background_.begin(), background_.end(), ToArgb(backColor_));
    stale_ = true;
}

// An even pen puts its extra pixel right and down: pen 4 at x = 10 covers 9 to 12. The square is
// cut to the image.
void QtSurface::plotWide(int x, int y, uint32_t argb) {
    // A square pen centred on the point.
    const int left = x - (pen_ - 1) / 2;
    const int top = y - (pen_ - 1) / 2;
    const int x0 = std::max(0, left);
    const int y0 = std::max(0, top);
    const int x1 = std::min(width_ - 1, left + pen_ - 1);
    const int y1 = std::min(height_ - 1, top + pen_ - 1);
    for (int py = y0; py <= y1; ++py) {
        const std::size_t row = static_cast<std::size_t>(py) * width_;
        for (int px = x0; px <= x1; ++px) {
            pixels_[row + px] = argb;
            drawing_[row + px] = argb;
        }
    }
}

void QtSurface::drawLine(double x1, double y1, double x2, double y2, Color color) {
    // Multiply before dividing, so that grid positions land exactly on their pixel.
    double px1 = x1 * width_ / geometry_.logicalWidth;
    double py1 = y1 * height_ / geometry_.logicalHeight;
    double px2 = x2 * width_ / geometry_.logicalWidth;
    double py2 = y2 * height_ / geometry_.logicalHeight;
    const bool inside = px1 >= 0.0 && px1 < width_ && px2 >= 0.0 && px2 < width_ && py1 >= 0.0 &&
                        py1 < height_ && py2 >= 0.0 && py2 < height_;
    if (!inside) {
        // Clipped with a margin so that a wide pen near the edge keeps its outer pixels. NaN
        // fails every comparison and ends up here too.
        const double margin = pen_ + 1.0;
        if (!ClipSegment(px1, py1, px2, py2, -margin, -margin, width_ + margin, height_ + margin))
            return;
        // A NaN end passes ClipSegment because all of its comparisons are false, so it is caught
        // here before the conversion to int.
        if (std::isnan(px1) || std::isnan(py1) || std::isnan(px2) || std::isnan(py2)) return;
    }

    // The image is made current and its pixels fetched first, because the loop writes through
    // pixels_ directly.
    compose();
    pixels();
    drawingEmpty_ = false;
    const uint32_t argb = ToArgb(color);

    // Bresenham over whole pixels, with dy kept negative so that one error term serves every
    // direction.
    int x = static_cast<int>(std::floor(px1));
    int y = static_cast<int>(std::floor(py1));
    const int xe = static_cast<int>(std::floor(px2));
    const int ye = static_cast<int>(std::floor(py2));
    const int dx = std::abs(xe - x);
    const int dy = -std::abs(ye - y);
    const int stepX = x < xe ? 1 : -1;
    const int stepY = y < ye ? 1 : -1;
    const bool narrow = pen_ == 1;
    int err = dx + dy;
    for (;;) {
        if (!narrow) {
            plotWide(x, y, argb);
        } else if (inside || (static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
                              static_cast<unsigned>(y) < static_cast<unsigned>(height_))) {
            const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
            pixels_[i] = argb;
            drawing_[i] = argb;
        }
        if (x == xe && y == ye) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y += stepY;
        }
    }
}

void QtSurface::drawLine(double x1, double y1, double x2, double y2) {
    drawLine(x1, y1, x2, y2, drawColor_);
}

void QtSurface::setLineWidth(int width) {
    // Widths below 1 become 1; the pen scales with the ratio, so width 2 at ratio 1.5 gives 3
    // device pixels.
    lineWidth_ = width < 1 ? 1 : width;
    pen_ = std::max(1, static_cast<int>(std::lround(lineWidth_ * dpr_)));
}

void QtSurface::clear() {
    // Copies the background straight into the image and empties the drawing layer, so the image is
    // current without a compose().
    uint32_t* out = pixels();
    std::memcpy(out, background_.data(), background_.size() * sizeof(uint32_t));
    if (!drawingEmpty_) std::fill(drawing_.begin(), drawing_.end(), 0u);
    drawingEmpty_ = true;
    stale_ = false;
}

void QtSurface::setBackColor(Color color) {
    if (color == backColor_) return;
    backColor_ = color;
    // While a picture is set, the new colour is only kept for margins and the next blank
    // background.
    if (!hasPicture_) fillBlankBackground();
}

void QtSurface::setBackgroundFromCurrentImage() {
    compose();
    std::memcpy(background_.data(), current_.constBits(), background_.size() * sizeof(uint32_t));
    hasPicture_ = true;
    // The drawing already sits in the image, so the composition stays as it is.
}

void QtSurface::setBackgroundFrom(const Surface& source) {
    if (&source == this) {
        setBackgroundFromCurrentImage();
        return;
    }
    const auto* other = dynamic_cast<const QtSurface*>(&source);
    if (other == nullptr) return;
    other->compose();
    const auto* in = reinterpret_cast<const uint32_t*>(other->current_.constBits());
    if (other->width_ == width_ && other->height_ == height_) {
        std::memcpy(background_.data(), in, background_.size() * sizeof(uint32_t));
    } else {
        const uint32_t blank = ToArgb(backColor_);
        // A larger source is cut to this size, and what a smaller source does not cover gets the
        // back colour: a source 300 pixels wide copied onto 449 fills the last 149 pixels of each
        // row.
        const int w = std::min(width_, other->width_);
        for (int y = 0; y < height_; ++y) {
            uint32_t* row = background_.data() + static_cast<std::size_t>(y) * width_;
            int copied = 0;
            if (y < other->height_) {
                std::memcpy(row, in + static_cast<std::size_t>(y) * other->width_,
                            w * sizeof(uint32_t));
                copied = w;
            }
            std::fill(row + copied, row + width_, blank);
        }
    }
    hasPicture_ = true;
    // The image is rebuilt when next read, with the current drawing over the new background.
    stale_ = true;
}

void QtSurface::clearBackgroundPicture() {
    // Already blank in the back colour: nothing to redo (the sweep asks this every time).
    if (!hasPicture_) return;
    hasPicture_ = false;
    fillBlankBackground();
}
