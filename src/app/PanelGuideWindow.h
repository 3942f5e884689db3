#pragma once
// The panel guide window "Help" (helpform): the annotated picture of the face with its 42
// captions, the "Soundcard Setup" menu that shows the input chooser "Record Source", and "More
// Help", which opens the topic viewer. Not modal: the face and the capture go on meanwhile.
// Destroyed when closed; deviceId, which the chooser sets, belongs to ScopeState. UI thread only.

#include <QImage>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

    PanelGuideWindow(int32_t& deviceId, std::function<std::vector<std::string>()> deviceNames,
                     HelpHost& help, Command runCommand, QWidget* parent = nullptr);

    QGroupBox* chooser() const { return frame1_; }
    QListWidget* deviceList() const { return list1_; }

    // "Soundcard Setup": the chooser, with the device list read afresh.
    void ShowChooser();

  private:
    void FillDeviceList();

    int32_t& deviceId_;
    std::function<std::vector<std::string>()> deviceNames_;
    HelpHost& help_;
    Command runCommand_;
    QGroupBox* frame1_;
    QPushButton* command1_;
    QListWidget* list1_;
    bool filling_ = false;
};
