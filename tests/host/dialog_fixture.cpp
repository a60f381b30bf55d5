/*
 * Gives every test its own dialog, gone before the next begins.
 */
#include "dialog_fixture.h"

// A null dialog, when the window never became active, fails the test here.
void DialogFixture::init() {
    dialog_ = ShowDialog();
    QVERIFY(dialog_);
}

void DialogFixture::cleanup() { dialog_.reset(); }
