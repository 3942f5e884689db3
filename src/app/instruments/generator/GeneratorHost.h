#pragma once
// The signal generator of the program, with or without its window: its settings (kept in
// qm7104.conf), the synthesis and the sound output it plays on, the playing state and the
// underrun count. The window and the remote control both drive it. It never plays by itself at
// start-up. It watches a playing output for a device that went away, stops and says so. Another
// instrument that plays on the same output (the network analyzer's sweep) borrows it and gives it
// back.
// UI thread only; the output's thread renders through the OutputRing's source (GeneratorRunner).

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfStore.h"
#include "generator/GeneratorConfig.h"
#include "generator/GeneratorControl.h"
#include "generator/GeneratorRunner.h"
#include "generator/GeneratorSettings.h"
#include "platform/MessageBox.h"
#include "platform/SoundOutput.h"

class GeneratorHost : public QObject, public GeneratorControl {
    Q_OBJECT
  public:
    // Plays on the machine's outputs and the built-in card.
    GeneratorHost(ConfStore& conf, MessageBox& messages, QObject* parent = nullptr);
    // Plays on the given output (tests).
    GeneratorHost(ConfStore& conf, MessageBox& messages, std::unique_ptr<SoundOutput> output,
                  QObject* parent = nullptr);
    ~GeneratorHost() override;

    // Reads its settings again (after the settings file has been read at start-up).
    void LoadConfig();

    const GeneratorSettings& settings() const { return config_.settings; }
    const ChannelSettings& channel(size_t c) const override { return config_.settings.channel[c]; }
    // What is wrong when the settings are refused; then nothing changes.
    std::optional<std::string> SetChannel(size_t c, const ChannelSettings& settings) override;

    const std::string& device() const override { return config_.device; }
    std::vector<std::string> ListOutputs() override { return output_->ListOutputs(); }
    // The device to play on; a playing generator moves to it. What is wrong when it cannot.
    std::optional<std::string> SetDevice(const std::string& name) override;

    // Starts or stops playing. What is wrong when the device does not open, or is lent.
    std::optional<std::string> SetOutput(bool on) override;
    bool Playing() const override { return playing_; }
    double OutputLatencySeconds() const override;

    // Lends the sound output to another instrument: the generator stops, keeping whether it
    // played, and refuses to play until the output is given back. Settings may still change.
    SoundOutput& LendOutput();
    // Plays again if it played when lent and has not been switched off since; what is wrong when
    // the device no longer opens.
    std::optional<std::string> GiveBackOutput();
    bool OutputLent() const { return lent_; }
    uint64_t Underruns() const { return playing_ ? output_->Underruns() : lastUnderruns_; }

    // How often a playing output is looked at (tests shorten it).
    void setPollMilliseconds(int ms) { poll_.setInterval(ms); }

  signals:
    // Settings, the playing state or the underrun count changed: mirror them.
    void changed();
    // It stopped by itself (its device went away), saying why: for the remote's error queue.
    void faulted(const QString& reason);
    // What it plays changed (by the window, a remote command or on its own), heard at the output
    // `settleSeconds` from now: results of input from before are no answers any more.
    void soundChanged(double settleSeconds);

  private:
    void Poll();
    void Save();

    ConfStore& conf_;
    MessageBox& messages_;
    std::unique_ptr<SoundOutput> output_;
    GeneratorRunner runner_;
    GeneratorConfig config_;
    bool playing_ = false;
    bool lent_ = false;
    bool resumeAfterLoan_ = false;
    uint64_t lastUnderruns_ = 0;
    QTimer poll_;
};
