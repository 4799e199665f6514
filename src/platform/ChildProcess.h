#pragma once

#include <QProcess>

#include <stop_token>

// Waits until a started child process has ended by itself and returns true, or, as soon as
// `cancel` asks to stop, kills it, waits for it to be gone and returns false. Blocks: call it
// on a worker thread.
bool waitUntilEnded(QProcess& process, std::stop_token cancel);
