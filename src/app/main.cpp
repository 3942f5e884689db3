#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/remote/RemoteControl.h"
#include "app/program/Program.h"
#include "core/TextForms.h"

#ifndef QM_VERSION
#error "QM_VERSION comes from the project's version"
#endif

int main(int argc, char** argv) {
    // Answered before the application starts, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::printf("qm7104 %s\n", QM_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: qm7104 [--remote[=PORT]] [--remote-bind=ADDRESS]\n"
                "Sound card oscilloscope, level meter, data logger and bench instruments.\n\n"
                "  --remote           listen for SCPI commands on 127.0.0.1, port 5025\n"
                "  --remote=PORT      the same on PORT\n"
                "  --remote-bind=ADDRESS\n"
                "                     listen on ADDRESS (0.0.0.0: every interface; no password)\n"
                "  -h, --help         show this help and exit\n"
                "  -V, --version      show the version and exit\n\n"
                "The right button on the face's free area opens the instrument menu.\n"
                "See man qm7104.\n");
            return 0;
        }
    }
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

    Program window;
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
