/*
 * Feeds the capture ring's interleaved stereo frames into two Spectrum accumulators, left and
 * right, one frame of settings().size frames at a time. nextEnd_ marks where the next frame ends;
 * 0 means the newest input. The restart methods set nextEnd_ back, and update() then moves it on
 * by hop() per frame. update() handles at most kMaxFramesPerUpdate frames per call and adds any
 * input it jumps over to skipped_.
 */
#include "analysis/SpectrumStream.h"

#include <algorithm>

SpectrumStream::SpectrumStream(const InputRing& ring, RealFft& fft)
    : ring_(ring), left_(fft), right_(fft) {
    // Two values per frame, left at even and right at odd indices, so each Spectrum reads with a
    // stride of 2.
    scratch_.assign(2 * left_.settings().size, 0);
}

bool SpectrumStream::configure(const SpectrumSettings& settings) {
    // right_ is configured only once left_ accepts, so both channels keep the same settings.
    if (settings.size > ring_.capacity() || !left_.configure(settings)) return false;
    right_.configure(settings);
    scratch_.assign(2 * settings.size, 0);
    reset();
    return true;
}

void SpectrumStream::reset() {
    left_.reset();
    right_.reset();
    nextEnd_ = 0;
    skipped_ = 0;
}

void SpectrumStream::restartFromRecent() {
    reset();
    const uint64_t size = settings().size;
    const uint64_t written = ring_.written();
    if (written < size) return;
    // A quarter of the ring stays clear of the writer, which goes on while the frames are read.
    const uint64_t clear = ring_.capacity() - ring_.capacity() / 4;
    const uint64_t safe = clear > size ? clear - size : 0;
    uint64_t back = std::min<uint64_t>(hop() * (kMaxFramesPerUpdate - 1), written - size);
    // Rounding down to whole hops makes the last replayed frame end exactly at written.
    back = std::min(back, safe) / hop() * hop();
    nextEnd_ = written - back;
}

void SpectrumStream::restartFrom(uint64_t first) {
    reset();
    nextEnd_ = first + settings().size;
}

uint64_t SpectrumStream::nextStart() const {
    const uint64_t size = settings().size;
    const uint64_t end = nextEnd_ != 0 ? nextEnd_ : ring_.written();
    return end > size ? end - size : 0;
}

size_t SpectrumStream::hop() const {
    return std::min(settings().size / 2, kMaxHop);
}

int SpectrumStream::update() {
    const uint64_t size = settings().size;
    const uint64_t step = hop();
    uint64_t written = ring_.written();
    if (written < size) return 0;
    if (nextEnd_ == 0) nextEnd_ = written;
    // At 32 or more hops behind, the stream jumps straight to the newest input.
    if (nextEnd_ + step * kMaxFramesPerUpdate <= written) {
        skipped_ += written - nextEnd_;
        nextEnd_ = written;
    }
    int frames = 0;
    bool overload[2] = {false, false};
    while (nextEnd_ <= written && frames < kMaxFramesPerUpdate) {
        if (!ring_.read(nextEnd_ - size, static_cast<size_t>(size), scratch_.data())) {
            // Overwritten before it was read: go on from the newest input.
            uint64_t newest = ring_.written();
            skipped_ += newest - nextEnd_;
            nextEnd_ = newest;
            written = newest;
            // If even the newest frame cannot be read, the update stops.
            if (!ring_.read(nextEnd_ - size, static_cast<size_t>(size), scratch_.data())) break;
        }
        left_.addFrame(scratch_.data(), 2);
        right_.addFrame(scratch_.data() + 1, 2);
        overload[0] = overload[0] || left_.overload();
        overload[1] = overload[1] || right_.overload();
        nextEnd_ += step;
        ++frames;
    }
    // The overload flags come from the last update that analysed a frame.
    if (frames > 0) {
        overload_[0] = overload[0];
        overload_[1] = overload[1];
    }
    return frames;
}
