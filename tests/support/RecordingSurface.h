#pragma once
// A Surface for tests: keeps every line segment since the last clear (logical coordinates and
// colour) and counts the clear and background operations. `ops` lists every call in order and
// `history` every segment ever drawn, for checks on what happened before a clear.

#include <vector>

#include "platform/Surface.h"

struct Segment {
    double x1, y1, x2, y2;
    Color color;
};

enum class SurfaceOp {
    Line,
    SetDrawColor,
    SetLineWidth,
    Clear,
    SetBackColor,
    BackgroundFromSelf,
    BackgroundFromOther,
    BackgroundCleared,
};

class RecordingSurface : public Surface {
  public:
    void drawLine(double x1, double y1, double x2, double y2, Color color) override {
        segments.push_back({x1, y1, x2, y2, color});
        history.push_back(segments.back());
        ops.push_back(SurfaceOp::Line);
    }
    void drawLine(double x1, double y1, double x2, double y2) override {
        drawLine(x1, y1, x2, y2, drawColor);
    }
    void setDrawColor(Color color) override {
        drawColor = color;
        ops.push_back(SurfaceOp::SetDrawColor);
    }
    void setLineWidth(int width) override {
        lineWidth = width;
        ops.push_back(SurfaceOp::SetLineWidth);
    }
    void clear() override {
        segments.clear();
        ++clears;
        ops.push_back(SurfaceOp::Clear);
    }
    void setBackColor(Color color) override {
        backColor = color;
        ops.push_back(SurfaceOp::SetBackColor);
    }
    void setBackgroundFromCurrentImage() override {
        ++backgroundsFromSelf;
        ops.push_back(SurfaceOp::BackgroundFromSelf);
    }
    void setBackgroundFrom(const Surface& source) override {
        ++backgroundsFromOther;
        backgroundSource = &source;
        ops.push_back(SurfaceOp::BackgroundFromOther);
    }
    void clearBackgroundPicture() override {
        ++backgroundsCleared;
        ops.push_back(SurfaceOp::BackgroundCleared);
    }

    // What the test set as the surface's picture.
    Image currentImage() const override { return image; }

    // Segments in one colour.
    std::vector<Segment> inColor(Color color) const {
        std::vector<Segment> out;
        for (const Segment& s : segments)
            if (s.color == color) out.push_back(s);
        return out;
    }

    std::vector<Segment> segments;
    std::vector<Segment> history;
    std::vector<SurfaceOp> ops;
    Color drawColor = 0;
    Color backColor = 0;
    int lineWidth = 1;
    int clears = 0;
    int backgroundsFromSelf = 0;
    int backgroundsFromOther = 0;
    int backgroundsCleared = 0;
    const Surface* backgroundSource = nullptr;
    Image image;
};
