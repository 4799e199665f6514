/*
 * Checks the editor with a song in it: the wheel over the sliders, the order of the Tab key, and
 * the song bar's spinner and texts. The tests work on the laid-out window, so they let the event
 * loop run before measuring. Positions and widths are taken from the drawn pixels where a widget's
 * box would say too little.
 */
#include "WindowFixture.h"

#include "support/Fixtures.h"
#include "support/UserInput.h"
#include "ui/controls/PracticeControls.h"
#include "ui/shell/EditorView.h"
#include "ui/shell/SongBar.h"
#include "ui/shell/WindowHeader.h"
#include "ui/video/VideoPanel.h"
#include "ui/widgets/ActivitySpinner.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/ScrollColumn.h"
#include "ui/widgets/SteppedSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace WindowFixture;

TEST(SongEditor, TheWheelOverAPracticeSliderScrollsTheColumnAndLeavesTheSongAlone) {
    ShownView f;
    loadAndWait(*f.view, clickSong());
    TempoModel& model = f.view->model();
    // The advanced controls make the column taller; without something to scroll, the wheel test
    // would prove nothing.
    f.view->practiceControls()->setAdvancedTempo(true);
    f.view->practiceControls()->setAdvancedPitch(true);
    ScrollColumn* column = f.view->editor()->controlsColumn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return column->verticalScrollBar()->maximum() > 0; }))
        << "the column is taller than the window";
    // Starts with no control focused, so that the wheel meets the sliders as it does when the user
    // is just scrolling past.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();

    const double target = model.targetBPM();
    const double semitones = model.semitones();
    for (SteppedSlider* slider : f.view->practiceControls()->findChildren<SteppedSlider*>()) {
        const QPoint centre = slider->mapTo(column->viewport(), slider->rect().center());
        // A slider outside the visible part of the column can't have the pointer over it, so it is
        // passed over.
        if (!column->viewport()->rect().contains(centre))
            continue;
        SCOPED_TRACE(slider->accessibleName().toStdString());
        const int scrolled = column->verticalScrollBar()->value();
        UserInput::turnWheel(slider, slider->rect().center(), -1);
        EXPECT_GT(column->verticalScrollBar()->value(), scrolled);
        // Back to the top for the next slider, whose place was worked out for that position; a
        // column already at its end could not scroll further either.
        column->verticalScrollBar()->setValue(0);
    }
    EXPECT_EQ(model.targetBPM(), target);
    EXPECT_EQ(model.semitones(), semitones);
    EXPECT_EQ(model.fineCents(), 0);
}

TEST(SongEditor, TabGoesThroughTheHeaderThePictureThePracticeColumnAndTheWaveformEditorInTurn) {
    ShownView f;
    TempoModel& model = f.view->model();
    const QString video = testFolder() + QStringLiteral("/clicks.mp4");
    // Makes a film of a moving test picture, 320 by 180 at 25 frames a second, with the click song
    // as its sound. The picture lasts 12 seconds, and -shortest ends the file with the shorter of
    // the two.
    Fixtures::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=12", "-i", clickSong(), "-shortest", "-c:v",
                      "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", video});
    model.load(video);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy() && model.video().hasVideo(); }, 120'000));
    // Zoomed, so that every picture button is there.
    model.video().setZoom(QRectF(0.2, 0.2, 0.5, 0.5));
    // Lets the zoom buttons appear before the tab stops are collected.
    QTest::qWait(20);

    const QList<QWidget*> header = UserInput::tabStops(f.view->header());
    const QList<QWidget*> picture = UserInput::tabStops(f.view->findChild<VideoPanel*>());
    const QList<QWidget*> column = UserInput::tabStops(f.view->practiceControls());
    QList<QWidget*> editor;
    // The editor contains the picture and the practice column, so their stops are taken out to
    // leave those of its own.
    for (QWidget* control : UserInput::tabStops(f.view->editor()))
        if (!picture.contains(control) && !column.contains(control))
            editor.append(control);
    ASSERT_FALSE(header.isEmpty());
    ASSERT_EQ(picture.size(), 3) << "zoom out, zoom in, whole picture";
    ASSERT_GE(column.size(), 10);
    ASSERT_GE(editor.size(), 8) << "toolbar, waveform and transport";

    const QList<QWidget*> expected = header + picture + column + editor;
    // Tabs from the first control through as many stops as expected. Comparing names makes a
    // failure say which control is out of turn.
    EXPECT_EQ(UserInput::controlNames(UserInput::tabFrom(expected.first(), expected.size())),
              UserInput::controlNames(expected));
    EXPECT_FALSE(UserInput::controlNames(expected).contains(QString())) << "every control has a name";
}

TEST(SongEditor, TheSpinnerStandsBesideTheStatusAndOutsideTextsShowAsWritten) {
    ShownView f;
    TempoModel& model = f.view->model();
    model.setBusy(true);
    model.setFileName(QStringLiteral("<b>Song</b>.mp4"));
    model.setStatus(QStringLiteral("Reading <i>the</i> sound…"));
    SongBar* bar = f.view->songBar();
    ASSERT_NE(bar, nullptr);
    QTest::qWait(20);
    ASSERT_TRUE(bar->spinner()->isVisible());

    const QRect statusInk = UserInput::inkedArea(bar->status());
    // Measured from the first drawn pixel, not from the label's edge, since a label may have empty
    // space before its text.
    const int textLeft = bar->status()->mapTo(bar, statusInk.topLeft()).x();
    const int spinnerRight = bar->spinner()->geometry().right();
    EXPECT_GT(textLeft, spinnerRight);
    // With the check above, the gap has to be between 1 and 14 pixels.
    EXPECT_LE(textLeft - spinnerRight, 14) << "the spinner belongs to the status beside it";

    for (ElidedLabel* label : {bar->fileName(), bar->status()}) {
        SCOPED_TRACE(label->fullText().toStdString());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Agreement with the full text's width shows two things: the tags are drawn as written,
        // and nothing has been cut off to fit.
        EXPECT_NEAR(UserInput::inkedArea(label).width(),
                    label->fontMetrics().horizontalAdvance(label->fullText()), 4);
    }
}
