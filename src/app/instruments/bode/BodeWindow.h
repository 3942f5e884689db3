#pragma once
// The network analyzer's window: the sweep's settings, Run and Cancel with a progress bar, the
// Bode plot growing point by point, cursor and marker read-outs, reference traces, and export,
// save and load. Wiring only: the analyzer lives in the BodeHost, which outlives the window.
// UI thread only.

#include <QPointer>
#include <string>
#include <string_view>

#include "app/instruments/bode/BodeBench.h"
#include "app/instruments/bode/BodeHost.h"
#include "app/instruments/bode/BodePlot.h"
#include "app/instruments/InstrumentWindow.h"

class FileDialog;
class MessageBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class BodeWindow : public InstrumentWindow {
    Q_OBJECT
  public:
    // `messages` asks before a name the user typed without its extension replaces a file.
    BodeWindow(BodeBench& bench, FileDialog& dialog, MessageBox& messages,
               QWidget* parent = nullptr);

    BodePlot* plot() const { return plot_; }
    // Files written and read by path, for the buttons and the tests.
    bool ExportCsv(const std::string& path);
    bool ExportPng(const std::string& path);
    bool SaveSweep(const std::string& path);
    bool LoadSweep(const std::string& path);

  private:
    void Build();
    void Mirror();
    // Takes what the user typed; false (with the reason shown) when a value cannot be taken.
    bool ApplySettings();
    void UpdateMarkers();
    void ShowCursor(std::optional<double> hz);
    void Status(const QString& text);
    // Writes a file the user chose, saying in the status line how it went.
    bool WriteFile(const std::string& path, std::string_view bytes, const QString& done);

    BodeBench& bench_;
    BodeHost& host_;
    FileDialog& dialog_;
    MessageBox& messages_;
    QComboBox* output_ = nullptr;
    QComboBox* input_ = nullptr;
    BodePlot* plot_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* stop_ = nullptr;
    QLineEdit* points_ = nullptr;
    QLineEdit* level_ = nullptr;
    QLineEdit* averages_ = nullptr;
    QComboBox* mode_ = nullptr;
    QCheckBox* useCal_ = nullptr;
    QCheckBox* unwrapped_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* cursor_ = nullptr;
    QLabel* markers_ = nullptr;
    QLineEdit* halfPowerRef_ = nullptr;
    QLineEdit* phaseValue_ = nullptr;
    QPushButton* keepCal_ = nullptr;
    QLabel* calState_ = nullptr;
};
