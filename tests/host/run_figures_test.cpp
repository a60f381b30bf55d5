// A run's figures in the dialog, on the real engine: the profile's exact
// counts with and without loop replay, the printed values beside their
// lines, and live mode's fresh state, its restore of the session's, its
// time limit and its output kept out of the session's.
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "dialog_fixture.h"
#include "host_test_main.h"
#include "live/live_session.h"
#include "profile/heat_bar.h"
#include "profile/inline_values.h"
#include "profile/profile_table.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;

// Five passes; the if's body runs in three of them.
const QString kCountedLoop = u"i = 0;\nwhile (i < 5) {\n  i = i + 1;\n  if (i > 2) {\n    x = i;\n  }\n}\nend = 1;\n"_s;

// Runs the box's script with the profile, going on from every pause.
bool RunWithProfile(CBrindlecombeDlg& dialog) {
    QSignalSpy ended(&dialog, &CBrindlecombeDlg::RunEnded);
    QSignalSpy paused(&dialog, &CBrindlecombeDlg::RunPaused);
    dialog.RunWithProfile();
    for (int pauses = 0; pauses < 10; ++pauses) {
        if (!QTest::qWaitFor([&] { return !ended.isEmpty() || paused.count() > pauses; }, kWaitMs)) return false;
        if (!ended.isEmpty()) return true;
        dialog.ContinueOrRun();
    }
    return false;
}

std::uint64_t CountOf(const CBrindlecombeDlg& dialog, int line) {
    const LineFigures* figures = FiguresOfLine(dialog.Heat()->Profile(), line);
    return figures != nullptr ? figures->count : ~std::uint64_t{0};
}

// The value or the error message beside box line `line`; "none" without a note.
QString ValueAt(const CBrindlecombeDlg& dialog, int line) {
    const LineNote* note = dialog.Inline()->NoteAt(line);
    return note != nullptr ? note->value : u"none"_s;
}
QString ErrorAt(const CBrindlecombeDlg& dialog, int line) {
    const LineNote* note = dialog.Inline()->NoteAt(line);
    return note != nullptr ? note->error : u"none"_s;
}

bool HasVariable(const char* name) {
    std::vector<fennimarch::NamedVariable> variables;
    fennimarch::ListVariables(variables);
    for (const fennimarch::NamedVariable& variable : variables) {
        if (variable.name == name) return true;
    }
    return false;
}

bool WaitForLiveRun(CBrindlecombeDlg& dialog, int timeoutMs = kWaitMs) {
    QSignalSpy ended(dialog.Live(), &LiveSession::LiveRunEnded);
    return ended.wait(timeoutMs);
}

bool TurnLiveOff(CBrindlecombeDlg& dialog) {
    if (!dialog.Live()->IsOn()) return true;
    QSignalSpy changed(dialog.Live(), &LiveSession::Changed);
    dialog.ToggleLive();
    return (!changed.isEmpty() || changed.wait(kWaitMs)) && !dialog.Live()->IsOn();
}

}  // namespace

class RunFiguresTest : public DialogFixture {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(fennimarch::ResetEngine());
        QVERIFY(fennimarch::SetLoopReplay(true));
        DialogFixture::init();
    }
    void cleanup() {
        if (dialog_) QVERIFY(TurnLiveOff(*dialog_));
        DialogFixture::cleanup();
        QVERIFY(fennimarch::SetLoopReplay(true));
    }

    void profileCountsEachLinesStatements_data() {
        QTest::addColumn<bool>("replay");
        QTest::addColumn<bool>("observed");
        QTest::newRow("loop replay") << true << false;
        QTest::newRow("no loop replay") << false << false;
        QTest::newRow("observed, with a breakpoint") << true << true;
    }
    void profileCountsEachLinesStatements() {
        QFETCH(bool, replay);
        QFETCH(bool, observed);
        QVERIFY(fennimarch::SetLoopReplay(replay));
        dialog_->ScriptText->setPlainText(kCountedLoop);
        if (observed) dialog_->ScriptText->ToggleBreakpoint(8);  // an observed run has no loop replay
        QVERIFY(RunWithProfile(*dialog_));
        QCOMPARE(CountOf(*dialog_, 1), 1u);
        QCOMPARE(CountOf(*dialog_, 2), 5u);  // the passes that ran the body
        QCOMPARE(CountOf(*dialog_, 3), 5u);
        QCOMPARE(CountOf(*dialog_, 4), 5u);
        QCOMPARE(CountOf(*dialog_, 5), 3u);
        QVERIFY(dialog_->Heat()->IsShown());
        QVERIFY(dialog_->ProfileWindow()->isVisible());
        QCOMPARE(dialog_->ProfileWindow()->Model()->rowCount(), int(dialog_->Heat()->Profile().size()));
        QVERIFY(dialog_->Status->Message().contains(u"profile"_s));
        // A plain run of the same script makes the next profile say how much slower it was.
        if (observed) dialog_->ScriptText->ToggleBreakpoint(8);
        QVERIFY(PressRunAndWait(*dialog_));
        QVERIFY(RunWithProfile(*dialog_));
        if (!observed)
            QVERIFY2(dialog_->Status->Message().contains(u"\u00d7 the plain run's time"_s),
                     qPrintable(dialog_->Status->Message()));
    }

    void profileOfAStoppedRunShowsWhatItCounted() {
        dialog_->ScriptText->setPlainText(u"n = 0;\nwhile (1) {\n  n = n + 1;\n}\n"_s);
        QSignalSpy ended(dialog_.get(), &CBrindlecombeDlg::RunEnded);
        dialog_->RunWithProfile();
        QTest::qWait(300);
        dialog_->OnRun();  // Stop
        QVERIFY(ended.wait(kWaitMs));
        QVERIFY(CountOf(*dialog_, 3) > 10);
        QVERIFY(CountOf(*dialog_, 2) >= CountOf(*dialog_, 3) - 1);
    }

    void printedValuesStandBesideTheirLines() {
        const QString script =
            u"x = 1;\nwhile (x < 4) {\n  print(x);\n  x = x + 1;\n}\nprint(\"end\");\nprint(nothing);\n"_s;
        QVERIFY(RunScript(*dialog_, script));
        dialog_->ShowInlineOutput(true);
        const InlineValues& values = *dialog_->Inline();
        QCOMPARE(ValueAt(*dialog_, 1), u"none"_s);
        QCOMPARE(ValueAt(*dialog_, 3), u"3"_s);
        QVERIFY(values.NoteAt(3) != nullptr);
        QCOMPARE(values.NoteAt(3)->prints, 3u);
        QCOMPARE(ValueAt(*dialog_, 6), u"\"end\""_s);
        QCOMPARE(ErrorAt(*dialog_, 7), u"use undefined varible"_s);
        // They follow edits until the next run, which replaces them.
        QTextCursor top(dialog_->ScriptText->document());
        top.insertText(u"// first\n"_s);
        QCOMPARE(ValueAt(*dialog_, 4), u"3"_s);
        QCOMPARE(ValueAt(*dialog_, 3), u"none"_s);
        dialog_->ScriptText->setPlainText(u"print(2);"_s);
        QVERIFY(PressRunAndWait(*dialog_));
        QCOMPARE(ValueAt(*dialog_, 1), u"2"_s);
        QCOMPARE(values.Notes().All().size(), 1u);
    }

    void liveRunsOnAFreshStateAndGivesTheSessionsBack() {
        QVERIFY(RunScript(*dialog_, u"kept = 5;"_s));
        dialog_->ScriptText->setPlainText(u"fresh = 1;\nprint(kept);\n"_s);
        dialog_->ToggleLive();
        QVERIFY(dialog_->Live()->IsOn());
        QVERIFY(WaitForLiveRun(*dialog_));
        QCOMPARE(ErrorAt(*dialog_, 2), u"use undefined varible"_s);
        QVERIFY(dialog_->Inline()->IsShown());
        QVERIFY(HasVariable("fresh"));
        QVERIFY(!HasVariable("kept"));
        // An edit runs the script again, on a fresh state again.
        dialog_->ScriptText->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialog_->ScriptText, u"print(fresh);"_s);
        QVERIFY(WaitForLiveRun(*dialog_));
        QVERIFY(Output(*dialog_).contains(u"<NUM>1"_s));
        QVERIFY(TurnLiveOff(*dialog_));
        QVERIFY(HasVariable("kept"));
        QVERIFY(!HasVariable("fresh"));
        QCOMPARE(fennimarch::MemoryLimit() > LiveMode::kMemoryCeiling, true);
    }

    void endlessLiveRunStopsAtItsLimit() {
        QVERIFY(RunScript(*dialog_, u"kept = 1;"_s));
        dialog_->ScriptText->setPlainText(u"while (1) ;"_s);
        QElapsedTimer clock;
        clock.start();
        dialog_->ToggleLive();
        QVERIFY(WaitForLiveRun(*dialog_, 5000));
        QVERIFY(clock.elapsed() >= LiveMode::kLimitMs);
        QCOMPARE(dialog_->Live()->Outcome(), u"stopped after 1 s"_s);
        auto* badge = dialog_->findChild<QLabel*>(u"LiveIndicator"_s);
        QVERIFY(badge != nullptr && badge->isVisible());
        QVERIFY(badge->text().contains(u"stopped after 1 s"_s));
        // Typing during an endless live run is handled at once.
        dialog_->ScriptText->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialog_->ScriptText, u" "_s);
        QTest::qWait(LiveMode::kPauseMs + 100);
        QVERIFY(dialog_->IsRunning());
        clock.start();
        QTest::keyClicks(dialog_->ScriptText, u"x"_s);
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(dialog_->ScriptText->toPlainText().endsWith(u" x"_s));
        // Turned off during a live run and on again before that run has
        // ended: refused, and the session's state comes back whole.
        QSignalSpy changed(dialog_->Live(), &LiveSession::Changed);
        dialog_->ToggleLive();
        dialog_->ToggleLive();
        QVERIFY(!dialog_->Live()->IsOn());
        QVERIFY(changed.wait(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog_->IsRunning(), kWaitMs);
        QVERIFY(!dialog_->Live()->IsOn());
        QVERIFY(HasVariable("kept"));
    }

    void runWhileLiveTurnsItOffAndKeepsItsOutputOut() {
        QVERIFY(RunScript(*dialog_, u"session = 1;"_s));
        // Live: `session` is undefined there, so it prints "live" for ever.
        dialog_->ScriptText->setPlainText(u"if (session) print(\"session\"); else while (1) print(\"live\");"_s);
        dialog_->ToggleLive();
        QTRY_VERIFY_WITH_TIMEOUT(Output(*dialog_).contains(u"<STR>live"_s), kWaitMs);
        QSignalSpy ended(dialog_.get(), &CBrindlecombeDlg::RunEnded);
        QTest::keyClick(dialog_->ScriptText, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(
            !dialog_->Live()->IsOn() && !dialog_->IsRunning() && Output(*dialog_).contains(u"<STR>session"_s), kWaitMs);
        QTest::qWait(100);
        QVERIFY2(!Output(*dialog_).contains(u"live"_s), qPrintable(Output(*dialog_).left(300)));
        QCOMPARE(Output(*dialog_).count(u"<STR>session"_s), 1);
        QVERIFY(HasVariable("session"));
    }
};

BRINDLECOMBE_TEST_MAIN(RunFiguresTest)
#include "run_figures_test.moc"
