// Display storage in the real window, as a user works it: the recalled trace in yellow on the
// screen, Copy on the system clipboard, Plot into a PDF through the file dialog, and no sweep
// while a storage command's dialog is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <optional>

#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "panel/FaceLayout.h"
#include "platform/qt/QtImage.h"
#include "support/FaceWindow.h"

namespace {

void NestedLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::optional<QByteArray> RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

int CountColour(const QImage& image, QRect area, const std::function<bool(QRgb)>& match) {
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += match(image.pixel(x, y));
    return n;
}
bool IsYellow(QRgb p) {
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60;
}
bool IsMagenta(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) > 150;
}
bool IsBlack(QRgb p) {
    return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
}

class DisplayStorageWindowTest : public FaceWindowTest {
  protected:
    // A 1 kHz sine on both channels, the kind of trace the sweep draws.
    void Sine() {
        for (int i = 0; i < kSampleArraySize; ++i)
            window->state().samples[i] =
                static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * (i / 2) / 44100.0));
    }
    int ScreenYellow() const {
        const QImage& image = window->screenSurface().image();
        return CountColour(image, image.rect(), IsYellow);
    }
    // Answers the next file dialog with a name typed into it, or cancels it (empty name).
    void AnswerDialog(const QString& folder, const QString& name,
                      std::function<void()> whileOpen = {}, const QString& filter = {}) {
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << "no file dialog";
            if (whileOpen) whileOpen();
            if (name.isEmpty()) {
                QMetaObject::invokeMethod(d, "reject");
                return;
            }
            d->setDirectory(folder);
            if (!filter.isEmpty()) d->selectNameFilter(filter);
            d->findChild<QLineEdit*>("fileNameEdit")->setText(name);
            QMetaObject::invokeMethod(d, "accept");
        });
    }

    QTemporaryDir files;
};

TEST_F(DisplayStorageWindowTest, RecalledTraceIsYellowStaysWithPersistenceAndCopyEndsIt) {
    // After each recall the buffer falls silent, and a silent buffer draws no trace: what the
    // screen shows then is what it kept.
    ScopeState& s = window->state();
    Sine();
    PressAt("Label15");  // S1
    s.samples.fill(0);
    PressAt("Label55");  // Grid: a redraw of the silent buffer
    EXPECT_EQ(ScreenYellow(), 0);
    PressAt("Label16");  // R1
    EXPECT_GT(ScreenYellow(), 200);
    s.samples.fill(0);
    PressAt("Label55");  // without persistence the next sweep empties the screen
    EXPECT_EQ(ScreenYellow(), 0);

    PressAt("Label2");  // Store Pers on
    ASSERT_EQ(s.persistence, 1);
    PressAt("Label16");
    s.samples.fill(0);
    PressAt("Label55");
    PressAt("Label55");
    EXPECT_GT(ScreenYellow(), 200) << "persistence keeps the recalled trace";

    PressAt("Label48");  // Copy
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    const double ratio = window->screenSurface().image().devicePixelRatio();
    EXPECT_EQ(copied.size(), QSize(445, 333) * ratio);
    EXPECT_GT(CountColour(copied, copied.rect(), IsYellow), 200);
    PressAt("Label55");
    EXPECT_EQ(ScreenYellow(), 0) << "the kept background was emptied";
}

TEST_F(DisplayStorageWindowTest, PngIsTheCopyImageAndAWavFileLoadsBack) {
    ScopeState& s = window->state();
    Sine();
    PressAt("Label15");  // S1
    s.samples.fill(0);
    PressAt("Label16");  // R1: a yellow trace on the screen
    ASSERT_GT(ScreenYellow(), 200);
    AnswerDialog(files.path(), "screen", {}, "PNG image (*.png)");
    PressAt("Label47");  // Save
    AnswerDialog(files.path(), "sound", {}, "WAV audio (*.wav)");
    PressAt("Label47");
    PressAt("Label48");  // Copy
    const QImage png = QImage(files.filePath("screen.png")).convertToFormat(QImage::Format_RGB32);
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(png.size(), copied.size());
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            ASSERT_EQ(png.pixel(x, y), copied.pixel(x, y)) << x << "," << y;

    const auto saved = s.samples;
    s.samples.fill(0);
    AnswerDialog(files.path(), "sound.wav", {}, "Sound files (*.wav *.flac *.ogg *.aiff)");
    PressAt("Label46");  // Load
    for (int i = 0; i < 8192; ++i) ASSERT_EQ(s.samples[i], saved[i]) << i;
    EXPECT_EQ(s.samples[8192], 0);
    EXPECT_EQ(s.bufferBytes, 16384);
    EXPECT_GT(ScreenYellow(), 200);
}

bool SystemHasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Where the printout's picture lies on a page rendered at 72 dots per inch: a rectangle of
// screen units around the screen's centre, which is the printable area's centre.
QRect PagePixels(const QRectF& paint, double x1, double y1, double x2, double y2) {
    const double cx = paint.left() + paint.width() / 2;
    const double cy = paint.top() + paint.height() / 2;
    auto px = [&](double u) { return cx + (u - 4490) * 6675 / 8980 / 20; };
    auto py = [&](double v) { return cy + (v - 2527.5) * 4995 / 5055 / 20; };
    return QRect(QPoint(int(px(x1)), int(py(y1))), QPoint(int(px(x2)), int(py(y2))));
}

TEST_F(DisplayStorageWindowTest, PlotWithoutAPrinterWritesThePageAsAPdf) {
    if (SystemHasPrinter()) GTEST_SKIP() << "a printer is installed: Plot prints";
    if (!RunTool("pdftoppm", {"-v"})) GTEST_SKIP() << "needs poppler-utils";
    Sine();
    PressAt("Label55");  // Grid on, for the grey lines
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "black and white" : "colour");
        if (mono) PressAt("Label50");  // W/N
        const QString name = mono ? "mono" : "colour";
        AnswerDialog(files.path(), name);  // typed without extension
        PressAt("Label49");                // Plot
        const QString pdf = files.filePath(name + ".pdf");
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(window->state().monoTraces, 0);

        const QString text = QString::fromUtf8(RunTool("pdftotext", {pdf, "-"}).value_or(""));
        EXPECT_TRUE(text.contains("3.66 ms/div")) << text.toStdString();
        EXPECT_TRUE(text.contains("Left = ")) << text.toStdString();
        EXPECT_TRUE(text.contains("Right = ")) << text.toStdString();
        EXPECT_TRUE(text.contains("Oscilloscope Plot from PC soundcard")) << text.toStdString();

        ASSERT_TRUE(
            RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, files.filePath(name)}));
        const QImage page(files.filePath(name + ".png"));
        ASSERT_FALSE(page.isNull());
        const QRectF paint = window->printer().device().pageLayout().paintRect(QPageLayout::Point);
        // The grid box, where no text is printed.
        const QRect grid = PagePixels(paint, 1000, 700, 7800, 4000);
        const int magenta = CountColour(page, grid, IsMagenta);
        const int black = CountColour(page, grid, IsBlack);
        const QRgb paper = page.pixel(grid.left() + 3, grid.top() + 3);
        EXPECT_GT(qRed(paper) + qGreen(paper) + qBlue(paper), 3 * 230) << "white paper";
        if (mono) {
            EXPECT_EQ(magenta, 0);
            EXPECT_GT(black, 100);
        } else {
            EXPECT_GT(magenta, 100);
            EXPECT_EQ(black, 0);
        }
    }
}

TEST_F(DisplayStorageWindowTest, CancelledPlotOrLoadDoesNothing) {
    Sine();
    PressAt("Label55");
    const QImage before = window->screenSurface().image().copy();
    const auto samples = window->state().samples;
    if (!SystemHasPrinter()) {
        AnswerDialog({}, {});
        PressAt("Label49");
    }
    AnswerDialog({}, {});
    PressAt("Label46");  // Load
    EXPECT_EQ(window->screenSurface().image(), before);
    EXPECT_TRUE(window->state().samples == samples);
    EXPECT_TRUE(QDir(files.path()).isEmpty());
}

TEST_F(DisplayStorageWindowTest, ABufferFinishedDuringAStorageDialogWaitsForTheCommand) {
    if (SystemHasPrinter()) GTEST_SKIP() << "a printer is installed: Plot prints";
    PressAt("Label1");  // Start
    ASSERT_TRUE(input->IsOpen());
    QSignalSpy swept(&window->capture(), &CaptureHost::swept);
    const QString pdf = files.filePath("plot.pdf");
    // What a sweep finds when it runs: the printout finished, or not.
    std::string printedLine = "no sweep";
    qint64 pdfBytes = -1;
    QObject::connect(&window->capture(), &CaptureHost::swept, [&] {
        printedLine = window->state().printLine;
        pdfBytes = QFileInfo(pdf).size();
    });
    int sweptWhileOpen = -1;
    AnswerDialog(files.path(), "plot", [&] {
        input->Complete(4321);
        NestedLoop(100);
        sweptWhileOpen = swept.count();
    });
    PressAt("Label49");  // Plot: the PDF dialog, then the page
    EXPECT_EQ(sweptWhileOpen, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return swept.count() > 0; }, 1000));
    EXPECT_EQ(window->state().samples[0], 4321);
    EXPECT_FALSE(printedLine.empty()) << "swept before the page's last line";
    EXPECT_NE(printedLine, "no sweep");
    EXPECT_GT(pdfBytes, 0) << "swept before the page was sent";
    PressAt("Label4");  // Stop
}

}  // namespace
