#pragma once

#include <QString>

#include <optional>

// A practice transposition as the key readout names it: whole semitones, and the cents left over
// (−50 … 50).
struct PracticeShift {
    int semitones = 0;
    int cents = 0;

    // semitones × 100 + cents rounded to whole cents, then to the nearest semitone (halves away
    // from zero). The semitones are reduced to an octave, which names the same keys.
    static PracticeShift of(double semitones, double cents);
};

// A musical key: tonic pitch class (0 = C … 11 = B) and mode.
struct SongKey {
    int tonic = 0;
    bool minor = false;

    bool operator==(const SongKey&) const = default;

    // A pitch class (any integer, taken modulo 12) as this key's mode spells it: major keys use
    // flats except F♯, minor keys C♯ and G♯.
    QString spell(int pitchClass) const;

    // The key moved by a number of semitones, mode unchanged, e.g. "B♭ major".
    QString name(int shift = 0) const;

    // The key heard at a transposition, with the cents left over, e.g. "D major (+30¢)".
    QString practiceName(double semitones, double cents) const;
};

// How far a recording's A4 lies from 440 Hz.
struct ReferenceTuning {
    std::optional<double> offsetCents;

    bool operator==(const ReferenceTuning&) const = default;

    // Present, finite and at most 50 cents in magnitude.
    bool hasValidOffset() const;

    // The fine tuning that brings the recording to A4 = 440 Hz.
    std::optional<double> correctionCents() const;

    // The A4 frequency heard with playback shifted by fineCents.
    std::optional<double> hertz(double fineCents) const;

    // Whether that frequency shows as 440.0 Hz.
    bool isAt440(double fineCents) const;
};

// The key and tuning analysis of one song. `tentative` is present exactly when `key` is;
// `unreadable` is true when no audio could be read and otherwise absent, never false.
struct SongKeyEstimate {
    std::optional<SongKey> key;
    std::optional<bool> tentative;
    std::optional<bool> unreadable;
    std::optional<ReferenceTuning> tuning;

    bool operator==(const SongKeyEstimate&) const = default;
};
