#pragma once

#include <QtGlobal>

#include <vector>

// Sample rate and channel count of deinterleaved 32-bit float audio.
struct AudioFormat {
    double sampleRate = 0;
    int channelCount = 0;

    bool operator==(const AudioFormat&) const = default;
};

// Deinterleaved 32-bit float samples: one contiguous run per channel.
class AudioBuffer {
public:
    AudioBuffer() = default;
    AudioBuffer(AudioFormat format, qint64 frameCapacity);

    const AudioFormat& format() const { return m_format; }
    int channelCount() const { return m_format.channelCount; }
    qint64 frameCapacity() const { return m_capacity; }

    // Frames holding valid samples, at most the capacity.
    qint64 frameLength() const { return m_length; }
    void setFrameLength(qint64 frames);

    float* channel(int index) { return m_samples.data() + index * m_capacity; }
    const float* channel(int index) const { return m_samples.data() + index * m_capacity; }

private:
    AudioFormat m_format;
    qint64 m_capacity = 0;
    qint64 m_length = 0;
    std::vector<float> m_samples;
};
