// The instrument menu as a user and a remote script reach it: the right button on the face's
// free area (and only there), the shortcuts, opening and closing by name; and an instrument
// window built on the common base: a top-level window of its own that Escape and its Close
// button close, whose place and open state are kept for the next start.
#include "app/program/InstrumentMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QAbstractButton>
#include <QMenu>
#include <QRegularExpression>
#include <QMenuBar>
#include <QToolTip>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/instruments/InstrumentWindow.h"
#include "app/face/LoggerPanel.h"
#include "app/face/Scopeform.h"
#include "app/help/PanelGuideWindow.h"
#include "app/program/Program.h"
#include "support/FaceWindow.h"
#include "panel/FaceLayout.h"
#include "support/FakeSoundInput.h"

namespace {

class FaceMenuTest : public FaceWindowTest {
  public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FaceWindowTest::SetUp());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->face()));
    }
    void TearDown() override {
        window->instruments().menu()->hide();
        FaceWindowTest::TearDown();
    }

    // A point of the face with no control over it: a painted legend.
    QPoint FreePoint() {
        for (const FaceControl& c : FaceControls()) {
            if (c.kind != FaceKind::Legend) continue;
            const QPoint p = Middle(c.name);
            if (!window->face().childAt(p)) return p;
        }
        ADD_FAILURE() << "no free point on the face";
        return {};
    }
};

TEST_F(FaceMenuTest, RightButtonOnTheFreeAreaAloneOpensTheInstrumentMenu) {
    QMenu* menu = window->instruments().menu();
    struct Case {
        const char* where;
        QPoint at;
        bool opens;
    } cases[] = {
        {"free area", FreePoint(), true},
        {"Save (its right button opens the logger)", Middle("Label47"), false},
        {"Start", Middle("Label1"), false},
        {"the screen", Middle("Picture1"), false},
    };
    for (const Case& c : cases) {
        menu->hide();
        QTest::mouseClick(window->face().windowHandle(), Qt::RightButton, {}, c.at);
        EXPECT_EQ(menu->isVisible(), c.opens) << c.where;
    }

    // It lists the windows that exist, each with its shortcut.
    QStringList entries;
    for (const QAction* a : menu->actions()) entries << a->text() + " " + a->shortcut().toString();
    EXPECT_EQ(entries,
              (QStringList{"Data logger Ctrl+L", "Panel guide F1", "Spectrum analyzer Ctrl+F",
                           "Signal generator Ctrl+G",
                           "Network analyzer Ctrl+B", "Measurements Ctrl+M", " ",
                           "Remote control (off) "}));
}

TEST_F(FaceMenuTest, ShortcutsAndTheMenuOpenTheirWindows) {
    InstrumentMenu& m = window->instruments();
    // Typed where the keys go after start-up: the title line, which must not take them.
    QWidget* title = window->face().findChild<QWidget*>("Text1");
    ASSERT_EQ(QApplication::focusWidget(), title);
    QTest::keyClick(title, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(window->loggerPanel().isVisible());
    QTest::keyClick(title, Qt::Key_F1);
    ASSERT_NE(window->help().guide(), nullptr);
    EXPECT_TRUE(window->help().guide()->isVisible());
    EXPECT_TRUE(m.IsWindowOpen("GUIDE"));
    window->help().guide()->close();
    Settle();
    EXPECT_FALSE(m.IsWindowOpen("GUID"));

    // The menu's own entry does what the shortcut does.
    ASSERT_TRUE(m.CloseWindow("LOGG"));
    EXPECT_FALSE(window->loggerPanel().isVisible());
    m.menu()->actions().at(0)->trigger();
    EXPECT_TRUE(window->loggerPanel().isVisible());

    QTest::keyClick(title, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(m.IsWindowOpen("GENERATOR"));
    ASSERT_TRUE(m.CloseWindow("GEN"));
    Settle();
    EXPECT_FALSE(m.IsWindowOpen("GEN"));
}

// A newcomer finds the instruments without the face's right button: the guide's Instruments
// menu, the shortcuts typed in any window, and a tip over the face's free area.
TEST_F(FaceMenuTest, TheInstrumentsAreReachedFromTheGuideFromEveryWindowAndNamedByATip) {
    InstrumentMenu& m = window->instruments();
    QTest::keyClick(window->face().findChild<QWidget*>("Text1"), Qt::Key_F1);
    PanelGuideWindow* guide = window->help().guide();
    ASSERT_NE(guide, nullptr);
    auto* menu = guide->findChild<QMenu*>("mnuInstruments");
    ASSERT_NE(menu, nullptr);
    // Beside the guide's own two menus, the windows of the instrument menu but the guide.
    QStringList bar;
    for (const QAction* a : guide->menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar.mid(0, 3), (QStringList{"&Soundcard Setup", "&More Help", "&Instruments"}));
    QStringList entries;
    for (const QAction* a : menu->actions()) entries << a->objectName();
    QStringList expected{"LOGGer"};
    for (const InstrumentRow& row : ProgramInstruments())
        expected << QString::fromStdString(row.name);
    EXPECT_EQ(entries, expected);
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(m.IsWindowOpen(ProgramInstruments().at(0).name));

    // Each shortcut from a window that is not the face: the guide, then an instrument's window.
    ASSERT_TRUE(m.CloseWindow("LOGG"));
    guide->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(guide));
    QTest::keyClick(guide, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(window->loggerPanel().isVisible()) << "Ctrl+L in the guide";
    QTest::keyClick(guide, Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(m.IsWindowOpen("GEN")) << "Ctrl+G in the guide";
    InstrumentWindow* generator = m.window("GEN");
    ASSERT_TRUE(QTest::qWaitForWindowActive(generator));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(m.IsWindowOpen("MEAS")) << "Ctrl+M in the generator";
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.window("MEAS")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_TRUE(guide->isActiveWindow() || QTest::qWaitForWindowActive(guide)) << "F1 raises the guide";

    // The tip: over the free area it names the right-click menu and the shortcuts; over a
    // control the face adds none.
    struct Case {
        QPoint at;
        bool tip;
    } cases[] = {{FreePoint(), true}, {Middle("Label1"), false}};
    for (const Case& c : cases) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, c.at, window->face().mapToGlobal(c.at));
        QWidget* target = window->face().childAt(c.at);
        QApplication::sendEvent(target ? target : &window->face(), &help);
        const QString text = QToolTip::text();
        EXPECT_EQ(text.contains("Right-click"), c.tip) << text.toStdString();
        if (c.tip) {
            EXPECT_TRUE(text.contains("Signal generator (Ctrl+G)")) << text.toStdString();
        }
    }
    QToolTip::hideText();
}

// Every instrument window is titled, and written, the same way: "QM-7104 — <instrument>",
// keys underlined on its buttons, and "…" on each button that opens a dialog (a file's, or the
// volts calibration).
TEST_F(FaceMenuTest, EveryInstrumentWindowHasItsTitleMnemonicsAndEllipses) {
    InstrumentMenu& m = window->instruments();
    for (const InstrumentRow& row : ProgramInstruments()) {
        ASSERT_TRUE(m.OpenWindow(row.name));
        InstrumentWindow* w = m.window(row.name);
        ASSERT_NE(w, nullptr) << row.name;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("QM-7104 \u2014 ") + row.caption);
        // No two of its buttons answer the same Alt key.
        QString keys;
        for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            const QString text = b->text();
            const QRegularExpressionMatch key = QRegularExpression("&([^&])").match(text);
            if (key.hasMatch()) {
                const QChar letter = key.captured(1).at(0).toLower();
                EXPECT_FALSE(keys.contains(letter)) << row.name << " " << text.toStdString();
                keys += letter;
            }
            const bool opensADialog =
                b->objectName().contains(QRegularExpression("[Ee]xport|Save|Load|^volts$"));
            EXPECT_EQ(text.endsWith(QChar(0x2026)), opensADialog)
                << row.name << " " << text.toStdString();
        }
        EXPECT_EQ(w->findChild<QPushButton*>("Close")->text(), "&Close") << row.name;
        ASSERT_TRUE(m.CloseWindow(row.name));
        Settle();
    }
}

TEST_F(FaceMenuTest, RemoteNamesOpenAndCloseTheWindowsAndAnUnknownNameChangesNothing) {
    InstrumentMenu& m = window->instruments();
    // The face's own two, then the registry's instruments in its order.
    std::vector<std::string> names = {"LOGGer", "GUIDe"};
    for (const InstrumentRow& row : ProgramInstruments()) names.push_back(row.name);
    EXPECT_EQ(m.WindowNames(), names);
    EXPECT_TRUE(m.OpenWindow("logger"));
    EXPECT_TRUE(window->loggerPanel().isVisible());
    EXPECT_TRUE(m.IsWindowOpen("LOGGER"));
    EXPECT_TRUE(m.CloseWindow("logg"));
    EXPECT_FALSE(window->loggerPanel().isVisible());
    EXPECT_TRUE(m.CloseWindow("logg"));  // closing a closed window is no error
    EXPECT_TRUE(m.OpenWindow("bode"));
    ASSERT_NE(m.window("BODE"), nullptr);
    EXPECT_NE(m.window("BODE")->findChild<QWidget*>("bodePlot"), nullptr);
    EXPECT_TRUE(m.CloseWindow("BODE"));

    EXPECT_FALSE(m.OpenWindow("NOTHing"));
    EXPECT_FALSE(m.CloseWindow("LOG"));
    EXPECT_FALSE(m.IsWindowOpen("nothing"));
    EXPECT_FALSE(window->loggerPanel().isVisible());
    EXPECT_EQ(window->help().guide(), nullptr);
}

// An instrument window as an instrument builds one: a label and the base's Close button.
class ProbeWindow : public InstrumentWindow {
  public:
    ProbeWindow() : InstrumentWindow("PROBe") {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("probe"));
        layout->addWidget(MakeCloseButton());
    }
};

class InstrumentWindowTest : public ::testing::Test {
  public:
    void SetUp() override {
        face.resize(200, 100);
        face.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&face));
        Make();
    }
    void Make() {
        menu = std::make_unique<InstrumentMenu>(&face, conf);
        menu->setOnWindowClosed([this] { ++closedCalls; });
        menu->AddInstrument("PROBe", "probe", "Probe", QKeySequence("Ctrl+P"), [this] {
            ++created;
            return new ProbeWindow;
        });
    }
    ProbeWindow* Probe() { return static_cast<ProbeWindow*>(menu->window("PROBe")); }

    QWidget face;
    ConfStore conf;
    std::unique_ptr<InstrumentMenu> menu;
    int created = 0;
    int closedCalls = 0;
};

TEST_F(InstrumentWindowTest, OpensAsATopLevelWindowOnceAndEscapeOrCloseClosesOnlyIt) {
    struct Case {
        const char* how;
        std::function<void(ProbeWindow*)> close;
    } cases[] = {
        {"Escape", [](ProbeWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"Close button",
         [](ProbeWindow* w) {
             QTest::mouseClick(w->findChild<QPushButton*>("Close"), Qt::LeftButton);
         }},
        {"remote name", [this](ProbeWindow*) { EXPECT_TRUE(menu->CloseWindow("probe")); }},
    };
    for (const Case& c : cases) {
        created = closedCalls = 0;
        ASSERT_TRUE(menu->OpenWindow("PROB"));
        ASSERT_TRUE(menu->OpenWindow("PROBE"));  // raises the open one
        EXPECT_EQ(created, 1) << c.how;
        ProbeWindow* w = Probe();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->windowType(), Qt::Window) << "not a tool window: it has a taskbar entry";
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << c.how;
        EXPECT_EQ(conf.Get("probe.open"), "true");

        c.close(w);
        Settle();
        EXPECT_EQ(Probe(), nullptr) << c.how << " did not close it";
        EXPECT_EQ(conf.Get("probe.open"), "false") << c.how;
        EXPECT_EQ(closedCalls, 1) << c.how;
        EXPECT_TRUE(face.isVisible());
    }
}

TEST_F(InstrumentWindowTest, PlaceAndOpenStateComeBackAtTheNextStart) {
    ASSERT_TRUE(menu->OpenWindow("PROBe"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Probe()));
    Probe()->resize(333, 222);
    Probe()->move(123, 145);
    Settle();
    EXPECT_EQ(conf.Get("probe.geometry"), FormatWindowGeometry({123, 145, 333, 222}));

    // The program ends with the window open: it is not remembered as closed.
    menu.reset();
    EXPECT_EQ(conf.Get("probe.open"), "true");
    Make();
    menu->RestoreOpenWindows();
    ASSERT_NE(Probe(), nullptr);
    EXPECT_EQ(Probe()->size(), QSize(333, 222));
    EXPECT_EQ(Probe()->pos(), QPoint(123, 145));

    // Closed before the end: not opened at the next start; a place off every screen is not used.
    Probe()->close();
    Settle();
    conf.SetString("probe.geometry", "-5000,-5000,300,200");
    menu.reset();
    Make();
    menu->RestoreOpenWindows();
    EXPECT_EQ(Probe(), nullptr);
    ASSERT_TRUE(menu->OpenWindow("PROBe"));
    EXPECT_NE(Probe()->pos(), QPoint(-5000, -5000));
}

}  // namespace
