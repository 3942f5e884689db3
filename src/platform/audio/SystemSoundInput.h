#pragma once
// The sound input of the real program, numbered as InputList says: the sound server's sources
// when a server runs, else PortAudio's ALSA inputs, and the built-in test signal last. The list is
// built afresh for every listing and at every open, so a device plugged in or a server restarted
// needs no restart of the program. Whatever a driver does, no call waits on it for long: closing
// goes on in the background when it does not finish at once.
// Called on the UI thread; the done handler runs on the device's delivering thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SoundInput.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/InputDevice.h"
#include "platform/audio/InputList.h"

class SystemSoundInput : public SoundInput {
  public:
    // How long Stop waits for a device to close before leaving it to close in the background.
    static constexpr std::chrono::milliseconds kCloseWait{50};

    // The machine's sound server, PortAudio and the test signal.
    SystemSoundInput();
    explicit SystemSoundInput(std::unique_ptr<AudioSystem> system);
    // Closes an open device.
    ~SystemSoundInput() override;
    SystemSoundInput(const SystemSoundInput&) = delete;
    SystemSoundInput& operator=(const SystemSoundInput&) = delete;

    // A negative number opens device 0, the system's default input. A number that meant another
    // device in the list last shown (it has gone since) does not open.
    WaveInHandle open(int32_t deviceId, const WaveFormat& format) override;
    void start(WaveInHandle h) override;
    void addBuffer(WaveInHandle h, int32_t bytes) override;
    bool isDone(WaveInHandle h) override;
    size_t takeBuffer(WaveInHandle h, int16_t* dest, size_t values) override;
    // Returns the queued buffer and stops the device without waiting on its driver.
    void reset(WaveInHandle h) override;
    void close(WaveInHandle h) override;

    // Lists afresh; this listing is the one whose numbers the next open honours.
    int32_t deviceCount() override;
    std::string deviceName(int32_t deviceId) override;
    std::string deviceKey(int32_t deviceId) override;
    // Set it before opening a device.
    void setDoneHandler(std::function<void()> handler) override;
    void setContinuousRing(InputRing* ring) override { ring_ = ring; }
    bool lost(WaveInHandle h) override { return valid(h) && buffer_->lost(); }
    std::optional<StreamStamp> stamp(WaveInHandle h) override {
        return valid(h) ? buffer_->stamp() : std::nullopt;
    }

  private:
    bool valid(WaveInHandle h) const { return h != kNoWaveIn && h == handle_; }
    std::vector<InputEntry> List();
    // Hands the device to a closer that the UI thread waits for only kCloseWait.
    void CloseDevice();

    std::unique_ptr<AudioSystem> system_;
    std::vector<InputEntry> listed_;
    std::vector<InputEntry> shown_;
    bool everShown_ = false;
    bool portAudioOpen_ = false;
    std::function<void()> onDone_;
    InputRing* ring_ = nullptr;
    WaveInHandle handle_ = kNoWaveIn;
    WaveInHandle handlesIssued_ = kNoWaveIn;
    // Shared with a close that may outlive this object: the device writes into the buffer until
    // it is shut down.
    std::shared_ptr<CaptureBuffer> buffer_;
    std::shared_ptr<InputDevice> device_;
};
