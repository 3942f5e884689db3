/*
 * Forwards each clipboard call to the application's Qt clipboard, converting images through
 * ToQImage and text from std::string to QString.
 */
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/QtImage.h"

void QtClipboard::clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::setImage(const Image& image) {
    QGuiApplication::clipboard()->setImage(ToQImage(image));
}

void QtClipboard::setText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}
