#include "analysis/WaveformPeaks.h"

#include "platform/AudioFile.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr qint64 chunkFrames = 8192;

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
static_assert(chunkFrames % lanes == 0, "chunks are folded in whole lanes");

Floats4 load(const float* samples) {
    Floats4 value;
    std::memcpy(&value, samples, sizeof value);
    return value;
}

void store(float* samples, Floats4 value) {
    std::memcpy(samples, &value, sizeof value);
}

// Clears the sign bits.
Floats4 magnitude(Floats4 samples) {
    return std::bit_cast<Floats4>(std::bit_cast<Bits4>(samples) & 0x7fffffff);
}

// The larger of each pair of lanes; a NaN candidate is passed over, so a column never turns NaN.
Floats4 larger(Floats4 kept, Floats4 candidate) {
    return kept < candidate ? candidate : kept;
}

// loudest[k] = the largest magnitude among the channels' samples of frame k, for the first
// `frames` frames of the buffer; folding these per frame lets every channel share one pass over
// the columns. Works in whole lanes: reads within the buffer's capacity and writes up to 3 values
// past `frames` into `loudest`.
void loudestOfChannels(const AudioBuffer& buffer, qint64 frames, float* loudest) {
    for (int c = 0; c < buffer.channelCount(); ++c) {
        const float* samples = buffer.channel(c);
        for (qint64 k = 0; k < frames; k += lanes) {
            const Floats4 soFar = c == 0 ? Floats4{} : load(loudest + k);
            store(loudest + k, larger(soFar, magnitude(load(samples + k))));
        }
    }
}

// Lanes from `count` on cleared to 0. The folded values are magnitudes, so such a lane never wins.
Floats4 firstLanes(Floats4 values, qint64 count) {
    const Bits4 lane = {0, 1, 2, 3};
    return std::bit_cast<Floats4>(std::bit_cast<Bits4>(values) & (lane < static_cast<qint32>(count)));
}

float largestLane(Floats4 values) {
    values = larger(values, __builtin_shufflevector(values, values, 2, 3, 0, 1));
    values = larger(values, __builtin_shufflevector(values, values, 1, 0, 3, 2));
    return values[0];
}

// The largest of `peak` and the `count` (1 or more) magnitudes. Eight values are taken at a time
// and the last eight are masked, so the short runs of a fine waveform (a few frames per column)
// take no branch; `values` must be readable up to 8 values past the run.
float foldRun(const float* values, qint64 count, float peak) {
    Floats4 even = {peak, peak, peak, peak};
    Floats4 odd = even;
    qint64 k = 0;
    for (; k + 2 * lanes < count; k += 2 * lanes) {
        even = larger(even, load(values + k));
        odd = larger(odd, load(values + k + lanes));
    }
    even = larger(even, firstLanes(load(values + k), count - k));
    odd = larger(odd, firstLanes(load(values + k + lanes), count - k - lanes));
    return largestLane(larger(even, odd));
}

// Walks the columns in frame order. Column c holds the frames f with floor(f × columns / length)
// = c, that is up to ceil((c + 1) × length / columns). That end is kept as quotient and remainder
// of (c + 1) × length by columns and stepped by length / columns from column to column: no
// division per column, and no product that could overflow for long files and many columns.
class ColumnWalk {
public:
    ColumnWalk(qint64 length, qint64 columns)
        : m_columns(columns), m_wholeStep(length / columns), m_partStep(length % columns),
          m_endQuotient(m_wholeStep), m_endRemainder(m_partStep) {}

    qint64 column() const { return m_column; }
    // The first frame after the current column.
    qint64 end() const { return m_endQuotient + (m_endRemainder > 0 ? 1 : 0); }

    // Moves on to the column of `frame`, which must not lie before the current column. With
    // fewer frames than columns this passes over the empty columns in between.
    void moveTo(qint64 frame) {
        while (end() <= frame) {
            ++m_column;
            m_endQuotient += m_wholeStep;
            m_endRemainder += m_partStep;
            // By masking rather than branching: whether it carries is close to random.
            const qint64 carry = m_endRemainder >= m_columns ? 1 : 0;
            m_endRemainder -= m_columns & -carry;
            m_endQuotient += carry;
        }
    }

private:
    qint64 m_columns;
    qint64 m_wholeStep;
    qint64 m_partStep;
    qint64 m_column = 0;
    qint64 m_endQuotient;
    qint64 m_endRemainder;
};

// Folds the loudest values of the frames from `position` on into their columns, one run of
// frames of the same column at a time.
void foldChunk(const float* loudest, qint64 frames, qint64 position, ColumnWalk& walk, float* peaks) {
    for (qint64 k = 0; k < frames;) {
        walk.moveTo(position + k);
        const qint64 runEnd = std::min(walk.end() - position, frames);
        float& peak = peaks[walk.column()];
        peak = foldRun(loudest + k, runEnd - k, peak);
        k = runEnd;
    }
}

} // namespace

Result<Waveform> makeWaveform(const QString& path, qint64 columns) {
    assert(columns >= 0 && columns <= std::numeric_limits<qint32>::max());
    Result<AudioFile> file = AudioFile::openForReading(path);
    if (!file)
        return file.error();
    Waveform waveform{QVector<float>(columns, 0.0f), 0.0};
    const qint64 length = file->length();
    if (length < 1)
        return waveform;
    waveform.duration = static_cast<double>(length) / file->processingFormat().sampleRate;
    // No column to fold into; every frame would otherwise divide by zero.
    if (columns == 0)
        return waveform;

    std::optional<AudioBuffer> buffer;
    try {
        buffer.emplace(file->processingFormat(), chunkFrames);
    } catch (const std::bad_alloc&) {
        return readFailed();
    }
    // With room for foldRun's reads past the last run.
    std::vector<float> loudest(chunkFrames + 2 * lanes);
    float* peaks = waveform.peaks.data();
    ColumnWalk walk(length, columns);
    for (qint64 position = 0; position < length;) {
        const Result<void> read = file->read(*buffer, std::min(length - position, chunkFrames));
        if (!read)
            return read.error();
        const qint64 frames = buffer->frameLength();
        if (frames == 0)
            break;
        if (buffer->channelCount() < 1)
            return damagedFile();
        loudestOfChannels(*buffer, frames, loudest.data());
        foldChunk(loudest.data(), frames, position, walk, peaks);
        position += frames;
    }
    return waveform;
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
