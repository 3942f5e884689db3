#include "app/help/HelpWindows.h"

#include <QCoreApplication>

#ifndef QM_HELP_SOURCE_DIR
#define QM_HELP_SOURCE_DIR ""
#endif
#ifndef QM_BUILD_DIR
#define QM_BUILD_DIR ""
#endif

namespace {

// The source tree's topics serve only a program run from its build folder: an installed program
// finds just its own, so an installation without its topics shows up at once.
std::string SourceHelpFolder() {
    const QString program = QCoreApplication::applicationDirPath() + '/';
    return program.startsWith(QStringLiteral(QM_BUILD_DIR "/")) ? std::string(QM_HELP_SOURCE_DIR)
                                                                : std::string();
}

void Raise(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

HelpWindows::HelpWindows(ScopeState& s, std::function<InputListing()> listInputs,
                         PanelGuideWindow::Command runCommand, QtPrinter& printer,
                         Clipboard& clipboard, std::vector<HelpTopic> topics)
    : s_(s),
      listInputs_(std::move(listInputs)),
      runCommand_(std::move(runCommand)),
      printer_(printer),
      clipboard_(clipboard),
      folder_(FindHelpFolder(HelpFolderCandidates(
          QCoreApplication::applicationDirPath().toStdString(), SourceHelpFolder()))),
      topicList_(std::move(topics)) {}

HelpWindows::~HelpWindows() {
    ending_ = true;
    delete guide_.data();
    delete topics_.data();
}

void HelpWindows::ReportClosing(QWidget* window) {
    QObject::connect(window, &QObject::destroyed, [this] {
        if (!ending_ && onClosed_) onClosed_();
    });
}

void HelpWindows::ShowPanelGuide() {
    if (!guide_) {
        guide_ = new PanelGuideWindow(s_, listInputs_, *this, runCommand_,
                                      instrumentActions_ ? instrumentActions_()
                                                         : QList<QAction*>{});
        ReportClosing(guide_);
    }
    Raise(guide_);
}

void HelpWindows::ShowTopics() {
    if (!topics_) {
        topics_ = new HelpWindow(flags_, folder_, topicList_, &printer_, &clipboard_);
        topics_->SetPrintDialogs(files_, messages_);
        // Closed, the topics hand the keys back to the guide if it is open (More Help opened
        // them there), otherwise to the face.
        QObject::connect(topics_, &QObject::destroyed, [this] {
            if (ending_) return;
            if (guide_)
                Raise(guide_);
            else if (onClosed_)
                onClosed_();
        });
    }
    Raise(topics_);
}
