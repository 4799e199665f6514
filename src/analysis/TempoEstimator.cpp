#include "analysis/TempoEstimator.h"

#include "analysis/InterleavedChunks.h"
#include "platform/AudioFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double analysedSeconds = 90;
constexpr qint64 blockFrames = 512;
constexpr qint64 longestTooShortRead = 8192;
constexpr qint64 fewestBlocks = 129;
constexpr double fastestBPM = 200;
constexpr double slowestBPM = 60;
static_assert(InterleavedChunks::chunkFrames % blockFrames == 0, "blocks never straddle two chunks");

Error unsupportedFormat() {
    return Error::lorvane(2, QStringLiteral("Unsupported audio format."));
}
Error notEnoughAudio() {
    return Error::lorvane(3, QStringLiteral("Not enough audio."));
}

// The squares of one block's samples of interleaved frames in one running double sum, channel by
// channel and each channel's frames in order, every sample widened to double before squaring.
double sumOfSquares(const float* samples, int channels) {
    double sum = 0;
    for (int c = 0; c < channels; ++c) {
        for (qint64 k = 0; k < blockFrames; ++k) {
            const double sample = samples[k * channels + c];
            sum += sample * sample;
        }
    }
    return sum;
}

using Doubles2 = double __attribute__((vector_size(16)));

// sumOfSquares of the eight blocks that follow each other from `samples` on. Their sums are
// independent, so they run side by side, two to a vector: the additions overlap in the processor
// while every sum keeps its order, and so its value.
std::array<double, 8> sumsOfSquaresOfEight(const float* samples, int channels) {
    const qint64 block = blockFrames * channels;
    Doubles2 first = {};
    Doubles2 second = {};
    Doubles2 third = {};
    Doubles2 fourth = {};
    for (int c = 0; c < channels; ++c) {
        for (qint64 k = 0; k < blockFrames; ++k) {
            const float* s = samples + k * channels + c;
            const Doubles2 a = {s[0], s[block]};
            const Doubles2 b = {s[2 * block], s[3 * block]};
            const Doubles2 d = {s[4 * block], s[5 * block]};
            const Doubles2 e = {s[6 * block], s[7 * block]};
            first += a * a;
            second += b * b;
            third += d * d;
            fourth += e * e;
        }
    }
    return {first[0], first[1], second[0], second[1], third[0], third[1], fourth[0], fourth[1]};
}

// The rise of the energy from each block to the next; falls count as 0.
std::vector<double> onsetCurve(const std::vector<double>& energies) {
    std::vector<double> onsets(energies.size(), 0.0);
    for (std::size_t i = 1; i < energies.size(); ++i) {
        const double rise = energies[i] - energies[i - 1];
        onsets[i] = rise >= 0 ? rise : 0;
    }
    return onsets;
}

// The mean product of the onset curve with itself shifted by `lag` blocks, over their overlap.
double lagScore(const std::vector<double>& onsets, qint64 lag) {
    const qint64 blocks = static_cast<qint64>(onsets.size());
    double sum = 0;
    for (qint64 i = lag; i < blocks; ++i)
        sum += onsets[i] * onsets[i - lag];
    return sum / static_cast<double>(blocks - lag);
}

} // namespace

Error TempoEstimator::tooShort() {
    return Error::lorvane(1, QStringLiteral("Audio is too short."));
}

TempoEstimator::TempoEstimator(const AudioFormat& format, qint64 framesWanted)
    : m_format(format), m_framesWanted(framesWanted) {}

Result<TempoEstimator> TempoEstimator::forFile(const AudioFormat& format, qint64 length) {
    const qint64 frames = std::min(length, static_cast<qint64>(format.sampleRate * analysedSeconds));
    if (frames <= longestTooShortRead)
        return tooShort();
    if (format.channelCount < 1)
        return unsupportedFormat();
    TempoEstimator estimator(format, frames);
    estimator.m_energies.reserve(static_cast<std::size_t>(frames / blockFrames));
    return estimator;
}

void TempoEstimator::add(const float* samples, qint64 frames) {
    frames = std::clamp<qint64>(frames, 0, m_framesWanted);
    const int channels = m_format.channelCount;
    const double samplesPerBlock = static_cast<double>(blockFrames * channels);
    const auto addEnergy = [&](double sumOfSquares) {
        m_energies.push_back(std::log(1 + 1000 * (sumOfSquares / samplesPerBlock)));
    };
    const qint64 blocks = frames / blockFrames;
    qint64 block = 0;
    for (; block + 8 <= blocks; block += 8) {
        for (double sum : sumsOfSquaresOfEight(samples + block * blockFrames * channels, channels))
            addEnergy(sum);
    }
    for (; block < blocks; ++block)
        addEnergy(sumOfSquares(samples + block * blockFrames * channels, channels));
    // A block cut short cannot be finished by a later call, so the span ends with it.
    m_framesWanted = frames % blockFrames == 0 ? m_framesWanted - frames : 0;
}

Result<double> TempoEstimator::estimate() const {
    const qint64 blocks = static_cast<qint64>(m_energies.size());
    if (blocks < fewestBlocks)
        return notEnoughAudio();

    const double blocksPerMinute = m_format.sampleRate * 60 / blockFrames;
    const qint64 minLag = std::max<qint64>(1, static_cast<qint64>(blocksPerMinute / fastestBPM));
    const qint64 maxLag = std::min(blocks / 2, static_cast<qint64>(blocksPerMinute / slowestBPM));
    // At very high or very low rates not even the shortest lag fits the blocks read.
    if (minLag > maxLag)
        return notEnoughAudio();

    const std::vector<double> onsets = onsetCurve(m_energies);
    // Only a strictly higher score replaces the best, so ties and an all-zero curve pick the
    // shortest lag, the fastest tempo.
    qint64 bestLag = minLag;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (qint64 lag = minLag; lag <= maxLag; ++lag) {
        const double score = lagScore(onsets, lag);
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
        }
    }
    return std::round(blocksPerMinute / static_cast<double>(bestLag) * 10) / 10;
}

Result<double> estimateBPM(const QString& path) {
    Result<AudioFile> file = AudioFile::openForReading(path);
    if (!file)
        return file.error();
    Result<TempoEstimator> estimator = TempoEstimator::forFile(file->processingFormat(), file->length());
    if (!estimator)
        return estimator.error();
    const Result<void> read = InterleavedChunks::read(
        *file, estimator->framesWanted(), TempoEstimator::tooShort(),
        [&](const float* samples, qint64 frames) { estimator->add(samples, frames); });
    if (!read)
        return read.error();
    return estimator->estimate();
}
