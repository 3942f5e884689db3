// The main window driven as a user drives it: clicks at the middle of each painted button through
// the window's own hit test, the pointer over the screen, keys, the title strip. Checks what the
// widgets show and whether a sweep ran; the commands' arithmetic is the front panel's own tests'.
#include "app/face/Scopeform.h"
#include "app/program/Program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "panel/FaceLayout.h"
#include "support/FakeSoundInput.h"
#include "support/SettingsLines.h"

// Readable failures for texts of widgets.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// LampColor packs a QColor as red in the low byte, green in the next and blue in bits 16 to 23,
// and its results are compared with these by value, so both constants must use that same packing.
constexpr Color kOn = kLampOn;
constexpr Color kOff = kLampOff;
// Written into Label8 before an action: a sweep writes the timebase over it.
const char* const kNoSweep = "no sweep";

// Each test gets its own temporary config directory and builds the program only when it calls
// Open, so a test can write a settings file between SetUp and Open.
class ScopeformTest : public ::testing::Test {
  public:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body, so no test runs without its private
        // config directory.
        ASSERT_TRUE(config.isValid());
        // The tests never touch the user's own settings.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    // The program is destroyed here at the end of each test, while the temporary config directory
    // still exists.
    void TearDown() override { window.reset(); }

    // A settings file for the next start, from the lines of a first start with changes.
    void WriteSettings(const std::vector<std::pair<int, std::string>>& changes) {
        // The changes use 1-based line numbers: {1, "3"} replaces the first line. at() throws for
        // a number past the end, and if a line is listed twice the later value wins.
        std::vector<std::string> lines = FirstStartSettingsLines();
        for (const auto& [line, value] : changes) lines.at(line - 1) = value;
        ASSERT_TRUE(QDir(config.path()).mkpath("qm7104"));
        // This is the path the program reads at start and writes on Off, which the tests below
        // check.
        QFile file(config.filePath("qm7104/tamrikinit"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes and flushes when the method returns, so the file is complete before
        // Open starts the program.
        file.write(JoinSettingsLines(lines).c_str());
    }

    void Open() {
        // A raw pointer to the fake input is kept before ownership moves into Program. It stays
        // valid only while window lives.
        auto owned = std::make_unique<FakeSoundInput>();
        input = owned.get();
        window = std::make_unique<Program>(std::move(owned));
        window->Start();
        // Clicks are sent only once the face is exposed, so they land on painted widgets and not
        // on a window that is not yet mapped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->face()));
    }

    static QPoint Middle(std::string_view control) {
        // An unknown control name records a failure and yields QPoint(0, 0), so the test goes on
        // and reports every missing name.
        const FaceControl* c = FindFaceControl(control);
        EXPECT_NE(c, nullptr) << control;
        if (!c) return {};
        const PixelRect r = ToPixels(WindowRect(*c));
        return QPoint(int(r.centerX()), int(r.centerY()));
    }

    // A click where the user would click: the window finds the control under the pointer.
    void ClickAt(std::string_view control, Qt::MouseButton button = Qt::LeftButton) {
        // The click goes to the QWindow in window coordinates, not to a widget, so Qt's own
        // routing decides which child receives it.
        QTest::mouseClick(window->face().windowHandle(), button, {}, Middle(control));
    }

    template <typename W = QWidget>
    W* Widget(const char* name) {
        // findChild searches every descendant and returns the first match for the object name. A
        // miss is recorded as a failure.
        W* w = window->face().findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString Text(const char* name) {
        // A QLabel is looked up before a QLineEdit. A name that is neither adds a failure and
        // returns an empty string.
        if (auto* label = window->face().findChild<QLabel*>(name)) return label->text();
        if (auto* entry = window->face().findChild<QLineEdit*>(name)) return entry->text();
        ADD_FAILURE() << "no caption or box " << name;
        return {};
    }
    bool Shown(const char* name) { return Widget(name)->isVisibleTo(&window->face()); }
    Color LampColor(const char* name) {
        // Lamps are compared by the widget's "color" property, not by painted pixels. Example:
        // QColor(255, 0, 0) packs to 0x0000FF.
        const QColor c = Widget(name)->property("color").value<QColor>();
        return Color(c.red()) | Color(c.green()) << 8 | Color(c.blue()) << 16;
    }
    void MarkNoSweep() {
        // The marker is written into the panel's Label8 model and then mirrored. Swept reads the
        // widget, so without Mirror the marker would never reach the face.
        window->panel().Label8.text = kNoSweep;
        window->Mirror();
    }
    // True only if something has replaced the marker since MarkNoSweep, which is how an action
    // that redraws shows up.
    bool Swept() { return Text("Label8") != kNoSweep; }

    QTemporaryDir config;
    std::unique_ptr<Program> window;
    // A non-owning pointer into the Program's input, null until Open.
    FakeSoundInput* input = nullptr;
};

// One click on each kind of command, checked on the widgets the user sees.
struct ClickCase {
    const char* control;
    Qt::MouseButton button;
    // Whether the click is expected to overwrite Label8, as found by Swept.
    bool redraws;
    // Runs after the click to inspect the captions, lamps or state that the command should change.
    std::function<void(ScopeformTest&)> check;
};

// Shows the control and Qt's numeric button value in gtest messages for a failing parameter.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.control << " button " << c.button;
}

class ScopeformClickTest : public ScopeformTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ScopeformClickTest, ClickAtTheButtonsMiddle) {
    Open();
    const ClickCase& c = GetParam();
    // The marker is set after Open, so the sweep that start-up causes does not count as the
    // click's.
    MarkNoSweep();
    ClickAt(c.control, c.button);
    EXPECT_EQ(Swept(), c.redraws);
    c.check(*this);
}

// Label53 appears three times, once per mouse button, because each button runs a different command
// on it.
const ClickCase kClickCases[] = {
    {"Label5", Qt::LeftButton, true, [](ScopeformTest& t) { EXPECT_EQ(t.Text("Text20"), "2"); }},
    {"Label10", Qt::LeftButton, true, [](ScopeformTest& t) { EXPECT_EQ(t.Text("Text11"), "0.5"); }},
    {"Label11", Qt::LeftButton, true,
     [](ScopeformTest& t) {
         // The zoom halves from the first start's 5 to 2.5, and ms/div doubles from FirstStart's
         // 3.66 to 7.32.
         EXPECT_EQ(t.Text("Text19"), "2.5");
         EXPECT_EQ(t.Text("Label8"), "7.32 ms/div");
     }},
    {"Label24", Qt::LeftButton, true,
     [](ScopeformTest& t) {
         // At first start Text2 is lit (see FirstStart), so this case checks that the lit lamp
         // moves from Text2 to Text4.
         EXPECT_EQ(t.LampColor("Text4"), kOn);
         EXPECT_EQ(t.LampColor("Text2"), kOff);
     }},
    {"Label14", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.LampColor("Text13"), kOn); }},
    {"Label28", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.LampColor("Text6"), kOn); }},
    {"Label30", Qt::LeftButton, false,
     [](ScopeformTest& t) {
         // Text18 and Text17 act as a pair: lighting one darkens the other, and Text17 is the one
         // lit at first start.
         EXPECT_EQ(t.LampColor("Text18"), kOn);
         EXPECT_EQ(t.LampColor("Text17"), kOff);
     }},
    {"Label31", Qt::LeftButton, false,
     [](ScopeformTest& t) {
         EXPECT_EQ(t.LampColor("Text7"), kOn);
         EXPECT_EQ(t.LampColor("Text8"), kOff);
     }},
    {"Label32", Qt::LeftButton, false, [](ScopeformTest& t) { EXPECT_EQ(t.Text("Label73"), "-"); }},
    {"Label33", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.LampColor("Text27"), kOn); }},
    {"Label57", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.Text("Label67"), "Trig dly = 500"); }},
    {"Label64", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.Text("Label71"), "Trigth 1000"); }},
    {"Label66", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.Text("Label72"), "Trigtol 300"); }},
    {"Label39", Qt::LeftButton, true,
     [](ScopeformTest& t) {
         EXPECT_EQ(t.LampColor("Text24"), kOn);
         EXPECT_EQ(t.LampColor("Text16"), kOff);
     }},
    {"Label53", Qt::LeftButton, true,
     [](ScopeformTest& t) {
         // The left click sets both unit captions, Label3 and Label6.
         EXPECT_EQ(t.Text("Label3"), "mV");
         EXPECT_EQ(t.Text("Label6"), "mV");
     }},
    {"Label53", Qt::RightButton, false,
     [](ScopeformTest& t) {
         // The right click opens the Frame1 panel with 8 in its box.
         // LoadImpedanceEnteredInItsPanel starts from this.
         EXPECT_TRUE(t.Shown("Frame1"));
         EXPECT_EQ(t.Text("Text29"), "8");
     }},
    {"Label53", Qt::MiddleButton, false,
     [](ScopeformTest& t) {
         // The middle click switches the unit to dBr and leaves Frame1 hidden.
         EXPECT_EQ(t.Text("Label3"), "dBr");
         EXPECT_FALSE(t.Shown("Frame1"));
     }},
    {"Label40", Qt::LeftButton, true,
     [](ScopeformTest& t) { EXPECT_EQ(t.window->state().cursorsOn, 1); }},
    {"Label2", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.LampColor("Text26"), kOn); }},
    {"Label41", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.LampColor("Text10"), kOn); }},
    {"Label50", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_EQ(t.Text("Label68"), "Plot BW"); }},
    {"Label51", Qt::LeftButton, false, [](ScopeformTest& t) { EXPECT_TRUE(t.Shown("Label69")); }},
    {"Label52", Qt::LeftButton, false, [](ScopeformTest& t) { EXPECT_FALSE(t.Shown("Text1")); }},
    {"Label59", Qt::LeftButton, true,
     [](ScopeformTest& t) { EXPECT_EQ(t.window->state().vPosLeft, -500); }},
    {"Label70", Qt::LeftButton, false,
     [](ScopeformTest& t) { EXPECT_TRUE(t.window->face().isMinimized()); }},
};

// gtest needs a unique, valid name for each case, so the button is appended to the control:
// Label53Left, Label53Right and Label53Middle stay distinct.
INSTANTIATE_TEST_SUITE_P(Commands, ScopeformClickTest, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) {
                             const ClickCase& c = info.param;
                             // Any button other than Left or Right is named Middle.
                             const char* b = c.button == Qt::LeftButton    ? "Left"
                                             : c.button == Qt::RightButton ? "Right"
                                                                           : "Middle";
                             return std::string(c.control) + b;
                         });

TEST_F(ScopeformTest, ZoomUpFromAnOffLadderValueAndGainUpToItsLimit) {
    WriteSettings({{1, "3"}, {2, "200"}});
    Open();
    ClickAt("Label13");
    EXPECT_EQ(Text("Text19"), "10");
    ClickAt("Label5");
    EXPECT_EQ(Text("Text20"), "256");
}

// Nothing the window lays over the face (lamps, boxes, the title line) hides a button's middle.
TEST_F(ScopeformTest, EveryPaintedButtonsMiddleReachesItsOwnClickArea) {
    Open();
    // The count pins the number of click areas in the layout, so a control dropped from the layout
    // fails even if every remaining one is hit.
    int areas = 0;
    for (const FaceControl& c : FaceControls()) {
        if (!IsClickArea(c)) continue;
        ++areas;
        // childAt returns the deepest widget under the point, so a lamp or box laid over the
        // button would be returned in its place and fail the name check.
        const QWidget* hit = window->face().childAt(Middle(c.name));
        ASSERT_NE(hit, nullptr) << c.name;
        EXPECT_EQ(hit->objectName().toStdString(), c.name);
    }
    EXPECT_EQ(areas, 64);
}

TEST_F(ScopeformTest, LongReadoutsShrinkToFitTheirBox) {
    Open();
    // From the first start's 1, where one Label5 click gives 2, six Label7 clicks halve it to 1/64
    // = 0.015625, the longest readout.
    for (int i = 0; i < 6; ++i) ClickAt("Label7");
    auto* box = Widget<QLabel>("Text20");
    ASSERT_EQ(box->text(), "0.015625");
    // The text's width in the box's current font must fit within the box, so a long readout is
    // made smaller instead of being cut off.
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), box->width());
    // Doubling 0.015625 gives 0.03125, one character shorter.
    ClickAt("Label5");
    EXPECT_EQ(box->text(), "0.03125");
}

TEST_F(ScopeformTest, DualAndXyLampSequences) {
    Open();
    struct Step {
        const char* control;
        // The expected colours of the Dual lamp (Text5), the XY lamp (Text14) and the Left lamp
        // (Text2) after the step's click.
        Color dual, xy, left;
    };
    const Step steps[] = {
        {"Label26", kOn, kOn, kOff},   // XY: both XY and Dual lit
        {"Label26", kOn, kOff, kOff},  // XY again: back to dual, Dual stays lit
        {"Label26", kOn, kOn, kOff},   {"Label25", kOn, kOff, kOff},  // Dual in XY mode: dual mode
        {"Label25", kOff, kOff, kOff},  // Dual again: off, no single channel lamp comes back
        {"Label23", kOff, kOff, kOn},
    };
    // The steps run in order on one window, so each expectation depends on the clicks before it.
    for (const Step& step : steps) {
        ClickAt(step.control);
        EXPECT_EQ(LampColor("Text5"), step.dual) << step.control;
        EXPECT_EQ(LampColor("Text14"), step.xy) << step.control;
        EXPECT_EQ(LampColor("Text2"), step.left) << step.control;
    }
}

TEST_F(ScopeformTest, SecondClickOnTheActiveFilterLeavesNoneLit) {
    Open();
    ClickAt("Label36");
    EXPECT_EQ(LampColor("Text25"), kOn);
    ClickAt("Label36");
    // All six filter lamps are checked, so no other filter may light when the active one is
    // clicked off.
    for (const char* lamp : {"Text16", "Text23", "Text25", "Text21", "Text22", "Text24"})
        EXPECT_EQ(LampColor(lamp), kOff) << lamp;
    // With every lamp dark, filterOn still reads 1. The test pins that value separately from the
    // lamps.
    EXPECT_EQ(window->state().filterOn, 1);
}

TEST_F(ScopeformTest, LoadImpedanceEnteredInItsPanel) {
    Open();
    ClickAt("Label53", Qt::RightButton);
    ASSERT_TRUE(Shown("Frame1"));
    auto* entry = Widget<QLineEdit>("Text29");
    // Selecting all first makes the typed text replace the 8 the box opens with.
    entry->selectAll();
    QTest::keyClicks(entry, "-3");
    ClickAt("Command1");
    // The entered -3 ends up as 1 ohm, both in the state and written back into the box, and
    // applying the value with Command1 hides the panel.
    EXPECT_FLOAT_EQ(window->state().loadOhms, 1.0f);
    EXPECT_EQ(Text("Text29"), "1");
    EXPECT_FALSE(Shown("Frame1"));
}

TEST_F(ScopeformTest, FunctionKeysMoveTheTracesAndEveryKeyStillReachesTheTitle) {
    Open();
    auto* title = Widget<QLineEdit>("Text1");
    // The title box has the focus at start, so the function keys below reach the face while the
    // focus is in the title.
    ASSERT_TRUE(title->hasFocus());
    // hPosition is set directly in the state to give each key a known starting point.
    window->state().hPosition = 150;
    QTest::keyClick(title, Qt::Key_F5);
    // F5 takes 150 to 50 and then 50 to 100. The test pins both results as they are.
    EXPECT_EQ(window->state().hPosition, 50);
    QTest::keyClick(title, Qt::Key_F5);
    EXPECT_EQ(window->state().hPosition, 100);
    window->state().hPosition = 1950;
    MarkNoSweep();
    QTest::keyClick(title, Qt::Key_F8);
    // F8 takes 1950 to 2050 and also causes a sweep, which the marker detects.
    EXPECT_EQ(window->state().hPosition, 2050);
    EXPECT_TRUE(Swept());

    // Any other key rewrites the threshold caption and is typed into the title as usual.
    window->panel().Label71.text = "stale";
    title->selectAll();
    QTest::keyClicks(title, "Bench A");
    // Every typed key rewrites the caption from the state, which reads 0 here.
    EXPECT_EQ(Text("Label71"), "Trigth 0");
    EXPECT_EQ(title->text(), "Bench A");
    EXPECT_EQ(window->panel().Text1.text, "Bench A");  // what the printout takes as its title
}

TEST_F(ScopeformTest, ThresholdDragAtTheTopOfTheScreen) {
    Open();
    QWindow* w = window->face().windowHandle();
    // The point is 200 pixels across at the top edge of Picture1, the screen.
    const QPoint top = Widget("Picture1")->geometry().topLeft() + QPoint(200, 0);
    QTest::mousePress(w, Qt::LeftButton, {}, top + QPoint(0, 100));
    QTest::mouseMove(w, top);
    QTest::mouseRelease(w, Qt::LeftButton, {}, top);
    // Dragging from 100 pixels down up to the top edge sets the threshold to 8040, and the caption
    // follows.
    EXPECT_EQ(window->state().trigThreshold, 8040);
    EXPECT_EQ(Text("Label71"), "Trigth 8040");

    // The right button drags nothing.
    QTest::mousePress(w, Qt::RightButton, {}, top + QPoint(0, 200));
    QTest::mouseMove(w, top + QPoint(0, 134));
    QTest::mouseRelease(w, Qt::RightButton, {}, top + QPoint(0, 134));
    EXPECT_EQ(window->state().trigThreshold, 8040);
}

TEST_F(ScopeformTest, CursorDragWithEachButton) {
    Open();
    ClickAt("Label40");
    // Cursors must be on before dragging; otherwise the drags would not be cursor drags.
    ASSERT_EQ(window->state().cursorsOn, 1);
    QWindow* w = window->face().windowHandle();
    const QPoint screen = Widget("Picture1")->geometry().topLeft();
    // 100 pixels across are 2000 screen units; 150 pixels 3000.
    QTest::mousePress(w, Qt::LeftButton, {}, screen + QPoint(40, 100));
    QTest::mouseMove(w, screen + QPoint(100, 120));
    QTest::mouseRelease(w, Qt::LeftButton, {}, screen + QPoint(100, 120));
    EXPECT_EQ(window->state().cursor1X, 2000);
    EXPECT_EQ(window->state().cursor2X, 3000);
    // Only cursor2X follows the right button: 250 pixels × 20 units per pixel = 5000, and cursor1X
    // stays at 2000.
    QTest::mousePress(w, Qt::RightButton, {}, screen + QPoint(40, 100));
    QTest::mouseMove(w, screen + QPoint(250, 120));
    QTest::mouseRelease(w, Qt::RightButton, {}, screen + QPoint(250, 120));
    EXPECT_EQ(window->state().cursor1X, 2000);
    EXPECT_EQ(window->state().cursor2X, 5000);
    // The cursor line is on the screen's image, in red.
    const QImage& image = window->screenSurface().image();
    // The column for 2000 screen units is taken from the surface's own conversion, read at half
    // the image height.
    const QColor line = image.pixelColor(window->screenSurface().pixelX(2000), image.height() / 2);
    EXPECT_EQ(line, QColor(255, 0, 0));
}

TEST_F(ScopeformTest, TitleStripDragsTheWindow) {
    Open();
    QWindow* w = window->face().windowHandle();
    const QPoint before = window->face().pos();
    // Label74 is the title strip.
    const QPoint grip = Middle("Label74");
    QTest::mousePress(w, Qt::LeftButton, {}, grip);
    QTest::mouseMove(w, grip + QPoint(30, 12));
    // The window moves by exactly the pointer's offset while the button is held.
    EXPECT_EQ(window->face().pos(), before + QPoint(30, 12));
    // The window has moved under the pointer: the press point is under it again.
    QTest::mouseRelease(w, Qt::LeftButton, {}, grip);
    EXPECT_EQ(window->face().pos(), before + QPoint(30, 12));
}

TEST_F(ScopeformTest, StartAndStopThroughTheFaceAndTheSweepsBetween) {
    Open();
    ClickAt("Label1");
    // Start lights Text28 and opens the fake input.
    EXPECT_EQ(LampColor("Text28"), kOn);
    ASSERT_TRUE(input->IsOpen());
    MarkNoSweep();
    ASSERT_TRUE(input->Complete(1000));
    // The device's report arrives as a queued call; the face follows the sweep it causes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Swept(); }, 2000));

    // Off while capturing only warns.
    QString shown;
    // The message box runs its own modal loop inside the click, so the zero-delay timer must be
    // set before the click. It fires inside that loop, reads the text and accepts the box so
    // ClickAt can return.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    ClickAt("Label44");
    EXPECT_EQ(shown, "Press STOP before exiting.");
    EXPECT_TRUE(window->face().isVisible());
    EXPECT_TRUE(input->IsOpen());
    // A refused Off writes no settings file.
    EXPECT_FALSE(QFile::exists(config.filePath("qm7104/tamrikinit")));

    ClickAt("Label4");
    // Stop darkens Text28 and closes the fake input.
    EXPECT_EQ(LampColor("Text28"), kOff);
    EXPECT_FALSE(input->IsOpen());
}

TEST_F(ScopeformTest, OffWhenStoppedWritesTheSettingsAndClosesTheWindow) {
    Open();
    ClickAt("Label13");  // zoom 5 -> 10, to be found in the file
    ClickAt("Label44");
    EXPECT_FALSE(window->face().isVisible());
    QFile file(config.filePath("qm7104/tamrikinit"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's first line is the zoom, ending in CR LF, so after zoom-up it must start with
    // "10\r\n".
    EXPECT_TRUE(file.readLine().startsWith("10\r\n"));
}

TEST_F(ScopeformTest, ClosingTheFaceFromOutsideSavesTheConfToo) {
    Open();
    window->state().conf.SetString("spectrum.size", "2048");
    // The window is closed directly, without the Off button, and the conf file must still be
    // written.
    window->face().close();  // the window system's close, not Off
    QFile conf(config.filePath("qm7104/qm7104.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    // The whole file is compared, so it must hold exactly the one changed key line.
    EXPECT_EQ(conf.readAll().toStdString(), "spectrum.size = 2048\n");
}

struct StartCase {
    // Also the test name, so it must be unique and contain only letters and digits.
    const char* name;
    // Lines replaced by WriteSettings before Open. An empty list starts from the unchanged
    // first-start lines.
    std::vector<std::pair<int, std::string>> settings;
    std::function<void(ScopeformTest&)> check;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class ScopeformStartTest : public ScopeformTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ScopeformStartTest, FaceAfterStartUp) {
    WriteSettings(GetParam().settings);
    Open();
    // Whatever the settings, the title box has the focus after start-up.
    EXPECT_TRUE(Widget("Text1")->hasFocus());
    GetParam().check(*this);
}

const StartCase kStartCases[] = {
    {"FirstStart",
     {},
     [](ScopeformTest& t) {
         // At zoom 5 the timebase reads 3.66 ms/div.
         EXPECT_EQ(t.Text("Text19"), "5");
         EXPECT_EQ(t.Text("Label8"), "3.66 ms/div");
         // No channel mode in the file counts as Left: lamp and drawn channel agree.
         EXPECT_EQ(t.LampColor("Text2"), kOn);
         // The drawn channel (channelCode 1) agrees with the lit Left lamp (Text2).
         EXPECT_EQ(t.window->state().channelCode, 1);
         EXPECT_EQ(t.LampColor("Text17"), kOn);
         EXPECT_FALSE(t.Shown("Label69"));
     }},
    {"ZoomOne",
     {{1, "1"}},
     [](ScopeformTest& t) {
         EXPECT_EQ(t.Text("Text19"), "1");
         // Zoom 1 gives 3.66 × 5 = 18.3 ms/div and a 32768-byte buffer.
         EXPECT_EQ(t.Text("Label8"), "18.3 ms/div");
         EXPECT_EQ(t.window->state().bufferBytes, 32768);
     }},
    {"XyMode",
     {{5, "\"L\""}, {6, "1"}, {38, "1"}},
     [](ScopeformTest& t) {
         // Only the XY lamp, although the display is in dual mode.
         EXPECT_EQ(t.LampColor("Text14"), kOn);
         // All four channel lamps stay dark while the XY lamp is lit.
         for (const char* lamp : {"Text5", "Text2", "Text4", "Text3"})
             EXPECT_EQ(t.LampColor(lamp), kOff) << lamp;
         EXPECT_EQ(t.window->state().dualMode, 1);
     }},
    {"LoadedIndicators",
     {{5, "\"R\""}, {28, "1"}, {30, "1"}, {31, "1"}, {36, "1"}, {17, "2"}},
     [](ScopeformTest& t) {
         // Several settings lines are changed at once, and each one's lamp or caption is checked
         // after start-up.
         EXPECT_EQ(t.LampColor("Text4"), kOn);
         EXPECT_EQ(t.LampColor("Text18"), kOn);
         EXPECT_EQ(t.LampColor("Text25"), kOn);
         EXPECT_EQ(t.Text("Label68"), "Plot BW");
         EXPECT_TRUE(t.Shown("Label69"));
         EXPECT_EQ(t.Text("Label3"), "Watts");
     }},
};

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Settings, ScopeformStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
