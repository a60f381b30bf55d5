#include <cstdlib>

#include "window/brindlecombe_app.h"

int main(int argc, char** argv) {
    CBrindlecombeApp app(argc, argv);
    return app.InitInstance() ? CBrindlecombeApp::exec() : EXIT_SUCCESS;
}
