#pragma once
// The one record of every setting and working value of the instrument. The UI thread owns it;
// the capture thread never touches it (it hands over whole buffers that the UI thread copies in).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Colors.h"
#include "core/ConfStore.h"
#include "core/VoltsCalibration.h"

// Sample data is indexed 0 to 32800 (interleaved frames); logger data 1 to 20000.
inline constexpr int kSampleArraySize = 32801;
inline constexpr int kLoggerArraySize = 20001;
inline constexpr int kFftSize = 16384;

template <typename T>
using SampleArray = std::array<T, kSampleArraySize>;

struct ScopeState {
    // --- Capture ---
    int16_t running = 0;
    int32_t bufferBytes = 0;
    int32_t deviceId = 0;
    SampleArray<int16_t> samples{};

    // --- Display ---
    float zoom = 0.0f;
    float zoomScaled = 0.0f;
    int16_t zoomStepArmed = 0;
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    int32_t hPosition = 0;
    int32_t vPosLeft = 0;
    int32_t vPosRight = 0;
    std::string channelMode;
    int32_t channelCode = 0;
    int16_t dualMode = 0;
    int32_t xyMode = 0;
    int32_t persistence = 0;
    int16_t gridOn = 0;
    int16_t dcTrigger = 0;
    int16_t altTraceColor = 0;
    Color traceColor = 0;
    std::string msPerDivText;
    float spareSingle = 0.0f;
    int16_t spareInteger = 0;

    // --- Trigger ---
    int16_t triggerOn = 0;
    int16_t trigSourceRight = 0;
    int32_t peakPolarity = 0;
    int16_t slopeTrigger = 0;
    int32_t trigThreshold = 0;
    int32_t trigTolerance = 0;
    int32_t trigDelay = 0;
    // Results of the trigger search and the sweep window.
    int16_t trigNotFound = 0;
    int32_t trigPosLeftPlus = 0;
    int32_t trigPosLeftMinus = 0;
    int32_t trigPosRightPlus = 0;
    int32_t trigPosRightMinus = 0;
    int32_t sweepStart = 0;
    int32_t sweepEnd = 0;

    // --- Display filters ---
    int16_t filterLP2 = 0;
    int16_t filterLP4 = 0;
    int16_t filterLP6 = 0;
    int16_t filterHP2 = 0;
    int16_t filterBP2 = 0;
    int16_t filterAwt = 0;
    int16_t filterOn = 0;
    // Working arrays of the A-weighting filter, interleaved like samples.
    SampleArray<double> awtInput{};
    SampleArray<double> awtOutput{};
    SampleArray<int16_t> awtSamples{};

    // --- Level, frequency and time readouts ---
    int16_t levelFormat = 0;
    float loadOhms = 0.0f;
    // Never set is told apart from 0: the settings file writes an empty line for it.
    std::optional<int16_t> refSet;
    float refLeft = 0.0f;
    float refRight = 0.0f;
    int16_t refCapture = 0;
    int16_t autorange = 0;
    double levelLeft = 0.0;
    double levelRight = 0.0;
    double levelUnitDivisor = 0.0;
    int32_t peakMaxLeft = 0;
    int32_t peakMinLeft = 0;
    int32_t peakMaxRight = 0;
    int32_t peakMinRight = 0;
    std::array<float, kFftSize + 1> fftWindow{};
    SampleArray<int16_t> fftInput{};
    SampleArray<double> fftReal{};
    int16_t fftPeakBin = 0;
    int32_t dominantFrequency = 0;
    // Frames at the start of samples that the last Load filled; 0 once a capture has filled the
    // buffer since. Fewer than the frequency window holds leaves the frequency read-out empty.
    int32_t loadedFrames = 0;

    // --- Cursors ---
    int16_t cursorsOn = 0;
    int32_t cursor1X = 0;
    int32_t cursor2X = 0;
    int16_t cursorFormat = 0;
    int16_t pointerX = 0;
    int16_t pointerY = 0;

    // --- Trace rendering ---
    Color mainTraceColor = 0;
    double acOffsetLeft = 0.0;
    double acOffsetRight = 0.0;
    // 1 while a loaded file, 2 while a recalled snapshot is redrawn (traces in yellow).
    int16_t redrawSource = 0;
    // 1 only during the black-and-white redraw of a printout (traces in white).
    int16_t monoTraces = 0;

    // --- Printing ---
    int16_t printBW = 0;
    int16_t printGrid = 0;
    // The page of the last printout in screen units, and the screen's centre.
    float printWidth = 0.0f;
    float printHeight = 0.0f;
    float printCenterX = 0.0f;
    float printCenterY = 0.0f;
    std::string printLine;

    // --- Snapshot memories S1 to S4: shaped like samples, kept only while the program runs ---
    SampleArray<int16_t> snapshot1{};
    SampleArray<int16_t> snapshot2{};
    SampleArray<int16_t> snapshot3{};
    SampleArray<int16_t> snapshot4{};

    // --- Data logger settings ---
    double logInterval = 0.0;
    int16_t logLeft = 0;
    int16_t logRight = 0;
    int32_t graphWidth = 0;
    double graphTop = 0.0;
    double graphBottom = 0.0;
    double logDuration = 0.0;
    int16_t setupBusy = 0;

    // --- Data logger working values ---
    std::string logFileName;
    int32_t graphStart = 2;  // first sample of a redrawn graph, 2 to 20000
    double graphRange = 0.0;
    int32_t sampleCount = 0;  // samples taken since Start, 0 to 20000
    // Logged levels and elapsed-time stamps by sample number 1 to 20000 (entry 0 unused).
    std::array<double, kLoggerArraySize> logLeftValues{};
    std::array<double, kLoggerArraySize> logRightValues{};
    std::array<std::string, kLoggerArraySize> logTimes{};
    float logStartTime = 0.0f;  // time of day at Start, fraction of a day
    float logElapsed = 0.0f;    // days since Start, formed at each tick
    double graphOffset = 0.0;   // sample drawn at the graph's left edge
    int32_t cursorSample = 0;   // sample under the pointer

    // --- Working values of the main window ---
    std::string settingsPath;
    // qm7104.conf: every setting beyond the 50 lines, by window ("input", "spectrum.size").
    ConfStore conf;
    // Volts per channel, read from conf at start-up and written to it on every change.
    VoltsCalibration volts;
    int16_t fileNumber = 0;
    std::string offMessage;
    int16_t dragX = 0;
    int16_t dragY = 0;
    SampleArray<int32_t> leftTrace{};
    SampleArray<int32_t> rightTrace{};
    SampleArray<float> leftScan{};
    SampleArray<float> rightScan{};
};

// The record is megabytes large: it lives on the heap, zero-filled, never on the stack.
inline std::unique_ptr<ScopeState> MakeScopeState() {
    return std::make_unique<ScopeState>();
}
