#include "window/brindlecombe_app.h"

#include <clocale>

#include "window/brindlecombe_dlg.h"

CBrindlecombeApp::CBrindlecombeApp(int& argc, char** argv) : QApplication(argc, argv) {
    // QApplication takes the locale from the environment; the engine formats
    // and reads numbers with the C library, which must keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationVersion(QStringLiteral("1.0.0.1"));
    setDesktopFileName(QStringLiteral("brindlecombe"));
}

bool CBrindlecombeApp::InitInstance() {
    CBrindlecombeDlg dialog;
    // brindlecombe [FILE]: the script box opens with that file.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        dialog.OpenFile(arguments.at(1));
    }
    dialog.exec();
    return false;
}
