#include "platform/RealtimeThread.h"

#include <pthread.h>
#include <sched.h>

void raiseToRealtimePriority() {
    sched_param parameters{};
    parameters.sched_priority = 10;
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameters);
}
