/*
 * Drives the complete waveform editor in a real window and checks what each input does to the
 * shared state behind it. Input arrives as widget clicks, synthetic mouse and gesture events sent
 * to the panel's mouse view, or AppCommand broadcasts; results are read back from the TempoModel
 * (playhead, loop, volume) and the WaveformViewport (zoom, scroll). Zoom and scroll belong
 * together: the visible window is 1 ÷ zoom of the song, and scroll runs from 0 at its start to 1
 * at its end. The last tests count paint events, so they need running time and not just state.
 */
#include "ui/waveform/SongWaveform.h"

#include "engine/TempoModel.h"
#include "support/Fixtures.h"
#include "support/PaintCounter.h"
#include "support/TestEnvironment.h"
#include "ui/waveform/WaveformGeometry.h"
#include "ui/waveform/WaveformMouseView.h"
#include "ui/waveform/WaveformPanel.h"
#include "ui/waveform/WaveformToolbar.h"
#include "ui/waveform/WaveformTransport.h"
#include "ui/waveform/WaveformViewport.h"
#include "ui/waveform/WaveformVolumeRow.h"
#include "ui/widgets/AppCommand.h"
#include "ui/widgets/TimeReadout.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr double kDuration = 200;
constexpr int kWidth = 1000;

// The editor 1000 points wide over a 200-second song: one point of the panel is 0.2 s at zoom 1.
class SongWaveformTest : public testing::Test {
protected:
    // The model is filled before the editor is built, so the editor starts with a song, a waveform
    // and a known tempo; without the tempo the play button would be disabled.
    void SetUp() override {
        model.setDuration(kDuration);
        model.setLoopEnd(kDuration);
        model.setWaveform(QVector<float>(8192, 0.5f));
        model.setDetectedBPM(120);
        // The editor's play callback only counts, so pressing play in these tests starts no sound.
        editor = std::make_unique<SongWaveform>(
            model, [this] { ++editorPlays; }, viewport);
        editor->resize(kWidth, 320);
        editor->show();
        // Layout and painting are settled only once the window is exposed. The width check guards
        // every x position below: with another width, x 200 would no longer mean 40 s.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        ASSERT_EQ(editor->panel()->width(), kWidth);
    }

    // Finds a child by object name. A function that returns a value can't use ASSERT_NE, so a
    // missing widget is reported with its name and null is still returned.
    template <typename T> T* find(const char* name) const {
        T* widget = editor->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Positions are in the mouse view's own coordinates. Qt reports the changed button and the
    // held ones separately: a move changes none but holds the left one, and a release changes the
    // left one and holds none. sendEvent delivers at once, so the outcome can be checked on the
    // next line.
    void mouse(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        WaveformMouseView* view = editor->panel()->mouseView();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(view, &event);
    }
    void drag(QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

    // Paints over a second of waiting, once what was pending has been painted.
    int paintsOverASecond(QWidget* root) {
        QTest::qWait(100);
        PaintCounter counter(root);
        QTest::qWait(1000);
        return counter.paints;
    }

    // The editor is declared last so that it is destroyed first: it is built on the model and the
    // viewport, and its callback writes to editorPlays.
    TempoModel model;
    WaveformViewport viewport;
    int editorPlays = 0;
    std::unique_ptr<SongWaveform> editor;
};

TEST_F(SongWaveformTest, ZoomInStepsDoubleUpTo1024ThenTheButtonIsDisabled) {
    auto* zoomIn = find<QPushButton>("zoomIn");
    auto* zoomOut = find<QPushButton>("zoomOut");
    auto* fit = find<QPushButton>("fit");
    EXPECT_FALSE(zoomOut->isEnabled());
    EXPECT_FALSE(fit->isEnabled());
    // Ten clicks, as 1024 is 2 to the power of 10. The powers of two are exact in a double, so
    // plain equality holds.
    for (double expected = 2; expected <= 1024; expected *= 2) {
        ASSERT_TRUE(zoomIn->isEnabled()) << "at zoom " << viewport.zoom();
        zoomIn->click();
        EXPECT_EQ(viewport.zoom(), expected);
    }
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_EQ(find<QLabel>("zoomText")->text(), QStringLiteral("1024×"));
    // The slider has 100 steps per doubling, so ten doublings put it at 1000.
    EXPECT_EQ(find<QSlider>("zoomSlider")->value(), 1000);

    zoomOut->click();
    EXPECT_EQ(viewport.zoom(), 512);
    fit->click();
    EXPECT_EQ(viewport.zoom(), 1);
    EXPECT_EQ(viewport.scroll(), 0);
    EXPECT_FALSE(fit->isEnabled());
}

TEST_F(SongWaveformTest, ZoomSliderMovesInDoublingsAndItsEndIsExactly1024) {
    EXPECT_EQ(WaveformToolbar::zoomAtSliderPosition(0), 1);
    EXPECT_EQ(WaveformToolbar::zoomAtSliderPosition(100), 2);
    EXPECT_EQ(WaveformToolbar::zoomAtSliderPosition(1000), 1024);
    EXPECT_EQ(WaveformToolbar::sliderPosition(1), 0);
    // log2(3) is about 1.58496, times 100 gives 158.496, which rounds to 158.
    EXPECT_EQ(WaveformToolbar::sliderPosition(3), 158);
    EXPECT_EQ(WaveformToolbar::sliderPosition(1024), 1000);

    auto* slider = find<QSlider>("zoomSlider");
    // Position 500 is five doublings: zoom 32. The visible label drops the decimal that the
    // accessible value keeps.
    slider->setValue(500);
    EXPECT_EQ(viewport.zoom(), 32);
    EXPECT_EQ(find<QLabel>("zoomText")->text(), QStringLiteral("32×"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(slider)->text(QAccessible::Value),
              QStringLiteral("32.0×"));
    slider->setValue(slider->maximum());
    EXPECT_EQ(viewport.zoom(), 1024);
}

TEST_F(SongWaveformTest, ChangeZoomCentresTheShownTimeAsFarAsTheSongEndsAllow) {
    struct Case {
        double playhead, zoom, scroll;
    };
    // At zoom 4 the window is a quarter of the song, so its left edge is playhead ÷ 200 − 0.125,
    // and scroll is that edge ÷ 0.75. For 150 s: 0.625 ÷ 0.75 = 0.833. For 10 s the edge would be
    // −0.075, held at 0; for 195 s it would be 0.85, beyond the last possible 0.75, so scroll is
    // 1. Zooms 5000 and 0.2 are limited to 1024 and 1.
    const Case cases[] = {
        {100, 4, 0.5}, {150, 4, (0.75 - 0.125) / 0.75}, {10, 4, 0}, {195, 4, 1}, {100, 5000, 0.5},
        {100, 0.2, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from zoom 1 because asking for the current zoom does nothing: the
        // second case at zoom 4 would otherwise keep the first one's scroll.
        viewport.set(1, 0);
        model.setPlayhead(c.playhead);
        editor->changeZoom(c.zoom, false);
        EXPECT_EQ(viewport.zoom(), std::clamp(c.zoom, 1.0, 1024.0)) << "playhead " << c.playhead;
        EXPECT_NEAR(viewport.scroll(), c.scroll, 1e-12) << "playhead " << c.playhead << ", zoom " << c.zoom;
    }
    // The same zoom again changes nothing, not even the scroll.
    viewport.set(4, 0.3);
    // The playhead is still at 100 s, so centring again would move the scroll to 0.5; the 0.3
    // shows that it didn't.
    editor->changeZoom(4, false);
    EXPECT_EQ(viewport.scroll(), 0.3);
}

TEST_F(SongWaveformTest, OnlyDiscreteZoomStepsPlaceTheZoomLocators) {
    model.setPlayhead(100);
    find<QSlider>("zoomSlider")->setValue(100); // zoom 2
    EXPECT_EQ(viewport.zoom(), 2);
    // A pinch on the waveform.
    const QPointF at(500, 60);
    WaveformMouseView* view = editor->panel()->mouseView();
    // A magnification of 0.5 is a factor of 1.5, taking zoom 2 to 3. Like the slider, it leaves
    // the loop markers at the song's ends.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              view->mapToGlobal(at), 0.5, QPointF());
    QCoreApplication::sendEvent(view, &pinch);
    EXPECT_EQ(viewport.zoom(), 3);
    EXPECT_EQ(model.loopStart(), 0);
    EXPECT_EQ(model.loopEnd(), kDuration);

    viewport.set(2, 0.5);
    // Zoom 4 around 100 s shows 75…125 s. The markers land a quarter of that window in from each
    // side: 75 + 12.5 and 125 − 12.5.
    find<QPushButton>("zoomIn")->click();
    EXPECT_EQ(viewport.zoom(), 4);
    EXPECT_EQ(model.loopStart(), 87.5);
    EXPECT_EQ(model.loopEnd(), 112.5);
    // Fitting counts as a discrete step too and puts the markers back at the song's ends.
    AppCommand(AppCommand::zoomFit).send();
    EXPECT_EQ(model.loopStart(), 0);
    EXPECT_EQ(model.loopEnd(), kDuration);
}

TEST_F(SongWaveformTest, ZoomCommandsDoubleHalveAndFit) {
    model.setPlayhead(100);
    AppCommand(AppCommand::zoomIn).send();
    AppCommand(AppCommand::zoomIn).send();
    EXPECT_EQ(viewport.zoom(), 4);
    AppCommand(AppCommand::zoomOut).send();
    EXPECT_EQ(viewport.zoom(), 2);
    AppCommand(AppCommand::toggleLoop).send(); // carried out by the main window, not here
    EXPECT_EQ(viewport.zoom(), 2);
    AppCommand(AppCommand::zoomFit).send();
    EXPECT_EQ(viewport.zoom(), 1);
    EXPECT_EQ(viewport.scroll(), 0);
}

TEST_F(SongWaveformTest, ShowTimeCentresATimeWithoutChangingTheZoom) {
    editor->showTime(150);
    // At zoom 1 the whole song is visible, so there is nothing to scroll.
    EXPECT_EQ(viewport.scroll(), 0);
    viewport.set(4, 0);
    editor->showTime(150);
    EXPECT_NEAR(viewport.scroll(), (0.75 - 0.125) / 0.75, 1e-12);
    // A time past the song's end scrolls to the last window.
    editor->showTime(500);
    EXPECT_EQ(viewport.scroll(), 1);
    EXPECT_EQ(viewport.zoom(), 4);
}

TEST_F(SongWaveformTest, ReturnToStartWithTheLoopOnScrollsTheLoopStartIntoView) {
    model.setPassage(120, 130);
    viewport.set(8, 0); // showing 0…25 s
    AppCommand(AppCommand::returnToStart).send();
    EXPECT_EQ(model.playhead(), 120);
    // At zoom 8 the window is 25 s wide. Centring 120 s puts its left edge at 0.6 − 0.0625 =
    // 0.5375, so 120 s sits at (0.6 − 0.5375) × 8 × 1000 = 500.
    const double x = WaveformGeometry::songX(120, kDuration, viewport.leftEdge(), viewport.zoom(), kWidth);
    EXPECT_NEAR(x, kWidth / 2.0, 1e-6);

    // With the loop off the same action goes to the song's start, and the view follows.
    model.clearLoop();
    find<QAbstractButton>("returnToStart")->click();
    EXPECT_EQ(model.playhead(), 0);
    EXPECT_EQ(viewport.scroll(), 0);
}

TEST_F(SongWaveformTest, MouseDecisionsBecomeModelOperations) {
    // One drag has to reach all the parties: 200 and 400 points become 40 s and 80 s in the model,
    // the loop turns on, and the toolbar shows its switch, clear button and passage text.
    drag({200, 60}, {400, 60});
    ASSERT_TRUE(model.selectedPassage().has_value());
    EXPECT_EQ(*model.selectedPassage(), std::pair(40.0, 80.0));
    EXPECT_TRUE(model.loopEnabled());
    EXPECT_TRUE(find<QPushButton>("loopSwitch")->isChecked());
    EXPECT_TRUE(find<QPushButton>("clearLoop")->isVisibleTo(editor.get()));
    EXPECT_EQ(find<QLabel>("passage")->text(), QStringLiteral("0:40.00 – 1:20.00"));

    drag({200, 10}, {300, 10}); // the start marker's handle
    EXPECT_DOUBLE_EQ(model.loopStart(), 60);

    // The scrub handle sits at the playhead (40 s, x 200); the shown time follows it while dragged.
    mouse(QEvent::MouseButtonPress, {205, 160});
    mouse(QEvent::MouseMove, {305, 160});
    ASSERT_TRUE(editor->seekPreview().has_value());
    EXPECT_DOUBLE_EQ(editor->shownTime(), 60);
    EXPECT_DOUBLE_EQ(editor->panel()->shownTime(), 60);
    mouse(QEvent::MouseButtonRelease, {305, 160});
    // Releasing drops the preview and hands its time to the model's playhead.
    EXPECT_FALSE(editor->seekPreview().has_value());
    EXPECT_DOUBLE_EQ(model.playhead(), 60);

    find<QPushButton>("clearLoop")->click();
    EXPECT_FALSE(model.loopEnabled());
    EXPECT_FALSE(find<QPushButton>("clearLoop")->isVisibleTo(editor.get()));
    EXPECT_FALSE(find<QLabel>("passage")->isVisibleTo(editor.get()));
}

TEST_F(SongWaveformTest, ZoomAnchorFollowsTheScrubPreview) {
    model.setPlayhead(100);
    mouse(QEvent::MouseButtonPress, {500, 160});
    mouse(QEvent::MouseMove, {900, 160}); // preview at 180 s
    // Centring on the preview asks for a left edge of 0.9 − 0.25 = 0.65, which is cut to 0.5.
    // Centring on the playhead at 100 s would give 0.25 instead.
    editor->changeZoom(2, false);
    EXPECT_NEAR(viewport.leftEdge(), 0.5, 1e-12); // as far right as the song's end allows
    mouse(QEvent::MouseButtonRelease, {900, 160});
}

TEST_F(SongWaveformTest, PanelIsOneAccessibleElementStepping5Seconds) {
    model.setPlayhead(65.25);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(editor->panel());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Song playhead"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("1:05.25"));
    // The labels and the mouse view inside the panel are not exposed as elements of their own.
    EXPECT_EQ(element->childCount(), 0);
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(model.playhead(), 70.25);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(model.playhead(), 60.25);

    // Without a song there is nothing to step through, so the actions are no longer offered. The
    // list is asked for again each time and follows the model.
    model.setDuration(0);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
}

TEST_F(SongWaveformTest, AClickGivesThePanelTheKeyboardAndTheArrowsMoveThePlayhead5Seconds) {
    editor->activateWindow();
    // Keyboard focus needs an active window, so hasFocus() would fail before this wait is over.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QTest::mouseClick(editor->panel()->mouseView(), Qt::LeftButton, {}, QPoint(500, 60));
    EXPECT_TRUE(editor->panel()->hasFocus());
    EXPECT_DOUBLE_EQ(model.playhead(), 100);
    QTest::keyClick(editor->panel(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(model.playhead(), 105);
    QTest::keyClick(editor->panel(), Qt::Key_Left);
    QTest::keyClick(editor->panel(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(model.playhead(), 95);
}

TEST_F(SongWaveformTest, WithoutASongTheToolbarIsDisabledAndTheWellReadsTheSoundWhileBusy) {
    model.setDuration(0);
    EXPECT_FALSE(editor->toolbar()->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>("returnToStart")->isEnabled());
    // Searches by text on every call, so it sees the current state. isVisibleTo asks whether the
    // label is shown within the editor, whatever the window's own visibility.
    const auto reading = [this] {
        for (QLabel* label : editor->panel()->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Reading the sound…"))
                return label->isVisibleTo(editor.get());
        return false;
    };
    EXPECT_FALSE(reading());
    model.setBusy(true);
    EXPECT_TRUE(reading());
    EXPECT_FALSE(find<QPushButton>("export")->isEnabled());
    EXPECT_FALSE(find<QWidget>("playPause")->isEnabled());
    // The model is still busy here: having a song is enough to hide the message and enable the
    // toolbar.
    model.setDuration(kDuration);
    EXPECT_FALSE(reading());
    EXPECT_TRUE(editor->toolbar()->isEnabled());
}

TEST_F(SongWaveformTest, PlayButtonStartsTheEditorsPlaybackOnlyOnceATempoIsKnown) {
    auto* play = find<QAbstractButton>("playPause");
    play->click();
    EXPECT_EQ(editorPlays, 1);
    // A tempo of 0 stands for an unknown one.
    model.setDetectedBPM(0);
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(play->accessibleName(), QStringLiteral("Play"));
}

TEST_F(SongWaveformTest, VolumeRowFollowsAndSetsTheSongVolume) {
    // 12.5 rounds up to 13.
    EXPECT_EQ(WaveformVolumeRow::percentText(0.125), QStringLiteral("13%"));
    EXPECT_EQ(WaveformVolumeRow::percentText(0.8), QStringLiteral("80%"));
    EXPECT_EQ(WaveformVolumeRow::percentText(0), QStringLiteral("0%"));

    auto* slider = find<QSlider>("volume");
    // The fixture sets no volume, so 80 is the model's initial one.
    EXPECT_EQ(slider->value(), 80);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(slider)->text(QAccessible::Value), QStringLiteral("80%"));
    slider->setValue(55);
    EXPECT_DOUBLE_EQ(model.volume(), 0.55);
    EXPECT_EQ(find<QLabel>("volumeText")->text(), QStringLiteral("55%"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(find<QLabel>("volumeText"))->state().invisible)
        << "the slider announces the percentage already";

    auto* mute = find<QPushButton>("mute");
    mute->click();
    EXPECT_TRUE(model.isMuted());
    // The accessible name tells what the next click will do, so it changes with the state.
    EXPECT_EQ(mute->accessibleName(), QStringLiteral("Unmute song"));
}

TEST_F(SongWaveformTest, NothingRepaintsPerFrameWhileStopped) {
    EXPECT_EQ(paintsOverASecond(editor.get()), 0);
    // The counter does see repaints: a model change repaints the panel.
    PaintCounter counter(editor->panel());
    model.setLoopStart(20);
    // Repaint requests are queued and carried out by the event loop, which this wait runs.
    QTest::qWait(50);
    EXPECT_GT(counter.paints, 0);
}

TEST_F(SongWaveformTest, WhilePlayingThePanelRepaintsEveryFrameAndTheReadoutAtMost30TimesASecond) {
    const QString wav = TestEnvironment::home() + QStringLiteral("/ten seconds.wav");
    // 441000 frames at 44100 a second make the ten seconds given to the model below. The loop end
    // must come down from 200 s as well, to lie within this shorter song.
    Fixtures::writeWav(wav, {44100, 2}, 441000, Fixtures::sine(440, 44100));
    model.setSourceURL(wav);
    model.setDuration(10);
    model.setLoopEnd(10);
    model.play();
    ASSERT_TRUE(model.playing()) << model.status();

    PaintCounter panel(editor->panel());
    PaintCounter readout(editor->transport()->readout());
    QTest::qWait(1000);
    // The lower bounds are loose so that a slow machine still passes, and 32 leaves room for a
    // wait that runs slightly over a second at 30 updates.
    EXPECT_GE(panel.paints, 20);
    EXPECT_LE(readout.paints, 32);
    EXPECT_GE(readout.paints, 5);

    // Stopping must end the per-frame repaints as well.
    model.stop();
    EXPECT_EQ(paintsOverASecond(editor.get()), 0);
}

} // namespace
