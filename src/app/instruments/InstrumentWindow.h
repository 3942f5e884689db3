#pragma once
// The base of every instrument window beside the face (measurements, spectrum, generator,
// network analyzer): an ordinary top-level window with its own taskbar entry, which closes on
// its own (its Close button, Escape, or the window manager) and never ends the program.
//
// An instrument is one row of app/program/InstrumentRegistry.cpp and one folder: its window
// derives from this class with its remote name, builds its inside as any QWidget does and puts
// MakeCloseButton() in it; the how-to at the top of InstrumentRegistry.h says the rest.
// The instrument menu makes the window from the row's factory when it is opened, hands it the
// row's settings prefix (settingsKey(): its own keys are `settingsKey() + ".<key>"` in
// ScopeState::conf, which Off writes), keeps its place and open state under the same prefix and
// deletes it when it closes; it must not outlive what its factory handed it. A window that must
// stop something when it closes (a generator's output) does so in its destructor.
// UI thread only.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

class QPushButton;

// Escape closes `window`, as it closes a dialog: no window manager is needed for that. An open
// drop-down or menu takes its Escape first and closes alone. Every window beside the face has it
// (the base below gives it to the instruments).
void CloseOnEscape(QWidget* window);

class InstrumentWindow : public QWidget {
    Q_OBJECT
  public:
    // `name` is the remote name ("SPECtrum"), which is also the object name.
    explicit InstrumentWindow(std::string name, QWidget* parent = nullptr);

    const std::string& name() const { return name_; }
    // The prefix of this window's keys in qm7104.conf ("spectrum"), the registry row's; the
    // instrument menu sets it as soon as the factory has made the window.
    const std::string& settingsKey() const { return key_; }
    void setSettingsKey(std::string key) { key_ = std::move(key); }

    // A picture for an export: `picture` above a caption strip that names the instrument (the
    // window's title) with the date and time, then `lines` (the settings that matter, the
    // read-outs), so a picture found later says what it shows.
    QImage WithCaptionStrip(const QImage& picture, const QStringList& lines) const;

  protected:
    // A "Close" button that closes the window, to place in the window's layout.
    QPushButton* MakeCloseButton();

  private:
    std::string name_;
    std::string key_;
};
