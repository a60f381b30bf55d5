// main() for the host's Qt Test programs: the tests run inside the real
// application object, so they see its locale and settings.
#pragma once

#include <QTest>

#include "brindlecombe_app.h"

#define BRINDLECOMBE_TEST_MAIN(TestClass)              \
    int main(int argc, char** argv) {                  \
        CBrindlecombeApp app(argc, argv);              \
        TestClass test;                                \
        return QTest::qExec(&test, argc, argv);        \
    }
