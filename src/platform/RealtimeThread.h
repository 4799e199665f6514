#pragma once

// Asks the system to run the calling thread ahead of ordinary work (round-robin real-time
// scheduling at a modest priority), as audio threads are; on a busy machine this is what keeps
// the device fed. Without the privilege (no rtkit, no CAP_SYS_NICE) the thread stays as it is.
void raiseToRealtimePriority();
