#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

// One writer publishes a small value that any number of threads read without locks: the value
// is kept as atomic words, and a reader retries while a write was in progress. Writing never
// waits, so the writer may be a device callback.
template <typename T> class SeqLock {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr std::size_t wordCount = (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

public:
    explicit SeqLock(const T& initial = T{}) { store(initial); }

    void store(const T& value) {
        std::array<std::uint64_t, wordCount> words{};
        std::memcpy(words.data(), &value, sizeof(T));
        const std::uint64_t sequence = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < wordCount; ++i)
            m_words[i].store(words[i], std::memory_order_relaxed);
        m_sequence.store(sequence + 2, std::memory_order_release);
    }

    T load() const {
        std::array<std::uint64_t, wordCount> words{};
        for (;;) {
            const std::uint64_t before = m_sequence.load(std::memory_order_acquire);
            if (before & 1)
                continue;
            for (std::size_t i = 0; i < wordCount; ++i)
                words[i] = m_words[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_sequence.load(std::memory_order_relaxed) == before)
                break;
        }
        T value;
        std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
        return value;
    }

private:
    std::atomic<std::uint64_t> m_sequence{0};
    std::array<std::atomic<std::uint64_t>, wordCount> m_words{};
};
