// The numbering of the inputs, opening by number, and closing that never waits on a driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/audio/InputList.h"
#include "platform/audio/SystemSoundInput.h"
#include "support/FakeAudioSystem.h"

namespace {

using ::testing::ElementsAre;
using Clock = std::chrono::steady_clock;

std::vector<std::string> Names(const std::vector<InputEntry>& list) {
    std::vector<std::string> names;
    for (const InputEntry& e : list) names.push_back(e.name);
    return names;
}

ServerSources ServerWithMonitorsInBetween() {
    return {"alsa_input.usb",
            {{"alsa_output.analog.monitor", "Monitor of Built-in Audio Analog Stereo", true},
             {"alsa_input.analog", "Built-in Audio Analog Stereo", false},
             {"alsa_output.hdmi.monitor", "Monitor of HDMI", true},
             {"alsa_input.usb", "USB Microphone", false}}};
}

TEST(InputList, NumberingWithAndWithoutASoundServer) {
    struct Case {
        const char* what;
        std::optional<ServerSources> server;
        PortAudioSources portAudio;
        std::vector<std::string> names;
    };
    const PortAudioSources alsa{
        PortAudioSource{"default", 7, {}},
        {{"HDA Intel PCH: ALC257 Analog (hw:0,0)", 2, "PCH,0"}, {"pulse", 5, {}}}};
    const Case cases[] = {
        {"server: its order, monitors last, the test signal and the built-in card last",
         ServerWithMonitorsInBetween(),
         alsa,
         {"Default input (USB Microphone)", "Built-in Audio Analog Stereo", "USB Microphone",
          "Monitor of Built-in Audio Analog Stereo", "Monitor of HDMI", "QM-7104 test signal",
          "QM-7104 loopback", "QM-7104 RC test network",
          "QM-7104 test device"}},
        {"server without sources",
         ServerSources{},
         alsa,
         {"Default input", "QM-7104 test signal", "QM-7104 loopback", "QM-7104 RC test network",
          "QM-7104 test device"}},
        {"no server: ALSA through PortAudio",
         std::nullopt,
         alsa,
         {"default", "HDA Intel PCH: ALC257 Analog (hw:0,0)", "pulse", "QM-7104 test signal",
          "QM-7104 loopback", "QM-7104 RC test network",
          "QM-7104 test device"}},
        {"no server and no input at all",
         std::nullopt,
         PortAudioSources{},
         {"QM-7104 test signal", "QM-7104 loopback", "QM-7104 RC test network",
          "QM-7104 test device"}},
    };
    for (const Case& c : cases) {
        std::vector<InputEntry> list = BuildInputList(c.server, c.portAudio);
        EXPECT_EQ(Names(list), c.names) << c.what;
        ASSERT_GE(list.size(), 4u);
        EXPECT_EQ(list[list.size() - 4].kind, InputKind::TestSignal) << c.what;
        EXPECT_EQ(list[list.size() - 3].kind, InputKind::Loopback) << c.what;
        EXPECT_EQ(list[list.size() - 2].kind, InputKind::RcNetwork) << c.what;
        EXPECT_EQ(list.back().kind, InputKind::TestDevice) << c.what;
    }
    std::vector<InputEntry> list = BuildInputList(ServerWithMonitorsInBetween(), alsa);
    EXPECT_EQ(list[0].kind, InputKind::ServerDefault);
    EXPECT_EQ(list[0].source, "");  // opens whatever the server's default is then
    EXPECT_EQ(list[3].source, "alsa_output.analog.monitor");
    list = BuildInputList(std::nullopt, alsa);
    EXPECT_EQ(list[0].kind, InputKind::PortAudioDefault);
    EXPECT_EQ(list[0].portAudioIndex, 7);
    EXPECT_EQ(list[2].portAudioIndex, 5);
}

std::vector<std::string> Keys(const std::vector<InputEntry>& list) {
    std::vector<std::string> keys;
    for (const InputEntry& e : list) keys.push_back(e.key);
    return keys;
}

TEST(InputList, EachEntrySaysWhatItIsWhateverItsNumber) {
    EXPECT_THAT(Keys(BuildInputList(ServerWithMonitorsInBetween(), {})),
                ElementsAre("default", "alsa_input.analog", "alsa_input.usb",
                            "alsa_output.analog.monitor", "alsa_output.hdmi.monitor", "test-signal",
                            "qm7104:loopback", "qm7104:rc-test-network", "qm7104:test-device"));
    // A card's device by the card's id (its number changes as cards come and go), a plug-in by
    // its name; ALSA's default is not the sound server's.
    const PortAudioSources alsa{PortAudioSource{"default", 7, {}},
                                {{"USB Audio: - (hw:2,0)", 2, "Device,0"}, {"pulse", 5, {}}}};
    EXPECT_THAT(Keys(BuildInputList(std::nullopt, alsa)),
                ElementsAre("alsa:default", "alsa:Device,0", "alsa:pulse", "test-signal",
                            "qm7104:loopback", "qm7104:rc-test-network", "qm7104:test-device"));
}

class SystemInputTest : public ::testing::Test {
  protected:
    SystemInputTest() {
        auto owned = std::make_unique<FakeAudioSystem>();
        system = owned.get();
        system->server = ServerWithMonitorsInBetween();
        input = std::make_unique<SystemSoundInput>(std::move(owned));
        input->setDoneHandler([this] { ++doneCalls; });
    }
    ~SystemInputTest() override {
        input.reset();
        gate->ReleaseAndDrain();
    }

    WaveInHandle Open(int32_t id) { return input->open(id, WaveFormat{}); }

    FakeAudioSystem* system = nullptr;
    std::unique_ptr<SystemSoundInput> input;
    std::shared_ptr<CloseGate> gate = std::make_shared<CloseGate>();
    int doneCalls = 0;
};

TEST_F(SystemInputTest, ListIsBuiltAfreshAndAsksPortAudioOnlyWithoutAServer) {
    EXPECT_EQ(input->deviceCount(), 9);
    EXPECT_EQ(input->deviceName(4), "Monitor of HDMI");
    EXPECT_EQ(system->portAudioListings, 0);

    // The server goes away: the ALSA devices are listed instead, without a restart.
    system->server.reset();
    system->portAudio = {PortAudioSource{"default", 0, {}}, {{"USB Audio (hw:1,0)", 3, "USB,0"}}};
    EXPECT_EQ(input->deviceCount(), 6);
    EXPECT_EQ(input->deviceName(1), "USB Audio (hw:1,0)");
    EXPECT_EQ(system->portAudioListings, 1);
}

TEST_F(SystemInputTest, AServerThatDoesNotAnswerLeavesOnlyTheBuiltInInputs) {
    // Stopped or hung: ALSA's devices would lead into the same server, and are not the chosen one.
    system->server.reset();
    system->serverSilent = true;
    system->portAudio = {PortAudioSource{"default", 0, {}}, {{"pulse", 3, {}}}};
    ASSERT_EQ(input->deviceCount(), 4);
    EXPECT_EQ(input->deviceKey(0), "test-signal");
    EXPECT_EQ(input->deviceKey(1), "qm7104:loopback");
    EXPECT_EQ(input->deviceKey(2), "qm7104:rc-test-network");
    EXPECT_EQ(input->deviceKey(3), "qm7104:test-device");
    EXPECT_EQ(input->deviceKey(4), "");
    EXPECT_EQ(system->portAudioListings, 0);
    const WaveInHandle h = Open(0);
    EXPECT_NE(h, kNoWaveIn);
    EXPECT_TRUE(system->opened.empty());  // the test signal is the program's own
    input->close(h);
}

TEST_F(SystemInputTest, NumbersOpenTheirOwnDeviceOrNone) {
    input->deviceCount();  // the chooser shows the list
    struct Case {
        int32_t id;
        bool opens;
        const char* source;
    };
    const Case cases[] = {
        {-1, true, ""},  // the system's default
        {0, true, ""},       {2, true, "alsa_input.usb"}, {4, true, "alsa_output.hdmi.monitor"},
        {9, false, nullptr}, {1000, false, nullptr}};
    for (const Case& c : cases) {
        system->opened.clear();
        WaveInHandle h = Open(c.id);
        EXPECT_EQ(h != kNoWaveIn, c.opens) << c.id;
        if (c.opens) {
            ASSERT_EQ(system->opened.size(), 1u) << c.id;
            EXPECT_EQ(system->opened[0].source, c.source) << c.id;
        } else {
            EXPECT_TRUE(system->opened.empty()) << c.id;
        }
        input->reset(h);
        input->close(h);
    }
    // The test signal and the built-in card's two inputs open without the sound system.
    for (int32_t id : {5, 6, 7}) {
        WaveInHandle h = Open(id);
        EXPECT_NE(h, kNoWaveIn) << id;
        input->close(h);
    }
    EXPECT_TRUE(system->opened.empty());
}

TEST_F(SystemInputTest, NumberOfADeviceGoneSinceShownOpensNoOtherDevice) {
    input->deviceCount();
    // The USB microphone (2) is unplugged and the server's default moves to the built-in input.
    ServerSources now = ServerWithMonitorsInBetween();
    now.sources.erase(now.sources.begin() + 3);
    now.defaultSource = "alsa_input.analog";
    system->server = now;
    for (int32_t id : {2, 3, 4, 5}) EXPECT_EQ(Open(id), kNoWaveIn) << id;
    EXPECT_TRUE(system->opened.empty());
    // The default is still the default, and what kept its number opens.
    WaveInHandle h = Open(0);
    EXPECT_NE(h, kNoWaveIn);
    input->close(h);
    h = Open(1);
    EXPECT_NE(h, kNoWaveIn);
    input->close(h);
    // Shown again, the new numbers hold.
    input->deviceCount();
    h = Open(2);
    ASSERT_NE(h, kNoWaveIn);
    EXPECT_EQ(system->opened.back().source, "alsa_output.analog.monitor");
    input->close(h);
}

TEST_F(SystemInputTest, StopReturnsAtOnceWhenTheDriverBlocksForever) {
    system->blockClose = gate;
    for (int round = 0; round < 2; ++round) {
        WaveInHandle h = Open(1);
        ASSERT_NE(h, kNoWaveIn);
        input->start(h);
        input->addBuffer(h, 16384);
        const Clock::time_point before = Clock::now();
        input->reset(h);
        EXPECT_TRUE(input->isDone(h));  // the queued buffer comes back
        input->close(h);
        // Generous: the close is left to the background after a short wait.
        EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(500)) << round;
        // The stuck device writes nothing more, and the input opens again meanwhile.
        std::vector<int16_t> late(8192, 1);
        system->lastDevice->buffer.write(late.data(), late.size());
    }
    EXPECT_EQ(doneCalls, 2);  // only the buffers returned by the resets
}

// The scope's buffer takes only what comes while it is queued; the continuous ring takes all of
// it, in order, until the device is closed.
TEST_F(SystemInputTest, ContinuousRingGetsEveryFrameQueuedOrNot) {
    InputRing ring(1024);
    input->setContinuousRing(&ring);
    system->blockClose = gate;  // the closed device and its buffer stay, as a stuck driver's do
    WaveInHandle h = Open(1);
    ASSERT_NE(h, kNoWaveIn);
    input->start(h);
    std::vector<int16_t> stream(300);
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<int16_t>(i * 7 - 1000);
    CaptureBuffer& device = system->lastDevice->buffer;
    device.write(stream.data(), 100);  // nothing queued: the scope drops it
    input->addBuffer(h, 2 * 40);       // 40 values
    device.write(stream.data() + 100, 61);
    device.write(stream.data() + 161, 139);
    ASSERT_TRUE(input->isDone(h));
    std::vector<int16_t> scope(40);
    ASSERT_EQ(input->takeBuffer(h, scope.data(), scope.size()), 40u);
    EXPECT_EQ(scope, std::vector<int16_t>(stream.begin() + 100, stream.begin() + 140));

    ASSERT_EQ(ring.written(), 150u);
    std::vector<int16_t> continuous(300);
    ASSERT_TRUE(ring.read(0, 150, continuous.data()));
    EXPECT_EQ(continuous, stream);

    input->reset(h);
    input->close(h);
    device.write(stream.data(), 100);  // a closing device writes no more
    EXPECT_EQ(ring.written(), 150u);
}

TEST_F(SystemInputTest, DeviceThatDoesNotOpenGivesNoHandle) {
    system->refuseOpen = true;
    EXPECT_EQ(Open(1), kNoWaveIn);
    system->refuseOpen = false;
    EXPECT_NE(Open(1), kNoWaveIn);
}

}  // namespace
