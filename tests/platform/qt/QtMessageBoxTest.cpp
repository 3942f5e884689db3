// The Qt message box: the logic's text, title and icon reach a modal box with one OK button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/qt/QtMessageBox.h"

namespace {

// What the box showed; left at these defaults when no modal box is found, so the checks then fail
// rather than crash.
struct Seen {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Shows a box and answers it as a user would, recording what it showed.
Seen ShowAndAnswer(const std::string& text, const std::string& title, MessageIcon icon) {
    Seen seen;
    // The zero-delay timer fires only once an event loop runs, which the modal show() below
    // starts; show() returns only after the box is answered, so capturing seen by reference stays
    // valid.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = {box->text(), box->windowTitle(), box->icon(), int(box->buttons().size())};
        // Clicking OK closes the box and lets show() return.
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBox messages;
    messages.show(text, title, icon);
    return seen;
}

TEST(QtMessageBox, ShowsTextTitleAndIconWithOneOkButton) {
    // The name set here is what an empty title is expected to show.
    QApplication::setApplicationName("QM-7104");
    const Seen plain = ShowAndAnswer("Press STOP before exiting.", "", MessageIcon::None);
    EXPECT_EQ(plain.text, "Press STOP before exiting.");
    EXPECT_EQ(plain.title, "QM-7104");  // no title of its own: the program's name
    EXPECT_EQ(plain.icon, QMessageBox::NoIcon);
    EXPECT_EQ(plain.buttons, 1);

    const Seen warning = ShowAndAnswer("No input", "Sound", MessageIcon::Warning);
    EXPECT_EQ(warning.title, "Sound");
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
}

TEST(QtMessageBox, AskHasYesAndNoWithNoTheDefault) {
    // Each answer is tried, so ask must return true for Yes and false for No.
    for (bool yes : {true, false}) {
        QString text;
        int buttons = 0;
        bool noIsDefault = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            buttons = int(box->buttons().size());
            // The default is compared with the No button before any button is clicked.
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        QtMessageBox messages;
        EXPECT_EQ(messages.ask("a.wav already exists.", ""), yes);
        EXPECT_EQ(text, "a.wav already exists.");
        EXPECT_EQ(buttons, 2);
        EXPECT_TRUE(noIsDefault);
    }
}

}  // namespace
