#include "ui/waveform/WaveformMouseView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using Target = WaveformMouseView::DragTarget;

constexpr double kWidth = 1000;
constexpr double kHeight = 170; // 150 of waveform over the 20-point scrub strip
constexpr double kDuration = 100;

// A mouse view 1000 × 170 over a 100-second song, reporting every callback. One point is a
// thousandth of the song at zoom 1.
class WaveformMouseViewTest : public testing::Test {
protected:
    void SetUp() override {
        view.resize(int(kWidth), int(kHeight));
        configure(1, 0);
    }

    // Zoom and scroll as the viewport keeps them: left edge = scroll × (1 − 1 ÷ zoom).
    void configure(double zoom, double scroll, double start = 30, double end = 60,
                   double duration = kDuration) {
        left = scroll * (1 - 1 / zoom);
        WaveformMouseSurface surface;
        surface.duration = duration;
        surface.zoom = zoom;
        surface.left = [this] { return left; };
        surface.start = start;
        surface.end = end;
        surface.playhead = [this] { return playhead; };
        surface.previewSeek = [this](double f) { previews.push_back(f); };
        surface.commitSeek = [this](double f) { commits.push_back(f); };
        surface.onMarquee = [this](double a, double b) { marquees.emplace_back(a, b); };
        surface.onPan = [this](double s) { pans.push_back(s); };
        surface.onStart = [this](double f) { starts.push_back(f); };
        surface.onEnd = [this](double f) { ends.push_back(f); };
        surface.onZoom = [this](double k) { zooms.push_back(k); };
        view.refresh(surface);
    }

    void mouse(QEvent::Type type, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
        QMouseEvent event(type, position, view.mapToGlobal(position), changed, held, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }
    void press(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, at, modifiers, button);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton) {
        press(from, modifiers, button);
        mouse(QEvent::MouseMove, to, modifiers, button);
        mouse(QEvent::MouseButtonRelease, to, modifiers, button);
    }

    // Returns whether the view passed the event on (left it to its parent).
    bool wheel(QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(500, 60);
        QWheelEvent event(at, view.mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
        return !event.isAccepted();
    }

    void pinch(double magnification) {
        const QPointF at(500, 60);
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  view.mapToGlobal(at), magnification, QPointF());
        QCoreApplication::sendEvent(&view, &event);
    }

    WaveformMouseView view;
    double left = 0;
    double playhead = 50;
    std::vector<double> previews, commits, pans, starts, ends, zooms;
    std::vector<std::pair<double, double>> marquees;
};

TEST_F(WaveformMouseViewTest, FractionFollowsTheVisibleWindowAndStopsAtItsEdges) {
    EXPECT_DOUBLE_EQ(view.fraction(250), 0.25);
    configure(4, 0.5); // left edge 0.375, span 0.25
    EXPECT_DOUBLE_EQ(view.fraction(0), 0.375);
    EXPECT_DOUBLE_EQ(view.fraction(500), 0.5);
    EXPECT_DOUBLE_EQ(view.fraction(-300), 0.375);
    EXPECT_DOUBLE_EQ(view.fraction(4000), 0.625);
}

TEST_F(WaveformMouseViewTest, ShortPressSeeksAndThreePointsOfMovementSelectInstead) {
    drag({500, 60}, {502, 60});
    EXPECT_EQ(commits, std::vector<double>{0.502}); // where the button went up
    EXPECT_TRUE(marquees.empty());

    commits.clear();
    drag({500, 60}, {503, 60});
    EXPECT_TRUE(commits.empty());
    ASSERT_FALSE(marquees.empty());
    EXPECT_DOUBLE_EQ(marquees.back().first, 50);
    EXPECT_DOUBLE_EQ(marquees.back().second, 50.3);
}

TEST_F(WaveformMouseViewTest, MarqueeGivesTheEarlierBoundFirstAndStopsAtTheVisibleWindow) {
    drag({400, 60}, {200, 60});
    ASSERT_EQ(marquees.size(), 2u); // the drag, then the release at the same point
    EXPECT_DOUBLE_EQ(marquees.back().first, 20);
    EXPECT_DOUBLE_EQ(marquees.back().second, 40);

    configure(2, 0.5); // window 25…75 s
    marquees.clear();
    drag({500, 40}, {1300, 40});
    EXPECT_DOUBLE_EQ(marquees.back().first, 50);
    EXPECT_DOUBLE_EQ(marquees.back().second, 75);
}

TEST_F(WaveformMouseViewTest, MarkerHandlesAreGrabbedOnlyNearTheirCentreInTheTopBand) {
    struct Case {
        double start, end, x, y;
        Target expected;
    };
    const Case cases[] = {
        {30, 60, 300, 10, Target::start},   // on the start handle
        {30, 60, 311, 10, Target::start},   // 11 points away
        {30, 60, 312, 10, Target::marquee}, // 12 points away
        {30, 60, 300, 24, Target::start},   // the band's lowest row
        {30, 60, 300, 25, Target::marquee}, // below the band
        {30, 60, 592, 5, Target::end},
        {30, 32, 310, 10, Target::start}, // a tie goes to the start marker
        {30, 32, 311, 10, Target::end},   // the nearer one wins
        {0, 60, 20, 10, Target::start},   // the handle's centre is kept 12 points inside
        {0, 100, 990, 10, Target::end},
    };
    for (const Case& c : cases) {
        configure(1, 0, c.start, c.end);
        press({c.x, c.y});
        EXPECT_EQ(view.target(), c.expected)
            << "markers " << c.start << "…" << c.end << ", press at " << c.x << "," << c.y;
        mouse(QEvent::MouseButtonRelease, {c.x, c.y});
    }
}

TEST_F(WaveformMouseViewTest, DraggedMarkerMovesByTheDragDistanceAndStopsAtTheSongEnds) {
    drag({305, 10}, {405, 10}); // grabbed 5 points right of the start handle's centre
    EXPECT_DOUBLE_EQ(starts.back(), 0.4);
    EXPECT_TRUE(commits.empty());

    configure(2, 0); // a point is now half as much song; the start handle sits at 600
    drag({600, 10}, {700, 10});
    EXPECT_DOUBLE_EQ(starts.back(), 0.35);
    drag({600, 10}, {-5000, 10});
    EXPECT_DOUBLE_EQ(starts.back(), 0);

    configure(1, 0);
    drag({600, 10}, {5000, 10});
    EXPECT_DOUBLE_EQ(ends.back(), 1);
}

TEST_F(WaveformMouseViewTest, ScrubHandleKeepsItsGripAndCommitsAtTheHandle) {
    // Playhead at 50 s: the handle spans 487…513 and 153…167.
    press({495, 160});
    EXPECT_EQ(view.target(), Target::seek);
    EXPECT_EQ(previews, std::vector<double>{0.5});
    mouse(QEvent::MouseMove, {595, 160});
    EXPECT_DOUBLE_EQ(previews.back(), 0.6);
    mouse(QEvent::MouseButtonRelease, {595, 160});
    EXPECT_EQ(commits, std::vector<double>{0.6});

    // Beyond the view's ends the preview sticks to the window's edge.
    drag({500, 160}, {-40, 160});
    EXPECT_DOUBLE_EQ(previews.back(), 0);
}

TEST_F(WaveformMouseViewTest, PressOnTheStripAwayFromTheHandleDoesNothing) {
    press({485.5, 160}); // inside the 2-point margin
    EXPECT_EQ(view.target(), Target::seek);
    mouse(QEvent::MouseButtonRelease, {485.5, 160});
    previews.clear();
    commits.clear();

    drag({484, 160}, {484, 160});
    drag({300, 160}, {600, 160});
    configure(2, 0); // window 0…50 s: a playhead at 80 s is out of view
    playhead = 80;
    drag({999, 160}, {999, 160});
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(marquees.empty());
}

TEST_F(WaveformMouseViewTest, ZoomedTopHalfSelectsAndBottomHalfPans) {
    configure(2, 0.5); // window 25…75 s, scroll 0.5
    drag({500, 40}, {600, 40});
    EXPECT_DOUBLE_EQ(marquees.back().first, 50);
    EXPECT_DOUBLE_EQ(marquees.back().second, 55);
    EXPECT_TRUE(pans.empty());

    drag({500, 100}, {600, 100});
    // The content follows the pointer: 100 points right shows 5 s earlier.
    EXPECT_DOUBLE_EQ(pans.back(), 0.4);

    drag({500, 100}, {500, 100}); // a click in the bottom half still seeks
    EXPECT_EQ(commits, std::vector<double>{0.5});
}

TEST_F(WaveformMouseViewTest, AltOrMiddleDragPansAnywhereAndShiftAlwaysSelects) {
    configure(2, 0.5);
    drag({500, 40}, {400, 40}, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(pans.back(), 0.6);
    pans.clear();
    drag({500, 40}, {600, 40}, Qt::NoModifier, Qt::MiddleButton);
    EXPECT_DOUBLE_EQ(pans.back(), 0.4);
    EXPECT_TRUE(marquees.empty());

    pans.clear();
    drag({500, 10}, {500, 10}, Qt::AltModifier); // an Alt-click does nothing
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(pans.empty());

    configure(1, 0);
    press({300, 10}, Qt::ShiftModifier); // on the start handle
    EXPECT_EQ(view.target(), Target::marquee);
    mouse(QEvent::MouseButtonRelease, {300, 10});
    press({300, 10}, Qt::AltModifier); // at zoom 1 there is nothing to pan
    EXPECT_EQ(view.target(), Target::start);
    mouse(QEvent::MouseButtonRelease, {300, 10});
}

TEST_F(WaveformMouseViewTest, CtrlScrollZoomsHorizontalScrollPansAndTheRestIsPassedOn) {
    EXPECT_FALSE(wheel({0, 30}, {0, 90}, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(zooms.back(), std::exp(0.3)); // precise deltas
    EXPECT_FALSE(wheel({}, {0, -120}, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(zooms.back(), std::exp(-0.1)); // one line counts as 10
    EXPECT_FALSE(wheel({40, 0}, {120, 0}, Qt::ControlModifier));
    EXPECT_EQ(zooms.size(), 2u); // no vertical delta: nothing

    EXPECT_TRUE(wheel({40, 0}, {120, 0})); // zoom 1: nothing to pan
    configure(2, 0.5);                     // left edge 0.25
    EXPECT_FALSE(wheel({100, 0}, {120, 0}));
    EXPECT_DOUBLE_EQ(pans.back(), 0.4); // left edge 0.25 − 100 ÷ 1000 ÷ 2
    EXPECT_FALSE(wheel({}, {-120, 0}));
    EXPECT_DOUBLE_EQ(pans.back(), (0.25 + 12.0 / 1000 / 2) / 0.5); // one line counts as 12
    EXPECT_TRUE(wheel({10, 20}, {}));                              // mainly vertical
    EXPECT_EQ(pans.size(), 2u);
}

TEST_F(WaveformMouseViewTest, PinchFactorsAreLimitedPerEvent) {
    pinch(0.25);
    pinch(3);
    pinch(-0.9);
    EXPECT_EQ(zooms, (std::vector<double>{1.25, 2, 0.5}));
}

TEST_F(WaveformMouseViewTest, AnotherButtonDuringAGestureIsIgnoredAndALostReleaseIsForgotten) {
    press({500, 60});
    const QPointF at(300, 60);
    QMouseEvent right(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::RightButton,
                      Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &right);
    EXPECT_EQ(view.target(), Target::marquee);
    press({300, 60}); // the release of the first press never came
    mouse(QEvent::MouseButtonRelease, {300, 60});
    EXPECT_EQ(commits, std::vector<double>{0.3});
}

TEST_F(WaveformMouseViewTest, WithoutASongNothingHappens) {
    configure(1, 0, 0, 0, 0);
    drag({500, 60}, {700, 60});
    drag({500, 60}, {500, 60});
    drag({500, 160}, {600, 160});
    wheel({0, 30}, {}, Qt::ControlModifier);
    pinch(0.5);
    EXPECT_TRUE(previews.empty() && commits.empty() && marquees.empty() && zooms.empty() && pans.empty());
}

TEST_F(WaveformMouseViewTest, CursorShowsWhereADragSelectsAndWhereItPans) {
    EXPECT_EQ(view.cursorShapeAt({10, 10}), Qt::CrossCursor);
    EXPECT_EQ(view.cursorShapeAt({10, 140}), Qt::CrossCursor);
    EXPECT_EQ(view.cursorShapeAt({10, 160}), Qt::ArrowCursor);
    configure(2, 0);
    EXPECT_EQ(view.cursorShapeAt({10, 74}), Qt::CrossCursor);
    EXPECT_EQ(view.cursorShapeAt({10, 75}), Qt::OpenHandCursor);
    EXPECT_EQ(view.cursorShapeAt({10, 160}), Qt::ArrowCursor);
}

} // namespace
