/*
 * Keeps the generator's configuration, its runner and its sound output in step. Accepted channel
 * settings go to the runner, are saved through the ConfStore and announced with changed; anything
 * that alters what is heard also emits soundChanged with a settle time. Playing starts the runner
 * before the output, and stopping stops the output before the runner. Lending the output stops
 * playing, remembers whether it played and refuses SetOutput(true) until GiveBackOutput, which may
 * start it again. While playing, a timer polls the output for a lost device and for new underruns.
 */
#include "app/instruments/generator/GeneratorHost.h"

#include <algorithm>

#include "platform/audio/SystemSoundOutput.h"

GeneratorHost::GeneratorHost(ConfStore& conf, MessageBox& messages, QObject* parent)
    : GeneratorHost(conf, messages, std::make_unique<SystemSoundOutput>(), parent) {}

GeneratorHost::GeneratorHost(ConfStore& conf, MessageBox& messages,
                             std::unique_ptr<SoundOutput> output, QObject* parent)
    : QObject(parent), conf_(conf), messages_(messages), output_(std::move(output)) {
    // Applies the saved settings to the runner without starting it, so nothing plays after
    // construction.
    LoadConfig();
    poll_.setInterval(200);
    connect(&poll_, &QTimer::timeout, this, &GeneratorHost::Poll);
}

GeneratorHost::~GeneratorHost() {
    // Same order as SetOutput(false): the output stops before the runner it renders from.
    output_->Stop();
    runner_.Stop();
}

void GeneratorHost::LoadConfig() {
    config_ = ReadGeneratorConfig([this](const std::string& key) { return conf_.Get(key); });
    runner_.Apply(config_.settings);
    emit changed();
}

void GeneratorHost::Save() {
    WriteGeneratorConfig(config_, [this](const std::string& key, const std::string& value) {
        conf_.SetString(key, value);
    });
}

std::optional<std::string> GeneratorHost::SetChannel(size_t c, const ChannelSettings& settings) {
    if (c >= config_.settings.channel.size()) return "There is no such channel.";
    ChannelSettings s = settings;
    // Rounding comes before the check, so CheckChannel judges, and the config stores, the rounded
    // values. When the check fails, the config, the runner and the file stay as they were.
    s.frequency = RoundFrequency(s.frequency);
    s.sweepStart = RoundFrequency(s.sweepStart);
    s.sweepStop = RoundFrequency(s.sweepStop);
    if (auto wrong = CheckChannel(s)) return wrong;
    config_.settings.channel[c] = s;
    runner_.Apply(config_.settings);
    Save();
    emit changed();
    // A stopped generator's change is not heard, so there is no settle time to announce.
    if (playing_) emit soundChanged(OutputLatencySeconds());
    return std::nullopt;
}

std::optional<std::string> GeneratorHost::SetDevice(const std::string& name) {
    // Kept so a failed switch can roll back to the device that played.
    const std::string before = config_.device;
    config_.device = name;
    // When not playing, only the name changes; whether it opens shows at the next Play.
    if (playing_) {
        output_->Stop();
        if (!output_->Play(name, runner_.ring())) {
            config_.device = before;
            // Back to where it played, or silent when that is gone too.
            if (!output_->Play(before, runner_.ring())) SetOutput(false);
            emit changed();
            return "The output \"" + name + "\" does not open.";
        }
    }
    Save();
    emit changed();
    if (playing_) emit soundChanged(OutputLatencySeconds());
    return std::nullopt;
}

std::optional<std::string> GeneratorHost::SetOutput(bool on) {
    if (lent_) {
        // Lending already stopped playing, so playing_ is false here; only the wish to resume is
        // dropped.
        if (on) return "Another instrument is using the output; try again when it has finished.";
        // Off while lent holds when the output comes back.
        resumeAfterLoan_ = false;
        emit changed();
        return std::nullopt;
    }
    // Asking for the current state is a no-op and emits no signals.
    if (on == playing_) return std::nullopt;
    // Off, what was played is still on its way out.
    const double before = OutputLatencySeconds();
    if (on) {
        runner_.Start();
        if (!output_->Play(config_.device, runner_.ring())) {
            runner_.Stop();
            emit changed();
            return "The output \"" +
                   (config_.device.empty() ? std::string("default") : config_.device) +
                   "\" does not open.";
        }
        playing_ = true;
        poll_.start();
    } else {
        // Kept so Underruns() still reports the count once the output is stopped.
        lastUnderruns_ = output_->Underruns();
        output_->Stop();
        runner_.Stop();
        playing_ = false;
        poll_.stop();
    }
    emit changed();
    // After a stop, OutputLatencySeconds() is 0, so the max keeps the old tail. After a start,
    // before is 0 and the new latency counts.
    emit soundChanged(std::max(before, OutputLatencySeconds()));
    return std::nullopt;
}

double GeneratorHost::OutputLatencySeconds() const {
    if (!playing_) return 0;
    // What the ring may hold rendered with the old settings, then what the device holds.
    return static_cast<double>(runner_.ring().capacity()) / kGeneratorRate +
           output_->LatencySeconds();
}

SoundOutput& GeneratorHost::LendOutput() {
    // A second loan leaves resumeAfterLoan_ alone. SetOutput runs before lent_ is set, because
    // while lent it would not stop anything.
    if (!lent_) {
        resumeAfterLoan_ = playing_;
        SetOutput(false);
        lent_ = true;
        emit changed();
    }
    return *output_;
}

std::optional<std::string> GeneratorHost::GiveBackOutput() {
    if (!lent_) return std::nullopt;
    // Cleared before SetOutput(true), which would otherwise refuse as lent.
    lent_ = false;
    const bool resume = resumeAfterLoan_;
    resumeAfterLoan_ = false;
    emit changed();
    return resume ? SetOutput(true) : std::nullopt;
}

void GeneratorHost::Poll() {
    if (!playing_) return;
    if (output_->Lost()) {
        // Stops first, so playing_ is false and the poll timer is off before the fault is
        // reported.
        SetOutput(false);
        const std::string reason =
            "The output device \"" +
            (config_.device.empty() ? std::string("default") : config_.device) +
            "\" has gone away; the generator has stopped.";
        emit faulted(QString::fromStdString(reason));
        messages_.show(reason, "Signal generator", MessageIcon::Warning);
        return;
    }
    const uint64_t underruns = output_->Underruns();
    // changed is emitted only for a new count, not on every poll.
    if (underruns != lastUnderruns_) {
        lastUnderruns_ = underruns;
        emit changed();
    }
}
