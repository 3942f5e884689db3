#pragma once
// The spectrum analyzer as its window and the remote commands drive it: the live spectra of the
// continuous input under the window's settings, their read-outs, Freeze, and each channel's level
// unit (dBFS, or on a calibrated input the calibration's dBV, dBu or V). The window draws what this returns.
// apply() may allocate (a new size); update() does not. UI thread.

#include <cstdint>
#include <string>

#include "analysis/SpectrumPreferences.h"
#include "analysis/SpectrumReadouts.h"
#include "analysis/SpectrumStream.h"
#include "core/VoltsCalibration.h"

class SpectrumAnalyzer {
  public:
    SpectrumAnalyzer(const InputRing& ring, RealFft& fft);

    // Takes the settings; the analysis starts afresh when its own settings changed.
    void apply(const SpectrumPreferences& p);
    const SpectrumPreferences& preferences() const { return prefs_; }
    const SpectrumSettings& settings() const { return stream_.settings(); }

    // Frozen, the spectra and read-outs stay as they are and the input goes by unread.
    void setFrozen(bool frozen) { frozen_ = frozen; }
    bool frozen() const { return frozen_; }
    // Averages and peak hold start again.
    void reset() {
        MeasurePending();
        stream_.reset();
    }
    // The same, from the input of the last moments, for a reader that looks only now and then.
    void restartFromRecent() {
        MeasurePending();
        stream_.restartFromRecent();
    }

    // The same from frame `first` of the input on.
    void restartFrom(uint64_t first) {
        MeasurePending();
        stream_.restartFrom(first);
    }
    uint64_t nextStart() const { return stream_.nextStart(); }

    // Analyses what has come in; true when the spectra and read-outs changed.
    bool update();

    const std::vector<double>& power(int channel) const { return stream_.channel(channel).power(); }
    const std::vector<double>& peakHold(int channel) const {
        return stream_.channel(channel).peakHold();
    }
    // Measured when first asked for after an update: a window shows the figures a few times a
    // second and the markers of one channel, not every channel's at every update.
    const SpectrumReadouts& readouts(int channel) const;
    bool overload(int channel) const { return stream_.overload(channel); }
    int64_t frames() const { return stream_.channel(0).frames(); }

    // Volts per channel (core/VoltsCalibration.h); the inputs' part and the unit count here.
    void setCalibration(const VoltsCalibration& c);
    // The unit of the channel's level read-outs: "dBFS", or "dBV", "dBu" or "V" when calibrated.
    const char* levelUnit(int channel) const;
    // The unit of the channel's trace and export: the read-outs' unit, dBV for V.
    const char* traceUnit(int channel) const;
    // dB added to 10 log10(power) for that channel's levels in traceUnit().
    double offsetDb(int channel) const;
    double levelDb(int channel, double power) const;

    // The channel's spectrum as "frequency,level" lines.
    std::string csv(int channel) const;

  private:
    static int Index(int channel) { return channel == 0 ? 0 : 1; }
    // The read-outs of the last update, before its spectra are cleared: they stand until the next.
    void MeasurePending() const {
        readouts(0);
        readouts(1);
    }

    SpectrumStream stream_;
    SpectrumPreferences prefs_;
    mutable SpectrumReadouts readouts_[2];
    mutable bool measured_[2] = {true, true};
    bool frozen_ = false;
    VoltsCalibration volts_;
};

// The program's one analyzer as the remote commands reach it, with or without its window.
class SpectrumControl {
  public:
    virtual ~SpectrumControl() = default;
    // The analyzer as it stands, for its settings.
    virtual SpectrumAnalyzer& analyzer() = 0;
    // The analyzer, brought up to date with the input that has come in.
    virtual SpectrumAnalyzer& Current() = 0;
    // Takes new settings: kept in the settings file and shown by an open window.
    virtual void SetPreferences(const SpectrumPreferences& p) = 0;
    // No result from here on comes from input before `frame` of the continuous input (a change
    // is in force from there); until one exists, frames() is 0. A frozen analyser stays.
    virtual void StartAfter(uint64_t frame) { (void)frame; }
};
