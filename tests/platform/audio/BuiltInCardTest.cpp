// The built-in card as a real one behaves: the RC test network's right channel is the exact
// bilinear low-pass of the left, and what is played arrives a constant latency later.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "generator/GeneratorRunner.h"
#include "platform/audio/BuiltInCard.h"
#include "platform/audio/OutputList.h"
#include "support/SignalProbe.h"

namespace {

using namespace std::chrono_literals;

// Captures whole buffers from the card's input; each knows the card's frame count at its end.
class Recorder {
  public:
    explicit Recorder(BuiltInInput kind, size_t frames)
        : frames_(frames), buffer_(2 * frames, [this] {
              std::lock_guard lock(mutex_);
              endFrame_ = BuiltInCard::Instance().FramesRun();
              done_ = true;
              cv_.notify_all();
          }) {
        BuiltInCard::Instance().AttachInput(buffer_, kind);
    }
    ~Recorder() {
        buffer_.shutDown();
        BuiltInCard::Instance().DetachInput();
    }

    // The next buffer's values and the card frame just after its last one.
    std::pair<std::vector<double>, uint64_t> Next() {
        {
            std::lock_guard lock(mutex_);
            done_ = false;
        }
        buffer_.queue(2 * frames_);
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(cv_.wait_for(lock, 5s, [this] { return done_; }));
        std::vector<int16_t> raw(2 * frames_);
        buffer_.take(raw.data(), raw.size());
        std::vector<double> v(raw.begin(), raw.end());
        for (double& x : v) x /= 32768.0;
        return {v, endFrame_};
    }

  private:
    size_t frames_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    uint64_t endFrame_ = 0;
    CaptureBuffer buffer_;
};

std::complex<double> ExactRc(double hz) {
    const double k = std::tan(std::numbers::pi * 1000.0 / 44100.0);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / 44100.0);
    return k * (1.0 + z1) / ((1.0 + k) + (k - 1.0) * z1);
}

}  // namespace

TEST(BuiltInCard, BothDevicesAreListedLastAsOutputs) {
    const auto list = BuildOutputList(ServerSinks{"a", {{"a", "Speakers"}, {"b", "HDMI"}}}, {});
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].name, "Default output (Speakers)");
    EXPECT_EQ(list[2].name, "HDMI");
    EXPECT_EQ(list[3].name, "QM-7104 loopback");
    EXPECT_EQ(list[4].name, "QM-7104 RC test network");
    EXPECT_EQ(list[5].name, "QM-7104 test device");
    // A default remembered under another device's description is still the default.
    EXPECT_EQ(FindOutput(list, "Default output (Headphones)"), &list[0]);
    EXPECT_EQ(FindOutput(list, "Headphones"), nullptr);
    const auto alsa = BuildOutputList(std::nullopt, {{"hw:0", 3}});
    ASSERT_EQ(alsa.size(), 4u);
    EXPECT_EQ(alsa[0].kind, OutputKind::PortAudio);
}

TEST(BuiltInCard, RcNetworkIsTheExactBilinearLowPassOnTheRightChannel) {
    const double k = std::tan(std::numbers::pi * 1000.0 / 44100.0);
    EXPECT_DOUBLE_EQ(RcLowPass::K(), k);
    EXPECT_NEAR(std::abs(ExactRc(1000.0)), std::sqrt(0.5), 1e-12);  // the corner, prewarped

    for (double hz : {125.0, 1000.0, 7000.0}) {
        // A machine too busy for the render thread leaves a gap: that run is not a measurement.
        for (int attempt = 0; attempt < 3; ++attempt) {
            GeneratorSettings s;
            s.channel[0].frequency = hz;
            s.channel[0].level = -6.0;
            s.channel[1].on = false;
            GeneratorRunner runner;
            runner.Apply(s);
            runner.Start();
            BuiltInCard::Instance().AttachOutput(runner.ring());
            Recorder recorder(BuiltInInput::RcNetwork, 16384);
            recorder.Next();  // the latency and the start-up fade
            const auto [x, end] = recorder.Next();
            BuiltInCard::Instance().DetachOutput();
            runner.Stop();
            if (BuiltInCard::Instance().Underruns() != 0 && attempt < 2) continue;
            EXPECT_EQ(BuiltInCard::Instance().Underruns(), 0u);

            const probe::Tone l = probe::FitTone(x, 2, 0, 0, 16384, hz, 44100.0);
            const probe::Tone r = probe::FitTone(x, 2, 1, 0, 16384, hz, 44100.0);
            const std::complex<double> h = ExactRc(hz);
            EXPECT_NEAR(probe::Db(l.amplitude), -6.0, 0.01) << hz;
            EXPECT_NEAR(probe::Db(r.amplitude / l.amplitude), probe::Db(std::abs(h)), 0.01) << hz;
            const double phase = std::remainder(r.phase - l.phase, 2 * std::numbers::pi);
            EXPECT_NEAR(phase * 180 / std::numbers::pi, std::arg(h) * 180 / std::numbers::pi, 0.1)
                << hz;
            break;
        }
    }
}

// Plays a counting ramp into the card and reads, for each of `buffers` captured buffers, the card
// frame at its start less the played frame it carries. Null when the feeder fell behind.
std::optional<std::vector<int64_t>> LoopbackLatencies(int buffers) {
    OutputRing ring;
    std::atomic<bool> stop{false};
    uint64_t played = 0;
    auto top = [&] {
        float frame[2];
        while (ring.writable() > 0 && ring.readable() < 6144) {
            const double v = static_cast<double>(played % 32768) / 32768.0 - 0.5;
            frame[0] = static_cast<float>(v);
            frame[1] = static_cast<float>(-v);
            ring.write(frame, 1);
            ++played;
        }
    };
    top();
    std::thread feeder([&] {
        while (!stop) {
            top();
            std::this_thread::sleep_for(2ms);
        }
    });
    BuiltInCard::Instance().AttachOutput(ring);
    std::vector<int64_t> latencies;
    {
        Recorder recorder(BuiltInInput::Loopback, 4096);
        recorder.Next();
        recorder.Next();  // past the latency
        for (int b = 0; b < buffers; ++b) {
            const auto [x, end] = recorder.Next();
            // The ramp's frame number at the buffer's first frame, through the dither's +-1 LSB.
            auto played = [&](size_t i) { return std::lround(x[2 * i] * 32768.0) + 16384; };
            double sum = 0.0;
            int wrong = 0;
            const long first = played(0);
            for (size_t i = 0; i < 4096; ++i) {
                // The right channel too; each side carries its own +-1 LSB of dither.
                if (std::fabs(x[2 * i + 1] + x[2 * i]) > 2.5 / 32768.0) ++wrong;
                long d = played(i) - static_cast<long>(i) - first;
                d = ((d + 16384) % 32768 + 32768) % 32768 - 16384;
                if (std::labs(d) > 2) ++wrong;  // a frame dropped or doubled
                sum += static_cast<double>(d);
            }
            EXPECT_EQ(wrong, 0) << "buffer " << b;
            const long start = first + std::lround(sum / 4096.0);
            latencies.push_back(((static_cast<int64_t>(end) - 4096 - start) % 32768 + 32768) %
                                32768);
        }
    }
    BuiltInCard::Instance().DetachOutput();
    stop = true;
    feeder.join();
    if (BuiltInCard::Instance().Underruns() != 0) return std::nullopt;
    return latencies;
}

TEST(BuiltInCard, LoopbackDeliversBothChannelsAtAConstantLatency) {
    // A machine too busy for the feeder leaves a gap: that run is not a measurement.
    std::optional<std::vector<int64_t>> latencies;
    for (int attempt = 0; attempt < 3 && !latencies; ++attempt) latencies = LoopbackLatencies(6);
    ASSERT_TRUE(latencies.has_value()) << "the feeder fell behind three times";
    for (int64_t l : *latencies) EXPECT_EQ(l, latencies->front());
}
