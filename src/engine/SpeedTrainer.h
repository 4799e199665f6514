#pragma once

#include "platform/RateSteps.h"
#include "sessions/SpeedTrainerSettings.h"

#include <QtGlobal>

// The speed trainer's arithmetic: which pass of the loop plays, at which speed, after so many
// wraps, and the changes of rate that put its steps exactly at the loop's seams.
namespace SpeedTrainer {

// Where the climb stands: the pass being played (1 to `every`) and the speed in percent of the
// original tempo.
struct Progress {
    int pass = 1;
    double speed = 100;
    bool operator==(const Progress&) const = default;
};

// `speed` moved by `steps` steps, never past `upTo` (a speed already past it stays where it is).
double stepped(const SpeedTrainerSettings& settings, double speed, qint64 steps);

// Where `wraps` more wraps of the loop lead from `from`.
Progress after(const SpeedTrainerSettings& settings, Progress from, qint64 wraps);

// The practice tempo for a speed: the original tempo × speed ÷ 100, within the tempo controls'
// 40…240 BPM.
double targetBPM(double sourceBPM, double speed);

// Where a loop's wraps fall in a playback: the first after `firstWrap` song frames (counted from
// the playback's first frame), then one every `lap` frames.
struct Laps {
    double firstWrap = 0;
    double lap = 1;
    // Wraps in the first `songFrames` frames.
    qint64 wrapsIn(double songFrames) const;
    // The song frame of wrap `wrap` (from 1).
    double frameOfWrap(qint64 wrap) const { return firstWrap + lap * double(wrap - 1); }
};

// The changes of rate of the climb from `from`, reached after `wrapsSoFar` wraps of `laps`: each
// at the seam where the pass counter passes `every`, until the speed stops changing.
RateSteps rateSteps(const SpeedTrainerSettings& settings, Progress from, qint64 wrapsSoFar, const Laps& laps,
                    double sourceBPM);

} // namespace SpeedTrainer
