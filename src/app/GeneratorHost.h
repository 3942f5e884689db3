#pragma once
// The signal generator of the program, with or without its window: its settings (kept in
// qm7104.conf), the render thread and the sound output it plays on, the playing state and the
// underrun count. The window and the remote control both drive it. It never plays by itself at
// start-up. It watches a playing output for a device that went away, stops and says so.
// UI thread only; the render thread and the output's thread meet only in the OutputRing.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfStore.h"
#include "generator/GeneratorConfig.h"
#include "generator/GeneratorRunner.h"
#include "generator/GeneratorSettings.h"
#include "platform/MessageBox.h"
#include "platform/SoundOutput.h"

class GeneratorHost : public QObject {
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
    const ChannelSettings& channel(size_t c) const { return config_.settings.channel[c]; }
    // What is wrong when the settings are refused; then nothing changes.
    std::optional<std::string> SetChannel(size_t c, const ChannelSettings& settings);

    const std::string& device() const { return config_.device; }
    std::vector<std::string> ListOutputs() { return output_->ListOutputs(); }
    // The device to play on; a playing generator moves to it. What is wrong when it cannot.
    std::optional<std::string> SetDevice(const std::string& name);

    // Starts or stops playing. What is wrong when the device does not open.
    std::optional<std::string> SetOutput(bool on);
    bool Playing() const { return playing_; }
    uint64_t Underruns() const { return playing_ ? output_->Underruns() : lastUnderruns_; }

    // Lends the generator's output to another instrument (the network analyzer), so that the two
    // never fight over one device: the generator goes quiet and `ring` plays on `device`.
    // GiveBackOutput puts the generator back as it was, playing again on its own device if it
    // played. What is wrong when the device does not open; the generator is then as it was.
    // While lent, Play is refused and Stop means it stays quiet afterwards.
    std::optional<std::string> LendOutput(const std::string& device, OutputRing& ring);
    void GiveBackOutput();
    bool OutputLent() const { return lent_; }
    // While lent: the output's underruns, and whether its device went away.
    uint64_t LentUnderruns() const { return lent_ ? output_->Underruns() : 0; }
    bool LentLost() const { return lent_ && output_->Lost(); }

    // How often a playing output is looked at (tests shorten it).
    void setPollMilliseconds(int ms) { poll_.setInterval(ms); }

  signals:
    // Settings, the playing state or the underrun count changed: mirror them.
    void changed();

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
    bool playAfterLend_ = false;
    uint64_t lastUnderruns_ = 0;
    QTimer poll_;
};
