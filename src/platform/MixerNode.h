#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioControls.h"
#include "platform/AudioTap.h"

#include <atomic>

// The graph's last node: applies the output gain and maps the channels of the time-and-pitch
// unit's output onto the output format (mono is copied to every channel; more channels than
// the output has are averaged into it).
class MixerNode : public GainControl {
public:
    void setOutputVolume(float gain) override;
    float outputVolume() const override { return m_gain.load(std::memory_order_relaxed); }
    // The format on bus 0: what the output receives.
    AudioFormat outputFormat() const { return m_output; }

    // Buffers of exactly `frames` frames of what the mixer outputs, gain applied; after connect().
    void installTap(quint32 frames, AudioTap::Block block);
    void removeTap();

private:
    friend class AudioEngine;

    void configure(AudioFormat input, AudioFormat output);
    // Render thread: `frames` frames from `in` (input format) into `out` (output format).
    void process(const float* const* in, qint64 frames, float* const* out);
    AudioTap& tap() { return m_tap; }

    std::atomic<float> m_gain{1};
    AudioFormat m_input;
    AudioFormat m_output;
    float m_appliedGain = 1; // render thread: the gain at the end of the previous block
    AudioTap m_tap;
};
