// The profile's and live mode's parts on made-up figures, without a run:
// the table's order, the heat bars' widths and hover text, notes that stay
// with their lines through edits, what a note shows, and live mode's pause
// and time limit.
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "editor/code_editor.h"
#include "editor/edit_tracker.h"
#include "host_test_main.h"
#include "live/live_mode.h"
#include "profile/heat_bar.h"
#include "profile/inline_notes.h"
#include "profile/inline_values.h"
#include "profile/line_profile.h"
#include "profile/profile_table.h"
#include "profile/run_line_of.h"

using namespace Qt::StringLiterals;

namespace {

// Line 2 is the hottest; line 3 ran often but fast; line 4 never ran.
LineProfile FourLines() { return {{1, 1, 0.5, 0.05}, {2, 5, 8.0, 0.8}, {3, 40, 1.5, 0.2}, {4, 0, 0.0, 0.0}}; }

// An editor whose lines are mapped back through the edits made after `Start`.
struct TrackedEditor {
    // The order matters: the text is set and each line's start is recorded before the tracker
    // starts, so the starts describe the text that later edits are measured from.
    explicit TrackedEditor(const QString& text) {
        editor.setPlainText(text);
        edits = new EditTracker(editor.document());
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            starts.push_back(block.position());
        }
        edits->Start();
    }
    // The returned function captures `this` and reads the document, tracker and starts at each
    // call, so one taken before an edit still answers for the text after it. It must not outlive
    // this struct, so the tests declare the box before the widget that holds the function.
    RunLineOf Map() {
        return [this](int lineNow) { return RunLineOfBoxLine(*editor.document(), *edits, starts, lineNow); };
    }
    void Insert(int position, const QString& text) {
        QTextCursor at(editor.document());
        at.setPosition(position);
        at.insertText(text);
    }
    // Removes the half-open range from `from` up to but not including `to`. `KeepAnchor` leaves
    // the selection's other end at `from`; without it the second move would select nothing. In
    // "ab\ncd\nef", 3 to 6 takes out "cd" and its line break.
    void Remove(int from, int to) {
        QTextCursor at(editor.document());
        at.setPosition(from);
        at.setPosition(to, QTextCursor::KeepAnchor);
        at.removeSelectedText();
    }
    CodeEditor editor;
    EditTracker* edits;
    // Character positions in the text as it was at `Start`, with line n at index n - 1. They are
    // not moved along with edits; "ab\ncd\nef" gives 0, 3, 6.
    std::vector<int> starts;
};

}  // namespace

class ProfilePartsTest : public QObject {
    Q_OBJECT

private slots:
    void tableIsSortedByTime() {
        ProfileTable table(nullptr);
        table.SetProfile(FourLines(), u"about"_s);
        const ProfileModel& model = *table.Model();
        QCOMPARE(model.rowCount(), 4);
        QList<int> lines;
        for (int row = 0; row < model.rowCount(); ++row) lines << model.Row(row).line;
        QCOMPARE(lines, (QList<int>{2, 3, 1, 4}));
        QCOMPARE(model.data(model.index(0, ProfileModel::kCount), Qt::DisplayRole).toString(), u"5"_s);
        QCOMPARE(model.data(model.index(0, ProfileModel::kTime), Qt::DisplayRole).toString(), u"8.00"_s);
        QCOMPARE(model.data(model.index(0, ProfileModel::kShare), Qt::DisplayRole).toString(), u"80.0%"_s);
        QCOMPARE(model.headerData(ProfileModel::kShare, Qt::Horizontal, Qt::DisplayRole).toString(), u"Share"_s);

        QSignalSpy activated(&table, &ProfileTable::LineActivated);
        emit table.View()->activated(model.index(1, 0));
        // `value(0)` on an empty spy yields an empty entry, so a signal that never came fails the
        // comparison with 0 instead of indexing out of range.
        QCOMPARE(activated.value(0).value(0).toInt(), 3);
    }

    void equalTimesGoByCountThenLine() {
        const LineProfile sorted = ByTime({{7, 2, 1.0, 0.1}, {3, 2, 1.0, 0.1}, {5, 9, 1.0, 0.1}});
        QCOMPARE(sorted[0].line, 5);
        QCOMPARE(sorted[1].line, 3);
        QCOMPARE(sorted[2].line, 7);
    }

    void shareAndFigureTexts_data() {
        QTest::addColumn<double>("share");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << u"0%"_s;
        // 0.0004 is 0.04%, which one decimal would show as 0.0%. The separate text keeps a small
        // share apart from a true zero.
        QTest::newRow("too small") << 0.0004 << u"<0.1%"_s;
        QTest::newRow("an eighth") << 0.125 << u"12.5%"_s;
        QTest::newRow("all") << 1.0 << u"100.0%"_s;
    }
    void shareAndFigureTexts() {
        QFETCH(double, share);
        QFETCH(QString, text);
        QCOMPARE(ShareText(share), text);
    }

    void hoverTextSaysTheExactFigures() {
        // The fields are line, count, milliseconds and share. A longer time gets fewer decimals:
        // 1.25 ms here, 12.0 ms below.
        QCOMPARE(DescribeLineFigures({4, 5, 1.25, 0.125}),
                 u"Line 4: ran 5 times \u00b7 1.25 ms \u00b7 12.5% of the run's time"_s);
        QCOMPARE(DescribeLineFigures({1, 1, 12.0, 1.0}),
                 u"Line 1: ran once \u00b7 12.0 ms \u00b7 100.0% of the run's time"_s);
        QCOMPARE(DescribeSlowdown(30.0, 20.0), u"profile run 1.50\u00d7 the plain run's time"_s);
        // A plain run of zero time allows no ratio, so the text is empty.
        QVERIFY(DescribeSlowdown(30.0, 0.0).isEmpty());
    }

    void heatBarsAreScaledByTheHottestLine() {
        TrackedEditor box(u"a\nb\nc\nd\ne"_s);
        HeatBar bar(&box.editor, box.Map());
        bar.SetProfile(FourLines());
        QVERIFY(bar.FiguresAt(2) == nullptr);  // hidden
        // `FiguresAt` gives null while the bar is hidden, so this has to come before the
        // dereferences below.
        bar.SetShown(true);
        QCOMPARE(bar.BarWidth(*bar.FiguresAt(2), 40), 40);
        // The scale is the share, not the time: 0.2 / 0.8 * 40 is 10, whereas 1.5 / 8.0 * 40 would
        // be 7.5.
        QCOMPARE(bar.BarWidth(*bar.FiguresAt(3), 40), 10);  // a quarter of the hottest
        // 0.05 / 0.8 * 40 is 2.5, rounded up to 3.
        QCOMPARE(bar.BarWidth(*bar.FiguresAt(1), 40), 3);
        QCOMPARE(bar.BarWidth(*bar.FiguresAt(4), 40), 0);  // never ran
        QVERIFY(bar.FiguresAt(5) == nullptr);              // no token there
        // A line that ran but took no sampled time still shows it ran.
        QCOMPARE(bar.BarWidth({9, 3, 0.0, 0.0}, 40), 2);
        // A run too short for any sample is shown by its counts.
        bar.SetProfile({{1, 10, 0.0, 0.0}, {2, 40, 0.0, 0.0}, {3, 0, 0.0, 0.0}});
        // With no time on any line the highest count, 40, sets the scale: 10 / 40 * 40 is 10.
        QCOMPARE(bar.BarWidth(*bar.FiguresAt(1), 40), 10);
        QCOMPARE(bar.BarWidth(*bar.FiguresAt(2), 40), 40);
        QCOMPARE(bar.BarWidth(*bar.FiguresAt(3), 40), 0);
        QVERIFY(HeatColour(1.0, box.editor.palette()).red() > HeatColour(1.0, box.editor.palette()).green());
    }

    void heatBarFollowsEditsUntilTheNextRun() {
        TrackedEditor box(u"x = 1;\nwhile (x) x = x - 1;\nprint(x);"_s);
        HeatBar bar(&box.editor, box.Map());
        bar.SetProfile({{1, 1, 0.1, 0.1}, {2, 2, 0.8, 0.8}, {3, 1, 0.1, 0.1}});
        bar.SetShown(true);
        box.Insert(0, u"// note\n"_s);  // a line above the loop
        // The inserted line was not in the run, so it has no figures.
        QVERIFY(bar.FiguresAt(1) == nullptr);
        QCOMPARE(bar.FiguresAt(3)->line, 2);
        // The closing words in brackets appear because the box line, 3, and the run line, 2, now
        // differ.
        QCOMPARE(bar.ToolTipAt(3),
                 u"Line 2: ran 2 times \u00b7 0.80 ms \u00b7 80.0% of the run's time (line 2 when it ran)"_s);
        QCOMPARE(bar.ToolTipAt(2).startsWith(u"Line 1:"_s), true);
    }

    void runLinesThroughEdits_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("removeTo");  // -1: insert instead
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QList<int>>("runLines");  // of each box line now
        // "ab\ncd\nef": lines start at 0, 3 and 6.
        QTest::newRow("nothing") << 0 << -1 << QString() << QList<int>{1, 2, 3};
        QTest::newRow("typed at a line's start") << 3 << -1 << u"zz"_s << QList<int>{1, 2, 3};
        QTest::newRow("typed at a line's end") << 5 << -1 << u"zz"_s << QList<int>{1, 2, 3};
        // 0 marks a box line that has no counterpart in the run.
        QTest::newRow("new line above") << 0 << -1 << u"new\n"_s << QList<int>{0, 1, 2, 3};
        QTest::newRow("line split") << 4 << -1 << u"\n"_s << QList<int>{1, 2, 2, 3};
        QTest::newRow("line removed") << 3 << 6 << QString() << QList<int>{1, 3};
        // Only the break after "ab" goes. The joined line "abcd" counts as the line it begins
        // with, so 2 vanishes from the list.
        QTest::newRow("lines joined") << 2 << 3 << QString() << QList<int>{1, 3};
    }
    void runLinesThroughEdits() {
        QFETCH(int, at);
        QFETCH(int, removeTo);
        QFETCH(QString, inserted);
        QFETCH(QList<int>, runLines);
        TrackedEditor box(u"ab\ncd\nef"_s);
        if (removeTo >= 0) {
            // `removeTo` doubles as the switch between removing and inserting; the "nothing" row
            // has -1 and an empty text, so it makes no edit.
            box.Remove(at, removeTo);
        } else if (!inserted.isEmpty()) {
            box.Insert(at, inserted);
        }
        QList<int> seen;
        // The loop runs over the lines the box has now, so a wrong number of lines fails the
        // comparison as well as a wrong mapping.
        for (int line = 1; line <= box.editor.blockCount(); ++line) seen << box.Map()(line);
        QCOMPARE(seen, runLines);
    }

    void printedValuesAndErrorMessages_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tokenLength");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("number") << QByteArray("<NUM>3.5\r\n") << 0 << u"3.5"_s << QString();
        // Text gets quotes and numbers do not, so a printed "3.5" can be told from 3.5. The tag
        // and the line break are dropped.
        QTest::newRow("text") << QByteArray("<STR>hi there\r\n") << 0 << u"\"hi there\""_s << QString();
        QTest::newRow("text with a percent") << QByteArray("<STR>100%\r\n") << 0 << u"\"100%\""_s << QString();
        QTest::newRow("error") << QByteArray("<Error Line2:\")\">use undefined varible\r\n") << 1 << QString()
                               << u"use undefined varible"_s;
        // The quoted token is "a">" with its own quotes, five characters long. It contains the
        // same quote and bracket that close the prefix, so a search for the first such pair would
        // end too early; the token length says how far to skip.
        QTest::newRow("error quoting \">")
            << QByteArray("<Error Line12:\"\"a\">\"\">parse error") << 5 << QString() << u"parse error"_s;
        QTest::newRow("error at the end")
            << QByteArray("<Error Line3:\"\">parse error") << 0 << QString() << u"parse error"_s;
        QTest::newRow("not an error line") << QByteArray("run stopped\r\n") << 0 << QString() << u"run stopped"_s;
    }
    void printedValuesAndErrorMessages() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tokenLength);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // The view points into `bytes` and does not own the characters, so `bytes` has to stay
        // alive and unchanged while it is used.
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // A row with an empty message tests `PrintedValue`; the others test `ErrorMessage`.
        if (message.isEmpty()) {
            QCOMPARE(PrintedValue(view), value);
        } else {
            QCOMPARE(ErrorMessage(view, static_cast<std::size_t>(tokenLength)), message);
        }
    }

    void notesKeepTheLastValueAndCount() {
        InlineNotes notes;
        notes.AddPrint(2, "<NUM>1\r\n");
        notes.AddPrint(2, "<NUM>2\r\n");
        notes.AddPrint(2, "<NUM>3\r\n");
        notes.AddPrint(4, "<STR>done\r\n");
        notes.AddError(5, "<Error Line5:\";\">use undefined varible\r\n", 1);
        QCOMPARE(NoteText(*notes.At(2), 60), u"3  \u00d73"_s);
        QCOMPARE(NoteText(*notes.At(4), 60), u"\"done\""_s);
        // An error alone gives no value text; its message is held in the note's `error` field.
        QCOMPARE(NoteText(*notes.At(5), 60), QString());
        QCOMPARE(notes.At(5)->error, u"use undefined varible"_s);
        QVERIFY(notes.At(3) == nullptr);
        notes.AddPrint(4, "<STR>a long text indeed\r\n");
        // The limit of 8 covers the opening quote, "a long" and the ellipsis. The count is added
        // after the cut, so shortening never hides it.
        QCOMPARE(NoteText(*notes.At(4), 8), u"\"a long\u2026  \u00d72"_s);
    }

    void inlineValuesFollowEdits() {
        TrackedEditor box(u"x = 1;\nprint(x);\nprint(y);"_s);
        box.editor.resize(400, 200);
        box.editor.show();
        InlineValues values(&box.editor, box.Map());
        InlineNotes notes;
        notes.AddPrint(2, "<NUM>1\r\n");
        notes.AddError(3, "<Error Line3:\")\">use undefined varible\r\n", 1);
        values.SetNotes(notes);
        values.SetShown(true);
        QCOMPARE(values.geometry(), box.editor.viewport()->rect());
        QCOMPARE(values.NoteAt(2)->value, u"1"_s);
        box.Insert(0, u"\n\n"_s);
        QVERIFY(values.NoteAt(2) == nullptr);
        QCOMPARE(values.NoteAt(4)->value, u"1"_s);
        QCOMPARE(values.NoteAt(5)->error, u"use undefined varible"_s);
        // Something is drawn beyond the end of the printing line, in grey.
        const QImage shot = box.editor.viewport()->grab().toImage();
        const QRect end = box.editor.cursorRect(QTextCursor(box.editor.document()->findBlockByNumber(3)));
        bool drawn = false;
        for (int x = end.right() + 20; x < shot.width() && !drawn; ++x) {
            for (int y = end.top(); y <= end.bottom() && !drawn; ++y) {
                drawn = shot.pixelColor(x, y) != box.editor.palette().color(QPalette::Base);
            }
        }
        QVERIFY(drawn);
    }

    void liveRunIsDueAfterTheLastEditsPause() {
        LiveMode live;
        // The pause is 60 ms and the run limit 200 ms. The waits in this test are chosen around
        // the pause.
        live.SetTimes(60, 200);
        QSignalSpy due(&live, &LiveMode::RunDue);
        live.NoteEdit();
        QTest::qWait(100);
        QCOMPARE(due.count(), 0);  // off: edits make nothing due
        live.SetOn(true);
        QCOMPARE(due.count(), 1);  // on: the script runs at once
        // The four edits span about 80 ms, more than one pause, but lie only 20 ms apart. Each
        // restarts the pause, so nothing may have come due by the end of the loop.
        for (int i = 0; i < 4; ++i) {
            live.NoteEdit();
            QTest::qWait(20);
        }
        QCOMPARE(due.count(), 1);
        QVERIFY(due.wait(1000));
        QCOMPARE(due.count(), 2);
        live.NoteEdit();
        // Turning live mode off drops the run that the edit just made pending; the wait is twice
        // the pause to show it.
        live.SetOn(false);
        QTest::qWait(120);
        QCOMPARE(due.count(), 2);
    }

    void liveRunLimit() {
        LiveMode live;
        live.SetTimes(10, 80);
        live.SetOn(true);
        QSignalSpy passed(&live, &LiveMode::LimitPassed);
        live.NoteRunStarted();
        // The return value tells whether the limit had passed before the run ended: false here,
        // true for the second run below.
        QVERIFY(!live.NoteRunEnded());
        // Longer than the 80 ms limit, so a limit still counting after the run's end would show up
        // in the spy.
        QTest::qWait(120);
        QCOMPARE(passed.count(), 0);  // it had ended in time
        live.NoteRunStarted();
        QVERIFY(passed.wait(1000));
        QVERIFY(live.NoteRunEnded());
        QCOMPARE(DescribeLiveStop(1000), u"stopped after 1 s"_s);
        QCOMPARE(DescribeLiveLimit(1000), u"Live \u00b7 1 s limit"_s);
    }
};

BRINDLECOMBE_TEST_MAIN(ProfilePartsTest)
#include "profile_parts_test.moc"
