#pragma once
// Volts per channel: what each input's samples and each generator output's dBFS mean in volts,
// kept in qm7104.conf under "volts.". One definition for both directions: a channel's figure is
// the V RMS of a sine at 0 dBFS, the sine whose peak is full scale (a sample of 32768). So a level
// of L dBFS on an input of sensitivity S is L + 20 log10 S dBV, and 1 FS of a sample is S √2 V.
// The measurements, the spectrum and the generator read it; the face's Ref Set does not.

#include <array>
#include <optional>
#include <string>
#include <string_view>

class ConfStore;

// The figures a channel takes, in V RMS at 0 dBFS: from a microphone's few µV to a probe's kV.
inline constexpr double kMinCalibrationVolts = 1e-6;
inline constexpr double kMaxCalibrationVolts = 1e4;
// The quietest input "this input reads X V now" takes: below it noise and hum are a fair part.
inline constexpr double kMinCalibrationDbfs = -60.0;
// 0 dBu is the voltage that puts 1 mW into 600 ohm: √0.6 V RMS.
inline constexpr double kDbuVolts = 0.77459666924148338;

// How levels of a calibrated input read in the instrument windows (all alike).
enum class VoltsUnit { Dbv, Dbu, Volts };
// "dBV", "dBu", "V".
const char* VoltsUnitName(VoltsUnit unit);
std::optional<VoltsUnit> ParseVoltsUnit(std::string_view text);

struct VoltsCalibration {
    // V RMS of a 0 dBFS sine at input 1 (left) and 2 (right); nothing: not calibrated.
    std::array<std::optional<double>, 2> input;
    // V RMS the generator's channel 1 and 2 give at 0 dBFS; nothing: not calibrated.
    std::array<std::optional<double>, 2> output;
    VoltsUnit unit = VoltsUnit::Dbv;

    bool operator==(const VoltsCalibration&) const = default;
};

// The record as qm7104.conf holds it; a damaged or out-of-range figure reads as not calibrated.
VoltsCalibration ReadVoltsCalibration(const ConfStore& conf);
// Writes every key; a channel not calibrated loses its key.
void WriteVoltsCalibration(const VoltsCalibration& c, ConfStore& conf);

// Why `volts` cannot be a channel's figure ("... must lie between 1 µV and 10 kV"); nothing when
// it can.
std::optional<std::string> CalibrationVoltsError(double volts);
// A channel's figure typed as text ("2", "0.775", "1.5e-3"; empty clears it): the figure, or
// nothing for empty, or the reason in `why` and false.
bool ParseCalibrationVolts(std::string_view text, std::optional<double>& volts, std::string& why);
// The input's sensitivity when its present RMS of `rmsFs` (in FS, as the measurements have it)
// is `volts` V RMS; nothing with the reason in `why` when the input is too quiet or the volts
// are out of range.
std::optional<double> SensitivityFromReading(double rmsFs, double volts, std::string& why);

// Volts of a value in FS on an input of that sensitivity.
double FullScaleToVolts(double fs, double sensitivity);
// dB added to a dBFS level to give it in `unit` (dBV or dBu; for V, dBV's offset).
double VoltsOffsetDb(VoltsUnit unit, double sensitivity);
// V RMS of a sine at `dbfs` on a channel of that calibration.
double DbfsToVoltsRms(double dbfs, double voltsAtZeroDbfs);
