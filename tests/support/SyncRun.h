#pragma once

#include "engine/TempoModel.h"

#include <QString>

#include <functional>
#include <vector>

// Plays a video through the practice model with the null output and watches the picture follow
// the sound, as the window would: the event loop runs throughout, the synchroniser ticks on its
// own timer, both clocks are read every frame, and each picture the player puts up is noted with
// what is heard at that instant.
namespace SyncRun {

struct Sample {
    double hostSeconds;
    double heard;
    double video;
    // video − heard, within ± half a loop while looping.
    double difference;
};

// A picture as it went up: when, what was heard then, and the picture's own time.
struct Picture {
    double hostSeconds;
    double heard;
    double time;
    // time − heard, within ± half a loop while looping.
    double difference;
};

struct Run {
    std::vector<Sample> samples;
    std::vector<Picture> pictures;
};

// A practice model playing through a null output; loads `video` and waits for its analysis and
// its picture. Returns false when either never comes.
bool open(TempoModel& model, const QString& video);

// Plays from the current playhead (the loop start when the loop is on) for `seconds`; `halfway`,
// when given, runs halfway through (to change the rate, say).
Run play(TempoModel& model, double seconds, const std::function<void()>& halfway = {});

} // namespace SyncRun
