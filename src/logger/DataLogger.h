#pragma once
// The data logger: the set-up of Frame2, the logging run driven by Timer1, the graph on Picture4
// with its navigation and pointer read-out, and the .log and CSV files. The window turns the
// panel's events into these calls and mirrors LoggerView afterwards. Called on the UI thread
// only; ticks arrive there too, so a tick never runs inside a sweep or a command.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "logger/LoggerView.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Surface.h"
#include "platform/Timer.h"

// The shortest measurement interval, in seconds. The levels change once per captured buffer
// (which lasts up to 0.19 s), so sampling faster only copies them.
inline constexpr double kMinLogInterval = 0.2;

class DataLogger {
  public:
    // Takes over timer1's tick handler.
    DataLogger(ScopeState& s, const PanelView& panel, LoggerView& view, Surface& picture4,
               Clock& clock, Timer& timer1, MessageBox& messages);

    // Start-up: the loaded settings into the set-up boxes, and the graph's grid when the display
    // grid is on.
    void ShowLoadedSettings();
    void DrawStartupGrid();

    // Right button on Save (the unit caption follows the left level) or on Load.
    void OpenFromSave();
    void OpenFromLoad();

    // Reads every set-up box into the record and sets the timer period. An interval below
    // kMinLogInterval is refused with a message, and its box shows the interval in force again.
    void ApplyLoggerSetup();
    // Enter in one of the set-up boxes Text31 to Text36.
    void EnterInSetupBox();

    void Start();  // Command4
    void Stop();   // Command5
    void Exit();   // Command3
    void Help();   // Command7
    void Tick();   // Timer1

    // Graph navigation: "<- " (-2), "<< " (-20), "-> " (+2), ">> " (+20).
    void Navigate(int step);
    // Redraws graphWidth samples from graphStart; nothing while logging.
    void RedrawLogGraph();

    // Pointer over Picture4 at x (its units), or over the panel outside its controls.
    void PointerOverGraph(double x);
    void PointerOverPanel();

    // Save (Command2), Load (Command6) and Export (Command8): each asks for a file in the shared
    // dialog; cancelling changes nothing.
    void Save(FileDialog& dialog);
    void Load(FileDialog& dialog);
    void Export(FileDialog& dialog);
    // The same once a file has been chosen.
    void SaveChosen(const std::string& path);
    void LoadChosen(const std::string& path);
    void ExportChosen(const std::string& path);
    // The files at logFileName. A failure shows a message naming the file and leaves the file
    // on disk (save, export) or the log, its set-up and the file name (load) as they were.
    void SaveLogFile();
    bool LoadLogFile();
    void ExportLogCsv();

    // What Help opens; nothing until it is set.
    void SetHelpHandler(std::function<void()> help) { help_ = std::move(help); }
    // Called after every tick, for the window to show what it changed.
    void SetTickObserver(std::function<void()> ticked) { ticked_ = std::move(ticked); }

    bool Logging() const;

  private:
    void SetTimerPeriod();
    void ScaleFromFirstSample();
    void ShowFileError(const std::string& what, const std::string& reason);

    ScopeState& s_;
    const PanelView& panel_;
    LoggerView& view_;
    Surface& picture4_;
    Clock& clock_;
    Timer& timer1_;
    MessageBox& messages_;
    std::function<void()> help_;
    std::function<void()> ticked_;
    // Elapsed-clock seconds at Start: the elapsed time keeps counting across midnight and
    // while the machine sleeps.
    double startSeconds_ = 0;
    // An interval longer than the timer can keep is counted out in several ticks.
    int64_t ticksPerSample_ = 1;
    int64_t ticksCounted_ = 0;
    // While the scale boxes hold what a first start left in them (no scale was ever set), the
    // first sample sets the scale, so the first log is visible. The texts last put there.
    std::optional<std::pair<std::string, std::string>> untouchedScale_;
};

// The interval as the box shows it: the shortest text that reads back as the same 32-bit float
// (0.1, not 0.100000001490116), with the screen's decimal separator.
std::string IntervalText(double interval);

// A scale that shows the values with some room: bottom and top on whole steps of the values'
// order of magnitude, at least half a step beyond the lowest and the highest (70 and 90 dBr give
// 60 to 100).
// Nothing when no value is finite.
std::optional<std::pair<double, double>> ScaleAround(double low, double high);

// "hh:mm:ss" of an elapsed time, to the nearest second (halves to even); the hours go on past
// 24 ("25:00:01").
std::string ElapsedText(double seconds);
