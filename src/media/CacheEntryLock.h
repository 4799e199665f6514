#pragma once

#include "platform/Error.h"

#include <QString>

#include <memory>
#include <optional>

class QLockFile;

// The exclusive right to write one entry of the sound cache, held across the threads of this
// process and across processes (the window and the command-line tool may extract at once).
// Other threads of this process wait on a condition variable and wake as soon as the holder lets
// go; other processes wait on a lock file next to the entry: the entry's path with ".lock" in
// place of ".wav". A lock file left by a crashed process counts as free. Released on destruction.
class CacheEntryLock {
public:
    // Waits until no one else holds the entry. Fails only when the lock file cannot be made.
    static Result<CacheEntryLock> acquire(const QString& entryPath);
    // Takes the entry only when it is free right now.
    static std::optional<CacheEntryLock> tryAcquire(const QString& entryPath);

    static QString lockFilePath(const QString& entryPath);
    // True for the lock files (and the helper files of their stale-lock removal) in the folder.
    static bool isLockFileName(const QString& fileName);

    CacheEntryLock(CacheEntryLock&& other) noexcept;
    CacheEntryLock& operator=(CacheEntryLock&&) = delete;
    ~CacheEntryLock();

private:
    CacheEntryLock(QString lockPath, std::unique_ptr<QLockFile> file);

    QString m_lockPath;
    std::unique_ptr<QLockFile> m_file;
};
