/*
 * Applies practice actions through PracticeMoves::apply to a TempoModel and reads the effect back
 * from the model: target tempo, playhead, selected section and loop. Songs are set up through
 * songOf, and actions then run one after another on the same model, so later expectations in a
 * test rest on the state that earlier actions left behind. The speed cases are the exception and
 * build a new model for each row.
 */
#include "control/PracticeMoves.h"
#include "engine/TempoModel.h"

#include <gtest/gtest.h>

namespace {

// Puts the loop end at the song's end and the tempo at the original. Playhead and loop start stay
// as a new model has them, so a test that needs another position or tempo must set it after this
// call.
void songOf(TempoModel& model, double duration, double bpm) {
    model.setDuration(duration);
    model.setLoopEnd(duration);
    model.setSourceBPM(bpm);
    model.setTargetBPM(bpm);
}

} // namespace

// The step is measured from the source tempo, not the current one: 114 at a source of 120 drops by
// 6 to 108, where five percent of 114 would give 108.3. At the limits, 42 - 2.1 = 39.9 is held at
// 40 and 230 + 11.5 = 241.5 at 240.
TEST(PracticeMoves, SpeedStepsFivePercentOfTheOriginalWithinTheTempoLimits) {
    const struct {
        double source;
        double target;
        PracticeAction action;
        double expected;
    } cases[] = {
        {120, 120, PracticeAction::slower, 114}, {120, 114, PracticeAction::slower, 108},
        {120, 120, PracticeAction::faster, 126}, {100, 97, PracticeAction::slower, 92},
        {42, 42, PracticeAction::slower, 40},    // not below the slowest tempo
        {230, 230, PracticeAction::faster, 240}, // nor above the fastest
    };
    for (const auto& c : cases) {
        TempoModel model;
        songOf(model, 60, c.source);
        // Has to follow songOf, which sets the target to the source tempo.
        model.setTargetBPM(c.target);
        EXPECT_TRUE(PracticeMoves::apply(c.action, model));
        EXPECT_NEAR(model.targetBPM(), c.expected, 1e-9) << c.source << " " << c.target;
    }
}

TEST(PracticeMoves, TwoSecondStepsStayInsideTheSong) {
    TempoModel model;
    songOf(model, 10, 120);
    model.setPlayhead(5);
    PracticeMoves::apply(PracticeAction::backTwoSeconds, model);
    EXPECT_DOUBLE_EQ(model.playhead(), 3);
    // From 3 the two steps would lead to 1 and then -1, which is held at 0. Likewise 9 + 2 = 11 is
    // held at the duration of 10 below.
    PracticeMoves::apply(PracticeAction::backTwoSeconds, model);
    PracticeMoves::apply(PracticeAction::backTwoSeconds, model);
    EXPECT_DOUBLE_EQ(model.playhead(), 0);
    model.setPlayhead(9);
    PracticeMoves::apply(PracticeAction::forwardTwoSeconds, model);
    EXPECT_DOUBLE_EQ(model.playhead(), 10);

    TempoModel empty;
    PracticeMoves::apply(PracticeAction::forwardTwoSeconds, empty);
    EXPECT_DOUBLE_EQ(empty.playhead(), 0) << "no song, nothing moves";
}

TEST(PracticeMoves, SectionsStepInOrderAndStopAtTheEnds) {
    TempoModel model;
    songOf(model, 100, 120);
    PracticeMoves::apply(PracticeAction::nextSection, model);
    EXPECT_EQ(model.selectedSection(), -1) << "no sections, nothing chosen";
    // Each turn sets a passage and adds a section from it, which gives sections 0, 1 and 2
    // starting at 10, 40 and 70 seconds.
    for (const auto& [from, to] : {std::pair{10.0, 20.0}, {40.0, 50.0}, {70.0, 80.0}}) {
        model.setPassage(from, to);
        model.addSection(0, 100);
    }
    model.clearLoop();

    PracticeMoves::apply(PracticeAction::previousSection, model);
    EXPECT_EQ(model.selectedSection(), 2) << "with none chosen, previous starts at the last";
    // The last section is already chosen, so next keeps it and does not wrap round to 0.
    PracticeMoves::apply(PracticeAction::nextSection, model);
    EXPECT_EQ(model.selectedSection(), 2);
    PracticeMoves::apply(PracticeAction::previousSection, model);
    EXPECT_EQ(model.selectedSection(), 1);
    // Choosing a section also turns the loop on and moves both loop start and playhead to where
    // the section begins.
    EXPECT_TRUE(model.loopEnabled());
    EXPECT_DOUBLE_EQ(model.loopStart(), 40);
    EXPECT_DOUBLE_EQ(model.playhead(), 40);
    PracticeMoves::apply(PracticeAction::previousSection, model);
    PracticeMoves::apply(PracticeAction::previousSection, model);
    EXPECT_EQ(model.selectedSection(), 0);
}

TEST(PracticeMoves, LoopMarkersGoWhereTheSongIs) {
    TempoModel model;
    songOf(model, 100, 120);
    model.setPlayhead(30);
    PracticeMoves::apply(PracticeAction::setLoopStartHere, model);
    model.setPlayhead(45);
    PracticeMoves::apply(PracticeAction::setLoopEndHere, model);
    EXPECT_DOUBLE_EQ(model.loopStart(), 30);
    EXPECT_DOUBLE_EQ(model.loopEnd(), 45);
    // An end before the start keeps the least loop after it.
    model.setPlayhead(10);
    PracticeMoves::apply(PracticeAction::setLoopEndHere, model);
    EXPECT_NEAR(model.loopEnd(), 30.1, 1e-9);
    // False marks an action that apply does not handle itself, while the speed steps above return
    // true.
    EXPECT_FALSE(PracticeMoves::apply(PracticeAction::playPause, model)) << "the window's own";
}
