// Keeps the script box's text on disk as the user types and puts it back
// when the dialog opens, so that closing the window, or a crash, loses
// nothing: the unnamed script in the window's own kept file (see
// kept_slots.h), the unsaved changes to a named file in its recovery file
// (see recovery_file.h), both on the same pause after typing.
#pragma once

#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class CodeEditor;
class KeptSlot;

class ScriptKeeper : public QObject {
    Q_OBJECT

public:
    // How long typing must pause before the text is written.
    static constexpr int kSaveDelayMs = 500;
    // How long one slice of copying the text may hold the window's thread.
    static constexpr int kCopySliceMs = 4;

    // Claims a kept file in `directory` for this window. `report` shows a
    // problem to the user; it is called once per problem.
    ScriptKeeper(CodeEditor* box, const QString& directory, std::function<void(const QString&)> report);
    // Writes what has not been written yet.
    ~ScriptKeeper() override;

    // Puts the window's kept script (text, cursor, breakpoints) into the
    // box. The first time, the newest kept script that no open window
    // holds becomes this window's, and the one it replaces goes to the
    // history. A damaged or unreadable file leaves the box empty, is
    // reported, and is moved aside to a name of its own.
    void Restore();

    // Writes the box's text now if it has changed since it was last written
    // (after what the pause after typing has begun to write).
    void SaveNow();

    // The box holds the unnamed script again, kept in Path().
    void KeepUnnamed();
    // The box holds `file`: its unsaved changes are kept in its recovery
    // file, which goes when the box is back at the file's saved text.
    void KeepChangesOf(const QString& file);
    // The changes to the named file are saved or discarded: its recovery
    // file goes, and nothing is kept until the next change.
    void ForgetChanges();

    // This window's kept file.
    const QString& Path() const { return path_; }
    const QString& Directory() const { return directory_; }

signals:
    // A write on the writer's thread has ended; received on the window's.
    void WriteEnded(bool ok, const QString& where, const QString& error);

private:
    void NoteChange();
    // The pause after typing: the text is copied a slice at a time and
    // written on the writer's thread.
    void SaveInBackground();
    void CopySome();
    void RestartCopy();
    void Write(std::function<bool(QString*)> write, const QString& where);
    // What to write for the box as it is now (with its text as `copied`,
    // when given), to be run on any thread; `where` is the file named in a
    // report, empty for none.
    std::function<bool(QString*)> TakeWrite(QString* where, const QString* copied = nullptr);
    void Finish(bool ok, const QString& where, const QString& error);
    void TakeOverNewest();
    void Report(bool ok, const QString& where, const QString& error);

    CodeEditor* const box_;
    const QString directory_;
    std::unique_ptr<KeptSlot> slot_;
    QString path_;
    const std::function<void(const QString&)> report_;
    QTimer saveTimer_;
    QString namedFile_;  // empty while the box holds the unnamed script
    bool unsaved_ = false;
    bool restoredOnce_ = false;
    bool saveFailing_ = false;  // reported once until a save works again
    // The text being copied in the pause after typing, and the next line.
    struct TextCopy {
        QString text;
        QTextBlock next;
    };
    std::optional<TextCopy> copy_;
    QThreadPool writer_;
};
