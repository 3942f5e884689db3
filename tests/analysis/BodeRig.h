#pragma once
// A sound card for the network analyzer's sweep: what the sweep writes is played at a steady
// clock, delayed by a fixed latency, passed through a circuit per input channel, and kept as the
// continuous input stream. Time moves only when the test ticks the clock.

#include <cmath>
#include <complex>
#include <cstdint>
#include <deque>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BodeSweep.h"

// The test network's first-order low-pass: H(z) = k (1 + z^-1) / ((1 + k) + (k - 1) z^-1),
// corner 1 kHz at 44100 Hz.
struct RcLowPassModel {
    static double K() { return std::tan(std::numbers::pi * 1000.0 / 44100.0); }
    static std::complex<double> Response(double hz) {
        const double k = K();
        const std::complex<double> zi = std::polar(1.0, -2.0 * std::numbers::pi * hz / 44100.0);
        return k * (1.0 + zi) / ((1.0 + k) + (k - 1.0) * zi);
    }
    double x1 = 0, y1 = 0;
    double operator()(double x) {
        const double k = K();
        const double y = (k * (x + x1) - (k - 1.0) * y1) / (1.0 + k);
        x1 = x;
        y1 = y;
        return y;
    }
};

class BodeRig {
  public:
    using Circuit = std::function<double(double)>;

    size_t lead = 8192;            // frames the output keeps ahead of the card
    size_t latency = 4096;         // frames from the card's output to its input
    uint64_t inputBefore = 12345;  // frames the input had captured before the sweep began
    Circuit left = [](double x) { return x; };
    Circuit right = [](double x) { return x; };
    bool connected = true;
    // Frames the input stream holds back from its newest, as a capture ring does (0: all).
    size_t keep = 0;
    // The latency the devices report (nothing: they report none); a real pair reports within a
    // constant error of the truth.
    std::optional<int64_t> reportedLatency;
    std::string outputError, inputError;  // Begin fails with these when set

    int outputBegins = 0, outputEnds = 0, inputBegins = 0, inputEnds = 0;
    uint64_t clockFrames = 0;

    // Plays `frames` frames: what was written, or silence (and an underrun) when it ran dry.
    void Tick(size_t frames) {
        for (size_t i = 0; i < frames; ++i) {
            float l = 0, r = 0;
            if (!queue_.empty()) {
                l = queue_.front().first;
                r = queue_.front().second;
                queue_.pop_front();
            } else if (outputOpen_) {
                dry_ = true;
                ++dryFrames_;
            }
            line_.push_back({l, r});
            float il = 0, ir = 0;
            if (line_.size() > latency) {
                il = line_.front().first;
                ir = line_.front().second;
                line_.pop_front();
            }
            if (!connected) il = ir = 0;
            stream_.push_back({static_cast<float>(left(il)), static_cast<float>(right(ir))});
        }
        if (dry_) ++underruns_;
        dry_ = false;
        clockFrames += frames;
    }
    // The output runs dry for `frames` frames, as when the machine stalls: it plays silence
    // there and what was queued comes after it.
    void Gap(size_t frames) {
        std::deque<std::pair<float, float>> held;
        held.swap(queue_);
        Tick(frames);
        queue_.swap(held);
    }

    // Runs the sweep until it stops, ticking the clock 10 ms at a time; returns the frames run.
    uint64_t Run(BodeSweep& sweep, uint64_t limit = 60 * 44100) {
        const uint64_t from = clockFrames;
        while (sweep.State() == BodeState::Run && clockFrames - from < limit) {
            Tick(441);
            sweep.Advance();
        }
        return clockFrames - from;
    }

    // The two sides the sweep drives.
    struct Out : BodeOutput {
        BodeRig& rig;
        explicit Out(BodeRig& r) : rig(r) {}
        bool Begin(std::string& error) override {
            ++rig.outputBegins;
            if (!rig.outputError.empty()) {
                error = rig.outputError;
                return false;
            }
            rig.outputOpen_ = true;
            rig.underruns_ = 0;
            // A stream opened afresh plays from the first frame written to it.
            rig.queue_.clear();
            rig.dryFrames_ = 0;
            rig.streamAtBegin_ = rig.stream_.size();
            return true;
        }
        void End() override {
            ++rig.outputEnds;
            rig.outputOpen_ = false;
        }
        size_t Writable() override {
            return rig.queue_.size() >= rig.lead ? 0 : rig.lead - rig.queue_.size();
        }
        void Write(const float* f, size_t frames) override {
            for (size_t i = 0; i < frames; ++i) rig.queue_.push_back({f[2 * i], f[2 * i + 1]});
        }
        uint64_t Underruns() override { return rig.underruns_; }
        std::optional<Timing> ReportedTiming() override {
            if (!rig.reportedLatency) return std::nullopt;
            // Frame k plays at the k-th tick since Begin plus the dry ones, and comes back
            // `latency` ticks later; the devices know it as their reported latency.
            return Timing{
                static_cast<int64_t>(rig.inputBefore + rig.streamAtBegin_ + rig.dryFrames_) +
                    *rig.reportedLatency,
                *rig.reportedLatency};
        }
    };
    struct In : BodeInput {
        BodeRig& rig;
        explicit In(BodeRig& r) : rig(r) {}
        bool Begin(std::string& error) override {
            ++rig.inputBegins;
            if (!rig.inputError.empty()) {
                error = rig.inputError;
                return false;
            }
            return true;
        }
        void End() override { ++rig.inputEnds; }
        uint64_t FramesWritten() override { return rig.inputBefore + rig.stream_.size(); }
        bool Read(uint64_t first, size_t count, float* l, float* r) override {
            if (first < rig.inputBefore || first + count > FramesWritten()) return false;
            if (rig.keep && first + rig.keep < FramesWritten()) return false;
            for (size_t i = 0; i < count; ++i) {
                const auto& f = rig.stream_[first - rig.inputBefore + i];
                l[i] = f.first;
                r[i] = f.second;
            }
            return true;
        }
    };
    Out out{*this};
    In in{*this};

  private:
    std::deque<std::pair<float, float>> queue_;
    std::deque<std::pair<float, float>> line_;
    std::vector<std::pair<float, float>> stream_;
    bool outputOpen_ = false;
    bool dry_ = false;
    uint64_t dryFrames_ = 0;
    size_t streamAtBegin_ = 0;
    uint64_t underruns_ = 0;
};
