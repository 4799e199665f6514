#pragma once

// One MIDI message a pedal or controller sends that Lorvane answers: a note-on (a note-on of
// velocity 0 is a note-off and is not passed on) or a control change. Channels count from 1.
struct MidiEvent {
    enum class Kind { noteOn, controlChange };
    Kind kind = Kind::noteOn;
    int channel = 1;
    // The note or the controller number, 0…127.
    int number = 0;
    // The velocity or the controller value, 0…127.
    int value = 0;
    bool operator==(const MidiEvent&) const = default;
};
