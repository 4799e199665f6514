/*
 * Drives a shown video panel together with a real synchroniser and checks that the two stay in
 * step. Button presses and mouse events enter through the panel or its picture surface, the
 * resulting zoom is read from the synchroniser, and the surface must then report the same zoom.
 * Clicks on the picture come back through the callback given to the panel, which counts them.
 * Tests that need a picture first load a short generated video and wait for it, since without one
 * the panel shows only its progress or audio-only state.
 */
#include "ui/video/VideoPanel.h"
#include "media/VideoSync.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/video/PlayerLayerView.h"
#include "ui/widgets/ActivitySpinner.h"
#include "ui/widgets/AppCommand.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace {

// Milliseconds. Waits return as soon as their condition holds, so a long limit costs time only
// when a test fails.
constexpr int kLongWait = 30000;

// The tests find the buttons by these tooltips, so the texts have to match the panel's own
// exactly.
const QString kZoomOutHelp = QStringLiteral("Zoom out a step");
const QString kZoomInHelp = QStringLiteral("Zoom in a step on the middle of what you see");
const QString kWholePictureHelp = QStringLiteral("Zoom back out to the whole picture");

QString smallVideo() {
    const QString path = TestEnvironment::home() + QStringLiteral("/panel.mp4");
    // The file is encoded once and then reused by later tests that share the same home folder.
    if (!QFile::exists(path))
        Fixtures::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=1", "-c:v", "libx264", "-pix_fmt",
                          "yuv420p", path});
    return path;
}

void expectZoom(const std::optional<QRectF>& actual, const QRectF& expected) {
    // Ends the helper when there is no zoom, so the lines below never read an empty optional.
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->x(), expected.x(), 1e-4);
    EXPECT_NEAR(actual->y(), expected.y(), 1e-4);
    EXPECT_NEAR(actual->width(), expected.width(), 1e-4);
    EXPECT_NEAR(actual->height(), expected.height(), 1e-4);
}

class VideoPanelTest : public testing::Test {
protected:
    void SetUp() override {
        panel.resize(480, 300);
        // A child counts as visible only when its window is shown, so the visibility checks depend
        // on this.
        panel.show();
    }

    void loadVideo() {
        // The picture is not expected to be there when the call returns, hence the wait that
        // follows.
        video.load(smallVideo(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return video.hasVideo(); }, kLongWait));
    }

    QPushButton* button(const QString& help) {
        // The search includes hidden buttons, which lets a test ask whether one is visible. A
        // tooltip that matches none is recorded as a failure.
        for (QPushButton* candidate : panel.findChildren<QPushButton*>())
            if (candidate->toolTip() == help)
                return candidate;
        ADD_FAILURE() << "no button " << help;
        return nullptr;
    }

    bool shows(const QString& help) { return button(help)->isVisible(); }
    bool enabled(const QString& help) { return button(help)->isEnabled(); }
    void press(const QString& help) { QTest::mouseClick(button(help), Qt::LeftButton); }

    // Positions are in the surface's own coordinates, not the panel's.
    void mouse(QEvent::Type type, QPointF position) {
        PlayerLayerView* surface = panel.surface();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // Qt reports the buttons held after the event: none on a release, the left one during a
        // press or a move. The button that changed is a separate value, and a move has none.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, surface->mapToGlobal(position), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &event);
    }

    // The order matters: the panel is built with the synchroniser and a callback that counts into
    // clicks, so both are declared before it and outlive it.
    VideoSync video{nullptr};
    int clicks = 0;
    VideoPanel panel{video, [this] { ++clicks; }};
};

} // namespace

TEST_F(VideoPanelTest, WithoutAPictureShowsProgressWhileBusyAndAudioOnlyOtherwise) {
    // The label is found by its text, hidden or not, and a panel without such a label counts as
    // not showing it.
    const auto audioOnly = [&] {
        for (QLabel* label : panel.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Audio only"))
                return label->isVisible();
        return false;
    };
    const auto spinning = [&] { return panel.findChild<ActivitySpinner*>()->isVisible(); };

    EXPECT_TRUE(audioOnly());
    EXPECT_FALSE(spinning());
    EXPECT_FALSE(panel.surface()->isVisible());
    EXPECT_FALSE(shows(kZoomInHelp));

    // Being busy replaces the audio-only label with the spinner. The panel stays busy through the
    // load below, so it is the picture alone that then hides the spinner.
    panel.setBusy(true);
    EXPECT_FALSE(audioOnly());
    EXPECT_TRUE(spinning());

    loadVideo();
    EXPECT_FALSE(audioOnly());
    EXPECT_FALSE(spinning());
    EXPECT_TRUE(panel.surface()->isVisible());
    // The synchroniser's picture shows: most of the middle row is no longer black.
    const auto colouredInMiddleRow = [&] {
        const QImage shown = panel.grab().toImage();
        int coloured = 0;
        for (int x = 0; x < shown.width(); ++x)
            coloured += shown.pixelColor(x, shown.height() / 2).value() > 40 ? 1 : 0;
        return coloured;
    };
    // The panel is grabbed again until a frame has been painted; on a panel 480 wide, more than
    // 240 pixels of the row must be bright enough.
    EXPECT_TRUE(QTest::qWaitFor([&] { return colouredInMiddleRow() > panel.width() / 2; }, kLongWait));
}

TEST_F(VideoPanelTest, ZoomButtonsStepInAndOut) {
    loadVideo();
    EXPECT_TRUE(shows(kZoomOutHelp));
    EXPECT_TRUE(shows(kZoomInHelp));
    EXPECT_FALSE(enabled(kZoomOutHelp));
    EXPECT_FALSE(shows(kWholePictureHelp));

    // Eight steps in reach the smallest zoom; then zooming in is over.
    for (int step = 1; step <= 8; ++step) {
        ASSERT_TRUE(enabled(kZoomInHelp)) << "step " << step;
        press(kZoomInHelp);
    }
    // The results fit steps of 1.5: seven of them leave 1 / 1.5^7, about 0.059 of the picture, and
    // the eighth would give 0.039 but stops at 0.05. Centred on 0.5, that begins at 0.475.
    expectZoom(video.zoom(), QRectF(0.475, 0.475, 0.05, 0.05));
    EXPECT_FALSE(enabled(kZoomInHelp));
    EXPECT_TRUE(enabled(kZoomOutHelp));
    EXPECT_TRUE(shows(kWholePictureHelp));
    EXPECT_EQ(panel.surface()->zoom(), video.zoom());

    press(kWholePictureHelp);
    EXPECT_FALSE(video.zoom().has_value());
    EXPECT_FALSE(panel.surface()->zoom().has_value());
    EXPECT_FALSE(enabled(kZoomOutHelp));
    EXPECT_FALSE(shows(kWholePictureHelp));

    // One step out makes 0.8 × 1.5 = 1.2 in both directions, more than the picture, so the zoom is
    // dropped altogether.
    video.setZoom(QRectF(0.1, 0.1, 0.8, 0.8));
    press(kZoomOutHelp);
    EXPECT_FALSE(video.zoom().has_value());
    EXPECT_FALSE(enabled(kZoomOutHelp));

    video.setZoom(QRectF(0.2, 0.5, 0.8, 0.5));
    press(kZoomOutHelp);
    // The width grows to 1.2, wider than the picture, and is centred: 0.5 - 0.6 = -0.1. The height
    // grows to 0.75; about its old middle it would start at 0.375 and end beyond the top, so it is
    // moved down to 1 - 0.75 = 0.25.
    expectZoom(video.zoom(), QRectF(-0.1, 0.25, 1.2, 0.75));
}

TEST_F(VideoPanelTest, ThePictureClicksAndZoomsThroughTheSynchroniser) {
    loadVideo();
    mouse(QEvent::MouseButtonPress, {100, 100});
    // The pointer moves one point each way between press and release, little enough to count as a
    // click.
    mouse(QEvent::MouseButtonRelease, {101, 101});
    EXPECT_EQ(clicks, 1);

    // A box over the middle of the picture: the synchroniser's zoom changes, and the view follows.
    const QRectF picture = panel.surface()->pictureFrame();
    // The box reaches 40 points to either side of the picture's middle and 30 above and below 150,
    // half the panel's height, so the new zoom must be centred on 0.5 in both directions.
    mouse(QEvent::MouseButtonPress, {picture.center().x() - 40, 150 - 30});
    mouse(QEvent::MouseMove, {picture.center().x() + 40, 150 + 30});
    mouse(QEvent::MouseButtonRelease, {picture.center().x() + 40, 150 + 30});
    ASSERT_TRUE(video.zoom().has_value());
    EXPECT_NEAR(video.zoom()->center().x(), 0.5, 1e-9);
    EXPECT_NEAR(video.zoom()->center().y(), 0.5, 1e-9);
    EXPECT_EQ(panel.surface()->zoom(), video.zoom());
    // Drawing the box must not count as another click.
    EXPECT_EQ(clicks, 1);

    // Loading another song forgets the zoom.
    loadVideo();
    EXPECT_FALSE(panel.surface()->zoom().has_value());
}

TEST_F(VideoPanelTest, ZoomButtonsAreNamedAndReachedWithTabAndAClickOnThePictureTakesTheKeyboard) {
    auto* field = new QLineEdit(&panel);
    field->setGeometry(10, 260, 60, 24);
    field->show();
    // Keyboard focus is given only in an active window, and the Tab presses below go to whichever
    // widget has it.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    loadVideo();
    // While zoomed, all three buttons are visible and enabled; Tab would pass over a hidden or
    // disabled one.
    video.setZoom(QRectF(0.2, 0.2, 0.5, 0.5));

    for (const QString& help : {kZoomOutHelp, kZoomInHelp, kWholePictureHelp})
        EXPECT_FALSE(button(help)->accessibleName().isEmpty()) << help;
    field->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached;
    // Four presses leave room for one stop besides the three buttons, and the order in which they
    // are reached is not checked.
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    for (const QString& help : {kZoomOutHelp, kZoomInHelp, kWholePictureHelp})
        EXPECT_TRUE(reached.contains(button(help))) << help;

    field->setFocus();
    QTest::mouseClick(panel.surface(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_FALSE(field->hasFocus()) << "so that the space bar plays and pauses again";
}

TEST_F(VideoPanelTest, ThePicturesMenuSavesThePicture) {
    loadVideo();
    QStringList posted;
    const auto connection = QObject::connect(&AppCommand::notification(), &AppCommandNotification::posted,
                                             [&](const QString& object) { posted.append(object); });
    PlayerLayerView* surface = panel.surface();
    // Sending the signal directly opens the menu without depending on how the platform turns a
    // right click into a menu request.
    Q_EMIT surface->customContextMenuRequested(QPoint(20, 20));
    QMenu* menu = panel.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* save = menu->actions().first();
    EXPECT_EQ(save->text(), QStringLiteral("Save Picture…"));
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    save->trigger();
    // Choosing the item posts the command's name, once; the test listens for that and expects no
    // file.
    EXPECT_EQ(posted, QStringList{QStringLiteral("savePicture")});
    // The listener writes to a local list and has no context object to end it, so it is removed
    // before the list goes away.
    QObject::disconnect(connection);
    menu->close();
}
