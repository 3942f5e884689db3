/*
 * Holds the guide's caption table in twips and turns it, together with the face's controls, into
 * pixel boxes of the guide's picture and a leader line joining each control to its caption.
 * GuideFaceArea fixes where the reduced face sits. FaceToGuide maps a control's rectangle on the
 * full-size face into that area, and GuideCaptionBox converts a caption's twips to pixels.
 * GuideLeader then joins the two boxes. The functions are pure and keep no state.
 */
#include "help/PanelGuide.h"

#include <algorithm>
#include <array>

namespace {

// Fixes the array's size: a caption left out below would be value-initialised to a zero box with
// empty text, not rejected, so the count and the entries must agree.
constexpr int kCaptionCount = 42;

constexpr std::array<GuideCaption, kCaptionCount> kCaptions = {{
    {345, 1890, 1440, 480, "Start capture of data", "Label1"},
    {45, 1095, 1950, 810, "Stop data capture  must do before exiting", "Label4"},
    {-15, 2355, 1830, 570, "Vertical ranging of left  input X .01 to X256", "Label5"},
    {-15, 2955, 1425, 405, "Vertical ranging of right input", "Label9"},
    {-30, 3450, 1860, 450, "Timebase up/down  18ms/div - .07ms/div", "Label11"},
    {0, 4140, 1845, 600, "Autoranges L/R amplitudes and timebase to fit scale", "Label14"},
    {30, 4860, 1635, 225, "Lissajous pattern    ", "Label26"},
    {0, 5145, 1635, 420, "Sums channels and displays result", "Label27"},
    {0, 5775, 1635, 435, "Starts trigger on peak of waveform", "Label28"},
    {-30, 6420, 1635, 450, "Choose L or R to trigger scope", "Label31"},
    {-75, 6855, 1785, 240, "Trigger on +/- peak", "Label32"},
    {15, 7125, 1740, 1080,
     "Trigger on preset level along slope of waveform (use trig thresh controls to set level)",
     "Label33"},
    {1800, 7065, 1785, 1200,
     "DSP filters for display and readout  2nd, 4th, 6th order lowpass, highpass, bandpass, "
     "A-weight for S/N readings",
     "Label38"},
    {3585, 7065, 1245, 1095, "DC trigger normally AC trigger is soundcard has DC offset",
     "Label30"},
    {4845, 7005, 1470, 1170,
     "Sets slope triggering pt, red cursor in display shows trig point Use mouse to drag/drop "
     "cursor",
     "Label64"},
    {6390, 7020, 1245, 1125, "Cursor on/off drag and drop cursors using mouse L/R buttons",
     "Label40"},
    {7725, 6960, 1605, 1245,
     "Cursor Off -   reads dominant frequency    Cursor On - reads delta time/freq between "
     "cursors",
     "Text15"},
    {9360, 6840, 1410, 1365,
     "Trigger window width of trigger point on slope - set to 500 by default or experiment for "
     "stable trigger",
     "Label66"},
    {10740, 6855, 1290, 1440,
     "Readout of L,R levels in relative dB or Volts    Full Scale = 32768 or 90 dB Use refset to "
     "zero",
     "Text12"},
    {10155, 6255, 1815, 435, "Persistence on/off - storage scope mode", "Label2"},
    {10200, 6015, 1845, 285, "Clear display screen", "Label12"},
    {10125, 5775, 1950, 240, "Minimize to taskbar", "Label70"},
    {10200, 5355, 1635, 435, "Rezero L,R vertical position", "Label43"},
    {10185, 4740, 1635, 585, "Adjust vertical offset of channels 1 div/click", "Label61"},
    {10155, 4470, 1410, 240, "Titlebar on/off", "Label52"},
    {10140, 4110, 1800, 435, "Set R ch trace to gn/blu", "Label56"},
    {10140, 3915, 1635, 225, "Print scope grid", "Label51"},
    {10230, 3720, 1635, 225, "Display scope grid", "Label55"},
    {10185, 3525, 1635, 240, "Printout linewidth", "Label50"},
    {10170, 3345, 1830, 240, "Cursor value format", "Label54"},
    {10035, 3120, 1635, 240, "Starts printout", "Label49"},
    {10155, 2880, 1860, 240, "Level format (rt clk)", "Label53"},
    {10125, 2655, 1635, 240, "Copy to clipboard", "Label48"},
    {10200, 2190, 1635, 465, "Save display to file Rt Clk to log data", "Label47"},
    {10185, 1935, 1830, 240, "Load display from file", "Label46"},
    {10185, 1500, 1635, 420, "Exit to Windows setup saved", "Label44"},
    {10095, 1290, 1335, 240, "You are here.", "Label45"},
    {9180, 660, 2730, 600,
     "Delays start of display in 1 division increments from start of trigger point", "Label57"},
    {1995, 255, 2055, 975,
     "Take up to 4 temporary snapshots of display and recall them - stop and save to file to "
     "keep them permanently",
     "Label15"},
    {4380, 1065, 3975, 240, "Edit title bar by clicking on it and typing title", "Text1"},
    {4260, 0, 1635, 975,
     "Grab scope here with mouse and drag and drop to desired position on screen", "Label74"},
    {5970, 255, 2100, 660, "   F5-F8 are horiz position set keys --/-/+/++", "Picture1"},
}};

// Twips to pixels at 96 dots per inch: 1440 twips per inch divided by 96 pixels.
constexpr double kTwipsPerPixel = 15.0;

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const GuideCaption> GuideCaptions() {
    return kCaptions;
}

Color GuideCaptionColor(int index) {
    return index == 31 || index == 33 ? kGuideDarkBlue : kBlack;
}

// Example: a 1000 by 600 face becomes 660 by 396 and sits at (70, 77), since (800 − 660) / 2 = 70
// and (550 − 396) / 2 = 77.
GuideBox GuideFaceArea(double faceWidth, double faceHeight) {
    const double w = faceWidth * kGuideFaceScale;
    const double h = faceHeight * kGuideFaceScale;
    return {(kGuidePictureWidth - w) / 2, (kGuidePictureHeight - h) / 2, w, h};
}

// k is the area's width over the face's width, so it equals kGuideFaceScale when faceArea comes
// from GuideFaceArea. A zero or negative face width makes k zero and collapses every box to the
// area's corner. With the area above, (100, 50, 20, 10) on the face maps to (136, 110, 13.2, 6.6).
GuideBox FaceToGuide(const GuideBox& onFace, const GuideBox& faceArea, double faceWidth) {
    const double k = faceWidth > 0 ? faceArea.width / faceWidth : 0;
    return {faceArea.x + onFace.x * k, faceArea.y + onFace.y * k, onFace.width * k,
            onFace.height * k};
}

// Example: the first caption, at (345, 1890) and 1440 by 480 twips, becomes the box (23, 126, 96,
// 32).
GuideBox GuideCaptionBox(const GuideCaption& c) {
    return {c.left / kTwipsPerPixel, c.top / kTwipsPerPixel, c.width / kTwipsPerPixel,
            c.height / kTwipsPerPixel};
}

LeaderLine GuideLeader(const GuideBox& control, const GuideBox& caption) {
    // Each end is the point of its box nearest the other box's middle, so the line is short and
    // does not cross the box it starts from. The control's end stays a little inside its edge.
    const double inset = std::min({1.0, control.width / 2, control.height / 2});
    // The inset is at most half of each side, so each clamp's lower bound stays no higher than its
    // upper bound for boxes of non-negative size.
    const double cx = caption.x + caption.width / 2;
    const double cy = caption.y + caption.height / 2;
    LeaderLine line;
    // Example: control (10, 10, 20, 10) and caption (100, 12, 40, 20) give the middle (120, 22),
    // the control end (29, 19) and the caption end (100, 19): a level line between the facing
    // edges. When the control holds the caption's middle, both ends sit at that middle.
    line.x1 = std::clamp(cx, control.x + inset, control.x + control.width - inset);
    line.y1 = std::clamp(cy, control.y + inset, control.y + control.height - inset);
    line.x2 = std::clamp(line.x1, caption.x, caption.x + caption.width);
    line.y2 = std::clamp(line.y1, caption.y, caption.y + caption.height);
    return line;
}
