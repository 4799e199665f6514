#pragma once

#include "platform/Error.h"

#include <QString>

#include <optional>

// The exclusive right to write one entry of the sound cache, held across the threads of this
// process and across processes (the window and the command-line tool may extract at once).
// Threads and processes alike take an advisory lock (flock) on a lock file next to the entry: the
// entry's path with ".lock" in place of ".wav". A waiter wakes as soon as the holder lets go, and a
// lock file left by a crashed process counts as free, since the system drops its lock with the
// process. Released on destruction.
class CacheEntryLock {
public:
    // Waits until no one else holds the entry. Fails only when the lock file cannot be made.
    static Result<CacheEntryLock> acquire(const QString& entryPath);
    // Takes the entry only when it is free right now.
    static std::optional<CacheEntryLock> tryAcquire(const QString& entryPath);

    static QString lockFilePath(const QString& entryPath);
    // True for the lock files in the folder, and for the helper files that earlier versions
    // (which locked with QLockFile) made to remove stale ones.
    static bool isLockFileName(const QString& fileName);

    CacheEntryLock(CacheEntryLock&& other) noexcept;
    CacheEntryLock& operator=(CacheEntryLock&&) = delete;
    ~CacheEntryLock();

private:
    CacheEntryLock(QString lockPath, int descriptor);

    QString m_lockPath;
    int m_descriptor = -1; // the open lock file, locked; -1 once moved from
};
