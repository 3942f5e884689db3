#pragma once
// Volts per channel: each input's sensitivity (typed, or "this input reads X V RMS now") and each
// generator output's V RMS at 0 dBFS, and the unit calibrated levels read in. The measurements,
// spectrum and generator windows open it; OK checks every field first, so a wrong one changes
// nothing. Wiring only: the arithmetic is core/VoltsCalibration. UI thread.

#include <QDialog>
#include <array>
#include <functional>

#include "core/ScopeState.h"

class QComboBox;
class QLabel;
class QLineEdit;

class VoltsDialog : public QDialog {
    Q_OBJECT
  public:
    // `changed` runs after OK stored a new calibration in s (and s.conf).
    VoltsDialog(ScopeState& s, std::function<void()> changed, QWidget* parent = nullptr);

    // Opens the dialog over `parent` and returns once it is closed.
    static void Edit(ScopeState& s, const std::function<void()>& changed, QWidget* parent);

  private:
    void TakeReading(size_t channel);
    void Store();

    ScopeState& s_;
    std::function<void()> changed_;
    std::array<QLineEdit*, 2> input_{};
    std::array<QLineEdit*, 2> reads_{};
    std::array<QLineEdit*, 2> output_{};
    QComboBox* unit_ = nullptr;
    QLabel* error_ = nullptr;
};
