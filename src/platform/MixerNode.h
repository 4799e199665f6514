#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioControls.h"
#include "platform/AudioTap.h"
#include "platform/ChannelLayout.h"

#include <atomic>
#include <vector>

// The graph's last node: applies the output gain and plays the channels of the time-and-pitch
// unit's output on the output's channels, mixing them down or up as ChannelMatrix says (a mono
// sound plays on both front speakers; 5.1 folds into stereo by the standard downmix).
class MixerNode : public GainControl {
public:
    void setOutputVolume(float gain) override;
    float outputVolume() const override { return m_gain.load(std::memory_order_relaxed); }
    // The format on bus 0: what the output receives.
    AudioFormat outputFormat() const { return m_output; }
    const ChannelLayout& outputLayout() const { return m_outputLayout; }

    // Buffers of exactly `frames` frames of what the mixer outputs, gain applied; after connect().
    void installTap(quint32 frames, AudioTap::Block block);
    void removeTap();

private:
    friend class AudioEngine;

    // An input channel and its gain on one output channel.
    struct Route {
        int input = 0;
        float gain = 0;
    };

    void configure(AudioFormat input, const ChannelLayout& inputLayout, AudioFormat output,
                   const ChannelLayout& outputLayout);
    // Render thread: `frames` frames from `in` (input format) into `out` (output format).
    void process(const float* const* in, qint64 frames, float* const* out);
    AudioTap& tap() { return m_tap; }

    std::atomic<float> m_gain{1};
    AudioFormat m_input;
    AudioFormat m_output;
    ChannelLayout m_outputLayout;
    // For every output channel, the input channels that play on it.
    std::vector<std::vector<Route>> m_routes;
    float m_appliedGain = 1; // render thread: the gain at the end of the previous block
    AudioTap m_tap;
};
