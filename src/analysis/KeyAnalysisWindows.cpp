/*
 * Turns a sound file into a limited set of short, low-rate windows and passes them to a callback
 * one at a time. The plan is worked out first from rate and length alone; the reading loop then
 * asks it for each block's start, seeks, reads and averages the block down, once per analysed
 * channel. One frame buffer and one window buffer serve the whole run, so a window's contents last
 * only until the next one is made.
 */
#include "analysis/KeyAnalysisWindows.h"

#include "platform/AudioFile.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr double highestSampleRate = 768000;
constexpr double analysisRateGoal = 11025;

// The mean of each group of `decimation` samples of one channel of interleaved frames fills the
// front of the window; the rest is zero.
void decimate(const float* frames, int channels, qint64 frameCount, int decimation,
              std::vector<double>& window) {
    // Frames left over after the last whole group are dropped. `filled` stays within the window as
    // long as frameCount is at most the window size × decimation, which is the most the reading
    // loop asks for.
    const qint64 filled = frameCount / decimation;
    for (qint64 l = 0; l < filled; ++l) {
        double sum = 0;
        for (int i = 0; i < decimation; ++i)
            sum += frames[(l * decimation + i) * channels];
        window[l] = sum / decimation;
    }
    std::fill(window.begin() + filled, window.end(), 0.0);
}

} // namespace

std::optional<KeyWindowPlan> KeyWindowPlan::forFile(double sampleRate, qint64 length) {
    // Written as a negated test so that a NaN rate is refused too.
    if (!(sampleRate > 0 && sampleRate <= highestSampleRate) || length < 1)
        return std::nullopt;
    KeyWindowPlan plan;
    plan.decimation = decimationFor(sampleRate);
    plan.analysisRate = sampleRate / plan.decimation;
    plan.blockFrames = qint64{SongKeyAnalyzer::windowSize} * plan.decimation;
    const qint64 hop = std::max<qint64>(plan.blockFrames / 2, 1);
    plan.span = std::max<qint64>(length - plan.blockFrames, 0);
    // Blocks start at least half a block apart. At 44,100 Hz and 50,000 frames, decimation is 4, a
    // block 32,768 frames, the hop 16,384 and the span 17,232, giving two blocks, at 0 and 17,232.
    plan.count = static_cast<int>(std::min<qint64>(plan.span / hop + 1, maximumCount));
    return plan;
}

int KeyWindowPlan::decimationFor(double sampleRate) {
    return std::max(1, static_cast<int>(std::round(sampleRate / analysisRateGoal)));
}

qint64 KeyWindowPlan::start(int index) const {
    // With two blocks they sit at 0 and at the span.
    const qint64 divisor = count < 3 ? 1 : count - 1;
    // In 128 bits: a damaged header can claim a length near the largest 64-bit number.
    return static_cast<qint64>(static_cast<__int128>(index) * span / divisor);
}

namespace KeyAnalysisWindows {

bool read(const QString& path, const WindowHandler& handler, const std::stop_token& cancel) {
    auto file = AudioFile::openForReading(path);
    if (!file)
        return false;
    const AudioFormat format = file->processingFormat();
    const qint64 length = file->length();
    const auto plan = KeyWindowPlan::forFile(format.sampleRate, length);
    if (!plan)
        return false;

    std::vector<float> frames;
    try {
        frames.resize(static_cast<std::size_t>(plan->blockFrames * format.channelCount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<double> window(SongKeyAnalyzer::windowSize);
    const int channels = std::min(format.channelCount, channelLimit);
    bool anyRead = false;
    for (int index = 0; index < plan->count && !cancel.stop_requested(); ++index) {
        const qint64 start = plan->start(index);
        if (!file->seek(start))
            continue;
        const Result<qint64> read =
            file->readInterleaved(frames.data(), std::min(plan->blockFrames, length - start));
        if (!read || *read < 1)
            continue;
        for (int channel = 0; channel < channels; ++channel) {
            decimate(frames.data() + channel, format.channelCount, *read, plan->decimation, window);
            handler(window, plan->analysisRate);
        }
        anyRead = true;
    }
    return anyRead;
}

} // namespace KeyAnalysisWindows
