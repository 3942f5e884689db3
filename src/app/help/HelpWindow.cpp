/*
 * Builds the topic viewer's widgets and menus, then routes each menu command through HelpViewer
 * (`logic_`), which updates `view_`; Mirror then copies `view_` onto the widgets. Sizes are kept
 * in twips and converted with kTwipsPerPixel at the edges. Loading a topic reads the file with the
 * rich-text reader and refills the text box through FillTextDocument. Print Topic and Copy go to
 * the printer and clipboard the window was given, and do nothing when those are null.
 */
#include "app/help/HelpWindow.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <optional>

#include "app/face/FacePainter.h"
#include "app/instruments/InstrumentWindow.h"
#include "app/help/RichTextView.h"
#include "help/RichText.h"
#include "platform/Clipboard.h"
#include "platform/qt/QtPrinter.h"

namespace {

// Each of the four fields is divided and truncated on its own, so the right edge can land one
// pixel off from the one that left plus width would give.
QRect Pixels(const HelpRect& r) {
    return QRect(r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel,
                 r.height / kTwipsPerPixel);
}

// "Times New Roman" in its design size, or the serif face that stands in for it.
QFont DesignFont(double points) {
    QFont f;
    // Qt uses the first family in this list that is installed.
    f.setFamilies({"Times New Roman", "Liberation Serif", "Nimbus Roman", "DejaVu Serif"});
    f.setPointSizeF(points);
    return f;
}

}  // namespace

HelpWindow::HelpWindow(HelpViewerFlags& flags, std::string folder, std::vector<HelpTopic> topics,
                       QtPrinter* printer, Clipboard* clipboard, QWidget* parent)
    : QMainWindow(parent),
      flags_(flags),
      folder_(std::move(folder)),
      topics_(std::move(topics)),
      printer_(printer),
      clipboard_(clipboard) {
    setObjectName("Help");
    setWindowTitle(" Help");
    // Closing deletes the window, together with `view_` and `logic_`; `flags_` refers to the
    // caller's flags, which outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DesignFont(9.75));

    auto* client = new QWidget(this);
    setCentralWidget(client);
    list1_ = new QListWidget(client);
    list1_->setObjectName("List1");
    rtb1_ = new QTextEdit(client);
    rtb1_->setObjectName("rtb1");
    rtb1_->setReadOnly(true);
    // Mouse and keyboard can select text for Copy, but the text cannot be edited.
    rtb1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rtb1_->document()->setDefaultFont(DesignFont(9.75));

    // These texts come from `view_` before logic_.Create runs; Mirror sets them again afterwards.
    mnuShow_ = menuBar()->addAction(QString::fromStdString(view_.mnuShow));
    mnuShow_->setObjectName("mnuShow");
    mnuPrint_ = menuBar()->addAction("Print Topic");
    mnuPrint_->setObjectName("mnuPrint");
    mnuColor_ = menuBar()->addAction(QString::fromStdString(view_.mnuColor));
    mnuColor_->setObjectName("mnuColor");
    // Closes without a window manager too.
    QAction* close = menuBar()->addAction("Close");
    close->setObjectName("mnuClose");
    connect(close, &QAction::triggered, this, &QWidget::close);
    CloseOnEscape(this);
    // The hidden menu is the text's right-click menu.
    mnupopup_ = new QMenu("popup", this);
    mnupopup_->setObjectName("mnupopup");
    mnuCopy_ = mnupopup_->addAction("Copy");
    mnuCopy_->setObjectName("mnuCopy");

    connect(mnuShow_, &QAction::triggered, this, &HelpWindow::ToggleTopics);
    connect(mnuPrint_, &QAction::triggered, this, &HelpWindow::PrintTopic);
    connect(mnuColor_, &QAction::triggered, this, &HelpWindow::ToggleBackground);
    connect(mnuCopy_, &QAction::triggered, this, &HelpWindow::CopySelection);
    // Replaces the standard context menu. The click position is in viewport coordinates, so it is
    // mapped from the viewport.
    rtb1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rtb1_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnupopup_->popup(rtb1_->viewport()->mapToGlobal(at)); });
    // Items were added in the order of `topics_`, so the row is the topic index.
    connect(list1_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowTopic(list1_->row(item)); });

    // Placed at 60, 645 twips with an outer size of 12435 x 7770.
    move(60 / kTwipsPerPixel, 645 / kTwipsPerPixel);
    resize(12435 / kTwipsPerPixel, 7770 / kTwipsPerPixel);

    // Creation: the insertion point's font, white, the four topics with none selected, the
    // Welcome topic, and the list hidden again if it was.
    rtb1_->setCurrentFont(DesignFont(kHelpInsertionPoints));
    for (const HelpTopic& topic : topics_)
        list1_->addItem(QString::fromUtf8(topic.listText.data(), qsizetype(topic.listText.size())));
    list1_->setCurrentRow(-1);
    // At its top, as a topic chosen in the list: filling the text box leaves its caret at the end.
    ShowTopic(0);
    // Create takes the current outer width in twips, so it runs after the resize above. Mirror
    // then applies the resulting layout.
    logic_.Create(OuterWidthTwips());
    Mirror();
}

int HelpWindow::OuterWidthTwips() const {
    // The frame geometry includes the window frame, so these are outer sizes.
    return frameGeometry().width() * kTwipsPerPixel;
}

int HelpWindow::OuterHeightTwips() const {
    return frameGeometry().height() * kTwipsPerPixel;
}

// Returns false when there is no path or the file does not read; the text box is left as it was,
// so the previous topic stays on view.
bool HelpWindow::LoadTopic(int index) {
    const std::string path = HelpTopicPath(folder_, topics_, index);
    if (path.empty()) return false;
    std::optional<RtfDocument> doc = ReadRtfFile(path);
    if (!doc) return false;
    // A file that reads with damage is replaced by DamagedTopicDocument, built from the topic's
    // file name and the damage found.
    if (!doc->damage.empty()) doc = DamagedTopicDocument(topics_[size_t(index)].fileName, doc->damage);
    FillTextDocument(*rtb1_->document(), *doc, DesignFont(9.75));
    return true;
}

void HelpWindow::ShowTopic(int index) {
    // The result is not checked, so the caret and scroll bar return to the top even when loading
    // fails.
    LoadTopic(index);
    rtb1_->moveCursor(QTextCursor::Start);
    rtb1_->verticalScrollBar()->setValue(0);
}

// This is the only place that applies `view_` to the widgets, so every change made through
// `logic_` is followed by a call here.
void HelpWindow::Mirror() {
    list1_->setGeometry(Pixels(view_.List1));
    rtb1_->setGeometry(Pixels(view_.rtb1));
    list1_->setVisible(view_.listVisible);
    mnuShow_->setText(QString::fromStdString(view_.mnuShow));
    mnuColor_->setText(QString::fromStdString(view_.mnuColor));
    for (QWidget* w : {static_cast<QWidget*>(list1_), static_cast<QWidget*>(rtb1_)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, ToQColor(view_.background));
        w->setPalette(pal);
    }
}

void HelpWindow::resizeEvent(QResizeEvent* e) {
    // The base class runs first, so the frame geometry passed to Resize is already the new one.
    QMainWindow::resizeEvent(e);
    logic_.Resize(OuterWidthTwips(), OuterHeightTwips());
    Mirror();
}

void HelpWindow::ToggleTopics() {
    logic_.ToggleTopics(OuterWidthTwips());
    Mirror();
}

void HelpWindow::ToggleBackground() {
    logic_.ToggleBackground();
    Mirror();
}

void HelpWindow::PrintTopic() {
    if (!printer_) return;
    // Landscape stays set for the rest of the run, the face's printout included.
    printer_->setOrientation(PageOrientation::Landscape);
    // Moving with the anchor also clears any selection.
    rtb1_->moveCursor(QTextCursor::Start);
    // The printer there is now; without one, a PDF file the user names.
    std::optional<PrintTarget> target;
    if (files_ && messages_)
        target = ChoosePrintTarget(*printer_, *files_, *messages_);
    else if (printer_->useSystemPrinter())
        target = PrintTarget{};
    // No target means the choice was cancelled or there is no system printer.
    if (!target) return;
    bool sent = false;
    if (printer_->beginExternalDocument()) {
        rtb1_->document()->print(&printer_->device());
        // `sent` stays false when the document could not be started, and that result goes to
        // FinishPrintTarget.
        sent = printer_->endExternalDocument();
    }
    if (messages_)
        FinishPrintTarget(*target, sent, *printer_, *messages_);
    else
        printer_->setOutputFile("");
}

void HelpWindow::CopySelection() {
    if (!clipboard_) return;
    clipboard_->clear();
    // With nothing selected, the clipboard receives an empty string after being cleared.
    clipboard_->setText(rtb1_->textCursor().selection().toPlainText().toStdString());
}
