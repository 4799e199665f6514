/*
 * Runs posted handlers one at a time, in the order posted, on a thread of its own. Destruction
 * drops those still waiting and waits for the running one, so it must not happen inside a handler.
 */
#include "platform/CompletionQueue.h"

CompletionQueue::CompletionQueue() : m_thread([this] { run(); }) {}

CompletionQueue::~CompletionQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_handlers.clear();
    }
    m_wake.notify_one();
    m_thread.join();
}

void CompletionQueue::post(std::function<void()> handler) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_handlers.push_back(std::move(handler));
    }
    m_wake.notify_one();
}

void CompletionQueue::clear() {
    std::lock_guard lock(m_mutex);
    m_handlers.clear();
}

void CompletionQueue::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_handlers.empty(); });
        if (m_stopping)
            return;
        std::function<void()> handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        lock.unlock();
        handler();
        // Destroys the captures before locking again, so their destructors may call post() or
        // clear().
        handler = nullptr;
        lock.lock();
    }
}
