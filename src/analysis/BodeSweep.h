#pragma once
// The network analyzer's stepped-sine sweep. It plays a schedule it lays out itself (a short
// probe to find the latency, then one phase-continuous sine per frequency, each long enough to
// settle and be measured) into the output, and measures each tone from the continuous input
// stream once it has come back. The schedule is laid out in output frames, so the output runs
// ahead of the measurements and no point waits for the round trip of the one before.
// Everything runs on the UI thread: Advance is called on a timer while the sweep runs.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BodeTypes.h"

// The output as the sweep drives it: the sweep writes interleaved stereo frames, full scale 1,
// and every frame written is played once, in order, unless the output runs dry.
class BodeOutput {
  public:
    virtual ~BodeOutput() = default;
    // Takes the output for the sweep, remembering what played there; false with a message when
    // the device does not open.
    virtual bool Begin(std::string& error) = 0;
    // Gives the output back as it was before Begin.
    virtual void End() = 0;
    // Frames that may be written now: what tops the output up to its lead, never more.
    virtual size_t Writable() = 0;
    virtual void Write(const float* interleaved, size_t frames) = 0;
    // Times the output ran dry since Begin: each shifts what follows by an unknown gap.
    virtual uint64_t Underruns() = 0;
    // The device went away while playing (a sound server that stopped, a card pulled out).
    virtual bool Lost() { return false; }

    // Where the frames written since Begin come back, as the output and input devices report
    // their latencies: frame k of the output arrives as input frame k + offset through a thru,
    // of which latencyFrames is the reported latency (the rest counts where the two streams
    // began). A device reports within a constant error of its own, which a calibration keeps.
    struct Timing {
        int64_t offset = 0;
        int64_t latencyFrames = 0;
    };
    // Nothing where the devices do not report it (the probe then times the sweep).
    virtual std::optional<Timing> ReportedTiming() { return std::nullopt; }
};

// The continuous input stream (never the scope's buffers, which have gaps between them).
class BodeInput {
  public:
    virtual ~BodeInput() = default;
    virtual bool Begin(std::string& error) = 0;
    // Puts the capture back as it was before Begin.
    virtual void End() = 0;
    // Frames of the stream so far; frame numbers count from the stream's start.
    virtual uint64_t FramesWritten() = 0;
    // Copies frames [first, first + count) of each channel, full scale 1; false when some are
    // not (or no longer) held.
    virtual bool Read(uint64_t first, size_t count, float* left, float* right) = 0;
    // The capture stopped while the sweep ran (its device went away or stalled).
    virtual bool Lost() { return false; }
};

// The probe that finds the latency: white noise of peak `amplitude`, the same every time.
void BodeProbe(float* out, size_t frames, double amplitude);

// Finds where a probe begins in a stream that arrives piece by piece: it correlates each lag
// once, as its window comes in. The answer is the earliest lag shortly before the correlation's
// peak that reaches a quarter of it: a circuit that smears the probe (a low-pass peaks a sample
// or more after its onset) still gives the card's own latency. It counts once the normalized
// correlation at the peak passes kMinCorrelation.
class ProbeFinder {
  public:
    static constexpr double kMinCorrelation = 0.15;
    static constexpr double kOnsetFraction = 0.25;
    static constexpr size_t kOnsetLags = 32;

    // The probe stays the caller's and must outlive the search.
    void Reset(const float* probe, size_t probeFrames);
    // Correlates every new lag whose window lies within x[0, have); x keeps its earlier frames.
    void Scan(const float* x, size_t have);
    // The probe's start, once found and at least `settledLags` lags past the peak were seen.
    std::optional<size_t> Found(const float* x, size_t settledLags) const;

  private:
    const float* probe_ = nullptr;
    size_t frames_ = 0;
    double probeEnergy_ = 0.0;
    size_t next_ = 0;
    double windowEnergy_ = 0.0;
    size_t best_ = 0;
    double bestRho_ = 0.0;
    double bestC_ = 0.0;
};

// The same on a whole stretch at once.
std::optional<size_t> FindProbe(const float* x, size_t count, const float* probe,
                                size_t probeFrames);

class BodeSweep {
  public:
    static constexpr double kSampleRate = 44100.0;
    static constexpr size_t kProbeFrames = 2048;
    // Silence before the probe, and after it for the circuit's answer to die away.
    static constexpr size_t kGapFrames = 2048;
    // How long the probe is looked for before the sweep gives up.
    static constexpr size_t kSearchFrames = 88200;
    // A tone settles for this many periods and at least kSettleFrames, then is measured over
    // blocks of this many periods and at least kBlockFrames each.
    static constexpr double kSettlePeriods = 4.0;
    static constexpr size_t kSettleFrames = 882;
    static constexpr double kBlockPeriods = 4.0;
    static constexpr size_t kBlockFrames = 4096;
    static constexpr size_t kFadeFrames = 441;
    // Gaps in the output in a row, with no point measured between them, before the sweep gives
    // up: a busy machine leaves a sound server's short buffer dry now and then, and each gap only
    // costs the point it fell in.
    static constexpr int kMaxReschedules = 5;
    // How far the devices' reported delay may exceed the probe's onset (which a circuit's rise
    // moves by a few frames) before the report is taken as wrong (1 ms).
    static constexpr int64_t kReportSlackFrames = 44;

    BodeSweep(BodeOutput& output, BodeInput& input);

    // Starts a sweep from IDLE, DONE or ABORTED; false with a message when the settings are out
    // of range or a device does not open (the state then stays as it was).
    // A calibration sweep (`calibrating`) is timed by its probe, which comes through a thru.
    bool Start(const BodeSettings& settings, std::string& error, bool calibrating = false);
    // On a timer while running: keeps the output topped up, finds the probe, measures every
    // point whose tone has come back, and ends the sweep when the last one is in.
    void Advance();
    // Stops a running sweep; the points measured so far stay.
    void Abort();
    // Forgets a sweep that is over: IDLE, with no points, message or removed delay.
    void Clear();

    BodeState State() const { return state_; }
    const BodeSettings& Settings() const { return settings_; }
    // The points measured so far, in frequency order.
    const std::vector<BodePoint>& Points() const { return points_; }
    size_t PlannedPoints() const { return frequencies_.size(); }
    // Why the last sweep was aborted (empty after a Cancel).
    const std::string& Message() const { return message_; }
    // Frames from output to input as the probe found them; nothing before it was found.
    std::optional<int64_t> Latency() const {
        return probeFound_ ? std::optional<int64_t>(latency_) : std::nullopt;
    }
    // Output frames the current schedule spans (for the bench and the tests).
    uint64_t ScheduledFrames() const { return timelineEnd_; }

    // GENerator mode divides by this sweep, taken with a thru in place of the circuit, and adds
    // its residual delay (frames the probe found beyond the devices' reported latency) to what
    // the devices report in each run, so the circuit's own delay stays in the phase.
    void SetCalibration(std::vector<BodePoint> calibration,
                        std::optional<int64_t> residual = std::nullopt) {
        calibration_ = std::move(calibration);
        calibrationResidual_ = residual;
    }
    const std::vector<BodePoint>& Calibration() const { return calibration_; }
    std::optional<int64_t> CalibrationResidual() const { return calibrationResidual_; }
    // The last sweep's probe beyond the reported latency: what a calibration on a thru keeps.
    std::optional<int64_t> ProbeResidual() const { return probeResidual_; }

    // The delay the last sweep took out of the phase in GENerator mode, and how it was known.
    enum class DelaySource {
        None,        // REFerence mode: no delay taken out
        Probe,       // the probe (through the circuit, its delay is gone from the phase too)
        Reported,    // the devices' reported latency, not calibrated: the phase is relative
        Calibrated,  // reported plus the calibration's residual: the phase is the circuit's
    };
    struct RemovedDelay {
        DelaySource source = DelaySource::None;
        int64_t frames = 0;
        // How far the devices' report moved while the points were measured (REL and CAL only).
        // A sound server interpolates its latency from clocks, and each frame it is off turns the
        // phase by 360° · f / rate: 8.2° at 1 kHz.
        int64_t spreadFrames = 0;
    };
    RemovedDelay Removed() const { return removed_; }

  private:
    struct Segment {
        double hz = 0.0;
        uint64_t start = 0;  // output frame of its first frame
        size_t settle = 0;
        size_t block = 0;
        double phase0 = 0.0;  // cycles at `start`
    };

    void Finish(BodeState state, std::string message);
    void Schedule();
    void WriteOutput();
    void Render(float* out, uint64_t first, size_t frames) const;
    void SearchProbe();
    bool MeasureNext();
    void WatchReport();

    BodeOutput& output_;
    BodeInput& input_;
    BodeSettings settings_;
    BodeState state_ = BodeState::Idle;
    std::string message_;
    std::vector<double> frequencies_;
    std::vector<BodePoint> points_;
    std::vector<BodePoint> calibration_;
    std::optional<int64_t> calibrationResidual_;
    std::optional<int64_t> probeResidual_;
    RemovedDelay removed_;
    // The reported offset's range since the probe was found, while the report times the sweep.
    int64_t reportLow_ = 0, reportHigh_ = 0;
    uint64_t inputAtBegin_ = 0;
    bool calibrating_ = false;
    double amplitude_ = 0.0;

    // The schedule, in output frames since Begin: a probe, then a segment for each point from
    // points_.size() on.
    std::vector<Segment> segments_;
    uint64_t written_ = 0;
    uint64_t probeStart_ = 0;
    uint64_t timelineEnd_ = 0;
    std::vector<float> probe_;
    std::vector<float> writeBlock_;

    // The input side.
    bool probeFound_ = false;
    int64_t latency_ = 0;  // input frame = output frame + latency_
    uint64_t searchFrom_ = 0;
    size_t searchHave_ = 0;
    ProbeFinder finder_;
    size_t firstScheduled_ = 0;  // the point segments_[0] plays
    std::vector<float> search_;
    uint64_t underrunsAtSchedule_ = 0;
    int reschedules_ = 0;
    std::vector<float> left_, right_, scratch_;
    // The point being measured: blocks in so far, their sum and whether one overloaded.
    size_t blockDone_ = 0;
    std::complex<double> blockSum_ = 0.0;
    bool blockOverload_ = false;
};

// What the delay taken out means for the phase, for the window: "" in REFerence mode.
std::string DescribeRemovedDelay(const BodeSweep::RemovedDelay& removed);
