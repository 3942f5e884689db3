#pragma once
// The command-line renderer's work without a window: its arguments, and one run that starts the
// instrument as the window does, puts a display data file or part of a sound file into the
// sample buffer, sweeps and hands back the screen's picture and the read-outs.

#include <optional>
#include <string>
#include <vector>

#include "analysis/Spectrum.h"
#include "analysis/SpectrumWindow.h"
#include "core/Image.h"
#include "engine/Sweep.h"
#include "platform/Fft.h"
#include "platform/SoundFileReader.h"

inline constexpr const char* kRenderProgram = "qm7104-render";
// More sweeps than this gain nothing: autorange settles in a few dozen.
inline constexpr int kMaxRenderSweeps = 10000;
// Autorange halves or doubles a gain once a sweep, from 257 down to 0.01 at most: it settles in
// well under this many.
inline constexpr int kMaxSettlingSweeps = 64;

struct RenderOptions {
    std::string input;
    std::optional<std::string> settings;  // the instrument's defaults when absent
    std::optional<double> atSeconds;      // where in a sound file the buffer starts
    int sweeps = 1;
    // Autorange sets the gains and the timebase for the signal before the sweeps that count;
    // --no-auto leaves them as the settings (or the defaults) have them.
    bool autorange = true;
    std::string png;
    std::optional<std::string> json;  // "-" for standard output
    // The spectrum of the whole input, averaged, into the JSON; the picture shows it instead of
    // the screen.
    bool spectrum = false;
    size_t fftSize = 16384;
    SpectrumWindow window = SpectrumWindow::BlackmanHarris;
};

enum class RenderAction { Run, Help, Version };

struct RenderArguments {
    RenderAction action = RenderAction::Run;
    RenderOptions options;
    std::string error;  // one line, for the user; empty when the arguments are usable
};

// The arguments after the program's name.
RenderArguments ParseRenderArguments(const std::vector<std::string>& args);
// What --help prints.
std::string RenderUsage();

struct RenderResult {
    Image screen;       // the screen's drawing area, as Copy gives it
    std::string json;   // the read-outs
    std::string error;  // one line, for the user; empty on success
    std::string note;   // one line the user should know of a picture that was drawn, or empty
    // With the spectrum: its settings and each channel's averaged power per bin.
    SpectrumSettings spectrumSettings;
    std::vector<double> spectrum[2];
};

// Starts the instrument on screen (defaults with the grid on, or the settings file named), fills
// the sample buffer from the input as a load or a capture would, lets autorange settle unless
// told not to, and runs the sweep the number of times asked. Nothing outside the screen is
// touched, and no settings file is written. The spectrum needs the transform.
RenderResult RunRender(const RenderOptions& options, Screen& screen, SoundFileReader& sounds,
                       RealFft* fft = nullptr);
