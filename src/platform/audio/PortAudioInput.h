#pragma once
// The sound input of the real program: the system's input devices through PortAudio, read with
// blocking reads on a capture thread, and the built-in test signal listed last. Numbering:
// device 0 is the system's default input when there is one, then the other input devices in
// PortAudio's order, then the test signal (device 0 on a machine without any input).
// Called on the UI thread; the done handler runs on the device's capture thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SoundInput.h"
#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/InputDevice.h"

inline constexpr const char* kTestSignalName = "QM-7104 test signal";

class PortAudioInput : public SoundInput {
  public:
    PortAudioInput();
    // Closes an open device (joining its capture thread), then shuts PortAudio down.
    ~PortAudioInput() override;
    PortAudioInput(const PortAudioInput&) = delete;
    PortAudioInput& operator=(const PortAudioInput&) = delete;

    WaveInHandle open(int32_t deviceId, const WaveFormat& format) override;
    void start(WaveInHandle h) override;
    void addBuffer(WaveInHandle h, int32_t bytes) override;
    bool isDone(WaveInHandle h) override;
    size_t takeBuffer(WaveInHandle h, int16_t* dest, size_t values) override;
    void reset(WaveInHandle h) override;
    void close(WaveInHandle h) override;

    int32_t deviceCount() override;
    std::string deviceName(int32_t deviceId) override;
    // Set it before opening a device.
    void setDoneHandler(std::function<void()> handler) override;

  private:
    struct Entry {
        std::string name;
        int paIndex;  // kTestSignalIndex for the built-in signal
    };
    static constexpr int kTestSignalIndex = -1;

    bool valid(WaveInHandle h) const { return h != kNoWaveIn && h == handle_; }
    void ListDevices();
    void StartPortAudio();
    void StopPortAudio();

    bool portAudioUp_ = false;
    bool listed_ = false;
    std::vector<Entry> devices_;
    std::function<void()> onDone_;
    WaveInHandle handle_ = kNoWaveIn;
    WaveInHandle handlesIssued_ = kNoWaveIn;
    // The buffer outlives the device whose thread writes into it.
    std::unique_ptr<CaptureBuffer> buffer_;
    std::unique_ptr<InputDevice> device_;
};
