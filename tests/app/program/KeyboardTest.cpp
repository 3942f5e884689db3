// The windows beside the face from the keyboard alone: Escape closes the logger's panel
// wherever the face's focus is; the guide's menus open with Alt and their letter; Escape in the
// input chooser closes the chooser alone and the guide only from its main area; the topics,
// closed, give the keys back to the guide.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "app/face/LoggerPanel.h"
#include "app/help/PanelGuideWindow.h"
#include "support/FaceWindow.h"

namespace {

class KeyboardTest : public FaceWindowTest {
  public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FaceWindowTest::SetUp());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->face()));
    }
};

TEST_F(KeyboardTest, EscapeClosesTheLoggerWhateverHasTheFocusInTheFace) {
    InstrumentMenu& m = window->instruments();
    struct Case {
        const char* focus;
        std::function<QWidget*()> widget;
    } cases[] = {
        {"the title line", [&] { return window->face().findChild<QWidget*>("Text1"); }},
        {"a box of the logger", [&] { return window->loggerPanel().findChild<QLineEdit*>(); }},
        {"the face itself", [&] { return static_cast<QWidget*>(&window->face()); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m.OpenWindow("LOGGer"));
        ASSERT_TRUE(window->loggerPanel().isVisible());
        QWidget* w = c.widget();
        ASSERT_NE(w, nullptr) << c.focus;
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(window->loggerPanel().isVisible()) << c.focus;
    }
    // With the logger closed, Escape changes nothing on the face.
    QTest::keyClick(window->face().findChild<QWidget*>("Text1"), Qt::Key_Escape);
    EXPECT_TRUE(window->face().isVisible());
}

TEST_F(KeyboardTest, TheGuideAndItsChooserWorkFromTheKeyboard) {
    input->devices = {"First card", "Second card", "Third card"};
    QTest::keyClick(window->face().findChild<QWidget*>("Text1"), Qt::Key_F1);
    QPointer<PanelGuideWindow> guide = window->help().guide();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(guide));
    QWidget* main = guide->centralWidget();
    EXPECT_EQ(QApplication::focusWidget(), main) << "the main area has the keys";

    // Alt+S: Soundcard Setup, the list takes the keys and the arrows choose.
    QTest::keyClick(main, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(guide->chooser()->isVisible());
    QListWidget* list = guide->deviceList();
    ASSERT_EQ(QApplication::focusWidget(), list);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(window->state().deviceId, 1);

    // Escape in the list: the chooser closes, the guide stays with its main area focused.
    QTest::keyClick(list, Qt::Key_Escape);
    Settle();
    ASSERT_FALSE(guide.isNull()) << "Escape in the chooser closed the whole guide";
    EXPECT_FALSE(guide->chooser()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), main);

    // Alt+M: the topics; closed, they give the keys back to the guide, not the face.
    QTest::keyClick(main, Qt::Key_M, Qt::AltModifier);
    ASSERT_NE(window->help().topics(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->help().topics()));
    window->help().topics()->close();
    Settle();
    EXPECT_TRUE(QTest::qWaitForWindowActive(guide)) << "the topics handed the keys elsewhere";

    // Alt+I: the Instruments menu drops down; Escape closes it alone.
    QTest::keyClick(main, Qt::Key_I, Qt::AltModifier);
    auto* menu = guide->findChild<QMenu*>("mnuInstruments");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    QTest::keyClick(menu, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(menu->isVisible());
    ASSERT_FALSE(guide.isNull());

    // Escape in the main area closes the guide.
    main->setFocus();
    QTest::keyClick(main, Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(guide.isNull());
}

}  // namespace
