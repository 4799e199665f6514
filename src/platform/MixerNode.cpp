#include "platform/MixerNode.h"

#include <algorithm>
#include <cmath>

void MixerNode::setOutputVolume(float gain) {
    if (std::isfinite(gain))
        m_gain.store(std::max(gain, 0.0f), std::memory_order_relaxed);
}

void MixerNode::installTap(quint32 frames, AudioTap::Block block) {
    m_tap.install(m_output, frames, std::move(block));
}

void MixerNode::removeTap() {
    m_tap.remove();
}

void MixerNode::configure(AudioFormat input, AudioFormat output) {
    m_input = input;
    m_output = output;
    m_appliedGain = outputVolume();
}

void MixerNode::process(const float* const* in, qint64 frames, float* const* out) {
    // A new gain is reached over one block, so a volume change does not click.
    const float from = m_appliedGain;
    const float to = outputVolume();
    const float step = frames > 0 ? (to - from) / float(frames) : 0.0f;
    const int inputs = m_input.channelCount;
    for (int c = 0; c < m_output.channelCount; ++c) {
        float* target = out[c];
        if (inputs == 1 || inputs == m_output.channelCount ||
            (c < inputs && inputs < m_output.channelCount)) {
            const float* source = in[inputs == 1 ? 0 : c];
            for (qint64 i = 0; i < frames; ++i)
                target[i] = source[i] * (from + step * float(i));
        } else if (inputs > m_output.channelCount) {
            // Fold the extra channels in: output channel c takes every input channel c + k·outputs.
            for (qint64 i = 0; i < frames; ++i) {
                float sum = 0;
                int count = 0;
                for (int s = c; s < inputs; s += m_output.channelCount, ++count)
                    sum += in[s][i];
                target[i] = sum / float(count) * (from + step * float(i));
            }
        } else {
            std::fill(target, target + frames, 0.0f);
        }
    }
    m_appliedGain = to;
}
