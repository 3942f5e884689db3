/*
 * Shows modal Qt message boxes over the window DialogOwner picks: show() with an OK button and an
 * optional warning icon, ask() with Yes and No. Both use the application name when the title is
 * empty.
 */
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/qt/DialogOwner.h"

void QtMessageBox::show(const std::string& text, const std::string& title, MessageIcon icon) {
    const DialogOwner owner(parent_);
    QMessageBox box(owner.widget());
    box.setObjectName("QtMessageBox");
    box.setIcon(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    // A box without a title of its own carries the program's name.
    box.setWindowTitle(title.empty() ? QApplication::applicationName()
                                     : QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtMessageBox::ask(const std::string& text, const std::string& title) {
    const DialogOwner owner(parent_);
    QMessageBox box(owner.widget());
    box.setObjectName("QtMessageBox");
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(title.empty() ? QApplication::applicationName()
                                     : QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // With No as the default, any result other than Yes, a closed box included, makes ask() return
    // false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
