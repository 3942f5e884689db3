#pragma once
// What the analyzer's plot needs from a spectrum, without drawing: the frequency axis (log or
// linear) in pixel columns, each column's level in dB, the waterfall's colour map, and the text of
// the CSV export. Plain C++; the window and the renderer draw what these return. configure()
// allocates, levels() does not.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Spectrum.h"
#include "core/Colors.h"
#include "core/VoltsCalibration.h"

struct SpectrumAxis {
    static constexpr double kLowestHz = 20;
    static constexpr double kHighestHz = 22050;

    bool logarithmic = true;
    double lowHz = kLowestHz;
    double highHz = kHighestHz;
    int columns = 800;

    // The frequency at a column position (0 = left edge of column 0, columns = right edge).
    double HzAt(double x) const;
    // The column position of a frequency; outside 0 .. columns when off the axis.
    double XOf(double hz) const;
};

// The dB added to 10 log10(power) of a tone: dBFS (+3.01, a full-scale sine reads 0) or, on an
// input of that sensitivity (V RMS at 0 dBFS), dBu for Dbu and dBV otherwise.
double LevelOffsetDb(std::optional<double> sensitivity = std::nullopt,
                     VoltsUnit unit = VoltsUnit::Dbv);

// The levels plotted for each column: the strongest bin the column covers, or where columns are
// narrower than bins, the power interpolated between the two bins around the column's centre.
// Levels are those of a tone (power times the window's noise bandwidth), so a sine's peak reads
// its level; a plain noise floor reads the window's noise bandwidth above its power per bin.
class SpectrumColumns {
  public:
    static constexpr float kFloorDb = -300;

    void configure(const SpectrumAxis& axis, const SpectrumSettings& settings);
    const SpectrumAxis& axis() const { return axis_; }
    // out[0 .. columns - 1].
    void levels(const std::vector<double>& power, double offsetDb, float* out) const;

  private:
    struct Span {
        uint32_t first = 0;  // bins first .. last, or the pair first, first + 1 to interpolate
        uint32_t last = 0;
        float weight = 0;  // of bin first + 1 when interpolating
        bool interpolate = false;
    };
    SpectrumAxis axis_;
    std::vector<Span> spans_;
    double enbw_ = 1;
};

// The waterfall's colours: a perceptual map from dark blue through green to yellow, lightness
// rising evenly with the value; t from 0 to 1 (clamped). &H00BBGGRR like every colour here.
Color WaterfallColor(double t);

// Spectrum lines for export: "frequency,level[,level]" per bin from 0 Hz to half the rate,
// frequencies in Hz with three decimals and levels in dB with two. `right` may be null.
std::string SpectrumCsv(const std::vector<double>& left, const std::vector<double>* right,
                        const SpectrumSettings& settings, double offsetDb);
