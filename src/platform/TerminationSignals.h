#pragma once

// SIGINT (Ctrl+C) and SIGTERM, the signals that ask a program to end.
namespace TerminationSignals {

// Runs `handler` on either signal instead of ending the program; the handler may do only what a
// signal handler may. System calls it interrupts are restarted.
void handle(void (*handler)(int));

// Either signal ends the program at once again.
void restoreDefault();

} // namespace TerminationSignals
