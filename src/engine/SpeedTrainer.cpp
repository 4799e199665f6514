/*
 * Computes how a loop's speed climbs with its wraps, and plans the matching rate changes ahead of
 * playback. No state is kept: callers pass a starting point and wrap counts. The plan and the
 * progress queries share the same stepping rule, so they agree when given the same settings and
 * starting point.
 */
#include "engine/SpeedTrainer.h"

#include "engine/TempoModel.h"

#include <algorithm>
#include <cmath>

namespace SpeedTrainer {

namespace {

constexpr double slowestBPM = 40;
constexpr double fastestBPM = 240;

} // namespace

double stepped(const SpeedTrainerSettings& settings, double speed, qint64 steps) {
    if (steps <= 0 || settings.step == 0)
        return speed;
    const double moved = speed + settings.step * double(steps);
    if (settings.step > 0)
        return speed >= settings.upTo ? speed : std::min(moved, settings.upTo);
    return speed <= settings.upTo ? speed : std::max(moved, settings.upTo);
}

Progress after(const SpeedTrainerSettings& settings, Progress from, qint64 wraps) {
    const qint64 every = std::max(settings.every, 1);
    // Counts passes from the start of the current group. With 4 passes per step, pass 3 and 6
    // wraps give 8: pass 1 again, two steps on.
    const qint64 passes = qint64(from.pass - 1) + std::max<qint64>(wraps, 0);
    return {int(passes % every) + 1, stepped(settings, from.speed, passes / every)};
}

double targetBPM(double sourceBPM, double speed) {
    return std::clamp(sourceBPM * speed / 100, slowestBPM, fastestBPM);
}

qint64 Laps::wrapsIn(double songFrames) const {
    if (!(lap > 0) || songFrames < firstWrap)
        return 0;
    // Wraps at 100, 150 and 200 make 3 within 220 frames: floor(2.4) + 1.
    return qint64(std::floor((songFrames - firstWrap) / lap)) + 1;
}

RateSteps rateSteps(const SpeedTrainerSettings& settings, Progress from, qint64 wrapsSoFar, const Laps& laps,
                    double sourceBPM) {
    RateSteps steps;
    const int every = std::max(settings.every, 1);
    // The wrap after which the pass counter starts again at 1.
    const qint64 firstChange = wrapsSoFar + (every - from.pass + 1);
    // With 4 passes per step, pass 3 and 5 wraps so far, the first change falls on wrap 7.
    steps.firstFrame = laps.frameOfWrap(firstChange);
    steps.interval = laps.lap * every;
    double speed = from.speed;
    while (steps.count < RateSteps::capacity) {
        const double next = stepped(settings, speed, 1);
        // An unchanged speed means the limit is reached or the step is zero.
        if (next == speed)
            break;
        speed = next;
        steps.rates[std::size_t(steps.count++)] = practiceRate(sourceBPM, targetBPM(sourceBPM, speed));
    }
    return steps;
}

} // namespace SpeedTrainer
