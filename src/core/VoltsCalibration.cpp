/*
 * Keeps each channel's input and output volts figures and the level unit in the ConfStore under
 * "volts.*" keys, checks typed or measured figures against the allowed volts range, and turns a
 * measured RMS into a sensitivity, meaning the volts RMS of a 0 dBFS sine. The level conversions
 * below take that sensitivity.
 */
#include "core/VoltsCalibration.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/ConfStore.h"
#include "core/NumberStyle.h"

namespace {

constexpr const char* kInputKeys[2] = {"volts.input1", "volts.input2"};
constexpr const char* kOutputKeys[2] = {"volts.output1", "volts.output2"};
constexpr const char* kUnitKey = "volts.unit";

struct UnitName {
    VoltsUnit unit;
    const char* name;
};
constexpr UnitName kUnitNames[] = {
    {VoltsUnit::Dbv, "dBV"}, {VoltsUnit::Dbu, "dBu"}, {VoltsUnit::Volts, "V"}};

std::optional<double> ReadFigure(const ConfStore& conf, const char* key) {
    // NAN as the default makes a missing figure come back empty.
    const double v = conf.GetDouble(key, NAN, kMinCalibrationVolts, kMaxCalibrationVolts);
    if (std::isnan(v)) return std::nullopt;
    return v;
}

void WriteFigure(ConfStore& conf, const char* key, const std::optional<double>& v) {
    // An empty figure removes its key, so a cleared calibration does not linger in the file.
    if (v)
        conf.SetDouble(key, *v);
    else
        conf.Remove(key);
}

}  // namespace

const char* VoltsUnitName(VoltsUnit unit) {
    for (const UnitName& u : kUnitNames)
        if (u.unit == unit) return u.name;
    // A unit missing from kUnitNames is written as "dBV".
    return "dBV";
}

std::optional<VoltsUnit> ParseVoltsUnit(std::string_view text) {
    for (const UnitName& u : kUnitNames)
        if (text == u.name) return u.unit;
    return std::nullopt;
}

VoltsCalibration ReadVoltsCalibration(const ConfStore& conf) {
    VoltsCalibration c;
    for (size_t i = 0; i < 2; ++i) {
        c.input[i] = ReadFigure(conf, kInputKeys[i]);
        c.output[i] = ReadFigure(conf, kOutputKeys[i]);
    }
    // A missing or unknown unit text reads as dBV.
    c.unit = ParseVoltsUnit(conf.GetString(kUnitKey, "dBV")).value_or(VoltsUnit::Dbv);
    return c;
}

void WriteVoltsCalibration(const VoltsCalibration& c, ConfStore& conf) {
    for (size_t i = 0; i < 2; ++i) {
        WriteFigure(conf, kInputKeys[i], c.input[i]);
        WriteFigure(conf, kOutputKeys[i], c.output[i]);
    }
    conf.SetString(kUnitKey, VoltsUnitName(c.unit));
}

std::optional<std::string> CalibrationVoltsError(double volts) {
    if (std::isfinite(volts) && volts >= kMinCalibrationVolts && volts <= kMaxCalibrationVolts)
        return std::nullopt;
    return "A channel's volts must lie between " + VoltsText(kMinCalibrationVolts) + " and " +
           VoltsText(kMaxCalibrationVolts) + " RMS.";
}

bool ParseCalibrationVolts(std::string_view text, std::optional<double>& volts, std::string& why) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Blank text (spaces only) clears the figure and counts as success.
    if (text.empty()) {
        volts.reset();
        return true;
    }
    const std::string copy(text);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    // strtod must use every remaining character: "1.5 V" is rejected, while "inf" or "nan" pass
    // here and fail the range check below.
    if (end != copy.c_str() + copy.size()) {
        why = "\"" + copy + "\" is no number of volts.";
        return false;
    }
    if (const std::optional<std::string> wrong = CalibrationVoltsError(v)) {
        why = *wrong;
        return false;
    }
    volts = v;
    return true;
}

std::optional<double> SensitivityFromReading(double rmsFs, double volts, std::string& why) {
    if (const std::optional<std::string> wrong = CalibrationVoltsError(volts)) {
        why = *wrong;
        return std::nullopt;
    }
    // The input's level as a sine's: its RMS in FS times √2 is the share of a 0 dBFS sine.
    const double share = rmsFs * std::numbers::sqrt2;
    // For example, an RMS of 0.5 FS gives a share of 0.7071, about −3.01 dBFS.
    if (!std::isfinite(share) || share <= 0 || 20 * std::log10(share) < kMinCalibrationDbfs) {
        why = "The input is too quiet to calibrate: it needs a signal above " +
              LevelText(kMinCalibrationDbfs, "dBFS") + ".";
        return std::nullopt;
    }
    // With that share and 1.0 V read, the sensitivity is 1.414 V at 0 dBFS.
    const double sensitivity = volts / share;
    if (const std::optional<std::string> wrong = CalibrationVoltsError(sensitivity)) {
        why = *wrong;
        return std::nullopt;
    }
    return sensitivity;
}

double FullScaleToVolts(double fs, double sensitivity) {
    // Inverse of SensitivityFromReading: an RMS of 0.5 FS with a sensitivity of 1.414 gives 1.0 V.
    return fs * sensitivity * std::numbers::sqrt2;
}

double VoltsOffsetDb(VoltsUnit unit, double sensitivity) {
    const double dbv = 20 * std::log10(sensitivity);
    // A sensitivity of 1 V gives an offset of 0 dBV; dBu moves the offset by the level of
    // kDbuVolts.
    return unit == VoltsUnit::Dbu ? dbv - 20 * std::log10(kDbuVolts) : dbv;
}

double DbfsToVoltsRms(double dbfs, double voltsAtZeroDbfs) {
    // For example, −6.02 dBFS with 2 V at 0 dBFS gives about 1 V.
    return voltsAtZeroDbfs * std::pow(10.0, dbfs / 20);
}
