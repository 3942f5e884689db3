// A newcomer's first session, on the built-in devices alone (no sound card, no sound server): every
// window opened from the face's instrument menu, a 1 kHz sine played into the loopback and read in
// the scope, the measurements and the spectrum; a sweep of the RC test network exported as CSV;
// Stop and Off. A second start of the program finds every window open and set as it was left, and
// the generator silent.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "app/instruments/bode/BodeWindow.h"
#include "app/instruments/generator/GeneratorWindow.h"
#include "app/instruments/InstrumentWindow.h"
#include "app/face/LoggerPanel.h"
#include "app/instruments/measurements/MeasurementsWindow.h"
#include "app/help/PanelGuideWindow.h"
#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "app/instruments/spectrum/SpectrumAnalyzerWindow.h"
#include "panel/FaceLayout.h"

namespace {

QPoint Middle(std::string_view control) {
    const PixelRect r = ToPixels(WindowRect(*FindFaceControl(control)));
    return QPoint(int(r.centerX()), int(r.centerY()));
}

// The first frequency in a read-out's text, in hertz: "1001 Hz", "999.981 Hz", "1.00010 kHz",
// "Peak   1000.02 Hz".
std::optional<double> Hertz(const QString& text) {
    static const QRegularExpression figure("(-?[0-9]+(?:[.,][0-9]+)?)\\s*(k?)Hz");
    const QRegularExpressionMatch m = figure.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const double value = QString(m.captured(1)).replace(',', '.').toDouble();
    return m.captured(2) == "k" ? value * 1000 : value;
}

// Waits up to `ms` for `done`, letting the program run meanwhile.
bool Within(int ms, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

class NewcomerWalkthrough : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        // No sound server answers: what is left is ALSA's list and the built-in devices.
        hadServer_ = qEnvironmentVariableIsSet("PULSE_SERVER");
        savedServer_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + home.filePath("no-server")).toUtf8());
    }
    void TearDown() override {
        face.reset();
        if (hadServer_)
            qputenv("PULSE_SERVER", savedServer_);
        else
            qunsetenv("PULSE_SERVER");
    }

    // The program as main() starts it, on the machine's sound system.
    void StartProgram() {
        face = std::make_unique<Program>();
        face->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&face->face()));
    }

    void Press(std::string_view control) {
        QTest::mouseClick(face->face().windowHandle(), Qt::LeftButton, {}, Middle(control));
    }

    // A point of the face with no control over it: a painted legend.
    QPoint FreePoint() {
        for (const FaceControl& c : FaceControls()) {
            if (c.kind != FaceKind::Legend) continue;
            const QPoint p = Middle(c.name);
            if (!face->face().childAt(p)) return p;
        }
        ADD_FAILURE() << "no free point on the face";
        return {};
    }

    // The right button on the face's free area, then a click on the menu's entry.
    void ChooseFromMenu(const QString& caption) {
        QMenu* menu = face->instruments().menu();
        QTest::mouseClick(face->face().windowHandle(), Qt::RightButton, {}, FreePoint());
        ASSERT_TRUE(menu->isVisible()) << "no instrument menu";
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == caption) entry = a;
        ASSERT_NE(entry, nullptr) << caption.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        EXPECT_FALSE(menu->isVisible()) << caption.toStdString();
    }

    template <typename W>
    W* Window(std::string_view name) {
        return qobject_cast<W*>(face->instruments().window(name));
    }
    template <typename T>
    static T* Find(QWidget* in, const char* name) {
        T* c = in ? in->findChild<T*>(name) : nullptr;
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void Choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void Type(QDoubleSpinBox* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void Type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The guide's Soundcard Setup: a click on the input of that name.
    void ChooseInput(const QString& name) {
        PanelGuideWindow* guide = face->help().guide();
        ASSERT_NE(guide, nullptr) << "the panel guide is not open";
        QAction* setup = guide->findChild<QAction*>("mnuSetup");
        ASSERT_NE(setup, nullptr);
        setup->trigger();
        QListWidget* list = guide->deviceList();
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.front()).center());
        ASSERT_TRUE(items.front()->isSelected()) << name.toStdString();
        QTest::mouseClick(Find<QPushButton>(guide, "Command1"), Qt::LeftButton);  // the chooser's OK
    }

    // Answers the next file dialog with a path typed into it.
    void AnswerDialog(const QString& path) {
        QTimer::singleShot(0, [path] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << "no file dialog";
            d->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            QMetaObject::invokeMethod(d, "accept");
        });
    }

    QTemporaryDir home;
    std::unique_ptr<Program> face;

  private:
    bool hadServer_ = false;
    QByteArray savedServer_;
};

TEST_F(NewcomerWalkthrough, FirstSessionOnTheBuiltInDevicesAndASecondStart) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    // Every window beside the face, from the menu on the face's free area.
    for (const QString caption : {"Data logger", "Panel guide", "Spectrum analyzer",
                                  "Signal generator", "Network analyzer", "Measurements"})
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(caption));
    InstrumentMenu& menu = face->instruments();
    for (const char* name : {"LOGGer", "GUIDe"}) EXPECT_TRUE(menu.IsWindowOpen(name)) << name;
    for (const InstrumentRow& row : face->instrumentRows())
        EXPECT_TRUE(menu.IsWindowOpen(row.name)) << row.name;
    auto* generator = Window<GeneratorWindow>("GENerator");
    auto* spectrum = Window<SpectrumAnalyzerWindow>("SPECtrum");
    auto* bode = Window<BodeWindow>("BODE");
    auto* measurements = Window<MeasurementsWindow>("MEASurement");
    ASSERT_TRUE(generator && spectrum && bode && measurements);

    // The generator: a 1 kHz sine at -10 dBFS on the left, into the loopback.
    Choose(Find<QComboBox>(generator, "device"), "QM-7104 loopback");
    Choose(Find<QComboBox>(generator, "waveform1"), "Sine");
    Type(Find<QDoubleSpinBox>(generator, "frequency1"), "1000");
    Type(Find<QDoubleSpinBox>(generator, "level1"), "-10");
    QTest::mouseClick(Find<QPushButton>(generator, "play"), Qt::LeftButton);
    ASSERT_TRUE(face->generator().Playing()) << Find<QLabel>(generator, "status")->text().toStdString();
    // The spectrum: a Hann window, a setting of its own to find again.
    auto* spectrumWindow = Find<QComboBox>(spectrum, "window");
    spectrumWindow->setCurrentIndex(spectrumWindow->findText("Hann", Qt::MatchStartsWith));
    ASSERT_GE(spectrumWindow->currentIndex(), 0);
    const QString spectrumWindowChoice = spectrumWindow->currentText();

    // The scope on the loopback's input: Start, and the three instruments read about 1000 Hz.
    ASSERT_NO_FATAL_FAILURE(ChooseInput("QM-7104 loopback"));
    Press("Label1");  // Start
    ASSERT_EQ(face->state().running, 1) << "the loopback's input did not start";
    auto* measuredFrequency = Find<QLabel>(measurements, "measure0_1");
    auto* spectrumLeft = Find<QLabel>(spectrum, "leftReadouts");
    auto* scopeFrequency = Find<QLabel>(&face->face(), "Text15");
    const auto near1k = [](QLabel* readout, double tolerance) {
        const std::optional<double> hz = Hertz(readout->text());
        return hz && std::fabs(*hz - 1000) <= tolerance;
    };
    // The loopback's latency and the spectrum's frame come first; then all three settle.
    EXPECT_TRUE(Within(15000, [&] { return near1k(scopeFrequency, 10); }))
        << "scope: " << scopeFrequency->text().toStdString();
    EXPECT_TRUE(Within(5000, [&] { return near1k(measuredFrequency, 1); }))
        << "measurements: " << measuredFrequency->text().toStdString();
    EXPECT_TRUE(Within(10000, [&] { return near1k(spectrumLeft, 1); }))
        << "spectrum: " << spectrumLeft->text().toStdString();

    // The network analyzer on the RC test network, chosen as its output and input in its window
    // while the scope runs on the loopback: the sweep borrows both and puts them back.
    Choose(Find<QComboBox>(bode, "bodeOutput"), "QM-7104 RC test network");
    Choose(Find<QComboBox>(bode, "bodeInput"), "QM-7104 RC test network");
    Type(Find<QLineEdit>(bode, "bodeStart"), "100");
    Type(Find<QLineEdit>(bode, "bodeStop"), "10000");
    Type(Find<QLineEdit>(bode, "bodePoints"), "3");
    QTest::mouseClick(Find<QPushButton>(bode, "bodeRun"), Qt::LeftButton);
    BodeAnalyzer& analyzer = face->bode().host().analyzer();
    EXPECT_TRUE(Within(60000, [&] { return !analyzer.Running(); }));
    ASSERT_EQ(analyzer.State(), BodeState::Done)
        << Find<QLabel>(bode, "bodeStatus")->text().toStdString();
    // The corner of the network's low-pass at 1 kHz: -3.01 dB and -45 degrees there, flat below.
    std::optional<BodePoint> at1k;
    for (const BodePoint& p : analyzer.Points())
        if (std::fabs(p.hz - 1000) < 1) at1k = p;
    ASSERT_TRUE(at1k) << "no point at 1 kHz";
    EXPECT_NEAR(at1k->gainDb, -3.01, 0.2);
    EXPECT_NEAR(at1k->phaseDeg, -45, 2);
    EXPECT_NEAR(analyzer.Points().front().gainDb, -0.04, 0.2) << "100 Hz";
    // Given back: the generator plays the sine into the loopback again, the scope reads it.
    EXPECT_TRUE(face->generator().Playing());
    EXPECT_EQ(face->generator().device(), "QM-7104 loopback");
    EXPECT_EQ(face->state().running, 1);
    EXPECT_EQ(face->capture().ListInputs().names.at(size_t(face->state().deviceId)),
              "QM-7104 loopback");
    measuredFrequency->clear();
    EXPECT_TRUE(Within(5000, [&] { return near1k(measuredFrequency, 1); }))
        << "measurements after the sweep: " << measuredFrequency->text().toStdString();

    const QString csv = home.filePath("rc.csv");
    AnswerDialog(csv);
    QTest::mouseClick(Find<QPushButton>(bode, "bodeExportCsv"), Qt::LeftButton);
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << "no CSV";
    const QStringList lines = QString(exported.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + analyzer.Points().size());
    EXPECT_EQ(lines.front(), "frequency_hz,gain_db,phase_deg");
    EXPECT_TRUE(lines.at(4).startsWith("1000")) << lines.at(4).toStdString();

    Press("Label4");  // Stop
    EXPECT_EQ(face->state().running, 0);
    Press("Label44");  // Off
    EXPECT_FALSE(face->face().isVisible());
    face.reset();

    // The second start: the same windows, the same settings, the generator silent.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    for (const InstrumentRow& row : face->instrumentRows())
        EXPECT_TRUE(face->instruments().IsWindowOpen(row.name)) << row.name;
    EXPECT_FALSE(face->generator().Playing());
    generator = Window<GeneratorWindow>("GENerator");
    spectrum = Window<SpectrumAnalyzerWindow>("SPECtrum");
    bode = Window<BodeWindow>("BODE");
    ASSERT_TRUE(generator && spectrum && bode);
    EXPECT_FALSE(Find<QPushButton>(generator, "play")->isChecked());
    EXPECT_EQ(Find<QComboBox>(generator, "device")->currentText(), "QM-7104 loopback");
    EXPECT_EQ(Find<QDoubleSpinBox>(generator, "frequency1")->value(), 1000.0);
    EXPECT_EQ(Find<QDoubleSpinBox>(generator, "level1")->value(), -10.0);
    EXPECT_EQ(Find<QComboBox>(spectrum, "window")->currentText(), spectrumWindowChoice);
    EXPECT_EQ(Find<QComboBox>(bode, "bodeOutput")->currentText(), "QM-7104 RC test network");
    EXPECT_EQ(Find<QComboBox>(bode, "bodeInput")->currentText(), "QM-7104 RC test network");
    EXPECT_EQ(Find<QLineEdit>(bode, "bodePoints")->text(), "3");
    EXPECT_EQ(Find<QLineEdit>(bode, "bodeStart")->text(), "100");
    // The scope opens the input chosen in the guide, not the one the sweep borrowed.
    Press("Label1");
    EXPECT_EQ(face->state().running, 1);
    EXPECT_EQ(face->capture().ListInputs().names.at(size_t(face->state().deviceId)),
              "QM-7104 loopback");
    Press("Label4");
}

// One tone, one way of writing it: the measurements and the spectrum show the same text for its
// frequency and for its level, in the windows' common style, in dBFS and again in dBV once the
// input and the generator's output are calibrated.
TEST_F(NewcomerWalkthrough, MeasurementsAndSpectrumWriteOneToneAlike) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    for (const QString caption :
         {"Panel guide", "Spectrum analyzer", "Signal generator", "Measurements"})
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(caption));
    auto* generator = Window<GeneratorWindow>("GENerator");
    auto* spectrum = Window<SpectrumAnalyzerWindow>("SPECtrum");
    auto* measurements = Window<MeasurementsWindow>("MEASurement");
    ASSERT_TRUE(generator && spectrum && measurements);

    // 1 kHz at -20 dBFS on the left, through the loopback into the scope.
    Choose(Find<QComboBox>(generator, "device"), "QM-7104 loopback");
    Choose(Find<QComboBox>(generator, "waveform1"), "Sine");
    Type(Find<QDoubleSpinBox>(generator, "frequency1"), "1000");
    Type(Find<QDoubleSpinBox>(generator, "level1"), "-20");
    QTest::mouseClick(Find<QPushButton>(generator, "play"), Qt::LeftButton);
    ASSERT_TRUE(face->generator().Playing());
    ASSERT_NO_FATAL_FAILURE(ChooseInput("QM-7104 loopback"));
    Press("Label1");  // Start
    ASSERT_EQ(face->state().running, 1);

    // Row 0 is the frequency, row 7 the RMS level in dBFS (a sine's RMS reads its peak's level).
    auto* frequency = Find<QLabel>(measurements, "measure0_1");
    auto* level = Find<QLabel>(measurements, "measure7_1");
    auto* readouts = Find<QLabel>(spectrum, "leftReadouts");
    const auto line = [&](const QString& label) {
        for (const QString& l : readouts->text().split('\n'))
            if (l.startsWith(label)) return l.mid(label.size());
        return QString();
    };
    // The loopback's latency and the spectrum's frame come first; each sweep's RMS differs from
    // the tone's level by its part period (a few thousandths of a dB), so wait for a sweep that
    // rounds as the spectrum does.
    const bool alike = Within(20000, [&] {
        return frequency->text() == line("Peak   ") && level->text() == line("Level  ") &&
               frequency->text() != "----";
    });
    EXPECT_TRUE(alike) << "measurements: " << frequency->text().toStdString() << ", "
                       << level->text().toStdString() << "\nspectrum:\n"
                       << readouts->text().toStdString();
    EXPECT_EQ(frequency->text(), "1.00000 kHz");
    EXPECT_EQ(level->text(), "−20.00 dBFS");

    // Volts per channel, from the measurements' Volts… dialog: the left input "reads 0.2 V RMS
    // now" (which makes it about 2 V RMS at 0 dBFS) and the generator's left output gives 2 V RMS
    // at 0 dBFS. -20 dBFS is then 0.2 V RMS, -13.98 dBV, in every window that shows it.
    QTimer::singleShot(0, [] {
        auto* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr) << "no volts dialog";
        ASSERT_EQ(d->objectName(), "voltsDialog");
        Find<QLineEdit>(d, "inputReads1")->setText("0.2");
        QTest::mouseClick(Find<QPushButton>(d, "take1"), Qt::LeftButton);
        EXPECT_EQ(Find<QLabel>(d, "voltsError")->text(), "");
        Find<QLineEdit>(d, "outputVolts1")->setText("2");
        auto* buttons = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>(measurements, "volts"), Qt::LeftButton);
    const VoltsCalibration& volts = face->state().volts;
    ASSERT_TRUE(volts.input[0] && volts.output[0]);
    EXPECT_NEAR(*volts.input[0], 2.0, 0.002);
    EXPECT_EQ(*volts.output[0], 2.0);
    EXPECT_FALSE(volts.input[1] || volts.output[1]);
    EXPECT_EQ(face->state().conf.Get("volts.output1"), "2");

    auto* rms = Find<QLabel>(measurements, "measure6_1");
    const bool inVolts = Within(20000, [&] {
        return level->text() == line("Level  ") && level->text().endsWith(" dBV") &&
               rms->text().endsWith(" mV");
    });
    EXPECT_TRUE(inVolts) << "measurements: " << rms->text().toStdString() << ", "
                         << level->text().toStdString() << "\nspectrum:\n"
                         << readouts->text().toStdString();
    // "Reads 0.2 V now" took one sweep's RMS, a few thousandths of a dB off the tone's level like
    // any sweep's, so the figures follow the sensitivity it set: -20 dBFS is 0.1 of it in V RMS.
    const double dbv = -20.0 + 20.0 * std::log10(*volts.input[0]);
    EXPECT_NEAR(level->text().replace(QChar(0x2212), '-').chopped(4).toDouble(), dbv, 0.015)
        << level->text().toStdString();
    EXPECT_NEAR(rms->text().chopped(3).toDouble(), 100.0 * *volts.input[0], 0.3)
        << rms->text().toStdString();
    // The generator writes its volts as the measurements do: five digits, the same prefix.
    EXPECT_EQ(Find<QLabel>(generator, "levelVolts1")->text(), "200.00 mV RMS");
    EXPECT_EQ(Find<QLabel>(generator, "levelVolts2")->text(), "");
    // The uncalibrated right input keeps full scale.
    EXPECT_TRUE(Find<QLabel>(measurements, "measure6_2")->text().endsWith(" FS") ||
                Find<QLabel>(measurements, "measure6_2")->text() == "----");
    Press("Label4");  // Stop
}

}  // namespace
