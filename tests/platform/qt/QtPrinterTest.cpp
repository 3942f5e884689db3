// The Qt printer, printing into a PDF: the logical window, pictures and text lines land where the
// logic puts them, and failures are reported.
#include "platform/qt/QtPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>

namespace {

std::optional<QByteArray> RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

// The words of a PDF page with their top left corners in points from the page's top left.
struct Word {
    QString text;
    double x, y;
};
std::vector<Word> Words(const QString& pdf) {
    std::vector<Word> words;
    const std::optional<QByteArray> html = RunTool("pdftotext", {"-bbox", pdf, "-"});
    if (!html) return words;
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
    for (auto m = word.globalMatch(QString::fromUtf8(*html)); m.hasNext();) {
        const auto w = m.next();
        words.push_back({w.captured(3), w.captured(1).toDouble(), w.captured(2).toDouble()});
    }
    return words;
}

// Colours of a rendered page, within the renderer's rounding.
bool Near(QRgb p, int r, int g, int b) {
    return std::abs(qRed(p) - r) <= 4 && std::abs(qGreen(p) - g) <= 4 &&
           std::abs(qBlue(p) - b) <= 4;
}

TEST(QtPrinter, PrintsPicturesAndTextAtTheirLogicalPlacesIntoAPdf) {
    if (!RunTool("pdftotext", {"-v"}) || !RunTool("pdftoppm", {"-v"}))
        GTEST_SKIP() << "needs poppler-utils (scripts/install-deps.sh)";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    QtPrinter printer;
    printer.setOutputFile(pdf.toStdString());
    printer.setOrientation(PageOrientation::Portrait);
    const double w = printer.printableWidthTwips();
    const double h = printer.printableHeightTwips();
    ASSERT_GT(w, 5000);
    ASSERT_GT(h, w);

    // One logical unit per twip, the origin at the printable area's top left.
    printer.setLogicalWindow(0, 0, w, h);
    Image green(8, 8, 1.0, ArgbOf(kGreen));
    printer.paintImage(green, 1440, 2880, 1440, 1440);  // one inch square, 1 in right, 2 in down
    printer.printText(1440, 1440, "Left = -12.5dBr");
    EXPECT_TRUE(printer.endDocument());

    const QPageLayout layout = printer.device().pageLayout();
    const QRectF margins = layout.paintRect(QPageLayout::Point);
    const std::vector<Word> words = Words(pdf);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "Left");
    EXPECT_EQ(words[2].text, "-12.5dBr");
    EXPECT_NEAR(words[0].x, margins.left() + 72, 2.0);
    EXPECT_NEAR(words[0].y, margins.top() + 72, 4.0);

    // Rendered at 72 dots per inch: a point is a pixel.
    ASSERT_TRUE(
        RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, dir.filePath("page")}));
    QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    const int left = int(margins.left() + 72);
    const int top = int(margins.top() + 144);
    EXPECT_TRUE(Near(page.pixel(left + 36, top + 36), 0, 255, 0));
    EXPECT_TRUE(Near(page.pixel(left + 36, top - 10), 255, 255, 255));
    EXPECT_TRUE(Near(page.pixel(left + 82, top + 36), 255, 255, 255));
}

TEST(QtPrinter, OrientationStaysForLaterDocumentsAndTurnsThePage) {
    QtPrinter printer;
    printer.setOutputFile("/dev/null");
    printer.setOrientation(PageOrientation::Landscape);
    EXPECT_EQ(printer.orientation(), PageOrientation::Landscape);
    EXPECT_GT(printer.printableWidthTwips(), printer.printableHeightTwips());
    EXPECT_TRUE(printer.endDocument());  // nothing begun is no failure
    EXPECT_EQ(printer.orientation(), PageOrientation::Landscape);
}

TEST(QtPrinter, AFileThatCannotBeWrittenFailsTheDocument) {
    QtPrinter printer;
    printer.setOutputFile("/nonexistent-folder/page.pdf");
    printer.setLogicalWindow(0, 0, 100, 100);
    printer.printText(10, 10, "x");
    EXPECT_FALSE(printer.endDocument());
    // The next document starts afresh.
    QTemporaryDir dir;
    printer.setOutputFile(dir.filePath("ok.pdf").toStdString());
    printer.printText(10, 10, "x");
    EXPECT_TRUE(printer.endDocument());
    EXPECT_TRUE(QFile::exists(dir.filePath("ok.pdf")));
}

// The PDF is painted under another name beside it: a Plot that fails midway leaves an older
// file of the name whole, and one that succeeds replaces it (through a link, its file).
TEST(QtPrinter, APdfTakesItsPlaceOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(QFile::link("page.pdf", dir.filePath("link.pdf")));

    QtPrinter printer([] { return QStringList(); });
    printer.setOutputFile(dir.filePath("link.pdf").toStdString());
    printer.setLogicalWindow(0, 0, 100, 100);
    printer.printText(10, 10, "x");
    const auto contents = [&] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(contents(), "old") << "written in place";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no other name";
    EXPECT_TRUE(printer.endDocument());
    EXPECT_TRUE(contents().startsWith("%PDF")) << contents().left(20).toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("link.pdf")).isSymLink());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"link.pdf", "page.pdf"}));
}

// With no printer the system printer is not used; one that has appeared since is.
TEST(QtPrinter, LooksForThePrintersEachTimeAndKeepsTheOrientation) {
    QStringList names;
    QtPrinter printer([&] { return names; });
    printer.setOrientation(PageOrientation::Landscape);
    EXPECT_FALSE(printer.useSystemPrinter());
    names = {"Lab printer"};
    EXPECT_TRUE(printer.useSystemPrinter());
    EXPECT_EQ(printer.orientation(), PageOrientation::Landscape);
    EXPECT_TRUE(printer.device().outputFileName().isEmpty());
}

}  // namespace
