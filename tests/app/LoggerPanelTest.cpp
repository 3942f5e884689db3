// The data logger's panel in the real main window: opened with the right button on Save or Load,
// laid out so that every control is whole and on its own, driven by typing and clicks.
#include "app/face/LoggerPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <string>

#include "app/face/Scopeform.h"
#include "app/program/Program.h"
#include "logger/LogGraph.h"
#include "panel/FaceLayout.h"
#include "support/FaceWindow.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class LoggerPanelTest : public FaceWindowTest {
  public:
    void SetUp() override {
        FaceWindowTest::SetUp();
        if (HasFatalFailure()) return;
        frame = window->face().findChild<QGroupBox*>("Frame2");
        ASSERT_NE(frame, nullptr);
    }

    template <typename W = QWidget>
    W* Widget(const char* name) {
        W* w = frame->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types into a box as a user does: select all, type, Enter.
    void Type(const char* box, const QString& text) {
        QLineEdit* edit = Widget<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void Click(const char* button) {
        QTest::mouseClick(Widget<QPushButton>(button), Qt::LeftButton);
    }

    int GreenPixels() {
        const QImage image = window->loggerPanel().graphSurface().image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(0, 255, 0)) ++n;
        return n;
    }

    QGroupBox* frame = nullptr;
};

TEST_F(LoggerPanelTest, RightButtonOnSaveOrLoadOpensThePanelOverTheFace) {
    EXPECT_FALSE(frame->isVisible());
    window->panel().Label3.text = "Watts";
    PressAt("Label46", Qt::RightButton);  // Load: the unit caption stays
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(Widget<QLabel>("Label94")->text(), "mV");
    EXPECT_EQ(frame->geometry(), QRect(152, 24, 497, 473));
    EXPECT_EQ(frame->title(), "Data Logger Setup");
    // Over the face's other widgets, so that its own controls take the clicks.
    QWidget* hit = window->face().childAt(frame->geometry().center());
    EXPECT_TRUE(hit == frame || frame->isAncestorOf(hit));

    Click("Command3");  // Exit
    EXPECT_FALSE(frame->isVisible());
    PressAt("Label47", Qt::RightButton);  // Save: the unit caption follows the left level
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Widget<QLabel>("Label94")->text(), "Watts");
}

TEST_F(LoggerPanelTest, EveryControlIsWholeInsideThePanelAndOverlapsNoOther) {
    const char* names[] = {"Text30",   "Command2",  "Command6",  "Command8", "Text31",
                           "Text35",   "Check1",    "Check2",    "Text32",   "Text33",
                           "Picture4", "Command4",  "Command5",  "Command3", "Command7",
                           "Text38",   "Text37",    "Text36",    "Text34",   "Command12",
                           "Command9", "Command11", "Command10", "Frame3",   "Text39",
                           "Text42",   "Frame4",    "Label94",   "Text40",   "Text41"};
    for (const char* name : names) {
        QWidget* w = Widget(name);
        if (!w) continue;
        const QRect r(w->mapTo(frame, QPoint(0, 0)), w->size());
        EXPECT_TRUE(frame->rect().contains(r)) << name;
    }
    // Siblings never overlap, and every caption's text fits its label.
    const QList<QWidget*> all = frame->findChildren<QWidget*>();
    for (QWidget* a : all) {
        if (a->objectName().isEmpty()) continue;
        for (QWidget* b : all) {
            if (a == b || a->parentWidget() != b->parentWidget() || b->objectName().isEmpty())
                continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << a->objectName().toStdString() << " " << b->objectName().toStdString();
        }
        if (auto* label = qobject_cast<QLabel*>(a)) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->objectName().toStdString();
        }
        if (auto* button = qobject_cast<QPushButton*>(a)) {
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text().trimmed()),
                      button->width() - 4)
                << button->objectName().toStdString();
        }
    }
    // Start-up shows the loaded settings (a first start: no channels, 60 s, 60 samples).
    EXPECT_EQ(Widget<QLineEdit>("Text31")->text(), "60");
    EXPECT_EQ(Widget<QLineEdit>("Text35")->text(), "00:00:00");
    EXPECT_EQ(Widget<QLineEdit>("Text34")->text(), "60");
    EXPECT_FALSE(Widget<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(Widget<QLineEdit>("Text36")->text(), "2");
    EXPECT_EQ(Widget<QLineEdit>("Text38")->text(), "00:00:00");
    EXPECT_EQ(Widget<QLineEdit>("Text40")->text(), "0");
}

TEST_F(LoggerPanelTest, TypedSetUpStartsARunThatDrawsTheGraphAndTheReadOuts) {
    PressAt("Label47", Qt::RightButton);
    QTest::mouseClick(Widget<QCheckBox>("Check1"), Qt::LeftButton);
    EXPECT_TRUE(window->loggerPanel().view().Check1);
    Type("Text31", "0.2");  // the shortest interval
    Type("Text35", "00:00:30");
    Type("Text34", "5");
    EXPECT_EQ(window->state().logInterval, double(0.2f));
    EXPECT_EQ(window->state().graphWidth, 5);
    window->state().levelLeft = 5000;

    Click("Command4");  // Start
    EXPECT_TRUE(window->loggerPanel().logger().Logging());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->state().sampleCount >= 10; }, 10000));
    Click("Command5");  // Stop
    const int taken = window->state().sampleCount;
    QTest::qWait(50);
    EXPECT_EQ(window->state().sampleCount, taken);
    EXPECT_EQ(Widget<QLineEdit>("Text37")->text(), QString::number(taken));
    EXPECT_EQ(Widget<QLineEdit>("Text40")->text(), "5000.");
    EXPECT_EQ(Widget<QLineEdit>("Text36")->text(), QString::number(taken - 5));  // scrolled
    // A flat line at 5 V on the scale the first sample set (4 to 6 V): green across the middle
    // of the graph.
    EXPECT_EQ(Widget<QLineEdit>("Text32")->text(), "6");
    EXPECT_EQ(Widget<QLineEdit>("Text33")->text(), "4");
    EXPECT_GT(GreenPixels(), 300);

    // The pointer over the graph reads the sample under it.
    QWidget* graph = Widget("Picture4");
    QTest::mouseMove(graph, QPoint(graph->width() / 2, graph->height() / 2));
    EXPECT_NE(Widget<QLineEdit>("Text42")->text(), "0");
    QTest::mouseMove(frame, QPoint(5, frame->height() - 5));
    EXPECT_EQ(Widget<QLineEdit>("Text42")->text(), "0");

    // Navigation redraws from the new start.
    Click("Command12");
    EXPECT_EQ(Widget<QLineEdit>("Text36")->text(), QString::number(taken - 7));
}

TEST_F(LoggerPanelTest, ABufferThatFinishesWhileAFileDialogIsUpWaitsForIt) {
    PressAt("Label1", Qt::LeftButton);  // capture
    ASSERT_EQ(window->state().running, 1);
    PressAt("Label47", Qt::RightButton);
    int16_t duringDialog = -1;
    QTimer::singleShot(50, [&] {
        input->Complete(1234);
        QTest::qWait(100);  // the dialog's own event loop runs meanwhile
        duringDialog = window->state().samples[0];
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    Click("Command2");  // Save: the dialog, cancelled
    EXPECT_EQ(duringDialog, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->state().samples[0] == 1234; }, 2000));
    PressAt("Label4", Qt::LeftButton);
}

}  // namespace
