#pragma once
// What the face shows besides the screen: lamp colours, caption and box texts, visibility.
// The logic writes it; the window mirrors it into its widgets after every command and sweep,
// so commands and the sweep are testable without widgets. Owned by the UI thread.

#include <string>

#include "core/Colors.h"

struct Caption {
    std::string text;
    bool visible = true;
};

struct PanelView {
    // Read-out boxes.
    Caption Text1{"Oscilloscope Plot from PC soundcard"};  // title line over the screen
    Caption Text9;                                         // left level
    Caption Text12;                                        // right level
    Caption Text15;                                        // frequency or cursor read-out
    Caption Text19{"4"};                                   // zoom
    Caption Text20{"1"};                                   // gainLeft
    Caption Text11{"1"};                                   // gainRight
    Caption Text29{"8"};                                   // load impedance entry in Frame1

    // Captions of the status line and the level units.
    Caption Label3{"dBr"};
    Caption Label6{"dBr"};
    Caption Label8{"10ms/div"};
    Caption Label67{"Trig dly  =  0"};
    Caption Label68{"Plot Color"};
    Caption Label69{"grid"};
    Caption Label71{"Trigth 0"};
    Caption Label72{"Trigtol 100"};
    Caption Label73{"+"};
    Caption lblVscaleL{"1 V/div", false};
    Caption lblVscaleR{"1 V/div", false};

    // "Set Load  Z" panel, shown by the right button on dB/V.
    bool Frame1Visible = false;

    // Lamps: red for on, blue for off. Text2 and Text17 start red.
    Color Text28 = kLampOff;  // capturing
    Color Text13 = kLampOff;  // autorange
    Color Text2 = kLampOn;    // Left
    Color Text4 = kLampOff;   // Right
    Color Text5 = kLampOff;   // Dual
    Color Text14 = kLampOff;  // XY
    Color Text3 = kLampOff;   // L+R
    Color Text6 = kLampOff;   // trigger on
    Color Text17 = kLampOn;   // AC
    Color Text18 = kLampOff;  // DC
    Color Text8 = kLampOff;   // trigger source left
    Color Text7 = kLampOff;   // trigger source right
    Color Text27 = kLampOff;  // slope trigger
    Color Text16 = kLampOff;  // LP2
    Color Text23 = kLampOff;  // LP6
    Color Text25 = kLampOff;  // BP2
    Color Text21 = kLampOff;  // LP4
    Color Text22 = kLampOff;  // HP2
    Color Text24 = kLampOff;  // Awt
    Color Text10 = kLampOff;  // reference set
    Color Text26 = kLampOff;  // persistence
};
