/*
 * Mixes input channels into output channels through a routing table and applies a smoothed volume.
 * configure() builds the table before process() can use it; setOutputVolume() passes the gain
 * through an atomic, which process() picks up once per block.
 */
#include "platform/MixerNode.h"

#include "platform/ChannelMatrix.h"

#include <algorithm>
#include <cmath>

void MixerNode::setOutputVolume(float gain) {
    // NaN and infinity are ignored, leaving the earlier gain; negative gains become 0.
    if (std::isfinite(gain))
        m_gain.store(std::max(gain, 0.0f), std::memory_order_relaxed);
}

void MixerNode::installTap(quint32 frames, AudioTap::Block block) {
    m_tap.install(m_output, frames, std::move(block));
}

void MixerNode::removeTap() {
    m_tap.remove();
}

void MixerNode::configure(AudioFormat input, const ChannelLayout& inputLayout, AudioFormat output,
                          const ChannelLayout& outputLayout) {
    m_input = input;
    m_output = output;
    m_outputLayout = outputLayout;
    const auto gains = ChannelMatrix::between(inputLayout, outputLayout);
    m_routes.assign(gains.size(), {});
    for (std::size_t o = 0; o < gains.size(); ++o) {
        for (std::size_t i = 0; i < gains[o].size(); ++i) {
            // Silent pairs get no route, so process() spends no time on them.
            if (gains[o][i] != 0)
                m_routes[o].push_back({int(i), gains[o][i]});
        }
    }
    // Starts at the current volume, so the first block has no ramp.
    m_appliedGain = outputVolume();
}

void MixerNode::process(const float* const* in, qint64 frames, float* const* out) {
    // A new gain is reached over one block, so a volume change does not click.
    const float from = m_appliedGain;
    const float to = outputVolume();
    // From 0 to 1 over 4 frames the step is 0.25: the frames get 0, 0.25, 0.5 and 0.75, and the
    // next block starts at 1.
    const float step = frames > 0 ? (to - from) / float(frames) : 0.0f;
    for (int c = 0; c < m_output.channelCount; ++c) {
        float* target = out[c];
        std::fill(target, target + frames, 0.0f);
        for (const Route& route : m_routes[std::size_t(c)]) {
            const float* source = in[route.input];
            for (qint64 i = 0; i < frames; ++i)
                target[i] += source[i] * route.gain * (from + step * float(i));
        }
    }
    m_appliedGain = to;
}
