/*
 * Fakes a wave-in device. Open hands out a fresh handle, and every later call acts only for that
 * handle, so a stale handle or kNoWaveIn is ignored and not logged. addBuffer queues one buffer
 * and records its byte size. Complete fills it with values, marks it done and runs the done
 * handler. takeBuffer then copies the values out once. Reset returns a queued buffer as done with
 * no data, as a device gives back unfilled buffers.
 */
#pragma once
// A SoundInput for tests: a list of named devices, a log of the calls, and a queued buffer that
// the test fills and marks done by hand with Complete().

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/SoundInput.h"

class FakeSoundInput : public SoundInput {
  public:
    WaveInHandle open(int32_t deviceId, const WaveFormat& format) override {
        calls.push_back("open " + std::to_string(deviceId));
        lastFormat = format;
        // The call and format are recorded even when open fails for an out-of-range id or
        // refuseOpen. Handles start at 1 and never repeat, so a handle kept from before a close no
        // longer passes valid().
        if (deviceId < 0 || deviceId >= static_cast<int32_t>(devices.size()) || refuseOpen)
            return kNoWaveIn;
        handle = ++handlesIssued;
        return handle;
    }
    void start(WaveInHandle h) override {
        if (valid(h)) calls.push_back("start");
    }
    void addBuffer(WaveInHandle h, int32_t bytes) override {
        if (!valid(h)) return;
        calls.push_back("add " + std::to_string(bytes));
        queuedBytes.push_back(bytes);
        queued = true;
        done = false;
        // Clearing data here means a buffer that reset returns unfilled yields 0 values. For
        // example, after addBuffer(8192) then reset, takeBuffer returns 0.
        data.clear();
    }
    bool isDone(WaveInHandle h) override { return valid(h) && done; }
    size_t takeBuffer(WaveInHandle h, int16_t* dest, size_t values) override {
        if (!valid(h) || !done) return 0;
        calls.push_back("take " + std::to_string(values));
        size_t n = std::min(values, data.size());
        std::copy(data.begin(), data.begin() + n, dest);
        // Clearing done makes a second take return 0 until the next Complete.
        done = false;
        return n;
    }
    void reset(WaveInHandle h) override {
        if (!valid(h)) return;
        calls.push_back("reset");
        // Only a buffer still queued becomes done; after a Complete, reset leaves done as it was.
        if (queued) done = true;
        queued = false;
    }
    void close(WaveInHandle h) override {
        if (!valid(h)) return;
        calls.push_back("close");
        handle = kNoWaveIn;
        queued = done = false;
    }
    int32_t deviceCount() override { return static_cast<int32_t>(devices.size()); }
    std::string deviceName(int32_t id) override {
        return id >= 0 && id < deviceCount() ? devices[id] : std::string();
    }
    // A device is what its name says, unless keys says otherwise.
    std::string deviceKey(int32_t id) override {
        if (id < 0 || id >= deviceCount()) return {};
        // Ids past the end of keys are keyed by their name.
        return id < static_cast<int32_t>(keys.size()) ? keys[id] : devices[id];
    }
    // Unplugs a device: the ones after it move up a number.
    void Remove(const std::string& name) {
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i] != name) continue;
            // Only the first matching name goes, and an unknown name changes nothing. With devices
            // {"A", "B"}, Remove("A") makes "B" id 0.
            devices.erase(devices.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < keys.size()) keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    void setDoneHandler(std::function<void()> handler) override { onDone = std::move(handler); }

    // The device fills the queued buffer: value i is fill(i). Returns false if none was queued.
    bool Complete(const std::function<int16_t(size_t)>& fill) {
        if (!queued) return false;
        // The buffer holds half as many values as the last queued byte count: addBuffer(4096)
        // gives 2048 values.
        data.resize(static_cast<size_t>(queuedBytes.back() / 2));
        for (size_t i = 0; i < data.size(); ++i) data[i] = fill(i);
        queued = false;
        done = true;
        // The handler runs after done is set, so it can take the buffer at once.
        if (onDone) onDone();
        return true;
    }
    bool Complete(int16_t value) {
        return Complete([value](size_t) { return value; });
    }

    bool IsOpen() const { return handle != kNoWaveIn; }

    std::vector<std::string> devices{"Fake line in"};
    std::vector<std::string> keys;
    bool refuseOpen = false;
    std::vector<std::string> calls;
    std::vector<int32_t> queuedBytes;
    WaveFormat lastFormat;
    std::function<void()> onDone;

  private:
    bool valid(WaveInHandle h) const { return h != kNoWaveIn && h == handle; }

    WaveInHandle handle = kNoWaveIn;
    uint32_t handlesIssued = 0;
    bool queued = false;
    bool done = false;
    std::vector<int16_t> data;
};
