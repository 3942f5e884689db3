#include "generator/GeneratorRunner.h"

#include "core/VectorState.h"

GeneratorRunner::GeneratorRunner()
    : block_(kBlockFrames * OutputRing::kChannels),
      blockFloat_(kBlockFrames * OutputRing::kChannels) {}

GeneratorRunner::~GeneratorRunner() {
    Stop();
}

void GeneratorRunner::Apply(const GeneratorSettings& settings) {
    if (!running_) {
        generator_.Apply(settings);
        return;
    }
    std::lock_guard lock(mutex_);
    pending_ = settings;
    hasPending_.store(true, std::memory_order_release);
}

void GeneratorRunner::Start() {
    Stop();
    TakePending();
    ring_.clear();
    generator_.Restart();
    ring_.setSource(this);
    running_ = true;
}

void GeneratorRunner::Stop() {
    if (!running_) return;
    ring_.setSource(nullptr);
    running_ = false;
    // Settings handed over while it ran and not yet taken are the ones to start with.
    TakePending();
}

void GeneratorRunner::TakePending() {
    if (!hasPending_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(mutex_);
    generator_.Apply(pending_);
    hasPending_.store(false, std::memory_order_relaxed);
}

void GeneratorRunner::Refill(OutputRing& ring, size_t frames) {
    // The sound server's thread comes here with the AVX registers as its library left them;
    // rendering after that without clearing them costs ten times as much.
    ClearUpperVectorState();
    // Never waits: settings the UI thread is handing over right now come with the next request.
    if (hasPending_.load(std::memory_order_acquire) && mutex_.try_lock()) {
        generator_.Apply(pending_);
        hasPending_.store(false, std::memory_order_relaxed);
        mutex_.unlock();
    }
    for (size_t made = 0; made < frames && ring.writable() >= kBlockFrames; made += kBlockFrames) {
        generator_.Render(block_.data(), kBlockFrames);
        for (size_t i = 0; i < block_.size(); ++i) blockFloat_[i] = static_cast<float>(block_[i]);
        ring.write(blockFloat_.data(), kBlockFrames);
    }
}
