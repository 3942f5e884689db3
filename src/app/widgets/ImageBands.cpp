/*
 * Paints a region of an image in bands, so that each drawImage call covers at most kBandRows
 * source rows.
 */
#include "app/widgets/ImageBands.h"

#include <algorithm>

namespace {
constexpr int kBandRows = 64;
}

void DrawImageInBands(QPainter& p, QPointF at, const QImage& image, const QRect& source) {
    const QRect r = source & image.rect();
    const double ratio = image.devicePixelRatio();
    for (int top = r.top(); top <= r.bottom(); top += kBandRows) {
        const QRect band(r.left(), top, r.width(), std::min(kBandRows, r.bottom() - top + 1));
        // Offsets are measured from `source`, not the clipped `r`, so clipping moves no pixel, and
        // dividing by the ratio turns image pixels into painter units.
        p.drawImage(at + QPointF(band.left() - source.left(), band.top() - source.top()) / ratio,
                    image, band);
    }
}
