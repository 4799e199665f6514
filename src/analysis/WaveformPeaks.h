#pragma once

#include "platform/AudioBuffer.h"
#include "platform/Error.h"

#include <QString>
#include <QVector>

// A song's sound as peak columns for drawing, and its length in seconds.
struct Waveform {
    // One entry per column: the largest absolute sample of all frames and channels that fall
    // into it, linear and not clamped (a float source can exceed 1.0).
    QVector<float> peaks;
    double duration = 0;
};

// Reads the whole file once. Frame f of a file of `length` frames lands in column
// floor(f × columns / length); with fewer frames than columns the columns between stay 0.
// `columns` is 0 to 2,147,483,647. An empty file gives `columns` zeros and a duration of 0; 0
// columns give no peaks and the duration. Open and read failures carry libsndfile's own error;
// no memory for reading fails with "The sound file could not be read." (code 256) and a read that
// yields no samples with "The sound file is damaged." (code 259), both "Lorvane" errors.
// Blocking: call it on a worker thread.
Result<Waveform> makeWaveform(const QString& path, qint64 columns);

// The same peaks taken from frames handed over in file order, for a pass that reads the file for
// other work too: makeWaveform is this fed with the whole file.
class WaveformBuilder {
public:
    // Floats after the frames handed to add() that it may load, never using their values: the
    // buffer must be that much longer.
    static constexpr qint64 readsPast = 3;

    // For a file of this format and length, in `columns` columns (0 to 2,147,483,647).
    WaveformBuilder(const AudioFormat& format, qint64 length, qint64 columns);

    // Whether add() has anything to fold: an empty file or no columns need no frames.
    bool wantsFrames() const { return m_position < m_length && !m_waveform.peaks.isEmpty(); }

    // Folds the next frames, interleaved as they lie in the file, into their columns; frames past
    // the file's length are ignored.
    void add(const float* samples, qint64 frames);

    // The peaks and the duration; the builder is empty afterwards.
    Waveform take();

private:
    // Walks the columns in frame order. Column c holds the frames f with floor(f × columns /
    // length) = c, that is up to its end ceil((c + 1) × length / columns). From column to column
    // the end grows by length / columns, whole or rounded up, which the spare part of the
    // rounding, end × columns − (c + 1) × length, decides: no division per column, and no product
    // that could overflow for long files and many columns.
    class ColumnWalk {
    public:
        ColumnWalk(qint64 length, qint64 columns);
        qint64 column() const { return m_column; }
        // The first frame after the current column.
        qint64 end() const { return m_end; }
        // Moves on to the column of `frame`, which must not lie before the current column. With
        // fewer frames than columns this passes over the empty columns in between.
        void moveTo(qint64 frame) {
            while (m_end <= frame) {
                ++m_column;
                // By masking rather than branching: whether it rounds up is close to random.
                const qint64 roundsUp = m_spare < m_partStep ? 1 : 0;
                m_spare += (m_columns & -roundsUp) - m_partStep;
                m_end += m_wholeStep + roundsUp;
            }
        }

    private:
        qint64 m_columns;
        qint64 m_wholeStep;
        qint64 m_partStep;
        qint64 m_column = 0;
        qint64 m_end;
        qint64 m_spare;
    };

    int m_channels;
    qint64 m_length;
    qint64 m_position = 0;
    ColumnWalk m_walk;
    Waveform m_waveform;
};

// Entry j is the largest of the entries factor·j up to factor·(j + 1) (or the end); the result
// has length / factor entries, rounded up. A factor of 1 or less, or empty peaks, give the peaks.
QVector<float> reducePeaks(const QVector<float>& peaks, int factor);
