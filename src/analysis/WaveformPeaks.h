#pragma once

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

// Entry j is the largest of the entries factor·j up to factor·(j + 1) (or the end); the result
// has length / factor entries, rounded up. A factor of 1 or less, or empty peaks, give the peaks.
QVector<float> reducePeaks(const QVector<float>& peaks, int factor);
