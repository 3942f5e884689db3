/*
 * Wraps a SpectrumStream with the window's preferences, read-outs measured only when asked for,
 * and a volts calibration that picks each channel's units and dB offset. update() advances the
 * stream and marks both channels' read-outs stale; readouts() measures a stale channel from its
 * current power once and caches it. apply() reconfigures the stream only when the analysis
 * settings really differ.
 */
#include "analysis/SpectrumAnalyzer.h"

#include <cmath>

#include "analysis/SpectrumDisplay.h"

SpectrumAnalyzer::SpectrumAnalyzer(const InputRing& ring, RealFft& fft) : stream_(ring, fft) {
    stream_.configure(prefs_.analysis);
}

void SpectrumAnalyzer::apply(const SpectrumPreferences& p) {
    SpectrumSettings wanted = p.analysis;
    // The sample rate is the stream's, so preferences cannot change it.
    wanted.sampleRate = stream_.settings().sampleRate;
    prefs_ = p;
    // A rejected configure changes nothing; the write-back below then puts the settings in force
    // back into prefs_, so an invalid size reverts.
    if (!(wanted == stream_.settings()) && stream_.configure(wanted)) {
        for (int c = 0; c < 2; ++c) {
            // Fresh spectra hold nothing yet: empty read-outs marked measured stay until the next
            // update.
            readouts_[c] = SpectrumReadouts{};
            measured_[c] = true;
        }
    }
    prefs_.analysis = stream_.settings();
}

bool SpectrumAnalyzer::update() {
    // Frozen, or no new frames: the flags stay set and the cached read-outs stand.
    if (frozen_ || stream_.update() == 0) return false;
    measured_[0] = measured_[1] = false;
    return true;
}

const SpectrumReadouts& SpectrumAnalyzer::readouts(int channel) const {
    const int i = Index(channel);
    if (!measured_[i]) {
        readouts_[i] = MeasureSpectrum(power(channel), settings());
        measured_[i] = true;
    }
    return readouts_[i];
}

void SpectrumAnalyzer::setCalibration(const VoltsCalibration& c) {
    volts_ = c;
}

const char* SpectrumAnalyzer::levelUnit(int channel) const {
    return volts_.input[static_cast<size_t>(Index(channel))] ? VoltsUnitName(volts_.unit) : "dBFS";
}

const char* SpectrumAnalyzer::traceUnit(int channel) const {
    if (!volts_.input[static_cast<size_t>(Index(channel))]) return "dBFS";
    // Every unit but dBu, V included, gives dBV here, while levelUnit() reports the calibration's
    // own name.
    return volts_.unit == VoltsUnit::Dbu ? "dBu" : "dBV";
}

double SpectrumAnalyzer::offsetDb(int channel) const {
    return LevelOffsetDb(volts_.input[static_cast<size_t>(Index(channel))], volts_.unit);
}

double SpectrumAnalyzer::levelDb(int channel, double power) const {
    return 10 * std::log10(power) + offsetDb(channel);
}

std::string SpectrumAnalyzer::csv(int channel) const {
    // One channel only: no right column, and this channel's offset.
    return SpectrumCsv(power(channel), nullptr, settings(), offsetDb(channel));
}
