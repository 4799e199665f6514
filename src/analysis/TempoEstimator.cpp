#include "analysis/TempoEstimator.h"

#include "platform/AudioFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr double analysedSeconds = 90;
constexpr qint64 blockFrames = 512;
constexpr qint64 longestTooShortRead = 8192;
constexpr qint64 fewestBlocks = 129;
// The span is read a few blocks at a time: 90 seconds of stereo float in one buffer would be
// 35 MB, and blocks never straddle two reads, so the energies stay the same.
constexpr qint64 readFrames = 32 * blockFrames;
constexpr double fastestBPM = 200;
constexpr double slowestBPM = 60;

Error tooShort() {
    return Error::lorvane(1, QStringLiteral("Audio is too short."));
}
Error unsupportedFormat() {
    return Error::lorvane(2, QStringLiteral("Unsupported audio format."));
}
Error notEnoughAudio() {
    return Error::lorvane(3, QStringLiteral("Not enough audio."));
}

// ln(1 + 1000 × the mean square of one block over all channels). The squares are summed into one
// running double sum channel by channel, each channel's 512 samples in frame order.
double blockEnergy(const AudioBuffer& buffer, qint64 firstFrame) {
    double sum = 0;
    for (int c = 0; c < buffer.channelCount(); ++c) {
        const float* samples = buffer.channel(c) + firstFrame;
        for (qint64 k = 0; k < blockFrames; ++k) {
            const double sample = samples[k];
            sum += sample * sample;
        }
    }
    const double meanSquare = sum / static_cast<double>(buffer.channelCount() * blockFrames);
    return std::log(1 + 1000 * meanSquare);
}

// The energy of every whole block among the first `frames` frames, read from the file's start
// until `frames` frames have arrived or the data ends. Frames after the last whole block are
// ignored.
Result<std::vector<double>> energyEnvelope(AudioFile& file, qint64 frames) {
    std::optional<AudioBuffer> buffer;
    try {
        buffer.emplace(file.processingFormat(), readFrames);
    } catch (const std::bad_alloc&) {
        return tooShort();
    }
    std::vector<double> energies;
    energies.reserve(static_cast<std::size_t>(frames / blockFrames));
    for (qint64 done = 0; done < frames;) {
        const qint64 wanted = std::min(readFrames, frames - done);
        const Result<void> read = file.read(*buffer, wanted);
        if (!read)
            return read.error();
        if (buffer->channelCount() < 1)
            return unsupportedFormat();
        const qint64 arrived = buffer->frameLength();
        for (qint64 first = 0; first + blockFrames <= arrived; first += blockFrames)
            energies.push_back(blockEnergy(*buffer, first));
        done += arrived;
        if (arrived < wanted)
            break;
    }
    return energies;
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

Result<double> estimateBPM(const QString& path) {
    Result<AudioFile> file = AudioFile::openForReading(path);
    if (!file)
        return file.error();
    const double sampleRate = file->processingFormat().sampleRate;
    const qint64 frames = std::min(file->length(), static_cast<qint64>(sampleRate * analysedSeconds));
    if (frames <= longestTooShortRead)
        return tooShort();

    const Result<std::vector<double>> energies = energyEnvelope(*file, frames);
    if (!energies)
        return energies.error();
    const qint64 blocks = static_cast<qint64>(energies->size());
    if (blocks < fewestBlocks)
        return notEnoughAudio();

    const double blocksPerMinute = sampleRate * 60 / blockFrames;
    const qint64 minLag = std::max<qint64>(1, static_cast<qint64>(blocksPerMinute / fastestBPM));
    const qint64 maxLag = std::min(blocks / 2, static_cast<qint64>(blocksPerMinute / slowestBPM));
    // At very high or very low rates not even the shortest lag fits the blocks read.
    if (minLag > maxLag)
        return notEnoughAudio();

    const std::vector<double> onsets = onsetCurve(*energies);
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
