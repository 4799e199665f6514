/*
 * Checks the practice climb that changes the speed by a step after a number of loop passes. The
 * arithmetic is tested without playback: progress after some wraps, and the frames and rates of
 * the steps planned ahead. The last test goes through the model, where a speed in percent of the
 * source tempo becomes a target BPM.
 */
#include "engine/SpeedTrainer.h"
#include "engine/TempoModel.h"

#include <gtest/gtest.h>

namespace {

SpeedTrainerSettings climb(double start, double step, int every, double upTo) {
    SpeedTrainerSettings settings;
    settings.on = true;
    settings.start = start;
    settings.step = step;
    settings.every = every;
    settings.upTo = upTo;
    return settings;
}

} // namespace

TEST(SpeedTrainer, StepsAfterEveryPassesAndNeverPastItsLimit) {
    struct Case {
        SpeedTrainerSettings settings;
        SpeedTrainer::Progress from;
        qint64 wraps;
        SpeedTrainer::Progress expected;
    };
    // Progress is the pass number, from 1, and the speed in percent. From {1, 70} with a step
    // every 4 passes, 9 wraps make two steps (80) and one wrap over, so pass 2. At the limit the
    // passes keep cycling, and a limit behind the start or a step of 0 leaves the speed alone.
    for (const Case& c : {
             Case{climb(70, 5, 4, 80), {1, 70}, 3, {4, 70}},
             Case{climb(70, 5, 4, 80), {1, 70}, 4, {1, 75}},
             Case{climb(70, 5, 4, 80), {3, 70}, 2, {1, 75}},
             Case{climb(70, 5, 4, 80), {1, 70}, 9, {2, 80}},
             Case{climb(70, 5, 4, 80), {1, 70}, 400, {1, 80}},
             Case{climb(100, -10, 1, 75), {1, 100}, 2, {1, 80}},
             Case{climb(100, -10, 1, 75), {1, 100}, 5, {1, 75}},
             Case{climb(70, 5, 1, 60), {1, 70}, 5, {1, 70}},
             Case{climb(70, 0, 1, 90), {1, 70}, 5, {1, 70}},
         }) {
        EXPECT_EQ(SpeedTrainer::after(c.settings, c.from, c.wraps), c.expected)
            << c.settings.start << " by " << c.settings.step << " every " << c.settings.every << " after "
            << c.wraps << " wraps";
    }
}

TEST(SpeedTrainer, PlansItsStepsAtTheSeams) {
    const SpeedTrainer::Laps laps{300, 1000}; // the playback began 700 frames into a 1000-frame loop
    EXPECT_EQ(laps.wrapsIn(299), 0);
    EXPECT_EQ(laps.wrapsIn(300), 1);
    // A wrap counts from its own frame on: the seams lie at 300, 1300 and 2300.
    EXPECT_EQ(laps.wrapsIn(2300), 3);

    // Three wraps are done, so the next seam is 300 + 3 · 1000 = 3300, and two passes of 1000
    // frames separate later steps. From 50 %, steps of 25 give 75 % and 100 %, the limit.
    const RateSteps steps = SpeedTrainer::rateSteps(climb(50, 25, 2, 100), {2, 50}, 3, laps, 120);
    EXPECT_EQ(steps.firstFrame, 3300) << "the fourth wrap ends the second pass";
    EXPECT_EQ(steps.interval, 2000);
    ASSERT_EQ(steps.count, 2);
    EXPECT_FLOAT_EQ(steps.rates[0], 0.75f);
    EXPECT_FLOAT_EQ(steps.rates[1], 1.0f);

    // 25 % of 120 would be 30 and 300 % of 100 would be 300; both are held to the range of 40 to
    // 240.
    EXPECT_EQ(SpeedTrainer::targetBPM(120, 25), 40) << "within the tempo's range";
    EXPECT_EQ(SpeedTrainer::targetBPM(100, 300), 240);
}

TEST(SpeedTrainer, SwitchingOnStartsAtTheStartAndOffLeavesTheSpeed) {
    TempoModel model;
    // With a source of 100 BPM, percent and BPM are the same number.
    model.setSourceBPM(100);
    model.setTargetBPM(100);
    model.setSpeedTrainer(climb(60, 5, 2, 90));
    EXPECT_EQ(model.targetBPM(), 60);
    EXPECT_EQ(model.trainerPass(), 1);
    SpeedTrainerSettings changed = model.speedTrainer();
    changed.start = 75;
    model.setSpeedTrainer(changed);
    EXPECT_EQ(model.targetBPM(), 75) << "a new start starts the climb again";
    model.setTargetBPM(82);
    changed.on = false;
    model.setSpeedTrainer(changed);
    EXPECT_EQ(model.targetBPM(), 82);
    changed.every = 500;
    changed.step = -80;
    model.setSpeedTrainer(changed);
    EXPECT_EQ(model.speedTrainer().every, 99) << "kept within the controls' ranges";
    EXPECT_EQ(model.speedTrainer().step, -50);
    EXPECT_EQ(model.captureState().speedTrainer, model.speedTrainer());
}
