// Keeps the script box's text on disk as the user types and puts it back
// when the dialog opens, so that closing the window loses nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QPlainTextEdit;

class ScriptKeeper : public QObject {
    Q_OBJECT

public:
    // How long typing must pause before the text is written.
    static constexpr int kSaveDelayMs = 500;

    // `report` shows a problem to the user; it is called once per problem.
    ScriptKeeper(QPlainTextEdit* box, QString path, std::function<void(const QString&)> report);
    // Writes what has not been written yet.
    ~ScriptKeeper() override;

    // Puts the kept text and cursor into the box. A damaged or unreadable
    // file leaves the box empty, is reported, and is moved aside (to the
    // same name with ".damaged" added) so that later saves do not overwrite it.
    void Restore();

    // Writes the box's text now if it has changed since it was last written.
    void SaveNow();

    // Off while the box holds a named file, which is saved to its own file:
    // changes are then not kept, and the kept script stays as it was.
    void SetKeeping(bool on);

private:
    void NoteChange();

    QPlainTextEdit* const box_;
    const QString path_;
    const std::function<void(const QString&)> report_;
    QTimer saveTimer_;
    bool unsaved_ = false;
    bool keeping_ = true;
    bool saveFailing_ = false;  // reported once until a save works again
};
