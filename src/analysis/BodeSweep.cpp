/*
 * Runs one frequency-response sweep as a timeline of output frames: silence, a noise probe,
 * silence, then one tone segment per frequency. Start checks the settings, begins the input and
 * then the output, and calls Schedule to lay out segments from the next frame to be written.
 * Advance, called repeatedly, keeps the output topped up through Render and finds the probe in the
 * input to learn the loop delay. It then lets MeasureNext fit each tone's blocks into points. An
 * output underrun reschedules the unmeasured points behind a fresh probe. Finish ends both devices
 * and is the only place the state leaves Run.
 */
#include "analysis/BodeSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "analysis/ToneDetector.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr size_t kWriteChunk = 2048;

// The frame count is rounded up: 10.2 frames' worth of seconds gives 11.
size_t Frames(double seconds) {
    return static_cast<size_t>(std::ceil(seconds * BodeSweep::kSampleRate));
}

}  // namespace

// The probe is a 32-bit xorshift sequence from a fixed nonzero seed, so every call yields the same
// noise. Each sample is scaled from [-1, 1] by amplitude.
void BodeProbe(float* out, size_t frames, double amplitude) {
    uint32_t state = 0x9E3779B9u;
    for (size_t i = 0; i < frames; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double u = static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
        out[i] = static_cast<float>(amplitude * u);
    }
}

namespace {

float Dot(const float* a, const float* b, size_t n) {
    // Four sums, so the compiler may keep them in one vector register.
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        s0 += a[j] * b[j];
        s1 += a[j + 1] * b[j + 1];
        s2 += a[j + 2] * b[j + 2];
        s3 += a[j + 3] * b[j + 3];
    }
    // The remaining 0–3 products go into s0. For example, n = 7 takes one step of four, then three
    // single products.
    for (; j < n; ++j) s0 += a[j] * b[j];
    return (s0 + s1) + (s2 + s3);
}

}  // namespace

// The finder keeps the probe pointer, not a copy, so the probe must stay alive while Scan and
// Found use it. Reset must come before Scan.
void ProbeFinder::Reset(const float* probe, size_t probeFrames) {
    probe_ = probe;
    frames_ = probeFrames;
    probeEnergy_ = 0.0;
    for (size_t j = 0; j < probeFrames; ++j) probeEnergy_ += double(probe[j]) * probe[j];
    next_ = 0;
    windowEnergy_ = 0.0;
    best_ = 0;
    bestRho_ = 0.0;
    bestC_ = 0.0;
}

// Scanning is incremental: next_ persists, so each call only evaluates lags that newly fit. For
// example, with frames_ = 4 and have = 10, lags 0 to 6 are scored and next_ ends at 7. x must be
// the same growing buffer on every call, because the window energy slides rather than being
// recomputed.
void ProbeFinder::Scan(const float* x, size_t have) {
    if (frames_ == 0 || !(probeEnergy_ > 0.0)) return;
    for (; next_ + frames_ <= have; ++next_) {
        // The window's energy slides along with the lag.
        if (next_ == 0) {
            windowEnergy_ = 0.0;
            for (size_t j = 0; j < frames_; ++j) windowEnergy_ += double(x[j]) * x[j];
        } else {
            const double out = x[next_ - 1], in = x[next_ + frames_ - 1];
            // Subtracting can round slightly below zero, and that would break the square root
            // below.
            windowEnergy_ = std::max(0.0, windowEnergy_ - out * out + in * in);
        }
        // The absolute value lets a probe with inverted polarity match as well. By Cauchy–Schwarz,
        // rho lies in [0, 1].
        const double c = std::fabs(Dot(x + next_, probe_, frames_));
        const double rho = windowEnergy_ > 0.0 ? c / std::sqrt(probeEnergy_ * windowEnergy_) : 0.0;
        if (rho > bestRho_) {
            bestRho_ = rho;
            best_ = next_;
            bestC_ = c;
        }
    }
}

// Nothing is reported until the best match is strong enough and settledLags further lags have been
// scanned, so a later, stronger peak cannot replace it. The search then looks up to kOnsetLags
// back from the peak for the earliest lag that reaches the threshold.
std::optional<size_t> ProbeFinder::Found(const float* x, size_t settledLags) const {
    if (bestRho_ < kMinCorrelation || next_ < best_ + settledLags) return std::nullopt;
    // A quarter of the peak, or well clear of the correlation's noise where the peak is weak.
    const double noise = 1.0 / (bestRho_ * std::sqrt(static_cast<double>(frames_)));
    const double threshold = std::max(kOnsetFraction, 5.0 * noise) * bestC_;
    const size_t from = best_ > kOnsetLags ? best_ - kOnsetLags : 0;
    for (size_t lag = from; lag < best_; ++lag)
        if (std::fabs(Dot(x + lag, probe_, frames_)) >= threshold) return lag;
    return best_;
}

std::optional<size_t> FindProbe(const float* x, size_t count, const float* probe,
                                size_t probeFrames) {
    ProbeFinder finder;
    finder.Reset(probe, probeFrames);
    finder.Scan(x, count);
    // A one-shot search over a finished buffer, so no lags have to settle.
    return finder.Found(x, 0);
}

BodeSweep::BodeSweep(BodeOutput& output, BodeInput& input) : output_(output), input_(input) {}

bool BodeSweep::Start(const BodeSettings& settings, std::string& error, bool calibrating) {
    // A start while running leaves the running sweep's state, points and message untouched.
    if (state_ == BodeState::Run) {
        error = "A sweep is running.";
        return false;
    }
    // A refused sweep leaves no older points to be taken for its result.
    auto refuse = [this](const std::string& why) {
        points_.clear();
        state_ = BodeState::Aborted;
        message_ = why;
        return false;
    };
    error = CheckBodeSettings(settings);
    if (!error.empty()) return refuse(error);
    // The input begins first. If the output then fails, the input is ended again, so neither
    // device is left open.
    if (!input_.Begin(error)) return refuse(error);
    if (!output_.Begin(error)) {
        input_.End();
        return refuse(error);
    }
    settings_ = settings;
    frequencies_ = BodeFrequencies(settings.startHz, settings.stopHz, settings.pointsPerDecade);
    points_.clear();
    points_.reserve(frequencies_.size());
    // dBFS to linear amplitude: -6 dBFS gives about 0.501.
    amplitude_ = std::pow(10.0, settings.levelDbfs / 20.0);
    probe_.resize(kProbeFrames);
    BodeProbe(probe_.data(), kProbeFrames, amplitude_);
    writeBlock_.resize(2 * kWriteChunk);
    search_.resize(kSearchFrames + kProbeFrames);
    scratch_.resize(kSearchFrames + kProbeFrames);
    // The block buffers are sized here, once per sweep, for the longest block, so MeasureNext
    // never grows them while the sweep runs.
    size_t longest = 0;
    for (double f : frequencies_)
        longest = std::max(longest, Frames(kBlockPeriods / f) + 2 + kBlockFrames);
    left_.resize(longest);
    right_.resize(longest);
    message_.clear();
    reschedules_ = 0;
    written_ = 0;
    // The input's count just before the output starts. SearchProbe subtracts it when the probe
    // alone sets the delay.
    inputAtBegin_ = input_.FramesWritten();
    calibrating_ = calibrating;
    removed_ = {};
    probeResidual_.reset();
    state_ = BodeState::Run;
    Schedule();
    // The first Advance queues output at once instead of waiting for the timer.
    Advance();
    return true;
}

void BodeSweep::Schedule() {
    // From the next frame to be written: silence, the probe, silence, then every point still to
    // measure, each tone continuing the phase of the one before so no step excites the circuit.
    probeFound_ = false;
    // Partial block sums are dropped: after a reschedule, the current point is measured again from
    // its first block.
    blockDone_ = 0;
    blockSum_ = 0.0;
    blockOverload_ = false;
    // Input that arrived before this call cannot hold the new probe, so the search starts here.
    searchFrom_ = input_.FramesWritten();
    searchHave_ = 0;
    finder_.Reset(probe_.data(), kProbeFrames);
    // Segments cover only the points still to measure, so segment i - firstScheduled_ belongs to
    // point i.
    firstScheduled_ = points_.size();
    underrunsAtSchedule_ = output_.Underruns();
    // Frames already queued keep playing the old timeline; the new one starts at the next frame
    // written.
    probeStart_ = written_ + kGapFrames;
    uint64_t at = probeStart_ + kProbeFrames + kGapFrames;
    double phase = 0.0;
    segments_.clear();
    for (size_t i = points_.size(); i < frequencies_.size(); ++i) {
        const double hz = frequencies_[i];
        Segment s;
        s.hz = hz;
        s.start = at;
        // The settle time is at least kSettleFrames, and longer for low tones that need
        // kSettlePeriods periods.
        s.settle = std::max(kSettleFrames, Frames(kSettlePeriods / hz));
        // Whole periods, so the detector takes each block nearly whole.
        const double periods = std::max(kBlockPeriods, std::ceil(kBlockFrames * hz / kSampleRate));
        // Example: if kBlockFrames · hz / kSampleRate is 37.2, the block spans 38 periods, unless
        // kBlockPeriods is larger.
        s.block = Frames(periods / hz) + 1;
        s.phase0 = phase;
        segments_.push_back(s);
        const size_t length = s.settle + s.block * static_cast<size_t>(settings_.averages);
        // The phase is kept in cycles modulo 1. Example: phase0 0.25, 100 Hz and a segment of half
        // a second give 50.25, so the next tone starts at 0.25.
        phase = std::fmod(phase + hz * static_cast<double>(length) / kSampleRate, 1.0);
        at += length;
    }
    timelineEnd_ = at;
}

// Output is a pure function of the frame index, so any range can be rendered again after a
// reschedule. Frames outside the probe and before the first segment are silence. Both channels
// carry the same signal.
void BodeSweep::Render(float* out, uint64_t first, size_t frames) const {
    for (size_t i = 0; i < frames; ++i) {
        const uint64_t k = first + i;
        double v = 0.0;
        if (k >= probeStart_ && k < probeStart_ + kProbeFrames) {
            v = probe_[k - probeStart_];
        } else if (!segments_.empty() && k >= segments_.front().start) {
            // The segment holding k (segments are few; a binary search keeps it cheap anyway).
            auto it = std::upper_bound(segments_.begin(), segments_.end(), k,
                                       [](uint64_t f, const Segment& s) { return f < s.start; });
            const Segment& s = *(it - 1);
            const uint64_t d = k - s.start;
            const double cycles = s.phase0 + s.hz * static_cast<double>(d) / kSampleRate;
            double gain = 1.0;
            // Past timelineEnd_, upper_bound still returns the last segment, so its tone goes on
            // while the gain ramps to zero over kFadeFrames.
            if (k >= timelineEnd_) {
                // The last tone fades out rather than stopping with a click.
                const uint64_t past = k - timelineEnd_;
                gain = past < kFadeFrames ? 1.0 - static_cast<double>(past) / kFadeFrames : 0.0;
            }
            if (gain > 0.0)
                v = gain * amplitude_ * std::cos(kTwoPi * (cycles - std::floor(cycles)));
        }
        out[2 * i] = static_cast<float>(v);
        out[2 * i + 1] = static_cast<float>(v);
    }
}

void BodeSweep::WriteOutput() {
    // Chunks stay within kWriteChunk frames, the stereo capacity of writeBlock_. The loop stops
    // once the output takes no more.
    for (size_t n = output_.Writable(); n > 0; n = output_.Writable()) {
        const size_t chunk = std::min(n, kWriteChunk);
        Render(writeBlock_.data(), written_, chunk);
        output_.Write(writeBlock_.data(), chunk);
        written_ += chunk;
    }
}

void BodeSweep::SearchProbe() {
    const uint64_t have = input_.FramesWritten();
    const size_t want = search_.size();
    // Input is read only as far as it has arrived, and never beyond search_.size() frames after
    // searchFrom_. Each call reads just the new part.
    const size_t upTo =
        static_cast<size_t>(std::min<uint64_t>(have > searchFrom_ ? have - searchFrom_ : 0, want));
    if (upTo > searchHave_) {
        // The left channel goes into search_; the right is read into scratch_ and not used.
        if (!input_.Read(searchFrom_ + searchHave_, upTo - searchHave_,
                         search_.data() + searchHave_, scratch_.data())) {
            Finish(BodeState::Aborted, "The input fell behind while the latency was measured.");
            return;
        }
        searchHave_ = upTo;
    }
    finder_.Scan(search_.data(), searchHave_);
    // Until the window is full, a match must also be kGapFrames/2 lags old. Once it is full, the
    // best match is taken as it stands.
    if (const auto lag = finder_.Found(search_.data(), searchHave_ >= want ? 0 : kGapFrames / 2)) {
        probeFound_ = true;
        // The loop delay in frames: where the probe arrived in the input's count, minus where it
        // was played in the sweep's count.
        const int64_t probed =
            static_cast<int64_t>(searchFrom_ + *lag) - static_cast<int64_t>(probeStart_);
        latency_ = probed;
        const auto timing = output_.ReportedTiming();
        probeResidual_.reset();
        if (timing) probeResidual_ = probed - timing->offset;
        // The spread already seen is kept across a reschedule, because removed_ is rebuilt below.
        const int64_t spread = removed_.spreadFrames;
        if (settings_.mode == BodeMode::Reference) {
            // In Reference mode, both channels pass the same delay, so it cancels in their ratio.
            // Nothing is reported as removed, but latency_ still places the blocks.
            removed_ = {};
        } else if (!timing || calibrating_ || timing->offset > probed + kReportSlackFrames) {
            // A report longer than the delay the probe found cannot be right (no circuit answers
            // before it is driven; a sink's monitor hears it before it plays): the probe times it.
            // The input's count when the output began stands in for where its frame 0 went in.
            removed_ = {DelaySource::Probe, probed - static_cast<int64_t>(inputAtBegin_)};
        } else if (settings_.useCalibration && !calibration_.empty() && calibrationResidual_) {
            // Never the probe through the circuit: that would take the circuit's delay out too.
            latency_ = timing->offset + *calibrationResidual_;
            removed_ = {DelaySource::Calibrated, timing->latencyFrames + *calibrationResidual_};
        } else {
            latency_ = timing->offset;
            removed_ = {DelaySource::Reported, timing->latencyFrames};
        }
        removed_.spreadFrames = spread;
        // The report's range restarts from the offset taken at this probe. WatchReport widens it
        // later.
        if (timing) reportLow_ = reportHigh_ = timing->offset;
        return;
    }
    // A full window with no match ends the sweep.
    if (searchHave_ >= want)
        Finish(BodeState::Aborted,
               "No signal came back at the input: check the connections, the input and the "
               "output.");
}

namespace {

bool AllZero(const float* x, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (x[i] != 0.0f) return false;
    return true;
}

}  // namespace

bool BodeSweep::MeasureNext() {
    // blockDone_ and blockSum_ persist between calls, so a point whose blocks are not all in yet
    // resumes on the next Advance. It returns false while waiting or after aborting, and true only
    // when a point is added.
    const Segment& s = segments_[points_.size() - firstScheduled_];
    const size_t blocks = static_cast<size_t>(settings_.averages);
    // The block's first frame in the input's count: the segment's start, past its settle time,
    // shifted by the measured delay.
    const int64_t first = static_cast<int64_t>(s.start + s.settle) + latency_;
    if (first < 0) return false;
    const double cps = s.hz / kSampleRate;
    // Each block as soon as it is in: a whole point at 1 Hz spans more than the capture holds.
    for (; blockDone_ < blocks; ++blockDone_) {
        const size_t b = blockDone_;
        const uint64_t from = static_cast<uint64_t>(first) + b * s.block;
        if (input_.FramesWritten() < from + s.block) return false;
        if (!input_.Read(from, s.block, left_.data(), right_.data())) {
            Finish(BodeState::Aborted, "The input fell behind the sweep.");
            return false;
        }
        // A real input is never exactly 0 for a whole block: a device gone away reads so.
        const bool silent =
            AllZero(left_.data(), s.block) ||
            (settings_.mode == BodeMode::Reference && AllZero(right_.data(), s.block));
        if (silent) {
            Finish(BodeState::Aborted,
                   "The input went silent: check that the input device is still there and "
                   "connected.");
            return false;
        }
        const ToneFit l = FitTone(left_.data(), s.block, cps);
        blockOverload_ = blockOverload_ || l.overload;
        std::complex<double> h = 0.0;
        if (settings_.mode == BodeMode::Reference) {
            const ToneFit r = FitTone(right_.data(), s.block, cps);
            blockOverload_ = blockOverload_ || r.overload;
            // Reference mode gives right over left: the response between the two inputs. If the
            // left fit has zero amplitude, h stays 0.
            if (l.amplitude > 0.0) h = r.phasor / l.phasor;
        } else {
            // What was played at the block's first frame: amplitude · cos(2π · cycles).
            const double cycles =
                s.phase0 + s.hz * static_cast<double>(s.settle + b * s.block) / kSampleRate;
            const double theta = kTwoPi * (cycles - std::floor(cycles));
            // Dividing by the phasor that was played removes the output's own amplitude and phase,
            // leaving the loop's response.
            h = l.phasor / std::polar(amplitude_, theta);
        }
        blockSum_ += h;
    }
    // The complex responses are averaged, not dB values. For example, two blocks with h = 1 and h
    // = 0.8 give 0.9.
    const std::complex<double> h = blockSum_ / static_cast<double>(blocks);
    BodePoint p;
    p.hz = s.hz;
    p.gainDb = PhasorGainDb(h);
    p.phaseDeg = PhasorPhaseDeg(h);
    p.overload = blockOverload_;
    blockDone_ = 0;
    blockSum_ = 0.0;
    blockOverload_ = false;
    if (settings_.mode == BodeMode::Generator && settings_.useCalibration) {
        // The response measured through a thru is subtracted and the phase re-wrapped. A frequency
        // for which InterpolateResponse returns nothing stays uncorrected.
        if (const auto cal = InterpolateResponse(calibration_, s.hz)) {
            p.gainDb -= cal->gainDb;
            p.phaseDeg = std::remainder(p.phaseDeg - cal->phaseDeg, 360.0);
        }
    }
    points_.push_back(p);
    // kMaxReschedules therefore limits underruns in a row without a new point, not in the whole
    // sweep.
    reschedules_ = 0;
    WatchReport();
    return true;
}

void BodeSweep::WatchReport() {
    // The sweep keeps the offset it took at the probe; a report that moves afterwards says how
    // far that offset can be trusted.
    if (removed_.source != DelaySource::Reported && removed_.source != DelaySource::Calibrated)
        return;
    // The report's lowest and highest offsets are tracked. Their difference, never smaller than
    // the spread carried over, says how far the offset taken at the probe may be off.
    const auto timing = output_.ReportedTiming();
    if (!timing) return;
    reportLow_ = std::min(reportLow_, timing->offset);
    reportHigh_ = std::max(reportHigh_, timing->offset);
    removed_.spreadFrames = std::max(removed_.spreadFrames, reportHigh_ - reportLow_);
}

void BodeSweep::Advance() {
    // Losing either device is checked before anything else, so a gone device never counts as an
    // underrun.
    if (state_ != BodeState::Run) return;
    if (output_.Lost()) {
        Finish(BodeState::Aborted, "The output device went away.");
        return;
    }
    if (input_.Lost()) {
        Finish(BodeState::Aborted, "The input stopped.");
        return;
    }
    // The reschedule comes before the write, so new output already follows the new timeline.
    if (output_.Underruns() != underrunsAtSchedule_) {
        // The output ran dry: everything after the gap is late by an unknown amount. Start the
        // points still to measure afresh, behind a new probe.
        if (++reschedules_ > kMaxReschedules) {
            Finish(BodeState::Aborted, "The output kept running dry.");
            return;
        }
        Schedule();
    }
    WriteOutput();
    if (!probeFound_) {
        SearchProbe();
        if (!probeFound_) return;
    }
    // As many points as the input already holds are measured in one call; the loop stops at the
    // first one still waiting.
    while (state_ == BodeState::Run && points_.size() < frequencies_.size() && MeasureNext()) {
    }
    if (state_ == BodeState::Run && points_.size() == frequencies_.size())
        Finish(BodeState::Done, {});
}

void BodeSweep::Abort() {
    if (state_ == BodeState::Run) Finish(BodeState::Aborted, {});
}

void BodeSweep::Clear() {
    if (state_ == BodeState::Run) return;
    state_ = BodeState::Idle;
    points_.clear();
    message_.clear();
    removed_ = {};
}

void BodeSweep::Finish(BodeState state, std::string message) {
    // The output stops before the input. Every abort and completion passes through here, so both
    // devices are always ended once a started sweep stops.
    output_.End();
    input_.End();
    state_ = state;
    message_ = std::move(message);
}

namespace {

// Example: a spread that is 100 µs long gives 10 / (360 · 0.0001) ≈ 278 Hz in the message.
std::string DescribeSpread(int64_t frames) {
    if (frames <= 0) return {};
    const double seconds = static_cast<double>(frames) / BodeSweep::kSampleRate;
    // The frequency where that much time is 10° of phase.
    char text[240];
    std::snprintf(text, sizeof text,
                  " The devices' report moved by %lld samples (%.1f µs) during the sweep, so the "
                  "phase may be off by more than 10° above %.3g Hz; Reference mode measures phase "
                  "without it.",
                  static_cast<long long>(frames), 1e6 * seconds, 10.0 / (360.0 * seconds));
    return text;
}

}  // namespace

std::string DescribeRemovedDelay(const BodeSweep::RemovedDelay& removed) {
    using Source = BodeSweep::DelaySource;
    if (removed.source == Source::None) return {};
    const int64_t frames = removed.frames;
    char head[96];
    std::snprintf(head, sizeof head, "Delay removed: %lld samples (%.2f ms), ",
                  static_cast<long long>(frames), 1000.0 * static_cast<double>(frames) / 44100.0);
    // A Calibrated source takes the default branch. A None source returned empty above.
    switch (removed.source) {
        case Source::Probe:
            return head + std::string(
                              "found by the probe through the circuit; its own delay is "
                              "gone too, so the phase is relative.");
        case Source::Reported:
            return head +
                   std::string(
                       "as the devices report it; not calibrated, so the phase is relative.") +
                   DescribeSpread(removed.spreadFrames);
        default:
            return head + std::string("as the devices report it, plus the calibration's.") +
                   DescribeSpread(removed.spreadFrames);
    }
}
