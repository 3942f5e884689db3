// The installation as a user gets it: `cmake --install` into a fresh prefix lays out the programs,
// the help topics, the menu entry, icons, AppStream description and man pages; the validators
// accept the entry and the description; and the installed program, started from the prefix,
// opens a help topic from its own data folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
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
          QString("share/qm7104/help/GeneratorHelp.rtf"), QString("share/qm7104/help/RemoteHelp.rtf"),
          QString("share/qm7104/help/BodeHelp.rtf"),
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

// Every place a user reads the version gives the project's one version: both programs' --version
// (answered without a display), the man pages' headers and the newest AppStream release.
TEST_F(InstalledTree, ProgramsManPagesAndDescriptionShowTheProjectVersion) {
    const QString version = QM_VERSION;
    for (const QString program : {"qm7104", "qm7104-render"}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        p.setProcessEnvironment(env);
        p.start(Path("bin/" + program), {"--version"});
        ASSERT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString();
        EXPECT_EQ(QString(p.readAllStandardOutput()), program + " " + version + "\n");

        QFile page(Path("share/man/man1/" + program + ".1"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << program.toStdString();
        const QString header = QString(page.readLine());
        EXPECT_TRUE(header.startsWith(".TH ")) << header.toStdString();
        EXPECT_TRUE(header.contains("\"QM-7104 " + version + "\"")) << header.toStdString();
        // groff reads the page without a warning (a broken macro or escape shows as one).
        QProcess groff;
        groff.start("groff", {"-man", "-ww", "-z", page.fileName()});
        ASSERT_TRUE(groff.waitForFinished(30000)) << "groff did not run";
        EXPECT_EQ(groff.exitCode(), 0);
        EXPECT_EQ(QString(groff.readAllStandardError()), "") << program.toStdString();
    }

    QFile metainfo(Path("share/metainfo/" + QString(kAppId) + ".metainfo.xml"));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QString xml = metainfo.readAll();
    const QRegularExpressionMatch newest =
        QRegularExpression("<release version=\"([^\"]+)\"").match(xml);
    ASSERT_TRUE(newest.hasMatch());
    EXPECT_EQ(newest.captured(1), version) << "the newest release comes first";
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

// The Debian package as a packager gets it from this build: named after the version, depending on
// every library the programs link (FFTW's among them), and holding the programs, the help topics,
// the man pages and the licence; unpacked, every library of both programs is found.
TEST(DebianPackage, NamedAfterTheVersionWithItsLibrariesTopicsManPagesAndLicence) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString cpack = QFileInfo(QM_CMAKE_COMMAND).dir().filePath("cpack");
    QProcess pack;
    pack.setWorkingDirectory(QM_BUILD_DIR);
    pack.start(cpack, {"-G", "DEB", "--config", QString(QM_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                       out.path()});
    ASSERT_TRUE(pack.waitForFinished(300000)) << "cpack did not finish";
    ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardOutput().toStdString()
                                  << pack.readAllStandardError().toStdString();
    const QString deb = out.filePath(QString("qm7104_%1_amd64.deb").arg(QM_VERSION));
    ASSERT_TRUE(QFile::exists(deb)) << QDir(out.path()).entryList().join(' ').toStdString();

    const std::optional<QString> depends =
        e2e::RunTool({}, "dpkg-deb", {"--field", deb, "Depends"}, 30000);
    ASSERT_TRUE(depends);
    for (const char* library : {"libfftw3-single3", "libqt6widgets6", "libportaudio2",
                                "libpulse0", "libsndfile1", "libsamplerate0"})
        EXPECT_TRUE(depends->contains(library)) << library << " missing in: "
                                                << depends->toStdString();

    const QString root = out.filePath("root");
    ASSERT_TRUE(e2e::RunTool({}, "dpkg-deb", {"-x", deb, root}, 60000));
    for (const QString file :
         {"usr/bin/qm7104", "usr/bin/qm7104-render", "usr/share/man/man1/qm7104.1",
          "usr/share/man/man1/qm7104-render.1", "usr/share/doc/qm7104/copyright",
          "usr/share/metainfo/org.qm7104.QM7104.metainfo.xml"})
        EXPECT_TRUE(QFile::exists(root + "/" + file)) << file.toStdString();
    // The eight topics: the scope's four and the instruments' four.
    const QStringList topics = QDir(root + "/usr/share/qm7104/help").entryList({"*.rtf"});
    EXPECT_EQ(topics, (QStringList{"BodeHelp.rtf", "GeneratorHelp.rtf", "InterfaceHelp.rtf",
                                   "LogHelp.rtf", "OpHelp.rtf", "RemoteHelp.rtf",
                                   "SpectrumHelp.rtf", "Welcome.rtf"}));
    QFile copyright(root + "/usr/share/doc/qm7104/copyright");
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copyright.readAll().contains("License: GPL-3.0-or-later"));

    for (const QString program : {"usr/bin/qm7104", "usr/bin/qm7104-render"}) {
        const std::optional<QString> libraries = e2e::RunTool({}, "ldd", {root + "/" + program});
        ASSERT_TRUE(libraries) << program.toStdString();
        EXPECT_FALSE(libraries->contains("not found")) << libraries->toStdString();
        EXPECT_TRUE(libraries->contains("libfftw3f")) << program.toStdString();
    }
}
