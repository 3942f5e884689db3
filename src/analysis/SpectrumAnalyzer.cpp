#include "analysis/SpectrumAnalyzer.h"

#include <cmath>

#include "analysis/SpectrumDisplay.h"

SpectrumAnalyzer::SpectrumAnalyzer(const InputRing& ring, RealFft& fft) : stream_(ring, fft) {
    stream_.configure(prefs_.analysis);
}

void SpectrumAnalyzer::apply(const SpectrumPreferences& p) {
    SpectrumSettings wanted = p.analysis;
    wanted.sampleRate = stream_.settings().sampleRate;
    prefs_ = p;
    if (!(wanted == stream_.settings()) && stream_.configure(wanted)) {
        for (int c = 0; c < 2; ++c) {
            readouts_[c] = SpectrumReadouts{};
            measured_[c] = true;
        }
    }
    prefs_.analysis = stream_.settings();
}

bool SpectrumAnalyzer::update() {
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

void SpectrumAnalyzer::setReference(bool set, double refLeft, double refRight) {
    refSet_ = set;
    // A reference of 0 counts as 1, as the level meter has it.
    ref_[0] = refLeft != 0 ? std::fabs(refLeft) : 1.0;
    ref_[1] = refRight != 0 ? std::fabs(refRight) : 1.0;
}

double SpectrumAnalyzer::offsetDb(int channel) const {
    return LevelOffsetDb(refSet_, ref_[Index(channel)]);
}

double SpectrumAnalyzer::levelDb(int channel, double power) const {
    return 10 * std::log10(power) + offsetDb(channel);
}

std::string SpectrumAnalyzer::csv(int channel) const {
    return SpectrumCsv(power(channel), nullptr, settings(), offsetDb(channel));
}
