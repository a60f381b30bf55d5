// The main dialog as a user meets it: runs, Clean, keys, the read-only
// output box, and a picture of the window after a run.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "host_test_main.h"

using namespace Qt::StringLiterals;

// Each test gets a new dialog, but the script engine lives as long as the program, so variables
// assigned in one test still exist in the next. A script here has to assign what it reads, unless
// it is testing that very point.
class DialogTest : public DialogFixture {
    Q_OBJECT

private slots:
    void showsItsCaptionAndControls() {
        QCOMPARE(dialog_->windowTitle(), u"Brindlecombe"_s);
        QCOMPARE(dialog_->RunButton->text(), u"Run"_s);
        QCOMPARE(dialog_->CleanButton->text(), u"Clean"_s);
        QVERIFY(dialog_->RunButton->isDefault());
        QVERIFY(dialog_->ScriptText->hasFocus());
        QVERIFY(!dialog_->windowIcon().isNull());
        // Drawn at each size, not scaled from one.
        const QList<QSize> sizes = dialog_->windowIcon().availableSizes();
        for (const int size : {16, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        }
    }

    // The end marker comes from the run and not from the script, so even an empty script gives one
    // line.
    void emptyScriptGivesOnlyTheEndMarker() {
        QVERIFY(RunScript(*dialog_, QString()));
        QCOMPARE(Output(*dialog_), u"<Fennimarch>End\n"_s);
    }

    void runningTwiceShowsBothRuns() {
        QVERIFY(RunScript(*dialog_, uR"(print("twice");)"_s));
        // Pressed again without touching the script: the second run's output is added below the
        // first.
        QVERIFY(PressRunAndWait(*dialog_));
        QCOMPARE(Output(*dialog_), u"<STR>twice\n<Fennimarch>End\n<STR>twice\n<Fennimarch>End\n"_s);
        QCOMPARE(dialog_->ScriptText->toPlainText(), uR"(print("twice");)"_s);
    }

    void cleanEmptiesBothBoxesAndKeepsVariables() {
        QVERIFY(RunScript(*dialog_, u"kept = 42;"_s));
        // Without output at this point, the check for an empty box after Clean would pass even if
        // Clean did nothing.
        QVERIFY(!Output(*dialog_).isEmpty());
        QTest::mouseClick(dialog_->CleanButton, Qt::LeftButton);
        QCOMPARE(dialog_->ScriptText->toPlainText(), QString());
        QCOMPARE(Output(*dialog_), QString());
        // Clean took the assignment out of the script box, so 42 can only come from the engine's
        // own store.
        QVERIFY(RunScript(*dialog_, u"print(kept);"_s));
        QCOMPARE(Output(*dialog_), u"<NUM>42\n<Fennimarch>End\n"_s);
    }

    // Line numbers in error lines show that each line break reaches the
    // engine as exactly one "\r\n".
    void linesOfTheScriptKeepTheirNumbers() {
        QVERIFY(RunScript(*dialog_, u"print(\"one\");\n\nprint(neverAssigned);\nprint(\"four\");"_s));
        const QString output = Output(*dialog_);
        QVERIFY2(output.startsWith(u"<STR>one\n<Error Line3:"_s), qPrintable(output));
        // The script goes on after the error, so the last line still prints.
        QVERIFY2(output.endsWith(u"<STR>four\n<Fennimarch>End\n"_s), qPrintable(output));
    }

    // Inside a string the characters come back whole, unlike those outside one in the next test.
    void nonAsciiTextSurvivesTheRoundTrip() {
        QVERIFY(RunScript(*dialog_, u"print(\"\u4e2d\u6587 \u00e9\");"_s));
        QCOMPARE(Output(*dialog_), u"<STR>\u4e2d\u6587 \u00e9\n<Fennimarch>End\n"_s);
    }

    // Outside a string each byte of a multi-byte character is a token of its
    // own, so the error line quotes a lone lead byte.
    void errorQuotingPartOfACharacterShowsAReplacement() {
        QVERIFY(RunScript(*dialog_, u"\u4e2d"_s));
        const QString output = Output(*dialog_);
        QVERIFY2(output.startsWith(u"<Error Line1:\"\ufffd\">parse error"_s), qPrintable(output));
        // Exactly one replacement: the character's remaining bytes must not show up as further
        // ones.
        QCOMPARE(output.count(u'\ufffd'), 1);
    }

    void outputFollowsItsEndUnlessScrolledBack() {
        // Prints 200 lines, from 200 down to 1, and stops when j reaches 0, which counts as false.
        const QString manyLines = u"j = 200; while (j) { print(j); j = j - 1; }"_s;
        QScrollBar* const scroll = dialog_->OutputText->verticalScrollBar();
        QVERIFY(RunScript(*dialog_, manyLines));
        // The output must be taller than the box, or the scroll positions below would all be 0 and
        // show nothing.
        QVERIFY(scroll->maximum() > 0);
        QCOMPARE(scroll->value(), scroll->maximum());

        scroll->setValue(0);
        QVERIFY(RunScript(*dialog_, manyLines));
        QCOMPARE(scroll->value(), 0);
        // Two end markers prove that the second run did add its output, so the view stayed at the
        // top by rule and not for want of new text.
        QCOMPARE(Output(*dialog_).count(u"<Fennimarch>End"_s), 2);
    }

    // Run is the default button, which Enter normally presses in a dialog, so the script box has
    // to take both Enter keys for itself.
    void enterInsertsALineBreak() {
        QTest::keyClicks(dialog_->ScriptText, u"a"_s);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Return);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClicks(dialog_->ScriptText, u"b"_s);
        QCOMPARE(dialog_->ScriptText->toPlainText(), u"a\n\nb"_s);
        QVERIFY(!dialog_->IsRunning());
        QCOMPARE(Output(*dialog_), QString());
    }

    void runKeysPressRun_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers();
    }

    void runKeysPressRun() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        dialog_->ScriptText->setPlainText(uR"(print("key");)"_s);
        // The spy has to exist before the key is pressed, or a run that ended quickly could be
        // missed.
        QSignalSpy ended(dialog_.get(), &CBrindlecombeDlg::RunEnded);
        QTest::keyClick(dialog_->ScriptText, Qt::Key(key), modifiers);
        QVERIFY(ended.wait());
        QCOMPARE(Output(*dialog_), u"<STR>key\n<Fennimarch>End\n"_s);
        // The key must only start the run and not also leave a line break in the script.
        QCOMPARE(dialog_->ScriptText->toPlainText(), uR"(print("key");)"_s);
    }

    void escapeCloses() {
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Escape);
        QVERIFY(!dialog_->isVisible());
        // Escape hides the window and sets the result, while the object itself lives until
        // cleanup().
        QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    }

    // Tab indents in the script box, so Ctrl+Tab leaves it; elsewhere Tab
    // moves on. Ctrl+Shift+Tab goes back.
    void keyboardVisitsTheControlsInOrder() {
        // Starts after the script box, which has the focus at first, and ends with it, so the four
        // steps go once round the whole circle.
        QWidget* const order[] = {dialog_->OutputText, dialog_->RunButton, dialog_->CleanButton, dialog_->ScriptText};
        for (QWidget* next : order) {
            QWidget* const from = QApplication::focusWidget();
            // The key goes to whichever widget has the focus, and Ctrl is added only when that is
            // the script box.
            QTest::keyClick(from, Qt::Key_Tab, from == dialog_->ScriptText ? Qt::ControlModifier : Qt::NoModifier);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), dialog_->CleanButton);
        // None of the Tab presses may have been typed into the script.
        QCOMPARE(dialog_->ScriptText->toPlainText(), QString());
    }

    void outputBoxIsReadOnly() {
        // An empty script is enough to put the end marker into the box, which gives the keys below
        // something to delete.
        QVERIFY(RunScript(*dialog_, QString()));
        const QString before = Output(*dialog_);
        dialog_->OutputText->setFocus();
        QTest::keyClicks(dialog_->OutputText, u"typed"_s);
        QTest::keyClick(dialog_->OutputText, Qt::Key_Backspace);
        // With everything selected, Delete and Ctrl+X would empty the box if it could be edited.
        QTest::keyClick(dialog_->OutputText, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog_->OutputText, Qt::Key_Delete);
        QTest::keyClick(dialog_->OutputText, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(Output(*dialog_), before);
    }

    // Leaves a picture of the window in the build tree for a person to look at.
    void screenshotAfterARun() {
        const QString script =
            u"// Counts down and greets.\n"
            "n = 3;\n"
            "while (n) {\n"
            "    print(n);\n"
            "    n = n - 1;\n"
            "}\n"
            "print(\"Hello, \" + \"\u4e16\u754c\");\n"
            "print(sin(0) + cos(0));\n"_s;
        QVERIFY(RunScript(*dialog_, script));
        const QImage picture = dialog_->grab().toImage();
        // The picture's size counts device pixels and the dialog's size logical ones, so they
        // agree at a screen scale of 1.
        QCOMPARE(picture.size(), dialog_->size());
        QVERIFY(picture.save(QStringLiteral(BRINDLECOMBE_SCREENSHOT)));
        qInfo("Screenshot: %s", BRINDLECOMBE_SCREENSHOT);
    }
};

// The temporary folders are set up before the application object, so the kept script and settings
// that ShowDialog() removes are the test's own and not the user's.
BRINDLECOMBE_TEST_MAIN(DialogTest)
#include "dialog_test.moc"
