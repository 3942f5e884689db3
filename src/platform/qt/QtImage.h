/*
 * Converts between Image and QImage in Format_RGB32 by copying one row at a time between Image's
 * packed pixel vector and the QImage scan lines. The device pixel ratio is carried across in both
 * directions, and an empty or null input gives an empty result.
 */
#pragma once
// Between the logic's Image and QImage, pixel for pixel; the pixel ratio goes with them.

#include <QImage>
#include <cstring>

#include "core/Image.h"

inline QImage ToQImage(const Image& image) {
    if (image.empty()) return QImage();
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), &image.pixels[static_cast<std::size_t>(y) * image.width],
                    static_cast<std::size_t>(image.width) * sizeof(uint32_t));
    out.setDevicePixelRatio(image.pixelRatio);
    return out;
}

inline Image FromQImage(const QImage& image) {
    if (image.isNull()) return {};
    // Any other format is converted first, so each row can be copied as width 32-bit words.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Image out(rgb.width(), rgb.height(), rgb.devicePixelRatio());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width], rgb.constScanLine(y),
                    static_cast<std::size_t>(out.width) * sizeof(uint32_t));
    return out;
}
