#include "platform/ChildProcess.h"

namespace {

// How long a request to stop may wait before it is seen.
constexpr int pollMilliseconds = 50;

} // namespace

bool waitUntilEnded(QProcess& process, std::stop_token cancel) {
    while (process.state() != QProcess::NotRunning) {
        if (cancel.stop_requested()) {
            process.kill();
            process.waitForFinished(-1);
            return false;
        }
        process.waitForFinished(pollMilliseconds);
    }
    return true;
}
