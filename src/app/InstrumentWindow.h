#pragma once
// The base of every instrument window beside the face (measurements, spectrum, generator,
// network analyzer): an ordinary top-level window with its own taskbar entry, which closes on
// its own (its Close button, Escape, or the window manager) and never ends the program.
//
// To add an instrument:
//   1. Derive its window from InstrumentWindow, passing the remote name (a SCPI mnemonic such
//      as "SPECtrum"); build the inside as with any QWidget (a layout, widgets), and put
//      MakeCloseButton() somewhere in it.
//   2. Add one entry to the face's instrument menu in Scopeform::BuildInstrumentMenu():
//        instruments_->AddInstrument("SPECtrum", "Spectrum analyzer", QKeySequence("Ctrl+F"),
//                                    [this] { return new SpectrumWindow(...); });
//      Shortcuts taken: Ctrl+L (logger), F1 (guide); Ctrl+M, Ctrl+F, Ctrl+G and Ctrl+B are
//      left for the measurements, spectrum, generator and network analyzer. Keys the title
//      line uses for editing (Ctrl+A, C, V, X, Z, Y, K, plain letters) would never arrive.
//      The menu then creates the window when it is opened, from the face's right-click menu,
//      the shortcut, or `:DISPlay:WINDow:OPEN SPECtrum`, and raises the one already open.
// The menu keeps the window's place as `<name>.geometry` and whether it was open at Off as
// `<name>.open` in qm7104.conf (name in lower case: "spectrum.geometry"), and opens it again
// at the next start where it was. Settings of the window's own go into the same file as
// `<name>.<key>` (settingsKey() + ".size"): hand the window ScopeState::conf in its factory,
// read with conf.GetInt(...) and friends in the constructor and set them when they change;
// Off writes the file (core/ConfStore.h).
// The window is deleted when closed; it must not outlive what its factory handed it. A window
// that must stop something when it closes (a generator's output) does so in its destructor.
// UI thread only.

#include <QString>
#include <QWidget>
#include <string>

class QPushButton;

// Escape closes `window`, as it closes a dialog: no window manager is needed for that. Every
// window beside the face has it (the base below gives it to the instruments).
void CloseOnEscape(QWidget* window);

class InstrumentWindow : public QWidget {
    Q_OBJECT
  public:
    // `name` is the remote name ("SPECtrum"); the object name and settings key are made from it.
    explicit InstrumentWindow(std::string name, QWidget* parent = nullptr);

    const std::string& name() const { return name_; }
    // The prefix of this window's keys in qm7104.conf ("spectrum").
    const std::string& settingsKey() const { return key_; }

  protected:
    // A "Close" button that closes the window, to place in the window's layout.
    QPushButton* MakeCloseButton();

  private:
    std::string name_;
    std::string key_;
};
