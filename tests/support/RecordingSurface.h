#pragma once
// A Surface for tests: keeps every line segment since the last clear (logical coordinates and
// colour) and counts the clear and background operations.

#include <vector>

#include "platform/Surface.h"

struct Segment {
    double x1, y1, x2, y2;
    Color color;
};

class RecordingSurface : public Surface {
  public:
    void drawLine(double x1, double y1, double x2, double y2, Color color) override {
        segments.push_back({x1, y1, x2, y2, color});
    }
    void drawLine(double x1, double y1, double x2, double y2) override {
        segments.push_back({x1, y1, x2, y2, drawColor});
    }
    void setDrawColor(Color color) override { drawColor = color; }
    void setLineWidth(int width) override { lineWidth = width; }
    void clear() override {
        segments.clear();
        ++clears;
    }
    void setBackColor(Color color) override { backColor = color; }
    void setBackgroundFromCurrentImage() override { ++backgroundsFromSelf; }
    void setBackgroundFrom(const Surface&) override { ++backgroundsFromOther; }
    void clearBackgroundPicture() override { ++backgroundsCleared; }

    // Segments in one colour.
    std::vector<Segment> inColor(Color color) const {
        std::vector<Segment> out;
        for (const Segment& s : segments)
            if (s.color == color) out.push_back(s);
        return out;
    }

    std::vector<Segment> segments;
    Color drawColor = 0;
    Color backColor = 0;
    int lineWidth = 1;
    int clears = 0;
    int backgroundsFromSelf = 0;
    int backgroundsFromOther = 0;
    int backgroundsCleared = 0;
};
