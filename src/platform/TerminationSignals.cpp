/*
 * Gives both signals one handler with an empty mask, so either may interrupt the handling of the
 * other, or puts back their default action.
 */
#include "platform/TerminationSignals.h"

#include <csignal>

namespace TerminationSignals {

void handle(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void restoreDefault() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

} // namespace TerminationSignals
