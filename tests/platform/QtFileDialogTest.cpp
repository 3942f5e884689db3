// The Qt file dialog as a user answers it: the filters, the name as typed, cancel, and the path
// chosen last offered again.
#include "platform/qt/QtFileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Answers the next file dialog with `answer` once it shows.
void WhenShown(std::function<void(QFileDialog*)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QtFileDialog::kObjectName);
        answer(d);
    });
}

TEST(QtFileDialog, SaveTakesTheNameAsTypedAndReportsTheFilter) {
    QTemporaryDir dir;
    QtFileDialog files;
    QStringList filters;
    QString initial = "unset";
    WhenShown([&](QFileDialog* d) {
        filters = d->nameFilters();
        d->setDirectory(dir.path());
        d->selectNameFilter("PNG image (*.png)");
        d->findChild<QLineEdit*>("fileNameEdit")->setText("trace");
        QMetaObject::invokeMethod(d, "accept");
    });
    std::optional<FileChoice> chosen =
        files.save("Save", {"Oscilloscope Data Files (*.odf)", "PNG image (*.png)"});
    EXPECT_EQ(filters, QStringList({"Oscilloscope Data Files (*.odf)", "PNG image (*.png)"}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, dir.filePath("trace").toStdString());  // no extension added
    EXPECT_EQ(chosen->filter, 1);

    // The next dialog, of either kind, offers that path again; cancel gives nothing.
    WhenShown([&](QFileDialog* d) {
        initial = d->directory().absoluteFilePath(d->findChild<QLineEdit*>("fileNameEdit")->text());
        EXPECT_EQ(d->selectedNameFilter(), "Oscilloscope Data Files (*.odf)");
        d->reject();
    });
    EXPECT_FALSE(files.open("Load", {"Oscilloscope Data Files (*.odf)"}));
    EXPECT_EQ(initial, dir.filePath("trace"));
    EXPECT_EQ(files.lastPath(), dir.filePath("trace"));
}

}  // namespace
