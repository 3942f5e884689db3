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

// The path chosen last comes back with the extension of the file the dialog is for.
TEST(QtFileDialog, OffersTheLastPathAsAFileOfItsOwnKind) {
    QTemporaryDir dir;
    QtFileDialog files;
    WhenShown([&](QFileDialog* d) {
        d->setDirectory(dir.path());
        d->findChild<QLineEdit*>("fileNameEdit")->setText("test1.csv");
        QMetaObject::invokeMethod(d, "accept");
    });
    ASSERT_TRUE(files.save("Export", {"Comma separated (*.csv)"}));

    const struct {
        bool save;
        const char* filter;
        const char* offered;
    } cases[] = {
        {true, "Oscilloscope Data Files (*.odf)", "test1.odf"},
        {false, "Log files (*.log)", "test1.log"},
        {false, "Sound files (*.wav *.flac *.ogg *.aiff)", "test1.wav"},
        {true, "All files (*)", "test1.csv"},
    };
    for (const auto& c : cases) {
        QString offered;
        WhenShown([&](QFileDialog* d) {
            offered = d->findChild<QLineEdit*>("fileNameEdit")->text();
            d->reject();
        });
        if (c.save)
            files.save("", {c.filter});
        else
            files.open("", {c.filter});
        EXPECT_EQ(offered, c.offered) << c.filter;
    }
    // Offering is not choosing: the path chosen last stays.
    EXPECT_EQ(files.lastPath(), dir.filePath("test1.csv"));
}

}  // namespace
