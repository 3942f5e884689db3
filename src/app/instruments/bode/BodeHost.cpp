#include "app/instruments/bode/BodeHost.h"

#include <algorithm>

#include "app/instruments/bode/BodeBench.h"

BodeHost::BodeHost(BodeOutput& output, BodeInput& input, QObject* parent)
    : QObject(parent), analyzer_(output, input) {
    timer_.setInterval(kTickMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &BodeHost::Tick);
}

BodeHost::~BodeHost() {
    // The output and input go back as they were before the program goes on without us.
    analyzer_.Abort();
}

bool BodeHost::Run(std::string& error) {
    const bool started = analyzer_.Run(error);
    if (started && analyzer_.Running()) timer_.start();
    emit changed();  // a refused sweep shows too: no older points stand for it
    return started;
}

bool BodeHost::Calibrate(std::string& error) {
    if (!analyzer_.Calibrate(error)) return false;
    if (analyzer_.Running()) timer_.start();
    emit changed();
    return true;
}

void BodeHost::Abort() {
    analyzer_.Abort();
    timer_.stop();
    emit changed();
}

void BodeHost::Tick() {
    const bool calibrating = analyzer_.Calibrating();
    const bool changed = analyzer_.Advance();
    if (!analyzer_.Running()) {
        timer_.stop();
        // A calibration just kept goes to the settings file with the rest.
        if (calibrating && analyzer_.State() == BodeState::Done && onSettingsChanged)
            onSettingsChanged();
        if (analyzer_.State() == BodeState::Aborted && !analyzer_.Message().empty())
            emit faulted(QString::fromStdString(analyzer_.Message()));
    }
    if (changed) emit this->changed();
}

void BodeHost::SettingsChanged() {
    if (onSettingsChanged) onSettingsChanged();
    emit changed();
}

std::vector<std::string> BodeHost::OutputNames() {
    return bench_ ? bench_->OutputNames() : std::vector<std::string>();
}

std::string BodeHost::OutputDevice() {
    return bench_ ? bench_->output().device : std::string();
}

std::vector<std::string> BodeHost::InputNames() {
    return bench_ ? bench_->input().ListInputs().names : std::vector<std::string>();
}

std::string BodeHost::InputDevice() {
    if (!bench_ || bench_->input().device.empty()) return {};
    // The input is kept by its key; a client knows it by its name.
    const InputListing inputs = bench_->input().ListInputs();
    const std::string& key = bench_->input().device;
    const auto it = std::find(inputs.keys.begin(), inputs.keys.end(), key);
    return it == inputs.keys.end() ? key
                                   : inputs.names[static_cast<size_t>(it - inputs.keys.begin())];
}

std::optional<std::string> BodeHost::SetOutputDevice(const std::string& name) {
    if (!bench_) return "the network analyzer has no devices";
    bench_->output().device = name;
    SettingsChanged();  // kept, with the calibration of the new pair, and shown
    return std::nullopt;
}

std::optional<std::string> BodeHost::SetInputDevice(const std::string& name) {
    if (!bench_) return "the network analyzer has no devices";
    std::string key;
    if (!name.empty()) {
        const InputListing inputs = bench_->input().ListInputs();
        const auto it = std::find(inputs.names.begin(), inputs.names.end(), name);
        if (it == inputs.names.end()) return "the input " + name + " is not there now";
        key = inputs.keys[static_cast<size_t>(it - inputs.names.begin())];
    }
    bench_->input().device = key;
    SettingsChanged();
    return std::nullopt;
}
