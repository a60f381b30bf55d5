// One kept-script file per window: the first window keeps its unnamed
// script in "script", a second one open at the same time in "script-2", and
// so on. A window holds its file's lock ("<file>.lock") while it is open,
// and a lock left by a process that died counts as free.
#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

constexpr int kKeptSlotCount = 99;

class KeptSlot {
public:
    // The first file of `directory` that no open window holds, locked; null
    // when none can be locked (all taken, or the folder cannot be written).
    static std::unique_ptr<KeptSlot> Claim(const QString& directory);

    const QString& Path() const { return path_; }
    int Number() const { return number_; }

private:
    KeptSlot(const QString& path, int number);
    QString path_;
    int number_;
    QLockFile lock_;
};

// "script" for slot 1, "script-<n>" after it.
QString KeptSlotPath(const QString& directory, int number);

// The kept-script files of `directory` that exist and that no open window
// holds, `own` left out.
QStringList UnclaimedKeptFiles(const QString& directory, const QString& own);
