#include "app/instruments/bode/BodeHost.h"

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
