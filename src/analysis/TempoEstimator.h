#pragma once

#include "platform/AudioBuffer.h"
#include "platform/Error.h"

#include <QString>

#include <vector>

// Estimates a song's tempo in BPM from the first 90 seconds of its sound, rounded to one decimal:
// the lag between 200 and 60 BPM at which the onset curve (the rise of a log-compressed energy
// envelope in blocks of 512 frames) best matches itself. Only whole lags exist, so the results
// lie on a grid (at 44.1 kHz: 206.7, 198.8, … 60.1). The estimate is never halved or doubled here.
//
// Fails with a "Lorvane" error: 1 "Audio is too short." (8,192 frames or fewer to read),
// 2 "Unsupported audio format." (no samples to read), 3 "Not enough audio." (fewer than 129
// blocks read, or too few blocks to hold one lag at the file's rate). Open and read failures carry
// libsndfile's own error. Blocking: call it on a worker thread.
Result<double> estimateBPM(const QString& path);

// The same estimate taken from frames handed over in file order, for a pass that reads the file
// for other work too: estimateBPM is this fed with the file from its start.
class TempoEstimator {
public:
    // For a file of this format and length; fails as estimateBPM does when its first 90 seconds
    // are 8,192 frames or fewer, or it has no channels.
    static Result<TempoEstimator> forFile(const AudioFormat& format, qint64 length);

    // Frames still to take: the rest of the first 90 seconds.
    qint64 framesWanted() const { return m_framesWanted; }

    // Takes the next frames, interleaved as they lie in the file; of `frames`, only the first
    // framesWanted() count. Only whole blocks of 512 frames count: a count that ends inside a
    // block ends the span there, as the file's end does.
    void add(const float* samples, qint64 frames);

    // The tempo of the frames taken so far.
    Result<double> estimate() const;

    // "Audio is too short.", also the failure when no buffer to read the span into can be had.
    static Error tooShort();

private:
    TempoEstimator(const AudioFormat& format, qint64 framesWanted);

    AudioFormat m_format;
    qint64 m_framesWanted;
    std::vector<double> m_energies;
};
