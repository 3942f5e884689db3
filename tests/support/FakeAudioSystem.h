#pragma once
// An AudioSystem for tests: a sound server's list (or none), PortAudio's list, and devices that
// the test drives by hand. A device can be made to block in its driver when closed, until the
// test releases it.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/AudioSystem.h"

// Holds blocked closes until Release(); released at the latest when it is destroyed.
class CloseGate {
  public:
    ~CloseGate() { Release(); }
    void Wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        cv_.wait(lock, [this] { return released_; });
        --waiting_;
        cv_.notify_all();
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }
    // Waits for the blocked closes to leave, so that none outlives the test.
    void ReleaseAndDrain() {
        Release();
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return waiting_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    int waiting_ = 0;
};

class FakeInputDevice : public InputDevice {
  public:
    FakeInputDevice(CaptureBuffer& buffer, std::shared_ptr<CloseGate> gate)
        : buffer(buffer), gate_(std::move(gate)) {}
    ~FakeInputDevice() override {
        if (gate_) gate_->Wait();
    }
    bool start() override { return started = true; }
    void reset() override {}

    CaptureBuffer& buffer;
    bool started = false;

  private:
    std::shared_ptr<CloseGate> gate_;
};

class FakeAudioSystem : public AudioSystem {
  public:
    ServerAnswer ListServerSources() override { return {server, serverSilent}; }
    PortAudioSources ListPortAudioSources(bool) override {
        ++portAudioListings;
        return portAudio;
    }
    std::unique_ptr<InputDevice> Open(const InputEntry& entry, const WaveFormat&,
                                      CaptureBuffer& buffer) override {
        opened.push_back(entry);
        if (refuseOpen) return nullptr;
        auto device = std::make_unique<FakeInputDevice>(buffer, blockClose);
        lastDevice = device.get();
        return device;
    }

    std::optional<ServerSources> server;
    bool serverSilent = false;  // a server that is there but does not answer
    PortAudioSources portAudio;
    bool refuseOpen = false;
    // Set: the devices opened from now on block when closed until the gate is released.
    std::shared_ptr<CloseGate> blockClose;
    int portAudioListings = 0;
    std::vector<InputEntry> opened;
    FakeInputDevice* lastDevice = nullptr;
};
