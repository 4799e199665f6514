#pragma once

#include <thread>

// Asks the system to run a thread ahead of ordinary work (round-robin real-time scheduling at a
// modest priority), as audio threads are; on a busy machine this is what keeps the device fed.
// Without the privilege (CAP_SYS_NICE, or a real-time limit in RLIMIT_RTPRIO) the thread stays as
// it is. Both give whether the priority was granted.
bool raiseToRealtimePriority();
bool raiseToRealtimePriority(std::thread& thread);
