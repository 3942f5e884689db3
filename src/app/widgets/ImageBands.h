#pragma once
// Copies a picture onto a widget in bands of a few dozen rows: Qt hands a taller copy to its
// thread pool, and waking its threads for every new sweep or spectrum costs more than the copy
// itself. UI thread only.

#include <QPainter>

// Paints `source` (in the image's own pixels) of `image` with its top left corner at `at`
// (in the painter's coordinates), at the image's device pixel ratio, unscaled.
void DrawImageInBands(QPainter& p, QPointF at, const QImage& image, const QRect& source);
