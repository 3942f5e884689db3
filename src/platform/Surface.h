#pragma once
// A drawing surface with a retained image, in the screen's logical units (the scope screen is
// 8980 across and 5055 down, origin top left, y downwards). It has a drawing layer over a
// background picture: clear() removes the drawing layer and shows the background picture, or
// the background colour where no picture is set. Called on the UI thread only.

#include "core/Colors.h"
#include "core/Image.h"

class Surface {
  public:
    virtual ~Surface() = default;

    // A straight line between two points in logical units, in the given colour. Coordinates may
    // be fractional and lie far outside the surface; what falls outside is clipped.
    virtual void drawLine(double x1, double y1, double x2, double y2, Color color) = 0;
    // The same in the current drawing colour.
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void setDrawColor(Color color) = 0;
    virtual void setLineWidth(int width) = 0;

    virtual void clear() = 0;
    virtual void setBackColor(Color color) = 0;

    // Background picture := this surface's current image (background plus drawing).
    virtual void setBackgroundFromCurrentImage() = 0;
    // Background picture := the current image of another surface of the same kind.
    virtual void setBackgroundFrom(const Surface& source) = 0;
    // Background picture := a blank picture in the background colour (no picture kept).
    virtual void clearBackgroundPicture() = 0;

    // A copy of the current image (background plus drawing) in device pixels. Surfaces that keep
    // no picture give an empty image.
    virtual Image currentImage() const { return {}; }
};
