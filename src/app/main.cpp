#include <QApplication>
#include <QLocale>
#include <clocale>

#include "app/Scopeform.h"
#include "core/TextForms.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("QM-7104");
    // Qt adopts the user's locale for the C library too; files keep the point whatever it is,
    // and only the face shows the user's decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    SetScreenDecimalSeparator(QLocale().decimalPoint().at(0).toLatin1());

    Scopeform window;
    window.Start();
    return app.exec();
}
