// qm7104-render run as a user runs it: the real program, no display, a sox-made sound file in,
// a picture and read-outs out; its read-outs against what the window shows for the same samples.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include <cstdlib>
#include <set>
#include <string>

#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "panel/FaceLayout.h"
#include "platform/sound/SoundFile.h"
#include "support/FakeSoundInput.h"
#include "support/SettingsLines.h"

namespace {

// Outcome of one run of the program. An exit code of -1 means it did not end within the wait or
// did not exit normally; out and err then stay empty.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test's sound files, pictures and JSON go in dir. userConfig becomes the config home of
// every program Render starts, and SetUp fills it with settings that ask for mV, so any run that
// read the user's own settings would report mV.
class RenderCliTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(userConfig.isValid());
        // The user's own settings ask for mV: a run without --settings must not read them.
        WriteSettings(userConfig.filePath("qm7104/tamrikinit"), {{17, "1"}});
    }

    // A path inside this test's temporary folder, which is removed with the fixture.
    QString File(const QString& name) const { return dir.filePath(name); }

    // Writes a settings file that starts from the first-start lines and replaces the listed ones.
    // The parent folder is made first, since paths such as qm7104/tamrikinit under a fresh config
    // home do not exist yet.
    static void WriteSettings(const QString& path,
                              const std::vector<std::pair<int, std::string>>& changes) {
        std::vector<std::string> lines = FirstStartSettingsLines();
        // Setting numbers count from 1, so {17, "1"} replaces the element at index 16. at() throws
        // for a number past the last line instead of writing out of range.
        for (const auto& [line, value] : changes) lines.at(line - 1) = value;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(JoinSettingsLines(lines).c_str());
    }

    // Runs sox through the shell with -D, which turns off dithering, so the written samples are
    // the plainly rounded signal. stderr is folded into stdout so that sox's messages land in the
    // test log. A failing command fails only this helper, so later steps then fail on the missing
    // file.
    void Sox(const QString& arguments) {
        const std::string command = "sox -D " + arguments.toStdString() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The program with no display of any kind to reach.
    Finished Render(const QStringList& args) {
        // The program runs in its own process: the real command line, exit code and output streams
        // are what is tested.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no X, Wayland or forced Qt platform left in its environment, a run that tried to
        // open a window could not reach a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        // Every run reads the fixture's mV settings unless --settings names another file.
        env.insert("XDG_CONFIG_HOME", userConfig.path());
        p.setProcessEnvironment(env);
        p.start(QM_RENDER_EXECUTABLE, args);
        Finished r;
        // Waits up to a minute. On timeout the result keeps exitCode -1, and its empty streams
        // make the expectations that follow fail.
        if (!p.waitForFinished(60000)) return r;
        // A crash is reported as -1, never as an exit code read from the process.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Parses JSON text, reporting a parse error as a non-fatal failure. On failure, or when the
    // top level is not an object, it returns an empty object whose lookups give empty values, so
    // the comparisons after it fail rather than crash.
    static QJsonObject Json(const QString& text) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return doc.object();
    }

    // A file that cannot be opened reads as empty, which Json then also reports as a parse error.
    static QJsonObject JsonFile(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return Json(QString::fromUtf8(f.readAll()));
    }

    QTemporaryDir dir;
    QTemporaryDir userConfig;
};

TEST_F(RenderCliTest, SineFileGivesTheWindowsReadoutsAndAGreenTrace) {
    const QString wav = File("sine.wav");
    // One second of a 1 kHz sine at half scale, 16-bit stereo at 44.1 kHz.
    Sox("-n -r 44100 -b 16 -c 2 " + wav + " synth 1 sine 1000 vol 0.5");
    // --no-auto keeps the default timebase and gains, so the window started on its defaults below
    // sweeps the same way.
    const Finished run =
        Render({wav, "--no-auto", "-o", File("sine.png"), "--json", File("sine.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    // With the JSON going to a file, a successful run prints nothing at all.
    EXPECT_EQ(run.out, "");

    const QJsonObject j = JsonFile(File("sine.json"));
    // The frequency read-out is a number followed by its unit; section() keeps the text before the
    // first space.
    const double hz = j["frequency"].toString().section(' ', 0, 0).toDouble();
    EXPECT_GE(hz, 993) << j["frequency"].toString().toStdString();
    EXPECT_LE(hz, 1007) << j["frequency"].toString().toStdString();
    EXPECT_EQ(j["left"].toObject()["unit"].toString(), "dBr");
    // The default timebase, since --no-auto leaves it unchanged.
    EXPECT_EQ(j["msPerDiv"].toString(), "3.66");

    // The window, started on its defaults, captures the same samples and sweeps them.
    QTemporaryDir windowConfig;
    // A separate, empty config home for the in-process window, so it starts on its defaults and
    // not on the fixture's mV settings.
    qputenv("XDG_CONFIG_HOME", windowConfig.path().toUtf8());
    auto owned = std::make_unique<FakeSoundInput>();
    FakeSoundInput* input = owned.get();
    Program window(std::move(owned));
    window.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.face()));
    // The click point is the centre of the Label1 control's layout rectangle converted to pixels.
    // Clicking there starts a capture, which opens the fake input.
    const PixelRect start = ToPixels(WindowRect(*FindFaceControl("Label1")));
    QTest::mouseClick(window.face().windowHandle(), Qt::LeftButton, {},
                      QPoint(int(start.centerX()), int(start.centerY())));
    ASSERT_TRUE(input->IsOpen());
    // The first 8192 frames of the file, interleaved left and right. The fake input is completed
    // with them by sample index.
    const SoundFileFrames frames = ReadSoundFile(wav.toStdString(), 0, 8192);
    ASSERT_TRUE(frames.ok()) << frames.error;
    // A marker caption: the sweep rewrites Label8, so a change from "no sweep" shows that the
    // buffer has been drawn.
    window.panel().Label8.text = "no sweep";
    ASSERT_TRUE(input->Complete([&](size_t i) { return frames.samples.at(i); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.panel().Label8.text != "no sweep"; }, 5000));
    const PanelView& face = window.panel();
    EXPECT_EQ(j["left"].toObject()["level"].toString().toStdString(), face.Text9.text);
    EXPECT_EQ(j["right"].toObject()["level"].toString().toStdString(), face.Text12.text);
    // Compared exactly: the command-line tool and the window must reach the same left level from
    // the same samples.
    EXPECT_EQ(j["left"].toObject()["value"].toDouble(), window.state().levelLeft);
    EXPECT_EQ(j["frequency"].toString().toStdString(), face.Text15.text);
    EXPECT_EQ(j["timebase"].toString().toStdString(), face.Label8.text);
    // Stops the capture so the fake input is closed before the window is destroyed.
    window.capture().Stop();

    // The trace crosses the screen up and down: green in most of its rows, not one flat line.
    const QImage png(File("sine.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(445, 333));
    std::set<int> greenRows;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (png.pixel(x, y) == qRgb(0, 255, 0)) greenRows.insert(y);
    // A trace that crosses the screen touches most of the 333 rows; a flat or clipped line would
    // light only a few.
    EXPECT_GT(greenRows.size(), 250u);
}

TEST_F(RenderCliTest, SettingsAndSweepsChangeWhatIsShown) {
    const QString quiet = File("quiet.flac");
    // Three seconds of a very quiet 440 Hz sine, mono FLAC at 48 kHz, so the trace starts far
    // smaller than autorange wants.
    Sox("-n -r 48000 -b 16 -c 1 " + quiet + " synth 3 sine 440 vol 0.001");
    const QString settings = File("bench");
    // Autorange on (line 16), levels in mV (line 17).
    WriteSettings(settings, {{16, "1"}, {17, "1"}});

    // --json "-" sends the JSON to stdout, which Json(once.out) then parses.
    const Finished once = Render({quiet, "--no-auto", "--settings", settings, "--at", "1.5", "-o",
                                  File("1.png"), "--json", "-"});
    ASSERT_EQ(once.exitCode, 0) << once.err.toStdString();
    // The same options in their --name=value spelling, so both spellings are exercised.
    const Finished settled = Render({quiet, "--no-auto", "--settings=" + settings, "--at=1.5",
                                     "--sweeps", "30", "-o", File("30.png"), "--json", "-"});
    ASSERT_EQ(settled.exitCode, 0) << settled.err.toStdString();
    const QJsonObject a = Json(once.out);
    const QJsonObject b = Json(settled.out);
    EXPECT_EQ(a["left"].toObject()["unit"].toString(), "mV");
    // Autorange doubles the gain once a sweep (the start-up sweep on silence included) until
    // the trace of about 66 units peak to peak is 2500 high or more.
    EXPECT_EQ(a["gain"].toObject()["left"].toDouble(), 4.0);
    // At 32× the trace is about 66 × 32 = 2112 high, still under 2500; at 64× it is about 4224.
    // Autorange therefore stops at 64, and 30 sweeps are more than enough to reach it.
    EXPECT_EQ(b["gain"].toObject()["left"].toDouble(), 64.0);

    // No --settings here, so dBr shows the fixture's mV settings were not read.
    const Finished odf = Render(
        {QString(QM_TEST_DATA_DIR) + "/odf/smallest.odf", "-o", File("odf.png"), "--json", "-"});
    ASSERT_EQ(odf.exitCode, 0) << odf.err.toStdString();
    EXPECT_EQ(Json(odf.out)["left"].toObject()["unit"].toString(), "dBr");
    EXPECT_FALSE(QImage(File("odf.png")).isNull());
}

// The spectrum of a sox-made 997 Hz sine at -6 dBFS with harmonics at -40 and -60 dB: the
// read-outs of the whole file, and the spectrum's picture in the trace colours.
TEST_F(RenderCliTest, SpectrumOfAWholeFileReadsItsHarmonics) {
    const QString mix = File("harmonics.wav");
    int n = 1;
    // Three 3 s sines at half scale: the fundamental and its second and third harmonics.
    for (const char* hz : {"997", "1994", "2991"})
        Sox("-n -r 44100 -b 16 -c 2 " + File(QString("h%1.wav").arg(n++)) + " synth 3 sine " + hz +
            " vol 0.5");
    // Mixed at factors 1, 0.01 and 0.001, the harmonics sit 40 and 60 dB below the fundamental.
    Sox("-m -v 1 " + File("h1.wav") + " -v 0.01 " + File("h2.wav") + " -v 0.001 " + File("h3.wav") +
        " " + mix);
    const Finished run = Render(
        {mix, "--spectrum", "--fft-size", "65536", "--json", File("s.json"), "-o", File("s.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject j = JsonFile(File("s.json"));
    EXPECT_TRUE(j.contains("frequency"));  // the scope's read-outs are still there
    const QJsonObject spectrum = j["spectrum"].toObject();
    EXPECT_EQ(spectrum["fft_size"].toInt(), 65536);
    EXPECT_EQ(spectrum["window"].toString(), "blackman");
    EXPECT_EQ(spectrum["frames"].toInt(), 3);  // 3 s = 132300 frames: frames start every 32768
    for (const char* side : {"left", "right"}) {
        const QJsonObject c = spectrum[side].toObject();
        EXPECT_NEAR(c["peak_hz"].toDouble(), 997, 0.01) << side;
        EXPECT_NEAR(c["fundamental_dbfs"].toDouble(), -6.02, 0.05) << side;
        // THD is sqrt(0.01² + 0.001²) ≈ 0.01005 of the fundamental, which is 1.005 %, or
        // 20·log10(0.01005) ≈ -39.96 dB.
        EXPECT_NEAR(c["thd_percent"].toDouble(), 1.005, 0.01) << side;
        EXPECT_NEAR(c["thd_db"].toDouble(), -39.96, 0.1) << side;
        // Only the harmonics and 16-bit rounding besides the fundamental.
        EXPECT_NEAR(c["thdn_db"].toDouble(), -39.96, 0.1) << side;
        // SINAD is checked as exactly the negative of THD+N.
        EXPECT_DOUBLE_EQ(c["sinad_db"].toDouble(), -c["thdn_db"].toDouble()) << side;
        EXPECT_GT(c["snr_db"].toDouble(), 80) << side;
        EXPECT_FALSE(c["overload"].toBool()) << side;
    }

    const QImage png(File("s.png"));
    ASSERT_EQ(png.size(), QSize(1000, 560));
    // The colours are matched by loose ranges rather than exact values. A pixel counts as green
    // when bright green with little red or blue, and as blue when bright blue with strong green
    // and little red.
    int green = 0, blue = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            QColor c = png.pixelColor(x, y);
            green += c.green() > 200 && c.red() < 60 && c.blue() < 60;
            blue += c.blue() > 200 && c.green() > 150 && c.red() < 90;
        }
    EXPECT_GT(green + blue, 500);
}

// A sine in sox's white noise: THD+N and SNR within 0.3 dB of their definitions, from the
// noise file's own power over 20 Hz to 20 kHz.
TEST_F(RenderCliTest, SpectrumOfASineInNoiseReadsItsSnr) {
    // Four seconds of tone and of white noise, mixed at equal weight, so the file holds exactly
    // their sum.
    Sox("-n -r 44100 -b 16 -c 2 " + File("tone.wav") + " synth 4 sine 1234.5 vol 0.5");
    Sox("-n -r 44100 -b 16 -c 2 " + File("noise.wav") + " synth 4 whitenoise vol 0.05");
    Sox("-m -v 1 " + File("tone.wav") + " -v 1 " + File("noise.wav") + " " + File("mix.wav"));
    // The mean square of the left channel, as a fraction of full scale. A file that reads no
    // frames gives 0.
    auto meanSquare = [](const QString& path) {
        const SoundFileFrames f = ReadSoundFile(path.toStdString(), 0, 44100 * 4);
        double sum = 0;
        for (int64_t i = 0; i < f.frames(); ++i) sum += std::pow(f.samples[2 * i] / 32768.0, 2);
        return f.frames() > 0 ? sum / f.frames() : 0.0;
    };
    const double p1 = meanSquare(File("tone.wav"));
    // White noise spreads its power evenly up to 22050 Hz, half the sample rate, so the 20 Hz to
    // 20 kHz band holds (20000 - 20) / 22050 ≈ 0.906 of it.
    const double noise = meanSquare(File("noise.wav")) * (20000 - 20) / 22050.0;
    const Finished run = Render({File("mix.wav"), "--spectrum", "--window", "hann", "--json", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject left = Json(run.out)["spectrum"].toObject()["left"].toObject();
    // THD+N is the noise over the whole signal, and SNR is the tone over the noise, both as power
    // ratios in dB.
    EXPECT_NEAR(left["thdn_db"].toDouble(), 10 * std::log10(noise / (p1 + noise)), 0.3);
    EXPECT_NEAR(left["snr_db"].toDouble(), 10 * std::log10(p1 / noise), 0.3);
    EXPECT_NEAR(left["peak_hz"].toDouble(), 1234.5, 0.05);
}

// The rows of a picture that hold a colour.
std::set<int> RowsOf(const QImage& png, QRgb colour) {
    std::set<int> rows;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (png.pixel(x, y) == colour) rows.insert(y);
    return rows;
}

// A full-scale sine with the default options: autorange brings the trace onto the screen, and
// the grid is there to read it against. Without autorange it runs off the top and the bottom.
TEST_F(RenderCliTest, ByDefaultAnySignalGivesAReadablePictureWithItsGrid) {
    const QString wav = File("full.wav");
    // A sine at very nearly full scale, which without autorange overflows the default screen.
    Sox("-n -r 44100 -b 16 -c 2 " + wav + " synth 1 sine 1000 vol 0.99997");
    const Finished run = Render({wav, "-o", File("auto.png"), "--json", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage png(File("auto.png"));
    ASSERT_FALSE(png.isNull());
    const std::set<int> green = RowsOf(png, qRgb(0, 255, 0));
    ASSERT_FALSE(green.empty());
    // Margins of 5 and 6 rows keep a trace that only just touches an edge from passing.
    EXPECT_GT(*green.begin(), 5) << "the trace runs off the top";
    EXPECT_LT(*green.rbegin(), png.height() - 6) << "the trace runs off the bottom";
    EXPECT_GT(*green.rbegin() - *green.begin(), png.height() / 5) << "the trace is too small";
    EXPECT_GT(RowsOf(png, qRgb(0x55, 0x55, 0x55)).size(), 20u) << "no grid";
    const QJsonObject j = Json(run.out);
    // A gain below 1 shows that autorange turned the trace down to fit.
    EXPECT_LT(j["gain"].toObject()["left"].toDouble(), 1.0);
    EXPECT_NE(j["msPerDiv"].toString(), "3.66") << "the timebase was not set for 1 kHz";

    const Finished fixed = Render({wav, "--no-auto", "-o", File("fixed.png")});
    ASSERT_EQ(fixed.exitCode, 0) << fixed.err.toStdString();
    const std::set<int> clipped = RowsOf(QImage(File("fixed.png")), qRgb(0, 255, 0));
    ASSERT_FALSE(clipped.empty());
    // With --no-auto the same signal reaches the top rows, which is what autorange prevented
    // above.
    EXPECT_LE(*clipped.begin(), 5);
}

// Outputs are looked at before anything is written: a missing folder, a folder, a FIFO or a
// device where a file belongs is an error at once, and neither file is written.
TEST_F(RenderCliTest, OutputsAreCheckedBeforeEitherIsWritten) {
    const QString odf = QString(QM_TEST_DATA_DIR) + "/odf/smallest.odf";
    const QString png = File("out.png");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // Opening a FIFO to write blocks until a reader appears, so a program that opened it would
    // hang. The time limit in the loop catches that.
    ASSERT_EQ(::mkfifo(File("fifo").toLocal8Bit().constData(), 0644), 0);
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{odf, "-o", File("missing/out.png")}, "does not exist"},
        {{odf, "-o", png, "--json", File("missing/out.json")}, "does not exist"},
        {{odf, "-o", png, "--json", File("folder")}, "it is a folder"},
        {{odf, "-o", File("fifo")}, "it is not a regular file"},
        {{odf, "-o", png, "--json", "/dev/null"}, "it is not a regular file"},
        {{File("fifo"), "-o", png}, "it is not a regular file"},
        {{odf, "--settings", File("fifo"), "-o", png}, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        QElapsedTimer clock;
        clock.start();
        const Finished run = Render(c.args);
        // Five seconds covers starting the program but not a wait on the FIFO.
        EXPECT_LT(clock.elapsed(), 5000) << what;  // a program start, and no wait on the FIFO
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_TRUE(run.err.contains(c.says)) << what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(png)) << what;
        // A missing folder is reported, never created.
        EXPECT_FALSE(QFile::exists(File("missing"))) << what;
    }
    EXPECT_TRUE(QFileInfo(File("folder")).isDir());
    // Nothing was written into the FIFO.
    EXPECT_EQ(QFileInfo(File("fifo")).size(), 0);

    // Through a link, the file it points to.
    ASSERT_TRUE(QFile::link("real.png", File("link.png")));
    const Finished run = Render({odf, "-o", File("link.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The picture goes to the file the link points to, and the link itself is left in place.
    EXPECT_TRUE(QFileInfo(File("link.png")).isSymLink());
    EXPECT_FALSE(QImage(File("real.png")).isNull());
}

// A sound file cut short is drawn from what it holds, with a note saying how much that is.
TEST_F(RenderCliTest, ACutSoundFileIsDrawnWithANote) {
    const QString whole = File("whole.wav");
    // One second of 16-bit stereo at 44.1 kHz, whose header gives a length of 1.000 s.
    Sox("-n -r 44100 -b 16 -c 2 " + whole + " synth 1 sine 1000 vol 0.5");
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile cut(File("cut.wav"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The 44-byte header of the canonical WAV layout plus 10000 frames of 4 bytes, 2 channels of 2
    // bytes each. 10000 / 44100 ≈ 0.227 s, the length the note reports.
    cut.write(in.read(44 + 4 * 10000));
    cut.close();
    const Finished run = Render({File("cut.wav"), "-o", File("cut.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A cut file is not an error: the run succeeds and writes a note on stderr.
    EXPECT_TRUE(run.err.startsWith("qm7104-render: note: '")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("it holds 0.227 s of the 1.000 s its header gives"))
        << run.err.toStdString();
    EXPECT_FALSE(QImage(File("cut.png")).isNull());
}

TEST_F(RenderCliTest, MistakesEndWithOneLineAndNoPicture) {
    const QString wav = File("short.wav");
    // Half a second, which is too short for --at 0.6 and for a 65536-frame FFT.
    Sox("-n -r 44100 -b 16 -c 2 " + wav + " synth 0.5 sine 1000");
    // Text written under a .wav name, which the program must reject as not a sound file.
    QFile text(File("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("16384\r\n-112\r\n");
    text.close();
    const QString damagedOdf = QString(QM_TEST_DATA_DIR) + "/odf/item-not-a-number.odf";
    const QString png = File("out.png");

    // Exit code 2 marks the argument mistakes, a malformed --sweeps and a missing -o. The other
    // cases in the table exit with 1.
    const struct {
        QStringList args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{File("missing.wav"), "-o", png}, 1, "cannot load '"},
        {{File("notes.wav"), "-o", png}, 1, "not a sound file"},
        {{damagedOdf, "-o", png}, 1, "cannot load '"},
        {{wav, "-o", png, "--settings", File("no-such-settings")}, 1, "cannot read settings file"},
        {{wav, "-o", png, "--at", "0.6"}, 1, "is past the end of"},
        {{damagedOdf, "-o", png, "--at", "1"}, 1, "--at is for sound files"},
        {{wav, "-o", png, "--sweeps", "many"}, 2, "--sweeps wants a whole number"},
        {{wav}, 2, "no output picture given"},
        {{wav, "--spectrum", "-o", png, "--fft-size", "65536"}, 1, "shorter than one frame"},
    };
    for (const auto& c : cases) {
        const Finished run = Render(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_TRUE(run.err.startsWith("qm7104-render: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // Exactly one line: a single newline, and it ends the text.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith('\n')) << what;
        EXPECT_EQ(run.out, "") << what;
        // A failed run writes no picture.
        EXPECT_FALSE(QFile::exists(png)) << what;
    }

    // --help and --version succeed and write to stdout.
    const Finished help = Render({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: qm7104-render INPUT -o OUT.png"))
        << help.out.toStdString();
    const Finished version = Render({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QString("qm7104-render ") + QM_VERSION + "\n");
}

}  // namespace
