#pragma once
// The help windows of the program: shows the panel guide and the topic viewer, each created
// when shown if it is not open, and keeps the viewer's two flags for the whole run. The face's
// Help command and the logger's Help button reach it as a HelpHost. UI thread only.

#include <QList>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "app/help/HelpWindow.h"
#include "app/help/PanelGuideWindow.h"
#include "help/HelpHost.h"
#include "help/HelpViewer.h"

class Clipboard;
class QAction;
class QtPrinter;

class HelpWindows : public HelpHost {
  public:
    // The printer and the clipboard are the program's own: a topic printed in landscape leaves
    // the face's printout in landscape too.
    HelpWindows(ScopeState& s, std::function<InputListing()> listInputs,
                PanelGuideWindow::Command runCommand, QtPrinter& printer, Clipboard& clipboard,
                std::vector<HelpTopic> topics);
    // Closes what is open.
    ~HelpWindows() override;

    // Print Topic's file dialog and message boxes (see HelpWindow::SetPrintDialogs).
    void SetPrintDialogs(FileDialog& files, MessageBox& messages) {
        files_ = &files;
        messages_ = &messages;
    }

    // The entries of the guide's Instruments menu, asked for each time the guide is made.
    void SetInstrumentActions(std::function<QList<QAction*>()> actions) {
        instrumentActions_ = std::move(actions);
    }

    void ShowPanelGuide() override;
    void ShowTopics() override;

    // The open windows, or null.
    PanelGuideWindow* guide() const { return guide_; }
    HelpWindow* topics() const { return topics_; }
    HelpViewerFlags& flags() { return flags_; }
    // Called after either window has closed (the face takes the focus back).
    void setOnWindowClosed(std::function<void()> handler) { onClosed_ = std::move(handler); }
    // Where the topics are read from (tests point it elsewhere).
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& folder() const { return folder_; }

  private:
    void ReportClosing(QWidget* window);

    ScopeState& s_;
    std::function<InputListing()> listInputs_;
    PanelGuideWindow::Command runCommand_;
    QtPrinter& printer_;
    Clipboard& clipboard_;
    FileDialog* files_ = nullptr;
    MessageBox* messages_ = nullptr;
    HelpViewerFlags flags_;
    std::string folder_;
    std::vector<HelpTopic> topicList_;  // the viewer's list
    QPointer<PanelGuideWindow> guide_;
    QPointer<HelpWindow> topics_;
    std::function<void()> onClosed_;
    std::function<QList<QAction*>()> instrumentActions_;
    bool ending_ = false;
};
