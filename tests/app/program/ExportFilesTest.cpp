// Every save and export of the windows beside the face, through the program's real file dialogs:
// a name typed without an extension is written with its kind's, and each instrument's dialog
// offers the name that instrument chose last, never another's (the face and its logger share
// one dialog, as they always have).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/face/LoggerPanel.h"
#include "app/instruments/InstrumentWindow.h"
#include "support/FaceWindow.h"

namespace {

class ExportFilesTest : public FaceWindowTest {
  protected:
    QTemporaryDir files;
};

TEST_F(ExportFilesTest, ATypedNameGetsItsExtensionAndEachInstrumentOffersItsOwnLastName) {
    struct Case {
        const char* window;  // the instrument menu's name
        const char* button;
        const char* typed;
        const char* written;
        // The name the dialog shows first: the name last typed in that instrument's dialogs,
        // none at its first.
        const char* offered;
    } cases[] = {
        {"SPECtrum", "exportCsv", "spec-a", "spec-a.csv", ""},
        {"BODE", "bodeExportCsv", "bode-rc", "bode-rc.csv", ""},
        {"SPECtrum", "exportPng", "spec-b", "spec-b.png", "spec-a"},
        {"BODE", "bodeExportPng", "bode-plot", "bode-plot.png", "bode-rc"},
        {"BODE", "bodeSave", "bode-sweep", "bode-sweep.qmbode", "bode-plot"},
        {"LOGGer", "Command2", "log-a", "log-a.log", ""},
        {"LOGGer", "Command8", "log-b", "log-b.csv", "log-a"},
        {"SPECtrum", "exportCsv", "spec-c", "spec-c.csv", "spec-b"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(window->instruments().OpenWindow(c.window));
        QWidget* host = window->instruments().window(c.window);
        if (!host) host = &window->loggerPanel();
        auto* button = host->findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        QString offered = "(no dialog)";
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << "no file dialog";
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            offered = name->text();
            d->setDirectory(files.path());
            name->setText(c.typed);
            QMetaObject::invokeMethod(d, "accept");
        });
        button->click();
        EXPECT_EQ(offered, c.offered) << c.button << " " << c.typed;
        EXPECT_TRUE(QFileInfo::exists(files.filePath(c.written))) << c.written;
        EXPECT_FALSE(QFileInfo::exists(files.filePath(c.typed))) << c.typed;
    }
}

}  // namespace
