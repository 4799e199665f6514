#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The engine thread on which completion handlers run, one after another in the order posted,
// with no engine lock held, so a handler may schedule more audio. Handlers still waiting when
// the queue is destroyed are dropped; one that is running is waited for.
class CompletionQueue {
public:
    CompletionQueue();
    ~CompletionQueue();

    void post(std::function<void()> handler);
    // Drops every handler not yet started.
    void clear();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_handlers;
    bool m_stopping = false;
    std::thread m_thread;
};
