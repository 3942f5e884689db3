#pragma once
// The topic viewer window " Help": the topic list, the read-only rich-text box, its menus (hide
// or show the topics, print the topic, the background colour) and the right-click Copy. Wiring
// only: the layout and the flags are HelpViewer's, the files are read by the rich-text reader.
// Destroyed when closed; the flags it changes outlive it. UI thread only.

#include <QMainWindow>
#include <string>
#include <vector>

#include "help/HelpViewer.h"

class QAction;
class QListWidget;
class QMenu;
class QTextEdit;
class Clipboard;
class FileDialog;
class MessageBox;
class QtPrinter;

class HelpWindow : public QMainWindow {
    Q_OBJECT
  public:
    // The list shows `topics`, read from `folder`; printer and clipboard are the program's own
    // (either may be null, which leaves that command without effect).
    HelpWindow(HelpViewerFlags& flags, std::string folder, std::vector<HelpTopic> topics,
               QtPrinter* printer, Clipboard* clipboard, QWidget* parent = nullptr);

    // The file dialog and the message boxes of Print Topic: without a printer it offers a PDF
    // file, like the face's Plot. Without them it prints only on a printer.
    void SetPrintDialogs(FileDialog* files, MessageBox* messages) {
        files_ = files;
        messages_ = messages;
    }

    // The click on a list entry: loads its topic; a file that does not load keeps the topic
    // on view. Then the text goes back to its top.
    void ShowTopic(int index);

    QListWidget* topicList() const { return list1_; }
    QTextEdit* textBox() const { return rtb1_; }
    const HelpViewerView& view() const { return view_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    bool LoadTopic(int index);
    int OuterWidthTwips() const;
    int OuterHeightTwips() const;
    void Mirror();
    void ToggleTopics();
    void ToggleBackground();
    void PrintTopic();
    void CopySelection();

    HelpViewerFlags& flags_;
    HelpViewerView view_;
    HelpViewer logic_{flags_, view_};
    std::string folder_;
    std::vector<HelpTopic> topics_;
    QtPrinter* printer_;
    Clipboard* clipboard_;
    FileDialog* files_ = nullptr;
    MessageBox* messages_ = nullptr;
    QListWidget* list1_;
    QTextEdit* rtb1_;
    QAction* mnuShow_;
    QAction* mnuPrint_;
    QAction* mnuColor_;
    QMenu* mnupopup_;
    QAction* mnuCopy_;
};
