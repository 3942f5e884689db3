#pragma once
// The drawing surfaces of the screen on Qt: a retained raster image in device pixels under the
// surface's logical units, with a line rasteriser of its own (a painter call per trace segment
// would cost more than the whole sweep may). UI thread only.
//
// The image is the background picture (an image, or blank in the back colour) with the drawing
// layer over it. All buffers are allocated once by the constructor; nothing allocates per sweep.

#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/Surface.h"

class QtSurface : public Surface {
  public:
    struct Geometry {
        int pixelWidth;  // in device-independent pixels
        int pixelHeight;
        double logicalWidth;  // the logical scale across and down
        double logicalHeight;
    };
    // The scope screen Picture1: 6735 x 5055 twips (449 x 337 pixels at 96 dpi) holding
    // 8980 x 5055 logical units.
    static constexpr Geometry kScopeScreen{449, 337, 8980.0, 5055.0};

    // devicePixelRatio scales the image for HiDPI screens (the widget's devicePixelRatioF()); a
    // line of width 1 is then that many device pixels wide.
    explicit QtSurface(double devicePixelRatio = 1.0, Geometry geometry = kScopeScreen);

    // The current image, its device pixel ratio set: paint it with
    // QPainter::drawImage(QPoint(0, 0), surface.image()) in a widget of pixelWidth x pixelHeight.
    // Take .copy() to keep it (the clipboard); a shallow copy kept past the paint event makes the
    // next drawing detach, i.e. allocate.
    const QImage& image() const;

    // The device pixel holding a logical point (floor of x * widthInDevicePixels / logicalWidth).
    int pixelX(double x) const;
    int pixelY(double y) const;

    void drawLine(double x1, double y1, double x2, double y2, Color color) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void setDrawColor(Color color) override { drawColor_ = color; }
    void setLineWidth(int width) override;
    void clear() override;
    // The back colour shows where no background picture is set, also under what is drawn now.
    void setBackColor(Color color) override;
    void setBackgroundFromCurrentImage() override;
    // The source's current image, placed at the top left; a source of another size is cut or
    // its margin filled with the back colour. Sources that are not a QtSurface are ignored.
    void setBackgroundFrom(const Surface& source) override;
    void clearBackgroundPicture() override;
    Image currentImage() const override;

  private:
    void compose() const;
    uint32_t* pixels() const;
    void fillBlankBackground();
    void plotWide(int x, int y, uint32_t argb);

    Geometry geometry_;
    double dpr_;
    int width_;   // device pixels
    int height_;  // device pixels

    // Current image; recomposed from background and drawing only when read after a background
    // change (a clear makes it fresh without composing).
    mutable QImage current_;
    mutable bool stale_ = false;
    // image() hands out the QImage; the pixel pointer is fetched again after that, so a kept
    // copy detaches instead of being written through.
    mutable uint32_t* pixels_ = nullptr;
    mutable bool handedOut_ = true;

    std::vector<uint32_t> background_;
    std::vector<uint32_t> drawing_;  // 0 where nothing is drawn (drawn pixels are opaque)
    bool drawingEmpty_ = true;
    bool hasPicture_ = false;

    Color backColor_ = 0;
    Color drawColor_ = 0;
    int lineWidth_ = 1;
    int pen_ = 1;  // the line width in device pixels
};

// &H00BBGGRR to the image's opaque 0xAARRGGBB.
inline uint32_t ToArgb(Color c) {
    return 0xFF000000u | (static_cast<uint32_t>(RedOf(c)) << 16) |
           (static_cast<uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
}
