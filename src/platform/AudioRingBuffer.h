#pragma once

#include <QtGlobal>

#include <atomic>
#include <vector>

// A lock-free ring of interleaved float frames for exactly one producer thread and one consumer
// thread. Neither side ever blocks or allocates, so the consumer may be a device callback.
class AudioRingBuffer {
public:
    AudioRingBuffer(int channelCount, qint64 capacityFrames);

    int channelCount() const { return m_channels; }
    qint64 capacity() const { return m_capacity; }

    // Producer side.
    qint64 writableFrames() const;
    // Appends up to `frames` frames; returns how many fitted.
    qint64 write(const float* interleaved, qint64 frames);

    // Consumer side.
    qint64 readableFrames() const;
    // Takes up to `frames` frames; returns how many there were.
    qint64 read(float* interleaved, qint64 frames);

private:
    const int m_channels;
    const qint64 m_capacity;
    std::vector<float> m_samples;
    // Frames ever written and read; their difference is the fill.
    alignas(64) std::atomic<qint64> m_written{0};
    alignas(64) std::atomic<qint64> m_read{0};
};
