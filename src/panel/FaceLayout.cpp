/*
 * Holds the whole instrument face as one constant table, built at compile time, and answers
 * lookups into it. Small constexpr helpers fill in a FaceControl for each kind of entry, so a
 * table row states only its name, rectangle, text and what differs from the defaults. Rows are
 * kept in painting order, so a later row lies over an earlier one. A child row names its parent
 * and gives a rectangle relative to it; WindowRect adds the parent's origin after looking the
 * parent up by name.
 */
#include "panel/FaceLayout.h"

#include <array>

namespace {

// Scales each field by 15, so Px(164, 40, 469, 376) gives {2460, 600, 7035, 5640}. Only the bezel,
// legends and groups are given in pixels; the other rows are written in twips directly.
constexpr TwipsRect Px(int x, int y, int w, int h) {
    return {x * kTwipsPerPixel, y * kTwipsPerPixel, w * kTwipsPerPixel, h * kTwipsPerPixel};
}

// Base of the button helpers: every click area gets the button font, and it stays grey with no
// glyph unless the caller asks for a glyph or a look.
constexpr FaceControl Click(std::string_view name, TwipsRect r, std::string_view caption,
                            Glyph glyph = Glyph::None, ButtonLook look = ButtonLook::Grey) {
    // Kind ClickArea means a left click on this rectangle runs the command named by the control.
    FaceControl c{.name = name, .kind = FaceKind::ClickArea, .rect = r, .text = caption};
    c.glyph = glyph;
    c.look = look;
    c.font = kButtonFont;
    return c;
}

// Built through Click, so it looks identical; only the kind changes, so a press of any mouse
// button runs it, as Load, Save and dB/V do.
constexpr FaceControl MouseDown(std::string_view name, TwipsRect r, std::string_view caption) {
    FaceControl c = Click(name, r, caption);
    c.kind = FaceKind::MouseDownArea;
    return c;
}

// An arrow has an empty caption; the glyph is painted in its place.
constexpr FaceControl Arrow(std::string_view name, TwipsRect r, Glyph glyph) {
    return Click(name, r, "", glyph);
}

// Lamps are 150 x 195 twips unless a taller one is asked for.
constexpr FaceControl Lamp(std::string_view name, int left, int top, Color PanelView::*lamp,
                           int height = 195) {
    // Width is fixed at 150 twips and only the height varies, as in the two 225-high lamps at the
    // right. The row holds a pointer to the PanelView member, so the lamp reads its colour from
    // there each time, not from the table.
    FaceControl c{.name = name, .kind = FaceKind::Lamp, .rect = {left, top, 150, height}};
    c.lamp = lamp;
    return c;
}

// Read-out boxes: borderless, black with green text, centred.
constexpr FaceControl Box(std::string_view name, TwipsRect r, Caption PanelView::*caption,
                          std::string_view design = "") {
    // Colours and alignment stay at the FaceControl defaults of green on black and centred. The
    // design text is what appears before the logic writes into the caption member.
    FaceControl c{.name = name, .kind = FaceKind::Box, .rect = r, .text = design};
    c.caption = caption;
    return c;
}

// Status-line captions: green on black.
constexpr FaceControl Status(std::string_view name, TwipsRect r, Caption PanelView::*caption,
                             std::string_view design, Align align = Align::Left) {
    // Keeps the default green on black but aligns left unless told otherwise, unlike the centred
    // default of the struct.
    FaceControl c{.name = name, .kind = FaceKind::Caption, .rect = r, .text = design};
    c.caption = caption;
    c.align = align;
    return c;
}

// Captions that lie on the face itself, with their own ink.
constexpr FaceControl Printed(std::string_view name, TwipsRect r, Caption PanelView::*caption,
                              std::string_view design, Color fore, FaceFont font, Align align) {
    // Built on Status so the caption pointer, design text and alignment are set the same way. It
    // is then made transparent, with its own ink and font.
    FaceControl c = Status(name, r, caption, design, align);
    c.transparent = true;
    c.fore = fore;
    c.font = font;
    return c;
}

// The default ink of legends; the brand and subtitle rows pass their own colour instead.
constexpr Color kLegendInk = 0x1E1E1E;

constexpr FaceControl Legend(std::string_view name, TwipsRect r, std::string_view text,
                             Align align = Align::Center, FaceFont font = kLegendFont,
                             Color ink = kLegendInk) {
    // A legend has no caption pointer, so its text is fixed at build time and never changes while
    // running.
    FaceControl c{.name = name, .kind = FaceKind::Legend, .rect = r, .text = text};
    c.font = font;
    c.align = align;
    c.fore = ink;
    return c;
}

// Only a name and a rectangle are set; every other field keeps its default, since the outline is
// only painted.
constexpr FaceControl Group(std::string_view name, TwipsRect r) {
    return {.name = name, .kind = FaceKind::Group, .rect = r};
}

// Ink shared by the two level-unit captions, Label3 and Label6.
constexpr Color kLevelUnitInk = 0x000040;  // a very dark red
// Used by the Printed scale captions and by every row of the load-impedance panel.
constexpr Color kDefaultInk = 0x000000;
// Fonts for the Printed rows: the level units use the first, and the scale captions use the Arial
// one.
constexpr FaceFont kSansBold{"MS Sans Serif", 8.25, true};
constexpr FaceFont kArialBold{"Arial", 8.25, true};

// std::to_array takes its size from the list, so rows can be added without a count. Bezel, legends
// and groups come first, then click areas, lamps, the screen and read-outs, then the title strip
// over all of the top. Frame1 comes last, followed by its three children, whose rectangles are
// relative to it.
constexpr auto kFace = std::to_array<FaceControl>({
    // --- Painted only: the screen's bezel, group outlines and legends ---
    {.name = "Bezel", .kind = FaceKind::Bezel, .rect = Px(164, 40, 469, 376)},
    Legend("legend.Brand", Px(84, 5, 130, 24), "QM-7104", Align::Left, {"Legend", 15, true},
           0xE8E8E8),
    Legend("legend.Subtitle", Px(204, 11, 300, 14), "SOUND CARD OSCILLOSCOPE", Align::Left,
           {"Legend", 7, true}, 0x2AA8F0),

    Group("group.Capture", Px(8, 44, 152, 40)),
    Group("group.Vertical", Px(8, 87, 152, 60)),
    Legend("legend.Vertical", Px(56, 82, 48, 10), "VERTICAL"),
    Legend("legend.VerticalL", Px(12, 96, 10, 10), "L"),
    Legend("legend.VerticalR", Px(133, 96, 10, 10), "R"),
    Group("group.Timebase", Px(8, 151, 152, 56)),
    Legend("legend.Timebase", Px(48, 146, 64, 10), "TIMEBASE"),
    Group("group.DisplayMemory", Px(8, 211, 152, 120)),
    Legend("legend.Display", Px(12, 206, 60, 10), "DISPLAY"),
    Legend("legend.Memory", Px(82, 206, 78, 10), "MEMORY"),
    Group("group.Trigger", Px(8, 339, 152, 67)),
    Legend("legend.Trigger", Px(12, 334, 144, 10), "TRIGGER"),
    Group("group.Filters", Px(8, 411, 152, 86)),
    Legend("legend.Filters", Px(12, 406, 144, 10), "FILTERS"),

    Legend("legend.LevelL", Px(180, 437, 46, 19), "LEFT", Align::Right),
    Legend("legend.Readout", Px(360, 423, 80, 10), "FREQ / CURSOR"),
    Legend("legend.LevelR", Px(450, 437, 54, 19), "RIGHT", Align::Right),
    Group("group.TrigThresh", Px(216, 469, 88, 36)),
    Legend("legend.TrigThresh", Px(216, 464, 88, 10), "TRIG THRESH"),
    Group("group.Cursors", Px(364, 471, 72, 32)),
    Legend("legend.Cursors", Px(364, 466, 72, 10), "CURSORS"),
    Group("group.TrigTol", Px(496, 469, 84, 36)),
    Legend("legend.TrigTol", Px(496, 464, 84, 10), "TRIG TOL"),

    Group("group.Delay", Px(650, 88, 60, 92)),
    Legend("legend.Trig", Px(652, 90, 56, 10), "TRIG"),
    Legend("legend.Delay", Px(652, 164, 56, 10), "DELAY"),
    Group("group.File", Px(714, 88, 64, 92)),
    Legend("legend.File", Px(716, 90, 60, 10), "FILE"),
    Group("group.Readout", Px(650, 184, 128, 110)),
    Legend("legend.Readout2", Px(652, 186, 60, 10), "READOUT"),
    Legend("legend.Print", Px(716, 186, 60, 10), "PRINT"),
    Group("group.VPosition", Px(650, 298, 128, 136)),
    Legend("legend.VPosition", Px(652, 302, 124, 10), "V POSITION"),
    Legend("legend.VPositionL", Px(656, 338, 12, 10), "L"),
    Legend("legend.VPositionR", Px(756, 338, 12, 10), "R"),
    Group("group.RefStore", Px(632, 436, 146, 58)),
    Legend("legend.Ref", Px(636, 443, 34, 10), "REF", Align::Left),
    Legend("legend.Store", Px(636, 471, 34, 10), "STORE", Align::Left),

    // --- Click areas: the command of each painted button ---
    Click("Label1", {345, 840, 735, 375}, "Start", Glyph::None, ButtonLook::Go),
    Click("Label4", {1320, 840, 615, 255}, "Stop", Glyph::None, ButtonLook::Halt),
    Arrow("Label5", {435, 1350, 375, 375}, Glyph::ArrowUp),
    Arrow("Label7", {360, 1800, 495, 375}, Glyph::ArrowDown),
    Arrow("Label9", {1560, 1320, 375, 375}, Glyph::ArrowUp),
    Arrow("Label10", {1560, 1800, 375, 375}, Glyph::ArrowDown),
    Arrow("Label11", {420, 2340, 405, 345}, Glyph::ArrowLeft),
    Arrow("Label13", {1500, 2325, 450, 360}, Glyph::ArrowRight),
    Click("Label14", {795, 2805, 720, 240}, "Auto"),
    Click("Label23", {390, 3315, 645, 255}, "Left"),
    Click("Label24", {375, 3675, 645, 240}, "Right"),
    Click("Label25", {375, 4020, 660, 255}, "Dual"),
    Click("Label26", {375, 4335, 630, 255}, "XY"),
    Click("Label27", {390, 4665, 645, 240}, "L+R"),
    Click("Label15", {1275, 3240, 390, 360}, "S1"),
    Click("Label20", {1245, 3660, 435, 345}, "S2"),
    Click("Label21", {1260, 4125, 435, 300}, "S3"),
    Click("Label22", {1245, 4530, 435, 330}, "S4"),
    Click("Label16", {1725, 3270, 420, 330}, "R1"),
    Click("Label17", {1740, 3675, 405, 300}, "R2"),
    Click("Label18", {1725, 4110, 390, 330}, "R3"),
    Click("Label19", {1740, 4560, 420, 300}, "R4"),
    Click("Label28", {390, 5340, 660, 300}, "Trig"),
    Click("Label29", {1275, 5340, 405, 300}, "AC"),
    Click("Label30", {1725, 5340, 420, 315}, "DC"),
    Click("Label31", {390, 5790, 660, 210}, "L R"),
    Click("Label32", {1245, 5745, 435, 285}, "+/-"),
    Click("Label33", {1755, 5745, 375, 300}, "SL"),
    Click("Label34", {600, 6600, 375, 375}, "LP2"),
    Click("Label35", {1080, 6600, 375, 255}, "LP6"),
    Click("Label36", {1560, 6600, 375, 375}, "BP2"),
    Click("Label37", {600, 6960, 375, 375}, "LP4"),
    Click("Label38", {1080, 7080, 375, 255}, "HP2"),
    Click("Label39", {1560, 6960, 495, 375}, "Awt"),
    Click("Label63", {3375, 7140, 465, 360}, "-"),
    Click("Label64", {3975, 7185, 420, 315}, "+"),
    Click("Label40", {5640, 7200, 735, 255}, "Cursor"),
    Click("Label65", {7575, 7170, 435, 315}, "-"),
    Click("Label66", {8115, 7140, 450, 330}, "+"),
    Click("Label45", {9960, 840, 615, 375}, "Help"),
    Click("Label44", {10800, 840, 735, 375}, "Off", Glyph::None, ButtonLook::Power),
    Arrow("Label57", {9960, 1560, 495, 375}, Glyph::ArrowUp),
    Arrow("Label58", {9960, 2040, 495, 375}, Glyph::ArrowDown),
    MouseDown("Label46", {10800, 1560, 735, 255}, "Load"),
    MouseDown("Label47", {10920, 1920, 615, 255}, "Save"),
    Click("Label48", {10920, 2400, 615, 255}, "Copy"),
    MouseDown("Label53", {9840, 3000, 735, 255}, "dB/V"),
    Click("Label54", {9840, 3360, 735, 255}, "ms/Hz"),
    Click("Label55", {9840, 3720, 735, 255}, "grid"),
    Click("Label56", {9840, 4080, 735, 255}, "Tcolor"),
    Click("Label49", {10800, 3000, 735, 255}, "Plot"),
    Click("Label50", {10800, 3360, 615, 255}, "W/N"),
    Click("Label51", {10800, 3720, 735, 255}, "Pgrid"),
    Click("Label52", {10800, 4080, 615, 255}, "Title"),
    Arrow("Label59", {10080, 4920, 495, 255}, Glyph::ArrowUp),
    Arrow("Label60", {10080, 5280, 495, 375}, Glyph::ArrowDown),
    Arrow("Label61", {10800, 4920, 375, 375}, Glyph::ArrowUp),
    Arrow("Label62", {10800, 5280, 495, 375}, Glyph::ArrowDown),
    Click("Label43", {10320, 5760, 735, 255}, "Zero"),
    Click("Label70", {10365, 6165, 675, 285}, "Min"),
    Click("Label41", {10080, 6600, 495, 255}, "Set"),
    Click("Label42", {10680, 6600, 495, 255}, "Clr"),
    Click("Label2", {10080, 6960, 495, 375}, "Pers"),
    Click("Label12", {10680, 6960, 495, 375}, "Clr"),

    // --- Lamps ---
    Lamp("Text28", 1110, 945, &PanelView::Text28),
    Lamp("Text13", 1530, 2850, &PanelView::Text13),
    Lamp("Text2", 1050, 3360, &PanelView::Text2),
    Lamp("Text4", 1050, 3705, &PanelView::Text4),
    Lamp("Text5", 1065, 4035, &PanelView::Text5),
    Lamp("Text14", 1065, 4350, &PanelView::Text14),
    Lamp("Text3", 1065, 4695, &PanelView::Text3),
    Lamp("Text6", 240, 5400, &PanelView::Text6),
    Lamp("Text17", 1125, 5385, &PanelView::Text17),
    Lamp("Text18", 2145, 5385, &PanelView::Text18),
    Lamp("Text8", 225, 5820, &PanelView::Text8),
    Lamp("Text7", 1080, 5805, &PanelView::Text7),
    Lamp("Text27", 2130, 5835, &PanelView::Text27),
    Lamp("Text16", 960, 6360, &PanelView::Text16),
    Lamp("Text23", 1080, 6360, &PanelView::Text23),
    Lamp("Text25", 1200, 6360, &PanelView::Text25),
    Lamp("Text21", 1320, 6360, &PanelView::Text21),
    Lamp("Text22", 1440, 6360, &PanelView::Text22),
    Lamp("Text24", 1560, 6360, &PanelView::Text24),
    Lamp("Text10", 11205, 6615, &PanelView::Text10, 225),
    Lamp("Text26", 11220, 7035, &PanelView::Text26, 225),

    // --- The screen, its title line, read-outs and the status line ---
    {.name = "Picture1", .kind = FaceKind::Screen, .rect = {2610, 795, 6735, 5055}},
    {.name = "Text1",
     .kind = FaceKind::EntryBox,
     .rect = {2835, 750, 6360, 285},
     .text = "Oscilloscope Plot from PC soundcard",
     .caption = &PanelView::Text1},
    Box("Text20", {990, 1410, 375, 270}, &PanelView::Text20, "1"),
    Box("Text11", {990, 1860, 375, 255}, &PanelView::Text11, "1"),
    Box("Text19", {915, 2385, 495, 240}, &PanelView::Text19, "4"),
    Status("Label73", {2730, 5865, 165, 195}, &PanelView::Label73, "+"),
    Status("Label67", {2970, 5895, 1140, 255}, &PanelView::Label67, "Trig dly  =  0"),
    Status("Label71", {4200, 5910, 915, 255}, &PanelView::Label71, "Trigth 0"),
    Status("Label8", {5400, 5880, 855, 255}, &PanelView::Label8, "10ms/div", Align::Center),
    Status("Label72", {6690, 5910, 900, 255}, &PanelView::Label72, "Trigtol 100"),
    Status("Label68", {7725, 5910, 960, 255}, &PanelView::Label68, "Plot Color"),
    Status("Label69", {8760, 5895, 345, 255}, &PanelView::Label69, "grid"),
    Printed("lblVscaleL", {3240, 6240, 1335, 255}, &PanelView::lblVscaleL, "1 V/div", kDefaultInk,
            kArialBold, Align::Center),
    Printed("lblVscaleR", {7440, 6240, 1335, 255}, &PanelView::lblVscaleR, "1 V/div", kDefaultInk,
            kArialBold, Align::Center),
    Box("Text9", {3465, 6555, 855, 285}, &PanelView::Text9),
    Printed("Label3", {4440, 6600, 735, 255}, &PanelView::Label3, "dBr", kLevelUnitInk, kSansBold,
            Align::Left),
    Box("Text15", {5505, 6570, 975, 240}, &PanelView::Text15),
    Box("Text12", {7635, 6540, 855, 285}, &PanelView::Text12),
    Printed("Label6", {8640, 6600, 735, 255}, &PanelView::Label6, "dBr", kLevelUnitInk, kSansBold,
            Align::Left),

    // --- Title strip, over everything painted at the top ---
    {.name = "Label74", .kind = FaceKind::TitleStrip, .rect = {720, 0, 10650, 510}},

    // --- The load-impedance panel, hidden until dB/V is pressed with the right button ---
    {.name = "Frame1",
     .kind = FaceKind::Frame,
     .rect = {9600, 480, 2175, 1215},
     .text = "Set Load  Z",
     .fore = kDefaultInk,
     .back = 0xC8C8C8},
    {.name = "Label75",
     .kind = FaceKind::Caption,
     .rect = {120, 255, 1935, 420},
     .text = "Load Impedance at Amp Output (in Ohms)",
     .parent = "Frame1",
     .fore = kDefaultInk,
     .transparent = true,
     .align = Align::Left},
    {.name = "Text29",
     .kind = FaceKind::EntryBox,
     .rect = {240, 720, 975, 285},
     .text = "8",
     .parent = "Frame1",
     .fore = kDefaultInk,
     .back = kWhite,
     .align = Align::Left,
     .caption = &PanelView::Text29},
    {.name = "Command1",
     .kind = FaceKind::Button,
     .rect = {1440, 720, 495, 255},
     .text = "OK",
     .parent = "Frame1",
     .fore = kDefaultInk},
});

}  // namespace

// The span views the static table and stays valid for the whole run.
std::span<const FaceControl> FaceControls() {
    return kFace;
}

// Scans the table in order with an exact, case-sensitive name comparison. It returns the first
// match, or nullptr when no row has the name.
const FaceControl* FindFaceControl(std::string_view name) {
    for (const FaceControl& c : kFace)
        if (c.name == name) return &c;
    return nullptr;
}

// Adds only one level of parent offset. Example: Text29 at {240, 720} inside Frame1 at {9600, 480}
// gives {9840, 1200, 975, 285}.
TwipsRect WindowRect(const FaceControl& control) {
    TwipsRect r = control.rect;
    if (!control.parent.empty()) {
        // If no row has the parent's name, the rectangle is returned unchanged, still relative.
        if (const FaceControl* parent = FindFaceControl(control.parent)) {
            r.left += parent->rect.left;
            r.top += parent->rect.top;
        }
    }
    // Width and height are never changed; only the origin is shifted.
    return r;
}
