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

void BodeHost::Abort() {
    analyzer_.Abort();
    timer_.stop();
    emit changed();
}

void BodeHost::Tick() {
    const bool changed = analyzer_.Advance();
    if (!analyzer_.Running()) timer_.stop();
    if (changed) emit this->changed();
}

void BodeHost::SettingsChanged() {
    if (onSettingsChanged) onSettingsChanged();
    emit changed();
}
