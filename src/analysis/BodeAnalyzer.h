#pragma once
// The network analyzer as the window and the remote control share it: the settings the next
// sweep takes, the sweep itself, the calibration kept for GENerator mode, and a few sweeps kept
// as reference traces. Its settings live in the second settings file as `bode.<key>`.
// UI thread only; Advance on a timer while a sweep runs.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BodeSweep.h"
#include "analysis/BodeTypes.h"

// The second settings file as the analyzer reads and writes it.
struct BodeConf {
    std::function<std::optional<std::string>(const std::string& key)> get;
    std::function<void(const std::string& key, const std::string& value)> set;
};

struct BodeReference {
    std::string name;
    std::vector<BodePoint> points;
};

class BodeAnalyzer {
  public:
    static constexpr size_t kMaxReferences = 4;

    BodeAnalyzer(BodeOutput& output, BodeInput& input);

    // What the next sweep takes; changed through Apply.
    BodeSettings settings;
    // New settings for the next sweep. A sweep that is over (or a loaded one shown) was measured
    // with others: it is forgotten, so that nobody takes it for their result. While a sweep runs
    // they are refused (false): its points will be served as the result of the settings shown.
    bool Apply(const BodeSettings& s);
    // Phase shown and exported unwrapped rather than within ±180.
    bool unwrapped = false;

    // Starts a sweep with `settings`; false with a message when it cannot.
    bool Run(std::string& error);
    void Abort() { sweep_.Abort(); }
    // On a timer while running; true when points or the state changed.
    bool Advance();

    BodeState State() const { return sweep_.State(); }
    bool Running() const { return sweep_.State() == BodeState::Run; }
    const std::vector<BodePoint>& Points() const { return shown_ ? *shown_ : sweep_.Points(); }
    size_t PlannedPoints() const { return sweep_.PlannedPoints(); }
    const std::string& Message() const { return sweep_.Message(); }
    const BodeSweep& Sweep() const { return sweep_; }

    // Shows a loaded sweep in place of the last one measured (until the next Run).
    void ShowLoaded(std::vector<BodePoint> points) {
        loaded_ = std::move(points), shown_ = &loaded_;
    }

    // The output and input the next sweep uses, as one key: a calibration belongs to its pair.
    std::string devicePair;
    // Another pair of devices: like new settings, it forgets the sweep measured on the old pair.
    void UseDevices(const std::string& pair);

    // A calibration sweep (GENerator mode, a thru in place of the circuit) that becomes the
    // calibration of the device pair once done; false with a message when it cannot start.
    bool Calibrate(std::string& error);
    bool Calibrating() const { return calibrating_; }
    // The last sweep, taken through a thru, becomes the device pair's calibration: its response,
    // which GENerator mode divides by, and its delay beyond the devices' reported latency.
    bool KeepCalibration();
    void ClearCalibration();
    bool HasCalibration() const { return calibrations_.count(devicePair) > 0; }

    // The sweep shown now kept as a reference trace (the oldest goes past kMaxReferences).
    bool KeepReference(std::string name);
    void ClearReferences() { references_.clear(); }
    const std::vector<BodeReference>& References() const { return references_; }

    void ReadConf(const BodeConf& conf);
    void WriteConf(const BodeConf& conf) const;

  private:
    BodeSweep sweep_;
    std::vector<BodePoint> loaded_;
    const std::vector<BodePoint>* shown_ = nullptr;
    std::vector<BodeReference> references_;
    struct Calibration {
        std::vector<BodePoint> points;
        std::optional<int64_t> residual;
    };
    std::map<std::string, Calibration> calibrations_;
    bool calibrating_ = false;
    // Hands the pair's calibration (or none) to the sweep.
    void LoadCalibration();
    // No sweep is shown any more: state IDLE, no points.
    void ForgetSweep();
    BodeState lastState_ = BodeState::Idle;
    size_t lastCount_ = 0;
};

// The analyzer as the remote control drives it: Run and Abort go through the program's host,
// which also drives the sweep's timer; SettingsChanged lets it keep and show new settings.
class BodeControl {
  public:
    virtual ~BodeControl() = default;
    virtual BodeAnalyzer& analyzer() = 0;
    virtual bool Run(std::string& error) = 0;
    // A calibration sweep on the chosen devices, kept once done (BodeAnalyzer::Calibrate).
    virtual bool Calibrate(std::string& error) = 0;
    virtual void Abort() = 0;
    virtual void SettingsChanged() = 0;

    // The devices the next sweep plays on and reads, by the names the program's output and input
    // lists give. The outputs listed afresh, and the one chosen (empty: the system's default).
    virtual std::vector<std::string> OutputNames() = 0;
    virtual std::string OutputDevice() = 0;
    // The inputs listed afresh, and the one chosen (empty: whatever input the scope has).
    virtual std::vector<std::string> InputNames() = 0;
    virtual std::string InputDevice() = 0;
    // Choose a listed device (an input may be empty); what is wrong when it cannot be used.
    virtual std::optional<std::string> SetOutputDevice(const std::string& name) = 0;
    virtual std::optional<std::string> SetInputDevice(const std::string& name) = 0;
};
