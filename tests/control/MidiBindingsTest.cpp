/*
 * Checks how MIDI events become practice actions: learning a binding, triggering it, and keeping
 * it across a save and load. Events are built by hand and passed straight to handle, so no MIDI
 * device is involved. A QSignalSpy on the triggered signal records what fired, while trigger and
 * threshold show the stored state.
 */
#include "control/MidiBindings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

namespace {

// The defaults describe a plain press on channel 1, so a test spells out only what it varies.
MidiEvent note(int number, int velocity = 100, int channel = 1) {
    return {MidiEvent::Kind::noteOn, channel, number, velocity};
}

MidiEvent controller(int number, int value, int channel = 1) {
    return {MidiEvent::Kind::controlChange, channel, number, value};
}

// The spy keeps one argument list per emission, with the action as its first argument. Nothing
// clears the spy, so the result covers everything since it was created.
QList<PracticeAction> fired(const QSignalSpy& spy) {
    QList<PracticeAction> actions;
    for (const QList<QVariant>& call : spy)
        actions << call.at(0).value<PracticeAction>();
    return actions;
}

} // namespace

TEST(MidiBindings, LearnBindsTheNextPressAndLaterPressesTriggerIt) {
    MidiBindings bindings;
    QSignalSpy triggered(&bindings, &MidiBindings::triggered);
    bindings.learn(PracticeAction::playPause);
    // Neither a note-off (a note-on of velocity 0) nor a controller short of the threshold is a press.
    bindings.handle(note(36, 0));
    bindings.handle(controller(64, 20));
    ASSERT_EQ(bindings.learning(), PracticeAction::playPause);
    bindings.handle(note(36, 90, 10));
    EXPECT_FALSE(bindings.learning());
    // The velocity of 90 is not part of the binding: only kind, channel and note are kept.
    EXPECT_EQ(bindings.trigger(PracticeAction::playPause), (MidiTrigger{MidiEvent::Kind::noteOn, 10, 36}));
    EXPECT_TRUE(triggered.isEmpty()) << "the press that was learned does not also play";

    // Velocity 1 is the softest press there is, and it still fires. Of these three events only
    // this one matches both channel 10 and note 36, hence a single entry below.
    bindings.handle(note(36, 1, 10));
    bindings.handle(note(36, 90, 9));  // another channel
    bindings.handle(note(37, 90, 10)); // another note
    EXPECT_EQ(fired(triggered), QList{PracticeAction::playPause});

    // Learning the same note for another action moves it there.
    bindings.learn(PracticeAction::slower);
    bindings.handle(note(36, 90, 10));
    EXPECT_FALSE(bindings.trigger(PracticeAction::playPause));
    // The press before this one was used up by learning, so a second is needed to see the new
    // action fire.
    bindings.handle(note(36, 90, 10));
    EXPECT_EQ(fired(triggered).last(), PracticeAction::slower);
}

TEST(MidiBindings, AControllerTriggersOncePerRiseToTheThreshold) {
    // presses is the expected number of signals. In the sweep 10, 40, 63, 64, 90, 64, 30, 5 the
    // value crosses 64 upwards once, from 63 to 64; staying at or above it and falling back add
    // nothing, so the count is 1.
    const struct {
        const char* what;
        int threshold;
        QList<int> values;
        int presses;
    } cases[] = {
        {"sustain pedal down, up, down", 64, {127, 0, 127}, 2},
        {"held down: repeated values are no new press", 64, {127, 127, 100}, 1},
        {"an expression pedal swept up and back once", 64, {10, 40, 63, 64, 90, 64, 30, 5}, 1},
        {"never reaching the threshold", 100, {10, 60, 99, 0}, 0},
        {"a low threshold", 1, {0, 1, 0, 1}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MidiBindings bindings;
        bindings.setThreshold(c.threshold);
        bindings.bind(PracticeAction::forwardTwoSeconds, {MidiEvent::Kind::controlChange, 1, 64});
        QSignalSpy triggered(&bindings, &MidiBindings::triggered);
        for (const int value : c.values) {
            bindings.handle(controller(64, value));
            // Sent after every value, so a last value shared between controllers would show: in
            // 127, 0, 127 the second rise would seem to start from 127 and be lost.
            bindings.handle(controller(11, 127)); // an unbound controller changes nothing
        }
        EXPECT_EQ(triggered.size(), c.presses);
    }
}

TEST(MidiBindings, SavedBindingsComeBackAndBadEntriesAreDropped) {
    QSettings settings(TestEnvironment::home() + QStringLiteral("/midi.conf"), QSettings::IniFormat);
    {
        MidiBindings bindings;
        bindings.bind(PracticeAction::playPause, {MidiEvent::Kind::noteOn, 10, 36});
        bindings.bind(PracticeAction::nextSection, {MidiEvent::Kind::controlChange, 2, 67});
        bindings.setThreshold(90);
        bindings.save(settings);
    }
    MidiBindings read;
    read.load(settings);
    EXPECT_EQ(read.trigger(PracticeAction::playPause), (MidiTrigger{MidiEvent::Kind::noteOn, 10, 36}));
    EXPECT_EQ(read.trigger(PracticeAction::nextSection),
              (MidiTrigger{MidiEvent::Kind::controlChange, 2, 67}));
    EXPECT_EQ(read.threshold(), 90);

    // The entries read kind:channel:number. Channel 17 is past MIDI's 16, 128 is past the top data
    // value of 127, pitch is no known kind, and the others lack a number or a numeric channel.
    for (const char* bad : {"note:17:36", "cc:1:128", "pitch:1:2", "note:1", "note:x:3", ""}) {
        // Only this key and the threshold are overwritten. The nextSection entry remains from the
        // save above, which shows that one bad entry does not spoil its neighbour.
        settings.setValue(QStringLiteral("midi/playPause"), QString::fromLatin1(bad));
        settings.setValue(QStringLiteral("midi/threshold"), QStringLiteral("loud"));
        MidiBindings again;
        again.load(settings);
        EXPECT_FALSE(again.trigger(PracticeAction::playPause)) << bad;
        EXPECT_TRUE(again.trigger(PracticeAction::nextSection)) << "the good entries stay";
        // The settings held 90 before, so text that is no number gives the default, not the
        // earlier value.
        EXPECT_EQ(again.threshold(), MidiBindings::defaultThreshold);
    }
}
