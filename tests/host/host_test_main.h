// main() for the host's Qt Test programs: the tests run inside the real
// application object, so they see its locale and settings, with the XDG
// state and config directories in a temporary folder.
#pragma once

#include <QTest>

#include "window/brindlecombe_app.h"
#include "temporary_xdg.h"

#define BRINDLECOMBE_TEST_MAIN(TestClass)                  \
    int main(int argc, char** argv) {                      \
        const auto xdgRoot = UseTemporaryXdgDirectories(); \
        CBrindlecombeApp app(argc, argv);                  \
        TestClass test;                                    \
        return QTest::qExec(&test, argc, argv);            \
    }
