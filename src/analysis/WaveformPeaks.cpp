#include "analysis/WaveformPeaks.h"

#include "analysis/InterleavedChunks.h"
#include "platform/AudioFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <utility>

namespace {

Error readFailed() {
    return Error::lorvane(256, QStringLiteral("The sound file could not be read."));
}
Error damagedFile() {
    return Error::lorvane(259, QStringLiteral("The sound file is damaged."));
}

// Four lanes of samples, so that the compiler emits packed max and mask instructions: it does not
// vectorise a float max reduction by itself.
using Floats4 = float __attribute__((vector_size(16)));
using Bits4 = qint32 __attribute__((vector_size(16)));
constexpr qint64 lanes = 4;
static_assert(WaveformBuilder::readsPast >= lanes - 1, "a short run is folded four values at a time");
static_assert(InterleavedChunks::slack >= WaveformBuilder::readsPast);

Floats4 load(const float* samples) {
    Floats4 value;
    std::memcpy(&value, samples, sizeof value);
    return value;
}

constexpr qint32 signlessBits = 0x7fffffff;

// Clears the sign bits.
Floats4 magnitude(Floats4 samples) {
    return std::bit_cast<Floats4>(std::bit_cast<Bits4>(samples) & signlessBits);
}

// The larger of each pair of lanes; a NaN candidate is passed over, so a column never turns NaN.
Floats4 larger(Floats4 kept, Floats4 candidate) {
    return kept < candidate ? candidate : kept;
}

// Row r clears the sign bits of the first r of four lanes and the whole of the others, which then
// hold 0: as the folded values are magnitudes, such a lane never wins.
constexpr auto firstLanesMasks = [] {
    std::array<std::array<qint32, lanes>, lanes + 1> rows{};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t lane = 0; lane < r; ++lane)
            rows[r][lane] = signlessBits;
    return rows;
}();

float largestLane(Floats4 values) {
    values = larger(values, __builtin_shufflevector(values, values, 2, 3, 0, 1));
    values = larger(values, __builtin_shufflevector(values, values, 1, 0, 3, 2));
    return values[0];
}

// The largest magnitude among the `count` (1 or more) samples; NaNs are passed over. Runs of up
// to 16 samples, those of a fine waveform, take no loop and no mask: two stretches of four or
// eight that may overlap cover them, and an overlap does not change a maximum. Reads up to 3
// values past the run.
float loudestOf(const float* samples, qint64 count) {
    const Floats4 zeros = {};
    if (count <= lanes) {
        const Bits4 bits = std::bit_cast<Bits4>(load(samples)) & std::bit_cast<Bits4>(firstLanesMasks[count]);
        return largestLane(larger(zeros, std::bit_cast<Floats4>(bits)));
    }
    if (count <= 2 * lanes) {
        const Floats4 front = larger(zeros, magnitude(load(samples)));
        return largestLane(larger(front, magnitude(load(samples + count - lanes))));
    }
    Floats4 even = zeros;
    Floats4 odd = zeros;
    qint64 k = 0;
    for (; count - k > 4 * lanes; k += 2 * lanes) {
        even = larger(even, magnitude(load(samples + k)));
        odd = larger(odd, magnitude(load(samples + k + lanes)));
    }
    // More than 8 and at most 16 are left.
    even = larger(even, magnitude(load(samples + k)));
    odd = larger(odd, magnitude(load(samples + k + lanes)));
    even = larger(even, magnitude(load(samples + count - 2 * lanes)));
    odd = larger(odd, magnitude(load(samples + count - lanes)));
    return largestLane(larger(even, odd));
}

} // namespace

WaveformBuilder::ColumnWalk::ColumnWalk(qint64 length, qint64 columns)
    : m_columns(columns), m_wholeStep(length / columns), m_partStep(length % columns),
      m_end(m_wholeStep + (m_partStep > 0 ? 1 : 0)), m_spare(m_partStep > 0 ? columns - m_partStep : 0) {}

WaveformBuilder::WaveformBuilder(const AudioFormat& format, qint64 length, qint64 columns)
    // Without columns the walk is never used; one column keeps it from dividing by zero.
    : m_channels(format.channelCount), m_length(length), m_walk(length, std::max<qint64>(columns, 1)),
      m_waveform{QVector<float>(columns, 0.0f),
                 length > 0 ? static_cast<double>(length) / format.sampleRate : 0.0} {
    assert(columns >= 0 && columns <= std::numeric_limits<qint32>::max());
}

void WaveformBuilder::add(const float* samples, qint64 frames) {
    if (!wantsFrames())
        return;
    frames = std::min(frames, m_length - m_position);
    // Interleaved, the samples of a run of frames lie side by side, so a column's peak over all
    // its frames and channels is the largest magnitude of one stretch of samples. The walk is
    // copied so that it stays in registers rather than being reloaded after every peak written.
    float* peaks = m_waveform.peaks.data();
    const qint64 channels = m_channels;
    const qint64 position = m_position;
    ColumnWalk walk = m_walk;
    for (qint64 k = 0; k < frames;) {
        walk.moveTo(position + k);
        const qint64 runEnd = std::min(walk.end() - position, frames);
        const float loudest = loudestOf(samples + k * channels, (runEnd - k) * channels);
        float& peak = peaks[walk.column()];
        peak = peak < loudest ? loudest : peak;
        k = runEnd;
    }
    m_walk = walk;
    m_position += frames;
}

Waveform WaveformBuilder::take() {
    return std::exchange(m_waveform, Waveform{});
}

Result<Waveform> makeWaveform(const QString& path, qint64 columns) {
    Result<AudioFile> file = AudioFile::openForReading(path);
    if (!file)
        return file.error();
    if (file->processingFormat().channelCount < 1)
        return damagedFile();
    WaveformBuilder builder(file->processingFormat(), file->length(), columns);
    if (!builder.wantsFrames())
        return builder.take();
    const Result<void> read =
        InterleavedChunks::read(*file, file->length(), readFailed(),
                                [&](const float* samples, qint64 frames) { builder.add(samples, frames); });
    if (!read)
        return read.error();
    return builder.take();
}

QVector<float> reducePeaks(const QVector<float>& peaks, int factor) {
    if (factor <= 1 || peaks.isEmpty())
        return peaks;
    const qsizetype count = (peaks.size() + factor - 1) / factor;
    QVector<float> reduced(count);
    for (qsizetype j = 0; j < count; ++j) {
        const auto first = peaks.cbegin() + j * factor;
        const auto last = peaks.cbegin() + std::min(peaks.size(), (j + 1) * factor);
        reduced[j] = *std::max_element(first, last);
    }
    return reduced;
}
