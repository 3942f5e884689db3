#include "platform/audio/SystemSoundInput.h"

#include "platform/audio/BuiltInCard.h"
#include "platform/audio/DeviceCloser.h"
#include "platform/audio/PortAudioInput.h"
#include "platform/audio/PulseInput.h"
#include "platform/audio/TestSignal.h"

namespace {

// One buffer holds at most the sample array's capturable values.
constexpr size_t kBufferCapacity = 32800;
// A server that does not answer this fast is taken as not there (listing) or not opening.
constexpr std::chrono::milliseconds kListWait{1000};
constexpr std::chrono::milliseconds kOpenWait{2000};

class MachineAudio : public AudioSystem {
  public:
    ServerAnswer ListServerSources() override { return ListPulseSources(kListWait); }
    PortAudioSources ListPortAudioSources(bool rescan) override { return portAudio_.List(rescan); }
    std::unique_ptr<InputDevice> Open(const InputEntry& entry, const WaveFormat& format,
                                      CaptureBuffer& buffer) override {
        switch (entry.kind) {
            case InputKind::ServerDefault:
            case InputKind::ServerSource:
                return OpenPulseSource(entry.source, format, buffer, kOpenWait);
            case InputKind::PortAudioDefault:
            case InputKind::PortAudio:
                return portAudio_.Open(entry.portAudioIndex, format, buffer);
            case InputKind::TestSignal:
            case InputKind::Loopback:
            case InputKind::RcNetwork:
            case InputKind::TestDevice:
                break;
        }
        return nullptr;
    }

  private:
    PortAudioLibrary portAudio_;
};

}  // namespace

std::unique_ptr<AudioSystem> MakeSystemAudio() {
    return std::make_unique<MachineAudio>();
}

SystemSoundInput::SystemSoundInput() : SystemSoundInput(MakeSystemAudio()) {}

SystemSoundInput::SystemSoundInput(std::unique_ptr<AudioSystem> system)
    : system_(std::move(system)) {}

SystemSoundInput::~SystemSoundInput() {
    CloseDevice();
}

std::vector<InputEntry> SystemSoundInput::List() {
    ServerAnswer server = system_->ListServerSources();
    PortAudioSources portAudio;
    // A server that is there but does not answer would hang ALSA's devices that lead to it, and
    // they are not what was chosen: only the test signal is listed then.
    if (!server.sources && !server.silent)
        portAudio = system_->ListPortAudioSources(!portAudioOpen_);
    listed_ = BuildInputList(server.sources, portAudio);
    return listed_;
}

int32_t SystemSoundInput::deviceCount() {
    shown_ = List();
    everShown_ = true;
    return static_cast<int32_t>(shown_.size());
}

std::string SystemSoundInput::deviceName(int32_t deviceId) {
    if (listed_.empty()) List();
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(listed_.size())) return {};
    return listed_[static_cast<size_t>(deviceId)].name;
}

std::string SystemSoundInput::deviceKey(int32_t deviceId) {
    if (listed_.empty()) List();
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(listed_.size())) return {};
    return listed_[static_cast<size_t>(deviceId)].key;
}

void SystemSoundInput::setDoneHandler(std::function<void()> handler) {
    onDone_ = std::move(handler);
}

WaveInHandle SystemSoundInput::open(int32_t deviceId, const WaveFormat& format) {
    // One device at a time, like the one buffer.
    if (handle_ != kNoWaveIn) return kNoWaveIn;
    if (format.formatTag != 1 || format.bitsPerSample != 16 || format.channels < 1 ||
        format.channels > 2 || format.blockAlign != 2 * format.channels ||
        format.samplesPerSecond <= 0)
        return kNoWaveIn;
    if (deviceId < 0) deviceId = 0;
    const std::vector<InputEntry> now = List();
    if (deviceId >= static_cast<int32_t>(now.size())) return kNoWaveIn;
    const InputEntry& entry = now[static_cast<size_t>(deviceId)];
    // The number was chosen from the list last shown; if that device has gone, the same number
    // would open another one.
    if (everShown_ && deviceId < static_cast<int32_t>(shown_.size()) &&
        !shown_[static_cast<size_t>(deviceId)].SameDevice(entry))
        return kNoWaveIn;

    auto buffer = std::make_shared<CaptureBuffer>(kBufferCapacity, [this] {
        if (onDone_) onDone_();
    });
    buffer->setContinuousRing(ring_);
    std::shared_ptr<InputDevice> device;
    if (entry.kind == InputKind::TestSignal) {
        if (format.channels != 2) return kNoWaveIn;
        device = std::make_shared<TestSignalDevice>(*buffer, format.samplesPerSecond);
    } else if (entry.kind == InputKind::Loopback || entry.kind == InputKind::RcNetwork ||
               entry.kind == InputKind::TestDevice) {
        // The built-in card runs at 44100 frames per second, 16-bit stereo, as a card would.
        if (format.channels != 2 || format.samplesPerSecond != 44100 || format.bitsPerSample != 16)
            return kNoWaveIn;
        const BuiltInInput kind = entry.kind == InputKind::Loopback    ? BuiltInInput::Loopback
                                  : entry.kind == InputKind::RcNetwork ? BuiltInInput::RcNetwork
                                                                       : BuiltInInput::TestDevice;
        device = std::make_shared<BuiltInInputDevice>(*buffer, kind);
    } else {
        device = system_->Open(entry, format, *buffer);
        if (!device) return kNoWaveIn;
    }
    portAudioOpen_ =
        entry.kind == InputKind::PortAudio || entry.kind == InputKind::PortAudioDefault;
    buffer_ = std::move(buffer);
    device_ = std::move(device);
    handle_ = ++handlesIssued_;
    if (handle_ == kNoWaveIn) handle_ = ++handlesIssued_;
    return handle_;
}

void SystemSoundInput::start(WaveInHandle h) {
    if (valid(h)) device_->start();
}

void SystemSoundInput::addBuffer(WaveInHandle h, int32_t bytes) {
    if (valid(h) && bytes > 0) buffer_->queue(static_cast<size_t>(bytes) / 2);
}

bool SystemSoundInput::isDone(WaveInHandle h) {
    return valid(h) && buffer_->done();
}

size_t SystemSoundInput::takeBuffer(WaveInHandle h, int16_t* dest, size_t values) {
    return valid(h) ? buffer_->take(dest, values) : 0;
}

void SystemSoundInput::reset(WaveInHandle h) {
    if (!valid(h)) return;
    buffer_->returnQueued();
    CloseDevice();
}

void SystemSoundInput::close(WaveInHandle h) {
    if (!valid(h)) return;
    CloseDevice();
    buffer_.reset();
    handle_ = kNoWaveIn;
    portAudioOpen_ = false;
}

void SystemSoundInput::CloseDevice() {
    if (!device_) return;
    // From here on nothing the device delivers reaches the buffer or the done handler.
    buffer_->shutDown();
    std::shared_ptr<InputDevice> device = std::move(device_);
    CloseWithin(
        [device = std::move(device), buffer = buffer_]() mutable {
            device->reset();
            device.reset();  // closes it, while the buffer it may still write into lives
        },
        kCloseWait);
}
