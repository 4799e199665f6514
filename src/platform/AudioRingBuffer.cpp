/*
 * Passes interleaved frames between two threads through two counters that only grow; a counter
 * modulo the capacity gives the slot in the storage. Each side stores only its own counter, with
 * release order after copying, and loads the other's with acquire order, so the samples are in
 * place before the count that announces them.
 */
#include "platform/AudioRingBuffer.h"

#include <algorithm>
#include <cstring>

AudioRingBuffer::AudioRingBuffer(int channelCount, qint64 capacityFrames)
    : m_channels(std::max(channelCount, 1)), m_capacity(std::max<qint64>(capacityFrames, 1)),
      m_samples(static_cast<std::size_t>(m_capacity * m_channels)) {}

qint64 AudioRingBuffer::writableFrames() const {
    return m_capacity - (m_written.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
}

qint64 AudioRingBuffer::readableFrames() const {
    return m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
}

qint64 AudioRingBuffer::write(const float* interleaved, qint64 frames) {
    const qint64 written = m_written.load(std::memory_order_relaxed);
    const qint64 count = std::clamp<qint64>(frames, 0, writableFrames());
    for (qint64 done = 0; done < count;) {
        const qint64 slot = (written + done) % m_capacity;
        // Stops at the end of the storage: with capacity 8, 6 frames written before and 5 to add,
        // copies 2 at slot 6, then 3 at slot 0.
        const qint64 run = std::min(count - done, m_capacity - slot);
        std::memcpy(m_samples.data() + slot * m_channels, interleaved + done * m_channels,
                    static_cast<std::size_t>(run * m_channels) * sizeof(float));
        done += run;
    }
    m_written.store(written + count, std::memory_order_release);
    return count;
}

qint64 AudioRingBuffer::read(float* interleaved, qint64 frames) {
    const qint64 read = m_read.load(std::memory_order_relaxed);
    const qint64 count = std::clamp<qint64>(frames, 0, readableFrames());
    for (qint64 done = 0; done < count;) {
        const qint64 slot = (read + done) % m_capacity;
        const qint64 run = std::min(count - done, m_capacity - slot);
        std::memcpy(interleaved + done * m_channels, m_samples.data() + slot * m_channels,
                    static_cast<std::size_t>(run * m_channels) * sizeof(float));
        done += run;
    }
    // Gives the slots back only after the copy; stored earlier, the producer could overwrite
    // frames still being read.
    m_read.store(read + count, std::memory_order_release);
    return count;
}
