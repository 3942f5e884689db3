// The installation as a user gets it: `cmake --install` into a fresh prefix lays out the programs,
// the help topics, the menu entry, icons, AppStream description and man pages; the validators
// accept the entry and the description; and the installed program, started from the prefix,
// opens a help topic from its own data folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "support/EndToEnd.h"

namespace {

const char* const kAppId = "org.qm7104.QM7104";

class InstalledTree : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        QProcess install;
        install.start(QM_CMAKE_COMMAND, {"--install", QM_BUILD_DIR, "--prefix", prefix_->path()});
        installed_ = install.waitForFinished(120000) &&
                     install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
        if (!installed_) log_ = install.readAllStandardError() + install.readAllStandardOutput();
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << log_.toStdString(); }

    static QString Path(const QString& relative) { return prefix_->filePath(relative); }

    static QTemporaryDir* prefix_;
    static bool installed_;
    static QString log_;
};
QTemporaryDir* InstalledTree::prefix_ = nullptr;
bool InstalledTree::installed_ = false;
QString InstalledTree::log_;

TEST_F(InstalledTree, HoldsProgramsTopicsEntryIconsDescriptionAndManPages) {
    const QString id = kAppId;
    for (const QString& file :
         {QString("bin/qm7104"), QString("share/qm7104/help/Welcome.rtf"),
          QString("share/qm7104/help/OpHelp.rtf"), QString("share/qm7104/help/InterfaceHelp.rtf"),
          QString("share/qm7104/help/LogHelp.rtf"), QString("share/qm7104/help/SpectrumHelp.rtf"),
          QString("share/qm7104/help/GeneratorHelp.rtf"),
          "share/applications/" + id + ".desktop", "share/metainfo/" + id + ".metainfo.xml",
          "share/icons/hicolor/scalable/apps/" + id + ".svg",
          "share/icons/hicolor/48x48/apps/" + id + ".png",
          "share/icons/hicolor/128x128/apps/" + id + ".png", QString("share/man/man1/qm7104.1"),
          QString("bin/qm7104-render"), QString("share/man/man1/qm7104-render.1"),
          QString("share/doc/qm7104/copyright")})
        EXPECT_TRUE(QFile::exists(Path(file))) << file.toStdString();
    EXPECT_TRUE(QFileInfo(Path("bin/qm7104")).isExecutable());
    EXPECT_TRUE(QFileInfo(Path("bin/qm7104-render")).isExecutable());
    // The icons are what their folders say.
    EXPECT_EQ(QImage(Path("share/icons/hicolor/48x48/apps/" + id + ".png")).size(), QSize(48, 48));
    EXPECT_EQ(QImage(Path("share/icons/hicolor/128x128/apps/" + id + ".png")).size(),
              QSize(128, 128));
}

TEST_F(InstalledTree, ValidatorsAcceptTheMenuEntryAndTheDescription) {
    const QString id = kAppId;
    QProcess desktop;
    desktop.start("desktop-file-validate", {Path("share/applications/" + id + ".desktop")});
    ASSERT_TRUE(desktop.waitForFinished(30000)) << "desktop-file-validate did not run";
    EXPECT_EQ(desktop.exitCode(), 0) << desktop.readAllStandardOutput().toStdString();

    QProcess appstream;
    appstream.start("appstreamcli",
                    {"validate", "--no-net", Path("share/metainfo/" + id + ".metainfo.xml")});
    ASSERT_TRUE(appstream.waitForFinished(60000)) << "appstreamcli did not run";
    EXPECT_EQ(appstream.exitCode(), 0) << appstream.readAllStandardOutput().toStdString();
}

// Dark pixels in the right two thirds of a window: the topic's text in the viewer.
int TextPixels(const QImage& image) {
    int n = 0;
    if (image.isNull()) return 0;
    for (int y = image.height() / 8; y < image.height(); ++y)
        for (int x = image.width() / 3; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96) ++n;
    return n;
}

TEST_F(InstalledTree, InstalledProgramOpensAHelpTopicFromItsDataFolder) {
    e2e::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "needs Xvfb";
    if (!e2e::RunTool(display.name(), "xdotool", {"version"})) GTEST_SKIP() << "needs xdotool";

    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    e2e::Program program(Path("bin/qm7104"), display.name(), config.path());
    ASSERT_FALSE(program.window.isEmpty()) << "the installed program showed no window";

    // Help on the face opens the panel guide; its "More Help" menu opens the topic viewer, which
    // shows the Welcome topic.
    QString guide;
    for (int attempt = 0; attempt < 5 && guide.isEmpty(); ++attempt) {
        program.Click(e2e::FaceMiddle("Label45"));
        guide = e2e::WaitForWindow(display.name(), "^Help$");
    }
    ASSERT_FALSE(guide.isEmpty()) << "Help did not open the panel guide";
    QThread::msleep(300);
    // "More Help" stands after "Soundcard Setup" in the guide's menu bar; its place depends on
    // the font, so try along the bar until the viewer opens.
    QString viewer;
    for (int x : {155, 140, 170, 185, 125, 200}) {
        program.Click(guide, QPoint(x, 10));
        viewer = e2e::WaitForWindow(display.name(), "^ Help$");
        if (!viewer.isEmpty()) break;
    }
    ASSERT_FALSE(viewer.isEmpty()) << "More Help did not open the topic viewer";
    // An empty viewer (no topic found) is plain white; the Welcome topic is a page of text. On a
    // busy machine the first picture may come before the text is drawn, so look a few times.
    int text = 0;
    for (int attempt = 0; attempt < 10 && text <= 2000; ++attempt) {
        QThread::msleep(500);
        text = TextPixels(program.Screenshot(viewer));
    }
    EXPECT_GT(text, 2000);
}

}  // namespace
