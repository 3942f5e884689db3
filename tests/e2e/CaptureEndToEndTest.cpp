// Capture through the real PortAudio backend from an ALSA device that plays a known file. The
// ALSA configuration must be in place before PortAudio starts, so the capture runs in a child
// process: this test starts its own binary again with the configuration in its environment.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program/CaptureHost.h"
#include "panel/FrontPanel.h"
#include "support/FakeMessageBox.h"
#include "support/RecordingSurface.h"

namespace {

constexpr const char* kChildFileVariable = "QM_CAPTURE_E2E_FILE";
constexpr const char* kTestName = "CaptureEndToEnd.AlsaFileDeviceReadsOneKilohertz";

class NoWindow : public WindowHost {
  public:
    void Minimize() override {}
    void CloseWindow() override {}
};

std::vector<int16_t> ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> values(bytes.size() / 2);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                         (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return values;
}

// In the child: the program's own path from the Start click to the read-out.
void CaptureInChild(const std::string& rawFile) {
    auto s = MakeScopeState();
    PanelView view;
    RecordingSurface picture1, picture3;
    Screen screen{picture1, picture3};
    FakeMessageBox messages;
    NoWindow window;
    CaptureHost host(*s, view, screen, messages);
    FrontPanel panel(*s, view, screen, messages, window, host);
    panel.Startup();
    ASSERT_EQ(s->deviceId, 0);

    std::vector<std::string> names = host.InputDeviceNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "default");
    EXPECT_NE(std::find(names.begin(), names.end(), "qm_testfile"), names.end());
    EXPECT_EQ(names[names.size() - 4], "QM-7104 test signal");

    QSignalSpy swept(&host, &CaptureHost::swept);
    std::vector<double> readings;
    QObject::connect(&host, &CaptureHost::swept,
                     [&] { readings.push_back(std::atof(view.Text15.text.c_str())); });
    panel.Click("Label1");  // Start
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    ASSERT_EQ(s->running, 1);
    while (swept.count() < 12) ASSERT_TRUE(swept.wait(2000)) << "no buffer from the device";
    panel.Click("Label4");  // Stop
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(view.Text28, kLampOff);
    ASSERT_EQ(readings.size(), 13u);  // twelve buffers and the final sweep

    // The captured part comes from the file, in order. A file device has no clock, so the
    // sound library may skip part of the file between two of its callbacks when it finds itself
    // overrun; every stretch of a callback's size is still the file's own data, in file order.
    std::vector<int16_t> file = ReadRaw(rawFile);
    int32_t values = CaptureLoop::CaptureBytes(s->bufferBytes) / 2;
    ASSERT_GT(file.size(), static_cast<size_t>(values));
    constexpr int32_t kStretch = 256;
    auto from = file.begin();
    for (int32_t i = 0; i + kStretch <= values; i += kStretch) {
        auto at = std::search(from, file.end(), s->samples.begin() + i,
                              s->samples.begin() + i + kStretch);
        ASSERT_NE(at, file.end()) << "values " << i << " on are not the file's, in order";
        from = at + kStretch;
    }

    // The read-out takes the bin with the largest real part, so a steady tone reads within a
    // bin or two of 1000 Hz (2.69 Hz a bin) as its phase at the buffer's start moves; the
    // buffers of a sequential file cover enough phases that some read 999 or 1001.
    int nearest = 0;
    for (double hz : readings) {
        EXPECT_GE(hz, 993.0);
        EXPECT_LE(hz, 1007.0);
        if (hz >= 999.0 && hz <= 1001.0) ++nearest;
    }
    EXPECT_GE(nearest, 1) << "no buffer read 999 to 1001 Hz";
    EXPECT_EQ(readings.back(), readings[readings.size() - 2]);  // the final sweep redraws
}

TEST(CaptureEndToEnd, AlsaFileDeviceReadsOneKilohertz) {
    if (const char* file = std::getenv(kChildFileVariable)) {
        CaptureInChild(file);
        return;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString raw = dir.filePath("sine1k.raw");
    // A 1 kHz sine at half scale on both channels, as signed 16-bit stereo at 44100. A file
    // device has no clock: it delivers as fast as it is read, and what arrives between buffers
    // is dropped, so the file is long enough for a dozen buffers at many times real time.
    QProcess sox;
    sox.start("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer", "-t",
                      "raw", raw, "synth", "300", "sine", "1000", "vol", "0.5"});
    ASSERT_TRUE(sox.waitForFinished(30000)) << "sox is needed (scripts/install-deps.sh)";
    ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();

    // The system's configuration first, then a default capture device that reads the file.
    const QString device = QString(R"(
  type file
  slave.pcm "null"
  file "/dev/null"
  infile "%1"
  format "raw"
)")
                               .arg(raw);
    const QString conf = dir.filePath("asound.conf");
    QFile out(conf);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QString("</usr/share/alsa/alsa.conf>\npcm.!default {%1}\npcm.qm_testfile {%1}\n")
                  .arg(device)
                  .toUtf8());
    out.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ALSA_CONFIG_PATH", conf);
    env.insert("XDG_CONFIG_HOME", dir.path());  // fresh settings: device 0
    env.insert(kChildFileVariable, raw);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=") + kTestName});
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string output = child.readAllStandardOutput().toStdString();
    const std::string errors = child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output << errors;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    // PortAudio's and ALSA's probing stay out of the terminal.
    EXPECT_EQ(errors.find("ALSA lib"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("jack"), std::string::npos) << errors;
}

}  // namespace
