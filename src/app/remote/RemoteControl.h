#pragma once
// Remote control of the running instrument: the RemoteHost of the SCPI tree over the face's
// logic, the capture and the windows, and the socket server that carries it. Wiring only; the
// commands themselves live in src/remote. Lives on the UI thread.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/RemoteHost.h"

class CaptureHost;
class FrontPanel;
class ImageEncoder;
class RemoteServer;
class RoutedMessageBox;
class Surface;
class WindowCatalog;

// What the command line asks of remote control.
struct RemoteOptions {
    bool enabled = false;  // --remote, --remote=PORT or --remote-bind=ADDRESS given
    QString address = "127.0.0.1";
    quint16 port = 5025;
};
// Reads --remote, --remote=PORT and --remote-bind=ADDRESS (which needs no --remote of its own);
// other arguments are left alone. nullopt with `error` set when a value is bad.
std::optional<RemoteOptions> ParseRemoteArguments(const QStringList& args, QString* error);

class RemoteControl : public QObject, public RemoteHost {
    Q_OBJECT
  public:
    struct Parts {
        ScopeState& state;
        FrontPanel& panel;
        CaptureHost& capture;
        Surface& screen;
        ImageEncoder& images;
        RoutedMessageBox& messages;
        // Runs a command as the face runs its own: capture held back, the face mirrored after.
        std::function<void(const std::function<void()>&)> runCommand;
        // *RST of the instruments beside the face (the generator's output goes off).
        std::function<void()> resetInstruments;
    };
    explicit RemoteControl(Parts parts, QObject* parent = nullptr);
    ~RemoteControl() override;

    // The windows that open and close by name (":DISPlay:WINDow:OPEN MEAS").
    void SetWindows(WindowCatalog* windows) { windows_ = windows; }
    // The network analyzer the :BODE rows drive; *OPC? waits for its sweep.
    void SetBode(BodeControl* bode) { bode_ = bode; }
    BodeControl* Bode() override { return bode_; }
    // The network analyzer's sweep, state or settings changed: a sweep that ended waking the
    // waiting clients, one aborted with a reason putting it in every client's error queue.
    void BodeChanged();
    // The spectrum analyzer the :SPECtrum rows read. After :RUN, :SINGle or a change, its
    // read-outs come from input captured after it, and *OPC? waits for the first.
    void SetSpectrum(SpectrumControl* spectrum) { spectrum_ = spectrum; }
    SpectrumControl* SpectrumAnalysis() override;
    // The signal generator the :SOURce and :OUTPut rows drive. A change counts as in force once
    // it can have reached the input (*OPC?, :SINGle).
    void SetGenerator(GeneratorControl* generator) { generator_ = generator; }
    GeneratorControl* Generator() override { return generator_; }

    // A change takes effect at the input `settleSeconds` from now: buffers from before do not
    // count for :SINGle and :RUN, and *OPC? waits until then. One `atInput` (not only the
    // analyzer's settings) leaves the last buffer unmeasured until a buffer after it is in.
    // Every change comes here, whoever made it: a command, an instrument's window, the
    // generator stopping on its own.
    void MarkChange(double settleSeconds, bool atInput = true);

    // Listens on address:port; false when it cannot (errorString() says why).
    bool Listen(const QString& address, quint16 port);
    void Close();
    bool Listening() const;
    QString errorString() const;
    RemoteServer& server() { return *server_; }

    // RemoteHost
    std::string Version() override;
    std::optional<std::string> SelfTest() override;
    void Reset() override;
    bool OperationsPending() override;
    void Run() override;
    void Stop() override;
    void Single() override;
    bool Running() override;
    std::vector<std::string> InputNames() override;
    int CurrentInput() override;
    void SelectInput(int number) override;
    const ScopeState& State() override;
    void SetVoltsCalibration(const VoltsCalibration& c) override;
    bool SweepCurrent() override { return !sweepStale_; }
    std::optional<std::string> ScreenPng() override;
    std::vector<std::string> WindowNames() override;
    bool SetWindowOpen(std::string_view pattern, bool open) override;
    std::string TakeMessage() override;

  signals:
    // A client changed volts per channel: windows that show them mirror it.
    void voltsChanged();

  private:
    using Clock = std::chrono::steady_clock;
    // What the input holds behind the sound before handing it over, as it reports it.
    Clock::duration InputHeld() const;

    void AfterSweep();
    // The capture has just opened its device: the buffer it fills is new input.
    void CaptureOpened();
    // Starts the timer that wakes the waiting clients when the last change is in force; false
    // when it is already.
    bool WakeWhenSettled();

    Parts parts_;
    std::unique_ptr<RemoteServer> server_;
    WindowCatalog* windows_ = nullptr;
    BodeControl* bode_ = nullptr;
    SpectrumControl* spectrum_ = nullptr;
    GeneratorControl* generator_ = nullptr;
    QString error_;
    bool singleArmed_ = false;        // stop after the next sweep
    bool stopPending_ = false;        // that sweep came; the Stop follows once it is over
    bool runAwaited_ = false;         // the first sweep after :RUN has not come yet
    bool bodeSweeping_ = false;       // a network sweep was seen running and has not been seen end
    bool spectrumInUse_ = false;      // a client has read the spectrum: *OPC? waits for it too
    bool spectrumAwaited_ = false;    // no read-out from input after the last change yet
    bool sweepStale_ = false;         // the last buffer swept began before the last change
    Clock::time_point freshFrom_{};   // input captured before this predates the last change
    Clock::time_point bufferFrom_{};  // the earliest the buffer being filled may start
    QTimer settled_;                  // wakes the waiting clients when a change is in force
};
