// The windows and panels beside the face close on their own, without a window manager, and give
// the keys back to the face with nothing of the title selected; the face closed from outside
// switches off as Off does, a running capture stopped and the settings saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "app/help/HelpWindows.h"
#include "app/face/LoggerPanel.h"
#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "support/FaceWindow.h"
#include "support/FakeSoundInput.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The Close menu entry is found by object name anywhere under the window and triggered directly.
// If it is absent, a non-fatal failure is recorded and the case goes on.
void CloseEntry(QWidget* window) {
    if (auto* close = window->findChild<QAction*>("mnuClose"))
        close->trigger();
    else
        ADD_FAILURE() << "no Close entry";
}

class SecondaryWindowsTest : public FaceWindowTest {
  public:
    void SetUp() override {
        // A fatal failure in the base SetUp stops here, before window is used.
        ASSERT_NO_FATAL_FAILURE(FaceWindowTest::SetUp());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->face()));
        // Text1 is the face's title box, whose selection ExpectFaceHasTheKeys checks.
        title = window->face().findChild<QLineEdit*>("Text1");
        ASSERT_NE(title, nullptr);
    }

    // The keys are the face's and typing would not replace the title.
    void ExpectFaceHasTheKeys(const char* after) {
        // Three checks: the face is the active window, the focus is on the face or one of its
        // descendants, and no title text is selected that typing would replace.
        EXPECT_TRUE(window->face().isActiveWindow()) << after;
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == &window->face() || (focus && window->face().isAncestorOf(focus)))
            << after << ": the focus is on "
            << (focus ? focus->objectName().toStdString() : "nothing");
        EXPECT_FALSE(title->hasSelectedText())
            << after << ": " << title->selectedText().toStdString();
    }

    QLineEdit* title = nullptr;
};

TEST_F(SecondaryWindowsTest, HelpWindowsCloseByEscapeOrTheirCloseEntryAndTheFaceGoesOn) {
    HelpWindows& help = window->help();
    struct Case {
        const char* what;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> close;
    } cases[] = {
        {"topics, Escape",
         [&] {
             help.ShowTopics();
             // The cast gives the lambda a QWidget* result, the type that open returns.
             return static_cast<QWidget*>(help.topics());
         },
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"topics, Close",
         [&] {
             help.ShowTopics();
             return static_cast<QWidget*>(help.topics());
         },
         CloseEntry},
        {"guide, Escape",
         [&] {
             help.ShowPanelGuide();
             return static_cast<QWidget*>(help.guide());
         },
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"guide, Close",
         [&] {
             help.ShowPanelGuide();
             return static_cast<QWidget*>(help.guide());
         },
         CloseEntry},
    };
    // The cases run in turn on one face, so each one also checks that the previous close left the
    // face able to take the keys.
    for (const Case& c : cases) {
        QWidget* w = c.open();
        ASSERT_NE(w, nullptr) << c.what;
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << c.what;
        c.close(w);
        Settle();
        // After a close, both help windows report null, so closing a help window also clears its
        // pointer.
        EXPECT_EQ(help.topics(), nullptr) << c.what;
        EXPECT_EQ(help.guide(), nullptr) << c.what;
        EXPECT_TRUE(window->face().isVisible()) << c.what;
        ExpectFaceHasTheKeys(c.what);
    }
}

TEST_F(SecondaryWindowsTest, LoggerExitOrEscapeGivesTheKeysBackWithoutSelectingTheTitle) {
    LoggerPanel& logger = window->loggerPanel();
    struct Case {
        const char* how;
        std::function<void()> close;
    } cases[] = {
        {"Exit",
         [&] { QTest::mouseClick(logger.findChild<QPushButton*>("Command3"), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        logger.OpenFromLoad();
        ASSERT_TRUE(logger.isVisible());
        // Typing in one of the logger's boxes, then closing it.
        QTest::mouseClick(logger.findChild<QLineEdit*>("Text32"), Qt::LeftButton);
        c.close();
        ASSERT_FALSE(logger.isVisible()) << c.how;
        ExpectFaceHasTheKeys(c.how);
        const QString before = title->text();
        // The key goes to whatever widget has the focus now. If the title held the focus with its
        // text selected, "x" would replace it.
        QTest::keyClicks(QApplication::focusWidget(), "x");
        EXPECT_EQ(title->text(), before) << "a key typed after " << c.how << " changed the title";
    }
}

TEST_F(SecondaryWindowsTest, ClosingTheFaceFromOutsideStopsTheCaptureAndSavesAsOffDoes) {
    // The capture is started directly, not through Start on the face.
    window->capture().Start();
    ASSERT_EQ(window->state().running, 1);
    const QString settings = config.filePath("qm7104/tamrikinit");
    // No settings file exists before the close, so any file found afterwards was written by the
    // close.
    ASSERT_FALSE(QFile::exists(settings));

    // The close is accepted even while capturing, unlike the Off button, which only warns. It
    // stops the capture, hides the face and writes both the settings file and the conf.
    EXPECT_TRUE(window->face().close());
    EXPECT_EQ(window->state().running, 0);
    EXPECT_FALSE(window->face().isVisible());
    EXPECT_TRUE(QFile::exists(settings)) << "the settings were not saved";
    EXPECT_TRUE(QFile::exists(config.filePath("qm7104/qm7104.conf")));
}

}  // namespace
