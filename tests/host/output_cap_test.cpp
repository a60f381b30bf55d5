// The output box keeps a bounded amount of output: the newest lines, under a
// first line that says how many earlier ones are no longer shown.
#include <QScrollBar>
#include <QTest>

#include "dialog_driver.h"
#include "dialog_fixture.h"
#include "host_test_main.h"
#include "output/long_text.h"
#include "output/output_view.h"

using namespace Qt::StringLiterals;

namespace {

QString CountTo(int lines) { return u"i = 0; while (i < %1) { print(i); i = i + 1; }"_s.arg(lines); }

// The line shown at the top of the output box.
QString TopLine(const CBrindlecombeDlg& dialog) {
    const OutputView& view = *dialog.OutputText;
    return view.LineText(view.Lines().LineOf(view.PosAtPoint(QPoint(2, 2))));
}

}  // namespace

class OutputCapTest : public DialogFixture {
    Q_OBJECT

private slots:
    void defaultLimitIsAMillionLines() { QCOMPARE(dialog_->OutputText->MaxLines(), 1'000'000); }

    void noteText_data() {
        QTest::addColumn<qint64>("hidden");
        QTest::addColumn<QString>("note");
        QTest::newRow("one") << qint64(1) << u"[1 earlier line is no longer shown]"_s;
        QTest::newRow("many") << qint64(3000000000) << u"[3000000000 earlier lines are no longer shown]"_s;
    }

    void noteText() {
        QFETCH(qint64, hidden);
        QFETCH(QString, note);
        QCOMPARE(OutputView::NoteText(hidden), note);
    }

    // 2500 numbers and the end marker, 1000 kept; a second run moves the
    // window on and the note counts on; Clean starts afresh.
    void newestLinesStayUnderANote() {
        dialog_->OutputText->SetMaxLines(1000);
        QVERIFY(RunScript(*dialog_, CountTo(2500), 60000));
        QStringList lines = Output(*dialog_).split(u'\n');
        QCOMPARE(lines.size(), 1 + 1000 + 1);
        QCOMPARE(lines.first(), OutputView::NoteText(1501));
        QCOMPARE(lines[1], u"<NUM>1501"_s);
        QCOMPARE(lines[999], u"<NUM>2499"_s);
        QCOMPARE(lines[1000], u"<Fennimarch>End"_s);
        QCOMPARE(dialog_->OutputText->ShownLines(), 1000);

        QVERIFY(RunScript(*dialog_, CountTo(10)));
        lines = Output(*dialog_).split(u'\n');
        QCOMPARE(lines.size(), 1 + 1000 + 1);
        QCOMPARE(lines.first(), OutputView::NoteText(1512));
        QCOMPARE(lines[1], u"<NUM>1512"_s);
        QCOMPARE(lines[1000], u"<Fennimarch>End"_s);

        QTest::mouseClick(dialog_->CleanButton, Qt::LeftButton);
        QCOMPARE(dialog_->OutputText->HiddenLines(), 0);
        QVERIFY(RunScript(*dialog_, CountTo(2)));
        QCOMPARE(Output(*dialog_), u"<NUM>0\n<NUM>1\n<Fennimarch>End\n"_s);
    }

    // Lines too long for the byte bound leave whole; the last line
    // stays even when it alone is longer.
    void longLinesLeaveByTheCharacterBound() {
        dialog_->OutputText->SetMaxBytes(1000);
        const QString script =
            u"s = \"0123456789\"; s = s + s + s + s + s + s + s + s + s + s;\n"  // 100 characters
            "i = 0; while (i < 30) { print(s); i = i + 1; }\n"
            "print(s + s + s + s + s + s + s + s + s + s + s + s);"_s;  // 1200
        QVERIFY(RunScript(*dialog_, script));
        QCOMPARE(Output(*dialog_).split(u'\n'),
                 QStringList({OutputView::NoteText(31), u"<Fennimarch>End"_s, QString()}));

        OutputView box;
        box.SetMaxBytes(1000);
        box.Append("short\n");
        box.Append(std::string(2000, 'x'));
        QCOMPARE(box.Text(), OutputView::NoteText(1) + u'\n' + QString(2000, u'x'));
    }

    // One print of a text of two megabytes shows its first megabyte.
    void aVeryLongLineIsShownCut() {
        QVERIFY(RunScript(*dialog_,
                          u"s = \"0123456789abcdef\"; i = 0;\n"
                          "while (i < 17) { s = s + s; i = i + 1; } print(s);"_s,
                          60000));
        const QStringList lines = Output(*dialog_).split(u'\n');
        QCOMPARE(lines.size(), 3);
        const QString cutNote = u" [... %1 more bytes not shown]"_s.arg((16 << 17) + 5 - kMaxShownTextBytes);
        QCOMPARE(lines[0].size(), qsizetype(kMaxShownTextBytes) + cutNote.size());
        QVERIFY(lines[0].startsWith(u"<STR>0123456789abcdef0123"_s));
        QVERIFY(lines[0].endsWith(cutNote));
        QCOMPARE(lines[1], u"<Fennimarch>End"_s);
    }

    // During an endless flood the box never holds more than its limit.
    void limitHoldsDuringAFlood() {
        dialog_->OutputText->SetMaxLines(500);
        // Counts round below a million, which would print in exponent form.
        dialog_->ScriptText->setPlainText(u"i = 0; while (1) { i = i + 1; if (i == 100000) { i = 0; } print(i); }"_s);
        QTest::mouseClick(dialog_->RunButton, Qt::LeftButton);
        for (int check = 0; check < 20; ++check) {
            QTest::qWait(20);
            QVERIFY(dialog_->OutputText->ShownLines() <= 500);
        }
        QTRY_VERIFY_WITH_TIMEOUT(dialog_->OutputText->HiddenLines() > 5000, 60000);
        QVERIFY(PressRunAndWait(*dialog_, 60000));
        QStringList lines = Output(*dialog_).split(u'\n');
        QCOMPARE(lines.size(), 1 + 500 + 1);
        const qint64 hidden = dialog_->OutputText->HiddenLines();
        QCOMPARE(lines.first(), OutputView::NoteText(hidden));
        QVERIFY(lines[500].endsWith(u"run stopped"_s));
        for (int i = 1; i < 500; ++i) {
            QCOMPARE(lines[i], u"<NUM>%1"_s.arg((hidden + i) % 100000));
        }
    }

    // A reader scrolled back stays on the same lines while older ones leave.
    void scrolledBackViewKeepsItsLines() {
        dialog_->OutputText->SetMaxLines(1000);
        QVERIFY(RunScript(*dialog_, CountTo(900)));
        QScrollBar* const scroll = dialog_->OutputText->verticalScrollBar();
        scroll->setValue(500);
        QCOMPARE(TopLine(*dialog_), u"<NUM>500"_s);
        QVERIFY(RunScript(*dialog_, CountTo(300)));
        QCOMPARE(TopLine(*dialog_), u"<NUM>500"_s);
        QVERIFY(dialog_->OutputText->HiddenLines() > 0);
    }
};

BRINDLECOMBE_TEST_MAIN(OutputCapTest)
#include "output_cap_test.moc"
