#pragma once
// Sound input as the capture loop needs it: open a device for a PCM format, queue one buffer at a
// time, learn that it is done and take its data, reset and close; and the list of input devices.
// All calls come from the UI thread. A device fills the queued buffer on a thread of its own and
// then calls the done handler (on that thread); the glue installs a handler that posts to the UI.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/InputRing.h"
#include "platform/StreamStamp.h"

// The capture format: 16-bit PCM, 2 channels, 44100 frames per second.
struct WaveFormat {
    int16_t formatTag = 1;  // PCM
    int16_t channels = 2;
    int32_t samplesPerSecond = 44100;
    int32_t avgBytesPerSecond = 176400;
    int16_t blockAlign = 4;
    int16_t bitsPerSample = 16;
    int16_t extraSize = 0;
};

// An open input device; kNoWaveIn while closed. Calls with kNoWaveIn or a closed handle do nothing.
using WaveInHandle = uint32_t;
inline constexpr WaveInHandle kNoWaveIn = 0;

class SoundInput {
  public:
    virtual ~SoundInput() = default;

    // kNoWaveIn when the device does not open (no such number, busy, format refused).
    virtual WaveInHandle open(int32_t deviceId, const WaveFormat& format) = 0;
    // Recording begins; data only goes into a queued buffer.
    virtual void start(WaveInHandle h) = 0;
    // Queues the one buffer: the device fills `bytes` bytes, then sets the done bit and calls
    // the done handler. Queuing again drops the buffer queued before (done or not).
    virtual void addBuffer(WaveInHandle h, int32_t bytes) = 0;
    // The done bit: set once the queued buffer is full or has been returned by reset.
    virtual bool isDone(WaveInHandle h) = 0;
    // Hands a done buffer back: copies up to `values` recorded 16-bit values into dest and
    // returns how many it copied.
    virtual size_t takeBuffer(WaveInHandle h, int16_t* dest, size_t values) = 0;
    // Recording stops; a queued buffer is returned marked done.
    virtual void reset(WaveInHandle h) = 0;
    virtual void close(WaveInHandle h) = 0;

    // Input devices, numbered 0 to count - 1 as open() numbers them. deviceCount() reads the
    // system's list afresh, so call it once per listing; deviceName() reads that listing.
    virtual int32_t deviceCount() = 0;
    // The display name of a device, whole; empty for a number outside the list.
    virtual std::string deviceName(int32_t deviceId) = 0;
    // What a device of that listing is, the same in every listing and every run while it exists
    // (a sound server source's own name, "alsa:<card id>,<device>", "test-signal"); empty for a
    // number outside the list. The chosen input is remembered by it. Unless told otherwise, a
    // device is what its name says.
    virtual std::string deviceKey(int32_t deviceId) { return deviceName(deviceId); }

    // Set by the device's thread when the device went away (its source unplugged or unloaded, the
    // server gone): it delivers nothing more, and the done handler has been called to say so.
    virtual bool lost(WaveInHandle h) { (void)h; return false; }
    // As the open device last reported it: the sound picked up at `atNs` is frame `frame` of the
    // continuous ring, and `latencyNs` is what the device held behind it then. Nothing where the
    // device cannot say.
    virtual std::optional<StreamStamp> stamp(WaveInHandle h) { (void)h; return std::nullopt; }

    // Called on the device's thread each time the queued buffer becomes done.
    virtual void setDoneHandler(std::function<void()> handler) = 0;

    // Every frame a device opened from now on delivers also goes into this ring, queued buffer or
    // not (the analyzers read the continuous input there). The ring must outlive the input.
    virtual void setContinuousRing(InputRing* ring) { (void)ring; }
};
