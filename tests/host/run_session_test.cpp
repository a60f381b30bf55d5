// The run session without a window: StopThen's follow-ups with and without
// a run, paused or not, which follow-up wins, and what a run reports.
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <string>

#include "host_test_main.h"
#include "run/run_session.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(AfterStop)

namespace {

const QString kEndless = u"x = 1;\nwhile (1) ;"_s;

// The session's follow-up signals, by name, in the order they came.
struct EventLog {
    explicit EventLog(RunSession& session) {
        QObject::connect(&session, &RunSession::Finished, &session, [this] { events << u"Finished"_s; });
        QObject::connect(&session, &RunSession::CloseDue, &session, [this] { events << u"CloseDue"_s; });
        QObject::connect(&session, &RunSession::EngineRestarted, &session,
                         [this](bool ok) { events << (ok ? u"Restarted"_s : u"RestartRefused"_s); });
    }
    QString Names() const { return events.join(u' '); }
    QStringList events;
};

bool HasVariable(const char* name) {
    std::vector<fennimarch::NamedVariable> variables;
    fennimarch::ListVariables(variables);
    for (const fennimarch::NamedVariable& variable : variables) {
        if (variable.name == name) return true;
    }
    return false;
}

// Starts the endless script, paused at its loop's line or running, and
// waits until the engine has assigned x.
bool StartEndless(RunSession& session, bool paused) {
    QSignalSpy pauses(&session, &RunSession::Paused);
    if (!session.Start(kEndless, StepMode::Continue, paused, paused ? std::set<int>{2} : std::set<int>{})) {
        return false;
    }
    if (paused) return pauses.wait(10000) && session.IsPaused();
    QTest::qWait(100);
    return session.IsRunning();
}

}  // namespace

class RunSessionTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(fennimarch::ResetEngine()); }

    void stopThenWithoutARunFollowsUpAtOnce_data() {
        QTest::addColumn<AfterStop>("then");
        QTest::addColumn<QString>("events");
        QTest::newRow("None") << AfterStop::None << QString();
        QTest::newRow("Restart") << AfterStop::Restart << u"Restarted"_s;
        QTest::newRow("Close") << AfterStop::Close << u"CloseDue"_s;
    }
    void stopThenWithoutARunFollowsUpAtOnce() {
        QFETCH(AfterStop, then);
        QFETCH(QString, events);
        RunSession session;
        QSignalSpy ended(&session, &RunSession::Finished);
        QVERIFY(session.Start(u"x = 1;"_s, StepMode::Continue, false));
        QVERIFY(ended.wait(10000));
        EventLog seen(session);
        session.StopThen(then);
        QCOMPARE(seen.Names(), events);
        QCOMPARE(HasVariable("x"), then != AfterStop::Restart);
    }

    // The follow-up comes after the run's end, never before, and only once.
    void stopThenEndsTheRunFirst_data() {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<AfterStop>("then");
        QTest::addColumn<QString>("events");
        for (const bool paused : {false, true}) {
            const QString how = paused ? u"paused, "_s : u"running, "_s;
            QTest::newRow(qPrintable(how + u"None"_s)) << paused << AfterStop::None << u"Finished"_s;
            QTest::newRow(qPrintable(how + u"Restart"_s)) << paused << AfterStop::Restart << u"Finished Restarted"_s;
            QTest::newRow(qPrintable(how + u"Close"_s)) << paused << AfterStop::Close << u"Finished CloseDue"_s;
        }
    }
    void stopThenEndsTheRunFirst() {
        QFETCH(bool, paused);
        QFETCH(AfterStop, then);
        QFETCH(QString, events);
        RunSession session;
        EventLog seen(session);
        QVERIFY(StartEndless(session, paused));

        session.StopThen(then);
        QVERIFY(seen.events.isEmpty());  // the run ends on its own thread, later
        QTRY_COMPARE_WITH_TIMEOUT(seen.Names(), events, 10000);
        QVERIFY(!session.IsRunning());
        QTest::qWait(50);
        QCOMPARE(seen.Names(), events);
        QCOMPARE(HasVariable("x"), then != AfterStop::Restart);
    }

    // Closing outranks restarting, whichever is asked first; nothing cancels
    // a follow-up that is due.
    void closeOutranksRestart_data() {
        QTest::addColumn<QList<AfterStop>>("requests");
        QTest::newRow("Restart, Close") << QList{AfterStop::Restart, AfterStop::Close};
        QTest::newRow("Close, Restart") << QList{AfterStop::Close, AfterStop::Restart};
        QTest::newRow("Close, None") << QList{AfterStop::Close, AfterStop::None};
    }
    void closeOutranksRestart() {
        QFETCH(QList<AfterStop>, requests);
        RunSession session;
        EventLog seen(session);
        QVERIFY(StartEndless(session, true));
        for (const AfterStop then : requests) session.StopThen(then);
        QTRY_COMPARE_WITH_TIMEOUT(seen.Names(), u"Finished CloseDue"_s, 10000);
        QVERIFY(HasVariable("x"));
    }

    // A follow-up belongs to the run it stopped: the next run that ends on
    // its own does nothing after it.
    void aFollowUpIsDoneOnce() {
        RunSession session;
        EventLog seen(session);
        QVERIFY(StartEndless(session, false));
        session.StopThen(AfterStop::Close);
        QTRY_COMPARE_WITH_TIMEOUT(seen.Names(), u"Finished CloseDue"_s, 10000);
        seen.events.clear();
        QSignalSpy ended(&session, &RunSession::Finished);
        QVERIFY(session.Start(u"y = 2;"_s, StepMode::Continue, false));
        QVERIFY(!session.Start(u"z = 3;"_s, StepMode::Continue, false));  // one run at a time
        QVERIFY(ended.wait(10000));
        QCOMPARE(seen.Names(), u"Finished"_s);
    }

    // Lines are counted over output and error lines; every error carries
    // its script place, the run's first one is marked, and a syntax error's
    // line is in the summary.
    void aRunReportsItsErrorsAndSummary() {
        RunSession session;
        QList<ScriptPlace> places;
        QList<bool> firsts;
        std::string output;
        connect(&session, &RunSession::OutputArrived, this, [&](std::string_view bytes) { output += bytes; });
        connect(&session, &RunSession::ErrorArrived, this, [&](std::string_view bytes, const RunError& error) {
            output += bytes;
            places << error.place;
            firsts << error.first;
        });
        QSignalSpy ended(&session, &RunSession::Finished);
        QVERIFY(session.Start(u"print(1);\ny = zz;\r\nprint(2);\n  q = ;"_s, StepMode::Continue, false));
        QVERIFY(ended.wait(10000));
        const auto summary = ended.takeFirst().at(0).value<RunSummary>();
        QCOMPARE(summary.result, fennimarch::RunResult::SyntaxError);
        QCOMPARE(summary.syntaxErrorLine, 4);
        QCOMPARE(summary.errors, 2);
        QCOMPARE(summary.lines, qint64(std::count(output.begin(), output.end(), '\n')));
        QCOMPARE(places.size(), 2);
        QCOMPARE(places[0].line, 2);
        QCOMPARE(places[1].line, 4);
        QCOMPARE(places[1].column, 7);
        QCOMPARE(firsts, (QList<bool>{true, false}));
        QVERIFY2(output.ends_with("parse error"), output.c_str());
    }

    // With a place-now function, error places are where the tokens are in
    // the box now; a token whose text is gone keeps its place in the run's
    // copy and says so, and the summary's syntax error line is the mapped one.
    void errorPlacesFollowTheBox() {
        RunSession session;
        const std::string script = "y = zz;\r\nq = ;";  // "zz" at byte 4, ";" at 13
        session.SetPlaceNow([](std::size_t offset) -> std::optional<ScriptPlace> {
            if (offset < 9) return std::nullopt;  // the first line was deleted
            return ScriptPlace{12, 7};
        });
        QList<RunError> errors;
        connect(&session, &RunSession::ErrorArrived, this,
                [&](std::string_view, const RunError& error) { errors << error; });
        QSignalSpy ended(&session, &RunSession::Finished);
        QVERIFY(session.Start(QString::fromStdString(script), StepMode::Continue, false));
        QVERIFY(ended.wait(10000));
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors[0].deleted && errors[0].first);
        QCOMPARE(errors[0].place.line, 1);
        QVERIFY(!errors[1].deleted && !errors[1].first);
        QCOMPARE(errors[1].place.line, 12);
        QCOMPARE(ended.takeFirst().at(0).value<RunSummary>().syntaxErrorLine, 12);
    }

    // The token text a pause shows: cut with a mark, line breaks as spaces,
    // and nothing past the script's end.
    void scriptExcerpt_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("excerpt");
        QTest::newRow("whole") << 0 << 3 << 40 << u"abc"_s;
        QTest::newRow("cut") << 0 << 6 << 3 << u"abc\u2026"_s;
        QTest::newRow("line break") << 2 << 5 << 40 << u"c de"_s;
        QTest::newRow("past the end") << 7 << 9 << 40 << u";f\u2026"_s;
        QTest::newRow("beyond the end") << 99 << 1 << 40 << u"\u2026"_s;
    }
    void scriptExcerpt() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, limit);
        QFETCH(QString, excerpt);
        RunSession session;
        QSignalSpy ended(&session, &RunSession::Finished);
        QVERIFY(session.Start(u"abc\nde;f"_s, StepMode::Continue, false));  // "abc\r\nde;f"
        QVERIFY(ended.wait(10000));
        QCOMPARE(session.ScriptExcerpt(start, length, limit), excerpt);
    }
};

BRINDLECOMBE_TEST_MAIN(RunSessionTest)
#include "run_session_test.moc"
