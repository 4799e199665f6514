/*
 * Checks that practice actions can be started by the user's own keys and by MIDI pedals, from
 * assigning them to the effect on the song. Saved entries are read when the window is built, so a
 * test clears or writes the settings first and then makes a ShownWindow. Most checks go by the
 * speed: from 120 BPM one step of 5 % gives 114 or 126, which tells one run of an action from none
 * or two. Pedal events are handed straight to the bindings, except in the last test, which sends
 * one through the ALSA sequencer.
 */
#include "control/MidiBindings.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/CustomShortcuts.h"
#include "ui/shell/HandsFreeControls.h"
#include "ui/shell/KeyboardPedalDialog.h"
#include "ui/shell/LorvaneApp.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <QFileInfo>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

// The real window, shown and active, with a song of 120 BPM that has not been analysed: enough
// for the actions that change the speed.
struct ShownWindow {
    // The members below refer into this window and are initialised in the order they are declared,
    // so it has to stay first.
    std::unique_ptr<QMainWindow> window = LorvaneApp::createMainWindow();
    ContentView& view = *LorvaneApp::contentOf(*window);
    HandsFreeControls& handsFree = *LorvaneApp::handsFreeOf(*window);
    TempoModel& model = view.model();

    ShownWindow() {
        model.setSourceBPM(120);
        model.setTargetBPM(120);
        window->show();
        window->activateWindow();
        // Qt runs a window's shortcuts while that window is active, so the key clicks in the tests
        // would do nothing before this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

// Removing a group's name also removes the keys below it, such as shortcuts/slower. Call it before
// the window is made, or the window starts with what an earlier test saved.
void clearSavedControls() {
    QSettings settings;
    settings.remove(QStringLiteral("shortcuts"));
    settings.remove(QStringLiteral("midi"));
}

} // namespace

TEST(HandsFree, AKeyOfTheUsersStartsItsActionAndAClashingKeyIsRefused) {
    clearSavedControls();
    ShownWindow w;
    CustomShortcuts& shortcuts = w.handsFree.shortcuts();
    // assign() returns the reason for a refusal, so an empty string means that the key was taken
    // on.
    EXPECT_EQ(shortcuts.assign(PracticeAction::slower, QKeySequence(Qt::Key_F8)), QString());
    QTest::keyClick(w.window.get(), Qt::Key_F8);
    EXPECT_DOUBLE_EQ(w.model.targetBPM(), 114);

    // The clashes come from different places: menu shortcuts, Space and the section digits, which
    // the menus don't hold as shortcuts, and the key given to another action above.
    const struct {
        QKeySequence key;
        const char* refusal;
    } clashes[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_L), "Ctrl+L is already “Loop On / Off”."},
        {QKeySequence(Qt::Key_Space), "Space is already “Play / Pause”."},
        {QKeySequence(Qt::Key_3), "3 is already “Section 3”."},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), "Ctrl+Q is already “Quit”."},
        {QKeySequence(Qt::Key_F8), "F8 is already “Slower 5 %”."},
    };
    for (const auto& c : clashes) {
        EXPECT_EQ(shortcuts.assign(PracticeAction::faster, c.key), QString::fromUtf8(c.refusal));
        EXPECT_TRUE(shortcuts.key(PracticeAction::faster).isEmpty());
    }

    // In the dialog, opened from the Playback menu: the refused key is put back and the reason shown.
    for (QAction* menu : w.window->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == QStringLiteral("Keyboard && Pedal…"))
                item->trigger();
    KeyboardPedalDialog* dialog = w.handsFree.dialog();
    // The dialog should exist once the menu item has been triggered; stopping here keeps a missing
    // one from being dereferenced below.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    QKeySequenceEdit* edit = dialog->keyEdit(PracticeAction::forwardTwoSeconds);
    edit->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Setting the sequence from code doesn't emit editingFinished, which a user's typing would, so
    // the test sends it itself.
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(dialog->message()->text(), QStringLiteral("Ctrl+E is already “Export Practice Audio…”."));
    EXPECT_TRUE(edit->keySequence().isEmpty());
    edit->setKeySequence(QKeySequence(Qt::Key_PageDown));
    Q_EMIT edit->editingFinished();
    EXPECT_TRUE(dialog->message()->text().isEmpty());
    EXPECT_EQ(QSettings().value(QStringLiteral("shortcuts/forwardTwoSeconds")).toString(),
              QStringLiteral("PgDown"))
        << "saved at once";
    dialog->close();

    // Gives the song a length and a loop reaching its end, so that the jump from 0 to 2 seconds
    // lands inside both.
    w.model.setDuration(20);
    w.model.setLoopEnd(20);
    QTest::keyClick(w.window.get(), Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(w.model.playhead(), 2);
}

TEST(HandsFree, SavedKeysAndPedalsComeBackWithoutTheUnreadableOnes) {
    clearSavedControls();
    {
        // The block ends the writer's life before the window is built and reads these entries.
        QSettings settings;
        settings.setValue(QStringLiteral("shortcuts/slower"), QStringLiteral("F7"));
        settings.setValue(QStringLiteral("shortcuts/faster"), QStringLiteral("Ctrl+L")); // taken by the menu
        settings.setValue(QStringLiteral("shortcuts/nextSection"), QStringLiteral("NoSuchKey"));
        settings.setValue(QStringLiteral("shortcuts/unknownAction"), QStringLiteral("F9"));
        // The saved form is kind, channel and controller: this is control change 64 on channel 1,
        // as the check below spells out.
        settings.setValue(QStringLiteral("midi/playPause"), QStringLiteral("cc:1:64"));
        // MIDI has channels 1 to 16, so 99 makes this entry unreadable and the action must stay
        // without a pedal.
        settings.setValue(QStringLiteral("midi/faster"), QStringLiteral("cc:99:64"));
    }
    ShownWindow w;
    EXPECT_EQ(w.handsFree.shortcuts().key(PracticeAction::slower), QKeySequence(Qt::Key_F7));
    EXPECT_TRUE(w.handsFree.shortcuts().key(PracticeAction::faster).isEmpty());
    EXPECT_TRUE(w.handsFree.shortcuts().key(PracticeAction::nextSection).isEmpty());
    EXPECT_EQ(w.handsFree.bindings().trigger(PracticeAction::playPause),
              (MidiTrigger{MidiEvent::Kind::controlChange, 1, 64}));
    EXPECT_FALSE(w.handsFree.bindings().trigger(PracticeAction::faster));
    QTest::keyClick(w.window.get(), Qt::Key_F7);
    EXPECT_DOUBLE_EQ(w.model.targetBPM(), 114);
}

TEST(HandsFree, LearnInTheDialogBindsThePedalPressedNext) {
    clearSavedControls();
    ShownWindow w;
    w.handsFree.showDialog();
    KeyboardPedalDialog* dialog = w.handsFree.dialog();
    EXPECT_EQ(dialog->midiLabel(PracticeAction::faster)->text(), QStringLiteral("—"));
    QTest::mouseClick(dialog->learnButton(PracticeAction::faster), Qt::LeftButton);
    EXPECT_EQ(dialog->learnButton(PracticeAction::faster)->text(), QStringLiteral("Press the pedal…"));
    MidiBindings& bindings = w.handsFree.bindings();
    // The first event after Learn is taken as the new binding. It ends the learning, is saved at
    // once and must not also run the action.
    bindings.handle({MidiEvent::Kind::controlChange, 1, 67, 127});
    EXPECT_EQ(dialog->midiLabel(PracticeAction::faster)->text(), QStringLiteral("Controller 67, channel 1"));
    EXPECT_EQ(dialog->learnButton(PracticeAction::faster)->text(), QStringLiteral("Learn"));
    EXPECT_EQ(QSettings().value(QStringLiteral("midi/faster")).toString(), QStringLiteral("cc:1:67"));
    EXPECT_DOUBLE_EQ(w.model.targetBPM(), 120) << "learning is not playing";

    // Value 0 is the pedal coming up and 127 is it going down. The release must not count: one
    // step from 120 gives 126, and a second would go past it.
    bindings.handle({MidiEvent::Kind::controlChange, 1, 67, 0});
    bindings.handle({MidiEvent::Kind::controlChange, 1, 67, 127});
    EXPECT_DOUBLE_EQ(w.model.targetBPM(), 126);
}

TEST(HandsFree, APedalThroughTheAlsaSequencerRunsItsAction) {
    if (!QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is absent, as in a container)";
    clearSavedControls();
    ShownWindow w;
    MidiSequencerInput& input = w.handsFree.midiInput();
    // The port number stays negative until the sequencer port is open, which may happen some time
    // after the window is up. Both it and the client number are needed for the connection below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return input.port() >= 0; }, 5000))
        << "the port \"Lorvane\" did not open";
    w.handsFree.bindings().bind(PracticeAction::slower, {MidiEvent::Kind::noteOn, 10, 36});

    // A pedal of the test's own: a sequencer client whose output is connected to Lorvane's port.
    snd_seq_t* pedal = nullptr;
    ASSERT_GE(snd_seq_open(&pedal, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
    // The capabilities let other clients read from this port and subscribe to it, which the
    // connection to Lorvane's port needs.
    const int port = snd_seq_create_simple_port(
        pedal, "pedal", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    ASSERT_GE(port, 0);
    ASSERT_GE(snd_seq_connect_to(pedal, port, input.client(), input.port()), 0);
    snd_seq_event_t event;
    // The event is a plain C struct with undefined contents until it is cleared.
    snd_seq_ev_clear(&event);
    snd_seq_ev_set_source(&event, port);
    // Addressed to whoever is subscribed to the port, so it arrives through the connection made
    // above; direct means that it waits in no queue.
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    // ALSA counts channels from 0, so 9 here is the channel 10 bound above.
    snd_seq_ev_set_noteon(&event, 9, 36, 100);
    ASSERT_GE(snd_seq_event_output_direct(pedal, &event), 0);
    // The event comes in from outside, so the event loop has to run until the action has brought
    // 120 down to 114.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.model.targetBPM() == 114; }, 5000));
    snd_seq_close(pedal);
}
