/*
 * Checks the loop markers of TempoModel against seconds worked out by hand, without loading a
 * file. The songOf helper sets the duration first and then puts the loop end there, so the tests
 * start with the whole song between the markers. From there they drag, select, zoom and play, and
 * read the markers and the playhead back at once, with no event loop.
 */
#include "engine/TempoModel.h"

#include <gtest/gtest.h>

namespace {

void songOf(TempoModel& model, double duration) {
    model.setDuration(duration);
    model.setLoopEnd(duration);
}

} // namespace

TEST(LoopMarkers, DraggedMarkersKeepATenthOfASecondApart) {
    TempoModel model;
    songOf(model, 100);
    model.setLoopEnd(15.05);
    // Locators take fractions of the song: 0.15 of 100 s is 15 s, which is held back to 15.05 -
    // 0.1 = 14.95 s.
    model.setLocator(true, 0.15);
    EXPECT_NEAR(model.loopStart(), 14.95, 1e-9);
    EXPECT_TRUE(model.locatorsSetByUser());
    model.setLocator(false, 0.01);
    EXPECT_NEAR(model.loopEnd(), 15.05, 1e-9) << "the end stays 0.1 s after the start";
    model.setLocator(true, -2);
    EXPECT_EQ(model.loopStart(), 0);
    model.setLocator(false, 3);
    EXPECT_EQ(model.loopEnd(), 100);
    EXPECT_FALSE(model.loopEnabled()) << "dragging does not switch the loop";

    TempoModel empty;
    empty.setLocator(true, 0.5);
    EXPECT_FALSE(empty.locatorsSetByUser()) << "no song, no markers";
}

TEST(LoopMarkers, PassagesMustLieInsideTheSong) {
    TempoModel model;
    songOf(model, 200);
    // Three passages are refused in turn: an empty one, one ending past 200 s and one starting
    // before 0.
    model.setPassage(3, 3);
    model.setPassage(150, 200.5);
    model.setPassage(-1, 4);
    EXPECT_FALSE(model.selectPassage());
    EXPECT_FALSE(model.loopEnabled());

    model.setPassage(10, 20);
    EXPECT_TRUE(model.selectPassage());
    EXPECT_TRUE(model.loopEnabled());
    EXPECT_EQ(model.playhead(), 10);
    EXPECT_EQ(model.selectedPassage(), (std::pair{10.0, 20.0}));

    model.clearLoop();
    EXPECT_EQ(model.loopStart(), 0);
    EXPECT_EQ(model.loopEnd(), 200);
    EXPECT_FALSE(model.loopEnabled());
    EXPECT_FALSE(model.selectPassage());
    EXPECT_FALSE(model.locatorsSetByUser());
    EXPECT_FALSE(model.selectedPassage()) << "the whole song is no passage";
    model.setLoopEnd(250);
    EXPECT_FALSE(model.selectedPassage()) << "nor is one beyond the song";
}

TEST(LoopMarkers, FollowTheZoomUntilTheUserPlacesThem) {
    TempoModel model;
    songOf(model, 200);
    // At zoom 4, 200 / 4 = 50 s show, and the markers take the middle half: 100 - 12.5 and 100 +
    // 12.5.
    model.placeZoomLocators(100, 4);
    EXPECT_EQ(model.loopStart(), 87.5);
    EXPECT_EQ(model.loopEnd(), 112.5);
    model.placeZoomLocators(100, 1);
    EXPECT_EQ(model.loopStart(), 0);
    EXPECT_EQ(model.loopEnd(), 200);
    model.placeZoomLocators(2, 4);
    EXPECT_EQ(model.loopStart(), 0) << "kept inside the song";

    // The end goes to 120 s first, so that the start has room to reach 50 s wherever the zoom left
    // the end.
    model.setLocator(false, 0.6);
    model.setLocator(true, 0.25);
    model.placeZoomLocators(100, 8);
    EXPECT_EQ(model.loopStart(), 50) << "after a drag the zoom no longer moves them";
}

TEST(LoopMarkers, PlayFromLoopStartsAtTheLoopStart) {
    TempoModel model;
    songOf(model, 200);
    model.setLoopStart(30);
    model.setLoopEnd(40);
    model.setPlayhead(90);
    model.playFromLoop();
    EXPECT_EQ(model.playhead(), 90) << "loop off: the playhead stays";
    model.setLoopEnabled(true);
    model.playFromLoop();
    EXPECT_EQ(model.playhead(), 30);
}
