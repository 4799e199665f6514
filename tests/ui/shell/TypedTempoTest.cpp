/*
 * Checks that a tempo typed into the target field takes effect as soon as the user turns to
 * playing, by key, click or menu. One shown window and one loaded song serve a table of such
 * actions. Each pass resets the model, types 60 into the focused field and runs its action, then
 * reads the stored tempo, the field's text, the keyboard focus and the playback rate.
 */
#include "WindowFixture.h"

#include "ui/controls/PracticeControls.h"
#include "ui/controls/TargetBPMField.h"
#include "ui/controls/TempoControls.h"
#include "ui/waveform/WaveformPanel.h"
#include "ui/widgets/AppCommand.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QTest>

#include <functional>

using namespace WindowFixture;

namespace {

// The space bar pressed wherever the keyboard is.
void pressSpace(ContentView& view) {
    // The key goes straight to the focused widget, so a field that still has the keyboard gets the
    // space first; with no focus at all it goes to the view.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &view, Qt::Key_Space);
}

} // namespace

TEST(TypedTempo, IsWhatPlaysOnceTheUserTurnsToPlayingAndTheSpaceBarThenPlaysAndPauses) {
    ShownView f;
    TempoModel& model = f.view->model();
    loadAndWait(*f.view, clickSong());
    model.setSourceBPM(120);
    TargetBPMField* field = f.view->practiceControls()->tempo()->targetField();
    auto* play = f.view->findChild<QAbstractButton*>(QStringLiteral("playPause"));
    auto* waveform = f.view->findChild<WaveformPanel*>();
    ASSERT_TRUE(play && waveform);

    const struct {
        const char* name;
        std::function<void()> turnToPlaying;
    } cases[] = {
        {"the space bar", [&] { QTest::keyClick(field, Qt::Key_Space); }},
        {"a click on Play", [&] { QTest::mouseClick(play, Qt::LeftButton); }},
        {"a click on the waveform",
         [&] { QTest::mouseClick(waveform, Qt::LeftButton, {}, QPoint(300, 60)); }},
        {"the Play / Pause menu item", [&] { AppCommand(AppCommand::playPause).send(); }},
        {"Tab", [&] { QTest::keyClick(field, Qt::Key_Tab); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A pass ends with the song playing, so the next one has to stop it first.
        if (model.playing())
            model.stop();
        // Starting from 108 proves that the 60 comes from this pass's typing and was not left by
        // the one before.
        model.setTargetBPM(108);
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
        // With everything selected the typed digits replace the old tempo instead of joining it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("60"));

        c.turnToPlaying();
        EXPECT_EQ(model.targetBPM(), 60) << "the typed tempo is stored";
        EXPECT_EQ(field->text(), QLocale().toString(60.0, 'f', 1));

        if (QApplication::focusWidget() == field) {
            // A menu command leaves the keyboard in the field; the space bar gives it up first.
            pressSpace(*f.view);
        }
        EXPECT_NE(QApplication::focusWidget(), field);
        // Some actions start playback and others only leave the field, so the check is that the
        // space bar flips the state, whichever it was.
        const bool before = model.playing();
        pressSpace(*f.view);
        EXPECT_NE(model.playing(), before) << "the space bar plays and pauses again";
        if (!model.playing())
            pressSpace(*f.view);
        ASSERT_TRUE(model.playing()) << model.status();
        ASSERT_TRUE(model.playbackRate());
        // The source was set to 120 BPM, so 60 / 120 gives a rate of 0.5.
        EXPECT_DOUBLE_EQ(*model.playbackRate(), 0.5) << "60 BPM plays, as the field shows";
    }
}
