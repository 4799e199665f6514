#include "ui/video/PlayerLayerView.h"
#include "platform/VideoPlayer.h"
#include "platform/VideoTrack.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/video/PictureLayout.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kAspect = 16.0 / 9.0;
constexpr int kLongWait = 30000;

void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-3) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "y";
    EXPECT_NEAR(actual.width(), expected.width(), tolerance) << "width";
    EXPECT_NEAR(actual.height(), expected.height(), tolerance) << "height";
}

void expectZoom(const std::optional<QRectF>& actual, const QRectF& expected, double tolerance = 1e-3) {
    ASSERT_TRUE(actual.has_value());
    expectRect(*actual, expected, tolerance);
}

// A view shown at a size, reporting what it decides. Points given to the gesture helpers are
// widget positions (y down), as the mouse reports them.
class PlayerLayerViewTest : public testing::Test {
protected:
    void SetUp() override {
        view.setOnClick([this] { ++clicks; });
        view.setOnZoom([this](const std::optional<QRectF>& zoom) { zooms.push_back(zoom); });
    }

    void showAt(QSize size, const std::optional<QRectF>& zoom = std::nullopt) {
        view.resize(size);
        view.setPicture(kAspect, zoom);
        view.show();
    }

    void mouse(QEvent::Type type, QPointF position, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, view.mapToGlobal(position), button, buttons, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }

    // Press, move along the given points, release at the last one.
    void drag(const std::vector<QPointF>& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, path.front(), Qt::LeftButton, modifiers);
        for (const QPointF& point : path)
            mouse(QEvent::MouseMove, point, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, path.back(), Qt::NoButton, modifiers);
    }

    bool scroll(QPoint pixelDelta, QPoint angleDelta) {
        const QPointF position(200, 100);
        QWheelEvent event(position, view.mapToGlobal(position), pixelDelta, angleDelta, Qt::NoButton,
                          Qt::NoModifier, Qt::ScrollUpdate, false);
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }

    void pinch(QPointF position, double magnification) {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                  position, position, view.mapToGlobal(position), magnification, QPointF());
        QCoreApplication::sendEvent(&view, &event);
    }

    PlayerLayerView view;
    int clicks = 0;
    std::vector<std::optional<QRectF>> zooms;
};

} // namespace

TEST_F(PlayerLayerViewTest, LaysThePictureOutForTheZoom) {
    struct Case {
        std::optional<QRectF> zoom;
        QRectF frame;
        QRectF visible;
    };
    for (const Case& c : {
             // Fitted whole, with bars above and below.
             Case{std::nullopt, {0, 37.5, 400, 225}, {0, -0.1667, 1, 1.3333}},
             // The zoomed width fills the view, and more than the zoomed height shows.
             Case{QRectF(0.25, 0.25, 0.5, 0.5), {-200, -75, 800, 450}, {0.25, 0.1667, 0.5, 0.6667}},
             // Near the top right corner the picture still covers the view.
             Case{QRectF(0.85, 0.85, 0.2, 0.2), {-1600, -825, 2000, 1125}, {0.8, 0.7333, 0.2, 0.2667}},
             // Narrower than the view: centred across.
             Case{QRectF(-0.1, 0.25, 1.2, 0.5), {33.33, 56.25, 333.33, 187.5}, {-0.1, -0.3, 1.2, 1.6}},
         }) {
        showAt(QSize(400, 300), c.zoom);
        expectRect(view.pictureFrame(), c.frame, 0.01);
        expectRect(view.visibleRect(), c.visible);
    }
}

TEST_F(PlayerLayerViewTest, ABoxZoomsIntoThePictureWithoutChangingTheViewsOwnZoom) {
    showAt(QSize(400, 225));
    ASSERT_EQ(view.pictureFrame(), QRectF(0, 0, 400, 225));

    // 12 × 12 points: 0.03 of the width, widened about its middle to 0.05.
    drag({{100, 100}, {106, 106}, {112, 112}});
    ASSERT_EQ(zooms.size(), 1u);
    expectZoom(zooms[0], QRectF(0.24, 113.0 / 225, 0.05, 12.0 / 225), 1e-6);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(view.zoom().has_value());

    // Smaller than 12 points in one direction: nothing at all, not even a click.
    drag({{100, 100}, {111, 140}});
    drag({{50, 20}, {150, 31}});
    // A box over most of the picture shows the whole picture.
    drag({{-20, -20}, {420, 250}});
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_FALSE(zooms[1].has_value());
    EXPECT_EQ(clicks, 0);
}

TEST_F(PlayerLayerViewTest, ABoxOverTheBarsOnlyDoesNothing) {
    showAt(QSize(400, 300));
    drag({{20, 2}, {380, 30}});
    EXPECT_TRUE(zooms.empty());
    EXPECT_EQ(clicks, 0);
}

TEST_F(PlayerLayerViewTest, ABoxDrawnWhileZoomedZoomsFurtherInWholePictureTerms) {
    showAt(QSize(400, 300), QRectF(0.25, 0.25, 0.5, 0.5));
    // Shift draws a box while zoomed: the left half of the view, the whole height.
    drag({{0, 0}, {100, 150}, {200, 300}}, Qt::ShiftModifier);
    ASSERT_EQ(zooms.size(), 1u);
    expectZoom(zooms[0], QRectF(0.25, 0.1667, 0.25, 0.6667));
}

TEST_F(PlayerLayerViewTest, TheMarqueeShowsWhileDrawingABox) {
    showAt(QSize(400, 225));
    mouse(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {300, 150}, Qt::LeftButton);
    const QImage drawing = view.grab().toImage();
    mouse(QEvent::MouseButtonRelease, {300, 150}, Qt::NoButton);
    const QImage after = view.grab().toImage();

    // White at 12 % over black inside, black outside, a white dashed edge.
    EXPECT_NEAR(drawing.pixelColor(200, 100).red(), 31, 2);
    EXPECT_EQ(drawing.pixelColor(50, 100), QColor(Qt::black));
    int whiteOnEdge = 0;
    for (int x = 100; x < 300; ++x)
        whiteOnEdge += drawing.pixelColor(x, 150).red() > 120 ? 1 : 0;
    EXPECT_GT(whiteOnEdge, 100);
    EXPECT_LT(whiteOnEdge, 185);
    EXPECT_EQ(after.pixelColor(200, 100), QColor(Qt::black));
}

TEST_F(PlayerLayerViewTest, AClickPlaysOrPausesWhateverTheZoomAndModifiers) {
    struct Case {
        std::optional<QRectF> zoom;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c :
         {Case{std::nullopt, Qt::NoModifier}, Case{QRectF(0.25, 0.25, 0.5, 0.5), Qt::NoModifier},
          Case{QRectF(0.25, 0.25, 0.5, 0.5), Qt::ShiftModifier}}) {
        showAt(QSize(400, 300), c.zoom);
        clicks = 0;
        // 3.6 points of movement: still a click.
        drag({{100, 100}, {102, 101}, {103, 102}}, c.modifiers);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(zooms.empty());
        EXPECT_EQ(view.zoom(), c.zoom);
    }
    // Just over 4 points is a drag, not a click.
    drag({{100, 100}, {104, 102}});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PlayerLayerViewTest, DraggingWhileZoomedMovesThePictureWithThePointer) {
    showAt(QSize(400, 300), QRectF(0.25, 0.25, 0.5, 0.5));
    mouse(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton);
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);
    mouse(QEvent::MouseMove, {250, 150}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {300, 150}, Qt::LeftButton);
    // 100 points right on an 800-point picture: an eighth less to the left is hidden.
    expectZoom(view.zoom(), QRectF(0.125, 0.1667, 0.5, 0.6667));
    // Down 45 points on a 450-point picture shows a tenth more of the top.
    mouse(QEvent::MouseMove, {300, 195}, Qt::LeftButton);
    expectZoom(view.zoom(), QRectF(0.125, 0.2667, 0.5, 0.6667));
    // Far past the left edge: the picture's left edge stays at the view's.
    mouse(QEvent::MouseMove, {900, 195}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {900, 195}, Qt::NoButton);
    expectZoom(view.zoom(), QRectF(0, 0.2667, 0.5, 0.6667));

    EXPECT_EQ(zooms.back(), view.zoom());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
    expectRect(view.pictureFrame(), QRectF(0, -120, 800, 450));
}

TEST_F(PlayerLayerViewTest, PreciseScrollingMovesAZoomedPicture) {
    showAt(QSize(400, 300), QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_TRUE(scroll({40, 0}, {}));
    expectZoom(view.zoom(), QRectF(0.2, 0.1667, 0.5, 0.6667));
    EXPECT_TRUE(scroll({0, 45}, {}));
    expectZoom(view.zoom(), QRectF(0.2, 0.2667, 0.5, 0.6667));
    EXPECT_TRUE(scroll({-4000, 0}, {}));
    expectZoom(view.zoom(), QRectF(0.5, 0.2667, 0.5, 0.6667));
    EXPECT_EQ(zooms.size(), 3u);

    // A classic wheel goes to whatever lies around the view.
    EXPECT_FALSE(scroll({}, {0, 120}));
    EXPECT_EQ(zooms.size(), 3u);
}

TEST_F(PlayerLayerViewTest, ScrollingKeepsAWiderThanPictureViewCentred) {
    // In a wide view the zoomed picture is narrower than the view: 2.25 of it shows across.
    showAt(QSize(800, 100), QRectF(0.25, 0.25, 0.5, 0.5));
    scroll({50, 20}, {});
    ASSERT_EQ(zooms.size(), 1u);
    expectZoom(zooms[0], QRectF(-0.625, 0.35, 2.25, 0.5));
}

TEST_F(PlayerLayerViewTest, ScrollingTheWholePictureDoesNothing) {
    showAt(QSize(400, 300));
    EXPECT_FALSE(scroll({40, 30}, {}));
    EXPECT_FALSE(scroll({}, {0, -120}));
    EXPECT_TRUE(zooms.empty());
}

TEST_F(PlayerLayerViewTest, PinchingZoomsAboutThePointer) {
    showAt(QSize(400, 225));
    const QPointF pointer(100, 50);
    const QPointF bottomLeftPointer(100, 175);
    const QPointF underPointer = PictureLayout::pictureFraction(bottomLeftPointer, view.pictureFrame());

    // A magnification of 0.5 shows two thirds of the size, the point under the pointer kept.
    pinch(pointer, 0.5);
    expectZoom(view.zoom(), QRectF(1.0 / 12, 7.0 / 27, 2.0 / 3, 2.0 / 3));
    const QPointF after = PictureLayout::pictureFraction(bottomLeftPointer, view.pictureFrame());
    EXPECT_NEAR(after.x(), underPointer.x(), 1e-9);
    EXPECT_NEAR(after.y(), underPointer.y(), 1e-9);
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);

    // One event at most doubles the size: back to the whole picture.
    pinch(pointer, -0.9);
    EXPECT_FALSE(view.zoom().has_value());
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_FALSE(zooms[1].has_value());
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
}

namespace {

// 640 × 360, one colour in each quarter: red top left, green top right, blue bottom left,
// white bottom right.
QString quartersVideo() {
    const QString path = TestEnvironment::home() + QStringLiteral("/quarters.mp4");
    if (!QFile::exists(path))
        Fixtures::ffmpeg({"-f", "lavfi", "-i",
                          "color=red:s=640x360:r=25:d=1,"
                          "drawbox=x=320:y=0:w=320:h=180:c=lime:t=fill,"
                          "drawbox=x=0:y=180:w=320:h=180:c=blue:t=fill,"
                          "drawbox=x=320:y=180:w=320:h=180:c=white:t=fill",
                          "-c:v", "libx264", "-pix_fmt", "yuv444p", path});
    return path;
}

std::optional<VideoTrack> loadTrack(const QString& path) {
    QObject context;
    auto result = std::make_shared<std::optional<std::optional<VideoTrack>>>();
    VideoTrack::load(path, &context,
                     [result](std::optional<VideoTrack> track) { *result = std::move(track); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, kLongWait));
    return result->value_or(std::nullopt);
}

enum class Colour { Red, Green, Blue, White };

Colour colourAt(const QImage& image, int x, int y) {
    const QColor pixel = image.pixelColor(x, y);
    if (pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200)
        return Colour::White;
    if (pixel.red() > 200)
        return Colour::Red;
    return pixel.green() > pixel.blue() ? Colour::Green : Colour::Blue;
}

} // namespace

TEST_F(PlayerLayerViewTest, PaintsThePlayersFrameAtTheSizeShown) {
    const std::optional<VideoTrack> track = loadTrack(quartersVideo());
    ASSERT_TRUE(track.has_value());
    VideoPlayer player;
    player.setItem(*track);
    view.setPlayer(&player);
    showAt(QSize(320, 180));

    const auto frameWidth = [&] { return player.currentFrame().width; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameWidth() == 320; }, kLongWait)) << frameWidth();
    QImage shown = view.grab().toImage();
    EXPECT_EQ(colourAt(shown, 80, 45), Colour::Red);
    EXPECT_EQ(colourAt(shown, 240, 45), Colour::Green);
    EXPECT_EQ(colourAt(shown, 80, 135), Colour::Blue);
    EXPECT_EQ(colourAt(shown, 240, 135), Colour::White);

    // The top right quarter, in the zoom's bottom-left terms: the green quarter fills the view.
    view.setPicture(kAspect, QRectF(0.5, 0.5, 0.5, 0.5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameWidth() == 640; }, kLongWait)) << frameWidth();
    shown = view.grab().toImage();
    for (const QPoint point : {QPoint(5, 5), QPoint(160, 90), QPoint(314, 174)})
        EXPECT_EQ(colourAt(shown, point.x(), point.y()), Colour::Green) << point.x() << "," << point.y();

    // Smaller than the picture's own size: frames no larger than shown.
    view.setPicture(kAspect, std::nullopt);
    view.resize(160, 90);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameWidth() == 160; }, kLongWait)) << frameWidth();
    EXPECT_EQ(player.currentFrame().height, 90);
    EXPECT_EQ(colourAt(view.grab().toImage(), 120, 70), Colour::White);
}

TEST_F(PlayerLayerViewTest, AFrameAtTheSizeShownIsPaintedPixelForPixelInItsPlace) {
    const std::optional<VideoTrack> track = loadTrack(quartersVideo());
    ASSERT_TRUE(track.has_value());
    VideoPlayer player;
    player.setItem(*track);
    view.setPlayer(&player);
    // The picture is 401 × 225.6 points: the frame made for it, rounded to whole pixels, is a
    // fraction of a pixel larger than the rectangle it fits into.
    showAt(QSize(401, 300));

    ASSERT_TRUE(QTest::qWaitFor([&] { return player.currentFrame().width == 401; }, kLongWait));
    const VideoFrame frame = player.currentFrame();
    ASSERT_EQ(frame.height, 226);
    const QImage picture(frame.pixels.get(), frame.width, frame.height, frame.bytesPerLine,
                         QImage::Format_RGB32);
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Centred in the bars, the frame's own pixels, unblurred.
    std::optional<int> top;
    for (const int candidate : {36, 37, 38}) {
        if (shown.copy(0, candidate, frame.width, frame.height) == picture)
            top = candidate;
    }
    ASSERT_TRUE(top.has_value()) << "the frame is not painted pixel for pixel";
    for (const int y : {0, *top - 1, *top + frame.height, shown.height() - 1})
        EXPECT_EQ(shown.pixel(200, y), qRgb(0, 0, 0)) << "bar row " << y;
}
