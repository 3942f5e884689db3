#pragma once
// The instrument face as one table: every click area, lamp, caption, read-out box, the screen,
// the title strip, the load-impedance panel, and the painted legends and group outlines, with
// their rectangles in twips. The painted face bitmap and the window's widgets are both built
// from this table, so a painted button and its click area cannot drift apart.

#include <span>
#include <string_view>

#include "core/Colors.h"
#include "core/PanelView.h"

inline constexpr int kTwipsPerPixel = 15;
// The window, and the face bitmap that covers all of it but a thin edge.
inline constexpr int kWindowWidthTwips = 11910;
inline constexpr int kWindowHeightTwips = 7905;
inline constexpr int kFaceBitmapWidth = 792;
inline constexpr int kFaceBitmapHeight = 524;

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Rectangles in pixels at 96 dpi, as floats so that nothing rounds away before painting.
struct PixelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double centerX() const { return x + width / 2; }
    double centerY() const { return y + height / 2; }
};

inline constexpr PixelRect ToPixels(TwipsRect r) {
    return {r.left / double(kTwipsPerPixel), r.top / double(kTwipsPerPixel),
            r.width / double(kTwipsPerPixel), r.height / double(kTwipsPerPixel)};
}

enum class FaceKind {
    ClickArea,      // transparent; a left click runs the command (FrontPanel::Click)
    MouseDownArea,  // transparent; a press of any button runs it (FrontPanel::MouseDown)
    Lamp,           // small coloured box, colour from PanelView
    Caption,        // label, text and visibility from PanelView
    Box,            // read-out box, text from PanelView
    EntryBox,       // editable box whose text the user types (Text1, Text29)
    Button,         // push button inside a panel (Command1)
    Frame,          // panel holding other controls, visibility from PanelView (Frame1)
    Screen,         // the scope screen Picture1
    TitleStrip,     // Label74, drags the window
    Legend,         // painted text only
    Group,          // painted outline around a group of buttons only
    Bezel,          // painted frame of the screen only
};

// What a painted button shows instead of a caption.
enum class Glyph { None, ArrowUp, ArrowDown, ArrowLeft, ArrowRight };

// How a painted button looks: most are grey; Start, Stop and Off are coloured like on a bench
// instrument so that they are found at a glance.
enum class ButtonLook { Grey, Go, Halt, Power };

enum class Align { Left, Center, Right };

struct FaceFont {
    std::string_view family;  // a design family; the window maps it to an installed one
    double points = 8.25;
    bool bold = false;
};

inline constexpr FaceFont kDesignFont{"MS Sans Serif", 8.25, false};
inline constexpr FaceFont kLegendFont{"Legend", 6.0, true};
inline constexpr FaceFont kButtonFont{"Legend", 6.0, true};

struct FaceControl {
    std::string_view name{};
    FaceKind kind = FaceKind::Legend;
    TwipsRect rect{};  // on the main window, or inside `parent` when it is set
    // The caption painted on a button, the design text of a caption or box, a legend's text.
    std::string_view text{};
    Glyph glyph = Glyph::None;
    ButtonLook look = ButtonLook::Grey;
    std::string_view parent{};
    Color fore = kGreen;
    Color back = kBlack;
    bool transparent = false;  // no background of its own: the face shows through
    FaceFont font = kDesignFont;
    Align align = Align::Center;
    // Where the logic keeps what the widget shows (captions, boxes, lamps).
    Caption PanelView::*caption = nullptr;
    Color PanelView::*lamp = nullptr;
};

// The whole face, in painting order (groups and legends first, so buttons lie over them).
std::span<const FaceControl> FaceControls();

// The entry of a control, legend or group by its name, or nullptr.
const FaceControl* FindFaceControl(std::string_view name);

// The rectangle of a control on the main window (a child's rectangle offset by its parent's).
TwipsRect WindowRect(const FaceControl& control);

// Whether a control is a click area of either event kind.
inline constexpr bool IsClickArea(const FaceControl& c) {
    return c.kind == FaceKind::ClickArea || c.kind == FaceKind::MouseDownArea;
}
