/*
 * Encodes an Image as PNG bytes in memory through QImage; an empty image or a failed save gives an
 * empty string.
 */
#include "platform/qt/QtImageEncoder.h"

#include <QBuffer>
#include <QByteArray>

#include "platform/qt/QtImage.h"

std::string QtImageEncoder::EncodePng(const Image& image) {
    if (image.empty()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ToQImage(image).save(&buffer, "PNG")) return {};
    return bytes.toStdString();
}
