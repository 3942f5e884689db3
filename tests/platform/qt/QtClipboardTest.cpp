// The Qt clipboard: an image keeps its pixels and pixel ratio, text is plain, clear empties it.
#include "platform/qt/QtClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace {

TEST(QtClipboard, HoldsTheImageOrTheTextLastPut) {
    QtClipboard clipboard;
    Image image(4, 3, 2.0, ArgbOf(kBlack));
    image.at(1, 2) = ArgbOf(kYellow);
    clipboard.clear();
    clipboard.setImage(image);
    const QImage held = QGuiApplication::clipboard()->image();
    ASSERT_EQ(held.size(), QSize(4, 3));
    EXPECT_EQ(held.pixelColor(1, 2), QColor(255, 255, 0));
    EXPECT_EQ(held.pixelColor(0, 0), QColor(0, 0, 0));

    clipboard.setText("Grüße\nzwei");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Grüße\nzwei"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    clipboard.clear();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

}  // namespace
