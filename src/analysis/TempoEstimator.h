#pragma once

#include "platform/Error.h"

#include <QString>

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
