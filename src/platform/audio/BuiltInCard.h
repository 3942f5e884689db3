#pragma once
// The built-in sound card behind "QM-7104 loopback" and "QM-7104 RC test network": a clock of its
// own at 44100 frames per second that takes what an output plays from its OutputRing, delays it
// by a fixed latency, as a real card's output and input do, and delivers it into the
// CaptureBuffer of an input, as 16-bit PCM with TPDF dither. The loopback input gets both
// channels unchanged; the RC test network input gets the left channel unchanged on the left and
// through a first-order RC low-pass with its corner at exactly 1 kHz on the right. The test
// device input gets, on the left, either a thru or a circuit of known answer (TestCircuit), as
// its switch says, and the left channel played unchanged on the right as the reference. The card
// stamps both sides at every tick by its own clock, so their latency is exact.
// Attach and detach come from the UI thread; the clock thread reads the ring and writes the
// buffer without a lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/OutputRing.h"
#include "platform/StreamStamp.h"
#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/InputDevice.h"

inline constexpr const char* kLoopbackName = "QM-7104 loopback";
inline constexpr const char* kRcNetworkName = "QM-7104 RC test network";
inline constexpr const char* kTestDeviceName = "QM-7104 test device";

enum class BuiltInInput { Loopback, RcNetwork, TestDevice };

// The test device's circuit: a pure delay of kDelayFrames followed by a second-order Butterworth
// low-pass (the bilinear biquad with its corner at kCornerHz, Q = 1/sqrt(2)), so its phase has a
// delay in it that only a latency known apart from the circuit leaves in place.
class TestCircuit {
  public:
    static constexpr int kDelayFrames = 37;
    static constexpr double kCornerHz = 8000.0;
    TestCircuit();
    double Step(double x);

  private:
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
    double delay_[kDelayFrames] = {};
    int at_ = 0;
};

// The RC low-pass of the test network: the bilinear transform of 1 / (1 + s / w) with its corner
// prewarped to 1000 Hz at 44100 Hz, H(z) = k (1 + z^-1) / ((1 + k) + (k - 1) z^-1).
class RcLowPass {
  public:
    static double K();
    double Step(double x) {
        const double y = (k_ * (x + x1_) - (k_ - 1.0) * y1_) / (1.0 + k_);
        x1_ = x;
        y1_ = y;
        return y;
    }

  private:
    double k_ = K();
    double x1_ = 0.0, y1_ = 0.0;
};

// *TST?'s check of the built-in card: the RC network's gain at 100 Hz, 1 kHz and 10 kHz against
// 1 / sqrt(1 + (tan(pi f / fs) / tan(pi fc / fs))^2), within 0.01 dB, from a tone run through it.
// What failed, or nullopt. Pure computation: no device is opened.
std::optional<std::string> BuiltInSelfTest();

class BuiltInCard {
  public:
    // Frames from what is played to what is captured.
    static constexpr int kLatencyFrames = 4096;
    // Frames per tick of the card's clock.
    static constexpr int kPeriodFrames = 256;

    // The one card of the process.
    static BuiltInCard& Instance();

    BuiltInCard();
    ~BuiltInCard();

    // The output side: the card reads the ring from now on until DetachOutput.
    void AttachOutput(OutputRing& ring);
    // When it returns the card no longer reads the ring.
    void DetachOutput();
    uint64_t Underruns() const { return underruns_.load(); }

    // The input side: the card writes into the buffer until DetachInput.
    void AttachInput(CaptureBuffer& buffer, BuiltInInput kind);
    void DetachInput();

    // Frames the clock has run since it started (tests).
    uint64_t FramesRun() const { return frames_.load(); }

    // The output side's stamp while a ring is attached (see SoundOutput::Stamp).
    std::optional<StreamStamp> OutputStamp() const { return outputStamp_.Read(); }

    // The test device's switch: its circuit in place of its thru. Any thread.
    void SetTestCircuit(bool circuit) { testCircuit_.store(circuit); }
    bool TestCircuitOn() const { return testCircuit_.load(); }

  private:
    void Run();
    void StartClock();
    void StopClockIfIdle();
    void Tick(int64_t atNs);

    std::mutex attachMutex_;  // UI thread only: attach and detach
    std::atomic<OutputRing*> ring_{nullptr};
    std::atomic<CaptureBuffer*> buffer_{nullptr};
    std::atomic<int> kind_{0};
    std::atomic<bool> ringInUse_{false};
    std::atomic<bool> bufferInUse_{false};
    std::atomic<uint64_t> underruns_{0};
    std::atomic<uint64_t> frames_{0};
    std::atomic<bool> testCircuit_{false};
    StreamStampSlot outputStamp_;

    std::thread clock_;
    std::mutex clockMutex_;
    std::condition_variable clockWake_;
    bool stopClock_ = false;

    // Clock thread only.
    struct State;
    std::unique_ptr<State> state_;
};

// An input device on the built-in card, for the input list.
class BuiltInInputDevice : public InputDevice {
  public:
    BuiltInInputDevice(CaptureBuffer& buffer, BuiltInInput kind) : buffer_(buffer), kind_(kind) {}
    ~BuiltInInputDevice() override { reset(); }
    bool start() override;
    void reset() override;

  private:
    CaptureBuffer& buffer_;
    BuiltInInput kind_;
    bool attached_ = false;
};
