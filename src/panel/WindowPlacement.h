#pragma once
// Where a window beside the face goes: a new one beside the face on the face's screen, wholly
// inside what the screen leaves free of panels, cascading over the ones open there rather than
// covering them or the face; a kept place is put back on a screen that has shrunk since.
// Rectangles are frames (title bar and borders included), in pixels of the virtual desktop.

#include <vector>

struct PlaceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const PlaceRect&) const = default;
};

// The frame of a new window of `size` (its width and height, frame included; x and y unused):
// in the largest part of `available` beside the face (right, below, left, above, the first
// one it fits in whole), shrunk to that part when it fits in none, and moved down and right by
// one title bar past each of `open` whose corner it would share. `minimum` is the smallest size
// the window takes: below it, the window stays that size and is only kept on the screen.
PlaceRect PlaceBesideFace(const PlaceRect& face, const PlaceRect& size, const PlaceRect& available,
                          const std::vector<PlaceRect>& open, const PlaceRect& minimum = {});

// A kept frame moved (and, if larger, shrunk) into `available`, never smaller than `minimum`.
PlaceRect KeepOnScreen(const PlaceRect& frame, const PlaceRect& available,
                       const PlaceRect& minimum = {});

// The title bar's height the cascade steps by.
inline constexpr int kCascadeStep = 28;
