#pragma once
// The measurements window: both channels' automatic measurements of the last sweep's buffer,
// "----" where one cannot be made and "OVL" beside a channel whose input touched a rail.
// Wiring only: the numbers come from analysis/Measurements. It measures only while shown, once
// per sweep (Refresh). The instrument menu creates it when opened and deletes it when closed.
// Lives on the UI thread and reads ScopeState between sweeps.

#include <array>

#include "app/instruments/InstrumentWindow.h"

#include "analysis/Measurements.h"
#include "core/ScopeState.h"

class QLabel;

class MeasurementsWindow : public InstrumentWindow {
    Q_OBJECT
  public:
    static constexpr const char* kName = "MEASurement";
    explicit MeasurementsWindow(ScopeState& s, QWidget* parent = nullptr);

    // Measures the last sweep again; nothing while hidden.
    void Refresh();
    // How many times it measured (tests check that a hidden window does not).
    int refreshes() const { return refreshes_; }

  protected:
    void showEvent(QShowEvent* e) override;

  private:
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
};
