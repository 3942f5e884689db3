#pragma once
// The data logger's panel Frame2 "Data Logger Setup": its boxes, check boxes, buttons and the
// graph Picture4 as real widgets over the middle of the face. Wiring only: each event becomes a
// call of the DataLogger, and LoggerView is mirrored back afterwards. Lives on the UI thread,
// where its timer ticks too.

#include <QGroupBox>
#include <functional>
#include <string>
#include <vector>

#include "core/PanelView.h"
#include "core/ScopeState.h"
#include "logger/DataLogger.h"
#include "logger/LoggerView.h"
#include "panel/FrontPanel.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtSurface.h"
#include "platform/qt/QtTimer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class LogGraphView;

class LoggerPanel : public QGroupBox, public LoggerPanelHost {
    Q_OBJECT
  public:
    // Frame2's place on the main window, in twips.
    static constexpr int kLeft = 2280;
    static constexpr int kTop = 360;
    static constexpr int kWidth = 7455;
    static constexpr int kHeight = 7095;

    // Save, Load and Export ask for their files in the program's shared dialog.
    LoggerPanel(ScopeState& s, const PanelView& panel, MessageBox& messages, FileDialog& dialog,
                QWidget* parent);
    ~LoggerPanel() override;

    // Start-up: the loaded logger settings into the boxes, the graph's grid when it is on.
    void Startup();
    // Right button on Save, on Load.
    void OpenFromSave() override;
    void OpenFromLoad() override;

    // Runs every logger command the panel's controls give; the default runs it at once. The
    // window puts its command guard here, so no sweep runs while a command and its dialogs do.
    void SetCommandRunner(std::function<void(const std::function<void()>&)> runner);

    DataLogger& logger() { return logger_; }
    LoggerView& view() { return view_; }
    QtSurface& graphSurface() { return picture4_; }

    // Copies LoggerView into the widgets (only what changed) and repaints the graph.
    void Mirror();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    void Build();
    void Run(const std::function<void()>& command);

    FileDialog& dialog_;
    LoggerView view_;
    QtSurface picture4_;
    QtClock clock_;
    QtTimer timer1_;
    DataLogger logger_;
    std::function<void(const std::function<void()>&)> runner_;

    std::vector<std::pair<QLineEdit*, std::string LoggerView::*>> boxes_;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    QLabel* label94_ = nullptr;
    LogGraphView* graph_ = nullptr;
};
