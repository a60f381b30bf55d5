// Base of the test classes whose every test starts with a fresh dialog on
// screen, as on first use.
#pragma once

#include <QObject>
#include <QTest>
#include <memory>

#include "dialog_driver.h"

class DialogFixture : public QObject {
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<CBrindlecombeDlg> dialog_;
};
