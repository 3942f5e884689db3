#pragma once
// The panel guide window "Help" (helpform): the annotated picture of the face with its 42
// captions, the "Soundcard Setup" menu that shows the input chooser "Record Source", and "More
// Help", which opens the topic viewer; beside them an "Instruments" menu, so the windows beside
// the face are found without knowing the face's right-click menu. Not modal: the face and the capture go on meanwhile.
// Destroyed when closed; deviceId and the remembered input, which the chooser sets, belong to
// ScopeState. UI thread only.

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ScopeState.h"
#include "engine/InputChoice.h"
#include "help/HelpHost.h"
#include "help/PanelGuide.h"

class QAction;
class QGroupBox;
class QListWidget;
class QPushButton;

class PanelGuideWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Runs a command that reads or changes ScopeState (the chooser's click on deviceId), at a
    // moment when no sweep runs.
    using Command = std::function<void(std::function<void()>)>;

    // listInputs lists the inputs afresh (the chosen one's number following it); it is run as a
    // command. `instruments` are the entries of the Instruments menu (the program's instrument
    // menu; none leaves it out).
    PanelGuideWindow(ScopeState& s, std::function<InputListing()> listInputs, HelpHost& help,
                     Command runCommand, QList<QAction*> instruments = {},
                     QWidget* parent = nullptr);

    QGroupBox* chooser() const { return frame1_; }
    QListWidget* deviceList() const { return list1_; }

    // "Soundcard Setup": the chooser, with the device list read afresh.
    void ShowChooser();
    // "EXIT", or Escape in the chooser: hides it, the guide's main area takes the keys again.
    void HideChooser();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void FillDeviceList();

    ScopeState& s_;
    std::function<InputListing()> listInputs_;
    InputListing listing_;
    HelpHost& help_;
    Command runCommand_;
    QGroupBox* frame1_;
    QPushButton* command1_;
    QListWidget* list1_;
    bool filling_ = false;
};
