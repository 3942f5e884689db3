#pragma once
// The built-in test signal, an input device for machines without a sound card and for checking
// the scope: left a 1 kHz sine at a tenth of full scale, right a 250 Hz square at a twentieth,
// each with a little noise, so both fit the screen at the first start's gain. A buffer is done
// when its recording time has passed, as from a real device.

#include <cstddef>
#include <cstdint>
#include <thread>

#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/InputDevice.h"

// The signal itself: interleaved stereo frames, continuing where the last call ended.
class TestSignal {
  public:
    explicit TestSignal(int32_t framesPerSecond = 44100) : rate_(framesPerSecond) {}
    void Generate(int16_t* dest, size_t frames);

  private:
    int16_t Noise();

    int32_t rate_;
    uint64_t frame_ = 0;
    uint32_t noiseState_ = 0x2545F491u;  // fixed seed: the same signal every run
};

class TestSignalDevice : public InputDevice {
  public:
    TestSignalDevice(CaptureBuffer& buffer, int32_t framesPerSecond);
    ~TestSignalDevice() override;
    bool start() override;
    void reset() override;

  private:
    void Run();

    CaptureBuffer& buffer_;
    int32_t rate_;
    std::thread thread_;
};
