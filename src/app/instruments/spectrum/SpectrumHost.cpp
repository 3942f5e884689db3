/*
 * Keeps one analyzer over the input and brings it up to date only when called. Update restarts it
 * over recent input after a pause longer than kPauseMilliseconds, unless it is frozen, then takes
 * the calibration from the scope state and analyses. Settings are read from and written back to
 * the conf store under the prefix. A change that alters the analysis settings also restarts it
 * over recent input. Each restart made through KeepFresh moves the start up to freshFrom_ when it
 * lies earlier.
 */
#include "app/instruments/spectrum/SpectrumHost.h"

#include <algorithm>
#include <string>

SpectrumHost::SpectrumHost(const InputRing& input, const ScopeState& s, ConfStore& conf,
                           std::string prefix, QObject* parent)
    : QObject(parent), s_(s), conf_(conf), prefix_(std::move(prefix) + "."), analyzer_(input, fft_) {
    LoadConfig();
}

SpectrumHost::~SpectrumHost() = default;

void SpectrumHost::LoadConfig() {
    const std::string& prefix = prefix_;
    analyzer_.apply(
        ReadSpectrumPreferences([&](const std::string& key) { return conf_.Get(prefix + key); }));
    emit changed();
}

bool SpectrumHost::Update() {
    // Frozen, what is shown stays, however long the pause.
    if (!analyzer_.frozen() &&
        (!sinceUpdate_.isValid() || sinceUpdate_.elapsed() > kPauseMilliseconds)) {
        analyzer_.restartFromRecent();
        KeepFresh();
    }
    // The timer restarts on every call, frozen or not, so a pause is measured from the last call
    // rather than from the last restart.
    sinceUpdate_.start();
    // The calibration is set again on each update, so a change to s_.volts shows in the next
    // reading.
    analyzer_.setCalibration(s_.volts);
    return analyzer_.update();
}

SpectrumAnalyzer& SpectrumHost::Current() {
    Update();
    return analyzer_;
}

void SpectrumHost::SetPreferences(const SpectrumPreferences& p) {
    const SpectrumSettings before = analyzer_.settings();
    analyzer_.apply(p);
    // New analysis settings: the next update goes over the last moments again, so a reading
    // follows at once.
    const bool analysisChanged = !(analyzer_.settings() == before);
    if (analysisChanged) {
        analyzer_.restartFromRecent();
        KeepFresh();
    }
    const std::string& prefix = prefix_;
    WriteSpectrumPreferences(
        analyzer_.preferences(),
        [&](const std::string& k, const std::string& v) { conf_.SetString(prefix + k, v); });
    emit changed();
    if (analysisChanged) emit this->analysisChanged();
}

void SpectrumHost::StartAfter(uint64_t frame) {
    // The floor only moves forward: StartAfter(100) followed by StartAfter(50) leaves it at 100.
    // While frozen, the floor is only recorded, and KeepFresh applies it at the next restart.
    freshFrom_ = std::max(freshFrom_, frame);
    if (!analyzer_.frozen()) analyzer_.restartFrom(freshFrom_);
}

void SpectrumHost::KeepFresh() {
    if (analyzer_.nextStart() < freshFrom_) analyzer_.restartFrom(freshFrom_);
}
