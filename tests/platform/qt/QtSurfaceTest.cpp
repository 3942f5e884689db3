#include "platform/qt/QtSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QRgb At(const QtSurface& s, int x, int y) {
    return s.image().pixel(x, y);
}

// Pixels of a colour in one row and one column range.
int CountInRow(const QtSurface& s, int y, QRgb rgb) {
    int n = 0;
    for (int x = 0; x < s.image().width(); ++x) n += At(s, x, y) == rgb;
    return n;
}

int CountAll(const QtSurface& s, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < s.image().height(); ++y) n += CountInRow(s, y, rgb);
    return n;
}

const QRgb kBlackRgb = qRgb(0, 0, 0);

TEST(QtSurface, LinesLandOnTheirPixelsInTheirColours) {
    QtSurface s;
    ASSERT_EQ(s.image().size(), QSize(449, 337));
    EXPECT_EQ(CountAll(s, kBlackRgb), 449 * 337);

    // A grid row at y 600 from x 900 to 7910 in light blue &HFFBB33: red 51, green 187, blue 255.
    s.drawLine(900, 600, 7910, 600, kLightBlue);
    const QRgb lightBlue = qRgb(51, 187, 255);
    EXPECT_EQ(At(s, 45, 40), lightBlue);
    EXPECT_EQ(At(s, 395, 40), lightBlue);
    EXPECT_EQ(At(s, 44, 40), kBlackRgb);
    EXPECT_EQ(At(s, 396, 40), kBlackRgb);
    EXPECT_EQ(CountInRow(s, 40, lightBlue), 395 - 45 + 1);
    EXPECT_EQ(CountInRow(s, 39, lightBlue) + CountInRow(s, 41, lightBlue), 0);

    // A vertical line in the drawing colour, red &HFF.
    s.setDrawColor(kRed);
    s.drawLine(4400, 600, 4400, 4595);
    EXPECT_EQ(At(s, 220, 41), qRgb(255, 0, 0));
    EXPECT_EQ(At(s, 220, 306), qRgb(255, 0, 0));
    EXPECT_EQ(At(s, 220, 307), kBlackRgb);

    // A diagonal is one connected pixel per column.
    s.drawLine(0, 0, 8980, 5055, kGreen);
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(At(s, 0, 0), green);
    EXPECT_EQ(At(s, 448, 336), green);
    for (int x = 0; x < 449; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 337; ++y) inColumn += At(s, x, y) == green;
        EXPECT_EQ(inColumn, 1) << x;
    }
}

TEST(QtSurface, FarOutsideAndInvalidCoordinatesAreClipped) {
    QtSurface s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s.drawLine(-1e12, 2600, 1e12, 2600, kWhite);  // crosses the whole screen
    s.drawLine(20000, -5e9, 30000, 9e9, kRed);    // entirely right of it
    s.drawLine(nan, 100, 200, 300, kRed);
    s.drawLine(100, 100, 200, std::numeric_limits<double>::infinity(), kRed);
    EXPECT_EQ(CountInRow(s, 173, qRgb(255, 255, 255)), 449);
    EXPECT_EQ(CountAll(s, qRgb(255, 255, 255)), 449);
    EXPECT_EQ(CountAll(s, qRgb(255, 0, 0)), 0);
}

TEST(QtSurface, ClearReturnsToTheBackgroundPictureOrTheBackColour) {
    QtSurface s;
    const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    s.drawLine(0, 600, 8980, 600, kGreen);
    s.setBackgroundFromCurrentImage();
    s.drawLine(0, 1500, 8980, 1500, kRed);
    s.clear();
    EXPECT_EQ(CountInRow(s, 40, green), 449);  // kept in the background picture
    EXPECT_EQ(CountAll(s, red), 0);

    // A new back colour does not show through a background picture.
    s.setBackColor(kWhite);
    s.clear();
    EXPECT_EQ(CountAll(s, white), 0);

    // Without a picture it shows at once, under what is drawn.
    s.drawLine(0, 1500, 8980, 1500, kRed);
    s.clearBackgroundPicture();
    EXPECT_EQ(CountInRow(s, 100, red), 449);
    EXPECT_EQ(CountInRow(s, 40, white), 449);
    s.clear();
    EXPECT_EQ(CountAll(s, white), 449 * 337);
}

TEST(QtSurface, BackgroundFromAnotherSurfaceTakesItsCurrentImage) {
    QtSurface picture1;
    QtSurface picture3;
    picture3.drawLine(0, 4000, 8980, 4000, kYellow);  // its own drawing stays over the picture
    picture1.drawLine(0, 600, 8980, 600, kGreen);
    picture3.setBackgroundFrom(picture1);
    EXPECT_EQ(CountInRow(picture3, 40, qRgb(0, 255, 0)), 449);
    EXPECT_EQ(CountAll(picture3, qRgb(255, 255, 0)), 449);
    picture3.clear();
    EXPECT_EQ(CountAll(picture3, qRgb(255, 255, 0)), 0);
    EXPECT_EQ(CountInRow(picture3, 40, qRgb(0, 255, 0)), 449);

    // Restoring picture1 from picture3 (the cursor drag) brings the line back after a clear.
    picture1.clearBackgroundPicture();
    picture1.clear();
    EXPECT_EQ(CountAll(picture1, qRgb(0, 255, 0)), 0);
    picture1.setBackgroundFrom(picture3);
    picture1.clear();
    EXPECT_EQ(CountInRow(picture1, 40, qRgb(0, 255, 0)), 449);
}

TEST(QtSurface, DevicePixelRatioScalesImageAndLineWidth) {
    QtSurface s(2.0);
    EXPECT_EQ(s.image().size(), QSize(898, 674));
    EXPECT_EQ(s.image().devicePixelRatio(), 2.0);
    EXPECT_EQ(s.image().deviceIndependentSize(), QSizeF(449, 337));

    s.drawLine(0, 600, 8980, 600, kGreen);  // y 600 -> device row 80, two rows wide
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(CountInRow(s, 80, green), 898);
    EXPECT_EQ(CountInRow(s, 81, green), 898);
    EXPECT_EQ(CountAll(s, green), 2 * 898);

    QtSurface wide;
    wide.setLineWidth(3);
    wide.drawLine(0, 2600, 8980, 2600, kGreen);
    EXPECT_EQ(CountAll(wide, green), 3 * 449);
    EXPECT_EQ(CountInRow(wide, 172, green) + CountInRow(wide, 174, green), 2 * 449);
}

TEST(QtSurface, AKeptCopyOfTheImageIsNotDrawnInto) {
    QtSurface s;
    const QImage kept = s.image();
    s.drawLine(0, 600, 8980, 600, kGreen);
    EXPECT_EQ(kept.pixel(10, 40), qRgb(0, 0, 0));
    EXPECT_EQ(At(s, 10, 40), qRgb(0, 255, 0));
}

}  // namespace

namespace {

TEST(QtSurface, CurrentImageIsTheImageShownInDevicePixels) {
    QtSurface s(2.0);
    s.drawLine(0, 2000, 8980, 2000, kYellow);
    const Image image = s.currentImage();
    ASSERT_EQ(image.width, s.image().width());
    ASSERT_EQ(image.height, s.image().height());
    EXPECT_EQ(image.pixelRatio, 2.0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.at(x, y), s.image().pixel(x, y)) << x << "," << y;
    EXPECT_EQ(image.colorAt(100, s.pixelY(2000)), kYellow);
}

}  // namespace
