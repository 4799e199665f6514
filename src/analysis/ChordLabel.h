#pragma once

#include "analysis/SongKey.h"

#include <QString>

#include <optional>

enum class ChordQuality { NoChord, Major, Minor, Dominant7, Minor7, Major7, Diminished, Suspended4 };

// A chord as the chord analysis names it: a root pitch class (0 = C … 11 = B) and a quality, or
// no chord at all.
struct ChordLabel {
    int root = 0;
    ChordQuality quality = ChordQuality::NoChord;

    bool operator==(const ChordLabel&) const = default;

    bool isChord() const { return quality != ChordQuality::NoChord; }

    // The chord's name moved up by `shift` semitones, its root spelled as the song's key spells
    // notes (the major keys' spelling when no key is known): "E♭m7", "F♯", "Gsus4", "B♭maj7",
    // "C♯dim"; "N.C." for no chord.
    QString name(const std::optional<SongKey>& songKey, int shift = 0) const;

    // The name heard at a practice transposition: moved by the same whole semitones as the key
    // readout's practice key (PracticeShift), so both always agree.
    QString practiceName(const std::optional<SongKey>& songKey, double semitones, double cents) const;

    // Short fixed texts for files: "maj", "min", "7", "m7", "maj7", "dim", "sus4", "N".
    static QString qualityCode(ChordQuality quality);
    static std::optional<ChordQuality> qualityFromCode(const QString& code);
};
