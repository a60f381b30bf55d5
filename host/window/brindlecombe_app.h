// The application: starts the main dialog and ends when it closes.
#pragma once

#include <QApplication>

class CBrindlecombeApp : public QApplication {
    Q_OBJECT

public:
    // `argc` must outlive the application, as QApplication requires.
    CBrindlecombeApp(int& argc, char** argv);

    // Shows the main dialog modally and returns once it is closed. Returns
    // false: there is no event loop left to run afterwards.
    bool InitInstance();
};
