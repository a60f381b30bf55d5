#include "window/brindlecombe_app.h"

#include <clocale>

#include "window/brindlecombe_dlg.h"
#include "window/command_line.h"

CBrindlecombeApp::CBrindlecombeApp(int& argc, char** argv) : QApplication(argc, argv) {
    // QApplication takes the locale from the environment; the engine formats
    // and reads numbers with the C library, which must keep the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    NameApplication();
    setDesktopFileName(QStringLiteral("brindlecombe"));
}

bool CBrindlecombeApp::InitInstance() {
    // brindlecombe [FILE]: the script box opens with that file. An unknown
    // option ends the program with the parser's message.
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(*this);
    CBrindlecombeDlg dialog;
    if (!parser.positionalArguments().isEmpty()) {
        dialog.Files->Open(parser.positionalArguments().first());
    }
    dialog.exec();
    return false;
}
