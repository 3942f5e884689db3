#pragma once
// The running program: builds the face, the capture, the storage, the help windows, the remote
// control and every instrument of the registry, and owns them all. The face (Scopeform) is its
// window; the instruments are rows of InstrumentRegistry. Lives on the UI thread and owns
// ScopeState; the capture thread only hands over whole buffers through CaptureHost.

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "app/program/CaptureHost.h"
#include "app/help/HelpWindows.h"
#include "app/program/InstrumentMenu.h"
#include "app/program/RoutedMessageBox.h"
#include "app/program/InstrumentRegistry.h"
#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "engine/Sweep.h"
#include "panel/FrontPanel.h"
#include "platform/SoundInput.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtImageEncoder.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtSurface.h"
#include "platform/sound/SoundFile.h"
#include "storage/DisplayStorage.h"

class BodeBench;
class GeneratorHost;
class LoggerPanel;
class MeasurementsWindow;
class QAction;
class RemoteControl;
class Scopeform;

class Program : public QObject {
    Q_OBJECT
  public:
    // Captures from the system's sound inputs.
    Program();
    // Captures from the given input (tests); `instruments` replaces the registry's rows (a test
    // adds its own).
    explicit Program(std::unique_ptr<SoundInput> input,
                     std::vector<InstrumentRow> instruments = ProgramInstruments());
    ~Program() override;

    // Start-up: shows the face, runs the panel's start-up, loads the instruments' settings and
    // opens the windows that were open at the last Off.
    void Start();

    // Runs `command` as the face runs its own: the capture held back, the face mirrored after.
    void RunFaceCommand(const std::function<void()>& command);
    // Copies PanelView into the face and refreshes the open instrument windows.
    void Mirror();

    Scopeform& face() { return *face_; }
    ScopeState& state() { return *s_; }
    PanelView& panel() { return panel_; }
    FrontPanel& logic() { return logic_; }
    CaptureHost& capture() { return *capture_; }
    QtSurface& screenSurface() { return picture1_; }
    HelpWindows& help() { return *help_; }
    LoggerPanel& loggerPanel() { return *logger_; }
    // The windows beside the face, by name: the right-click menu, and what the remote layer opens.
    InstrumentMenu& instruments() { return *instruments_; }
    const std::vector<InstrumentRow>& instrumentRows() const { return rows_; }
    // The host an instrument's row made (InstrumentRow::makeHost), as the type it made.
    template <typename T>
    T& host(std::string_view name) {
        return *static_cast<T*>(FindHost(name));
    }
    // The registry's instruments the tests and the remote layer reach by type.
    GeneratorHost& generator();
    BodeBench& bode();
    // The measurements window while it is open, or null.
    MeasurementsWindow* measurements() const;
    // The one file dialog, printer and message boxes of the program, shared by every window.
    QtFileDialog& fileDialog() { return dlgfile_; }
    // An instrument's own file dialog (by its settings prefix): it offers the name that
    // instrument chose last, never the face's or another instrument's.
    QtFileDialog& fileDialog(const std::string& instrument);
    QtPrinter& printer() { return printer_; }
    RoutedMessageBox& messages() { return messages_; }
    DisplayStorage& storage() { return storage_; }
    RemoteControl& remote() { return *remote_; }

    // Remote control over SCPI on address:port; the menu's row names where it listens. An
    // address beyond this machine, or a port that cannot be opened, is told in a message box
    // and on standard error. False when it cannot listen (remoteError() says why).
    bool StartRemote(const QString& address, quint16 port);
    void StopRemote();
    QString remoteError() const;
    // Whether the user left remote control on (the instrument menu's choice, kept in
    // qm7104.conf); the program then listens on loopback, port 5025, from the start.
    bool RemoteWantedAtStart() const;

  private:
    Program(std::unique_ptr<SoundInput> input, bool systemInput, std::vector<InstrumentRow> rows);
    void BuildInstrumentMenu();
    void SetRemoteFromMenu(bool on);
    // The menu's row: its check and where remote control listens ("off" when it does not).
    void ShowRemoteState(const QString& state);
    void* FindHost(std::string_view name) const;

    // First, so it goes last: the face's child widgets (the logger's panel) outlive the rest as
    // they did when the face owned everything.
    std::unique_ptr<Scopeform> face_;
    std::unique_ptr<ScopeState> s_;
    PanelView panel_;
    QtSurface picture1_;
    // The cursor background the sweep keeps: the screen without its cursor lines.
    QtSurface picture3_;
    Screen screen_{picture1_, picture3_};
    QtMessageBox messageBoxes_;
    // Every command's message boxes; a remote command's are kept for its client instead.
    RoutedMessageBox messages_{messageBoxes_};
    // The one file dialog every file command shares, so the last path is offered again.
    QtFileDialog dlgfile_;
    std::map<std::string, std::unique_ptr<QtFileDialog>> instrumentDialogs_;
    std::unique_ptr<CaptureHost> capture_;
    QtPrinter printer_;
    QtClipboard clipboard_;
    QtImageEncoder imageEncoder_;
    SndfileReader soundFiles_;
    DisplayStorage storage_;
    FrontPanel logic_;
    LoggerPanel* logger_ = nullptr;  // Frame2, the data logger, a child of the face
    std::unique_ptr<HelpWindows> help_;
    std::unique_ptr<RemoteControl> remote_;
    QAction* remoteAction_ = nullptr;  // the instrument menu's remote-control switch
    std::vector<InstrumentRow> rows_;
    // One per row, in row order (null for a row without a host): a later row's host may use an
    // earlier one's, so they go in reverse order.
    std::vector<std::shared_ptr<void>> hosts_;
    // Last, so it goes first: the instrument windows it closes may still use the rest.
    std::unique_ptr<InstrumentMenu> instruments_;
};
