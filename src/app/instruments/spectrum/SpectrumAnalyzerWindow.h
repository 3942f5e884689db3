#pragma once
// The spectrum and distortion analyzer's window: the spectra of either or both channels in the
// trace colours, read-outs in a side strip, a waterfall of the last two minutes, the cursor's
// read-out, Freeze, and export of the spectrum as CSV and PNG. Its settings live in qm7104.conf
// as spectrum.<key>. Wiring only: the analyzer is the program's one (SpectrumHost, which the remote
// commands share), the drawing SpectrumPlot's. UI thread.

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

#include "analysis/ReadoutPace.h"
#include "analysis/SpectrumAnalyzer.h"
#include "app/instruments/InstrumentWindow.h"
#include "app/instruments/spectrum/SpectrumHost.h"
#include "app/instruments/spectrum/SpectrumPlot.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtTimer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class SpectrumPlotView;
class WaterfallView;

class SpectrumAnalyzerWindow : public InstrumentWindow {
    Q_OBJECT
  public:
    static constexpr const char* kName = "SPECtrum";
    // How often the window looks for new input; each look analyzes the frames that came due
    // and draws the newest spectra once: 12.5 pictures a second follow a hand on a knob, and
    // each one drawn costs more than analyzing the frames.
    static constexpr int kTickMilliseconds = 80;
    // After this many looks that found nothing new, it looks only this often.
    static constexpr int kIdleTicks = 6;
    static constexpr int kIdleTickMilliseconds = 200;

    // Shows and drives `host`'s analyzer; Freeze ends with the window.
    SpectrumAnalyzerWindow(SpectrumHost& host, FileDialog& dialog, MessageBox& messages,
                           QWidget* parent = nullptr);
    ~SpectrumAnalyzerWindow() override;

    SpectrumAnalyzer& analyzer() { return analyzer_; }
    const SpectrumPreferences& preferences() const { return analyzer_.preferences(); }
    // As if the controls were set so; kept in qm7104.conf by the host.
    void setPreferences(const SpectrumPreferences& p);
    // One look at the input (the timer's work; tests call it).
    void Tick();
    // Writes the shown spectra: CSV lines "frequency,level[,level]" or the plot as PNG. A message
    // box says why when the file cannot be written.
    bool ExportCsv(const std::string& path);
    bool ExportPng(const std::string& path);
    // The read-out strip's text for a channel, as shown (tests).
    QString ReadoutText(int channel) const;
    QString CursorText() const;
    // Where the plot draws a frequency, in its own pixels.
    double PlotX(double hz) const;

  private:
    void BuildControls();
    void ShowPreferences();
    void TakeControls();
    void ShowReadouts();

    SpectrumHost& host_;
    SpectrumAnalyzer& analyzer_;
    FileDialog& dialog_;
    MessageBox& messages_;
    QTimer timer_;
    bool showing_ = false;  // controls being set from the settings: no feedback
    int idleTicks_ = 0;

    SpectrumPlotView* plot_ = nullptr;
    WaterfallView* waterfall_ = nullptr;
    QComboBox* size_ = nullptr;
    QComboBox* window_ = nullptr;
    QComboBox* averaging_ = nullptr;
    QSpinBox* averages_ = nullptr;
    QCheckBox* peakHold_ = nullptr;
    QComboBox* channels_ = nullptr;
    QCheckBox* logAxis_ = nullptr;
    QSpinBox* topDb_ = nullptr;
    QSpinBox* rangeDb_ = nullptr;
    QCheckBox* markers_ = nullptr;
    QCheckBox* waterfallShown_ = nullptr;
    QPushButton* freeze_ = nullptr;
    std::array<QLabel*, 2> readouts_{};
    std::array<QLabel*, 2> overload_{};
    QLabel* status_ = nullptr;  // what was refused, and why
    QtTimer readoutTimer_;
    ReadoutPace readoutPace_{readoutTimer_, [this] { ShowReadouts(); }};
};
