#pragma once

#include "analysis/BeatGrid.h"
#include "analysis/ChordLabel.h"
#include "platform/Error.h"

#include <QString>
#include <QVector>

#include <stop_token>

// A stretch of the song in which one chord sounds, in seconds.
struct ChordSegment {
    double start = 0;
    double end = 0;
    ChordLabel label;

    bool operator==(const ChordSegment&) const = default;
};

// The beats, bar accents and chords of a song.
struct BeatsAndChords {
    // Raised whenever a change of the analysis changes its results, so that results kept from an
    // earlier version are made anew.
    static constexpr int algorithmVersion = 1;

    BeatGrid grid;
    QVector<ChordSegment> chords;

    bool operator==(const BeatsAndChords&) const = default;
};

// What the song's other analyses already know: its estimated tempo (BPM, 0 when unknown), which
// the beat period is looked for near, and how far its A4 lies from 440 Hz.
struct BeatAnalysisHints {
    double tempoBPM = 0;
    double tuningCents = 0;
};

// Reads the whole sound file once (mixed to mono at about 11 kHz) and finds its beats, their bar
// accents and a chord for every beat, merged into segments. Fails when the file cannot be read,
// or with Error::cancelled() once `cancel` asks to stop. Blocking: call it on a worker thread.
Result<BeatsAndChords> analyseBeatsAndChords(const QString& path, const BeatAnalysisHints& hints,
                                             const std::stop_token& cancel = {});

// Neighbouring beats with the same label merged: each segment runs from its first beat to the
// beat after its last; the last segment ends one beat interval after the last beat, at most at
// `songEnd`.
QVector<ChordSegment> chordSegments(const std::vector<double>& beats, const std::vector<ChordLabel>& labels,
                                    double songEnd);

// A chord heard in a passage, with the number of the bar it starts in (0 before the first bar).
struct BarChord {
    int bar = 0;
    ChordLabel label;

    bool operator==(const BarChord&) const = default;
};

// The chords sounding in from…to (seconds), in order: each from where it starts, or from `from`
// when it started before.
QVector<BarChord> chordsInPassage(const QVector<ChordSegment>& chords, const QVector<double>& downbeats,
                                  double from, double to);
