#include "app/widgets/ImageBands.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A picture whose every pixel differs from its neighbours, so a band copied one row off shows.
QImage Pattern(int width, int height, double ratio) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    image.setDevicePixelRatio(ratio);
    return image;
}

TEST(ImageBandsTest, APictureCopiedInBandsEqualsItCopiedWhole) {
    struct Case {
        double ratio;
        QRect source;
    };
    // Taller than a band and not a multiple of one; the whole picture; a source reaching past it.
    for (const Case& c : {Case{1.0, {7, 13, 100, 150}}, Case{1.0, {0, 0, 160, 210}},
                          Case{2.0, {10, 4, 120, 190}}, Case{1.0, {100, 150, 90, 90}}}) {
        const QImage image = Pattern(160, 210, c.ratio);
        QImage whole(200, 240, QImage::Format_RGB32), bands = whole;
        whole.fill(Qt::black);
        bands.fill(Qt::black);
        {
            QPainter p(&whole);
            p.drawImage(QPointF(3, 5), image, c.source & image.rect());
        }
        {
            QPainter p(&bands);
            DrawImageInBands(p, QPointF(3, 5), image, c.source);
        }
        EXPECT_EQ(bands, whole) << "ratio " << c.ratio << ", source at " << c.source.x() << ", "
                                << c.source.y();
    }
}

}  // namespace
