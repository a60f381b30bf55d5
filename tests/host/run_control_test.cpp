// Runs on the worker thread: Stop, closing during a run, a window that stays
// responsive, and output that arrives while the script still runs.
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "host_test_main.h"

using namespace Qt::StringLiterals;

namespace {

const QString kEndless = u"while (1) ;"_s;
const QString kStoppedEnding = u"run stopped\n"_s;
const QString kCountingFlood = u"i = 0; while (1) { i = i + 1; print(i); }"_s;

// Starts a script that never ends and waits until the button offers Stop.
bool StartEndlessRun(CBrindlecombeDlg& dialog, const QString& script = kEndless) {
    dialog.ScriptText->setPlainText(script);
    QTest::mouseClick(dialog.RunButton, Qt::LeftButton);
    return dialog.IsRunning() && dialog.RunButton->text() == u"Stop"_s;
}

}  // namespace

class RunControlTest : public DialogFixture {
    Q_OBJECT

private slots:
    void stopEndsAnEndlessLoopAndTheNextRunWorks() {
        QVERIFY(StartEndlessRun(*dialog_));
        QTest::qWait(200);
        QVERIFY(dialog_->IsRunning());

        QVERIFY(PressRunAndWait(*dialog_));
        const QString stopped = Output(*dialog_);
        QVERIFY2(stopped.startsWith(u"<Error Line1:"_s) && stopped.endsWith(kStoppedEnding), qPrintable(stopped));
        QCOMPARE(stopped.count(u'\n'), 1);
        QCOMPARE(dialog_->RunButton->text(), u"Run"_s);

        QVERIFY(RunScript(*dialog_, uR"(print("after");)"_s));
        QCOMPARE(Output(*dialog_), stopped + u"<STR>after\n<Fennimarch>End\n"_s);
    }

    // A stop pressed before the worker has even entered the engine must
    // still end the run.
    void stopRightAfterStartStillStops() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            QSignalSpy ended(dialog_.get(), &CBrindlecombeDlg::RunEnded);
            dialog_->ScriptText->setPlainText(kEndless);
            dialog_->OnRun();
            dialog_->OnRun();
            QVERIFY2(ended.wait(10000), qPrintable(u"attempt %1"_s.arg(attempt)));
        }
        QCOMPARE(Output(*dialog_).count(kStoppedEnding), 20);
    }

    void windowStaysUsableDuringARun() {
        QVERIFY(StartEndlessRun(*dialog_, u"print(\"started\");\nwhile (1) ;"_s));
        // The first line shows while the script is still running.
        QTRY_COMPARE_WITH_TIMEOUT(Output(*dialog_), u"<STR>started\n"_s, 60000);

        QElapsedTimer clock;
        clock.start();
        QTest::qWait(50);  // the event loop turns: timers and repaints go on
        QVERIFY(clock.elapsed() < 5000);

        dialog_->ScriptText->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialog_->ScriptText, u" // typed"_s);
        QVERIFY(dialog_->ScriptText->toPlainText().endsWith(u"while (1) ; // typed"_s));
        QTest::mouseClick(dialog_->CleanButton, Qt::LeftButton);
        QCOMPARE(dialog_->ScriptText->toPlainText(), QString());
        QCOMPARE(Output(*dialog_), QString());
        QVERIFY(dialog_->IsRunning());

        QVERIFY(PressRunAndWait(*dialog_));
        QVERIFY(Output(*dialog_).endsWith(kStoppedEnding));
    }

    // While the script prints far faster than the box takes text in, Stop
    // ends the run with little left to show: what was printed arrives whole
    // and in order, the button reads Run, and nothing arrives afterwards.
    void stopEndsAFloodAtOnce() {
        QVERIFY(StartEndlessRun(*dialog_, kCountingFlood));
        // Long enough for a queue without bound to have grown far beyond one.
        QTRY_VERIFY_WITH_TIMEOUT(dialog_->OutputText->ShownLines() > 200000, 60000);

        QSignalSpy ended(dialog_.get(), &CBrindlecombeDlg::RunEnded);
        QTest::mouseClick(dialog_->RunButton, Qt::LeftButton);
        const qsizetype shownAtStop = Output(*dialog_).size();
        QVERIFY(ended.wait(10000));
        QCOMPARE(dialog_->RunButton->text(), u"Run"_s);
        QVERIFY(!dialog_->IsRunning());
        const QString stopped = Output(*dialog_);
        // What still came after Stop was only what waited in the queue.
        QVERIFY2(stopped.size() - shownAtStop < qsizetype(ScriptRunner::kQueueBytes) + 200,
                 qPrintable(u"%1 characters after Stop"_s.arg(stopped.size() - shownAtStop)));

        QTest::qWait(300);
        QCOMPARE(Output(*dialog_), stopped);
        QStringList lines = stopped.split(u'\n');
        QCOMPARE(lines.takeLast(), QString());
        QVERIFY2(lines.takeLast().endsWith(u"run stopped"_s), "the last line is not the stop");
        QVERIFY(lines.size() > 1000);
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i] != u"<NUM>%1"_s.arg(i + 1)) {
                QFAIL(qPrintable(u"line %1 reads \"%2\""_s.arg(i).arg(lines[i])));
            }
        }
    }

    void closingDuringARunStopsItFirst_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("script");
        QTest::newRow("close box") << 0 << kEndless;
        QTest::newRow("Escape") << 1 << kEndless;
        QTest::newRow("close box during a flood") << 0 << kCountingFlood;
        QTest::newRow("Escape during a flood") << 1 << kCountingFlood;
    }

    void closingDuringARunStopsItFirst() {
        QFETCH(int, how);
        QFETCH(QString, script);
        QVERIFY(StartEndlessRun(*dialog_, script));
        QTest::qWait(100);
        QSignalSpy finished(dialog_.get(), &QDialog::finished);
        if (how == 0) {
            dialog_->close();
        } else {
            QTest::keyClick(dialog_->ScriptText, Qt::Key_Escape);
        }
        QVERIFY(finished.wait(10000));
        QVERIFY(!dialog_->IsRunning());
        QVERIFY(!dialog_->isVisible());
        QVERIFY(Output(*dialog_).endsWith(kStoppedEnding));
    }

    // Destroying the dialog outright, as the end of the program does, waits
    // for the worker; a later dialog runs normally.
    void destroyingDuringARunEndsTheRun_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("silent") << kEndless;
        QTest::newRow("flood") << kCountingFlood;
    }

    void destroyingDuringARunEndsTheRun() {
        QFETCH(QString, script);
        QVERIFY(StartEndlessRun(*dialog_, script));
        QTest::qWait(100);
        dialog_.reset();
        dialog_ = ShowDialog();
        QVERIFY(dialog_);
        QVERIFY(RunScript(*dialog_, uR"(print("fresh");)"_s));
        QCOMPARE(Output(*dialog_), u"<STR>fresh\n<Fennimarch>End\n"_s);
    }

    void hundredThousandLinesArriveInOrder() {
        constexpr int kLines = 100000;
        QVERIFY(RunScript(*dialog_, u"i = 0; while (i < %1) { print(i); i = i + 1; }"_s.arg(kLines), 120000));
        const QStringList lines = Output(*dialog_).split(u'\n');
        QCOMPARE(lines.size(), kLines + 2);  // the end marker, then an empty remainder
        for (int i = 0; i < kLines; ++i) {
            if (lines[i] != u"<NUM>%1"_s.arg(i)) {
                QFAIL(qPrintable(u"line %1 reads \"%2\""_s.arg(i).arg(lines[i])));
            }
        }
        QCOMPARE(lines[kLines], u"<Fennimarch>End"_s);
        QCOMPARE(lines[kLines + 1], QString());
    }
};

BRINDLECOMBE_TEST_MAIN(RunControlTest)
#include "run_control_test.moc"
