#pragma once
// The main window: the instrument face. It builds its widgets from the face table, turns their
// events into calls of the front panel's logic and mirrors PanelView back into the widgets.
// Wiring only. Lives on the UI thread and owns ScopeState.

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/BodeBench.h"
#include "app/CaptureHost.h"
#include "app/GeneratorHost.h"
#include "app/HelpWindows.h"
#include "app/InstrumentMenu.h"
#include "app/RoutedMessageBox.h"
#include "app/SpectrumHost.h"
#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "engine/Sweep.h"
#include "panel/FaceLayout.h"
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

class QAction;
class QLabel;
class LoggerPanel;
class MeasurementsWindow;
class RemoteControl;
class QLineEdit;
class Lamp;
class ScreenView;

class Scopeform : public QWidget, private WindowHost {
    Q_OBJECT
  public:
    // Captures from the system's sound inputs.
    explicit Scopeform(QWidget* parent = nullptr);
    // Captures from the given input (tests).
    explicit Scopeform(std::unique_ptr<SoundInput> input, QWidget* parent = nullptr);
    ~Scopeform() override;

    // Start-up: shows the window, runs the panel's start-up and gives the title line the focus.
    void Start();

    // What the logic has written, for tests and the other windows.
    ScopeState& state() { return *s_; }
    PanelView& panel() { return panel_; }
    CaptureHost& capture() { return *capture_; }
    QtSurface& screenSurface() { return picture1_; }
    HelpWindows& help() { return *help_; }
    LoggerPanel& loggerPanel() { return *logger_; }
    // The windows beside the face, by name: the right-click menu, and what the remote layer opens.
    InstrumentMenu& instruments() { return *instruments_; }
    GeneratorHost& generator() { return *generator_; }
    // The network analyzer, which runs with its window closed too (the remote control).
    BodeBench& bode() { return *bode_; }
    // The one file dialog and printer of the program, shared by every window's commands.
    QtFileDialog& fileDialog() { return dlgfile_; }
    QtPrinter& printer() { return printer_; }
    DisplayStorage& storage() { return storage_; }
    // The measurements window while it is open, or null.
    MeasurementsWindow* measurements() const;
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

    // Copies lamps, captions, box texts and visibility from PanelView into the widgets and
    // repaints the screen; sets only what changed.
    void Mirror();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    Scopeform(std::unique_ptr<SoundInput> input, bool systemInput, QWidget* parent);
    void BuildFace();
    void BuildInstrumentMenu();
    // After a window or panel beside the face closes: the face is active and has the keys.
    void TakeFocusBack();
    void Minimize() override;
    void CloseWindow() override;
    void OnClick(const QString& control);
    void OnMouseDown(const QString& control, int button);
    void OnScreenPointer(int buttons, double x, double y);
    void OnTitleStripPress(double x, double y);
    void OnTitleStripMove(int buttons, double x, double y);
    void OnKey(int keyCode);

    std::unique_ptr<ScopeState> s_;
    PanelView panel_;
    QtSurface picture1_;
    // The cursor background the sweep keeps: the screen without its cursor lines.
    QtSurface picture3_;
    Screen screen_{picture1_, picture3_};
    QtMessageBox messageBoxes_{this};
    // Every command's message boxes; a remote command's are kept for its client instead.
    RoutedMessageBox messages_{messageBoxes_};
    // The one file dialog every file command shares, so the last path is offered again.
    QtFileDialog dlgfile_{this};
    std::unique_ptr<CaptureHost> capture_;
    QtPrinter printer_;
    QtClipboard clipboard_;
    QtImageEncoder imageEncoder_;
    SndfileReader soundFiles_;
    DisplayStorage storage_{*s_,      panel_,     screen_,       dlgfile_,   messages_,
                            printer_, clipboard_, imageEncoder_, soundFiles_};
    FrontPanel logic_;
    std::unique_ptr<HelpWindows> help_;
    std::unique_ptr<RemoteControl> remote_;
    QAction* remoteAction_ = nullptr;  // the instrument menu's remote-control switch
    void SetRemoteFromMenu(bool on);
    // The menu's row: its check and where remote control listens ("off" when it does not).
    void ShowRemoteState(const QString& state);
    QImage face_;

    template <typename W, typename Field>
    struct Mirrored {
        W* widget;
        Field PanelView::*field;
    };
    std::vector<Mirrored<Lamp, Color>> lamps_;
    std::vector<Mirrored<QLabel, Caption>> labels_;
    std::vector<std::pair<QLabel*, QFont>> readouts_;  // boxes whose text shrinks to fit
    std::vector<Mirrored<QLineEdit, Caption>> entries_;
    QWidget* frame1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    ScreenView* screenView_ = nullptr;
    LoggerPanel* logger_ = nullptr;  // Frame2, the data logger

    // The key event last seen and where, so that a key travelling up to the parents after the
    // focused control ignored it is handled once.
    // Off has run to its end; closing now ends the program.
    bool switchedOff_ = false;
    bool closingFromOutside_ = false;
    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastKeyTarget_;

    // The spectrum analyser, with or without its window (the remote control reads it too).
    std::unique_ptr<SpectrumHost> spectrum_;
    // The signal generator, with or without its window (the remote control drives it too).
    std::unique_ptr<GeneratorHost> generator_;
    // Before the menu, after the capture: a running sweep hands the capture back as it goes.
    std::unique_ptr<BodeBench> bode_;
    // Last, so it goes first: the instrument windows it closes may still use the rest.
    std::unique_ptr<InstrumentMenu> instruments_;
};
