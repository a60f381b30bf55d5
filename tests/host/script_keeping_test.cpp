// Nothing typed is lost: the script box is kept on disk as one types and is
// back, cursor and all, in the next dialog; Clean can be undone; a damaged
// kept file leaves the box empty and says so once.
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "dialog_driver.h"
#include "host_test_main.h"
#include "files/kept_script.h"
#include "window/status_line.h"

using namespace Qt::StringLiterals;

namespace {

// The warnings the dialog gives while one of these exists.
class WarningRecorder {
public:
    WarningRecorder() {
        recorded().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg) recorded().append(message);
        });
    }
    ~WarningRecorder() { qInstallMessageHandler(previous_); }
    static QStringList& recorded() {
        static QStringList messages;
        return messages;
    }

private:
    QtMessageHandler previous_;
};

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList DamagedFiles() {
    QStringList paths;
    for (const QFileInfo& file : QDir(StateDirectory()).entryInfoList({u"script.damaged-*"_s}, QDir::Files)) {
        paths << file.absoluteFilePath();
    }
    return paths;
}

}  // namespace

class ScriptKeepingTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        stateHome_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_STATE_HOME", stateHome_->path().toLocal8Bit());
    }

    void keptFileIsInTheXdgStateDirectory() {
        QCOMPARE(KeptScriptPath(), stateHome_->path() + u"/brindlecombe/script"_s);
        qputenv("XDG_STATE_HOME", "relative/path");
        QCOMPARE(KeptScriptPath(), QDir::homePath() + u"/.local/state/brindlecombe/script"_s);
    }

    // Typed text, a no-break space and a Chinese word included, and the
    // cursor come back after Escape closed the window.
    void typedScriptIsBackInTheNextDialog() {
        const QString typed = u"x = 1;\nprint(\"\u4e2d\u6587\u00a0ok\");"_s;
        {
            auto dialog = ShowDialog();
            QVERIFY(dialog);
            QTest::keyClicks(dialog->ScriptText, u"x = 1;"_s);
            QTest::keyClick(dialog->ScriptText, Qt::Key_Return);
            dialog->ScriptText->insertPlainText(typed.mid(7));  // as an input method would
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(dialog->ScriptText, Qt::Key_Left);
            }
            QTest::keyClick(dialog->ScriptText, Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
        }
        auto dialog = ShowDialog(false);
        QVERIFY(dialog);
        // The raw text: toPlainText() would turn the no-break space into a space.
        QCOMPARE(dialog->ScriptText->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), typed);
        QCOMPARE(dialog->ScriptText->textCursor().position(), typed.size() - 5);
    }

    // Written a moment after typing stops, while the window stays open,
    // through a temporary file that does not stay behind.
    void scriptIsWrittenWhileTheWindowStaysOpen() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->ScriptText, u"kept = 1;"_s);
        QTRY_COMPARE_WITH_TIMEOUT(LoadKeptScript(KeptScriptPath()).script.text, u"kept = 1;"_s, 10000);
        QCOMPARE(QDir(stateHome_->path() + u"/brindlecombe"_s).entryList(QDir::Files),
                 (QStringList{u"script"_s, u"script.lock"_s}));
        QCOMPARE(FileBytes(KeptScriptPath()), QByteArray("Brindlecombe script 1 cursor 9 bytes 9\nkept = 1;"));
    }

    // A big script is copied a slice at a time in the pause, and written
    // whole: lines, no-break spaces, the cursor; an edit made while it is
    // copied is in the file too.
    void bigScriptIsKeptWhole() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QString script;
        for (int i = 0; i < 100000; ++i) script += u"line_%1 = \u00a0%1;\n"_s.arg(i);
        dialog->ScriptText->setPlainText(script);
        QTest::keyClick(dialog->ScriptText, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(dialog->ScriptText, u"end"_s);
        QTest::qWait(ScriptKeeper::kSaveDelayMs + 2);
        QTest::keyClick(dialog->ScriptText, u'!');
        const QString typed = script + u"end!"_s;
        QTRY_COMPARE_WITH_TIMEOUT(LoadKeptScript(KeptScriptPath()).script.text.size(), typed.size(), 10000);
        const KeptScriptLoad load = LoadKeptScript(KeptScriptPath());
        QVERIFY(load.script.text == typed);
        QCOMPARE(load.script.cursor, typed.size());
    }

    void cleanCanBeUndone() {
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->ScriptText, u"precious = 1;"_s);
        QVERIFY(RunScript(*dialog, dialog->ScriptText->toPlainText()));
        QTest::mouseClick(dialog->CleanButton, Qt::LeftButton);
        QCOMPARE(dialog->ScriptText->toPlainText(), QString());
        QCOMPARE(Output(*dialog), QString());
        dialog->ScriptText->setFocus();
        QTest::keyClick(dialog->ScriptText, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dialog->ScriptText->toPlainText(), u"precious = 1;"_s);
    }

    void damagedFileOpensEmptyAndSaysSoOnce_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a kept script") << QByteArray("print(1);\n");
        QTest::newRow("cut off") << QByteArray("Brindlecombe script 1 cursor 0 bytes 20\nprint(1);");
        QTest::newRow("too long") << QByteArray("Brindlecombe script 1 cursor 0 bytes 2\nprint(1);");
        QTest::newRow("not UTF-8") << QByteArray("Brindlecombe script 1 cursor 0 bytes 3\n\xff\xfe!");
        QTest::newRow("cursor past the end") << QByteArray("Brindlecombe script 1 cursor 9 bytes 2\nab");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("huge numbers") << QByteArray("Brindlecombe script 1 cursor 99999999999 bytes 999999999999\nab");
    }

    void damagedFileOpensEmptyAndSaysSoOnce() {
        QFETCH(QByteArray, bytes);
        WriteFile(KeptScriptPath(), bytes);
        WarningRecorder warnings;
        auto dialog = ShowDialog(false);
        QVERIFY(dialog);
        QCOMPARE(dialog->ScriptText->toPlainText(), QString());
        QCOMPARE(warnings.recorded().size(), 1);
        QVERIFY2(warnings.recorded().first().contains(u"starts empty"_s), qPrintable(warnings.recorded().first()));
        // The damaged file is kept aside under a name of its own, which the
        // status line gives in full; typing then saves afresh.
        const QStringList aside = DamagedFiles();
        QCOMPARE(aside.size(), 1);
        QCOMPARE(FileBytes(aside.first()), bytes);
        QVERIFY2(dialog->Status->Message().contains(aside.first()), qPrintable(dialog->Status->Message()));
        QTest::keyClicks(dialog->ScriptText, u"new"_s);
        dialog->close();
        QCOMPARE(LoadKeptScript(KeptScriptPath()).script.text, u"new"_s);
        QCOMPARE(warnings.recorded().size(), 1);
    }

    void unreadableFileOpensEmpty() {
        QDir().mkpath(KeptScriptPath());  // a folder where the file should be
        WarningRecorder warnings;
        auto dialog = ShowDialog(false);
        QVERIFY(dialog);
        QCOMPARE(dialog->ScriptText->toPlainText(), QString());
        QCOMPARE(warnings.recorded().size(), 1);
    }

    // A state folder that cannot be made: typing goes on, reported once.
    void failingSavesAreReportedOnce() {
        WriteFile(stateHome_->path() + u"/brindlecombe"_s, "a file, not a folder");
        WarningRecorder warnings;
        auto dialog = ShowDialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->ScriptText, u"one"_s);
        QTRY_COMPARE_WITH_TIMEOUT(warnings.recorded().size(), 1, 10000);
        QTest::keyClicks(dialog->ScriptText, u" two"_s);
        QTest::qWait(2 * ScriptKeeper::kSaveDelayMs);
        dialog->close();
        QCOMPARE(warnings.recorded().size(), 1);
        QCOMPARE(dialog->ScriptText->toPlainText(), u"one two"_s);
    }

private:
    std::unique_ptr<QTemporaryDir> stateHome_;
};

BRINDLECOMBE_TEST_MAIN(ScriptKeepingTest)
#include "script_keeping_test.moc"
