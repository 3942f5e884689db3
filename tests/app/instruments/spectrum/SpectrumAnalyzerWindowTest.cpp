// The spectrum analyzer's window driven as a user drives it, on input written into the continuous
// ring: its read-outs and units, its settings in qm7104.conf, Freeze, the overload flag, the
// cursor, the exports, and its place in the face's instrument menu.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/face/Scopeform.h"
#include "app/instruments/spectrum/SpectrumAnalyzerWindow.h"
#include "app/program/Program.h"
#include "support/FakeFileDialog.h"
#include "support/FakeMessageBox.h"
#include "support/FakeSoundInput.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class SpectrumAnalyzerWindowTest : public ::testing::Test {
  protected:
    SpectrumAnalyzerWindowTest() { s = std::make_unique<ScopeState>(); }

    // Frames of a sine of that peak (in samples) on the left, silence on the right.
    void Write(size_t frames, double hz, double peak, int16_t rightValue = 0) {
        std::vector<int16_t> v(2 * frames);
        for (size_t i = 0; i < frames; ++i, ++written) {
            v[2 * i] = static_cast<int16_t>(
                std::lround(peak * std::sin(2 * kPi * hz * written / 44100.0)));
            v[2 * i + 1] = rightValue;
        }
        ring.write(v.data(), v.size());
    }

    // The program's analyzer, made with the settings the conf file holds by then.
    SpectrumHost& Host() {
        if (!host) host = std::make_unique<SpectrumHost>(ring, *s, conf, "spectrum");
        return *host;
    }

    std::unique_ptr<SpectrumAnalyzerWindow> Open() {
        auto w = std::make_unique<SpectrumAnalyzerWindow>(Host(), dialog, messages);
        w->show();
        return w;
    }

    InputRing ring{1 << 18};
    uint64_t written = 0;
    std::unique_ptr<ScopeState> s;
    ConfStore conf;
    FakeFileDialog dialog;
    FakeMessageBox messages;
    std::unique_ptr<SpectrumHost> host;
};

TEST_F(SpectrumAnalyzerWindowTest, ReadsTheToneInDbfsAndInVoltsOnACalibratedInput) {
    auto w = Open();
    const double peak = 32768 * std::pow(10, -10 / 20.0);  // -10 dBFS
    Write(44100, 997.3, peak);
    w->Tick();
    QString left = w->ReadoutText(0);
    EXPECT_TRUE(left.contains("Peak   997.30")) << left.toStdString();
    EXPECT_TRUE(left.contains("Level  −10.00 dBFS")) << left.toStdString();
    // The silent right channel has no tone to measure.
    EXPECT_TRUE(w->ReadoutText(1).contains("Peak   ----\n")) << w->ReadoutText(1).toStdString();

    // The face's Ref Set is the level boxes' alone; the input's calibration makes it volts: on
    // an input of 2 V RMS at 0 dBFS, -10 dBFS is 20 log10(2) - 10 = -3.98 dBV.
    s->refSet = 1;
    s->refLeft = static_cast<float>(2 * peak);
    Write(4096, 997.3, peak);
    w->Tick();
    EXPECT_TRUE(w->ReadoutText(0).contains("Level  −10.00 dBFS")) << w->ReadoutText(0).toStdString();
    s->volts.input[0] = 2.0;
    Write(4096, 997.3, peak);
    w->Tick();
    left = w->ReadoutText(0);
    EXPECT_TRUE(left.contains("Level  −3.98 dBV")) << left.toStdString();
}

TEST_F(SpectrumAnalyzerWindowTest, SettingsComeFromAndGoToTheConfFile) {
    conf.SetString("spectrum.window", "flattop");
    conf.SetString("spectrum.axis", "linear");
    conf.SetString("spectrum.size", "bogus");
    auto w = Open();
    auto* window = w->findChild<QComboBox*>("window");
    auto* size = w->findChild<QComboBox*>("size");
    auto* log = w->findChild<QCheckBox*>("logAxis");
    ASSERT_TRUE(window && size && log);
    EXPECT_EQ(window->currentText(), "Flat top");
    EXPECT_EQ(size->currentText(), "16384");
    EXPECT_FALSE(log->isChecked());

    size->setCurrentText("4096");
    log->setChecked(true);
    EXPECT_EQ(w->analyzer().settings().size, 4096u);
    EXPECT_EQ(conf.Get("spectrum.size"), "4096");
    EXPECT_EQ(conf.Get("spectrum.axis"), "log");
    EXPECT_EQ(conf.Get("spectrum.window"), "flattop");
    w->findChild<QCheckBox*>("waterfallShown")->setChecked(true);
    EXPECT_EQ(conf.Get("spectrum.waterfall"), "1");
    auto* waterfall = w->findChild<QWidget*>("waterfall");
    EXPECT_TRUE(waterfall->isVisible());
    // Its time labels beside the picture stay once rows come in (a row repaints the picture).
    for (int i = 0; i < 8; ++i) {
        Write(2048, 1000, 8000);
        w->Tick();
        QApplication::processEvents();
    }
    // What the window shows, from its backing store (grab() would paint it all afresh).
    const QPoint at = waterfall->mapTo(w.get(), QPoint(0, 0));
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(w->winId(), at.x(), at.y(), 40, 20).toImage();
    ASSERT_FALSE(shown.isNull());
    int label = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) label += qGray(shown.pixel(x, y)) > 128;
    EXPECT_GT(label, 5);
}

// A number typed beyond a box's range is told with the range, and the setting in force stays.
TEST_F(SpectrumAnalyzerWindowTest, AValueTypedOutOfRangeIsToldAndChangesNothing) {
    auto w = Open();
    auto* status = w->findChild<QLabel*>("status");
    ASSERT_NE(status, nullptr);
    w->findChild<QComboBox*>("averaging")->setCurrentText("Linear");  // the count is open to edit
    const struct {
        const char* box;
        const char* typed;
    } cases[] = {{"averages", "0"}, {"averages", "100000"}, {"topDb", "500"}, {"rangeDb", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = w->findChild<QSpinBox*>(c.box);
        ASSERT_NE(box, nullptr);
        const int before = box->value();
        const SpectrumPreferences kept = w->analyzer().preferences();
        status->clear();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 1000));
        const QString range = QString("%1 to %2").arg(box->minimum()).arg(box->maximum());
        EXPECT_TRUE(status->text().contains(range)) << status->text().toStdString();
        EXPECT_EQ(box->value(), before);
        EXPECT_EQ(w->analyzer().preferences().analysis.averages, kept.analysis.averages);
        EXPECT_EQ(w->analyzer().preferences().topDb, kept.topDb);
        EXPECT_EQ(w->analyzer().preferences().rangeDb, kept.rangeDb);
    }
}

TEST_F(SpectrumAnalyzerWindowTest, FreezeHoldsTheSpectrumAndOverloadIsFlagged) {
    auto w = Open();
    Write(20000, 1000, 8000);
    w->Tick();
    ASSERT_TRUE(w->ReadoutText(0).contains("Peak   1.00000 kHz"));
    w->findChild<QPushButton*>("freeze")->click();
    Write(20000, 3000, 8000);
    w->Tick();
    EXPECT_TRUE(w->ReadoutText(0).contains("Peak   1.00000 kHz"));
    w->findChild<QPushButton*>("freeze")->click();
    Write(20000, 3000, 8000, 32767);  // the right channel at the rail
    w->Tick();
    EXPECT_TRUE(w->ReadoutText(0).contains("Peak   3.00000 kHz")) << w->ReadoutText(0).toStdString();
    auto* right = w->findChild<QLabel*>("rightOverload");
    EXPECT_TRUE(QTest::qWaitFor([&] { return right->isVisible(); }, 2000));
    EXPECT_FALSE(w->findChild<QLabel*>("leftOverload")->isVisible());
    // Within range again, the flag goes once the spectra no longer hold the railed samples.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            Write(1024, 3000, 8000, 32766);
            return !right->isVisible();
        },
        3000));
}

// The flag takes a place kept for it: lighting it moves no button and grows nothing.
TEST_F(SpectrumAnalyzerWindowTest, OverloadMovesNothingInTheWindow) {
    auto w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    Write(20000, 1000, 8000);
    w->Tick();
    QApplication::processEvents();
    auto* freeze = w->findChild<QPushButton*>("freeze");
    auto* readouts = w->findChild<QLabel*>("leftReadouts");
    const QRect freezeBefore = freeze->geometry();
    const QPoint readoutsBefore = readouts->mapTo(w.get(), QPoint(0, 0));
    const QSize sizeBefore = w->size();
    const QSize hintBefore = w->sizeHint();
    Write(20000, 1000, 8000, 32767);
    w->Tick();
    auto* flag = w->findChild<QLabel*>("rightOverload");
    ASSERT_TRUE(QTest::qWaitFor([&] { return flag->isVisible(); }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(freeze->geometry(), freezeBefore);
    EXPECT_EQ(readouts->mapTo(w.get(), QPoint(0, 0)), readoutsBefore);
    EXPECT_EQ(w->size(), sizeBefore);
    EXPECT_EQ(w->sizeHint(), hintBefore);
}

// The left channel's level in a cursor text ("L −20.00 dBFS"), the minus sign read back.
std::optional<double> LeftCursorDbfs(const QString& text) {
    static const QRegularExpression figure("L (−?[0-9]+\\.[0-9]{2}) dBFS");
    const QRegularExpressionMatch m = figure.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return QString(m.captured(1)).replace("−", "-").toDouble();
}

TEST_F(SpectrumAnalyzerWindowTest, CursorReadsTheLevelUnderThePointer) {
    auto w = Open();
    // -20 dBFS on the centre of a bin, where the trace's peak reads the tone's level.
    const double hz = 372 * 44100.0 / 16384;
    Write(44100, hz, 32768 * 0.1);
    w->Tick();
    auto* plot = w->findChild<QWidget*>("spectrumPlot");
    ASSERT_TRUE(plot);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    plot->repaint();
    const double x = w->PlotX(hz);
    // The pointer's move as the window system delivers it to the plot.
    for (int dx : {0, -1, 1}) {
        const QPointF at(static_cast<int>(x) + dx + 0.5, plot->height() / 2.0);
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
        plot->repaint();
        if (LeftCursorDbfs(w->CursorText()).value_or(0) < -19.9) break;
    }
    const std::optional<double> level = LeftCursorDbfs(w->CursorText());
    ASSERT_TRUE(level) << w->CursorText().toStdString();
    EXPECT_NEAR(*level, -20, 0.05) << w->CursorText().toStdString();
    EXPECT_TRUE(w->CursorText().contains("kHz")) << w->CursorText().toStdString();
}

TEST_F(SpectrumAnalyzerWindowTest, ExportsTheShownSpectraAsCsvAndPng) {
    QTemporaryDir dir;
    auto w = Open();
    Write(20000, 1000, 8000);
    w->Tick();
    const std::string csv = dir.filePath("s.csv").toStdString();
    dialog.Choose(csv);
    w->findChild<QPushButton*>("exportCsv")->click();
    QFile file(QString::fromStdString(csv));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 16384 / 2 + 1);
    EXPECT_EQ(lines[0], "frequency_hz,left_dbfs,right_dbfs");
    EXPECT_EQ(lines[1].split(',').size(), 3);
    EXPECT_TRUE(lines[1].startsWith("0.000,")) << lines[1].toStdString();
    EXPECT_TRUE(lines.last().startsWith("22050.000,")) << lines.last().toStdString();

    const std::string png = dir.filePath("s.png").toStdString();
    dialog.Choose(png);
    w->findChild<QPushButton*>("exportPng")->click();
    const QImage picture(QString::fromStdString(png));
    // The plot, with a caption strip under it that holds text (dark pixels on white).
    const QSize plot = w->findChild<QWidget*>("spectrumPlot")->size();
    EXPECT_GE(picture.width(), plot.width());
    ASSERT_GT(picture.height(), plot.height() + 40);
    int dark = 0;
    for (int y = plot.height() + 2; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200) << "the caption strip is empty";

    // A place that cannot be written says so.
    EXPECT_FALSE(w->ExportCsv(dir.filePath("s.png/s.csv").toStdString()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Export spectrum");
    // A folder that is not there is refused with its reason, and not made.
    EXPECT_FALSE(w->ExportPng(dir.filePath("missing/s.png").toStdString()));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[1].text.find("does not exist") != std::string::npos)
        << messages.shown[1].text;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

// The remote commands' way in: settings they change show in the open window and are kept, and
// with the window closed a query reads the input's last moments, averaged at once, not the
// average of what came before the pause.
TEST_F(SpectrumAnalyzerWindowTest, TheRemoteSharesTheAnalyzerWithOrWithoutTheWindow) {
    auto w = Open();
    SpectrumPreferences p = Host().analyzer().preferences();
    p.analysis.size = 4096;
    p.analysis.averaging = SpectrumAveraging::Linear;
    p.analysis.averages = 8;
    Host().SetPreferences(p);
    EXPECT_EQ(w->findChild<QComboBox*>("size")->currentText(), "4096");
    EXPECT_EQ(w->findChild<QComboBox*>("averaging")->currentText(), "Linear");
    EXPECT_EQ(conf.Get("spectrum.size"), "4096");
    Write(44100, 1000, 8000);
    w->Tick();
    EXPECT_TRUE(w->ReadoutText(0).contains("Peak   1.00000 kHz"));
    // Freeze is the window's: it ends with the window.
    w->findChild<QPushButton*>("freeze")->click();
    ASSERT_TRUE(Host().analyzer().frozen());
    w.reset();
    EXPECT_FALSE(Host().analyzer().frozen());

    // A while later, with the window closed, the tone has changed for longer than one update
    // looks back. Carrying on would add one new frame to the old average; the query reads a
    // full average of the new tone.
    QTest::qWait(SpectrumHost::kPauseMilliseconds + 100);
    Write(3 * 44100, 3000, 8000);
    const SpectrumAnalyzer& a = Host().Current();
    EXPECT_GE(a.frames(), 8);
    EXPECT_NEAR(a.readouts(0).peakHz, 3000, 0.5);
    EXPECT_NEAR(PowerToDbfs(a.readouts(0).fundamental), 20 * std::log10(8000 / 32768.0), 0.1);
}

// The plot redraws only what each new spectrum changes; what it shows is what drawing it whole
// shows, after tones that move, rise, fall and vanish under the markers, with peak hold on.
TEST_F(SpectrumAnalyzerWindowTest, DrawingOnlyWhatChangedShowsWhatDrawingItWholeShows) {
    auto w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto* plot = w->findChild<QWidget*>("spectrumPlot");
    ASSERT_TRUE(plot);
    const struct {
        double hz;
        double peak;
        bool peakHold;
    } steps[] = {{1000, 8000, false}, {1000, 9000, false}, {3100, 3000, false},
                 {3100, 0, false},    {440, 20000, true},  {445, 200, true}};
    for (const auto& step : steps) {
        SpectrumPreferences p = w->preferences();
        if (p.peakHold != step.peakHold) {
            p.peakHold = step.peakHold;
            w->setPreferences(p);
        }
        for (int i = 0; i < 3; ++i) {
            Write(2048, step.hz, step.peak, static_cast<int16_t>(i * 7));
            w->Tick();
            QApplication::processEvents();
        }
        // What the window shows, from its backing store: the picture kept between updates
        // and the parts of the screen repainted from it.
        const QPoint at = plot->mapTo(w.get(), QPoint(0, 0));
        const QImage drawnInParts =
            QGuiApplication::primaryScreen()
                ->grabWindow(w->winId(), at.x(), at.y(), plot->width(), plot->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        w->setPreferences(w->preferences());  // the same settings: the plot drawn whole again
        const QImage drawnWhole = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(drawnInParts == drawnWhole) << step.hz << " Hz, peak " << step.peak;
    }
}

// Escape with a drop-down open closes the drop-down alone, as in a dialog; only a second Escape
// closes the window. The key goes in through the window system, as a user's key does.
TEST_F(SpectrumAnalyzerWindowTest, EscapeInAnOpenDropDownClosesOnlyTheDropDown) {
    QPointer<SpectrumAnalyzerWindow> w = Open().release();  // it deletes itself when it closes
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* box = w->findChild<QComboBox*>("window");
    ASSERT_NE(box, nullptr);
    box->showPopup();
    QWidget* popup = box->view()->window();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return popup->isVisible() && QApplication::activePopupWidget() == popup; }, 2000));

    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    QTest::qWait(50);  // a close or a delete that was only posted would happen here
    ASSERT_FALSE(w.isNull()) << "the window was deleted";
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(w->isVisible());

    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 2000));
    delete w.data();
}

TEST(SpectrumAnalyzerMenu, TheFaceOpensItByItsRemoteName) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    Program face(std::make_unique<FakeSoundInput>());
    face.Start();
    EXPECT_TRUE(face.instruments().OpenWindow("SPEC"));
    ASSERT_TRUE(face.instruments().IsWindowOpen("SPECtrum"));
    auto* w = dynamic_cast<SpectrumAnalyzerWindow*>(face.instruments().window("SPECtrum"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("QM-7104 \u2014 Spectrum analyzer"));
    EXPECT_TRUE(face.instruments().CloseWindow("spectrum"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !face.instruments().IsWindowOpen("SPECtrum"); }, 2000));
}

}  // namespace
