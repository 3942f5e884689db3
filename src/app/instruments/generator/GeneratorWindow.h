#pragma once
// The signal generator's window: per channel the waveform, frequency, level, offset, phase, duty
// cycle, sweep and on/off; the output device; Play, a lamp that shows it playing and the underrun
// count. Wiring only: every change goes to the GeneratorHost, which refuses what is out of range,
// and the widgets mirror what it holds. Closing the window stops the output. UI thread only.

#include <QComboBox>
#include <array>

#include "app/instruments/InstrumentWindow.h"
#include "core/ScopeState.h"
#include "app/instruments/generator/GeneratorHost.h"
#include "app/widgets/RangeToldSpinBox.h"

class QCheckBox;
class QLabel;
class QPushButton;

// A chooser that lists the devices afresh each time it opens.
class DeviceCombo : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

class GeneratorWindow : public InstrumentWindow {
    Q_OBJECT
  public:
    // s: volts per channel, shown beside each level and edited with Volts….
    GeneratorWindow(GeneratorHost& host, ScopeState& s, QWidget* parent = nullptr);
    // Each level's V RMS again, after volts per channel changed elsewhere.
    void ShowVolts();
    // Stops the output: nothing plays unseen.
    ~GeneratorWindow() override;

  private:
    struct Channel {
        QCheckBox* on = nullptr;
        QComboBox* waveform = nullptr;
        RangeToldDoubleBox* frequency = nullptr;
        RangeToldDoubleBox* level = nullptr;
        QLabel* volts = nullptr;  // the level's V RMS on a calibrated output
        RangeToldDoubleBox* offset = nullptr;
        RangeToldDoubleBox* phase = nullptr;
        RangeToldDoubleBox* duty = nullptr;
        RangeToldDoubleBox* sweepStart = nullptr;
        RangeToldDoubleBox* sweepStop = nullptr;
        RangeToldDoubleBox* sweepTime = nullptr;
        QCheckBox* sweepRepeat = nullptr;
    };

    QWidget* BuildChannel(size_t c);
    void ChannelEdited(size_t c);
    void ListDevices();
    void Mirror();
    void Say(const std::string& text);

    GeneratorHost& host_;
    ScopeState& s_;
    std::array<Channel, 2> channel_;
    DeviceCombo* device_ = nullptr;
    QPushButton* play_ = nullptr;
    QLabel* lamp_ = nullptr;
    QLabel* underruns_ = nullptr;
    QLabel* status_ = nullptr;
};
