#pragma once
// The measurements window: both channels' automatic measurements of the last sweep's buffer,
// "----" where one cannot be made and "OVL" beside a channel whose input touched a rail.
// Wiring only: the numbers come from analysis/Measurements. It measures only while shown, at the
// read-outs' pace (at most five times a second, the last sweep's figures always shown in the
// end), in cells of a fixed size so a new text lays nothing out again. The remote answers measure
// on their own. The instrument menu creates it when opened and deletes it when closed.
// Lives on the UI thread and reads ScopeState between sweeps.

#include <array>

#include "app/instruments/InstrumentWindow.h"

#include "analysis/Measurements.h"
#include "analysis/ReadoutPace.h"
#include "core/ScopeState.h"
#include "platform/qt/QtTimer.h"

class QLabel;

class MeasurementsWindow : public InstrumentWindow {
    Q_OBJECT
  public:
    static constexpr const char* kName = "MEASurement";
    explicit MeasurementsWindow(ScopeState& s, QWidget* parent = nullptr);

    // A sweep: its figures are shown at the read-outs' pace; nothing while hidden.
    void Refresh();
    // How many times it measured and showed (tests check that a hidden window does not).
    int refreshes() const { return refreshes_; }

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    // Measures the last sweep and shows the figures.
    void ShowMeasurements();

    struct Row {
        const char* name;
        MeasureItem item;
        bool level;  // the RMS level (dBFS, or dBV/dBu on a calibrated input)
    };
    static constexpr int kRowCount = 13;
    static const Row kRows[kRowCount];

    ScopeState& s_;
    std::array<std::array<QLabel*, 2>, kRowCount> cells_{};
    std::array<QLabel*, 2> overload_{};
    QLabel* unit_ = nullptr;
    int refreshes_ = 0;
    QtTimer paceTimer_;
    ReadoutPace pace_{paceTimer_, [this] { ShowMeasurements(); }};
};
