#pragma once
// Remote control of the running instrument: the RemoteHost of the SCPI tree over the face's
// logic, the capture and the windows, and the socket server that carries it. Wiring only; the
// commands themselves live in src/remote. Lives on the UI thread.

#include <QObject>
#include <QString>
#include <QStringList>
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
    // An operation *OPC? may wait for has ended outside the capture (a network sweep): the
    // waiting clients get their answers.
    void OperationEnded();
    // An instrument stopped on its own (a device gone): -240 with the reason for every client,
    // whose next query would otherwise be its only clue.
    void InstrumentFault(const std::string& reason);
    // The spectrum analyser the :SPECtrum rows read.
    void SetSpectrum(SpectrumControl* spectrum) { spectrum_ = spectrum; }
    SpectrumControl* SpectrumAnalysis() override { return spectrum_; }
    // The signal generator the :SOURce and :OUTPut rows drive.
    void SetGenerator(GeneratorControl* generator) { generator_ = generator; }
    GeneratorControl* Generator() override { return generator_; }

    // Listens on address:port; false when it cannot (errorString() says why).
    bool Listen(const QString& address, quint16 port);
    void Close();
    bool Listening() const;
    QString errorString() const;
    RemoteServer& server() { return *server_; }

    // RemoteHost
    std::string Version() override;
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
    std::optional<std::string> ScreenPng() override;
    std::vector<std::string> WindowNames() override;
    bool SetWindowOpen(std::string_view pattern, bool open) override;
    std::string TakeMessage() override;

  private:
    void AfterSweep();

    Parts parts_;
    std::unique_ptr<RemoteServer> server_;
    WindowCatalog* windows_ = nullptr;
    BodeControl* bode_ = nullptr;
    SpectrumControl* spectrum_ = nullptr;
    GeneratorControl* generator_ = nullptr;
    QString error_;
    bool singleArmed_ = false;  // stop after the next sweep
    bool stopPending_ = false;  // that sweep came; the Stop follows once it is over
    bool runAwaited_ = false;   // the first sweep after :RUN has not come yet
};
