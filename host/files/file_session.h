// The script box's file: which file the box holds (none: the unnamed
// script, kept on disk as the user types), opening and saving with the
// file's own layout, recovered changes, the restore list, files dropped on
// the window, the recent files, the question about unsaved changes, and
// the window title that names the file.
#pragma once

#include <QObject>
#include <QString>

#include "files/script_codec.h"
#include "files/script_keeper.h"

class CodeEditor;
class QMenu;
class QSettings;
class QWidget;

class FileSession : public QObject {
    Q_OBJECT

public:
    // `window` gets the title and is the parent of the questions and file
    // choosers; `settings` keep the recent files. Problems with the kept
    // script go to `report`, messages about commands to Message.
    FileSession(QWidget* window, CodeEditor* box, QSettings& settings, std::function<void(const QString&)> report);

    // Puts the kept unnamed script into the box (once, at start-up).
    void RestoreKeptScript() { keeper_.Restore(); }

    // Opening replaces the box's text (the unnamed script is kept on disk
    // and in the history first); a file that cannot be used is refused with
    // a message and the box unchanged. False on failure or when the user
    // keeps the changes.
    bool Open(const QString& path);
    bool Save();  // asks for a name when the script has none
    bool SaveAs(const QString& path);
    // Leaves the named file (asking about unsaved changes) for the unnamed
    // script, as it was kept.
    void ShowUnnamedScript();
    // The same with the platform's file choosers.
    void ChooseToOpen();
    bool ChooseToSaveAs();

    // Lists the kept scripts that are not in the box (other windows',
    // unsaved changes to named files, the history) and brings one back.
    void ShowRestoreList();
    // Puts `text` into the script box as one edit that Ctrl+Z undoes; the
    // box's script goes to the history first.
    void ReplaceScript(const QString& text, const QString& message);

    // Save / Discard / Cancel for unsaved changes to a named file; true
    // when the box's text may be left.
    bool MayDiscardChanges();
    // Writes the box's script to its kept file now, if it has changed.
    void KeepNow() { keeper_.SaveNow(); }

    // The named file's absolute path; empty for the unnamed script.
    QString CurrentFile() const { return currentFile_; }
    // The recent files, filled afresh; disabled when there are none.
    QMenu* RecentMenu();

signals:
    // What a command did, or why it was refused, for the status line.
    void Message(const QString& text);
    // How far a big file's opening has come, for the status line only.
    void Progress(const QString& text);

private:
    void OpenFirst(const QStringList& paths);
    void ShowLoadProgress(int percent);
    // The file's text is all in the box (`whole`), or was replaced first:
    // its breakpoints and kept changes apply, and the opening is told.
    void EndOpen(bool whole);
    // Puts the kept unsaved changes of the file just opened into the box
    // when they are newer than the file; says what happened, or nothing.
    QString ApplyRecovery();
    void UpdateTitle();

    QWidget* const window_;
    CodeEditor* const box_;
    QSettings& settings_;
    ScriptKeeper keeper_;
    QMenu* const recentMenu_;
    QString currentFile_;
    QString opening_;          // the file's name while its text goes into the box
    ScriptLayout fileLayout_;  // how the named file's bytes were laid out
};
