#pragma once
// The network analyzer's home in the program: the analyzer over the output and input it is
// handed, and the timer that drives a running sweep. It outlives the window, so a sweep started
// by the remote control runs with the window closed. UI thread only.

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "analysis/BodeAnalyzer.h"

class BodeBench;

class BodeHost : public QObject, public BodeControl {
    Q_OBJECT
  public:
    // Advance runs this often while a sweep runs; the sweep keeps well over that ahead.
    static constexpr int kTickMs = 15;

    BodeHost(BodeOutput& output, BodeInput& input, QObject* parent = nullptr);
    ~BodeHost() override;

    BodeAnalyzer& analyzer() override { return analyzer_; }
    // Starts a sweep with the analyzer's settings; false with a message when it cannot.
    bool Run(std::string& error) override;
    bool Calibrate(std::string& error) override;
    void Abort() override;
    // Settings changed from outside the window: kept and shown.
    void SettingsChanged() override;
    std::function<void()> onSettingsChanged;
    // The devices are the bench's: it hands itself over once built.
    void SetBench(BodeBench* bench) { bench_ = bench; }
    std::vector<std::string> OutputNames() override;
    std::string OutputDevice() override;
    std::vector<std::string> InputNames() override;
    std::string InputDevice() override;
    std::optional<std::string> SetOutputDevice(const std::string& name) override;
    std::optional<std::string> SetInputDevice(const std::string& name) override;

  signals:
    // The points, the state or the settings changed.
    void changed();
    // A sweep aborted by itself (a device gone, an input gone silent), saying why.
    void faulted(const QString& reason);

  private:
    void Tick();

    BodeAnalyzer analyzer_;
    QTimer timer_;
    BodeBench* bench_ = nullptr;
};
