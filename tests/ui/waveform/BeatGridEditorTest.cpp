// The beat grid in the editor: snapping dragged markers and passages (Shift places them freely),
// "Loop Bars…", the grid's bar length, and the beat lines painted only where beats stand apart.

#include "ui/waveform/SongWaveform.h"

#include "engine/TempoModel.h"
#include "ui/waveform/BeatGridDrawing.h"
#include "ui/waveform/WaveformMouseView.h"
#include "ui/waveform/WaveformPanel.h"
#include "ui/waveform/WaveformToolbar.h"
#include "ui/waveform/WaveformViewport.h"
#include "ui/widgets/AppCommand.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

constexpr double kDuration = 200;
constexpr int kWidth = 1000;
constexpr double kFirstBeat = 1;
constexpr double kBeat = 0.5;

// Beats every half second from 1 s (120 BPM), every twelfth one accented, which every offered bar
// length divides: bars of 4 beats (2 s) start at 1, 3, 5, … s.
BeatGrid steadyGrid() {
    BeatGrid grid;
    for (double time = kFirstBeat; time < kDuration; time += kBeat) {
        grid.accents.append(grid.beats.size() % 12 == 0 ? 1.0f : 0.1f);
        grid.beats.append(time);
    }
    grid.bpm = 60 / kBeat;
    return grid;
}

// The editor 1000 points wide over a 200-second song: one point is 0.2 s at zoom 1.
class BeatGridEditorTest : public testing::Test {
protected:
    void SetUp() override {
        model.setDuration(kDuration);
        model.setLoopEnd(kDuration);
        model.setWaveform(QVector<float>(8192, 0.3f));
        model.setDetectedBPM(120);
        model.setBeatGrid(steadyGrid());
        editor = std::make_unique<SongWaveform>(
            model, [] {}, viewport);
        editor->resize(kWidth, 320);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        ASSERT_EQ(editor->panel()->width(), kWidth);
    }

    void mouse(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        WaveformMouseView* view = editor->panel()->mouseView();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(view, &event);
    }
    // Shift pressed only once the drag is under way, as a musician fine-tunes a grabbed marker.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers whileMoving = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to, whileMoving);
        mouse(QEvent::MouseButtonRelease, to, whileMoving);
    }

    void expectPassage(double from, double to) {
        const auto passage = model.selectedPassage();
        ASSERT_TRUE(passage.has_value());
        EXPECT_NEAR(passage->first, from, 1e-9);
        EXPECT_NEAR(passage->second, to, 1e-9);
    }

    // A choice of the grid button's menu or of its submenus.
    QAction* gridChoice(const QString& text) {
        for (QAction* action : editor->toolbar()->gridButton()->menu()->findChildren<QAction*>())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // The panel as painted, and the brightness of one of its pixels.
    QImage paintedPanel() { return editor->panel()->grab().toImage(); }
    static int brightness(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

    TempoModel model;
    WaveformViewport viewport;
    std::unique_ptr<SongWaveform> editor;
};

TEST_F(BeatGridEditorTest, DraggedMarkersAndPassagesLandOnBeatsUnlessShiftIsHeld) {
    ASSERT_TRUE(editor->toolbar()->snapSwitch()->isChecked()) << "snapping is on once beats exist";

    // A passage from 40.2 s to 80.6 s (x 201 to 403).
    drag({201, 60}, {403, 60});
    EXPECT_EQ(model.selectedPassage(), std::pair(40.0, 80.5));
    drag({201, 60}, {403, 60}, Qt::ShiftModifier);
    expectPassage(40.2, 80.6);

    // The start marker's handle, grabbed at 40.2 s and moved by 20.2 s.
    drag({201, 10}, {302, 10});
    EXPECT_NEAR(model.loopStart(), 60.5, 1e-9);
    drag({302, 10}, {301, 10}, Qt::ShiftModifier);
    EXPECT_NEAR(model.loopStart(), 60.3, 1e-9);
    // The end marker too.
    drag({403, 10}, {451, 10});
    EXPECT_NEAR(model.loopEnd(), 90.0, 1e-9);

    // Switched off, nothing snaps.
    EXPECT_EQ(editor->toolbar()->gridButton()->text(), QStringLiteral("4/4 · Snap"));
    editor->toolbar()->snapSwitch()->trigger();
    EXPECT_FALSE(model.snapToBeats());
    EXPECT_EQ(editor->toolbar()->gridButton()->text(), QStringLiteral("4/4"));
    drag({201, 60}, {403, 60});
    expectPassage(40.2, 80.6);
}

TEST_F(BeatGridEditorTest, WithoutBeatsTheGridControlsHideAndNothingSnaps) {
    model.setBeatGrid({});
    EXPECT_FALSE(editor->toolbar()->gridButton()->isVisibleTo(editor.get()));
    drag({201, 60}, {403, 60});
    expectPassage(40.2, 80.6);
}

TEST_F(BeatGridEditorTest, LoopBarsStartsAtTheBarUnderThePlayhead) {
    // 10.3 s lies in bar 5, which runs from 9 s.
    model.seek(10.3 / kDuration);
    gridChoice(QStringLiteral("2 Bars"))->trigger();
    EXPECT_EQ(model.selectedPassage(), std::pair(9.0, 13.0));
    EXPECT_TRUE(model.loopEnabled());

    // The menu command, from a playhead before the first bar: the first bar counts.
    model.clearLoop();
    model.seek(0.5 / kDuration);
    AppCommand(AppCommand::loopFourBars).send();
    EXPECT_EQ(model.selectedPassage(), std::pair(1.0, 9.0));
    // Near the song's end the loop stops at the end.
    model.seek(198.0 / kDuration);
    AppCommand(AppCommand::loopEightBars).send();
    EXPECT_EQ(model.selectedPassage(), std::pair(197.0, kDuration));
}

TEST_F(BeatGridEditorTest, GridMenuChangesTheBarLengthAndTheBarNumbers) {
    QPushButton* grid = editor->toolbar()->gridButton();
    EXPECT_EQ(grid->text(), QStringLiteral("4/4 · Snap"));
    EXPECT_EQ(barNumberAt(model.downbeats(), 10.3), 5);

    gridChoice(QStringLiteral("3/4"))->trigger();
    EXPECT_EQ(model.beatsPerBar(), 3);
    EXPECT_EQ(grid->text(), QStringLiteral("3/4 · Snap"));
    ASSERT_GE(model.downbeats().size(), 10);
    // Bars of three beats (1.5 s) in the body of the song, whatever the first bar's phase.
    EXPECT_DOUBLE_EQ(model.downbeats()[8] - model.downbeats()[7], 1.5);
    EXPECT_NE(barNumberAt(model.downbeats(), 10.3), 5);

    gridChoice(QStringLiteral("12/8"))->trigger();
    EXPECT_EQ(model.beatsPerBar(), 12);
    EXPECT_DOUBLE_EQ(model.downbeats()[3] - model.downbeats()[2], 6.0);
    EXPECT_TRUE(gridChoice(QStringLiteral("12/8"))->isChecked());
    EXPECT_FALSE(gridChoice(QStringLiteral("4/4"))->isChecked());
}

TEST_F(BeatGridEditorTest, BeatLinesArePaintedOnlyWhereBeatsStandSixPointsApart) {
    // At zoom 1 beats are 2.5 points apart and bars 10: bar lines only. Row 30 lies under the
    // marker handles and above the peaks.
    const int y = 30;
    const QImage whole = paintedPanel();
    const int beatX = 7;   // 1.5 s, a beat inside bar 1
    const int barX = 15;   // 3 s, the start of bar 2
    const int emptyX = 16; // 3.2 s, between beats
    EXPECT_EQ(brightness(whole, beatX, y), brightness(whole, emptyX, y));
    EXPECT_GT(brightness(whole, barX, y), brightness(whole, emptyX, y));

    // At zoom 4 beats are 10 points apart: they show, fainter than bar lines.
    viewport.set(4, 0);
    const QImage zoomed = paintedPanel();
    const int zoomedBeatX = 30;  // 1.5 s
    const int zoomedBarX = 60;   // 3 s
    const int zoomedEmptyX = 35; // 1.75 s
    EXPECT_GT(brightness(zoomed, zoomedBeatX, y), brightness(zoomed, zoomedEmptyX, y));
    EXPECT_GT(brightness(zoomed, zoomedBarX, y), brightness(zoomed, zoomedBeatX, y));
}

TEST(BeatGridDensity, ThresholdsForLinesAndNumbers) {
    struct Case {
        double beatSpacing;
        int beatsPerBar;
        bool beats;
        bool bars;
        int numberEvery;
    };
    for (const Case& c : {
             Case{5.99, 4, false, true, 2}, // bars 24 apart: a number on every second one
             Case{6, 4, true, true, 2},     // the threshold itself draws
             Case{8, 4, true, true, 1},     // bars 32 apart
             Case{1, 4, false, false, 0},   // bars 4 apart: nothing at all
             Case{0.5, 12, false, true, 8}, // 12/8 bars 6 apart: numbers every eighth bar
             Case{0, 4, false, false, 0},   // no beats
         }) {
        const BeatGridDrawing::Density shown = BeatGridDrawing::density(c.beatSpacing, c.beatsPerBar);
        EXPECT_EQ(shown.beats, c.beats) << c.beatSpacing;
        EXPECT_EQ(shown.bars, c.bars) << c.beatSpacing;
        EXPECT_EQ(shown.numberEvery, c.numberEvery) << c.beatSpacing;
    }
}

} // namespace
