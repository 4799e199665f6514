#include "media/CacheEntryLock.h"

#include <QLockFile>
#include <QSet>

#include <condition_variable>
#include <mutex>

namespace {

// The lock files claimed by threads of this process. QLockFile alone would also keep two threads
// apart, but its waiter polls with growing sleeps of up to seconds; here a waiting thread wakes
// the moment the holder lets go.
struct Claims {
    std::mutex mutex;
    std::condition_variable released;
    QSet<QString> held;
};

Claims& claims() {
    static Claims instance;
    return instance;
}

bool claim(const QString& lockPath, bool wait) {
    Claims& all = claims();
    std::unique_lock guard(all.mutex);
    if (wait)
        all.released.wait(guard, [&] { return !all.held.contains(lockPath); });
    else if (all.held.contains(lockPath))
        return false;
    all.held.insert(lockPath);
    return true;
}

void unclaim(const QString& lockPath) {
    Claims& all = claims();
    {
        const std::lock_guard guard(all.mutex);
        all.held.remove(lockPath);
    }
    all.released.notify_all();
}

} // namespace

// QLockFile's default stale time (30 s) is safe for extractions that run far longer: a living
// holder keeps a native lock on its lock file, which QLockFile must take before it deletes a lock
// file it thinks stale. So only lock files of dead processes (recognised at once by their process
// id) and unreadable ones older than the stale time are ever taken over.
Result<CacheEntryLock> CacheEntryLock::acquire(const QString& entryPath) {
    const QString lockPath = lockFilePath(entryPath);
    claim(lockPath, true);
    auto file = std::make_unique<QLockFile>(lockPath);
    if (!file->lock()) {
        unclaim(lockPath);
        return Error{QStringLiteral("QLockFile"), static_cast<int>(file->error()),
                     QStringLiteral("Couldn’t create the lock file “%1”.").arg(lockPath)};
    }
    return CacheEntryLock(lockPath, std::move(file));
}

std::optional<CacheEntryLock> CacheEntryLock::tryAcquire(const QString& entryPath) {
    const QString lockPath = lockFilePath(entryPath);
    if (!claim(lockPath, false))
        return std::nullopt;
    auto file = std::make_unique<QLockFile>(lockPath);
    if (!file->tryLock(0)) {
        unclaim(lockPath);
        return std::nullopt;
    }
    return CacheEntryLock(lockPath, std::move(file));
}

QString CacheEntryLock::lockFilePath(const QString& entryPath) {
    QString path = entryPath;
    if (path.endsWith(QLatin1String(".wav")))
        path.chop(4);
    return path + QStringLiteral(".lock");
}

bool CacheEntryLock::isLockFileName(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".lock")) || fileName.endsWith(QLatin1String(".rmlock"));
}

CacheEntryLock::CacheEntryLock(QString lockPath, std::unique_ptr<QLockFile> file)
    : m_lockPath(std::move(lockPath)), m_file(std::move(file)) {}

CacheEntryLock::CacheEntryLock(CacheEntryLock&& other) noexcept
    : m_lockPath(std::move(other.m_lockPath)), m_file(std::move(other.m_file)) {}

CacheEntryLock::~CacheEntryLock() {
    if (!m_file)
        return;
    // The file first, so that a thread woken below finds it gone.
    m_file.reset();
    unclaim(m_lockPath);
}
