#include "media/CacheEntryLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// A plain flock on the lock file and nothing written to it. QLockFile writes its holder into the
// file and syncs it to disk; that sync waits behind the write-back of the sound just extracted and
// cost tens of milliseconds per extraction.

namespace {

enum class Waiting { untilFree, never };

struct Taken {
    int descriptor = -1;
    int error = 0; // errno when the lock file could not be made
};

bool sameFile(int descriptor, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

Taken take(const QString& lockPath, Waiting waiting) {
    const QByteArray path = QFile::encodeName(lockPath);
    for (;;) {
        const int descriptor = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return Taken{-1, errno};
        int locked;
        do
            locked = flock(descriptor, waiting == Waiting::untilFree ? LOCK_EX : LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            close(descriptor);
            return Taken{-1, error == EWOULDBLOCK ? 0 : error};
        }
        // The holder before removed the file while this one waited for it: the lock is on a file
        // nobody else will look at, so take the one now at that path.
        if (sameFile(descriptor, path))
            return Taken{descriptor, 0};
        close(descriptor);
    }
}

} // namespace

Result<CacheEntryLock> CacheEntryLock::acquire(const QString& entryPath) {
    const QString lockPath = lockFilePath(entryPath);
    const Taken taken = take(lockPath, Waiting::untilFree);
    if (taken.descriptor < 0) {
        return Error{QStringLiteral("POSIX"), taken.error,
                     QStringLiteral("Couldn’t create the lock file “%1”: %2")
                         .arg(lockPath, QString::fromLocal8Bit(std::strerror(taken.error)))};
    }
    return CacheEntryLock(lockPath, taken.descriptor);
}

std::optional<CacheEntryLock> CacheEntryLock::tryAcquire(const QString& entryPath) {
    const QString lockPath = lockFilePath(entryPath);
    const Taken taken = take(lockPath, Waiting::never);
    if (taken.descriptor < 0)
        return std::nullopt;
    return CacheEntryLock(lockPath, taken.descriptor);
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

CacheEntryLock::CacheEntryLock(QString lockPath, int descriptor)
    : m_lockPath(std::move(lockPath)), m_descriptor(descriptor) {}

CacheEntryLock::CacheEntryLock(CacheEntryLock&& other) noexcept
    : m_lockPath(std::move(other.m_lockPath)), m_descriptor(std::exchange(other.m_descriptor, -1)) {}

CacheEntryLock::~CacheEntryLock() {
    if (m_descriptor < 0)
        return;
    // Removed while still locked: a waiter then finds its file gone from the folder and takes the
    // next one, so no two holders ever hold different files of one path.
    unlink(QFile::encodeName(m_lockPath).constData());
    close(m_descriptor);
}
