#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>

void QtMessageBox::show(const std::string& text, const std::string& title, MessageIcon icon) {
    QMessageBox box(parent_);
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
    QMessageBox box(parent_);
    box.setObjectName("QtMessageBox");
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(title.empty() ? QApplication::applicationName()
                                     : QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
