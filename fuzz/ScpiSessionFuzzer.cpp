// Remote clients' bytes through the SCPI session: framing, parsing and every command of the tree
// against an instrument made of a ScopeState. The first byte cuts the input into two reads, so
// messages split across reads are covered too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScopeState.h"
#include "remote/RemoteHost.h"
#include "remote/ScpiSession.h"

namespace {

// Answers the session's host calls with fixed values. SelfTest fails on every other call, Single
// sets pending until the fuzzer clears it, and Run queues one message that TakeMessage hands out
// once before returning empty text.
class FuzzHost : public RemoteHost {
  public:
    std::string Version() override { return "0"; }
    std::optional<std::string> SelfTest() override {
        selfTestFails = !selfTestFails;
        return selfTestFails ? std::optional<std::string>("failed") : std::nullopt;
    }
    void Reset() override {}
    bool OperationsPending() override { return pending; }
    void Run() override { messages = 1; }
    void Stop() override {}
    void Single() override { pending = true; }
    bool Running() override { return false; }
    // The second name holds a double quote character.
    std::vector<std::string> InputNames() override { return {"a", "b\"c"}; }
    int CurrentInput() override { return state->deviceId; }
    void SelectInput(int number) override { state->deviceId = number; }
    const ScopeState& State() override { return *state; }
    void SetVoltsCalibration(const VoltsCalibration& c) override { state->volts = c; }
    std::optional<std::string> ScreenPng() override { return std::string("png"); }
    std::vector<std::string> WindowNames() override { return {"MEASurement", "LOGGer"}; }
    bool SetWindowOpen(std::string_view, bool) override { return true; }
    std::string TakeMessage() override {
        if (messages == 0) return "";
        --messages;
        return "message";
    }

    std::unique_ptr<ScopeState> state = MakeScopeState();
    bool pending = false;
    bool selfTestFails = false;
    int messages = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once and never freed, so the selected input, calibration, self-test toggle and queued
    // messages carry over between inputs. The 64-byte buffer holds a stair trace of 0 to 7000
    // repeating every 8 samples.
    static FuzzHost* host = [] {
        auto* h = new FuzzHost;
        h->state->bufferBytes = 64;
        for (int i = 0; i < 64; ++i) h->state->leftTrace[i] = (i % 8) * 1000;
        return h;
    }();
    // Cleared so a Single from an earlier input does not leave operations pending for this one.
    host->pending = false;
    if (size == 0) return 0;
    // cut lies in 0 to size - 1 and bytes holds size - 1 bytes, so substr never starts past the
    // end. Size 10 with a first byte of 23 gives cut 3: reads of 3 and 6 bytes.
    const size_t cut = data[0] % size;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    ScpiSession session(*host);
    session.Receive(bytes.substr(0, cut));
    session.Run(1 << 20);
    session.Receive(bytes.substr(cut));
    session.Run(1 << 20);
    // Clearing pending and running again lets the session see no operations pending after a
    // Single.
    host->pending = false;
    session.Run(1 << 20);
    // An unfinished block is dropped and the session run once more.
    if (session.InBlock()) session.DropUnfinished();
    session.Run(1 << 20);
    (void)session.TakeOutput();
    while (session.ErrorCount() > 0) (void)session.NextError();
    return 0;
}
