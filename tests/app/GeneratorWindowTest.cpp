// The generator's window as a user works it: its settings come from and go to qm7104.conf, what
// is out of range is refused and shown, Play plays on the chosen device with the lamp lit, a
// device that goes away stops it with a message, and closing the window stops it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>

#include "app/GeneratorHost.h"
#include "app/GeneratorWindow.h"
#include "support/FakeMessageBox.h"
#include "support/FakeSoundOutput.h"

namespace {

class GeneratorWindowTest : public ::testing::Test {
  public:
    void SetUp() override {
        conf.SetString("generator.ch1.waveform", "SQUare");
        conf.SetString("generator.ch1.frequency", "440.5");
        conf.SetString("generator.device", "QM-7104 loopback");
        auto owned = std::make_unique<FakeSoundOutput>();
        output = owned.get();
        host = std::make_unique<GeneratorHost>(conf, messages, std::move(owned));
        host->setPollMilliseconds(10);
        window = new GeneratorWindow(*host);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override { delete window.data(); }

    template <typename W>
    W* Find(const char* name) {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Type(const char* spin, const QString& text) {
        auto* box = Find<QDoubleSpinBox>(spin);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    ConfStore conf;
    FakeMessageBox messages;
    FakeSoundOutput* output = nullptr;
    std::unique_ptr<GeneratorHost> host;
    QPointer<GeneratorWindow> window;
};

}  // namespace

TEST_F(GeneratorWindowTest, ShowsTheKeptSettingsAndKeepsWhatIsTypedOrRefusesIt) {
    EXPECT_EQ(Find<QComboBox>("waveform1")->currentText(), "Square");
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("frequency1")->value(), 440.5);
    EXPECT_EQ(Find<QComboBox>("device")->currentText(), "QM-7104 loopback");
    EXPECT_FALSE(Find<QDoubleSpinBox>("duty1")->isEnabled());  // a square has no duty cycle

    Type("frequency1", "1234.567");
    EXPECT_DOUBLE_EQ(host->channel(0).frequency, 1234.567);
    EXPECT_EQ(conf.Get("generator.ch1.frequency"), "1234.567");

    // Half scale and an offset of a half fit; a level above that with the offset does not.
    Type("level2", "-6.03");
    Type("offset2", "0.5");
    EXPECT_DOUBLE_EQ(host->channel(1).offset, 0.5);
    Type("level2", "-3");
    EXPECT_DOUBLE_EQ(host->channel(1).level, -6.03);
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>("level2")->value(), -6.03);
    EXPECT_TRUE(Find<QLabel>("status")->text().contains("full scale"));
    // The box itself stops at 0 dBFS.
    EXPECT_EQ(Find<QDoubleSpinBox>("level1")->maximum(), 0.0);
}

TEST_F(GeneratorWindowTest, PlaysOnTheChosenDeviceAndStopsWithAMessageWhenItGoesAway) {
    EXPECT_FALSE(host->Playing());  // never by itself
    EXPECT_FALSE(Find<QLabel>("lamp")->property("lit").toBool());
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    ASSERT_TRUE(host->Playing());
    EXPECT_EQ(output->played.back(), "QM-7104 loopback");
    EXPECT_TRUE(Find<QLabel>("lamp")->property("lit").toBool());
    // The ring holds the lead of what it plays.
    ASSERT_NE(output->ring, nullptr);
    EXPECT_GE(output->ring->readable(), GeneratorRunner::kLeadFrames);

    output->underruns = 3;
    QTRY_COMPARE(Find<QLabel>("underruns")->text(), QString("Underruns: 3"));

    // Choosing another device while playing moves the sound there.
    auto* device = Find<QComboBox>("device");
    device->setCurrentIndex(1);
    emit device->activated(1);
    EXPECT_EQ(output->played.back(), "Speakers");
    EXPECT_EQ(conf.Get("generator.device"), "Speakers");

    output->lost = true;
    QTRY_VERIFY(!host->Playing());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Speakers"), std::string::npos);
    EXPECT_FALSE(output->playing);
    EXPECT_FALSE(Find<QPushButton>("play")->isChecked());
    EXPECT_FALSE(Find<QLabel>("lamp")->property("lit").toBool());

    // A device that does not open leaves it silent and says so.
    output->opens = false;
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    EXPECT_FALSE(host->Playing());
    EXPECT_TRUE(Find<QLabel>("status")->text().contains("does not open"));
}

TEST_F(GeneratorWindowTest, ClosingTheWindowStopsTheOutput) {
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    ASSERT_TRUE(output->playing);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(output->playing);
    EXPECT_FALSE(host->Playing());
}

TEST_F(GeneratorWindowTest, LendsItsOutputAndIsBackAsItWasAfterwards) {
    OutputRing borrowed;
    // Playing before: quiet while lent, Play refused meanwhile, playing on its own device after.
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    ASSERT_TRUE(host->Playing());
    ASSERT_FALSE(host->LendOutput("QM-7104 RC test network", borrowed));
    EXPECT_TRUE(host->OutputLent());
    EXPECT_EQ(output->played.back(), "QM-7104 RC test network");
    EXPECT_EQ(output->ring, &borrowed);
    EXPECT_FALSE(host->Playing());
    EXPECT_FALSE(Find<QLabel>("lamp")->property("lit").toBool());
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    EXPECT_EQ(output->ring, &borrowed);
    EXPECT_TRUE(Find<QLabel>("status")->text().contains("network analyzer"));
    output->underruns = 2;
    EXPECT_EQ(host->LentUnderruns(), 2u);
    // A device chosen meanwhile is where it plays again.
    auto* device = Find<QComboBox>("device");
    device->setCurrentIndex(1);
    emit device->activated(1);
    EXPECT_EQ(output->ring, &borrowed);
    host->GiveBackOutput();
    EXPECT_FALSE(host->OutputLent());
    EXPECT_TRUE(host->Playing());
    EXPECT_EQ(output->played.back(), "Speakers");
    EXPECT_NE(output->ring, &borrowed);
    EXPECT_TRUE(Find<QLabel>("lamp")->property("lit").toBool());

    // Stopped while lent (its window closed, or the remote control): it stays quiet afterwards.
    ASSERT_FALSE(host->LendOutput("QM-7104 loopback", borrowed));
    EXPECT_FALSE(host->SetOutput(false));
    host->GiveBackOutput();
    EXPECT_FALSE(host->Playing());
    EXPECT_FALSE(output->playing);

    // Quiet before: quiet after, the output closed.
    ASSERT_FALSE(host->LendOutput("QM-7104 loopback", borrowed));
    EXPECT_TRUE(output->playing);
    host->GiveBackOutput();
    EXPECT_FALSE(output->playing);
    EXPECT_FALSE(host->Playing());

    // A device that does not open is not lent, and nothing stays taken.
    output->opens = false;
    EXPECT_TRUE(host->LendOutput("Gone", borrowed));
    EXPECT_FALSE(host->OutputLent());
    output->opens = true;
    QTest::mouseClick(Find<QPushButton>("play"), Qt::LeftButton);
    EXPECT_TRUE(host->Playing());
    EXPECT_EQ(output->played.back(), "Speakers");
}
