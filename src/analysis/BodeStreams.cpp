/*
 * Connects the sweep to the program's devices. BodeSoundOutput owns a ring that Begin fills with
 * kLeadFrames of silence before the device starts playing it. Writable then lets the sweep top the
 * queue up only to that lead, and ReportedTiming turns the output's and input's stamps into an
 * offset and a latency in frames. BodeStreamInput reads the capture's continuous 16-bit stream.
 * Its Begin may switch the capture to the chosen input and start it, and End undoes exactly what
 * Begin changed, so the two are meant to be called in pairs.
 */
#include "analysis/BodeStreams.h"

#include <algorithm>
#include <cmath>

bool BodeSoundOutput::Begin(std::string& error) {
    ring_.clear();
    // Silence ahead of the sweep, so that the device's first request finds frames waiting.
    const std::vector<float> silence(2 * kLeadFrames, 0.0f);
    // The sweep's frame 0 will be read from the ring after the silence written next. Example: if
    // 1000 frames have been read so far, frame 0 sits at count 1000 + kLeadFrames.
    ringAtBegin_ = ring_.readCount() + kLeadFrames;
    ring_.write(silence.data(), kLeadFrames);
    // If the device does not open, playing_ stays false, so End does nothing afterwards.
    if (!output_.Play(device, ring_)) {
        error = "The output \"" + (device.empty() ? std::string("default") : device) +
                "\" does not open.";
        return false;
    }
    playing_ = true;
    // Underruns counts only those after this Begin, so earlier dropouts do not trigger a
    // reschedule.
    underrunsAtBegin_ = output_.Underruns();
    return true;
}

void BodeSoundOutput::End() {
    if (!playing_) return;
    output_.Stop();
    playing_ = false;
    ring_.clear();
}

size_t BodeSoundOutput::Writable() {
    const size_t queued = ring_.readable();
    // This keeps the queue at most kLeadFrames deep. Example: with 3000 frames queued, up to
    // kLeadFrames − 3000 may be written, limited by the ring's free room. With kLeadFrames or more
    // queued, nothing may be written.
    return queued >= kLeadFrames ? 0 : std::min(kLeadFrames - queued, ring_.writable());
}

void BodeSoundOutput::Write(const float* interleaved, size_t frames) {
    ring_.write(interleaved, frames);
}

std::optional<BodeOutput::Timing> BodeSoundOutput::ReportedTiming() {
    // Both stamps are needed. Without a report, the sweep times the loop by its probe instead.
    if (!playing_ || !inputStamp) return std::nullopt;
    const auto out = output_.Stamp();
    const auto in = inputStamp();
    if (!out || !in) return std::nullopt;
    const double offset =
        StreamOffsetFrames(*out, *in, BodeSweep::kSampleRate) + static_cast<double>(ringAtBegin_);
    // Both latencies are summed in nanoseconds, then turned into frames. Example: 15,000,000 ns
    // gives 0.015 · kSampleRate frames.
    const double latency =
        static_cast<double>(out->latencyNs + in->latencyNs) * 1e-9 * BodeSweep::kSampleRate;
    return Timing{std::llround(offset), std::llround(latency)};
}

uint64_t BodeSoundOutput::Underruns() {
    return output_.Underruns() - underrunsAtBegin_;
}

BodeStreamInput::BodeStreamInput(Stream stream, Capture capture)
    : stream_(std::move(stream)), capture_(std::move(capture)) {
    // The longest stretch the sweep reads at once: the probe's search.
    scratch_.resize(2 * (BodeSweep::kSearchFrames + BodeSweep::kProbeFrames));
}

InputListing BodeStreamInput::ListInputs() {
    // Listing is offered only when choosing is also possible. An empty listing is what the window
    // gets when the capture cannot switch.
    if (!capture_.list || !capture_.choose) return {};
    return capture_.list();
}

bool BodeStreamInput::Begin(std::string& error) {
    startedCapture_ = false;
    switched_ = false;
    if (!stream_.written || !stream_.read) {
        error = "The continuous input stream is not available.";
        return false;
    }
    // Whether the capture ran is recorded before anything changes, so End can restart it.
    wasRunning_ = capture_.running();
    // Switching needs all five callbacks. Without them, device is ignored and the capture's
    // current input is read.
    const bool canSwitch = capture_.list && capture_.currentKey && capture_.save &&
                           capture_.restore && capture_.choose;
    if (canSwitch && !device.empty()) {
        // Listed once: a listing may have to ask the sound server or scan the cards.
        const InputListing inputs = capture_.list();
        // If the capture is already on the chosen input, nothing is saved or switched.
        if (capture_.currentKey(inputs) != device) {
            const auto at = std::find(inputs.keys.begin(), inputs.keys.end(), device);
            // An input that has gone leaves the capture as it is.
            if (at == inputs.keys.end()) {
                error = "The input is not there now; choose one in the analyzer's window.";
                return false;
            }
            // The choice is saved before stopping and choosing, so End can put back what was
            // there.
            saved_ = capture_.save();
            if (wasRunning_) capture_.stop();
            capture_.choose(inputs, static_cast<size_t>(at - inputs.keys.begin()));
            switched_ = true;
        }
    }
    if (!capture_.running()) {
        capture_.start();
        if (!capture_.running()) {
            // The sweep does not call End when Begin fails, so Begin undoes its own switch before
            // returning false.
            if (switched_) {
                capture_.restore(saved_);
                if (wasRunning_) capture_.start();
                switched_ = false;
            }
            error = "The input does not start.";
            return false;
        }
        // After a switch, End's restore path already stops the capture and restarts it only if it
        // was running. So startedCapture_ marks only a start that did not come with a switch.
        startedCapture_ = !switched_;
    }
    begun_ = true;
    return true;
}

void BodeStreamInput::End() {
    begun_ = false;
    if (switched_) {
        if (capture_.running()) capture_.stop();
        capture_.restore(saved_);
        if (wasRunning_) capture_.start();
    } else if (startedCapture_ && capture_.running()) {
        capture_.stop();
    }
    switched_ = false;
    startedCapture_ = false;
}

uint64_t BodeStreamInput::FramesWritten() {
    return stream_.written();
}

bool BodeStreamInput::Read(uint64_t first, size_t count, float* left, float* right) {
    // A count beyond scratch_ is refused like a stretch the stream no longer holds. Samples are
    // scaled by 1/32768, so -32768 reads as -1.0 and 32767 as just under 1.
    if (2 * count > scratch_.size() || !stream_.read(first, count, scratch_.data())) return false;
    for (size_t i = 0; i < count; ++i) {
        left[i] = scratch_[2 * i] / 32768.0f;
        right[i] = scratch_[2 * i + 1] / 32768.0f;
    }
    return true;
}
