#pragma once
// The spectrum analyzer's home in the program: one analyzer over the continuous input, which the
// window and the remote commands share. Nothing runs while nobody asks: the open window brings it
// up to date on its timer, a remote query when it comes. One that comes after a pause (the window
// closed) starts the averages afresh over the input of the last moments, so it never answers
// from old input. Its settings live in qm7104.conf as spectrum.<key>. UI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <string>

#include "analysis/SpectrumAnalyzer.h"
#include "core/ConfStore.h"
#include "core/ScopeState.h"
#include "platform/InputRing.h"
#include "platform/fft/FftwRealFft.h"

class SpectrumHost : public QObject, public SpectrumControl {
    Q_OBJECT
  public:
    // Longer than this without an update, the analyzer starts afresh at the next.
    static constexpr int kPauseMilliseconds = 500;

    // The level meter's reference comes from `s`, the settings from `conf` as `<prefix>.<key>`
    // (the registry's prefix: "spectrum.size").
    SpectrumHost(const InputRing& input, const ScopeState& s, ConfStore& conf, std::string prefix,
                 QObject* parent = nullptr);
    ~SpectrumHost() override;

    // Reads its settings again (after start-up has read the settings file).
    void LoadConfig();

    // Analyses what has come in; true when the spectra and read-outs changed.
    bool Update();

    // The scope's settings it reads (the input the capture uses).
    const ScopeState& state() const { return s_; }

    // SpectrumControl
    // With the calibration in force now, so a unit asked for follows a change just made.
    SpectrumAnalyzer& analyzer() override {
        analyzer_.setCalibration(s_.volts);
        return analyzer_;
    }
    SpectrumAnalyzer& Current() override;
    void SetPreferences(const SpectrumPreferences& p) override;
    void StartAfter(uint64_t frame) override;

  signals:
    // The settings changed (from the remote, or the window): show them.
    void changed();
    // The analysis settings changed (from the remote, or the window): read-outs from before are
    // no answers for them.
    void analysisChanged();

  private:
    const ScopeState& s_;
    ConfStore& conf_;
    const std::string prefix_;
    FftwRealFft fft_;
    SpectrumAnalyzer analyzer_;
    QElapsedTimer sinceUpdate_;  // invalid until the first update
    uint64_t freshFrom_ = 0;     // no frame analysed starts before it
    // A restart over recent input goes back no further than freshFrom_.
    void KeepFresh();
};
