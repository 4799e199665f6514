/*
 * Both overloads end in one POSIX call that sets policy and priority together; a refusal comes
 * back as false.
 */
#include "platform/RealtimeThread.h"

#include <pthread.h>
#include <sched.h>

namespace {

bool raise(pthread_t thread) {
    sched_param parameters{};
    parameters.sched_priority = 10;
    return pthread_setschedparam(thread, SCHED_RR, &parameters) == 0;
}

} // namespace

bool raiseToRealtimePriority() {
    return raise(pthread_self());
}

bool raiseToRealtimePriority(std::thread& thread) {
    return raise(thread.native_handle());
}
