// The instrument registry: an instrument added by one row, here a toy octave-band meter that the
// program does not have, shows up everywhere an instrument does: the instrument menu and its
// shortcut, the remote window catalog (`:DISPlay:WINDow:OPEN`), the help topic list, its
// settings under its prefix in qm7104.conf, and the start-up, *RST and refresh calls.
#include "app/program/InstrumentRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/help/HelpWindows.h"
#include "app/program/InstrumentMenu.h"
#include "app/instruments/InstrumentWindow.h"
#include "app/remote/RemoteControl.h"
#include "app/remote/RemoteServer.h"
#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "support/FaceWindow.h"
#include "support/ScpiClient.h"

namespace {

// What the toy's hooks were called for.
struct ToyHost {
    int loads = 0;
    int resets = 0;
    int refreshes = 0;
};

// Its window: one setting of its own, kept under the prefix the menu hands it.
class ToyWindow : public InstrumentWindow {
  public:
    ToyWindow(ConfStore& conf) : InstrumentWindow("OCTave") {
        auto* layout = new QVBoxLayout(this);
        auto* bands = new QSpinBox;
        bands->setObjectName("bands");
        bands->setRange(1, 31);
        connect(bands, &QSpinBox::valueChanged, this,
                [this, &conf](int n) { conf.SetInt(settingsKey() + ".bands", n); });
        layout->addWidget(bands);
        layout->addWidget(MakeCloseButton());
    }
};

InstrumentRow ToyRow() {
    return {
        .name = "OCTave",
        .prefix = "octave",
        .caption = "Octave-band meter",
        .shortcut = QKeySequence("Ctrl+Shift+O"),
        .help = {" Octave-band Meter", "OctaveHelp.rtf"},
        .makeHost = [](Program&) { return std::shared_ptr<void>(std::make_shared<ToyHost>()); },
        .makeWindow = [](Program& p) -> InstrumentWindow* { return new ToyWindow(p.state().conf); },
        .load = [](Program& p) { ++p.host<ToyHost>("OCTave").loads; },
        .reset = [](Program& p) { ++p.host<ToyHost>("OCTave").resets; },
        .refresh = [](InstrumentWindow&) {},
    };
}

class InstrumentRegistryTest : public FaceWindowTest {
  protected:
    InstrumentRegistryTest() { openAtSetUp = false; }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FaceWindowTest::SetUp());
        std::vector<InstrumentRow> rows = ProgramInstruments();
        rows.push_back(ToyRow());
        // Its refresh counts into its host, which the program made.
        rows.back().refresh = [this](InstrumentWindow&) { ++toy().refreshes; };
        ASSERT_NO_FATAL_FAILURE(Open({}, std::move(rows)));
    }
    void TearDown() override {
        window->instruments().menu()->hide();
        FaceWindowTest::TearDown();
    }
    ToyHost& toy() { return window->host<ToyHost>("OCTave"); }
};

TEST_F(InstrumentRegistryTest, ARowIsInTheMenuItsShortcutWorksAndItsSettingsGoUnderItsPrefix) {
    EXPECT_EQ(toy().loads, 1) << "start-up loads its settings";
    QAction* entry = window->instruments().menu()->findChild<QAction*>("OCTave");
    if (!entry)
        for (QAction* a : window->instruments().menu()->actions())
            if (a->objectName() == "OCTave") entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Octave-band meter");

    QTest::keyClick(&window->face(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(window->instruments().IsWindowOpen("OCT"));
    InstrumentWindow* w = window->instruments().window("OCTave");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->settingsKey(), "octave");
    w->findChild<QSpinBox*>("bands")->setValue(10);
    EXPECT_EQ(window->state().conf.Get("octave.bands"), "10");
    EXPECT_EQ(window->state().conf.Get("octave.open"), "true");

    // A face command refreshes the open window through its row.
    const int before = toy().refreshes;
    window->RunFaceCommand([] {});
    EXPECT_EQ(toy().refreshes, before + 1);

    // Off writes qm7104.conf: the toy's keys are there under its prefix.
    window->face().close();
    QFile conf(config.filePath("qm7104/qm7104.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    EXPECT_TRUE(text.contains("octave.bands = 10\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("octave.open = true\n")) << text.toStdString();
}

TEST_F(InstrumentRegistryTest, ARowIsInTheRemoteCatalogAndTheHelpTopics) {
    ASSERT_TRUE(window->StartRemote("127.0.0.1", 0)) << window->remoteError().toStdString();
    ScpiClient client;
    ASSERT_TRUE(client.Connect(window->remote().server().port(), 3000));
    auto query = [&](const QByteArray& line) { return client.Query(line, 3000); };
    const std::vector<std::string> names = window->remote().WindowNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "OCTave"), names.end());
    EXPECT_EQ(query(":DISPlay:WINDow:OPEN oct;:SYSTem:ERRor?"), "0,\"No error\"");
    EXPECT_TRUE(window->instruments().IsWindowOpen("OCTave"));
    EXPECT_EQ(query(":DISP:WIND:CLOS OCTAVE;:SYST:ERR?"), "0,\"No error\"");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->instruments().IsWindowOpen("OCTave"); }, 3000));
    // *RST reaches it through its row.
    EXPECT_EQ(query("*RST;*OPC?"), "1");
    EXPECT_EQ(toy().resets, 1);
    client.socket.disconnectFromHost();

    // The help viewer lists its topic after the general ones and the other instruments'.
    window->help().ShowTopics();
    ASSERT_NE(window->help().topics(), nullptr);
    QListWidget* list = window->help().topics()->topicList();
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(list->item(list->count() - 1)->text(), " Octave-band Meter");
    window->help().topics()->close();
}

}  // namespace
