/*
 * Carries a termination signal into the event loop: the handler writes one byte to a socket pair,
 * and a notifier on the other end reads it and calls quit() there, where ordinary code may run.
 */
#include "ui/shell/QuitSignals.h"

#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler's end and the event loop's end of a socket pair: a handler may only write.
int signalSockets[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return;
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
        QCoreApplication::quit();
    });
    TerminationSignals::handle(onQuitSignal);
}

QuitSignals::~QuitSignals() {
    // Without a notifier the socket pair was not made and no handler was installed.
    if (!m_notifier)
        return;
    // The handler goes first, before the socket it writes to is closed.
    TerminationSignals::restoreDefault();
    delete m_notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}
