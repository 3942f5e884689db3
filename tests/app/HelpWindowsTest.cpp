// The help windows driven as a user drives them: the topic viewer's list, menus, right-click
// Copy and printing; the panel guide from the face's Help button, its input chooser and More
// Help; the guide's picture against the face table.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

#include "app/help/GuidePicture.h"
#include "app/help/HelpWindow.h"
#include "app/help/HelpWindows.h"
#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "help/RichText.h"
#include "panel/FaceLayout.h"
#include "platform/qt/QtPrinter.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileDialog.h"
#include "support/FakeMessageBox.h"
#include "support/FakeSoundInput.h"

// When an expectation on two QString values fails, gtest finds this overload and prints each side
// as quoted UTF-8 text instead of an unreadable object dump.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The repository's help folder, reached from the test data folder by going up two levels; tests
// that need a damaged or incomplete folder pass a temporary one to Open instead.
const std::string kTopics = std::string(QM_TEST_DATA_DIR) + "/../../help";

// Looks the action up by object name anywhere under the window. A missing name is recorded as a
// non-fatal failure that names the action, and the null pointer is still returned.
QAction* Menu(QWidget* window, const char* name) {
    QAction* a = window->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// Reads the Base role, which list and text views paint behind their content, so it reflects the
// viewer's background choice.
QColor Background(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

// Width and height of the first page of a PDF, in points.
QSizeF PdfPageSize(const QString& pdf) {
    // Runs the pdfinfo tool. If the tool is missing or does not finish within 10 s, an empty size
    // comes back, which callers reject with isEmpty.
    QProcess info;
    info.start("pdfinfo", {pdf});
    if (!info.waitForFinished(10000)) return {};
    // For output such as "Page size:  842 x 595 pts" the two captures give QSizeF(842, 595): wider
    // than tall, so landscape.
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)")
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return size.hasMatch() ? QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble())
                           : QSizeF();
}

// Each test builds one viewer around fakes for the clipboard, file dialog and message box, plus a
// printer whose list of names the test sets. The flags belong to the fixture, not to the window,
// so state survives a Close followed by a new Open.
class TopicViewerTest : public ::testing::Test {
  public:
    // If Close already destroyed the window, the QPointer is null and this delete does nothing.
    void TearDown() override { delete window.data(); }

    // The print dialogs are wired in before the window is shown. Waiting for exposure ensures the
    // first resize has run, so geometry checks see laid-out sizes.
    HelpWindow* Open(const std::string& folder = kTopics) {
        window = new HelpWindow(flags, folder, HelpTopicList(ProgramInstruments()), &printer,
                                &clipboard);
        window->SetPrintDialogs(&files, &messages);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        return window;
    }

    void Close() {
        window->close();
        // Closing leaves the window queued for deletion; flushing DeferredDelete destroys it so
        // the QPointer is already null at the check.
        QTest::qWait(1);  // the deferred delete
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }

    QString Text() const { return window->textBox()->toPlainText(); }

    // Clicks the centre of the row's rectangle on the viewport, so the choice goes through the
    // list's own mouse handling as a user's click would, not through setCurrentRow.
    void ClickEntry(int row) {
        QListWidget* list = window->topicList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    // Shared by every window a test opens; the hide-topics test and the resize loop read
    // topicsHidden from here.
    HelpViewerFlags flags;
    // The printers the system has, as the test sets them.
    QStringList printerNames;
    // The printer calls this lambda for the current names, so a change to printerNames mid-test is
    // seen at the next print.
    QtPrinter printer{[this] { return printerNames; }};
    FakeClipboard clipboard;
    FakeFileDialog files;
    FakeMessageBox messages;
    // Becomes null by itself when the window deletes itself on close, which Close and TearDown
    // rely on.
    QPointer<HelpWindow> window;
};

TEST_F(TopicViewerTest, TheGeneratorTopicSaysWhatTheBuiltInDevicesAre) {
    Open();
    // Row 6 is the "Signal Generator and Built-in Devices" entry, by the list order checked in the
    // next test.
    ClickEntry(6);
    EXPECT_TRUE(Text().contains("QM-7104 RC test network: a simulated circuit"))
        << Text().left(200).toStdString();
    EXPECT_TRUE(Text().contains("QM-7104 loopback: what the generator plays"));
}

TEST_F(TopicViewerTest, AFreshRunShowsWelcomeOnWhiteWithNoEntrySelected) {
    Open();
    EXPECT_EQ(window->windowTitle(), " Help");
    QListWidget* list = window->topicList();
    // Four general topics come first, then the instruments' topics, eight entries in all.
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->item(0)->text(), " Welcome");
    EXPECT_EQ(list->item(3)->text(), " Data Logging Help");
    // The instruments' topics follow the general ones, in the registry's order; the
    // measurements share the remote topic and are not listed twice.
    EXPECT_EQ(list->item(4)->text(), " Measurements and Remote Control");
    EXPECT_EQ(list->item(5)->text(), " Spectrum Analyzer");
    EXPECT_EQ(list->item(6)->text(), " Signal Generator and Built-in Devices");
    EXPECT_EQ(list->item(7)->text(), " Network Analyzer");
    // HelpTopicPath turns a list row into a file path under the folder given; rows 5 to 7 resolve
    // to the instruments' own topic files.
    const std::vector<HelpTopic> topics = HelpTopicList(ProgramInstruments());
    EXPECT_EQ(HelpTopicPath("/x", topics, 5), "/x/SpectrumHelp.rtf");
    EXPECT_EQ(HelpTopicPath("/x", topics, 6), "/x/GeneratorHelp.rtf");
    EXPECT_EQ(HelpTopicPath("/x", topics, 7), "/x/BodeHelp.rtf");
    EXPECT_EQ(list->item(4)->text(), " Measurements and Remote Control");
    EXPECT_EQ(list->item(5)->text(), " Spectrum Analyzer");
    EXPECT_EQ(list->item(6)->text(), " Signal Generator and Built-in Devices");
    EXPECT_EQ(list->item(7)->text(), " Network Analyzer");
    // The Welcome text is shown even though no row is selected, so loading it does not select row
    // 0.
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(Text().startsWith("Welcome to the QM-7104")) << Text().left(80).toStdString();
    EXPECT_TRUE(window->textBox()->isReadOnly());
    EXPECT_EQ(Background(window->textBox()), QColor(Qt::white));
    EXPECT_EQ(Background(list), QColor(Qt::white));
    EXPECT_EQ(Menu(window, "mnuShow")->text(), "Hide Topics");
    EXPECT_EQ(Menu(window, "mnuColor")->text(), "White Background");
    EXPECT_EQ(Menu(window, "mnuPrint")->text(), "Print Topic");
    // The text box stands beside the list after the first resize.
    EXPECT_EQ(window->textBox()->x(), 2975 / 15);
}

// The Welcome topic is longer than the window: it opens at its heading, not scrolled down.
TEST_F(TopicViewerTest, TheWelcomeTopicOpensAtItsTop) {
    Open();
    QTest::qWait(50);  // let the text box lay the topic out and settle its scroll bar
    QScrollBar* bar = window->textBox()->verticalScrollBar();
    // Requiring a nonzero maximum proves the topic really overflows the view, so a value of 0
    // shows it opened at the top rather than having nothing to scroll.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(window->textBox()->textCursor().position(), 0);
}

// A topic the reader refuses (over its size cap) shows the viewer's message in its place.
TEST_F(TopicViewerTest, ADamagedTopicSaysSo) {
    // Named Welcome.rtf so the viewer loads it as soon as it opens. The RTF framing adds 8 bytes
    // to kRtfMaxFileBytes letters, putting the file just over the cap.
    QTemporaryDir folder;
    QFile big(folder.filePath("Welcome.rtf"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("{\\rtf1 ");
    big.write(QByteArray(int(kRtfMaxFileBytes), 'a'));
    big.write("}");
    big.close();
    Open(folder.path().toStdString());
    // The message names both the file and the reason the reader gave.
    EXPECT_EQ(Text(),
              "The help topic Welcome.rtf cannot be shown: the file is damaged (it is larger "
              "than 1 MiB).");
}

// The first trigger changes only the caption and leaves the text white. The second changes the
// caption back and paints both the text box and the list grey-green.
TEST_F(TopicViewerTest, BackgroundMenuTwice) {
    Open();
    QAction* color = Menu(window, "mnuColor");
    color->trigger();
    EXPECT_EQ(color->text(), "Green Background");
    EXPECT_EQ(Background(window->textBox()), QColor(Qt::white));
    color->trigger();
    EXPECT_EQ(color->text(), "White Background");
    const QColor greyGreen(0xCB, 0xDD, 0xDD);  // &H00DDDDCB&
    EXPECT_EQ(Background(window->textBox()), greyGreen);
    EXPECT_EQ(Background(window->topicList()), greyGreen);
}

TEST_F(TopicViewerTest, HiddenTopicsStayHiddenAcrossCloseAndReopen) {
    Open();
    Menu(window, "mnuShow")->trigger();
    EXPECT_FALSE(window->topicList()->isVisible());
    // The window is destroyed here, but the fixture's flags keep the hidden state, so the next
    // window starts with the topics hidden.
    Close();

    Open();
    EXPECT_FALSE(window->topicList()->isVisible());
    EXPECT_EQ(Menu(window, "mnuShow")->text(), "Show Topics");
    EXPECT_EQ(window->textBox()->x(), 0);
    // With the list hidden, the text box starts at 0 and fills the outer width less 180 twips.
    EXPECT_EQ(window->textBox()->width(), (window->frameGeometry().width() * 15 - 180) / 15);

    Menu(window, "mnuShow")->trigger();
    EXPECT_TRUE(window->topicList()->isVisible());
    EXPECT_EQ(window->textBox()->x(), 2975 / 15);
}

// The cases alternate between hidden and shown topics at several sizes; the loop toggles the menu
// only when the flag differs from the case, so the cases can come in any order.
TEST_F(TopicViewerTest, ResizeSetsTheTextBoxWidth) {
    struct Case {
        bool hidden;
        int width, height;
    };
    const Case cases[] = {
        {false, 800, 450}, {true, 800, 450}, {true, 1000, 300}, {false, 900, 600}};
    Open();
    for (const Case& c : cases) {
        if ((flags.topicsHidden == 1) != c.hidden) Menu(window, "mnuShow")->trigger();
        window->resize(c.width, c.height);
        // Lets the resize reach the window's handler before the geometry is read.
        QTest::qWait(1);
        // The window's outer size, frame included, in twips.
        const int outerWidth = window->frameGeometry().width() * 15;
        const int outerHeight = window->frameGeometry().height() * 15;
        // Worked example with the topics shown: an outer width of 800 px is 12000 twips, so the
        // width is (12000 − 2975 − 180) / 15 = 589 px; an outer height of 450 px is 6750 twips, so
        // the height is (6750 − 900) / 15 = 390 px.
        const int left = c.hidden ? 0 : 100 + 2775 + 100;
        EXPECT_EQ(window->textBox()->x(), left / 15) << c.width;
        EXPECT_EQ(window->textBox()->width(), (outerWidth - left - 180) / 15) << c.width;
        EXPECT_EQ(window->textBox()->height(), (outerHeight - 900) / 15) << c.width;
        EXPECT_EQ(window->topicList()->height(), (outerHeight - 900) / 15) << c.width;
        EXPECT_EQ(window->topicList()->isVisible(), !c.hidden);
    }
}

TEST_F(TopicViewerTest, CopyPutsExactlyTheSelectionAsPlainText) {
    Open();
    // Row 1 is the operating topic; the 30 characters chosen start at a phrase the test finds in
    // it.
    ClickEntry(1);
    QTextCursor cursor(window->textBox()->document());
    const QString all = Text();
    const int start = all.indexOf("Click them with");
    ASSERT_GE(start, 0);
    cursor.setPosition(start);
    cursor.setPosition(start + 30, QTextCursor::KeepAnchor);
    window->textBox()->setTextCursor(cursor);

    // The right button pops up the menu holding Copy.
    QMenu* popup = window->findChild<QMenu*>("mnupopup");
    ASSERT_NE(popup, nullptr);
    // The timer is set before the right-click is sent, so it fires while the popup is up. It
    // triggers Copy only if the popup is visible, then closes the popup so the test continues.
    QTimer::singleShot(50, popup, [popup] {
        QAction* copy = popup->findChild<QAction*>("mnuCopy");
        if (popup->isVisible() && copy) copy->trigger();
        popup->close();
    });
    QWidget* viewport = window->textBox()->viewport();
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(20, 20),
                            viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &press);
    QTest::qWait(150);
    // Each Copy clears the clipboard once before putting text, which is why the count reaches 3
    // after the two later copies.
    EXPECT_EQ(clipboard.clears, 1);
    EXPECT_EQ(clipboard.text, all.mid(start, 30).toStdString());

    // Across paragraphs the break is a plain line end; nothing selected puts empty text.
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    window->textBox()->setTextCursor(cursor);
    Menu(window, "mnuCopy")->trigger();
    // The paragraph break arrives as "\n", not the U+2029 paragraph separator that
    // QTextCursor::selectedText gives.
    EXPECT_EQ(clipboard.text, "Operating the QM-7104\nAll");
    // Moving to the end drops the selection, so the next Copy has nothing to put.
    window->textBox()->moveCursor(QTextCursor::End);
    Menu(window, "mnuCopy")->trigger();
    EXPECT_EQ(clipboard.text, "");
    EXPECT_EQ(clipboard.clears, 3);
}

TEST_F(TopicViewerTest, AMissingFileKeepsThePreviousTopicAtItsTop) {
    QTemporaryDir folder;
    // Only two topics are copied in, so any other row points at a missing file.
    for (const char* name : {"Welcome.rtf", "OpHelp.rtf"})
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(kTopics + "/" + name), folder.filePath(name)));
    Open(folder.path().toStdString());
    // A short window makes the operating topic scroll, so its scroll position can be tested.
    window->resize(800, 300);
    ClickEntry(1);
    const QString operating = Text();
    EXPECT_TRUE(operating.startsWith("Operating the QM-7104"));
    QScrollBar* bar = window->textBox()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);

    ClickEntry(2);  // InterfaceHelp.rtf is not there
    // The old text stays in place, but it is scrolled back to the top and the cursor goes to 0.
    EXPECT_EQ(Text(), operating);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(window->textBox()->textCursor().position(), 0);

    // Without the Welcome topic a new viewer stays empty.
    Close();
    QFile::remove(folder.filePath("Welcome.rtf"));
    Open(folder.path().toStdString());
    // A missing Welcome topic leaves the box empty with no message, unlike the oversized file in
    // the damaged-topic test.
    EXPECT_EQ(Text(), "");
}

// Without a printer Print Topic offers a PDF file, as Plot does.
TEST_F(TopicViewerTest, PrintTopicGivesALandscapePageWithTheTopic) {
    QTemporaryDir out;
    const QString pdf = out.filePath("topic.pdf");
    // The chosen name has no extension, yet topic.pdf is what appears, so the viewer adds ".pdf".
    // Including hidden files in the listing also catches stray temporary files.
    files.Choose(out.filePath("topic").toStdString());
    Open();
    ClickEntry(3);
    // A selection does not limit the printout: the whole topic is printed.
    window->textBox()->moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    Menu(window, "mnuPrint")->trigger();
    EXPECT_EQ(printer.orientation(), PageOrientation::Landscape);
    ASSERT_EQ(files.shown.size(), 1u);
    EXPECT_EQ(files.shown[0].filters, std::vector<std::string>{"PDF files (*.pdf)"});
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"topic.pdf"});

    const QSizeF page = PdfPageSize(pdf);
    ASSERT_FALSE(page.isEmpty());
    // Checks the written file itself, separately from the orientation the printer object reports.
    EXPECT_GT(page.width(), page.height()) << "not landscape";

    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("Data Logging Help")) << printed.left(200).toStdString();
    // "Export" stands late in the logging topic, so its presence shows the printout did not stop
    // after the first page.
    EXPECT_TRUE(printed.contains("Export")) << "the end of the topic is missing";
}

// A printer that appears while the program runs is used at the next Print Topic: no PDF is
// offered. (Without a real printer the page cannot be taken, and the viewer says so.)
TEST_F(TopicViewerTest, PrintTopicLooksForAPrinterEachTime) {
    Open();
    // With no printer names the PDF dialog is offered; cancelling it writes nothing and brings no
    // message.
    files.Cancel();
    Menu(window, "mnuPrint")->trigger();
    EXPECT_EQ(files.shown.size(), 1u);
    EXPECT_TRUE(messages.shown.empty());

    // From now on the name callback reports a printer, so the next print goes to the printer path
    // instead of the PDF dialog.
    printerNames = {"Lab printer"};
    Menu(window, "mnuPrint")->trigger();
    EXPECT_EQ(files.shown.size(), 1u) << "a PDF was offered with a printer there";
    EXPECT_EQ(printer.orientation(), PageOrientation::Landscape);
    // The failure message is checked only when the system really has no printer; with one
    // installed, the outcome depends on that printer.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "The printer did not take the page.");
    }
}

// ---------------------------------------------------------------------------------------------
// The panel guide, from the face.

constexpr const char* kUsbInput = "USB Audio CODEC Analog Stereo Microphone Input";

// Each test gets its own config home, so settings written at Off land in a temporary folder. The
// program owns the fake sound input; the test keeps a raw pointer to it to change devices and read
// the recorded calls.
class PanelGuideTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        // Settings are written under this folder, and the chooser test reads the saved device
        // number back from there.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        OpenFace({"Built-in Audio Analog Stereo (line in, rear panel)", kUsbInput,
                  "QM-7104 test signal"});
    }

    // A face on a sound input with these devices, as after a (re)start of the program.
    void OpenFace(std::vector<std::string> devices) {
        // The old program, and the fake input it owns, is destroyed before the new one is built,
        // so input never points at a dead object while a face exists.
        face.reset();
        auto owned = std::make_unique<FakeSoundInput>();
        input = owned.get();
        input->devices = std::move(devices);
        face = std::make_unique<Program>(std::move(owned));
        face->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&face->face()));
        face->help().setFolder(kTopics);
    }

    // The guide's chooser, shown afresh: a new listing.
    QListWidget* ShowChooser() {
        // Each call opens the guide through the Help button and triggers Setup, which lists the
        // devices afresh.
        PanelGuideWindow* guide = OpenGuide();
        if (!guide) return nullptr;
        Menu(guide, "mnuSetup")->trigger();
        return guide->deviceList();
    }
    void CloseGuide() {
        // Guarded because the guide may already be closed or never opened.
        if (face->help().guide()) face->help().guide()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Start on the face; the text of the message box it brings up (accepted), empty for none.
    QString StartMessage() {
        message.clear();
        // Click does not return while a modal box is up, so this timer fires inside the box's own
        // loop, records its text and accepts it. With no box, the message stays empty.
        QTimer::singleShot(0, &face->face(), [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
        Click("Label1");
        return message;
    }

    bool AnyOpened() const {
        // rfind from position 0 is a prefix test, so any recorded call starting with "open"
        // counts.
        for (const std::string& call : input->calls)
            if (call.rfind("open", 0) == 0) return true;
        return false;
    }
    // Destroys the program explicitly at the end of each test, before the fixture's members are
    // torn down.
    void TearDown() override { face.reset(); }

    void Click(std::string_view control) {
        // Maps the control's window rectangle to pixels and clicks its centre through the face's
        // window handle.
        const PixelRect r = ToPixels(WindowRect(*FindFaceControl(control)));
        QTest::mouseClick(face->face().windowHandle(), Qt::LeftButton, {},
                          QPoint(int(r.centerX()), int(r.centerY())));
    }

    PanelGuideWindow* OpenGuide() {
        Click("Label45");
        PanelGuideWindow* guide = face->help().guide();
        EXPECT_NE(guide, nullptr);
        if (guide) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(guide));
        }
        return guide;
    }

    QTemporaryDir config;
    FakeSoundInput* input = nullptr;
    std::unique_ptr<Program> face;
    QString message;
};

TEST_F(PanelGuideTest, AChosenDeviceThatWasUnpluggedOpensNothingElseNowOrAfterARestart) {
    QListWidget* list = ShowChooser();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    // Clicking row 1 picks the USB input, and its number becomes the current device.
    ASSERT_EQ(face->state().deviceId, 1);
    CloseGuide();

    // Unplugged: the test signal takes number 1. Listing again (the guide) highlights nothing.
    input->Remove(kUsbInput);
    list = ShowChooser();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(face->state().deviceId, 1);
    CloseGuide();
    EXPECT_EQ(StartMessage(), "Wave input device didn't open!");
    EXPECT_FALSE(AnyOpened());
    // Start refused before any device was opened, so the face stays stopped.
    EXPECT_EQ(face->state().running, 0);

    // Off, and started again without it: the same.
    Click("Label44");
    OpenFace({"Built-in Audio Analog Stereo (line in, rear panel)", "QM-7104 test signal"});
    EXPECT_EQ(face->state().deviceId, 1);
    EXPECT_EQ(StartMessage(), "Wave input device didn't open!");
    EXPECT_FALSE(AnyOpened());
    list = ShowChooser();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    CloseGuide();

    // Plugged in again at another place: it opens under its new number.
    Click("Label44");
    OpenFace({"HDMI", "Built-in Audio Analog Stereo (line in, rear panel)", kUsbInput,
              "QM-7104 test signal"});
    // The saved name is found at its new position, so the device number moves from 1 to 2.
    EXPECT_EQ(face->state().deviceId, 2);
    EXPECT_EQ(StartMessage(), "");
    ASSERT_FALSE(input->calls.empty());
    EXPECT_EQ(input->calls[0], "open 2");
    // Label4 is Stop.
    Click("Label4");
}

TEST_F(PanelGuideTest, FocusOnTheListWithNothingHighlightedChoosesNothing) {
    input->Remove(kUsbInput);  // gone: nothing to highlight
    // The saved name points at the removed device while the number is left at 1, so the list has
    // nothing to highlight.
    face->state().conf.SetString("input", kUsbInput);
    face->state().deviceId = 1;
    QListWidget* list = ShowChooser();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->selectedItems().isEmpty());
    QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Focus arriving by Tab alone does not change the number or the saved name.
    QApplication::sendEvent(list, &tabbedIn);
    EXPECT_EQ(list->currentRow(), 0);  // the list moved its current row to the first entry
    EXPECT_EQ(face->state().deviceId, 1);
    EXPECT_EQ(face->state().conf.GetString("input", ""), kUsbInput);
    // A key that moves the selection is a choice.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(face->state().deviceId, 1);
    EXPECT_EQ(face->state().conf.GetString("input", ""), "QM-7104 test signal");
    CloseGuide();
}

TEST_F(PanelGuideTest, ChooserListsTheDevicesAndTheChoiceIsUsedAndSaved) {
    // Setting number 1 beforehand makes row 1 the highlighted entry once Setup lists the devices.
    face->state().deviceId = 1;
    PanelGuideWindow* guide = OpenGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->windowTitle(), "Help");
    // The guide opens as a plain window with the chooser hidden until Setup is triggered.
    EXPECT_FALSE(guide->chooser()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    Menu(guide, "mnuSetup")->trigger();
    ASSERT_TRUE(guide->chooser()->isVisible());
    EXPECT_EQ(guide->chooser()->title(), "Record Source");
    QListWidget* list = guide->deviceList();
    ASSERT_EQ(list->count(), 3);
    for (int i = 0; i < 3; ++i)  // whole names, by device number
        EXPECT_EQ(list->item(i)->text().toStdString(), input->devices[i]);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems()[0], list->item(1));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(face->state().deviceId, 2);
    // Choosing only records the number; a device is opened only at Start.
    EXPECT_TRUE(input->calls.empty()) << "choosing opened a device";

    guide->close();
    Click("Label1");  // Start
    ASSERT_FALSE(input->calls.empty());
    EXPECT_EQ(input->calls[0], "open 2");
    Click("Label4");   // Stop
    Click("Label44");  // Off
    // The settings written at Off hold the chosen device number on their last line.
    QFile settings(config.filePath("qm7104/tamrikinit"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = settings.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2].trimmed(), "2");  // the last line, before the final end
}

TEST_F(PanelGuideTest, NoSelectionForANumberOutsideTheList) {
    // Both -1 and 7 fall outside the three listed devices; the number is left as it is.
    for (int32_t id : {-1, 7}) {
        face->state().deviceId = id;
        PanelGuideWindow* guide = OpenGuide();
        ASSERT_NE(guide, nullptr);
        Menu(guide, "mnuSetup")->trigger();
        EXPECT_EQ(guide->deviceList()->count(), 3);
        EXPECT_TRUE(guide->deviceList()->selectedItems().isEmpty()) << id;
        EXPECT_EQ(face->state().deviceId, id);
        guide->close();
        // Flushes the closed guide's deletion so the next round opens a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PanelGuideTest, ExitHidesTheChooserOnlyAndMoreHelpOpensTheViewerEitherWay) {
    PanelGuideWindow* guide = OpenGuide();
    ASSERT_NE(guide, nullptr);
    Menu(guide, "mnuSetup")->trigger();
    // Command1 closes only the chooser; the guide stays open.
    QTest::mouseClick(guide->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_FALSE(guide->chooser()->isVisible());
    EXPECT_TRUE(guide->isVisible());

    // mnuHelp2 is More Help. Closing the viewer deletes it, so topics() returns null afterwards.
    Menu(guide, "mnuHelp2")->trigger();
    ASSERT_NE(face->help().topics(), nullptr);
    EXPECT_TRUE(face->help().topics()->isVisible());
    face->help().topics()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(face->help().topics(), nullptr);

    // With the chooser showing, More Help still opens the viewer, and the chooser stays up.
    Menu(guide, "mnuSetup")->trigger();
    Menu(guide, "mnuHelp2")->trigger();
    ASSERT_NE(face->help().topics(), nullptr);
    EXPECT_TRUE(face->help().topics()->isVisible());
    EXPECT_TRUE(guide->chooser()->isVisible());
    // The face still answers while both are open.
    Click("Label52");
    EXPECT_FALSE(face->panel().Text1.visible);
}

TEST_F(PanelGuideTest, TheLoggersHelpButtonOpensTheTopics) {
    const PixelRect save = ToPixels(WindowRect(*FindFaceControl("Label47")));
    // A right-click on Label47 brings up the logger's controls, including its Command7 help
    // button, which opens the topic viewer directly without the guide.
    QTest::mouseClick(face->face().windowHandle(), Qt::RightButton, {},
                      QPoint(int(save.centerX()), int(save.centerY())));
    auto* help = face->face().findChild<QPushButton*>("Command7");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    QTest::mouseClick(help, Qt::LeftButton);
    ASSERT_NE(face->help().topics(), nullptr);
    EXPECT_TRUE(face->help().topics()->isVisible());
    EXPECT_EQ(face->help().guide(), nullptr);
}

TEST_F(PanelGuideTest, AfterPrintTopicThePlotIsLandscapeToo) {
    // With a real printer the page would go to it and no file dialog would appear.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
    QTemporaryDir out;
    const QString pdf = out.filePath("page.pdf");
    // Without a printer, both ask where to put their PDF page, in the face's one dialog.
    const auto answerWithPdf = [&] {
        // Must be armed before each trigger, because the print waits in the modal dialog; the
        // timer fills in the name and accepts. The ASSERT inside returns only from the lambda.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << "no file dialog";
            d->setDirectory(out.path());
            d->findChild<QLineEdit*>("fileNameEdit")->setText("page.pdf");
            QMetaObject::invokeMethod(d, "accept");
        });
    };
    face->help().ShowTopics();
    ASSERT_NE(face->help().topics(), nullptr);
    answerWithPdf();
    Menu(face->help().topics(), "mnuPrint")->trigger();
    // Removing the topic's PDF means a page.pdf found later can only come from the plot.
    ASSERT_TRUE(QFile::remove(pdf)) << "the topic was not printed";

    answerWithPdf();
    // Label49 is Plot, per the comment above.
    Click("Label49");  // Plot
    const QSizeF page = PdfPageSize(pdf);
    ASSERT_FALSE(page.isEmpty()) << "the plot was not printed";
    EXPECT_GT(page.width(), page.height());
}

TEST_F(PanelGuideTest, CaptionsStandAtTheirPlaces) {
    PanelGuideWindow* guide = OpenGuide();
    ASSERT_NE(guide, nullptr);
    // Captions are named Label1_0, Label1_1 and so on, and their positions in twips are divided by
    // 15 to get pixels.
    const auto captions = GuideCaptions();
    for (int i = 0; i < int(captions.size()); ++i) {
        auto* label = guide->findChild<QLabel*>(QString("Label1_%1").arg(i));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->text().toStdString(), captions[i].text);
        EXPECT_EQ(label->pos(), QPoint(captions[i].left / 15, captions[i].top / 15));
        EXPECT_EQ(label->width(), captions[i].width / 15);
        EXPECT_GE(label->height(), captions[i].height / 15);  // taller only if the text needs it
        EXPECT_TRUE(label->font().bold());
        const QColor ink = label->palette().color(QPalette::WindowText);
        // Captions 31 and 33 are drawn in dark blue; all the others are black.
        EXPECT_EQ(ink, i == 31 || i == 33 ? QColor(0, 0, 0xC0) : QColor(Qt::black)) << i;
    }
    // The chooser lies in front of the captions.
    Menu(guide, "mnuSetup")->trigger();
    // The point (30, 50) inside the central widget lands on the device list, so the chooser is
    // drawn in front of the captions.
    EXPECT_EQ(guide->childAt(guide->centralWidget()->mapTo(guide, QPoint(30, 50))),
              guide->deviceList()->viewport());
}

TEST(GuidePicture, EveryLeaderLineEndsInsideTheControlItNames) {
    // At scale 1.0 the picture is 800 × 550 pixels.
    const QImage picture = PaintGuidePicture(1.0);
    ASSERT_EQ(picture.size(), QSize(800, 550));
    for (const GuideCaption& c : GuideCaptions()) {
        SCOPED_TRACE(std::string(c.text));
        const FaceControl* control = FindFaceControl(c.target);
        ASSERT_NE(control, nullptr) << c.target;
        // The control's rectangle, reduced into the picture as the picture draws the face.
        const PixelRect r = ToPixels(WindowRect(*control));
        const GuideBox area = GuideFaceArea(kFaceBitmapWidth, kFaceBitmapHeight);
        // One factor k, the area's width over the bitmap's width, scales x, y, width and height
        // alike, so the face keeps its proportions on the picture.
        const double k = area.width / kFaceBitmapWidth;
        const GuideBox onPicture{area.x + r.x * k, area.y + r.y * k, r.width * k, r.height * k};
        // Each leader line starts at (x1, y1) inside the named control and ends at (x2, y2) inside
        // its caption box.
        const LeaderLine line = GuideLeaderOf(c);
        EXPECT_TRUE(onPicture.contains(line.x1, line.y1))
            << line.x1 << "," << line.y1 << " not in " << c.target;
        EXPECT_TRUE(GuideCaptionBox(c).contains(line.x2, line.y2));
        // The line is drawn: dark ink at its middle (antialiased, so look at the pixels around).
        if (std::hypot(line.x2 - line.x1, line.y2 - line.y1) > 4) {
            const int mx = int((line.x1 + line.x2) / 2), my = int((line.y1 + line.y2) / 2);
            int darkest = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    darkest = std::min(darkest, picture.pixelColor(mx + dx, my + dy).lightness());
            EXPECT_LT(darkest, 110) << c.target;
        }
    }
    // The face lies in the middle of a white field.
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(797, 547), QColor(Qt::white));
}

}  // namespace
