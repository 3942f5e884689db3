/*
 * Works out the frame of a new window beside the face, and pulls a kept frame back onto a shrunk
 * screen. PlaceBesideFace cuts the free area into four strips around the face. It takes the first
 * strip the window fits in, or else the one that keeps most of its area, and lines the window up
 * with the face. It then steps the frame down and right past open windows that share its corner.
 * KeepOnScreen runs after each move, so each result is held inside available.
 */
#include "panel/WindowPlacement.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Width and height are floored at 0, so rectangles that do not overlap give an empty rectangle,
// which the fit tests below treat as a part too small for anything.
PlaceRect Intersect(const PlaceRect& a, const PlaceRect& b) {
    const int x = std::max(a.x, b.x);
    const int y = std::max(a.y, b.y);
    const int right = std::min(a.right(), b.right());
    const int bottom = std::min(a.bottom(), b.bottom());
    return {x, y, std::max(0, right - x), std::max(0, bottom - y)};
}

// The upper bound is raised to low when the range is reversed, so a window larger than its range
// sits at the low edge instead of std::clamp being given a reversed range.
int Clamp(int v, int low, int high) {
    return std::clamp(v, low, std::max(low, high));
}

// Corners within 13 pixels of each other on both axes (under half of 28) count as shared, so a
// window offset by a few pixels still triggers the cascade.
bool SharesCorner(const PlaceRect& a, const PlaceRect& b) {
    return std::abs(a.x - b.x) < kCascadeStep / 2 && std::abs(a.y - b.y) < kCascadeStep / 2;
}

}  // namespace

PlaceRect KeepOnScreen(const PlaceRect& frame, const PlaceRect& available,
                       const PlaceRect& minimum) {
    PlaceRect r = frame;
    // A 2000-wide frame on a 1920-wide area becomes 1920 wide, but minimum wins over available, so
    // a minimum larger than the screen still overhangs it.
    r.width = std::max(std::min(r.width, available.width), minimum.width);
    r.height = std::max(std::min(r.height, available.height), minimum.height);
    r.x = Clamp(r.x, available.x, available.right() - r.width);
    r.y = Clamp(r.y, available.y, available.bottom() - r.height);
    return r;
}

PlaceRect PlaceBesideFace(const PlaceRect& face, const PlaceRect& size, const PlaceRect& available,
                          const std::vector<PlaceRect>& open, const PlaceRect& minimum) {
    // The parts of the screen beside the face, in the order a reader's eye goes.
    const PlaceRect parts[] = {
        Intersect({face.right(), available.y, available.right() - face.right(), available.height},
                  available),
        Intersect({available.x, face.bottom(), available.width, available.bottom() - face.bottom()},
                  available),
        Intersect({available.x, available.y, face.x - available.x, available.height}, available),
        Intersect({available.x, available.y, available.width, face.y - available.y}, available),
    };
    const PlaceRect* part = nullptr;
    for (const PlaceRect& p : parts)
        if (p.width >= size.width && p.height >= size.height) {
            part = &p;
            break;
        }
    // Fitting nowhere whole, it takes the part that leaves most of it.
    if (!part) {
        long best = -1;
        for (const PlaceRect& p : parts) {
            const long area = long(std::min(p.width, size.width)) * std::min(p.height, size.height);
            if (area > best) {
                best = area;
                part = &p;
            }
        }
    }
    PlaceRect r{part->x, part->y, std::min(size.width, part->width),
                std::min(size.height, part->height)};
    // Level with the face where the part allows it.
    r.x = Clamp(face.x, part->x, part->right() - r.width);
    r.y = Clamp(face.y, part->y, part->bottom() - r.height);
    // A chosen part with no area, such as when the face covers the whole free area, is abandoned
    // and the full size is placed on the screen instead.
    if (part->width == 0 || part->height == 0) r = KeepOnScreen(size, available, minimum);
    r = KeepOnScreen(r, available, minimum);

    // One title bar down and right past each window it would hide; shrunk to stay in its part
    // when the step would leave it.
    for (size_t step = 0; step < open.size() + 1; ++step) {
        // The open.size()+1 bound keeps the loop finite even if KeepOnScreen pushes the frame back
        // onto a shared corner.
        if (std::none_of(open.begin(), open.end(),
                         [&](const PlaceRect& o) { return SharesCorner(o, r); }))
            break;
        r.x += kCascadeStep;
        r.y += kCascadeStep;
        // For a part whose right edge is at 1920, a 500-wide frame stepped to x 1500 shrinks to
        // 420, but never below minimum.width.
        if (r.right() > part->right()) r.width = std::max(minimum.width, part->right() - r.x);
        if (r.bottom() > part->bottom()) r.height = std::max(minimum.height, part->bottom() - r.y);
        r = KeepOnScreen(r, available, minimum);
    }
    return r;
}
