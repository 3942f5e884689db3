/*
 * Runs the built-in card's clock thread and its signal path. Run wakes every kPeriodFrames frames
 * by steady_clock, and each Tick pulls one period from the attached OutputRing and sends it
 * through a kLatencyFrames delay line, the RC network and the test circuit. It then dithers the
 * result to 16 bits and writes it into the attached CaptureBuffer. Attach and detach are
 * serialised by attachMutex_: the first attach starts the clock, and once both sides are detached
 * the clock stops and State is reset. A detach clears its atomic pointer and then waits on the
 * matching in-use flag, so when it returns the clock thread holds no reference.
 */
#include "platform/audio/BuiltInCard.h"

#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/Dither.h"

namespace {
constexpr double kRate = 44100.0;
// 4096 + 256 = 4352 frames, in which Tick reads 256 slots ahead of where it writes, that is, 4096
// frames behind.
constexpr size_t kDelayFrames = BuiltInCard::kLatencyFrames + BuiltInCard::kPeriodFrames;

// Waits while the clock thread may still be using what was just detached: one tick at most,
// microseconds.
void WaitWhile(const std::atomic<bool>& inUse) {
    while (inUse.load()) std::this_thread::yield();
}
}  // namespace

// The prewarped corner tan(pi fc / fs), which is about 0.0714 for 1000 Hz at 44100 Hz.
double RcLowPass::K() {
    return std::tan(std::numbers::pi * 1000.0 / kRate);
}

std::optional<std::string> BuiltInSelfTest() {
    for (const double hz : {100.0, 1000.0, 10000.0}) {
        RcLowPass rc;
        // A second to settle, then half a second (whole periods of every tone) measured.
        double in = 0.0, out = 0.0;
        // Of the 66150 samples, measurement starts at 44100, and the 22050 measured samples hold
        // 50, 500 and 5000 periods of the three tones.
        for (int i = 0; i < 3 * kRate / 2; ++i) {
            const double x = std::sin(2.0 * std::numbers::pi * hz * i / kRate);
            const double y = rc.Step(x);
            if (i >= kRate) in += x * x, out += y * y;
        }
        // At 1000 Hz the ratio is 1, so the expected gain is -10 log10(2), about -3.01 dB.
        const double ratio = std::tan(std::numbers::pi * hz / kRate) / RcLowPass::K();
        const double expected = -10.0 * std::log10(1.0 + ratio * ratio);
        const double measured = 10.0 * std::log10(out / in);
        // The negated comparison makes a NaN measurement fail as well.
        if (!(std::fabs(measured - expected) < 0.01))
            return "the RC test network gives " + std::to_string(measured) + " dB at " +
                   std::to_string(static_cast<int>(hz)) + " Hz, not " + std::to_string(expected);
    }
    return std::nullopt;
}

TestCircuit::TestCircuit() {
    // The bilinear low-pass biquad's coefficients, each divided by a0 so Step needs no division;
    // alpha = sin(w0) / (2Q) with Q = sqrt(2)/2.
    const double w0 = 2.0 * std::numbers::pi * kCornerHz / kRate;
    const double alpha = std::sin(w0) / (2.0 * std::numbers::sqrt2 / 2.0);
    const double a0 = 1.0 + alpha;
    const double c = std::cos(w0);
    b0_ = (1.0 - c) / 2.0 / a0;
    b1_ = (1.0 - c) / a0;
    b2_ = b0_;
    a1_ = -2.0 * c / a0;
    a2_ = (1.0 - alpha) / a0;
}

double TestCircuit::Step(double x) {
    // The sample leaving the 37-slot ring is read before the new one overwrites it, so the filter
    // sees its input exactly 37 frames late, and the first 37 steps feed it zeros.
    const double in = delay_[at_];
    delay_[at_] = x;
    at_ = (at_ + 1) % kDelayFrames;
    const double y = b0_ * in + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = in;
    y2_ = y1_;
    y1_ = y;
    return y;
}

struct BuiltInCard::State {
    std::vector<double> delay = std::vector<double>(kDelayFrames * 2, 0.0);
    size_t delayPos = 0;
    std::array<float, kPeriodFrames * 2> played{};
    std::array<int16_t, kPeriodFrames * 2> captured{};
    RcLowPass rc;
    TestCircuit circuit;
    Tpdf16 dither{0xCA2D5EEDull};
};

// A function-local static, built on first use; its destructor at exit stops the clock thread.
BuiltInCard& BuiltInCard::Instance() {
    static BuiltInCard card;
    return card;
}

BuiltInCard::BuiltInCard() : state_(std::make_unique<State>()) {}

BuiltInCard::~BuiltInCard() {
    {
        // Setting stopClock_ under clockMutex_ means the clock thread cannot miss the notification
        // between checking its predicate and starting to wait.
        std::lock_guard lock(clockMutex_);
        stopClock_ = true;
    }
    clockWake_.notify_all();
    if (clock_.joinable()) clock_.join();
}

void BuiltInCard::AttachOutput(OutputRing& ring) {
    std::lock_guard lock(attachMutex_);
    // Underruns are counted afresh for each attached output.
    underruns_ = 0;
    ring_.store(&ring);
    StartClock();
}

void BuiltInCard::DetachOutput() {
    std::lock_guard lock(attachMutex_);
    ring_.store(nullptr);
    // Tick raises ringInUse_ before it loads ring_, so once the flag is seen down after the null
    // store, no tick still holds the old ring.
    WaitWhile(ringInUse_);
    outputStamp_.Clear();
    StopClockIfIdle();
}

void BuiltInCard::AttachInput(CaptureBuffer& buffer, BuiltInInput kind) {
    std::lock_guard lock(attachMutex_);
    kind_.store(static_cast<int>(kind));
    buffer_.store(&buffer);
    StartClock();
}

void BuiltInCard::DetachInput() {
    std::lock_guard lock(attachMutex_);
    buffer_.store(nullptr);
    WaitWhile(bufferInUse_);
    StopClockIfIdle();
}

void BuiltInCard::StartClock() {
    // A joinable thread means the clock is running, and attaching the other side reuses it.
    if (clock_.joinable()) return;
    stopClock_ = false;
    clock_ = std::thread([this] { Run(); });
}

void BuiltInCard::StopClockIfIdle() {
    if (ring_.load() || buffer_.load() || !clock_.joinable()) return;
    {
        std::lock_guard lock(clockMutex_);
        stopClock_ = true;
    }
    clockWake_.notify_all();
    clock_.join();
    // A card that starts again starts silent, as after power-up.
    *state_ = State();
}

void BuiltInCard::Run() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    uint64_t ticks = 0;
    std::unique_lock lock(clockMutex_);
    while (!stopClock_) {
        ++ticks;
        // Due times count from start rather than from the last wake, so late wakes do not add up:
        // tick n is due n × 256 / 44100 s after start, about 5.8 ms apart.
        const auto due =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                        static_cast<double>(ticks * kPeriodFrames) / kRate));
        // True means a stop was asked; the predicate also absorbs spurious wakes.
        if (clockWake_.wait_until(lock, due, [this] { return stopClock_; })) break;
        // Released during Tick so that a stop request never waits for a period's work.
        lock.unlock();
        Tick(std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count());
        lock.lock();
    }
}

void BuiltInCard::Tick(int64_t atNs) {
    State& st = *state_;
    // What the output plays in this period; silence where it has nothing. By the card's clock,
    // the period's first frame comes out at the input kLatencyFrames later.
    constexpr int64_t kLatencyNs =
        static_cast<int64_t>(kLatencyFrames * 1'000'000'000.0 / kRate + 0.5);
    ringInUse_.store(true);
    size_t got = 0;
    if (OutputRing* ring = ring_.load()) {
        // Published before the read: the ring's next frame, readCount(), reaches the input 4096
        // frames (about 92.88 ms) after this tick.
        outputStamp_.Publish({ring->readCount(), atNs + kLatencyNs, kLatencyNs});
        got = ring->read(st.played.data(), kPeriodFrames);
        if (got < kPeriodFrames) underruns_.fetch_add(1);
    }
    ringInUse_.store(false);
    // Frames the ring did not supply, two values each, become silence.
    for (size_t i = got * 2; i < st.played.size(); ++i) st.played[i] = 0.0f;

    const int kind = kind_.load();
    const bool rc = kind == static_cast<int>(BuiltInInput::RcNetwork);
    const bool testDevice = kind == static_cast<int>(BuiltInInput::TestDevice);
    const bool circuit = testCircuit_.load();
    for (size_t i = 0; i < kPeriodFrames; ++i) {
        double* slot = &st.delay[st.delayPos * 2];
        // What was played kLatencyFrames ago comes out now.
        const size_t readPos = (st.delayPos + kDelayFrames - kLatencyFrames) % kDelayFrames;
        const double left = st.delay[readPos * 2];
        const double right = st.delay[readPos * 2 + 1];
        slot[0] = st.played[2 * i];
        slot[1] = st.played[2 * i + 1];
        st.delayPos = (st.delayPos + 1) % kDelayFrames;
        // The network always runs, so its state is settled whichever input listens.
        const double filtered = st.rc.Step(left);
        const double throughCircuit = st.circuit.Step(left);
        if (testDevice) {
            st.captured[2 * i] = st.dither.Convert(circuit ? throughCircuit : left);
            st.captured[2 * i + 1] = st.dither.Convert(left);
        } else {
            st.captured[2 * i] = st.dither.Convert(left);
            st.captured[2 * i + 1] = st.dither.Convert(rc ? filtered : right);
        }
    }
    frames_.fetch_add(kPeriodFrames);

    bufferInUse_.store(true);
    if (CaptureBuffer* buffer = buffer_.load()) {
        // This period's first frame is what the card's input picked up at the tick.
        buffer->publishStamp(atNs, 0);
        buffer->write(st.captured.data(), st.captured.size());
    }
    bufferInUse_.store(false);
}

bool BuiltInInputDevice::start() {
    // Attaches only once until a reset, and start always reports success.
    if (!attached_) BuiltInCard::Instance().AttachInput(buffer_, kind_);
    attached_ = true;
    return true;
}

void BuiltInInputDevice::reset() {
    // A reset before start, or a second reset, does nothing, which the destructor relies on.
    if (!attached_) return;
    attached_ = false;
    BuiltInCard::Instance().DetachInput();
}
