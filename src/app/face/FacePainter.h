#pragma once
// Paints the instrument face bitmap (the front panel with its buttons, legends and the screen's
// bezel) from the face table, once at start-up and again only when the device pixel ratio
// changes. Also maps the table's design fonts and colours to Qt. UI thread only.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>

#include "core/Colors.h"
#include "panel/FaceLayout.h"

// A stored &H00BBGGRR colour as a Qt colour.
QColor ToQColor(Color c);

// The installed font that stands in for a design font, sized in pixels of the face.
QFont ToQFont(const FaceFont& font);

// A rectangle in pixels of the face.
QRectF FaceRect(const TwipsRect& r);

// The face bitmap, 792 x 524 logical pixels at the given device pixel ratio.
QImage PaintFace(qreal devicePixelRatio);
