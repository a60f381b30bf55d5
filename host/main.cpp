/*
 * Starts the application unless AnswerWithoutWindow returns an exit status; a false InitInstance
 * also ends with success.
 */
#include <cstdlib>

#include "window/brindlecombe_app.h"
#include "window/command_line.h"

int main(int argc, char** argv) {
    if (std::optional<int> status = AnswerWithoutWindow(argc, argv)) return *status;
    CBrindlecombeApp app(argc, argv);
    return app.InitInstance() ? CBrindlecombeApp::exec() : EXIT_SUCCESS;
}
