/*
 * Checks the arithmetic that places song times, the loop region and the drag handles in the panel,
 * using plain numbers and no widget.
 */
#include "ui/waveform/WaveformGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace WaveformGeometry;

TEST(WaveformGeometry, SongTimesMapIntoTheVisibleWindow) {
    EXPECT_DOUBLE_EQ(songX(50, 200, 0, 1, 1000), 250);
    // x is (time ÷ duration − left edge) × zoom × width: (0.5 − 0.375) × 4 × 1000 = 500. Times
    // outside the window are not clamped, as the next line shows.
    EXPECT_DOUBLE_EQ(songX(100, 200, 0.375, 4, 1000), 500); // window 75…125 s
    EXPECT_DOUBLE_EQ(songX(50, 200, 0.375, 4, 1000), -500);
    // A millionth of a point outside still counts as in view, which absorbs rounding at the edges.
    EXPECT_TRUE(isInView(-0.000001, 1000));
    EXPECT_TRUE(isInView(1000.000001, 1000));
    EXPECT_FALSE(isInView(-0.001, 1000));
}

TEST(WaveformGeometry, LoopRegionIsCutToTheView) {
    struct Case {
        double startX, endX;
        QRectF expected;
    };
    const Case cases[] = {
        {100, 300, {100, 0, 200, 150}},
        {-400, 300, {0, 0, 300, 150}}, // start left of the window: from the left edge
        {-400, -100, {}},              // both markers left of the window: nothing
        {900, 1400, {900, 0, 100, 150}},
        {300, 300, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loopRegion(c.startX, c.endX, 1000, 150), c.expected) << c.startX << "…" << c.endX;
}

TEST(WaveformGeometry, HandlesStayFullyVisibleNearTheEdges) {
    EXPECT_EQ(markerHandleCentre(0, 1000), 12);
    EXPECT_EQ(markerHandleCentre(500, 1000), 500);
    EXPECT_EQ(markerHandleCentre(1000, 1000), 988);

    // The handle is 26 × 14 and centred on x: 500 − 13 = 487.
    EXPECT_EQ(scrubHandleRect(500, 1000, 170), QRectF(487, 153, 26, 14));
    EXPECT_EQ(scrubHandleRect(3, 1000, 170), QRectF(0, 153, 26, 14));
    EXPECT_EQ(scrubHandleRect(1000, 1000, 170), QRectF(974, 153, 26, 14));
    EXPECT_EQ(scrubHandleRect(10, 20, 170), QRectF(0, 153, 20, 14)); // a view 20 wide: a handle 20 wide
}

} // namespace
