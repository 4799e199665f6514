#include "cli/InterruptSignals.h"

#include "platform/TerminationSignals.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// The handler's end and the watching thread's end of a pipe: a signal handler may only write.
int wakePipe[2] = {-1, -1};
std::atomic<int> receivedSignal{0};

void onSignal(int number) {
    receivedSignal.store(number);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}

} // namespace

InterruptSignals& InterruptSignals::instance() {
    // Never destroyed: its thread waits for a signal until the program ends.
    static auto* const watcher = new InterruptSignals;
    return *watcher;
}

InterruptSignals::InterruptSignals() {
    if (::pipe2(wakePipe, O_CLOEXEC) != 0)
        return;
    // The work to stop may keep the main thread busy: a thread of its own waits for the signal.
    std::thread([this] { watch(); }).detach();
    TerminationSignals::handle(onSignal);
}

void InterruptSignals::watch() {
    char byte = 0;
    while (::read(wakePipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    // One polite request: should it not do, the next signal ends the program at once.
    TerminationSignals::restoreDefault();
    m_stop.request_stop();
    QMetaObject::invokeMethod(this, &InterruptSignals::interrupted, Qt::QueuedConnection);
}

bool InterruptSignals::received() const {
    return receivedSignal.load() != 0;
}

int InterruptSignals::exitStatus() const {
    return 128 + receivedSignal.load();
}
