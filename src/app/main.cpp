#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <clocale>
#include <cstdio>

#include "app/RemoteControl.h"
#include "app/Scopeform.h"
#include "core/TextForms.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("QM-7104");
    // The taskbar finds the program's menu entry and icon by this name; the icon is also set on
    // the windows for desktops that read it from there.
    QGuiApplication::setDesktopFileName("org.qm7104.QM7104");
    QIcon icon;
    icon.addFile(":/icons/qm7104-48.png");
    icon.addFile(":/icons/qm7104-128.png");
    QApplication::setWindowIcon(icon);
    // Only the face ends the program (by Off or by closing it); closing Help or an instrument
    // window never does, whichever window is left.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt adopts the user's locale for the C library too; files keep the point whatever it is,
    // and only the face shows the user's decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    SetScreenDecimalSeparator(QLocale().decimalPoint().at(0).toLatin1());

    QString error;
    const std::optional<RemoteOptions> remote = ParseRemoteArguments(app.arguments(), &error);
    if (!remote) {
        std::fprintf(stderr, "qm7104: %s\n", qPrintable(error));
        return 2;
    }

    Scopeform window;
    window.Start();
    // Nothing listens unless asked, here or by the menu's switch left on; a port that is taken
    // leaves the instrument working.
    const bool wanted = remote->enabled || window.RemoteWantedAtStart();
    if (wanted && !window.StartRemote(remote->address, remote->port))
        std::fprintf(stderr, "qm7104: remote control cannot listen on %s port %u: %s\n",
                     qPrintable(remote->address), unsigned(remote->port),
                     qPrintable(window.remoteError()));
    return app.exec();
}
