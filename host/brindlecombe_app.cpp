#include "brindlecombe_app.h"

#include <clocale>

#include "brindlecombe_dlg.h"

CBrindlecombeApp::CBrindlecombeApp(int& argc, char** argv) : QApplication(argc, argv) {
    // QApplication takes the locale from the environment; the engine formats
    // and reads numbers with the C library, which must keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationVersion(QStringLiteral("1.0.0.1"));
    setDesktopFileName(QStringLiteral("brindlecombe"));
}

bool CBrindlecombeApp::InitInstance() {
    CBrindlecombeDlg dialog;
    dialog.exec();
    return false;
}
