/*
 * The first call registers the exit wait, then creates the one pool that every caller shares.
 */
#include "platform/BackgroundWork.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

Q_GLOBAL_STATIC(QThreadPool, workers)

void waitForWorkers() {
    // Without this check, exiting could create a pool just to wait on it.
    if (workers.exists())
        workers->waitForDone();
}

} // namespace

QThreadPool& backgroundWork() {
    [[maybe_unused]] static const bool waitedForAtExit = [] {
        qAddPostRoutine(waitForWorkers);
        return true;
    }();
    return *workers;
}
