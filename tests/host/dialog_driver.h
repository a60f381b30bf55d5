// Drives the main dialog as a user would: type a script, press Run, wait.
#pragma once

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <memory>

#include "window/brindlecombe_dlg.h"
#include "files/host_paths.h"
#include "files/kept_script.h"

// `fresh`: as on first use, without the script and settings that earlier
// dialogs of the test kept.
inline std::unique_ptr<CBrindlecombeDlg> ShowDialog(bool fresh = true) {
    if (fresh) {
        QFile::remove(KeptScriptPath());
        QFile::remove(SettingsFilePath());
    }
    auto dialog = std::make_unique<CBrindlecombeDlg>();
    dialog->show();
    if (!QTest::qWaitForWindowActive(dialog.get())) {
        return nullptr;
    }
    return dialog;
}

// The output box's text as shown, lines ended by "\n".
inline QString Output(const CBrindlecombeDlg& dialog) { return dialog.OutputText->Text(); }

// Presses Run once and waits for the run to end; false if it did not end in time.
inline bool PressRunAndWait(CBrindlecombeDlg& dialog, int timeoutMs = 10000) {
    QSignalSpy ended(&dialog, &CBrindlecombeDlg::RunEnded);
    QTest::mouseClick(dialog.RunButton, Qt::LeftButton);
    return ended.wait(timeoutMs);
}

// A command's text as read, without its mnemonic's "&".
inline QString CommandText(const QAction* command) { return command->text().remove(u'&'); }

// The dialog's command called `name` (mnemonic left out), or null.
inline QAction* CommandNamed(const CBrindlecombeDlg& dialog, const QString& name) {
    for (QAction* command : dialog.Commands()) {
        if (CommandText(command) == name) return command;
    }
    return nullptr;
}

inline bool RunScript(CBrindlecombeDlg& dialog, const QString& script, int timeoutMs = 10000) {
    dialog.ScriptText->setPlainText(script);
    return PressRunAndWait(dialog, timeoutMs);
}
