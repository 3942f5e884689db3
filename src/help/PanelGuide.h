#pragma once
// The panel guide's logic: its 42 captions with their places and the face control each one
// explains, where the reduced face lies in the guide's picture and the leader line from a
// control to its caption, and the input chooser's list and selection rules. Plain C++; the
// window draws and mirrors. UI thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Colors.h"

struct GuideCaption {
    int left = 0;  // twips from the top-left of the guide's client area
    int top = 0;
    int width = 0;
    int height = 0;
    std::string_view text;
    std::string_view target;  // the face control the caption explains
};

// Label1(0) to Label1(41), by index.
std::span<const GuideCaption> GuideCaptions();

// Captions 31 and 33 name a right-click use of their button and stand out in dark blue.
Color GuideCaptionColor(int index);
inline constexpr Color kGuideDarkBlue = 0xC00000;

// The guide's picture and the face drawn reduced into its middle.
inline constexpr int kGuidePictureWidth = 800;
inline constexpr int kGuidePictureHeight = 550;
inline constexpr double kGuideFaceScale = 0.66;

// Rectangles and points in pixels of the picture (or of the face, before mapping).
struct GuideBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool contains(double px, double py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
};

// Where a face of the given size lies in the picture: reduced, centred.
GuideBox GuideFaceArea(double faceWidth, double faceHeight);

// A rectangle on the face mapped into the picture.
GuideBox FaceToGuide(const GuideBox& onFace, const GuideBox& faceArea, double faceWidth);

// A caption's box in pixels of the picture.
GuideBox GuideCaptionBox(const GuideCaption& caption);

struct LeaderLine {
    double x1 = 0, y1 = 0;  // inside the control, at its edge nearest the caption
    double x2 = 0, y2 = 0;  // at the edge of the caption's box nearest the control
};

LeaderLine GuideLeader(const GuideBox& control, const GuideBox& caption);
