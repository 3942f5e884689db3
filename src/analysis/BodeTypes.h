#pragma once
// What the network analyzer works with: its settings, the state of a sweep, a measured point,
// and the plain functions on a sweep's points (frequencies, phase unwrapping, calibration,
// markers).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class BodeMode {
    Reference,  // the left input taps the circuit's input, the right its output: right / left
    Generator,  // the left input against what was played, latency removed
};

enum class BodeState { Idle, Run, Done, Aborted };

struct BodeSettings {
    double startHz = 20.0;
    double stopHz = 20000.0;
    int pointsPerDecade = 10;
    double levelDbfs = -10.0;  // peak of the sine, as the generator counts it
    BodeMode mode = BodeMode::Reference;
    int averages = 2;            // measurement blocks per point, averaged as vectors
    bool useCalibration = true;  // GENerator mode: divide by the kept calibration sweep

    bool operator==(const BodeSettings&) const = default;
};

inline constexpr double kBodeMinHz = 1.0;
inline constexpr double kBodeMaxHz = 21000.0;
inline constexpr int kBodeMinPointsPerDecade = 1;
inline constexpr int kBodeMaxPointsPerDecade = 100;
inline constexpr double kBodeMinLevelDbfs = -60.0;
inline constexpr double kBodeMaxLevelDbfs = 0.0;
inline constexpr int kBodeMaxAverages = 16;

// Empty when the settings can be swept, else what is wrong with them.
std::string CheckBodeSettings(const BodeSettings& s);

struct BodePoint {
    double hz = 0.0;
    double gainDb = 0.0;
    double phaseDeg = 0.0;  // within ±180
    bool overload = false;  // an input sat at the rails while this point was measured
};

// From start to stop, evenly spaced on a log axis, no wider apart than 1 / pointsPerDecade of a
// decade, both ends included.
std::vector<double> BodeFrequencies(double startHz, double stopHz, int pointsPerDecade);

// The phase of each point with whole turns added so no step between neighbours passes 180°,
// starting from the first point's wrapped phase.
std::vector<double> UnwrappedPhase(const std::vector<BodePoint>& points);

// The calibration's gain (dB) and phase (degrees) at hz, interpolated on log f (phase
// unwrapped); held at its end values outside its range. Nothing for an empty calibration.
struct GainPhase {
    double gainDb = 0.0;
    double phaseDeg = 0.0;
};
std::optional<GainPhase> InterpolateResponse(const std::vector<BodePoint>& points, double hz);

// Half-power points: where the gain has fallen 3.0103 dB below its value at the reference
// frequency (the point of highest gain when refHz is empty), the nearest crossing below and
// above it, interpolated on log f.
inline constexpr double kHalfPowerDb = 3.0103;
struct HalfPower {
    std::optional<double> referenceHz;  // empty: the sweep's maximum gain
    double referenceGainDb = 0.0;
    std::optional<double> lowerHz;
    std::optional<double> upperHz;
};
std::optional<HalfPower> FindHalfPower(const std::vector<BodePoint>& points,
                                       std::optional<double> refHz = std::nullopt);
// The marker's name with its reference: "−3.01 dB re max −0.02 dB", "−3.01 dB re 1000 Hz 6.02 dB".
std::string HalfPowerLabel(const HalfPower& hp);

// The frequencies where the (unwrapped) phase crosses phaseDeg, interpolated on log f, lowest
// first.
std::vector<double> FindPhaseCrossings(const std::vector<BodePoint>& points, double phaseDeg);
