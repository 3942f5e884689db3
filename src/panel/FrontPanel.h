#pragma once
// The front panel's logic: every click area's command, the pointer over the screen, the keys,
// the title strip drag, and the start-up sequence. The window turns widget events into these
// calls and mirrors PanelView afterwards. Called on the UI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "engine/CaptureCommands.h"
#include "engine/Sweep.h"
#include "help/HelpHost.h"
#include "platform/MessageBox.h"
#include "storage/DisplayStorage.h"

// What the commands need of the main window itself.
class WindowHost {
  public:
    virtual ~WindowHost() = default;
    virtual void Minimize() = 0;
    // Unload the main window, which ends the program (Off's last step).
    virtual void CloseWindow() = 0;
};

// The data logger's panel, which the right button on Save or Load opens.
class LoggerPanelHost {
  public:
    virtual ~LoggerPanelHost() = default;
    // Shows the panel with the level unit caption of the face.
    virtual void OpenFromSave() = 0;
    // Shows the panel as it is.
    virtual void OpenFromLoad() = 0;
};

struct TwipsOffset {
    int dx = 0;
    int dy = 0;
};

class FrontPanel {
  public:
    FrontPanel(ScopeState& s, PanelView& panel, Screen& screen, MessageBox& messages,
               WindowHost& window, CaptureCommands& capture);

    // The commands of S1-S4, R1-R4, Load, Save, Copy and Plot go here (none while unset).
    void SetStorage(DisplayStorage* storage) { storage_ = storage; }
    // The right button on Load and Save opens it (nothing while unset).
    void SetLoggerPanel(LoggerPanelHost* logger) { logger_ = logger; }

    // Start-up steps 3 to 8 and 10 to 11 (the window shows itself, scales the screen and gives
    // Text1 the focus): defaults, settings file, repairs, indicators, FFT tables, one sweep.
    void Startup();
    // The panel as on a first start, in memory only: capture stops, every setting of the face
    // takes its first-start value and its lamps and captions follow, and one sweep redraws the
    // held buffer. No settings file is read or written; the held buffer, the snapshot memories,
    // the data logger (a window of its own, perhaps logging) and what qm7104.conf holds for the
    // other windows keep what they have.
    void ResetToFirstStart();
    // Start-up reads this settings file instead of the user's; an empty path reads none.
    void SetStartupSettingsPath(std::string path) { startupSettingsPath_ = std::move(path); }

    // Writes qm7104.conf beside the settings file, as Off does.
    // False when it could not be written or there is no settings path, with the reason in why.
    bool SaveConf(std::string* why = nullptr);

    // A Click area, by its control name ("Label5", "Command1", ...). Unknown names do nothing.
    void Click(std::string_view control);
    // A MouseDown area with its button (1 left, 2 right, other buttons do nothing).
    void MouseDown(std::string_view control, int button);

    // Pointer moves over the screen, in screen units; buttons is the held set (1, 2, 4, sums).
    void ScreenPointerMove(int buttons, double x, double y);
    // Any key the window sees (key preview), by its key code (F5 = 116 ... F8 = 119).
    void KeyDown(int keyCode);

    // Title strip: a press stores the point; a move with exactly the left button gives how far
    // the window's left and top edges move (twips), or nothing.
    void TitleStripDown(double x, double y);
    std::optional<TwipsOffset> TitleStripMove(int buttons, double x, double y);

    // The face closed from outside (the window manager's close button): a running capture stops
    // as Stop stops it, then the instrument switches off as Off does, settings saved.
    void CloseFromOutside();

    // Where the Help command shows the panel guide; nothing until it is set.
    void SetHelpHost(HelpHost* help) { help_ = help; }

  private:
    struct ClickCommand {
        std::string_view control;
        void (FrontPanel::*run)();
    };
    struct FilterControl {
        int16_t ScopeState::*flag;
        Color PanelView::*lamp;
    };
    static const ClickCommand kClickCommands[];
    static const FilterControl kFilters[];

    void Redraw();
    bool StorageClick(std::string_view control);
    void FileMouseDown(bool save, int button);
    void SetStartupIndicators();
    void SetLevelUnitCaptions();
    void SetTriggerSourceLamps();
    void UpdateCursorReadout();
    float ThresholdGain() const;

    void StartCapture();
    void StopCapture();
    void StepGain(float& gain, Caption& box, bool up);
    void LeftGainUp();
    void LeftGainDown();
    void RightGainUp();
    void RightGainDown();
    void ZoomUp();
    void ZoomDown();
    void FinishZoom();
    void SingleChannel(const char* mode, int32_t code, Color PanelView::*lamp);
    void ModeLeft();
    void ModeRight();
    void ModeSum();
    void ModeDual();
    void ModeXY();
    void Trig();
    void CouplingAC();
    void CouplingDC();
    void TriggerSource();
    void PeakPolarity();
    void Slope();
    void StepDelay(int direction);
    void DelayUp();
    void DelayDown();
    void StepThreshold(int direction);
    void ThresholdDown();
    void ThresholdUp();
    void ToleranceDown();
    void ToleranceUp();
    void SelectFilter(int index);
    void FilterLP2();
    void FilterLP4();
    void FilterLP6();
    void FilterHP2();
    void FilterBP2();
    void FilterAwt();
    void Auto();
    void LevelFormat(int button);
    void SetLoadOk();
    void RefSet();
    void RefClr();
    void MsHz();
    void Cursor();
    void Grid();
    void TraceColor();
    void StorePers();
    void StoreClr();
    void Zero();
    void StepPosition(int32_t& position, int direction);
    void LeftPositionUp();
    void LeftPositionDown();
    void RightPositionUp();
    void RightPositionDown();
    void PrintBW();
    void PrintGrid();
    void Title();
    void Min();
    void Help();
    void Off();

    ScopeState& s_;
    PanelView& panel_;
    Screen& screen_;
    MessageBox& messages_;
    WindowHost& window_;
    CaptureCommands& capture_;
    DisplayStorage* storage_ = nullptr;
    LoggerPanelHost* logger_ = nullptr;
    std::optional<std::string> startupSettingsPath_;
    HelpHost* help_ = nullptr;
};
