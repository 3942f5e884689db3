#include "generator/GeneratorRunner.h"

#include <chrono>

GeneratorRunner::GeneratorRunner()
    : block_(kBlockFrames * OutputRing::kChannels),
      blockFloat_(kBlockFrames * OutputRing::kChannels) {}

GeneratorRunner::~GeneratorRunner() {
    Stop();
}

void GeneratorRunner::Apply(const GeneratorSettings& settings) {
    {
        std::lock_guard lock(mutex_);
        pending_ = settings;
        hasPending_ = true;
    }
    if (!Running()) {
        generator_.Apply(settings);
        hasPending_ = false;
    }
}

void GeneratorRunner::Start() {
    Stop();
    ring_.clear();
    {
        std::lock_guard lock(mutex_);
        if (hasPending_) generator_.Apply(pending_);
        hasPending_ = false;
        stop_ = false;
    }
    generator_.Restart();
    TopUp();
    thread_ = std::thread([this] { Run(); });
}

void GeneratorRunner::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void GeneratorRunner::TopUp() {
    while (ring_.readable() < kLeadFrames) {
        generator_.Render(block_.data(), kBlockFrames);
        for (size_t i = 0; i < block_.size(); ++i) blockFloat_[i] = static_cast<float>(block_[i]);
        ring_.write(blockFloat_.data(), kBlockFrames);
    }
}

void GeneratorRunner::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (hasPending_) {
            generator_.Apply(pending_);
            hasPending_ = false;
        }
        lock.unlock();
        TopUp();
        lock.lock();
        // A block's worth of time at most between looks: the lead never runs low.
        wake_.wait_for(lock, std::chrono::milliseconds(4), [this] { return stop_ || hasPending_; });
    }
}
