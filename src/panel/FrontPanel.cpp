/*
 * Turns front-panel events into changes of the shared ScopeState and PanelView, and redraws
 * through doscope when a change touches the trace. Click first tries the storage table, then looks
 * the control name up in kClickCommands and calls the member it names; MouseDown handles the
 * level-format and file areas. Gain and zoom commands change the value, redraw, then write the
 * box, so the box shows the value as clamped. Startup and ResetToFirstStart share one sequence:
 * defaults, repairs, indicators, FFT window, finish, one sweep; only Startup reads the settings
 * and conf files. Off refuses while running, otherwise writes both files before closing the input
 * and the window.
 */
#include "panel/FrontPanel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/Rounding.h"
#include "core/TextForms.h"
#include "engine/AudioFFT.h"
#include "engine/Frequency.h"
#include "panel/SettingsFile.h"
#include "panel/Startup.h"
#include "platform/ConfFile.h"

namespace {

// The rungs ZoomUp and ZoomDown step through. Each rung is exact in float, so the == tests in
// those loops can match a stored zoom.
constexpr std::array<float, 8> kZoomLadder = {1.0f,  2.5f,  5.0f,   10.0f,
                                              25.0f, 50.0f, 100.0f, 250.0f};

// The V position ladder from the lowest trace position (largest y offset) to the highest.
constexpr std::array<int32_t, 9> kPositionLadder = {2000, 1500,  1000,  500,  -220,
                                                    -500, -1000, -1500, -2200};

// The trigDelay rungs for DelayUp and DelayDown, via StepLadder.
constexpr std::array<int32_t, 5> kDelayLadder = {0, 500, 1000, 1500, 2000};

// Eight doublings from a gain of 1 reach this bound exactly; a gain that is not a power of two is
// clamped here instead.
constexpr float kGainMax = 256.0f;
// Six halvings from a gain of 1 reach this bound exactly.
constexpr float kGainMin = 0.015625f;

// The y end of both red cursor lines drawn in ScreenPointerMove; they start at y 0.
constexpr double kCursorLineBottom = 5595;

// Turns a condition into the lit or dark lamp colour, for lamps that must follow a flag both ways.
Color Lamp(bool on) {
    return on ? kLampOn : kLampOff;
}

// Flags hold 0 or 1: a toggle gives 1 from 0 and 0 from anything else.
template <typename Int>
void Toggle(Int& flag) {
    flag = flag == 0 ? 1 : 0;
}

// One rung along a ladder (towards higher indices for +1); off the ladder or at its end the
// value stays.
void StepLadder(int32_t& value, const int32_t* ladder, int size, int direction) {
    // Only the first matching rung counts. Example: trigDelay 1000 with +1 matches i 2, so next is
    // 3 and the value becomes 1500; 2000 with +1 gives next 5, which is out of range, so it stays
    // 2000.
    for (int i = 0; i < size; ++i) {
        if (ladder[i] != value) continue;
        int next = i + direction;
        if (next >= 0 && next < size) value = ladder[next];
        return;
    }
}

// A pointer coordinate: cut down to hundredths, then rounded into 16 bits. Empty when the
// position lies beyond what the 16-bit fields hold.
std::optional<int16_t> PointerCoordinate(double c) {
    // Example: 123.456 becomes floor(12345.6) / 100 = 123.45, then 123; 40000.2 is beyond int16,
    // so the result is empty.
    return TryRoundTo<int16_t>(std::floor(c * 100.0) / 100.0);
}

// Shared by start-up, the threshold steps, the pointer drag and KeyDown, so every path shows the
// same caption.
std::string ThresholdCaption(int32_t threshold) {
    return "Trigth " + ScreenText(threshold);
}

}  // namespace

// Only references are kept, so every object passed in must outlive the FrontPanel. Storage, logger
// and help start unset and are attached through their setters.
FrontPanel::FrontPanel(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
                       WindowHost& window, CaptureCommands& capture)
    : s_(s),
      panel_(panel),
      screen_(screen),
      messages_(messages),
      window_(window),
      capture_(capture) {}

// The six display filters, one flag and one lamp each.
const FrontPanel::FilterControl FrontPanel::kFilters[] = {
    {&ScopeState::filterLP2, &PanelView::Text16}, {&ScopeState::filterLP4, &PanelView::Text21},
    {&ScopeState::filterLP6, &PanelView::Text23}, {&ScopeState::filterHP2, &PanelView::Text22},
    {&ScopeState::filterBP2, &PanelView::Text25}, {&ScopeState::filterAwt, &PanelView::Text24},
};

// The zoom is saved before the sweep so a second sweep runs only when the first one changed it.
void FrontPanel::Redraw() {
    const float zoom = s_.zoom;
    doscope(s_, panel_, screen_);
    // The zoom autorange acts from the next sweep on; while stopped none comes, and the screen
    // and its ms/div line would keep a timebase the zoom box no longer shows.
    if (s_.running == 0 && s_.autorange == 1 && s_.zoom != zoom) doscope(s_, panel_, screen_);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void FrontPanel::Startup() {
    // Defaults come first: they set settingsPath too, and the override on the next line must
    // replace it before the settings file is read.
    SetStartupDefaults(s_);
    if (startupSettingsPath_) s_.settingsPath = *startupSettingsPath_;
    ReadSettingsFile(s_);
    (void)ReadConfFile(ConfPathBeside(s_.settingsPath), s_.conf);
    // The calibration comes from the conf just read, so this must follow it.
    s_.volts = ReadVoltsCalibration(s_.conf);
    RepairLoadedValues(s_);
    // None of the lamps below reads bufferBytes, the V positions or channelCode, so their
    // repairs can all be made before the indicators are set.
    RepairStartupFields(s_);
    SetStartupIndicators();
    InitFFT();
    FillFftWindow(s_);
    FinishStartup(s_);
    // The one sweep that draws the screen with the loaded and repaired settings.
    Redraw();
}

// A running capture is stopped before the state is replaced.
void FrontPanel::ResetToFirstStart() {
    if (s_.running == 1) capture_.Stop();
    // A fresh state carries over only the fields listed below: the held samples, the four
    // snapshots, the logger and graph fields, the cursor sample and conf. Everything else keeps
    // its first-start value.
    std::unique_ptr<ScopeState> fresh = MakeScopeState();
    ScopeState& f = *fresh;
    f.samples = s_.samples;
    f.snapshot1 = s_.snapshot1;
    f.snapshot2 = s_.snapshot2;
    f.snapshot3 = s_.snapshot3;
    f.snapshot4 = s_.snapshot4;
    f.logInterval = s_.logInterval;
    f.logLeft = s_.logLeft;
    f.logRight = s_.logRight;
    f.graphWidth = s_.graphWidth;
    f.graphTop = s_.graphTop;
    f.graphBottom = s_.graphBottom;
    f.logDuration = s_.logDuration;
    // Moved rather than copied; s_ is replaced wholesale at the move below, so the emptied source
    // is never read.
    f.logFileName = std::move(s_.logFileName);
    f.graphStart = s_.graphStart;
    f.graphRange = s_.graphRange;
    f.sampleCount = s_.sampleCount;
    f.logLeftValues = s_.logLeftValues;
    f.logRightValues = s_.logRightValues;
    f.logTimes = std::move(s_.logTimes);
    f.logStartTime = s_.logStartTime;
    f.logElapsed = s_.logElapsed;
    f.graphOffset = s_.graphOffset;
    f.cursorSample = s_.cursorSample;
    // qm7104.conf holds what is not the face's: the instruments' and windows' own settings.
    f.conf = std::move(s_.conf);
    // Copied out first because the move into s_ and SetStartupDefaults both overwrite it.
    const std::string settingsPath = s_.settingsPath;
    s_ = std::move(f);

    SetStartupDefaults(s_);
    s_.settingsPath = settingsPath;  // Off still saves where the settings came from
    RepairLoadedValues(s_);
    RepairStartupFields(s_);
    // A default PanelView clears the previous session's lamps. This matters because
    // SetStartupIndicators only switches some lamps on (XY, filters, auto, ref) and never off.
    panel_ = PanelView{};
    SetStartupIndicators();
    FillFftWindow(s_);
    FinishStartup(s_);
    Redraw();
}

// Sets most lamps through Lamp, so they follow their flag both ways. The XY, filter, auto and ref
// lamps are only switched on and keep whatever the view already shows.
void FrontPanel::SetStartupIndicators() {
    panel_.Label71.text = ThresholdCaption(s_.trigThreshold);
    panel_.Label72.text = "Trigtol " + ScreenText(s_.trigTolerance);

    panel_.Label68.text = s_.printBW == 1 ? "Plot BW" : "Plot Color";
    panel_.Label69.visible = s_.printGrid == 1;

    panel_.Text27 = Lamp(s_.slopeTrigger == 1);
    panel_.Label67.text = "Trig dly = " + ScreenText(s_.trigDelay);

    if (s_.xyMode == 1) panel_.Text14 = kLampOn;
    for (const FilterControl& f : kFilters)
        if (s_.*f.flag == 1) panel_.*f.lamp = kLampOn;

    panel_.Text19.text = ScreenText(s_.zoom);
    panel_.Text20.text = ScreenText(s_.gainLeft);
    panel_.Text11.text = ScreenText(s_.gainRight);

    panel_.Text17 = Lamp(s_.dcTrigger != 1);
    panel_.Text18 = Lamp(s_.dcTrigger == 1);

    SetLevelUnitCaptions();

    if (s_.autorange == 1) panel_.Text13 = kLampOn;
    if (s_.refSet == 1) panel_.Text10 = kLampOn;
    panel_.Text6 = Lamp(s_.triggerOn == 1);
    SetTriggerSourceLamps();
    panel_.Label73.text = s_.peakPolarity == 1 ? "-" : "+";

    // A dualMode other than 0 or 1 leaves the five mode lamps as they are. The XY block below then
    // overrides either branch, so XY shows its lamp alone.
    if (s_.dualMode == 1) {
        panel_.Text5 = kLampOn;
        panel_.Text2 = panel_.Text4 = panel_.Text3 = panel_.Text14 = kLampOff;
    } else if (s_.dualMode == 0) {
        // Any mode but "R" and "M" (empty on a first start) shows the left channel.
        Color PanelView::*lit = &PanelView::Text2;
        if (s_.channelMode == "R") lit = &PanelView::Text4;
        if (s_.channelMode == "M") lit = &PanelView::Text3;
        panel_.Text2 = panel_.Text4 = panel_.Text3 = panel_.Text5 = panel_.Text14 = kLampOff;
        panel_.*lit = kLampOn;
    }
    if (s_.xyMode == 1) {
        panel_.Text5 = panel_.Text2 = panel_.Text4 = panel_.Text3 = kLampOff;
        panel_.Text14 = kLampOn;
    }
}

void FrontPanel::SetLevelUnitCaptions() {
    // levelFormat 0 gives dBr, 1 gives mV, and any other value gives Watts. Both level boxes get
    // the same unit.
    const char* unit = s_.levelFormat == 0 ? "dBr" : s_.levelFormat == 1 ? "mV" : "Watts";
    panel_.Label3.text = unit;
    panel_.Label6.text = unit;
}

// Exactly one source lamp is lit: Text7 when trigSourceRight is 1, Text8 for any other value.
void FrontPanel::SetTriggerSourceLamps() {
    panel_.Text7 = Lamp(s_.trigSourceRight == 1);
    panel_.Text8 = Lamp(s_.trigSourceRight != 1);
}

// ---------------------------------------------------------------------------------------------
// Dispatch

const FrontPanel::ClickCommand FrontPanel::kClickCommands[] = {
    {"Label1", &FrontPanel::StartCapture},
    {"Label4", &FrontPanel::StopCapture},
    {"Label5", &FrontPanel::LeftGainUp},
    {"Label7", &FrontPanel::LeftGainDown},
    {"Label9", &FrontPanel::RightGainUp},
    {"Label10", &FrontPanel::RightGainDown},
    {"Label11", &FrontPanel::ZoomDown},
    {"Label13", &FrontPanel::ZoomUp},
    {"Label14", &FrontPanel::Auto},
    {"Label23", &FrontPanel::ModeLeft},
    {"Label24", &FrontPanel::ModeRight},
    {"Label25", &FrontPanel::ModeDual},
    {"Label26", &FrontPanel::ModeXY},
    {"Label27", &FrontPanel::ModeSum},
    {"Label28", &FrontPanel::Trig},
    {"Label29", &FrontPanel::CouplingAC},
    {"Label30", &FrontPanel::CouplingDC},
    {"Label31", &FrontPanel::TriggerSource},
    {"Label32", &FrontPanel::PeakPolarity},
    {"Label33", &FrontPanel::Slope},
    {"Label34", &FrontPanel::FilterLP2},
    {"Label35", &FrontPanel::FilterLP6},
    {"Label36", &FrontPanel::FilterBP2},
    {"Label37", &FrontPanel::FilterLP4},
    {"Label38", &FrontPanel::FilterHP2},
    {"Label39", &FrontPanel::FilterAwt},
    {"Label63", &FrontPanel::ThresholdDown},
    {"Label64", &FrontPanel::ThresholdUp},
    {"Label40", &FrontPanel::Cursor},
    {"Label65", &FrontPanel::ToleranceDown},
    {"Label66", &FrontPanel::ToleranceUp},
    {"Label44", &FrontPanel::Off},
    {"Label57", &FrontPanel::DelayUp},
    {"Label58", &FrontPanel::DelayDown},
    {"Label54", &FrontPanel::MsHz},
    {"Label55", &FrontPanel::Grid},
    {"Label56", &FrontPanel::TraceColor},
    {"Label50", &FrontPanel::PrintBW},
    {"Label51", &FrontPanel::PrintGrid},
    {"Label52", &FrontPanel::Title},
    {"Label59", &FrontPanel::LeftPositionUp},
    {"Label60", &FrontPanel::LeftPositionDown},
    {"Label61", &FrontPanel::RightPositionUp},
    {"Label62", &FrontPanel::RightPositionDown},
    {"Label43", &FrontPanel::Zero},
    {"Label70", &FrontPanel::Min},
    {"Label45", &FrontPanel::Help},
    {"Label41", &FrontPanel::RefSet},
    {"Label42", &FrontPanel::RefClr},
    {"Label2", &FrontPanel::StorePers},
    {"Label12", &FrontPanel::StoreClr},
    {"Command1", &FrontPanel::SetLoadOk},
    // Help is a click area whose command comes later.
};

// S1-S4, R1-R4, Copy and Plot belong to display storage.
bool FrontPanel::StorageClick(std::string_view control) {
    // Memories 1 to 4 map to S1-S4 and R1-R4; Copy and Plot carry 0, which is unused.
    enum class Kind { Store, Recall, Copy, Plot };
    static const struct {
        std::string_view control;
        Kind kind;
        int memory;
    } kStorage[] = {
        {"Label15", Kind::Store, 1},  {"Label20", Kind::Store, 2},  {"Label21", Kind::Store, 3},
        {"Label22", Kind::Store, 4},  {"Label16", Kind::Recall, 1}, {"Label17", Kind::Recall, 2},
        {"Label18", Kind::Recall, 3}, {"Label19", Kind::Recall, 4}, {"Label48", Kind::Copy, 0},
        {"Label49", Kind::Plot, 0},
    };
    for (const auto& c : kStorage) {
        if (c.control != control) continue;
        // A storage control is consumed even with no storage set, returning true and doing
        // nothing.
        if (!storage_) return true;
        switch (c.kind) {
            case Kind::Store:
                storage_->StoreSnapshot(c.memory);
                break;
            case Kind::Recall:
                storage_->RecallSnapshot(c.memory);
                break;
            case Kind::Copy:
                storage_->CopyScreen();
                break;
            case Kind::Plot:
                storage_->PrintDisplay();
                break;
        }
        return true;
    }
    return false;
}

// Storage names are checked before the command table. Within the table the first matching name
// wins; an unknown name does nothing.
void FrontPanel::Click(std::string_view control) {
    if (StorageClick(control)) return;
    for (const ClickCommand& c : kClickCommands) {
        if (c.control == control) {
            (this->*c.run)();
            return;
        }
    }
}

// The three names differ, so at most one handler runs for a press.
void FrontPanel::MouseDown(std::string_view control, int button) {
    if (control == "Label53") LevelFormat(button);
    if (control == "Label46") FileMouseDown(false, button);
    if (control == "Label47") FileMouseDown(true, button);
}

// Load and Save: the left button for the display file, the right one opens the data logger.
void FrontPanel::FileMouseDown(bool save, int button) {
    // Button 1 without storage does nothing; it does not fall through to the logger, because the
    // else-if tests button 2.
    if (button == 1 && storage_) {
        if (save)
            storage_->SaveCommand();
        else
            storage_->LoadCommand();
    } else if (button == 2 && logger_) {
        if (save)
            logger_->OpenFromSave();
        else
            logger_->OpenFromLoad();
    }
}

// ---------------------------------------------------------------------------------------------
// Capture

void FrontPanel::StartCapture() {
    capture_.Start();
}
void FrontPanel::StopCapture() {
    capture_.Stop();
}

// ---------------------------------------------------------------------------------------------
// Vertical gain: change, redraw, then the box.

void FrontPanel::StepGain(float& gain, Caption& box, bool up) {
    // Example: gain 200 up gives 400, clamped to 256; gain 0.02 down gives 0.01, clamped to
    // 0.015625. The redraw comes before the box update.
    if (up) {
        gain = gain * 2.0f;
        if (gain > kGainMax) gain = kGainMax;
    } else {
        gain = gain / 2.0f;
        if (gain < kGainMin) gain = kGainMin;
    }
    Redraw();
    box.text = ScreenText(gain);
}

void FrontPanel::LeftGainUp() {
    StepGain(s_.gainLeft, panel_.Text20, true);
}
void FrontPanel::LeftGainDown() {
    StepGain(s_.gainLeft, panel_.Text20, false);
}
void FrontPanel::RightGainUp() {
    StepGain(s_.gainRight, panel_.Text11, true);
}
void FrontPanel::RightGainDown() {
    StepGain(s_.gainRight, panel_.Text11, false);
}

// ---------------------------------------------------------------------------------------------
// Timebase zoom

void FrontPanel::ZoomUp() {
    // The armed flag limits the loop to one step. Without it, a zoom moved from rung i to i+1
    // would match again at i+1 and climb to the top. Example: 2.5 matches at i 1 and becomes 5.0;
    // at i 2 the flag is already 0. A zoom off the ladder is first set to 5.0 and then steps to
    // 10.0. At 250 no i matches, so it stays.
    s_.zoomStepArmed = 1;
    bool onLadder = false;
    for (float rung : kZoomLadder) onLadder = onLadder || s_.zoom == rung;
    if (!onLadder) s_.zoom = 5.0f;
    for (std::size_t i = 0; i + 1 < kZoomLadder.size(); ++i) {
        if (s_.zoom == kZoomLadder[i] && s_.zoomStepArmed == 1) {
            s_.zoom = kZoomLadder[i + 1];
            if (i == 0) s_.bufferBytes = 16384;
            s_.zoomStepArmed = 0;
        }
    }
    FinishZoom();
}

// A zoom off the ladder, or at 1.0, is left unchanged. Reaching 1.0 sets bufferBytes 32768 and
// reaching 2.5 sets 16384. Example: 5.0 matches at i 2 and becomes 2.5, with bufferBytes 16384.
void FrontPanel::ZoomDown() {
    s_.zoomStepArmed = 1;
    for (std::size_t i = 1; i < kZoomLadder.size(); ++i) {
        if (s_.zoom == kZoomLadder[i] && s_.zoomStepArmed == 1) {
            s_.zoom = kZoomLadder[i - 1];
            if (i == 1) s_.bufferBytes = 32768;
            if (i == 2) s_.bufferBytes = 16384;
            s_.zoomStepArmed = 0;
        }
    }
    FinishZoom();
}

void FrontPanel::FinishZoom() {
    // Computed in double and narrowed to float. Example: zoom 10 gives 9.32.
    s_.zoomScaled = static_cast<float>(static_cast<double>(s_.zoom) * 0.932);
    Redraw();
    panel_.Text19.text = ScreenText(s_.zoom);
}

// ---------------------------------------------------------------------------------------------
// Display mode

void FrontPanel::SingleChannel(const char* mode, int32_t code, Color PanelView::*lamp) {
    // Clears dual and XY and darkens all five mode lamps before lighting one. The codes are L 1, R
    // 0 and M 2; ThresholdGain takes the left gain for codes 1 and 2.
    s_.channelMode = mode;
    s_.channelCode = code;
    s_.dualMode = 0;
    s_.xyMode = 0;
    panel_.Text2 = panel_.Text4 = panel_.Text3 = panel_.Text5 = panel_.Text14 = kLampOff;
    panel_.*lamp = kLampOn;
    Redraw();
}

void FrontPanel::ModeLeft() {
    SingleChannel("L", 1, &PanelView::Text2);
}
void FrontPanel::ModeRight() {
    SingleChannel("R", 0, &PanelView::Text4);
}
void FrontPanel::ModeSum() {
    SingleChannel("M", 2, &PanelView::Text3);
}

void FrontPanel::ModeDual() {
    // In XY mode dualMode is forced to 0 first, so the click always lands in the else branch: dual
    // on, XY off. Example: xy 1 and dual 1 give dual 1, xy 0, with Text5 lit and Text14 dark.
    // Turning dual off lights no single-channel lamp and leaves channelMode as it was.
    if (s_.xyMode == 1) s_.dualMode = 0;
    if (s_.dualMode != 0) {
        s_.dualMode = 0;
        s_.xyMode = 0;
        panel_.Text14 = panel_.Text5 = kLampOff;
    } else {
        s_.dualMode = 1;
        s_.xyMode = 0;
        panel_.Text5 = kLampOn;
        panel_.Text14 = panel_.Text3 = panel_.Text4 = panel_.Text2 = kLampOff;
    }
    Redraw();
}

// Turning XY on also sets dual and lights both Text5 and Text14. Turning it off leaves dualMode 1
// and Text5 lit, so the panel returns to dual.
void FrontPanel::ModeXY() {
    if (s_.xyMode != 0) {
        panel_.Text14 = kLampOff;
        s_.dualMode = 1;
        s_.xyMode = 0;
    } else {
        s_.xyMode = 1;
        panel_.Text14 = kLampOn;
        s_.dualMode = 1;
        panel_.Text5 = kLampOn;
        panel_.Text3 = panel_.Text2 = panel_.Text4 = kLampOff;
    }
    Redraw();
}

// ---------------------------------------------------------------------------------------------
// Trigger and coupling: none of these redraws.

void FrontPanel::Trig() {
    Toggle(s_.triggerOn);
    panel_.Text6 = Lamp(s_.triggerOn == 1);
}

void FrontPanel::CouplingAC() {
    s_.dcTrigger = 0;
    panel_.Text17 = kLampOn;
    panel_.Text18 = kLampOff;
}

void FrontPanel::CouplingDC() {
    s_.dcTrigger = 1;
    panel_.Text17 = kLampOff;
    panel_.Text18 = kLampOn;
}

void FrontPanel::TriggerSource() {
    Toggle(s_.trigSourceRight);
    SetTriggerSourceLamps();
}

void FrontPanel::PeakPolarity() {
    Toggle(s_.peakPolarity);
    panel_.Label73.text = s_.peakPolarity == 1 ? "-" : "+";
}

void FrontPanel::Slope() {
    Toggle(s_.slopeTrigger);
    panel_.Text27 = Lamp(s_.slopeTrigger == 1);
}

void FrontPanel::StepDelay(int direction) {
    // The caption is rewritten even when the delay did not move.
    StepLadder(s_.trigDelay, kDelayLadder.data(), static_cast<int>(kDelayLadder.size()), direction);
    panel_.Label67.text = "Trig dly = " + ScreenText(s_.trigDelay);
}

void FrontPanel::DelayUp() {
    StepDelay(+1);
}
void FrontPanel::DelayDown() {
    StepDelay(-1);
}

float FrontPanel::ThresholdGain() const {
    // Right gain for code 0 (R) and for any code other than 1 or 2.
    return s_.channelCode == 1 || s_.channelCode == 2 ? s_.gainLeft : s_.gainRight;
}

void FrontPanel::StepThreshold(int direction) {
    // One step is 1000 / gain threshold units. Example: gain 4 gives 250, and gain 0.015625 gives
    // 64000.
    double target = static_cast<double>(s_.trigThreshold) + direction * 1000.0 / ThresholdGain();
    // A gain near zero gives a step no threshold can hold: the click is then ignored.
    std::optional<int32_t> next = TryRoundTo<int32_t>(target);
    if (!next) return;
    s_.trigThreshold = *next;
    panel_.Label71.text = ThresholdCaption(s_.trigThreshold);
}

void FrontPanel::ThresholdDown() {
    // The limit is tested before the step, so one step may pass it: -29900 at gain 1 gives -30900.
    if (s_.trigThreshold > -30000) StepThreshold(-1);
}

void FrontPanel::ThresholdUp() {
    if (s_.trigThreshold < 30000) StepThreshold(+1);
}

void FrontPanel::ToleranceDown() {
    // Starting from a multiple of 200 within range, the steps keep the tolerance between 200 and
    // 2000: 200 cannot go lower, and 2000 cannot go higher.
    if (s_.trigTolerance <= 200) return;
    s_.trigTolerance -= 200;
    panel_.Label72.text = "Trigtol " + ScreenText(s_.trigTolerance);
}

void FrontPanel::ToleranceUp() {
    if (s_.trigTolerance >= 2000) return;
    s_.trigTolerance += 200;
    panel_.Label72.text = "Trigtol " + ScreenText(s_.trigTolerance);
}

// ---------------------------------------------------------------------------------------------
// Display filters: at most one on; a second click on the active one leaves none on.

void FrontPanel::SelectFilter(int index) {
    // The index follows kFilters order, not the order of the click table, and must be 0 to 5.
    // Choosing a new filter clears all six flags and lamps first, so at most one stays lit.
    const FilterControl& chosen = kFilters[index];
    if (s_.*chosen.flag != 0) {
        s_.*chosen.flag = 0;
        panel_.*chosen.lamp = kLampOff;
    } else {
        s_.filterOn = 1;
        for (const FilterControl& f : kFilters) {
            s_.*f.flag = 0;
            panel_.*f.lamp = kLampOff;
        }
        s_.*chosen.flag = 1;
        panel_.*chosen.lamp = kLampOn;
    }
    Redraw();
}

void FrontPanel::FilterLP2() {
    SelectFilter(0);
}
void FrontPanel::FilterLP4() {
    SelectFilter(1);
}
void FrontPanel::FilterLP6() {
    SelectFilter(2);
}
void FrontPanel::FilterHP2() {
    SelectFilter(3);
}
void FrontPanel::FilterBP2() {
    SelectFilter(4);
}
void FrontPanel::FilterAwt() {
    SelectFilter(5);
}

// ---------------------------------------------------------------------------------------------
// Level and cursor read-outs

void FrontPanel::Auto() {
    Toggle(s_.autorange);
    panel_.Text13 = Lamp(s_.autorange == 1);
}

// The right button shows Frame1, the load entry that SetLoadOk hides again. The left button cycles
// 0, 1, 2, 0; a value outside 0 to 2 goes to 0. Other buttons do nothing.
void FrontPanel::LevelFormat(int button) {
    if (button == 2) {
        panel_.Frame1Visible = true;
        return;
    }
    if (button != 1) return;
    if (s_.levelFormat == 0) {
        s_.levelFormat = 1;
        SetLevelUnitCaptions();
        Redraw();
    } else if (s_.levelFormat == 1) {
        // Left without a redraw: while stopped the boxes keep their mV values until the next one.
        s_.levelFormat = 2;
        SetLevelUnitCaptions();
    } else {
        s_.levelFormat = 0;
        SetLevelUnitCaptions();
        Redraw();
    }
}

void FrontPanel::SetLoadOk() {
    // An entry beyond the float range counts as no number, like text, and so becomes 1 below.
    s_.loadOhms = LeadingSingle(panel_.Text29.text);
    // Compared as a float, so that an entry of exactly 0.01 is kept.
    if (!(s_.loadOhms >= 0.01f)) {
        // The negated test also sends NaN here. Example: an entry of 0.005 becomes 1, and the box
        // shows "1".
        s_.loadOhms = 1.0f;
        panel_.Text29.text = "1";
    }
    panel_.Frame1Visible = false;
}

void FrontPanel::RefSet() {
    // refSet may be empty. Empty or 0 turns it on with its lamp; refCapture is set on every click,
    // even when already set.
    if (!s_.refSet || *s_.refSet == 0) {
        s_.refSet = 1;
        panel_.Text10 = kLampOn;
    }
    s_.refCapture = 1;
}

void FrontPanel::RefClr() {
    s_.refLeft = 1.0f;
    s_.refRight = 1.0f;
    s_.refSet = 0;
    panel_.Text10 = kLampOff;
}

void FrontPanel::UpdateCursorReadout() {
    // An empty result leaves the previous read-out in place.
    if (std::optional<std::string> text = CursorReadoutText(s_, CursorProductOrder::Pointer))
        panel_.Text15.text = *text;
}

void FrontPanel::MsHz() {
    Toggle(s_.cursorFormat);
    UpdateCursorReadout();
}

void FrontPanel::Cursor() {
    Toggle(s_.cursorsOn);
    Redraw();
}

// ---------------------------------------------------------------------------------------------
// Display and print options

void FrontPanel::Grid() {
    Toggle(s_.gridOn);
    Redraw();
}

void FrontPanel::TraceColor() {
    Toggle(s_.altTraceColor);
    Redraw();
}

void FrontPanel::StorePers() {
    Toggle(s_.persistence);
    panel_.Text26 = Lamp(s_.persistence == 1);
}

void FrontPanel::StoreClr() {
    // Clears only the background picture; no sweep follows.
    screen_.picture1.clearBackgroundPicture();
}

void FrontPanel::Zero() {
    // -220 is a rung of kPositionLadder, so the position steps work from here.
    s_.vPosLeft = -220;
    s_.vPosRight = -220;
    Redraw();
}

void FrontPanel::StepPosition(int32_t& position, int direction) {
    // Redraws even when the position was off the ladder or at its end and did not move. Example:
    // -220 with +1 becomes -500.
    StepLadder(position, kPositionLadder.data(), static_cast<int>(kPositionLadder.size()),
               direction);
    Redraw();
}

// Up lifts the trace: towards the negative end of the ladder, as y grows downwards.
void FrontPanel::LeftPositionUp() {
    StepPosition(s_.vPosLeft, +1);
}
void FrontPanel::LeftPositionDown() {
    StepPosition(s_.vPosLeft, -1);
}
void FrontPanel::RightPositionUp() {
    StepPosition(s_.vPosRight, +1);
}
void FrontPanel::RightPositionDown() {
    StepPosition(s_.vPosRight, -1);
}

void FrontPanel::PrintBW() {
    Toggle(s_.printBW);
    panel_.Label68.text = s_.printBW == 1 ? "Plot BW" : "Plot Color";
}

void FrontPanel::PrintGrid() {
    Toggle(s_.printGrid);
    panel_.Label69.visible = s_.printGrid == 1;
}

// ---------------------------------------------------------------------------------------------
// Window commands

void FrontPanel::Title() {
    panel_.Text1.visible = !panel_.Text1.visible;
}

void FrontPanel::Min() {
    window_.Minimize();
}

void FrontPanel::Help() {
    if (help_) help_->ShowPanelGuide();
}

void FrontPanel::Off() {
    // Set on every call, before the running test. While running, Off only shows it and returns.
    s_.offMessage = "Press STOP before exiting.";
    if (s_.running == 1) {
        messages_.show(s_.offMessage, "QM-7104", MessageIcon::None);
        return;
    }
    // The default path replaces any start-up override, so Off always writes to the user's file.
    s_.settingsPath = DefaultSettingsPath();
    // A settings file that cannot be written must not keep the instrument from switching off,
    // but the user hears of it before the window goes.
    std::string failed;
    std::string why;
    // The conf is tried only after the settings file was written, so failed names at most one
    // file, the first that failed. Input and window close either way.
    if (!WriteSettingsFile(s_, &why))
        failed = s_.settingsPath;
    else if (!SaveConf(&why))
        failed = ConfPathBeside(s_.settingsPath);
    if (!failed.empty())
        messages_.show("The settings could not be saved to " + failed + ":\n" + why +
                           ".\nThe panel settings of this session are not kept.",
                       "", MessageIcon::Warning);
    capture_.CloseInput();
    window_.CloseWindow();
}

bool FrontPanel::SaveConf(std::string* why) {
    // The conf lives beside the settings file. An empty path fails with a reason instead of
    // writing; why may be null.
    const std::string path = ConfPathBeside(s_.settingsPath);
    if (path.empty()) {
        if (why != nullptr) *why = "no file name was given";
        return false;
    }
    return WriteConfFile(path, s_.conf, why);
}

void FrontPanel::CloseFromOutside() {
    // Closing the window is asking to switch off; a capture in progress is no reason to refuse
    // and lose the panel's settings.
    if (s_.running == 1) StopCapture();
    Off();
}

// ---------------------------------------------------------------------------------------------
// Pointer over the screen, keys, title strip

void FrontPanel::ScreenPointerMove(int buttons, double x, double y) {
    // With cursors on, only x counts. Button 1 moves cursor 1 and button 2 moves cursor 2; any
    // other set (3 for both) redraws no lines but still updates the read-out. Both lines are
    // redrawn on each move because the layer was cleared.
    if (s_.cursorsOn == 1) {
        std::optional<int16_t> px = PointerCoordinate(x);
        if (!px) return;
        s_.pointerX = *px;
        if (buttons == 1 || buttons == 2) {
            // The cursor background is the last screen without its cursor lines; clearing the
            // drawing layer over it takes the old cursor lines away.
            screen_.picture1.setBackgroundFrom(screen_.picture3);
            screen_.picture1.clear();
            int32_t& moved = buttons == 1 ? s_.cursor1X : s_.cursor2X;
            int32_t& other = buttons == 1 ? s_.cursor2X : s_.cursor1X;
            moved = s_.pointerX;
            screen_.picture1.drawLine(moved, 0, moved, kCursorLineBottom, kRed);
            screen_.picture1.drawLine(other, 0, other, kCursorLineBottom, kRed);
        }
        UpdateCursorReadout();
        return;
    }
    // With cursors off, only the left button alone drags the trigger threshold from y.
    if (buttons != 1) return;

    std::optional<int16_t> py = PointerCoordinate(y);
    if (!py) return;
    s_.pointerY = *py;
    // 32-bit: a pointer dragged far above or below the screen overflows 16 bits here.
    int32_t v = (2680 - static_cast<int32_t>(s_.pointerY)) * 3;
    // Example: y 2180 gives v = 500 × 3 = 1500; at gain 2 that is 750. y 2680 gives 0.
    double threshold = static_cast<double>(static_cast<float>(v)) / ThresholdGain();
    std::optional<int32_t> rounded = TryRoundTo<int32_t>(threshold);
    if (!rounded) return;
    s_.trigThreshold = *rounded;
    panel_.Label71.text = ThresholdCaption(s_.trigThreshold);
    Redraw();
}

// F5 and F8 step by 100, F6 and F7 by 10. Each tests the bound before stepping, and at or past the
// bound sets it: 100 with F5 stays 100, 2000 with F8 stays 2000, 500 with F5 gives 400.
void FrontPanel::KeyDown(int keyCode) {
    bool moved = true;
    switch (keyCode) {
        case 116:  // F5
            s_.hPosition = s_.hPosition > 100 ? s_.hPosition - 100 : 100;
            break;
        case 117:  // F6
            s_.hPosition = s_.hPosition > 100 ? s_.hPosition - 10 : 100;
            break;
        case 118:  // F7
            s_.hPosition = s_.hPosition < 2000 ? s_.hPosition + 10 : 2000;
            break;
        case 119:  // F8
            s_.hPosition = s_.hPosition < 2000 ? s_.hPosition + 100 : 2000;
            break;
        default:
            moved = false;
    }
    if (moved) Redraw();
    // Rewritten for every key, handled or not.
    panel_.Label71.text = ThresholdCaption(s_.trigThreshold);
}

void FrontPanel::TitleStripDown(double x, double y) {
    // The press point, which TitleStripMove subtracts from each later position.
    s_.dragX = RoundTo<int16_t>(x);
    s_.dragY = RoundTo<int16_t>(y);
}

std::optional<TwipsOffset> FrontPanel::TitleStripMove(int buttons, double x, double y) {
    // Only the left button alone drags. Example: a press at x 100 and a move to 130 give dx 30.
    if (buttons != 1) return std::nullopt;
    return TwipsOffset{RoundTo<int>(x - s_.dragX), RoundTo<int>(y - s_.dragY)};
}
