#include "analysis/MonoDecimator.h"

#include <cmath>
#include <numbers>

namespace {

// Taps on each side of the centre per unit of the factor: enough for a transition band of about
// a tenth of the new rate.
constexpr int halfTapsPerFactor = 8;
// Everything below 90 % of the new Nyquist frequency passes.
constexpr double passedFraction = 0.9;

} // namespace

MonoDecimator::MonoDecimator(int channels, int factor) : m_channels(channels), m_factor(factor) {
    if (m_factor > 1) {
        m_halfLength = halfTapsPerFactor * m_factor;
        const double cutoff = passedFraction * 0.5 / m_factor; // in cycles per input sample
        const int length = 2 * m_halfLength + 1;
        m_taps.resize(length);
        double sum = 0;
        for (int j = 0; j < length; ++j) {
            const double x = j - m_halfLength;
            const double sinc =
                x == 0 ? 1.0 : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
            const double phase = 2 * std::numbers::pi * j / (length - 1);
            const double blackman = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
            m_taps[j] = static_cast<float>(sinc * blackman);
            sum += m_taps[j];
        }
        for (float& tap : m_taps)
            tap = static_cast<float>(tap / sum);
    } else {
        m_taps = {1.0f};
    }
    m_input.assign(m_halfLength, 0.0f);
    m_inputStart = -m_halfLength;
}

void MonoDecimator::add(const float* interleaved, qint64 frames, std::vector<float>& output) {
    const float scale = 1.0f / static_cast<float>(m_channels);
    m_input.reserve(m_input.size() + frames);
    for (qint64 f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < m_channels; ++c)
            sum += interleaved[f * m_channels + c];
        m_input.push_back(sum * scale);
    }
    m_inputEnd += frames;
    emitReady(output);
}

void MonoDecimator::finish(std::vector<float>& output) {
    // With half a filter of silence after it, every output that stands inside the input is due.
    m_input.insert(m_input.end(), m_halfLength, 0.0f);
    m_inputEnd += m_halfLength;
    emitReady(output);
}

void MonoDecimator::emitReady(std::vector<float>& output) {
    const int length = static_cast<int>(m_taps.size());
    // Input frames before m_inputStart are gone; m_input holds frames m_inputStart … m_inputEnd − 1.
    while (m_nextOutput * m_factor + m_halfLength < m_inputEnd) {
        const float* x = m_input.data() + (m_nextOutput * m_factor - m_halfLength - m_inputStart);
        float sum = 0;
        for (int j = 0; j < length; ++j)
            sum += m_taps[j] * x[j];
        output.push_back(sum);
        ++m_nextOutput;
    }
    // Keep only what the next output still needs.
    const qint64 needed = m_nextOutput * m_factor - m_halfLength;
    const qint64 drop = needed - m_inputStart;
    if (drop > 0) {
        m_input.erase(m_input.begin(), m_input.begin() + drop);
        m_inputStart = needed;
    }
}
