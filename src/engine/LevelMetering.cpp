// The practice model's output meters: a tap measures the peak of every rendered buffer on the
// audio thread; a 0.06-second tick shows the highest peak since the last one, falling by a fixed
// factor when the sound gets quieter.

#include "engine/TempoModel.h"
#include "platform/AudioEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 levelTapFrames = 1024;
// About −2.38 dB per tick.
constexpr double fallFactor = 0.76;

double peakOf(const float* samples, qint64 frames) {
    float peak = 0;
    for (qint64 i = 0; i < frames; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return std::min(peak, 1.0f);
}

} // namespace

void TempoModel::installLevelTap() {
    // The tap shares only the measured levels, so it stays harmless should the model go first.
    const std::weak_ptr<MeasuredLevels> measured = m_measured;
    m_engine->mainMixer().installTap(levelTapFrames, [measured](const AudioBuffer& buffer, const AudioTimeStamp&) {
        const auto levels = measured.lock();
        if (!levels || buffer.frameLength() == 0 || buffer.channelCount() < 1)
            return;
        const double left = peakOf(buffer.channel(0), buffer.frameLength());
        const double right = buffer.channelCount() >= 2 ? peakOf(buffer.channel(1), buffer.frameLength()) : left;
        std::lock_guard lock(levels->lock);
        levels->left = std::max(levels->left, left);
        levels->right = std::max(levels->right, right);
    });
}

void TempoModel::levelTick() {
    double left = 0;
    double right = 0;
    {
        std::lock_guard lock(m_measured->lock);
        left = std::exchange(m_measured->left, 0);
        right = std::exchange(m_measured->right, 0);
    }
    m_meters.setLeft(std::max(left, m_meters.left() * fallFactor));
    m_meters.setRight(std::max(right, m_meters.right() * fallFactor));

    // A sound file that stops reading while it plays ends the playback with the reason.
    if (m_engine) {
        if (const auto error = m_engine->player().readError()) {
            stop();
            setStatus(QStringLiteral("Playback failed: ") + error->description());
        }
    }
}
