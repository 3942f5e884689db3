#include <QApplication>
#include <QLocale>
#include <clocale>
#include <cstdio>

#include "app/RemoteControl.h"
#include "app/Scopeform.h"
#include "core/TextForms.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("QM-7104");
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
    // Nothing listens unless asked; a port that is taken leaves the instrument working.
    if (remote->enabled && !window.StartRemote(remote->address, remote->port))
        std::fprintf(stderr, "qm7104: remote control cannot listen on %s port %u: %s\n",
                     qPrintable(remote->address), unsigned(remote->port),
                     qPrintable(window.remoteError()));
    return app.exec();
}
