/*
 * BorrowedGeneratorOutput plays the analyzer's stream on the generator's own sound output. It
 * takes that output from GeneratorHost for one sweep, with a long buffer, and hands it back with
 * the buffer reset on Stop. BodeBench owns the sound output and wraps it and the capture in the
 * analyzer's stream output and input. It builds the BodeHost over them, and moves the device
 * choices and the analyzer's settings to and from the BodeConf under "bode." keys.
 */
#include "app/instruments/bode/BodeBench.h"

#include "app/instruments/generator/GeneratorHost.h"

std::vector<std::string> BorrowedGeneratorOutput::ListOutputs() {
    return generator_.ListOutputs();
}

bool BorrowedGeneratorOutput::Play(const std::string& device, OutputRing& ring) {
    // Stopping first gives back any output still lent, so a second Play never holds it twice.
    Stop();
    SoundOutput& output = generator_.LendOutput();
    output.SetBufferMilliseconds(kBufferMs);
    if (!output.Play(device, ring)) {
        // A failed start undoes the lend, so the generator gets its output back with its own
        // buffer.
        output.SetBufferMilliseconds(0);
        generator_.GiveBackOutput();
        return false;
    }
    lent_ = &output;
    return true;
}

void BorrowedGeneratorOutput::Stop() {
    if (!lent_) return;
    lent_->Stop();
    lent_->SetBufferMilliseconds(0);
    lent_ = nullptr;
    // GiveBackOutput returns a reason only when the generator could not start again. It is
    // reported only if a complainer was given.
    if (auto wrong = generator_.GiveBackOutput(); wrong && complain_)
        complain_("The generator could not play again after the sweep: " + *wrong);
}

uint64_t BorrowedGeneratorOutput::Underruns() const {
    // With nothing lent, there are no underruns and the output is not lost.
    return lent_ ? lent_->Underruns() : 0;
}

bool BorrowedGeneratorOutput::Lost() const {
    return lent_ && lent_->Lost();
}

BodeBench::BodeBench(std::unique_ptr<SoundOutput> output, BodeStreamInput::Stream stream,
                     BodeStreamInput::Capture capture, const BodeConf& conf)
    : sound_(std::move(output)),
      out_(*sound_),
      in_(std::move(stream), std::move(capture)),
      conf_(conf),
      host_(std::make_unique<BodeHost>(out_, in_)) {
    // The output reads the input stream's stamp through this callback.
    out_.inputStamp = [this] { return in_.Stamp(); };
    ReadConf();
    host_->onSettingsChanged = [this] { WriteConf(); };
    host_->SetBench(this);
}

BodeBench::~BodeBench() {
    host_.reset();  // a running sweep gives the output and input back first
}

void BodeBench::ReadConf() {
    if (const auto d = conf_.get("bode.output")) out_.device = *d;
    if (const auto d = conf_.get("bode.input")) in_.device = *d;
    // The device pair is set before the analyzer reads its settings, so what it reads goes with
    // the devices just loaded.
    host_->analyzer().UseDevices(DevicePair());
    host_->analyzer().ReadConf(conf_);
}

std::string BodeBench::DevicePair() const {
    // A newline joins the two names: output "A" and input key "B" give "A\nB", and the scope's own
    // input gives "A\n".
    return out_.device + "\n" + in_.device;
}

void BodeBench::WriteConf() {
    // The window changes the devices and then writes: the calibration shown follows them.
    host_->analyzer().UseDevices(DevicePair());
    host_->analyzer().WriteConf(conf_);
    conf_.set("bode.output", out_.device);
    conf_.set("bode.input", in_.device);
}
