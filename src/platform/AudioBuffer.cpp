/*
 * Allocates one block of samples, zeroed, with the channels laid end to end, and keeps the valid
 * length within capacity; negative sizes become zero.
 */
#include "platform/AudioBuffer.h"

#include <algorithm>
#include <cassert>

AudioBuffer::AudioBuffer(AudioFormat format, qint64 frameCapacity)
    : m_format(format), m_capacity(std::max<qint64>(frameCapacity, 0)),
      m_samples(static_cast<std::size_t>(std::max(format.channelCount, 0)) * m_capacity) {}

void AudioBuffer::setFrameLength(qint64 frames) {
    assert(frames >= 0 && frames <= m_capacity);
    m_length = std::clamp<qint64>(frames, 0, m_capacity);
}
