#pragma once
// Automatic measurements of one channel: pure functions of a trace as the last sweep left it (the
// captured frames, after the display filter), so a synthesized signal with a known answer tests
// them. Amplitudes are in full-scale units (1 FS = a sample value of 32768), times in seconds.
// A measurement that cannot be made (a flat line, no full period) is nullopt, never a stale or
// invented number. Nothing here allocates.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/ScopeState.h"

inline constexpr double kFullScale = 32768.0;
inline constexpr double kFramesPerSecond = 44100.0;

using Measured = std::optional<double>;

Measured MeasureMax(std::span<const int32_t> trace);
Measured MeasureMin(std::span<const int32_t> trace);
Measured MeasurePeakToPeak(std::span<const int32_t> trace);
Measured MeasureMean(std::span<const int32_t> trace);
// RMS of the whole signal, DC included.
Measured MeasureRms(std::span<const int32_t> trace);
// RMS with the mean removed.
Measured MeasureAcRms(std::span<const int32_t> trace);
// From the rising crossings of the middle level (with hysteresis, interpolated between samples):
// needs one full period, that is two rising crossings.
Measured MeasureFrequency(std::span<const int32_t> trace, double framesPerSecond);
Measured MeasurePeriod(std::span<const int32_t> trace, double framesPerSecond);
// Share of the full periods spent above the middle level, in percent.
Measured MeasureDuty(std::span<const int32_t> trace);
// 10-90 % of the peak-to-peak range, averaged over every whole edge of the buffer.
Measured MeasureRiseTime(std::span<const int32_t> trace, double framesPerSecond);
Measured MeasureFallTime(std::span<const int32_t> trace, double framesPerSecond);
// The larger of |max| and |min| over the RMS.
Measured MeasureCrestFactor(std::span<const int32_t> trace);
// Whether any of `frames` frames of one channel of the interleaved raw samples sits at a rail.
// The raw input, not the trace: a display filter would smooth a clipped peak away.
bool MeasureOverload(std::span<const int16_t> interleaved, int channel, int32_t frames);

// The AES17 level of an RMS value in FS: a sine whose peak is full scale reads 0 dBFS.
Measured ToDbfs(Measured rmsFs);

// The items the window and the remote commands read, and the units they come in.
enum class MeasureItem {
    Frequency,
    Period,
    PeakToPeak,
    Max,
    Min,
    Rms,
    AcRms,
    Mean,
    Duty,
    RiseTime,
    FallTime,
    CrestFactor,
    Overload,
};

// The last sweep's buffer of one channel (0 left, 1 right), as the measurements read it.
struct ChannelBuffer {
    std::span<const int32_t> trace;
    std::span<const int16_t> samples;  // interleaved, for the overload flag
    int channel = 0;
    int32_t frames = 0;
    // The input's V RMS at 0 dBFS when the channel is calibrated (core/VoltsCalibration.h).
    std::optional<double> sensitivity;
};

// The captured frames of the buffer the last sweep used, bounded by what extraction fills.
int32_t CapturedFrames(const ScopeState& s);
// Channel 0 (left) or 1 (right) of the last sweep, with its input's calibration.
ChannelBuffer LastSweepChannel(const ScopeState& s, int channel);
// Whether that channel's amplitudes come in volts (its input is calibrated) rather than FS. The
// face's Ref Set plays no part: it is the dBr/mV/W boxes' reference alone.
bool MeasuringInVolts(const ScopeState& s, int channel);

// The RMS level of a channel in the windows' unit for levels: dBFS, or on a calibrated input
// dBV or dBu as the calibration chooses (dBV when it chooses volts), with that unit.
struct MeasuredLevel {
    Measured db;
    const char* unit = "dBFS";
};
MeasuredLevel MeasureRmsLevel(const ChannelBuffer& buffer, VoltsUnit unit);

// One item in its unit: amplitudes in volts when the buffer is calibrated, else FS; Overload
// is 1 or 0.
Measured Measure(MeasureItem item, const ChannelBuffer& buffer);
// The unit an item comes in: "Hz", "s", "%", "" for ratios and flags, and "V" or "FS" for
// amplitudes as the buffer has it.
const char* MeasureUnit(MeasureItem item, const ChannelBuffer& buffer);
// A value as the measurements window shows it: frequencies, percentages, volts and levels (dBFS,
// dBV, dBu) in the
// windows' common style (core/NumberStyle), other figures with five significant digits and an SI
// prefix before the unit ("18.141 µs"; FS and ratios without one), "----" when it could not be
// made.
std::string MeasuredText(Measured value, const char* unit);
