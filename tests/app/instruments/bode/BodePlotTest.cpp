// The network analyzer's plot marks every measured point with a dot on both curves: in the
// picture, each curve thickens to a dot's width at as many places as there are points, and only
// there.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "app/instruments/bode/BodePlot.h"

namespace {

const QColor kBackground(16, 20, 24);
const QColor kGainColour(250, 210, 60);
const QColor kPhaseColour(80, 200, 240);

// How much of `colour` a pixel holds over the background (1: all of it), or -1 when the pixel is
// not a blend of the two (a grid line, text, the other curve).
double Coverage(QRgb pixel, const QColor& colour) {
    const double d[3] = {double(colour.red() - kBackground.red()),
                         double(colour.green() - kBackground.green()),
                         double(colour.blue() - kBackground.blue())};
    const double p[3] = {double(qRed(pixel) - kBackground.red()),
                         double(qGreen(pixel) - kBackground.green()),
                         double(qBlue(pixel) - kBackground.blue())};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / dd;
    double off = 0;
    for (int c = 0; c < 3; ++c) off += (p[c] - t * d[c]) * (p[c] - t * d[c]);
    return std::sqrt(off) < 12.0 ? t : -1.0;
}

// Runs of columns in which the curve of `colour` is at least `thick` pixels tall (a dot; the
// line alone is under two), within the rows [top, bottom).
int ThickRuns(const QImage& image, const QColor& colour, int top, int bottom, int thick) {
    int runs = 0;
    bool in = false;
    for (int x = 0; x < image.width(); ++x) {
        int tall = 0;
        for (int y = top; y < bottom; ++y)
            if (Coverage(image.pixel(x, y), colour) > 0.5) ++tall;
        const bool dot = tall >= thick;
        if (dot && !in) ++runs;
        in = dot;
    }
    return runs;
}

TEST(BodePlot, BothCurvesHaveADotAtEveryMeasuredPoint) {
    // Flat gain and phase, off every grid line, so each curve is one straight line.
    std::vector<BodePoint> points;
    for (double hz : {30.0, 150.0, 700.0, 3000.0, 12000.0}) {
        BodePoint p;
        p.hz = hz;
        p.gainDb = -7.0;
        p.phaseDeg = -20.0;
        points.push_back(p);
    }
    BodePlot plot;
    plot.SetSpan(20.0, 20000.0);
    plot.SetSweep(&points);
    const QImage image = plot.Picture(QSize(900, 600)).convertToFormat(QImage::Format_RGB32);
    // The gain curve lies in the upper part of the picture, the phase curve in the lower.
    const int h = image.height();
    EXPECT_EQ(ThickRuns(image, kGainColour, 0, h / 2, 4), 5);
    EXPECT_EQ(ThickRuns(image, kPhaseColour, h / 2, h, 4), 5);
}

}  // namespace
