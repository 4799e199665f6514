#pragma once

#include "engine/TempoModel.h"

#include <QString>

#include <vector>

// Plays a video through the practice model with the null output and watches the picture follow
// the sound, as the window would: the synchroniser ticks on its own timer while this reads both
// clocks every frame.
namespace SyncRun {

struct Sample {
    double hostSeconds;
    double heard;
    double video;
    // video − heard, within ± half a loop while looping.
    double difference;
};

// A practice model playing through a null output; loads `video` and waits for its analysis and
// its picture. Returns false when either never comes.
bool open(TempoModel& model, const QString& video);

// Plays from the current playhead (the loop start when the loop is on) for `seconds`.
std::vector<Sample> play(TempoModel& model, double seconds);

} // namespace SyncRun
