#include "files/kept_slots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// True when no live process holds the lock of `path`; taking the lock to
// find out, and leaving it at once.
bool IsFree(const QString& path) {
    QLockFile probe(path + u".lock"_s);
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return true;
    }
    return probe.error() != QLockFile::LockFailedError;
}

}  // namespace

QString KeptSlotPath(const QString& directory, int number) {
    return number == 1 ? directory + u"/script"_s : u"%1/script-%2"_s.arg(directory).arg(number);
}

KeptSlot::KeptSlot(const QString& path, int number) : path_(path), number_(number), lock_(path + u".lock"_s) {
    // Held for as long as the window is open, so never stale by age alone.
    lock_.setStaleLockTime(0);
}

std::unique_ptr<KeptSlot> KeptSlot::Claim(const QString& directory) {
    if (!QFileInfo(directory).isDir()) {
        if (!QDir().mkpath(directory)) {
            return nullptr;
        }
        QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    for (int number = 1; number <= kKeptSlotCount; ++number) {
        std::unique_ptr<KeptSlot> slot(new KeptSlot(KeptSlotPath(directory, number), number));
        if (slot->lock_.tryLock(0)) {
            return slot;
        }
        if (slot->lock_.error() != QLockFile::LockFailedError) {
            return nullptr;  // the folder cannot take the lock at all
        }
    }
    return nullptr;
}

QStringList UnclaimedKeptFiles(const QString& directory, const QString& own) {
    QStringList files;
    for (int number = 1; number <= kKeptSlotCount; ++number) {
        const QString path = KeptSlotPath(directory, number);
        if (path != own && QFileInfo(path).isFile() && IsFree(path)) {
            files << path;
        }
    }
    return files;
}
